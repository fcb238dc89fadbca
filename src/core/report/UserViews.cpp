/*
 * Makes the definitions of new and duplicated views and the texts for menus and log. Both makers
 * start from a copy of an existing view, then give it a fresh name from newViewName and a title.
 * They only return the definition: the model is const here, so adding the view is the caller's
 * step.
 */
#include "core/report/UserViews.h"

#include <atomic>
#include <utility>

namespace tvx {

namespace {

constexpr const char* kUserViewPrefix = "rvUser";
constexpr const char* kSavedOnClose = "Changes will be saved on close.";

} // namespace

std::string layoutItemCaption(const char* item, const std::string& title)
{
    return std::string(item) + " (" + title + ")";
}

bool activeViewIsUserView(const ReportModel& model)
{
    return !isBuiltInView(model.activeView().Name, model.kind());
}

std::string newViewName(const ReportModel& model)
{
    // Numbered across the process, so two windows never make the same name
    // for different views of the one store.
    static std::atomic<int> last{0};
    // The counter starts at 0 in each process, so names the model already has, or has removed, are
    // passed over: with rvUser1 and rvUser2 taken, the first call returns rvUser3. A number passed
    // over is not tried again in this process.
    for (;;) {
        std::string name = kUserViewPrefix + std::to_string(++last);
        if (model.findView(name) == nullptr && !model.isRemovedViewName(name))
            return name;
    }
}

ReportViewDef newUserView(const ReportModel& model, std::string title)
{
    // Needs at least one built-in view for the kind; everything not set below comes from the first
    // one.
    ReportViewDef view = builtInViews(model.kind()).front();
    view.Name = newViewName(model);
    view.Title = std::move(title);
    // Group headings of a new layout show their counts, as the built-in ones do.
    view.ShowGroupCounts = true;
    return view;
}

ReportViewDef duplicateView(const ReportModel& model, const ReportViewDef& source)
{
    ReportViewDef view = source;
    view.Name = newViewName(model);
    view.Title = kCopyOfPrefix + source.Title;
    return view;
}

std::string viewCreatedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": New View " + viewName + " created. " + kSavedOnClose;
}

std::string viewEditedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": View " + viewName + " edited. " + kSavedOnClose;
}

std::string viewCopiedLogLine(const std::string& windowName, const std::string& oldName, const std::string& newName)
{
    return windowName + ": New View created by copying " + oldName + " to " + newName + ". " + kSavedOnClose;
}

std::string viewDeletedLogLine(const std::string& windowName, const std::string& viewName)
{
    return windowName + ": View " + viewName + " deleted. " + kSavedOnClose;
}

std::string calcFieldsLogLine(const std::string& windowName)
{
    return windowName + ": Calculated fields created/edited. " + kSavedOnClose;
}

} // namespace tvx
