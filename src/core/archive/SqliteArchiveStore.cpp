/*
 * Keeps days of station log rows in one SQLite database and answers questions about them by cart,
 * customer or agency. Opening the store sets up the connection and brings the tables up to the
 * current schema before it is handed out as an ArchiveStore. Writing goes through replaceDay,
 * which wraps storeDay in one transaction, so a day's header, raw bytes, rows and cart keys change
 * together or not at all. Reading rows walks the archived station days of a range, collects one
 * day's rows at a time, sorts them by moment and passes them to a callback. Most queries share
 * prepared statements cached by name on the one connection, so a statement has to be reset after
 * use before it is bound again.
 */
#include "core/archive/SqliteArchiveStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "core/archive/ArchiveKeys.h"

namespace tvx {

namespace {

// The schema, one step per version; a store runs the steps past the version
// its schema table records.
const char* const kMigrations[] = {
    // 1: stations, days, raw bytes, rows and their indexes (cart key and
    // customer key with the date; the date and moment).
    "CREATE TABLE stations(id INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE);"
    "CREATE TABLE station_versions(id INTEGER PRIMARY KEY, station_id INTEGER NOT NULL REFERENCES stations(id),"
    " name TEXT NOT NULL, call_letters TEXT NOT NULL, station_no TEXT NOT NULL, file_code TEXT NOT NULL,"
    " log_path TEXT NOT NULL, zone_key TEXT NOT NULL, zone_text TEXT NOT NULL, observe_dst INTEGER NOT NULL,"
    " UNIQUE(station_id, name, call_letters, station_no, file_code, log_path, zone_key, zone_text, observe_dst));"
    "CREATE TABLE days(id INTEGER PRIMARY KEY, station_id INTEGER NOT NULL REFERENCES stations(id),"
    " station_version_id INTEGER NOT NULL REFERENCES station_versions(id), local_date INTEGER NOT NULL,"
    " file_name TEXT NOT NULL, file_size INTEGER NOT NULL, file_mtime_ns INTEGER NOT NULL, sha256 TEXT NOT NULL,"
    " records INTEGER NOT NULL, damaged INTEGER NOT NULL, ingested_at INTEGER NOT NULL,"
    " UNIQUE(station_id, local_date));"
    "CREATE TABLE raw_days(day_id INTEGER PRIMARY KEY REFERENCES days(id) ON DELETE CASCADE, bytes BLOB NOT NULL);"
    "CREATE TABLE rows(station_id INTEGER NOT NULL, local_date INTEGER NOT NULL, record_index INTEGER NOT NULL,"
    " real_utc INTEGER NOT NULL, real_local REAL NOT NULL, dup_offset_ms INTEGER NOT NULL,"
    " second_pass INTEGER NOT NULL, log_utc INTEGER NOT NULL, log_local REAL NOT NULL,"
    " transaction_type INTEGER NOT NULL, function TEXT NOT NULL, seq INTEGER NOT NULL, cart TEXT NOT NULL,"
    " cart_key TEXT NOT NULL, description TEXT NOT NULL, length INTEGER NOT NULL, agency TEXT NOT NULL,"
    " customer TEXT NOT NULL, customer_key TEXT NOT NULL, channel INTEGER NOT NULL, status INTEGER NOT NULL,"
    " PRIMARY KEY(station_id, local_date, record_index)) WITHOUT ROWID;"
    "CREATE INDEX rows_cart ON rows(cart_key, local_date);"
    "CREATE INDEX rows_customer ON rows(customer_key, local_date);"
    // Time: a station's days are its stretch of the primary key; across the
    // group, the day and the moment (which also bounds an agency's search,
    // a text within the field that no index serves).
    "CREATE INDEX rows_time ON rows(local_date, real_utc);"
    "CREATE TABLE cart_keys(cart_key TEXT PRIMARY KEY) WITHOUT ROWID;",
    // 2: the cart and customer indexes lead with the date, so a day's rows
    // add their entries to one stretch of each index (the day's) instead of
    // one page per cart and customer; a question seeks each archived date of
    // its range. The time index goes: a station's stretch of the primary key
    // bounds an agency's search by date as well.
    "DROP INDEX rows_cart; DROP INDEX rows_customer; DROP INDEX rows_time;"
    "CREATE INDEX rows_day_cart ON rows(local_date, cart_key);"
    "CREATE INDEX rows_day_customer ON rows(local_date, customer_key);",
    // 3: a station day's rows are one stretch of the table, in cart order
    // within it, and the customer index leads with the station and date as
    // well. Ingesting a day then appends to its station's stretch of the
    // table and of the index, where date-led keys added an entry to nearly
    // every page of the date's stretch (all stations' rows of that date) and
    // wrote each of those pages again at every commit. A cart question reads
    // the matching carts of each archived station day straight from the
    // table. The customer index holds only the rows that have a customer,
    // with every column and in time order within a station day, so a
    // customer's affidavit reads it alone and in the order it is given.
    "CREATE TABLE rows_by_station_day(station_id INTEGER NOT NULL, local_date INTEGER NOT NULL,"
    " record_index INTEGER NOT NULL, real_utc INTEGER NOT NULL, real_local REAL NOT NULL,"
    " dup_offset_ms INTEGER NOT NULL, second_pass INTEGER NOT NULL, log_utc INTEGER NOT NULL,"
    " log_local REAL NOT NULL, transaction_type INTEGER NOT NULL, function TEXT NOT NULL, seq INTEGER NOT NULL,"
    " cart TEXT NOT NULL, cart_key TEXT NOT NULL, description TEXT NOT NULL, length INTEGER NOT NULL,"
    " agency TEXT NOT NULL, customer TEXT NOT NULL, customer_key TEXT NOT NULL, channel INTEGER NOT NULL,"
    " status INTEGER NOT NULL, PRIMARY KEY(station_id, local_date, cart_key, record_index)) WITHOUT ROWID;"
    "INSERT INTO rows_by_station_day SELECT station_id, local_date, record_index, real_utc, real_local,"
    " dup_offset_ms, second_pass, log_utc, log_local, transaction_type, function, seq, cart, cart_key, description,"
    " length, agency, customer, customer_key, channel, status FROM rows ORDER BY station_id, local_date, cart_key,"
    " record_index;"
    "DROP TABLE rows;"
    "ALTER TABLE rows_by_station_day RENAME TO rows;"
    "CREATE INDEX rows_station_day_customer ON rows(station_id, local_date, customer_key,"
    " real_utc * 1000 + dup_offset_ms, record_index, real_utc, dup_offset_ms, real_local, second_pass, log_utc, log_local, transaction_type, function, seq, cart, description,"
    " length, agency, customer, channel, status) WHERE customer_key <> '';",
};
// The migration loop indexes this array by version, from the store's version up to
// kArchiveSchemaVersion - 1, so a missing step would read past the end. Adding a step means
// raising the constant with it.
static_assert(std::size(kMigrations) == kArchiveSchemaVersion);

// Owns one prepared statement and finalizes it on destruction. Copying is deleted because two
// owners would finalize the same handle twice. The bind calls return the statement, so that
// parameters can be chained and the result passed straight to step, done or idOf.
class Statement final {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    bool prepare(sqlite3* db, const char* sql)
    {
        // Releases the earlier statement first, so prepare may be called again on the same object.
        // Finalizing a null handle does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and run many times. On
        // an error the handle stays null, which is what ready() and the bind calls test.
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) == SQLITE_OK;
    }
    // A statement that did not prepare binds nothing and steps to SQLITE_MISUSE.
    Statement& bind(int i, int64_t v)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, double v)
    {
        if (m_stmt)
            sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, std::string_view v)
    {
        // SQLITE_STATIC means SQLite keeps the pointer and makes no copy. The bytes behind the
        // view must stay alive and unchanged until the statement has run and its bindings are
        // cleared or replaced, so do not bind a temporary that dies before the step. The same
        // holds for bindBlob.
        if (m_stmt)
            sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& bindBlob(int i, std::string_view v)
    {
        if (m_stmt)
            sqlite3_bind_blob64(m_stmt, i, v.data(), v.size(), SQLITE_STATIC);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    void reset()
    {
        if (!m_stmt)
            return;
        // Both calls are needed: the reset ends the run and lets parameters be bound again, while
        // it leaves the old bindings in place. Clearing them drops the pointers to the caller's
        // strings, which may be gone by the next use.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    bool ready() const { return m_stmt != nullptr; }
    int64_t integer(int c) const { return sqlite3_column_int64(m_stmt, c); }
    double real(int c) const { return sqlite3_column_double(m_stmt, c); }
    std::string text(int c) const
    {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then gives the size of the converted form. Taking the length from
        // SQLite also keeps any zero byte inside the text. A NULL column comes back as an empty
        // string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, c))) : std::string();
    }
    // Writes into a string the caller already holds, so its capacity is used again from row to
    // row. findRows relies on this to avoid an allocation per field.
    void text(int c, std::string& out) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        if (p)
            out.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, c)));
        else
            out.clear();
    }
    std::string blob(int c) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, c))) : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Resets a statement when the scope ends, whatever the path.
