// The keys both engines store rows by: the order a day's rows go in, and
// the cart keys a day adds to what the archive holds.
#include <gtest/gtest.h>

#include "core/archive/ArchiveKeys.h"

namespace tvx {
namespace {

TEST(ArchiveKeys, ADaysRowsGoInByCartKeyThenRecord)
{
    std::vector<ArchivedRow> rows(5);
    const char* carts[] = {"5012", "3710", "abc9", "3710x", ""};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Record = static_cast<uint32_t>(i);
        rows[i].Cart = carts[i];
    }
    std::vector<std::string> keys;
    const std::vector<std::size_t> order = archiveCartOrder(rows, keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"5012", "3710", "ABC9", "3710", ""}));
    // Equal keys keep their records in order.
    EXPECT_EQ(order, (std::vector<std::size_t>{4, 1, 3, 0, 2}));
}

TEST(ArchiveKeys, OnlyCommittedCartKeysCountAsKnown)
{
    KnownCartKeys known;
    EXPECT_FALSE(known.loaded());
    known.load({"3710", "5012"});
    EXPECT_TRUE(known.loaded());
    // A day's new keys, once each, without the empty key of rows without a cart.
    EXPECT_EQ(known.unknownOf({"3711", "3710", "", "3711", "0001"}), (std::vector<std::string>{"0001", "3711"}));
    // The day's transaction was rolled back: the next day stores them again.
    EXPECT_EQ(known.unknownOf({"3711"}), (std::vector<std::string>{"3711"}));
    known.committed();
    EXPECT_TRUE(known.unknownOf({"3711", "5012"}).empty());
}

} // namespace
} // namespace tvx
