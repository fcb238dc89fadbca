#pragma once
// The view stores: the user-defined views and the calculated fields of the
// single-day reports ("vxAuditViews.xml") and of the multi-day reports
// ("vxAuditMDViews.xml") in the program folder, as XML:
//
//   <TallyvoxDataViews version="1">
//     <CalculatedField name="Late" caption="Late (s)" expression="(RealTime - LogTime) * 86400"/>
//     <View name="rvUser1" title="Late items" filterNumber="0" filterExpression="Late &gt; 5"
//           groupField="Status" groupCounts="true" sortField="Late" sortDescending="true">
//       <Field name="RealTime" width="80" printWidth="800" format="hh:mm:ss"/>
//       <Field name="Late" width="80" printWidth="1200"/>
//     </View>
//   </TallyvoxDataViews>
//
// A report window loads its kind's store when it is created and saves it when
// it closes; the command-line tool reads the same files.

#include <string>
#include <string_view>
#include <vector>

#include "core/report/ReportModel.h"

namespace tvx {

inline constexpr const char* kViewStoreFile = "vxAuditViews.xml";
inline constexpr const char* kViewStoreFileMultiDay = "vxAuditMDViews.xml";
// A damaged store is moved aside under its name with this ending.
inline constexpr const char* kDamagedStoreSuffix = ".damaged";

// The store file of a report kind in a program folder.
std::string viewStorePath(std::string_view programFolder, ReportKind kind);

struct ViewStore {
    std::vector<CalcField> CalcFields;
    std::vector<ReportViewDef> Views;
    // Views that were left out on reading, each with the reason.
    std::vector<std::string> Problems;
};

// Reads a store's text. False with a message when the text is no view store
// (not XML, another root, another version); a view that names an unknown
// field or holds an unreadable value is left out and listed in Problems.
bool parseViewStore(std::string_view xml, ReportKind kind, ViewStore& store, std::string& message);
// The text of a store.
std::string viewStoreXml(const ViewStore& store, ReportKind kind);

// Reads a store file; a missing file is an empty store.
bool loadViewStore(const std::string& path, ReportKind kind, ViewStore& store, std::string& message);
// Writes a store file through a temporary file and a rename.
bool saveViewStore(const std::string& path, const ViewStore& store, ReportKind kind, std::string& message);

// Loads the store file into a model: its calculated fields, then its views
// (after the built-in ones). Never fails: a damaged store is logged, moved
// aside (path + ".damaged", unless moveDamagedAside is off) and ignored;
// calculated fields or views that do not check are logged and left out.
// problems, when given, receives the logged texts too. Returns the number of
// views added.
int loadUserViews(ReportModel& model, const std::string& path, std::vector<std::string>* problems = nullptr,
                   bool moveDamagedAside = true);
// Saves the model's calculated fields and user-defined views to the store
// file; false with a message when the file cannot be written. What the file
// holds that the model never had (another window saved it meanwhile) is
// kept, except what the model removed. The read and the write hold the
// store's advisory lock, shared with other processes.
bool saveUserViews(const ReportModel& model, const std::string& path, std::string& message);

} // namespace tvx