class Resetter final {
public:
    explicit Resetter(Statement& s) : m_s(s) {}
    ~Resetter() { m_s.reset(); }

private:
    Statement& m_s;
};

// The column list and joins shared by findDay and listDays, which append their own WHERE. The
// station name comes from the version stored with that day, so an older day keeps the name the
// station had when it was ingested.
constexpr const char* kDayColumns =
    "d.id, s.guid, v.name, d.local_date, d.file_name, d.file_size, d.file_mtime_ns, d.sha256, d.ingested_at,"
    " d.records, d.damaged FROM days d JOIN stations s ON s.id = d.station_id"
    " JOIN station_versions v ON v.id = d.station_version_id";

// Reads the columns by position, 0 to 10, in the order kDayColumns lists them. A column inserted
// there shifts the numbers here. The statement must be standing on a row.
ArchivedDay dayOf(const Statement& s)
{
    ArchivedDay d;
    d.Id = s.integer(0);
    d.StationGUID = s.text(1);
    d.StationName = s.text(2);
    d.Day = archiveDateOf(static_cast<int>(s.integer(3)));
    d.FileName = s.text(4);
    d.Size = s.integer(5);
    d.ModifiedNs = s.integer(6);
    d.Sha256 = s.text(7);
    d.IngestedAt = s.integer(8);
    d.Records = static_cast<uint32_t>(s.integer(9));
    d.Damaged = s.integer(10) != 0;
    return d;
}

