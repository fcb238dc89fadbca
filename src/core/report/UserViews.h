#pragma once
// The Data Views commands of the report windows, below the windows: new and
// duplicated user-defined views, the items' captions and enabled state, and
// the log lines the commands write (each after the window name, level 0).

#include <string>
#include <string_view>

#include "core/report/ReportModel.h"

namespace tvx {

// Menu items of the "Data Views" submenu.
inline constexpr const char* kMnuCreateLayout = "Create New Layout";
inline constexpr const char* kMnuEditLayout = "Edit Current Layout";
inline constexpr const char* kMnuDuplicateLayout = "Duplicate, Then Edit Current Layout";
inline constexpr const char* kMnuDeleteLayout = "Delete Current Layout";
inline constexpr const char* kMnuEditCalcFields = "Edit Calculated Fields";

// The input box of "Create New Layout".
inline constexpr const char* kNewViewCaption = "Data View Name";
inline constexpr const char* kNewViewPrompt = "Enter a name for the new Data View";
// The title of a duplicated view is this prefix and the old title.
inline constexpr const char* kCopyOfPrefix = "Copy of ";
inline constexpr const char* kMsgNoViewSelected = "No view is currently selected";
inline constexpr const char* kMsgDeleteViewQuestion = "Delete current view. Are you sure?";

// "Edit Current Layout (Title)" and the like: item + " (" + title + ")".
std::string layoutItemCaption(const char* item, const std::string& title);
// "Edit Current Layout" and "Delete Current Layout" are enabled: the active
// view is not a built-in one.
bool activeViewIsUserView(const ReportModel& model);

// A name no view of the model has and no other call in this process gave:
// "rvUser1", "rvUser2", ...
std::string newViewName(const ReportModel& model);
// A new user-defined view with a fresh name and the given title: the twelve
// shown fields as the default view shows them, sorted on RealTime.
ReportViewDef newUserView(const ReportModel& model, std::string title);
// A copy of source with a fresh name, titled "Copy of " + its title.
ReportViewDef duplicateView(const ReportModel& model, const ReportViewDef& source);

// The log lines of the commands.
std::string viewCreatedLogLine(const std::string& windowName, const std::string& viewName);
std::string viewEditedLogLine(const std::string& windowName, const std::string& viewName);
std::string viewCopiedLogLine(const std::string& windowName, const std::string& oldName, const std::string& newName);
std::string viewDeletedLogLine(const std::string& windowName, const std::string& viewName);
std::string calcFieldsLogLine(const std::string& windowName);

} // namespace tvx
