#include "core/archive/PostgresArchiveStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "core/archive/ArchiveKeys.h"

namespace tvx {

namespace {

const char* const kMigrations[] = {
    // 1: stations, days, raw bytes, rows partitioned by month, and indexes.
    "CREATE TABLE stations(id bigserial PRIMARY KEY, guid text COLLATE \"C\" NOT NULL UNIQUE);"
    "CREATE TABLE station_versions(id bigserial PRIMARY KEY, station_id bigint NOT NULL REFERENCES stations(id),"
    " name text NOT NULL, call_letters text NOT NULL, station_no text NOT NULL, file_code text NOT NULL,"
    " log_path text NOT NULL, zone_key text NOT NULL, zone_text text NOT NULL, observe_dst boolean NOT NULL,"
    " UNIQUE(station_id, name, call_letters, station_no, file_code, log_path, zone_key, zone_text, observe_dst));"
    "CREATE TABLE days(id bigserial PRIMARY KEY, station_id bigint NOT NULL REFERENCES stations(id),"
    " station_version_id bigint NOT NULL REFERENCES station_versions(id), local_date integer NOT NULL,"
    " file_name text NOT NULL, file_size bigint NOT NULL, file_mtime_ns bigint NOT NULL, sha256 text NOT NULL,"
    " records integer NOT NULL, damaged boolean NOT NULL, ingested_at bigint NOT NULL,"
    " UNIQUE(station_id, local_date));"
    "CREATE TABLE raw_days(day_id bigint PRIMARY KEY REFERENCES days(id) ON DELETE CASCADE, bytes bytea NOT NULL);"
    "CREATE TABLE rows(station_id integer NOT NULL, local_date integer NOT NULL, record_index integer NOT NULL,"
    " real_utc bigint NOT NULL, real_local double precision NOT NULL, dup_offset_ms integer NOT NULL,"
    " second_pass boolean NOT NULL, log_utc bigint NOT NULL, log_local double precision NOT NULL,"
    " transaction_type smallint NOT NULL, function text NOT NULL, seq smallint NOT NULL, cart text NOT NULL,"
    " cart_key text COLLATE \"C\" NOT NULL, description text NOT NULL, length integer NOT NULL,"
    " agency text COLLATE \"C\" NOT NULL, customer text NOT NULL, customer_key text COLLATE \"C\" NOT NULL,"
    " channel smallint NOT NULL, status smallint NOT NULL, PRIMARY KEY(station_id, local_date, record_index))"
    " PARTITION BY RANGE (local_date);"
    "CREATE INDEX rows_cart ON rows(cart_key, local_date);"
    "CREATE INDEX rows_customer ON rows(customer_key, local_date);"
    // Time: a station's days are its stretch of the primary key; across the
    // group, the day and the moment (which also bounds an agency's search,
    // a text within the field that no index serves).
    "CREATE INDEX rows_time ON rows(local_date, real_utc);"
    "CREATE TABLE cart_keys(cart_key text COLLATE \"C\" PRIMARY KEY);",
    // 2: the cart and customer indexes lead with the date, so a day's rows
    // add their entries to one stretch of each index (the day's) instead of
    // one page per cart and customer; a question seeks each archived date of
    // its range. The time index goes: the primary key bounds an agency's
    // search by station and date as well.
    "DROP INDEX rows_cart; DROP INDEX rows_customer; DROP INDEX rows_time;"
    "CREATE INDEX rows_day_cart ON rows(local_date, cart_key);"
    "CREATE INDEX rows_day_customer ON rows(local_date, customer_key);",
    // 3: the primary key and the customer index lead with the station and
    // the date, the key in cart order within a station day: ingesting a day
    // appends to its station's stretch of each index, where date-led keys
    // added an entry to nearly every page of the date's stretch (all
    // stations' rows of that date). A cart question reads each archived
    // station day's range of matching cart keys through the primary key; the
    // customer index holds only the rows that have a customer.
    "ALTER TABLE rows DROP CONSTRAINT rows_pkey;"
    "ALTER TABLE rows ADD PRIMARY KEY(station_id, local_date, cart_key, record_index);"
    "DROP INDEX rows_day_cart; DROP INDEX rows_day_customer;"
    "CREATE INDEX rows_station_day_customer ON rows(station_id, local_date, customer_key) WHERE customer_key <> '';",
};
static_assert(std::size(kMigrations) == kArchiveSchemaVersion);

// A result that clears itself.
class Result final {
public:
    explicit Result(PGresult* r) : m_r(r) {}
    ~Result() { PQclear(m_r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return m_r; }
    ExecStatusType status() const { return PQresultStatus(m_r); }
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
    int rows() const { return PQntuples(m_r); }
    std::string text(int row, int c) const
    {
        return std::string(PQgetvalue(m_r, row, c), static_cast<std::size_t>(PQgetlength(m_r, row, c)));
    }
    int64_t integer(int row, int c) const { return std::strtoll(PQgetvalue(m_r, row, c), nullptr, 10); }
    bool boolean(int row, int c) const { return PQgetvalue(m_r, row, c)[0] == 't'; }

private:
    PGresult* m_r;
};

// Parameters of one statement, as texts (NULL never used) or binary bytes.
class Params final {
public:
    Params& add(std::string value)
    {
        m_values.push_back(std::move(value));
        m_binary.push_back(0);
        return *this;
    }
    Params& add(int64_t value) { return add(std::to_string(value)); }
    Params& addBinary(std::string_view bytes)
    {
        m_values.emplace_back(bytes);
        m_binary.push_back(1);
        return *this;
    }
    int count() const { return static_cast<int>(m_values.size()); }
    const char* const* values()
    {
        m_pointers.clear();
        m_lengths.clear();
        for (const std::string& v : m_values) {
            m_pointers.push_back(v.data());
            m_lengths.push_back(static_cast<int>(v.size()));
        }
        return m_pointers.data();
    }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_binary.data(); }

private:
    std::vector<std::string> m_values;
    std::vector<int> m_binary;
    std::vector<const char*> m_pointers;
    std::vector<int> m_lengths;
};

// A text array literal: {"a","b"}.
std::string arrayLiteral(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (const std::string& item : items) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        for (const char c : item) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// An unsigned number in network (big-endian) order, as COPY's binary
// format has its lengths and values.
template <typename T>
void appendBig(std::string& out, T v)
{
    for (int shift = (sizeof(T) - 1) * 8; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

constexpr const char* kDayColumns =
    "d.id, s.guid, v.name, d.local_date, d.file_name, d.file_size, d.file_mtime_ns, d.sha256, d.ingested_at,"
    " d.records, d.damaged FROM days d JOIN stations s ON s.id = d.station_id"
    " JOIN station_versions v ON v.id = d.station_version_id";

ArchivedDay dayOf(const Result& r, int i)
{
    ArchivedDay d;
    d.Id = r.integer(i, 0);
    d.StationGUID = r.text(i, 1);
    d.StationName = r.text(i, 2);
    d.Day = archiveDateOf(static_cast<int>(r.integer(i, 3)));
    d.FileName = r.text(i, 4);
    d.Size = r.integer(i, 5);
    d.ModifiedNs = r.integer(i, 6);
    d.Sha256 = r.text(i, 7);
    d.IngestedAt = r.integer(i, 8);
    d.Records = static_cast<uint32_t>(r.integer(i, 9));
    d.Damaged = r.boolean(i, 10);
    return d;
}

class PostgresArchiveStore final : public ArchiveStore {
public:
    explicit PostgresArchiveStore(std::string uri) : m_uri(std::move(uri)) {}
    ~PostgresArchiveStore() override { PQfinish(m_conn); }

    bool open(std::string& message)
    {
        // A server that does not answer is given up after a while, not waited
        // for without end (the program asks from its window): ten seconds
        // unless the URI or PGCONNECT_TIMEOUT says otherwise.
        const char* timeout = std::getenv("PGCONNECT_TIMEOUT");
        const char* keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {timeout && *timeout ? timeout : "10", m_uri.c_str(), nullptr};
        m_conn = PQconnectdbParams(keywords, values, 1);
        if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK)
            return fail("Unable to connect to the archive " + location(), message);
        Result quiet(PQexec(m_conn, "SET client_min_messages = warning"));
        // A day's commit does not wait for the server's disk: a crash of the
        // server may lose the last days committed, each whole (the next
        // ingest stores them again), never leave a day half stored.
        Result unhurried(PQexec(m_conn, "SET synchronous_commit = off"));
        return migrate(message);
    }

    std::string engineName() const override { return "PostgreSQL"; }
    std::string location() const override { return redactArchiveLocation(m_uri); }
    int schemaVersion() const override { return m_version; }

    bool findDay(const std::string& guid, DateTime day, ArchivedDay& archived, bool& found,
                 std::string& message) override
    {
        Params p;
        p.add(guid).add(int64_t{archiveDateKey(day)});
        Result r(exec(std::string("SELECT ") + kDayColumns + " WHERE s.guid = $1 AND d.local_date = $2", p));
        if (!r.ok())
            return fail("Unable to read the archive", message);
        found = r.rows() > 0;
        if (found)
            archived = dayOf(r, 0);
        return true;
    }

    bool dayBytes(int64_t dayId, std::string& bytes, std::string& message) override
    {
        Params p;
        p.add(dayId);
        Result r(exec("SELECT bytes FROM raw_days WHERE day_id = $1", p, 1));
        if (!r.ok())
            return fail("Unable to read the archive", message);
        if (r.rows() == 0) {
            message = "The archive holds no bytes of day " + std::to_string(dayId);
            return false;
        }
        bytes = r.text(0, 0);
        return true;
    }

    bool listDays(const std::string& guid, std::vector<ArchivedDay>& days, std::string& message) override
    {
        days.clear();
        Params p;
        p.add(guid);
        Result r(exec(std::string("SELECT ") + kDayColumns +
                          " WHERE $1 = '' OR s.guid = $1 ORDER BY s.guid, d.local_date",
                      p));
        if (!r.ok())
            return fail("Unable to read the archive", message);
        for (int i = 0; i < r.rows(); ++i)
            days.push_back(dayOf(r, i));
        return true;
    }

    bool listStations(std::vector<ArchiveStation>& stations, std::string& message) override
    {
        stations.clear();
        Params p;
        Result r(exec("SELECT s.guid, v.name, v.call_letters, v.station_no, v.file_code, v.log_path, v.zone_key,"
                      " v.zone_text, v.observe_dst FROM stations s JOIN station_versions v ON v.id ="
                      " (SELECT d.station_version_id FROM days d WHERE d.station_id = s.id"
                      " ORDER BY d.local_date DESC LIMIT 1) ORDER BY v.name, s.guid",
                      p));
        if (!r.ok())
            return fail("Unable to read the archive", message);
        for (int i = 0; i < r.rows(); ++i)
            stations.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4), r.text(i, 5),
                                r.text(i, 6), r.text(i, 7), r.boolean(i, 8)});
        return true;
    }