// One connection to one database file, with its cached statements and the cart keys it knows. open
// has to succeed before the other calls are used.
class SqliteArchiveStore final : public ArchiveStore {
public:
    explicit SqliteArchiveStore(std::string path) : m_path(std::move(path)) {}
    ~SqliteArchiveStore() override
    {
        // SQLite refuses to close a connection that still has unfinalized statements, and the
        // members would be destroyed after this body. Hence the cache is emptied by hand first.
        // This also closes the handle left by an open that failed.
        m_statements.clear();
        sqlite3_close(m_db);
    }

    bool open(std::string& message)
    {
        // Used from one thread at a time (see ArchiveStore): no lock is taken
        // per call, which was a tenth of the time of a question.
        if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return fail("Unable to open the archive " + m_path, message);
        sqlite3_busy_timeout(m_db, 10000);
        // WAL lets readers go on while another process writes. With synchronous=NORMAL a power
        // loss may undo the latest commits but does not corrupt a WAL database. Foreign keys are
        // off by default in SQLite, are set per connection and cannot be switched inside a
        // transaction, so this comes before migrate. A negative cache size counts KiB: 65536 KiB
        // is 64 MiB.
        if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;", message))
            return false;
        return migrate(message);
    }

    std::string engineName() const override { return "SQLite"; }
    std::string location() const override { return m_path; }
    int schemaVersion() const override { return m_version; }

    // A day that is not archived is a success with found set to false, and archived is then left
    // as it was. A false return means the read itself failed.
    bool findDay(const std::string& guid, DateTime day, ArchivedDay& archived, bool& found,
                 std::string& message) override
    {
        Statement& s = statement("findDay", std::string("SELECT ") + kDayColumns +
                                                " WHERE s.guid = ?1 AND d.local_date = ?2");
        Resetter r(s);
        // The braces matter: a plain int would be ambiguous between the int64_t and double
        // overloads of bind. int64_t{...} picks the integer one and refuses a narrowing
        // conversion.
        s.bind(1, guid).bind(2, int64_t{archiveDateKey(day)});
        const int rc = s.step();
        found = rc == SQLITE_ROW;
        if (found)
            archived = dayOf(s);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? true : fail("Unable to read the archive", message);
    }

    // Unlike findDay, a missing day counts as a failure here. The raw bytes are written in the
    // same transaction as the day, so an id taken from a stored day has its bytes.
    bool dayBytes(int64_t dayId, std::string& bytes, std::string& message) override
    {
        Statement& s = statement("dayBytes", "SELECT bytes FROM raw_days WHERE day_id = ?1");
        Resetter r(s);
        s.bind(1, dayId);
        if (s.step() != SQLITE_ROW)
            return fail("The archive holds no bytes of day " + std::to_string(dayId), message);
        bytes = s.blob(0);
        return true;
    }

    bool listDays(const std::string& guid, std::vector<ArchivedDay>& days, std::string& message) override
    {
        // The vector is cleared at the start and filled as rows arrive, so after a failure it may
        // hold part of the list.
        days.clear();
        Statement& s = statement("listDays", std::string("SELECT ") + kDayColumns +
                                                 " WHERE ?1 = '' OR s.guid = ?1 ORDER BY s.guid, d.local_date");
        Resetter r(s);
        s.bind(1, guid);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            days.push_back(dayOf(s));
        return rc == SQLITE_DONE ? true : fail("Unable to read the archive", message);
    }

