#pragma once
// The application event log: any thread adds a time-stamped line through
// logEvent; one writer thread appends the lines to the log file.

#include <string>

namespace tvx {

struct LogThreadSettings;

// Detail levels: a call produces a line only when its level is at most the
// process-wide detail level.
enum LogLevel : int { llNormal = 0, llMedium = 1, llHigh = 2, llDebug = 3, llDevelopment = 4 };

// Adds "[source] message" to the log queue when level allows it; dropped
// silently while no writer runs. Cheap, never fails, never touches the file.
void logEvent(const std::string& source, const std::string& message, int level = llNormal);

// The process-wide detail level, 0 at start; values outside 0 to 4 are clamped.
void setLogDetailLevel(int level);
int logDetailLevel();
// The level's name for the start-up report ("Normal" ... "Development"); empty
// for a value outside 0 to 4.
std::string logLevelName(int level);

// The extended-logging flag (set by the /DEBUG switch): when on, the writer
// adds its start-up, maintenance and termination lines.
void setExtendedEventLogging(bool on);
bool extendedEventLogging();

// Starts the writer on logFileName (the program passes its folder +
// "/Tallyvox_EventLog.txt") with automatic maintenance on; returns once the
// writer runs. False when it could not be started or already runs.
bool startEventLog(const std::string& logFileName, int maxSizeKB, bool extendedMessages = extendedEventLogging());
// The same with every writer setting given (tests shorten the timings and set the clock).
bool startEventLog(const LogThreadSettings& settings);

// Logs the closing line, stops the writer after it has drained its queue and
// frees it. Lines logged afterwards are dropped. Does nothing when no writer runs.
void stopEventLog();

} // namespace tvx