    bool replaceDay(const ArchiveStation& station, ArchivedDay& day, std::string_view bytes,
                    const std::vector<ArchivedRow>& rows, std::string& message) override
    {
        if (!command("BEGIN", message))
            return false;
        if (!storeDay(station, day, bytes, rows, message) || !command("COMMIT", message)) {
            Result rollback(PQexec(m_conn, "ROLLBACK"));
            return false;
        }
        // The partitions made and the cart keys added by the day now exist.
        m_partitions.insert(m_pending.begin(), m_pending.end());
        m_cartKeys.committed();
        refreshStatistics(archiveDateKey(day.Day) / 100);
        return true;
    }

    bool findRows(const ArchiveRowQuery& query, const std::function<bool(const ArchivedRow&)>& found,
                  std::string& message) override
    {
        // One snapshot: the stations, the cart keys and the rows are of the
        // same moment, whatever another session ingests meanwhile.
        if (!command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", message))
            return false;
        struct ReadEnd {
            PostgresArchiveStore& Store;
            ~ReadEnd() { Result end(PQexec(Store.m_conn, "COMMIT")); }
        } readEnd{*this};
        // A row carries its station's number; the GUID is looked up here.
        std::map<int64_t, std::string> guids;
        {
            Params none;
            Result r(exec("SELECT id, guid FROM stations", none));
            if (!r.ok())
                return fail("Unable to query the archive", message);
            for (int i = 0; i < r.rows(); ++i)
                guids.emplace(r.integer(i, 0), r.text(i, 1));
        }
        // Each archived station day of the range, then that day's stretch
        // of the rows (in its month's partition): a cart question reads the
        // day's range of matching cart keys through the primary key, a
        // customer question seeks the customer in the day's stretch of its
        // index, an agency (a text within the field) reads the whole day.
        std::string sql =
            "SELECT r.station_id, r.local_date, r.record_index, r.real_utc, r.real_local, r.dup_offset_ms,"
            " r.second_pass, r.log_utc, r.log_local, r.transaction_type, r.function, r.seq, r.cart, r.description,"
            " r.length, r.agency, r.customer, r.channel, r.status"
            " FROM days d JOIN rows r ON r.station_id = d.station_id AND r.local_date = d.local_date"
            " WHERE d.local_date BETWEEN $1 AND $2 AND d.station_id = ANY($3::bigint[])";
        // The stations asked for by number, every archived one when none is
        // named.
        std::vector<std::string> ids;
        for (const auto& [id, guid] : guids)
            if (query.StationGUIDs.empty() ||
                std::find(query.StationGUIDs.begin(), query.StationGUIDs.end(), guid) != query.StationGUIDs.end())
                ids.push_back(std::to_string(id));
        Params p;
        p.add(int64_t{archiveDateKey(query.FirstDay)})
            .add(int64_t{archiveDateKey(query.LastDay)})
            .add(arrayLiteral(ids));
        switch (query.By) {
        case ArchiveRowsBy::CartMask: {
            std::vector<std::string> known;
            Params none;
            Result keys(exec("SELECT cart_key FROM cart_keys", none));
            if (!keys.ok())
                return fail("Unable to query the archive", message);
            for (int i = 0; i < keys.rows(); ++i)
                known.push_back(keys.text(i, 0));
            const std::vector<std::string> matching = cartKeysMatching(known, query.Value);
            if (matching.empty())
                return true;
            // Every row of the range is checked against the keys: without
            // that check the planner, no longer seeing how few keys match,
            // chose a plan that took the year's cart series from 0.5 to 2.9 s.
            p.add(arrayLiteral(matching))
                .add(*std::min_element(matching.begin(), matching.end()))
                .add(*std::max_element(matching.begin(), matching.end()));
            sql += " AND r.cart_key BETWEEN $5 AND $6 AND r.cart_key = ANY($4::text[])";
            break;
        }
        case ArchiveRowsBy::Customer:
            p.add(archiveCustomerKey(query.Value));
            sql += " AND r.customer_key = $4 AND r.customer_key <> ''";
            break;
        case ArchiveRowsBy::Agency:
            p.add(archiveCustomerKey(query.Value));
            sql += " AND strpos(upper(r.agency), $4) > 0";
            break;
        }
        // The values come in binary (no number is printed by the server and
        // parsed here again) and are put in order here: the whole result is
        // in memory anyway, and the server's sort of it took as long as
        // finding the rows.
        Result r(exec(sql, p, 1));
        if (!r.ok())
            return fail("Unable to query the archive", message);
        const auto number = [&](int i, int c) -> int64_t {
            const auto* v = reinterpret_cast<const unsigned char*>(PQgetvalue(r.get(), i, c));
            const int length = PQgetlength(r.get(), i, c);
            uint64_t u = 0;
            for (int b = 0; b < length; ++b)
                u = (u << 8) | v[b];
            // Sign-extend the 2- and 4-byte integers.
            const int unused = 64 - 8 * std::clamp(length, 1, 8);
            return static_cast<int64_t>(u << unused) >> unused;
        };
        const auto real = [&](int i, int c) { return std::bit_cast<double>(static_cast<uint64_t>(number(i, c))); };
        // The texts are copied into the row's own strings, whose room is kept
        // from row to row.
        const auto text = [&](int i, int c, std::string& out) {
            out.assign(PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c)));
        };
        struct Place {
            int64_t Station, Moment;
            int Date, Record, Row;
        };
        std::vector<Place> order(static_cast<std::size_t>(r.rows()));
        for (int i = 0; i < r.rows(); ++i)
            order[static_cast<std::size_t>(i)] = {number(i, 0), number(i, 3) * 1000 + number(i, 5),
                                                  static_cast<int>(number(i, 1)), static_cast<int>(number(i, 2)), i};
        std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
            return std::tie(a.Station, a.Date, a.Moment, a.Record) < std::tie(b.Station, b.Date, b.Moment, b.Record);
        });
        ArchivedRow row;
        int64_t station = -1;
        int dateKey = -1;
        for (const Place& place : order) {
            const int i = place.Row;
            if (place.Station != station) {
                station = place.Station;
                const auto it = guids.find(station);
                row.StationGUID = it == guids.end() ? std::string() : it->second;
            }
            if (place.Date != dateKey) {
                dateKey = place.Date;
                row.Day = archiveDateOf(dateKey);
            }
            row.Record = static_cast<uint32_t>(place.Record);
            row.RealUtc = number(i, 3);
            row.RealLocal = real(i, 4);
            row.DupOffsetMs = static_cast<uint32_t>(number(i, 5));
            row.SecondPass = number(i, 6) != 0;
            row.LogUtc = number(i, 7);
            row.LogLocal = real(i, 8);
            row.TransactionType = static_cast<uint16_t>(number(i, 9));
            text(i, 10, row.Function);
            row.Seq = static_cast<uint8_t>(number(i, 11));
            text(i, 12, row.Cart);
            text(i, 13, row.Description);
            row.Length = static_cast<int32_t>(number(i, 14));
            text(i, 15, row.Agency);
            text(i, 16, row.Customer);
            row.Channel = static_cast<uint8_t>(number(i, 17));
            row.Status = static_cast<uint16_t>(number(i, 18));
            if (!found(row))
                return true;
        }
        return true;
    }

    bool countRows(int64_t& rows, std::string& message) override
    {
        Params p;
        Result r(exec("SELECT count(*) FROM rows", p));
        if (!r.ok() || r.rows() != 1)
            return fail("Unable to read the archive", message);
        rows = r.integer(0, 0);
        return true;
    }

    bool storageSizes(ArchiveStorageSizes& sizes, std::string& message) override
    {
        Params p;
        Result r(exec("SELECT (SELECT coalesce(sum(pg_total_relation_size(relid)), 0) FROM pg_partition_tree('rows')),"
                      " pg_total_relation_size('raw_days'), pg_database_size(current_database())",
                      p));
        if (!r.ok() || r.rows() != 1)
            return fail("Unable to measure the archive", message);
        sizes.RowBytes = r.integer(0, 0);
        sizes.RawBytes = r.integer(0, 1);
        sizes.TotalBytes = r.integer(0, 2);
        return true;
    }

    bool countDayRows(int64_t dayId, int64_t& rows, std::string& message) override
    {
        Params p;
        p.add(dayId);
        Result r(exec("SELECT count(*) FROM rows r JOIN days d ON d.station_id = r.station_id AND"
                      " d.local_date = r.local_date WHERE d.id = $1",
                      p));
        if (!r.ok() || r.rows() != 1)
            return fail("Unable to read the archive", message);
        rows = r.integer(0, 0);
        return true;
    }