    bool listStations(std::vector<ArchiveStation>& stations, std::string& message) override
    {
        stations.clear();
        // Describes a station by the version attached to its latest archived date, not by the
        // version ingested last. If days 1 to 5 are stored under one name and day 2 is ingested
        // again under a new one, the list still shows the name of day 5. A station without days
        // has no version to join and is left out.
        Statement& s = statement(
            "listStations",
            "SELECT s.guid, v.name, v.call_letters, v.station_no, v.file_code, v.log_path, v.zone_key, v.zone_text,"
            " v.observe_dst FROM stations s JOIN station_versions v ON v.id = (SELECT d.station_version_id FROM days d"
            " WHERE d.station_id = s.id ORDER BY d.local_date DESC LIMIT 1) ORDER BY v.name, s.guid");
        Resetter r(s);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            stations.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.text(7),
                                s.integer(8) != 0});
        return rc == SQLITE_DONE ? true : fail("Unable to read the archive", message);
    }

    // Replaces whatever the archive holds for this station and date. storeDay fills in day.Id
    // before the commit, so the id counts only when this returns true.
    bool replaceDay(const ArchiveStation& station, ArchivedDay& day, std::string_view bytes,
                    const std::vector<ArchivedRow>& rows, std::string& message) override
    {
        // IMMEDIATE takes the write lock at once, so waiting for another writer happens here,
        // before any work is done, and not at the first write after a read.
        if (!exec("BEGIN IMMEDIATE", message))
            return false;
        if (!storeDay(station, day, bytes, rows, message)) {
            // The rollback reports into its own string, so the message about the original failure
            // reaches the caller.
            std::string ignored;
            exec("ROLLBACK", ignored);
            return false;
        }
        if (!exec("COMMIT", message)) {
            std::string ignored;
            exec("ROLLBACK", ignored);
            return false;
        }
        // Told only after COMMIT has succeeded: before that, a rollback could still remove the
        // newly added keys from the table.
        m_cartKeys.committed();
        return true;
    }

    // Builds the SQL for the kind of question, then streams the rows a station day at a time.
    // CROSS JOIN makes SQLite keep days as the outer loop and seek into rows for each day. The
    // callback may stop the search by returning false, which still counts as success. It runs
    // inside the open transaction, so it must not call findRows or replaceDay on this store:
    // SQLite does not nest BEGIN.
    bool findRows(const ArchiveRowQuery& query, const std::function<bool(const ArchivedRow&)>& found,
                  std::string& message) override
    {
        // One read transaction: the stations, the cart keys and the rows are
        // of the same moment, whatever another process ingests meanwhile.
        if (!exec("BEGIN", message))
            return false;
        // Ends the transaction on every way out. It is declared before the statements and
        // Resetters of this method, so those are destroyed first and no read is open when COMMIT
        // runs. Its message is dropped, which keeps an earlier error for the caller.
        struct ReadEnd {
            SqliteArchiveStore& Store;
            ~ReadEnd()
            {
                std::string ignored;
                Store.exec("COMMIT", ignored);
            }
        } readEnd{*this};
        // The stations asked for (every one when none is named); a row
        // carries its station's number and the GUID is looked up here.
        std::map<int64_t, std::string> guids;
        {
            Statement& s = statement("stationGuids", "SELECT id, guid FROM stations");
            Resetter r(s);
            int rc;
            while ((rc = s.step()) == SQLITE_ROW)
                guids.emplace(s.integer(0), s.text(1));
            if (rc != SQLITE_DONE)
                return fail("Unable to query the archive", message);
        }
        // Each archived station day of the range (its station's stretch of
        // the days' index, in station and date order), then that day's
        // stretch of the rows: a cart question reads the day's range of
        // matching cart keys from the table, a customer question seeks the
        // customer in the day's stretch of its index, an agency (a text
        // within the field) reads the whole day.
        // The range bounds the days only ("+"): carried over to the rows it
        // would read a station's whole range for each of its days.
        std::string sql =
            std::string("SELECT r.station_id, r.local_date, r.record_index, r.real_utc, r.real_local, r.dup_offset_ms,"
                        " r.second_pass, r.log_utc, r.log_local, r.transaction_type, r.function, r.seq, r.cart,"
                        " r.description, r.length, r.agency, r.customer, r.channel, r.status"
                        " FROM days d CROSS JOIN rows r") +
            (query.By == ArchiveRowsBy::Customer ? " INDEXED BY rows_station_day_customer" : "") +
            " ON r.station_id = d.station_id AND r.local_date = d.local_date"
            " WHERE +d.local_date BETWEEN ?1 AND ?2"
            " AND (?3 = '[]' OR d.station_id IN (SELECT id FROM stations WHERE guid IN (SELECT value FROM json_each(?3))))";
        std::string value, low, high;
        switch (query.By) {
        case ArchiveRowsBy::CartMask: {
            std::vector<std::string> known;
            if (!cartKeys(known, message))
                return false;
            // The masks are matched in memory against the archived cart keys, so the SQL sees
            // plain keys. No matching key means no row can match, and the search ends as a success
            // without rows.
            const std::vector<std::string> keys = cartKeysMatching(known, query.Value);
            if (keys.empty())
                return true;
            value = jsonArray(keys);
            // std::string and SQLite's default collation both compare bytes, so these two bound
            // the same range in the table. Suppose the matching keys are A1 and A4: the range is
            // A1 to A4. If A2 is archived as well, three known keys lie in the range against two
            // matching, so the IN test is added. Without A2 the counts agree and the range alone
            // is exact. The "+" keeps the IN test a filter, so the range stays the way into the
            // table.
            low = *std::min_element(keys.begin(), keys.end());
            high = *std::max_element(keys.begin(), keys.end());
            sql += " AND r.cart_key BETWEEN ?5 AND ?6";
            // Each row of the range is checked against the keys only when
            // the range holds keys the masks do not match (a series such as
            // "371#" is a range of its own).
            if (std::count_if(known.begin(), known.end(), [&](const std::string& k) {
                    return k >= low && k <= high;
                }) != static_cast<std::ptrdiff_t>(keys.size()))
                sql += " AND +r.cart_key IN (SELECT value FROM json_each(?4))";
            break;
        }
        case ArchiveRowsBy::Customer:
            value = archiveCustomerKey(query.Value);
            // The second condition repeats the WHERE of the partial index. SQLite uses such an
            // index only if the query itself implies that condition, which a bound parameter does
            // not show when the statement is prepared. Since INDEXED BY demands this index, the
            // prepare would fail without it.
            sql += " AND r.customer_key = ?4 AND r.customer_key <> ''";
            break;
        case ArchiveRowsBy::Agency:
            value = archiveCustomerKey(query.Value);
            // instr finds the text anywhere in the field. Just the stored side is put in upper
            // case here, so the key has to be in upper case already to match. SQLite's built-in
            // upper folds ASCII letters only.
            sql += " AND instr(upper(r.agency), ?4) > 0";
            break;
        }
        // The station days come in order from the days' index; a day's rows
        // are put in time order here (a cart question reads them in cart
        // order; the customer index holds them in time order already), which
        // spares SQLite a sorter per station day.
        sql += " ORDER BY d.station_id, d.local_date";
        // Local and not cached, because the SQL text differs with the kind of question and with
        // the keys found.
        Statement s;
        if (!s.prepare(m_db, sql.c_str()))
            return fail("Unable to query the archive", message);
        // With no stations named this is exactly "[]", the text the query compares ?3 with to take
        // in all stations.
        const std::string stations = jsonArray(query.StationGUIDs);
        // The same six values are bound for all three kinds of question. The customer and agency
        // texts stop at ?4, so binding 5 and 6 is refused as out of range there, and bind ignores
        // that result. The strings bound here live until the last step.
        s.bind(1, int64_t{archiveDateKey(query.FirstDay)})
            .bind(2, int64_t{archiveDateKey(query.LastDay)})
            .bind(3, stations)
            .bind(4, value)
            .bind(5, low)
            .bind(6, high);
        // The rows of the station day under way; their texts keep their room
        // from day to day.
        std::vector<ArchivedRow> day;
        // The number of slots of day in use. The vector itself does not shrink, so day.size() is
        // the largest day met so far and not the current one.
        std::size_t held = 0;
        std::vector<std::size_t> order;
        // Seconds turned into milliseconds plus the offset, the same expression the customer index
        // is ordered by. RealUtc 100 with DupOffsetMs 250 gives 100250, which falls between
        // seconds 100 and 101.
        const auto moment = [](const ArchivedRow& r) { return r.RealUtc * 1000 + r.DupOffsetMs; };
        // Passes the collected day on in time order and returns false when the callback wants no
        // more. The rows handed out are slots that the next day overwrites, so a callback that
        // keeps a row has to copy it.
        const auto giveDay = [&]() {
            order.resize(held);
            for (std::size_t i = 0; i < held; ++i)
                order[i] = i;
            // Sorts positions and leaves the rows where they are, which avoids moving their
            // strings. Rows of the same moment follow their record number, so the order is the
            // same on each run.
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                const int64_t ma = moment(day[a]), mb = moment(day[b]);
                return ma != mb ? ma < mb : day[a].Record < day[b].Record;
            });
            // The slots are free for the next day from here on. The loop below is not affected, as
            // it runs over order, which already has its full length.
            held = 0;
            for (const std::size_t i : order)
                if (!found(day[i]))
                    return false;
            return true;
        };
        int rc;
        std::string guid;
        // SQLite numbers the stations from 1, so -1 matches none and the first row opens a new
        // station day. Nothing is held at that point, so nothing is given out.
        int64_t station = -1;
        int dateKey = -1;
        DateTime date = 0;
        while ((rc = s.step()) == SQLITE_ROW) {
            const int64_t id = s.integer(0);
            const int key = static_cast<int>(s.integer(1));
            // A change of station or date closes the day collected so far. This works because the
            // query orders by both; without that order a day could be given out in pieces.
            if (id != station || key != dateKey) {
                if (held > 0 && !giveDay())
                    return true;
                // The GUID is looked up once per station and not per row.
                if (id != station) {
                    station = id;
                    const auto it = guids.find(id);
                    guid = it == guids.end() ? std::string() : it->second;
                }
                dateKey = key;
                date = archiveDateOf(key);
            }
            // Grows the vector only when the day has more rows than any day before it; otherwise
            // an old slot is filled again. For that reason each field below must be assigned, or a
            // value from an earlier day would remain.
            if (held == day.size())
                day.emplace_back();
            ArchivedRow& row = day[held++];
            row.StationGUID = guid;
            row.Day = date;
            row.Record = static_cast<uint32_t>(s.integer(2));
            row.RealUtc = s.integer(3);
            row.RealLocal = s.real(4);
            row.DupOffsetMs = static_cast<uint32_t>(s.integer(5));
            row.SecondPass = s.integer(6) != 0;
            row.LogUtc = s.integer(7);
            row.LogLocal = s.real(8);
            row.TransactionType = static_cast<uint16_t>(s.integer(9));
            s.text(10, row.Function);
            row.Seq = static_cast<uint8_t>(s.integer(11));
            s.text(12, row.Cart);
            s.text(13, row.Description);
            row.Length = static_cast<int32_t>(s.integer(14));
            s.text(15, row.Agency);
            s.text(16, row.Customer);
            row.Channel = static_cast<uint8_t>(s.integer(17));
            row.Status = static_cast<uint16_t>(s.integer(18));
        }
        // On an error the day being collected is not given out, but earlier days have already
        // reached the callback.
        if (rc != SQLITE_DONE)
            return fail("Unable to query the archive", message);
        // The last day has no following row to close it, so it is given out here. Whether the
        // callback stops no longer matters.
        if (held > 0)
            giveDay();
        return true;
    }

    bool countRows(int64_t& rows, std::string& message) override
    {
        Statement& s = statement("countRows", "SELECT count(*) FROM rows");
        Resetter r(s);
        if (s.step() != SQLITE_ROW)
            return fail("Unable to read the archive", message);
        rows = s.integer(0);
        return true;
    }

    bool storageSizes(ArchiveStorageSizes& sizes, std::string& message) override
    {
        // The pages of each table and index (the dbstat table of SQLite).
        Statement s;
        // dbstat is there only in SQLite builds with that option compiled in. Elsewhere the
        // prepare fails and the sizes are left untouched.
        if (!s.prepare(m_db, "SELECT name, sum(pgsize) FROM dbstat GROUP BY name"))
            return fail("Unable to measure the archive", message);
        sizes = ArchiveStorageSizes{};
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            const std::string name = s.text(0);
            const int64_t bytes = s.integer(1);
            sizes.TotalBytes += bytes;
            // The rows table and its indexes count together: rfind from position 0 matches only at
            // the start of the name, so rows_station_day_customer goes to RowBytes. Tables such as
            // days or stations add to the total alone, which may therefore exceed the sum of the
            // two parts. A new index on rows needs the same prefix to be counted.
            if (name == "rows" || name.rfind("rows_", 0) == 0)
                sizes.RowBytes += bytes;
            else if (name == "raw_days")
                sizes.RawBytes += bytes;
        }
        return rc == SQLITE_DONE ? true : fail("Unable to measure the archive", message);
    }

    // An aggregate gives one row even when nothing matches, so an unknown day id yields 0 and not
    // a failure.
    bool countDayRows(int64_t dayId, int64_t& rows, std::string& message) override
    {
        Statement& s = statement("countDayRows", "SELECT count(*) FROM rows r JOIN days d ON d.station_id ="
                                                 " r.station_id AND d.local_date = r.local_date WHERE d.id = ?1");
        Resetter r(s);
        s.bind(1, dayId);
        if (s.step() != SQLITE_ROW)
            return fail("Unable to read the archive", message);
        rows = s.integer(0);
        return true;
    }

