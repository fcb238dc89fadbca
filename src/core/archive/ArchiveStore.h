#pragma once
// The group archive: every station's audit days kept as their raw bytes,
// with each record's decoded row beside them for quick questions over the
// whole group. One interface over two engines: an embedded SQLite file (the
// default) and a PostgreSQL server. Both keep the same tables; the schema
// version table says which migrations a store has had, and a store runs the
// missing ones when it opens.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/DateTime.h"

namespace tvx {

// The schema version this build writes and reads.
inline constexpr int kArchiveSchemaVersion = 3;

// A station as it was when a day of it was archived.
struct ArchiveStation {
    std::string GUID;        // identity: the days of a station are keyed by it
    std::string Name;
    std::string CallLetters;
    std::string StationNo;
    std::string FileCode;    // the two characters of its audit file names
    std::string LogPath;     // its audit folder
    std::string ZoneKey;     // the time zone's key name
    std::string ZoneText;
    bool ObserveDST = false;
};

// An archived station day (without its bytes).
struct ArchivedDay {
    int64_t Id = 0;
    std::string StationGUID;
    std::string StationName;  // as at ingest
    DateTime Day = 0;         // the station's local date
    std::string FileName;     // the audit file as it was found at ingest
    int64_t Size = 0;
    int64_t ModifiedNs = 0;   // the file's modification time, nanoseconds since 1970
    std::string Sha256;       // of the raw bytes, lowercase hex
    int64_t IngestedAt = 0;   // Unix seconds
    uint32_t Records = 0;     // records the reader read from the bytes
    bool Damaged = false;     // the reader found the file damaged
};

// One record's row as a single-day report of All Data with the unknown
// transaction types and statuses shown gives it: every record is a row.
struct ArchivedRow {
    std::string StationGUID;
    DateTime Day = 0;            // the station's local date of the file
    uint32_t Record = 0;         // index in the day's audit file
    int64_t RealUtc = 0;         // Unix seconds
    DateTime RealLocal = 0;      // local date-time, with the duplicate-second offset
    uint32_t DupOffsetMs = 0;
    bool SecondPass = false;     // in the repeated hour's second pass
    int64_t LogUtc = 0;          // 0: none
    DateTime LogLocal = 0;
    uint16_t TransactionType = 0; // the Action column's code
    std::string Function;
    uint8_t Seq = 0;
    std::string Cart;
    std::string Description;
    int32_t Length = 0;           // hundredths of a second
    std::string Agency;
    std::string Customer;
    uint8_t Channel = 0;
    uint16_t Status = 0;
};

// What indexed row questions ask.
enum class ArchiveRowsBy : uint8_t {
    CartMask,   // comma text of cart masks over the first four characters of the cart
    Customer,   // the customer number, whole, without regard to case
    Agency,     // a text within the agency, without regard to case
};

struct ArchiveRowQuery {
    ArchiveRowsBy By = ArchiveRowsBy::CartMask;
    std::string Value;
    std::vector<std::string> StationGUIDs; // empty: every station
    DateTime FirstDay = 0, LastDay = 0;    // local dates, inclusive
};

// Where an archive's bytes go, for sizing a deployment.
struct ArchiveStorageSizes {
    int64_t RowBytes = 0;   // the rows table and its indexes
    int64_t RawBytes = 0;   // the raw days (as stored: PostgreSQL compresses them)
    int64_t TotalBytes = 0; // everything the archive holds
};

// A store is one connection to its archive: use it from one thread at a
// time (a PostgreSQL connection cannot serve two at once, and the SQLite
// store takes no lock of its own per call); open one store per thread that
// needs the archive at the same time.
class ArchiveStore {
public:
    virtual ~ArchiveStore() = default;

    // "SQLite" or "PostgreSQL".
    virtual std::string engineName() const = 0;
    // Where the archive is, any password removed.
    virtual std::string location() const = 0;
    virtual int schemaVersion() const = 0;

    // The archived day of a station; found false when there is none.
    virtual bool findDay(const std::string& stationGUID, DateTime day, ArchivedDay& archived, bool& found,
                         std::string& message) = 0;
    // The raw bytes of an archived day.
    virtual bool dayBytes(int64_t dayId, std::string& bytes, std::string& message) = 0;
    // The archived days of a station (every station when stationGUID is
    // empty), by station and date.
    virtual bool listDays(const std::string& stationGUID, std::vector<ArchivedDay>& days, std::string& message) = 0;
    // The stations as at their latest archived day, by name.
    virtual bool listStations(std::vector<ArchiveStation>& stations, std::string& message) = 0;

    // Stores a station day in one transaction: the day's facts, its raw
    // bytes and its rows replace whatever was archived for that station and
    // date. day.Id is set.
    virtual bool replaceDay(const ArchiveStation& station, ArchivedDay& day, std::string_view bytes,
                            const std::vector<ArchivedRow>& rows, std::string& message) = 0;

    // The rows a query finds, by station, date, and time; returning false
    // from found ends the walk.
    virtual bool findRows(const ArchiveRowQuery& query, const std::function<bool(const ArchivedRow&)>& found,
                          std::string& message) = 0;
    // Rows kept in all.
    virtual bool countRows(int64_t& rows, std::string& message) = 0;
    virtual bool storageSizes(ArchiveStorageSizes& sizes, std::string& message) = 0;
    // Rows kept of one archived day.
    virtual bool countDayRows(int64_t dayId, int64_t& rows, std::string& message) = 0;
};

// Whether a location names a PostgreSQL server ("postgresql://" or
// "postgres://"); anything else is an SQLite file path.
bool isPostgresLocation(std::string_view location);

// The location with any password taken out of it: the password of a URI's
// user part and "password=" in its query become "***". Everything the
// archive shows or logs of a location goes through this.
std::string redactArchiveLocation(std::string_view location);
// The same applied to a text that may quote the location (an engine's
// error message).
std::string redactArchiveText(std::string_view text, std::string_view location);

// Opens (creating when needed) the archive at location: a PostgreSQL URI or
// an SQLite file, whose folders are created. Runs the missing migrations.
// False with message (no password in it) when it cannot be opened.
bool openArchive(const std::string& location, std::unique_ptr<ArchiveStore>& store, std::string& message);

} // namespace tvx