private:
    bool fail(const std::string& what, std::string& message) const
    {
        const std::string detail = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        message = redactArchiveText(what + ": " + detail, m_uri);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        return false;
    }

    PGresult* exec(const std::string& sql, Params& p, int resultFormat = 0)
    {
        const char* const* values = p.values();
        return PQexecParams(m_conn, sql.c_str(), p.count(), nullptr, values, p.lengths(), p.formats(), resultFormat);
    }

    bool command(const char* sql, std::string& message)
    {
        Result r(PQexec(m_conn, sql));
        return r.ok() ? true : fail("Archive", message);
    }

    bool migrate(std::string& message)
    {
        if (!command("BEGIN", message))
            return false;
        const auto abandon = [&](const std::string& what) {
            fail(what, message);
            Result rollback(PQexec(m_conn, "ROLLBACK"));
            return false;
        };
        // One migration at a time, whoever opens the archive at once.
        Result lock(PQexec(m_conn, "SELECT pg_advisory_xact_lock(7275001)"));
        Result create(PQexec(m_conn, "CREATE TABLE IF NOT EXISTS archive_schema(version integer NOT NULL,"
                                     " applied_at bigint NOT NULL)"));
        if (!lock.ok() || !create.ok())
            return abandon("Unable to open the archive " + location());
        Result version(PQexec(m_conn, "SELECT coalesce(max(version), 0) FROM archive_schema"));
        if (!version.ok())
            return abandon("Unable to open the archive " + location());
        m_version = static_cast<int>(version.integer(0, 0));
        if (m_version > kArchiveSchemaVersion) {
            Result rollback(PQexec(m_conn, "ROLLBACK"));
            message = "The archive " + location() + " has schema version " + std::to_string(m_version) +
                      ", newer than this program reads (" + std::to_string(kArchiveSchemaVersion) + ").";
            return false;
        }
        for (int v = m_version; v < kArchiveSchemaVersion; ++v) {
            Result step(PQexec(m_conn, kMigrations[v]));
            Params p;
            p.add(int64_t{v + 1}).add(static_cast<int64_t>(std::time(nullptr)));
            Result record(exec("INSERT INTO archive_schema(version, applied_at) VALUES($1, $2)", p));
            if (!step.ok() || !record.ok())
                return abandon("Unable to migrate the archive " + location());
            m_version = v + 1;
        }
        return command("COMMIT", message);
    }

    // The month's partition of the rows table, made when missing.
    bool ensurePartition(int dateKey, std::string& message)
    {
        const int month = dateKey / 100;
        if (m_partitions.count(month))
            return true;
        const int year = month / 100, m = month % 100;
        const int next = m == 12 ? (year + 1) * 100 + 1 : month + 1;
        char sql[256];
        std::snprintf(sql, sizeof sql,
                      "CREATE TABLE IF NOT EXISTS rows_%06d PARTITION OF rows FOR VALUES FROM (%d) TO (%d)", month,
                      month * 100, next * 100);
        Params p;
        p.add(int64_t{month});
        Result lock(exec("SELECT pg_advisory_xact_lock(7275002, $1::integer)", p));
        Result create(PQexec(m_conn, sql));
        if (!lock.ok() || !create.ok())
            return fail("Unable to make the rows partition of " + std::to_string(month), message);
        m_pending.insert(month);
        return true;
    }

    // A month's partition gets the planner's statistics after the 1st, 2nd,
    // 4th, 8th... day this session stores in it. Without them a partition
    // filled moments ago looks tiny to the planner, which then reads every
    // row of the month through the wrong index instead of seeking the cart
    // keys or customer date by date. Autovacuum analyses too, but minutes
    // later; statistics are an aid, so a failure here is no error.
    void refreshStatistics(int month)
    {
        const int days = ++m_daysStored[month];
        if ((days & (days - 1)) != 0)
            return;
        char sql[64];
        std::snprintf(sql, sizeof sql, "ANALYZE rows_%06d", month);
        Result analyse(PQexec(m_conn, sql));
    }

    bool idOf(const std::string& sql, Params& p, int64_t& id)
    {
        Result r(exec(sql, p));
        if (!r.ok() || r.rows() != 1)
            return false;
        id = r.integer(0, 0);
        return true;
    }

    bool storeDay(const ArchiveStation& station, ArchivedDay& day, std::string_view bytes,
                  const std::vector<ArchivedRow>& rows, std::string& message)
    {
        m_pending.clear();
        const int date = archiveDateKey(day.Day);
        int64_t sid = 0, vid = 0;
        Params ps;
        ps.add(station.GUID);
        if (!idOf("INSERT INTO stations(guid) VALUES($1) ON CONFLICT (guid) DO UPDATE SET guid = excluded.guid"
                  " RETURNING id",
                  ps, sid))
            return fail("Unable to store the station " + station.Name, message);
        Params pv;
        pv.add(sid)
            .add(station.Name)
            .add(station.CallLetters)
            .add(station.StationNo)
            .add(station.FileCode)
            .add(station.LogPath)
            .add(station.ZoneKey)
            .add(station.ZoneText)
            .add(std::string(station.ObserveDST ? "true" : "false"));
        if (!idOf("INSERT INTO station_versions(station_id, name, call_letters, station_no, file_code, log_path,"
                  " zone_key, zone_text, observe_dst) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9)"
                  " ON CONFLICT (station_id, name, call_letters, station_no, file_code, log_path, zone_key, zone_text,"
                  " observe_dst) DO UPDATE SET name = excluded.name RETURNING id",
                  pv, vid))
            return fail("Unable to store the station " + station.Name, message);
        Params pd;
        pd.add(sid)
            .add(vid)
            .add(int64_t{date})
            .add(day.FileName)
            .add(day.Size)
            .add(day.ModifiedNs)
            .add(day.Sha256)
            .add(int64_t{day.Records})
            .add(std::string(day.Damaged ? "true" : "false"))
            .add(day.IngestedAt);
        if (!idOf("INSERT INTO days(station_id, station_version_id, local_date, file_name, file_size, file_mtime_ns,"
                  " sha256, records, damaged, ingested_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
                  " ON CONFLICT (station_id, local_date) DO UPDATE SET station_version_id = excluded.station_version_id,"
                  " file_name = excluded.file_name, file_size = excluded.file_size,"
                  " file_mtime_ns = excluded.file_mtime_ns, sha256 = excluded.sha256, records = excluded.records,"
                  " damaged = excluded.damaged, ingested_at = excluded.ingested_at RETURNING id",
                  pd, day.Id))
            return fail("Unable to store the day", message);
        Params pr;
        pr.add(day.Id).addBinary(bytes);
        Result raw(exec("INSERT INTO raw_days(day_id, bytes) VALUES($1, $2)"
                        " ON CONFLICT (day_id) DO UPDATE SET bytes = excluded.bytes",
                        pr));
        if (!raw.ok())
            return fail("Unable to store the day's bytes", message);
        if (!ensurePartition(date, message))
            return false;
        Params pc;
        pc.add(sid).add(int64_t{date});
        Result clear(exec("DELETE FROM rows WHERE station_id = $1 AND local_date = $2", pc));
        if (!clear.ok())
            return fail("Unable to store the rows", message);
        std::vector<std::string> cartKeys;
        if (!copyRows(sid, date, rows, cartKeys, message))
            return false;
        if (!m_cartKeys.loaded()) {
            Params none;
            Result known(exec("SELECT cart_key FROM cart_keys", none));
            if (!known.ok())
                return fail("Unable to store the rows", message);
            std::vector<std::string> keys;
            for (int i = 0; i < known.rows(); ++i)
                keys.push_back(known.text(i, 0));
            m_cartKeys.load(keys);
        }
        if (const std::vector<std::string> unknown = m_cartKeys.unknownOf(cartKeys); !unknown.empty()) {
            Params pk;
            pk.add(arrayLiteral(unknown));
            Result keys(exec("INSERT INTO cart_keys(cart_key) SELECT unnest($1::text[]) ON CONFLICT DO NOTHING", pk));
            if (!keys.ok())
                return fail("Unable to store the rows", message);
        }
        return true;
    }

    // Sends the day's rows; cartKeys gets each row's cart key.
    bool copyRows(int64_t sid, int date, const std::vector<ArchivedRow>& rows, std::vector<std::string>& cartKeys,
                  std::string& message)
    {
        {
            Result start(PQexec(m_conn,
                                "COPY rows(station_id, local_date, record_index, real_utc, real_local, dup_offset_ms,"
                                " second_pass, log_utc, log_local, transaction_type, function, seq, cart, cart_key,"
                                " description, length, agency, customer, customer_key, channel, status) FROM STDIN"
                                " WITH (FORMAT binary)"));
            if (start.status() != PGRES_COPY_IN)
                return fail("Unable to store the rows", message);
        }
        // COPY's binary format: a signature, flags and header extension;
        // each row its field count, then each field's length and bytes in
        // network order; -1 as the count at the end. The server parses no
        // number and unescapes no text.
        std::string buffer;
        buffer.reserve(1 << 20);
        buffer.append("PGCOPY\n\377\r\n\0", 11);
        appendBig(buffer, uint32_t{0});
        appendBig(buffer, uint32_t{0});
        const auto field4 = [&](uint32_t v) { appendBig(buffer, uint32_t{4}); appendBig(buffer, v); };
        const auto field8 = [&](uint64_t v) { appendBig(buffer, uint32_t{8}); appendBig(buffer, v); };
        const auto field2 = [&](uint16_t v) { appendBig(buffer, uint32_t{2}); appendBig(buffer, v); };
        const auto real = [&](double v) { field8(std::bit_cast<uint64_t>(v)); };
        const auto text = [&](std::string_view v) {
            appendBig(buffer, static_cast<uint32_t>(v.size()));
            buffer.append(v);
        };
        // In the primary key's order: the day's rows go into its stretch
        // of the key from front to back, and lie on the table's pages in
        // the order a cart question reads them.
        const std::vector<std::size_t> order = archiveCartOrder(rows, cartKeys);
        bool ok = true;
        for (const std::size_t i : order) {
            const ArchivedRow& row = rows[i];
            appendBig(buffer, uint16_t{21});
            field4(static_cast<uint32_t>(sid));
            field4(static_cast<uint32_t>(date));
            field4(row.Record);
            field8(static_cast<uint64_t>(row.RealUtc));
            real(row.RealLocal);
            field4(row.DupOffsetMs);
            appendBig(buffer, uint32_t{1});
            buffer += row.SecondPass ? '\1' : '\0';
            field8(static_cast<uint64_t>(row.LogUtc));
            real(row.LogLocal);
            field2(row.TransactionType);
            text(row.Function);
            field2(row.Seq);
            text(row.Cart);
            text(cartKeys[i]);
            text(row.Description);
            field4(static_cast<uint32_t>(row.Length));
            text(row.Agency);
            text(row.Customer);
            text(archiveCustomerKey(row.Customer));
            field2(row.Channel);
            field2(row.Status);
            if (buffer.size() >= (1 << 20)) {
                ok = ok && PQputCopyData(m_conn, buffer.data(), static_cast<int>(buffer.size())) == 1;
                buffer.clear();
            }
        }
        appendBig(buffer, uint16_t{0xFFFF});
        ok = ok && PQputCopyData(m_conn, buffer.data(), static_cast<int>(buffer.size())) == 1;
        ok = PQputCopyEnd(m_conn, ok ? nullptr : "the rows could not be sent") == 1 && ok;
        bool resultOk = true;
        while (PGresult* r = PQgetResult(m_conn)) {
            resultOk = resultOk && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        return ok && resultOk ? true : fail("Unable to store the rows", message);
    }

    std::string m_uri;
    PGconn* m_conn = nullptr;
    int m_version = 0;
    std::set<int> m_partitions; // months whose partition is known to exist
    std::set<int> m_pending;    // made in the transaction under way
    std::map<int, int> m_daysStored; // days stored this session by month
    KnownCartKeys m_cartKeys;
};

} // namespace

bool openPostgresArchive(const std::string& uri, std::unique_ptr<ArchiveStore>& store, std::string& message)
{
    auto postgres = std::make_unique<PostgresArchiveStore>(uri);
    if (!postgres->open(message))
        return false;
    store = std::move(postgres);
    return true;
}

} // namespace tvx