private:
    // Returns false so that callers can fail in one statement. The text is that of the latest
    // failed call on the connection, so call this before running anything else on it. The handle
    // is null only when SQLite could not allocate it.
    bool fail(const std::string& what, std::string& message) const
    {
        message = what + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        return false;
    }

    // Runs one or several statements separated by semicolons and stops at the first that fails.
    // Opening a transaction, or rolling back after a failure, is up to the caller. The error text
    // is allocated by SQLite and must be released with sqlite3_free.
    bool exec(const char* sql, std::string& message)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK)
            return true;
        message = "Archive " + m_path + ": " + (error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }

    // The key alone identifies the statement: once it is prepared, the sql argument is ignored, so
    // one key must stand for one fixed text. The reference stays valid until the store is
    // destroyed. Callers share the object, so a statement must not be taken up again while a loop
    // is still stepping through it.
    Statement& statement(const std::string& key, const std::string& sql)
    {
        // A statement that does not prepare is tried again next time.
        auto it = m_statements.find(key);
        if (it == m_statements.end())
            it = m_statements.emplace(key, std::make_unique<Statement>()).first;
        if (!it->second->ready())
            it->second->prepare(m_db, sql.c_str());
        return *it->second;
    }

    // Runs the outstanding steps in a single transaction, so a failure leaves the archive at the
    // version it had. A store already up to date just commits an empty transaction.
    bool migrate(std::string& message)
    {
        if (!exec("CREATE TABLE IF NOT EXISTS archive_schema(version INTEGER NOT NULL, applied_at INTEGER NOT NULL)",
                  message))
            return false;
        // The write lock is taken before the version is read. Two processes opening a new archive
        // therefore take turns, and the second sees the version the first has recorded and does
        // not create the tables again.
        if (!exec("BEGIN IMMEDIATE", message))
            return false;
        Statement s;
        s.prepare(m_db, "SELECT coalesce(max(version), 0) FROM archive_schema");
        m_version = s.step() == SQLITE_ROW ? static_cast<int>(s.integer(0)) : 0;
        // Ends the SELECT before the steps run, as SQLite refuses DROP TABLE while a query is
        // still open on the connection.
        s.reset();
        // A store written with a later schema is refused unchanged, since its tables may differ
        // from what the queries here expect.
        if (m_version > kArchiveSchemaVersion) {
            std::string ignored;
            exec("ROLLBACK", ignored);
            message = "The archive " + m_path + " has schema version " + std::to_string(m_version) +
                      ", newer than this program reads (" + std::to_string(kArchiveSchemaVersion) + ").";
            return false;
        }
        // The step at index v leads from version v to v + 1. A store at version 1 runs
        // kMigrations[1] and records 2, then runs kMigrations[2] and records 3.
        for (int v = m_version; v < kArchiveSchemaVersion; ++v) {
            Statement record;
            if (!exec(kMigrations[v], message) ||
                !record.prepare(m_db, "INSERT INTO archive_schema(version, applied_at) VALUES(?1, ?2)")) {
                std::string ignored;
                exec("ROLLBACK", ignored);
                return false;
            }
            record.bind(1, int64_t{v + 1}).bind(2, static_cast<int64_t>(std::time(nullptr)));
            if (record.step() != SQLITE_DONE) {
                std::string ignored;
                exec("ROLLBACK", ignored);
                return fail("Unable to migrate the archive", message);
            }
            m_version = v + 1;
        }
        return exec("COMMIT", message);
    }

    // Appends to the vector without clearing it, so callers pass an empty one.
    bool cartKeys(std::vector<std::string>& keys, std::string& message)
    {
        Statement& s = statement("cartKeys", "SELECT cart_key FROM cart_keys");
        Resetter r(s);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            keys.push_back(s.text(0));
        return rc == SQLITE_DONE ? true : fail("Unable to read the archive", message);
    }

    // Packs a list into one JSON text for json_each, so a single bound parameter carries any
    // number of values and none of them becomes part of the SQL.
    static std::string jsonArray(const std::vector<std::string>& items)
    {
        std::string out = "[";
        for (const std::string& item : items) {
            if (out.size() > 1)
                out += ',';
            out += '"';
            for (const char c : item) {
                const auto u = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\') {
                    out += '\\';
                    out += c;
                } else if (u < 0x20) {
                    // The escape is six characters and the terminating zero, so eight bytes are
                    // enough.
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", u);
                    out += hex;
                } else {
                    out += c;
                }
            }
            out += '"';
        }
        return out + "]";
    }

    // Runs a bound query for a single id and resets it. False covers both no row and an error, and
    // id is then left as it was.
    bool idOf(Statement& s, int64_t& id)
    {
        Resetter r(s);
        if (s.step() != SQLITE_ROW)
            return false;
        id = s.integer(0);
        return true;
    }

    // Runs a bound statement that returns no rows. The reset makes it ready for the next bind and
    // drops its pointers to the caller's strings, which lets the row loop of storeDay use one
    // statement again and again.
    bool done(Statement& s)
    {
        Resetter r(s);
        return s.step() == SQLITE_DONE;
    }

    // Must run inside the transaction of replaceDay, which undoes the partial work when this
    // returns false. The order follows the keys: the station gives the id for its version, both go
    // into the day, and the day's id goes with the raw bytes.
    bool storeDay(const ArchiveStation& station, ArchivedDay& day, std::string_view bytes,
                  const std::vector<ArchivedRow>& rows, std::string& message)
    {
        const int64_t date = archiveDateKey(day.Day);
        Statement& addStation = statement("addStation", "INSERT OR IGNORE INTO stations(guid) VALUES(?1)");
        Statement& stationId = statement("stationId", "SELECT id FROM stations WHERE guid = ?1");
        int64_t sid = 0;
        // The insert does nothing for a known station, and then there is no new row id to take.
        // Reading the id back by GUID works in both cases.
        if (!done(addStation.bind(1, station.GUID)) || !idOf(stationId.bind(1, station.GUID), sid))
            return fail("Unable to store the station " + station.Name, message);
        // A version is one exact set of the station's settings, unique over all its columns.
        // Unchanged settings lead to the existing version, while any difference adds another and
        // leaves the days stored earlier on theirs.
        Statement& addVersion = statement(
            "addVersion",
            "INSERT OR IGNORE INTO station_versions(station_id, name, call_letters, station_no, file_code, log_path,"
            " zone_key, zone_text, observe_dst) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        Statement& versionId = statement(
            "versionId",
            "SELECT id FROM station_versions WHERE station_id = ?1 AND name = ?2 AND call_letters = ?3 AND"
            " station_no = ?4 AND file_code = ?5 AND log_path = ?6 AND zone_key = ?7 AND zone_text = ?8 AND"
            " observe_dst = ?9");
        // Serves the insert and the lookup alike, so both number their parameters in the same way.
        // If they drifted apart, the lookup could miss the version just added.
        const auto bindVersion = [&](Statement& s) -> Statement& {
            return s.bind(1, sid)
                .bind(2, station.Name)
                .bind(3, station.CallLetters)
                .bind(4, station.StationNo)
                .bind(5, station.FileCode)
                .bind(6, station.LogPath)
                .bind(7, station.ZoneKey)
                .bind(8, station.ZoneText)
                .bind(9, int64_t{station.ObserveDST});
        };
        int64_t vid = 0;
        if (!done(bindVersion(addVersion)) || !idOf(bindVersion(versionId), vid))
            return fail("Unable to store the station " + station.Name, message);
        // Updating on conflict keeps the day's id when a day is ingested again. INSERT OR REPLACE
        // would delete the old row, giving the day a new id and removing its raw bytes through the
        // cascade. RETURNING delivers the id for a new and for an updated day.
        Statement& upsertDay = statement(
            "upsertDay",
            "INSERT INTO days(station_id, station_version_id, local_date, file_name, file_size, file_mtime_ns, sha256,"
            " records, damaged, ingested_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
            " ON CONFLICT(station_id, local_date) DO UPDATE SET station_version_id = excluded.station_version_id,"
            " file_name = excluded.file_name, file_size = excluded.file_size, file_mtime_ns = excluded.file_mtime_ns,"
            " sha256 = excluded.sha256, records = excluded.records, damaged = excluded.damaged,"
            " ingested_at = excluded.ingested_at RETURNING id");
        upsertDay.bind(1, sid)
            .bind(2, vid)
            .bind(3, date)
            .bind(4, day.FileName)
            .bind(5, day.Size)
            .bind(6, day.ModifiedNs)
            .bind(7, day.Sha256)
            .bind(8, int64_t{day.Records})
            .bind(9, int64_t{day.Damaged})
            .bind(10, day.IngestedAt);
        {
            Resetter r(upsertDay);
            if (upsertDay.step() != SQLITE_ROW)
                return fail("Unable to store the day", message);
            day.Id = upsertDay.integer(0);
            // Steps on until the statement is finished before the Resetter resets it.
            while (upsertDay.step() == SQLITE_ROW) {
            }
        }
        Statement& raw = statement("raw", "INSERT OR REPLACE INTO raw_days(day_id, bytes) VALUES(?1, ?2)");
        Statement& clear = statement("clearRows", "DELETE FROM rows WHERE station_id = ?1 AND local_date = ?2");
        // The old rows go before the new ones are added. If a day had 500 rows and now has 480,
        // inserting without the delete would collide with the primary key or leave rows of the old
        // day behind.
        if (!done(raw.bind(1, day.Id).bindBlob(2, bytes)) || !done(clear.bind(1, sid).bind(2, date)))
            return fail("Unable to store the day", message);
        Statement& add = statement(
            "addRow",
            "INSERT INTO rows(station_id, local_date, record_index, real_utc, real_local, dup_offset_ms, second_pass,"
            " log_utc, log_local, transaction_type, function, seq, cart, cart_key, description, length, agency,"
            " customer, customer_key, channel, status)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)");
        // In the table's order, so the day's rows fill its stretch from
        // front to back.
        std::vector<std::string> dayCartKeys;
        // Gives the positions in rows to visit and fills dayCartKeys in step with rows, so
        // dayCartKeys[i] belongs to rows[i] whatever the visiting order.
        const std::vector<std::size_t> order = archiveCartOrder(rows, dayCartKeys);
        // Declared outside the loop because its bytes are bound without a copy and have to last
        // until done has run. It changes only after done has cleared the binding.
        std::string customerKey;
        for (const std::size_t i : order) {
            const ArchivedRow& row = rows[i];
            const std::string& cartKey = dayCartKeys[i];
            customerKey = archiveCustomerKey(row.Customer);
            add.bind(1, sid)
                .bind(2, date)
                .bind(3, int64_t{row.Record})
                .bind(4, row.RealUtc)
                .bind(5, row.RealLocal)
                .bind(6, int64_t{row.DupOffsetMs})
                .bind(7, int64_t{row.SecondPass})
                .bind(8, row.LogUtc)
                .bind(9, row.LogLocal)
                .bind(10, int64_t{row.TransactionType})
                .bind(11, row.Function)
                .bind(12, int64_t{row.Seq})
                .bind(13, row.Cart)
                .bind(14, cartKey)
                .bind(15, row.Description)
                .bind(16, int64_t{row.Length})
                .bind(17, row.Agency)
                .bind(18, row.Customer)
                .bind(19, customerKey)
                .bind(20, int64_t{row.Channel})
                .bind(21, int64_t{row.Status});
            // Two rows with the same cart key and record number break the primary key, which fails
            // the whole day and not just the row.
            if (!done(add))
                return fail("Unable to store the rows", message);
        }
        // The table of cart keys is read at the first stored day; later days are compared with the
        // keys held in memory.
        if (!m_cartKeys.loaded()) {
            std::vector<std::string> known;
            if (!cartKeys(known, message))
                return false;
            m_cartKeys.load(known);
        }
        // Cart questions look only for keys in this table, so the keys must be committed with
        // their rows or those rows would not be found. OR IGNORE covers keys that another process
        // added after ours were loaded. Replacing a day does not remove keys: one without rows
        // left just finds nothing.
        Statement& addCart = statement("addCart", "INSERT OR IGNORE INTO cart_keys(cart_key) VALUES(?1)");
        for (const std::string& cart : m_cartKeys.unknownOf(dayCartKeys))
            if (!done(addCart.bind(1, cart)))
                return fail("Unable to store the rows", message);
        return true;
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    // Set by migrate: the version found in the file, then raised with each step that is recorded.
    int m_version = 0;
    // Statements by key, kept from their first use until the destructor, which must empty this
    // before it closes m_db.
    std::map<std::string, std::unique_ptr<Statement>> m_statements;
    KnownCartKeys m_cartKeys;
};

} // namespace

// Creates the database file if it does not exist. The caller's store is replaced only on success;
// on failure it keeps what it held, message tells the reason, and the half-opened connection is
// closed with the local object.
bool openSqliteArchive(const std::string& path, std::unique_ptr<ArchiveStore>& store, std::string& message)
{
    auto sqlite = std::make_unique<SqliteArchiveStore>(path);
    if (!sqlite->open(message))
        return false;
    store = std::move(sqlite);
    return true;
}

} // namespace tvx
