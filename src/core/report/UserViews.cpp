#include "core/report/UserViews.h"

#include <atomic>
#include <utility>

namespace tvx {

namespace {

constexpr const char* kUserViewPrefix = "rvUser";
constexpr const char* kSavedOnClose = "Changes will be saved on close.";

} // namespace

std::string fLayoutItemCaption(const char* item, const std::string& title)
{
    return std::string(item) + " (" + title + ")";
}

bool fActiveViewIsUserView(const TReportModel& model)
{
    return !IsBuiltInView(model.ActiveView().Name, model.Kind());
}

std::string NewViewName(const TReportModel& model)
{
    // Numbered across the process, so two windows never make the same name
    // for different views of the one store.
    static std::atomic<int> last{0};
    for (;;) {
        std::string name = kUserViewPrefix + std::to_string(++last);
        if (model.FindView(name) == nullptr && !model.IsRemovedViewName(name))
            return name;
    }
}

TReportViewDef NewUserView(const TReportModel& model, std::string title)
{
    TReportViewDef view = BuiltInViews(model.Kind()).front();
    view.Name = NewViewName(model);
    view.Title = std::move(title);
    // Group headings of a new layout show their counts, as the built-in ones do.
    view.ShowGroupCounts = true;
    return view;
}

TReportViewDef DuplicateView(const TReportModel& model, const TReportViewDef& source)
{
    TReportViewDef view = source;
    view.Name = NewViewName(model);
    view.Title = kCopyOfPrefix + source.Title;
    return view;
}

std::string fViewCreatedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": New View " + viewName + " created. " + kSavedOnClose;
}

std::string fViewEditedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": View " + viewName + " edited. " + kSavedOnClose;
}

std::string fViewCopiedLogLine(const std::string& windowName, const std::string& oldName, const std::string& newName)
{
    return windowName + ": New View created by copying " + oldName + " to " + newName + ". " + kSavedOnClose;
}

std::string fViewDeletedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": View " + viewName + " deleted. " + kSavedOnClose;
}

std::string fCalcFieldsLogLine(const std::string& windowName)
{
    return windowName + ": Calculated fields created/edited. " + kSavedOnClose;
}

} // namespace tvx
