#pragma once
// The walk of a multi-day report: for every day of the range, the station's
// zone rule of that year, the day's daylight-saving state, the day's audit
// file loaded and its rows added to the report. The window shows the
// progress and the messages through the callbacks.

#include <functional>
#include <string>
#include <vector>

#include "core/engine/AuditEngine.h"
#include "core/report/AuditDaySource.h"
#include "core/report/ReportModel.h"
#include "core/settings/GeneralDataSet.h"

namespace tvx {

inline constexpr const char* kMultiDayLogSource = "ExecRpt";
inline constexpr const char* kMsgNoMatchingAuditData = "No matching audit data was found.";
inline constexpr const char* kMsgNoZoneInfo = "Unable to retrieve time zone information.";

// The audit file of a station and day: the station's audit folder, the day as
// "mmddyy", the station file code, ".ADT".
std::string auditFileNameFor(const std::string& logPath, DateTime day, const std::string& fileCode);
// The audit file of a name whatever the case of its letters (servers write
// "031019s7.adt" as well); empty when there is none.
std::string findAuditFile(const std::string& expected);

struct MultiDayCallbacks {
    // Progress of the walk: the header and unit texts ("Processing File:" and
    // the file name, or empty while a day without a file passes) and 0 to 100.
    std::function<void(const std::string& header, const std::string& unit, int percent)> Progress;
    // A message the user must see (the time-zone failure), with OK.
    std::function<void(const std::string& text)> Warning;
    // Read the next day's audit file on another thread while the current
    // day is handled (the audit engine's load events then fire for the
    // files the walk reads itself only).
    bool ReadAhead = false;
    // The first day whose audit file loaded, before its records join the
    // report (a window can show its rows while the later days load).
    std::function<void(const AuditRecordArray& records, const DstState& state)> FirstDay;
    // Where the days are read from; null: the station's audit folder.
    const AuditDaySource* Days = nullptr;
};

struct MultiDayResult {
    int DaysLoaded = 0;        // days whose audit file loaded
    bool ZoneFailed = false;   // the walk ended early for want of a zone rule
    std::string FileCode;      // the station's two-character file code
    std::string ReportText;    // "<station> - <first> thru <last>"
    std::size_t Displayed = 0; // rows shown at the end
    std::vector<DateTime> MissingDays;    // days without an audit file
    std::vector<DateTime> UnreadableDays; // days whose audit file could not be read
    std::vector<DateTime> NoDataDays;     // days whose audit file holds no record of the day (empty, or other days')
    struct DamagedDay {
        DateTime Day = 0;
        std::string Text; // what is wrong, as auditDamageText says it
        std::string File; // the audit file
    };
    std::vector<DamagedDay> DamagedDays; // days whose audit file loaded but is damaged
};

// The days a walk could not use in full, for the finishing status and the
// event log: "No audit file for 03/02/2024, 03/04/2024; unreadable:
// 03/09/2024; no audit data: 03/10/2024; damaged: 03/11/2024." (at most five
// dates of each, then "and N more"); empty when every day was read whole.
// Each damaged day's own sentence goes to the event log as the walk reads it.
std::string multiDayGapsText(const MultiDayResult& result);

// The days of the walk that gave no rows for want of data: missing,
// unreadable and without records of the day, in order of the days.
std::vector<DateTime> daysWithoutData(const MultiDayResult& result);

// Receives each day whose audit file loaded, in the order of the days, with
// its daylight-saving state; first is true for the first such day. Returns
// false to end the walk.
using MultiDayDaySink =
    std::function<bool(AuditRecordArray&& records, const DstState& state, DateTime day, bool first)>;

// The walk alone: for each day of the range, the zone rule of its year, its
// daylight-saving state and its audit file, logged and counted in the result
// (missing, unreadable and damaged days), each loaded day handed to addDay.
MultiDayResult walkMultiDayFiles(AuditEngine& audit, const std::string& windowName, const GeneralDataRecord& station,
                                 DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks,
                                 const MultiDayDaySink& addDay);
// The walk's closing log lines: the report text ("<station> - <first> thru
// <last>", also set in result) and the days it could not use in full.
void finishMultiDayWalk(MultiDayResult& result, const std::string& windowName, const std::string& stationName,
                        DateTime firstDay, DateTime lastDay);

// Walks the days firstDay to lastDay for the station row (columns of
// StationColumn) into model, which must be a multi-day model with its
// filter already set from the template. Always runs the finishing steps:
// clears the report when no day loaded, logs the report text, recounts.
MultiDayResult generateMultiDay(AuditEngine& audit, ReportModel& model, const GeneralDataRecord& station,
                                  DateTime firstDay, DateTime lastDay, const MultiDayCallbacks& callbacks);

// The window's remembered choices: MDAudit/LastStn, LastStnGUID, LastTemplate.
void saveMultiDayAuditChoice(const std::string& settingsFile, const std::string& stationName,
                        const std::string& stationGUID, const std::string& templateName);

} // namespace tvx
