/*
 * Makes the keys by which archived days, carts and customers are compared, and tracks which cart
 * keys are already known. unknownOf holds a day's new keys as pending, and committed then adds
 * them to the known set, so it must follow the unknownOf call of the same day.
 */
#include "core/archive/ArchiveKeys.h"

#include <algorithm>

#include "core/settings/CartMasks.h"

namespace tvx {

namespace {

// Changes only a to z, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

int archiveDateKey(DateTime day)
{
    // 5 March 2024 becomes 20240305, so keys sort as their dates do. The time of day is lost, and
    // archiveDateOf splits the digits back into 2024, 3 and 5.
    const DateTimeParts p = decodeDateTime(day);
    return p.Year * 10000 + p.Month * 100 + p.Day;
}

DateTime archiveDateOf(int key) { return encodeDate(key / 10000, key / 100 % 100, key % 100); }

// "ab123" gives "AB12"; a shorter cart is kept whole, and an empty one gives an empty key.
std::string archiveCartKey(std::string_view cart) { return upper(cart.substr(0, 4)); }

std::string archiveCustomerKey(std::string_view customer)
{
    // Trims control characters as well as spaces. Without the unsigned cast, bytes from 0x80 up
    // could be negative and be trimmed too.
    while (!customer.empty() && static_cast<unsigned char>(customer.front()) <= ' ')
        customer.remove_prefix(1);
    while (!customer.empty() && static_cast<unsigned char>(customer.back()) <= ' ')
        customer.remove_suffix(1);
    return upper(customer);
}

std::vector<std::string> cartKeysMatching(const std::vector<std::string>& known, const std::string& masksText)
{
    std::vector<std::string> masks = commaTextToList(masksText);
    for (std::string& m : masks)
        m = cartMaskToUpper(m);
    std::vector<std::string> keys;
    for (const std::string& key : known)
        if (matchCartMaskList(key, masks))
            keys.push_back(key);
    return keys;
}

std::vector<std::size_t> archiveCartOrder(const std::vector<ArchivedRow>& rows, std::vector<std::string>& cartKeys)
{
    cartKeys.resize(rows.size());
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cartKeys[i] = archiveCartKey(rows[i].Cart);
        order[i] = i;
    }
    // The rows come in record order, which a stable sort keeps within a key.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cartKeys[a] < cartKeys[b]; });
    return order;
}

void KnownCartKeys::load(const std::vector<std::string>& keys)
{
    m_known.insert(keys.begin(), keys.end());
    m_loaded = true;
}

std::vector<std::string> KnownCartKeys::unknownOf(const std::vector<std::string>& dayKeys)
{
    // The set drops keys repeated within the day and puts the rest in order.
    std::set<std::string> unknown;
    for (const std::string& key : dayKeys)
        if (!key.empty() && m_known.count(key) == 0)
            unknown.insert(key);
    // Replaces what an earlier call left pending, so keys of a day that was never committed are
    // not taken for known.
    m_pending.assign(unknown.begin(), unknown.end());
    return m_pending;
}

void KnownCartKeys::committed()
{
    m_known.insert(m_pending.begin(), m_pending.end());
    m_pending.clear();
}

} // namespace tvx
