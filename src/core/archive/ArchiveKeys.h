#pragma once
// The keys both archive engines store and query by: local dates as
// yyyymmdd numbers, the cart's first four characters in upper case, the
// customer number as the search compares it, and cart masks expanded over
// the cart keys the archive holds.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/ArchiveStore.h"
#include "core/util/DateTime.h"

namespace tvx {

int archiveDateKey(DateTime day);
DateTime archiveDateOf(int key);
// The first four characters of a cart number, letters in upper case.
std::string archiveCartKey(std::string_view cart);
// A customer number without surrounding blanks, letters in upper case.
std::string archiveCustomerKey(std::string_view customer);
// The cart keys of known that a comma text of cart masks matches.
std::vector<std::string> cartKeysMatching(const std::vector<std::string>& known, const std::string& masksText);
// The order in which both engines store a day's rows: by cart key, then
// record. cartKeys gets each row's cart key (by the rows' own index).
std::vector<std::size_t> archiveCartOrder(const std::vector<ArchivedRow>& rows, std::vector<std::string>& cartKeys);

// The cart keys an archive is known to hold, so that a day stores only the
// keys it adds (a day's 2,000 rows hold hundreds of keys, nearly all known).
// Keys of a day's transaction count as known once it is committed.
class KnownCartKeys {
public:
    bool loaded() const { return m_loaded; }
    void load(const std::vector<std::string>& keys);
    // The day's distinct non-empty keys (by the rows' own index) the archive
    // is not known to hold; they are pending until committed().
    std::vector<std::string> unknownOf(const std::vector<std::string>& dayKeys);
    void committed();

private:
    bool m_loaded = false;
    std::set<std::string> m_known;
    std::vector<std::string> m_pending;
};

} // namespace tvx
