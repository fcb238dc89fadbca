/*
 * Pins the byte layout of an audit record and the conversions between its stored codes, sets,
 * lengths and fixed-width texts and the strings shown for them. The cases share no state, but they
 * lean on the same code numbers: the names checked one by one are also the ones that the set texts
 * join and that the status lookup turns back into codes.
 */
#include <gtest/gtest.h>

#include "core/engine/AuditRecord.h"

namespace tvx {
namespace {

TEST(AuditRecord, LayoutMatchesTheFileHead)
{
    // The offsets hold only without padding: LogTime at 6 and Length at 10 are not on multiples of
    // four, where default alignment could move wider fields. From CartNo at 18 to WindowName at 85
    // lie five texts of 8 + 7 + 25 + 16 + 11 = 67 bytes.
    EXPECT_EQ(offsetof(AuditRecord, TransactionType), 4u);
    EXPECT_EQ(offsetof(AuditRecord, LogTime), 6u);
    EXPECT_EQ(offsetof(AuditRecord, Length), 10u);
    EXPECT_EQ(offsetof(AuditRecord, Status), 14u);
    EXPECT_EQ(offsetof(AuditRecord, Seq), 16u);
    EXPECT_EQ(offsetof(AuditRecord, Ch), 17u);
    EXPECT_EQ(offsetof(AuditRecord, CartNo), 18u);
    EXPECT_EQ(offsetof(AuditRecord, WindowName), 85u);
}

TEST(AuditRecord, CodeNames)
{
    struct Case { int code; const char* txn; const char* status; };
    // The two name tables end at different codes. Transactions are named up to 22 and statuses up
    // to 33; the next code reads "Unknown", and anything beyond it or negative reads
    // "Unknown:Failed".
    const Case cases[] = {
        {0, "PlayCart", "TXN_STARTED"},  {1, "LdRelayQ", "ok"},
        {9, "Auto Off", "FailRecChInUse"}, {21, "cfgChngd", "FailBadCartNum"},
        {22, "LogChngd*", "Play Paused"}, {23, "Unknown", "RecPaused"},
        {24, "Unknown:Failed", "RecResumed"}, {33, "Unknown:Failed", "LogSplice*"},
        {34, "Unknown:Failed", "Unknown"}, {35, "Unknown:Failed", "Unknown:Failed"},
        {-1, "Unknown:Failed", "Unknown:Failed"}, {65535, "Unknown:Failed", "Unknown:Failed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transactionTypeToStr(c.code), c.txn) << c.code;
        EXPECT_EQ(statusToStr(c.code), c.status) << c.code;
    }
}

TEST(AuditRecord, StrToStatusIsExactAndCaseSensitive)
{
    EXPECT_EQ(strToStatus("ok"), 1);
    EXPECT_EQ(strToStatus("OK"), 34);
    EXPECT_EQ(strToStatus("Unknown"), 34);
    EXPECT_EQ(strToStatus("Cart Missing"), 29);
    EXPECT_EQ(strToStatus("LogSplice*"), 33);
    EXPECT_EQ(strToStatus("LogSplice"), 34);
    // Going there and back works only while all 34 names differ; a repeated name would return one
    // code for both.
    for (int code = 0; code <= 33; ++code)
        EXPECT_EQ(strToStatus(statusToStr(code)), code);
}

TEST(AuditRecord, SetTexts)
{
    std::string text = "stale";
    EXPECT_EQ(transactionTypesToStr(TransactionTypeSet().include(0).include(16), text), 2);
    EXPECT_EQ(text, "PlayCart, PcToSw");
    EXPECT_EQ(transactionTypesToStr(TransactionTypeSet(), text), 0);
    EXPECT_EQ(text, "");
    // Members above the known range are ignored.
    EXPECT_EQ(transactionTypesToStr(TransactionTypeSet().include(22).include(23).include(31), text), 1);
    EXPECT_EQ(text, "LogChngd*");
    EXPECT_EQ(statusTypesToStr(StatusSet().include(1).include(29).include(34).include(39), text), 2);
    EXPECT_EQ(text, "ok, Cart Missing");
    // The result counts the names written, here codes 0 to 33. The last two names and their
    // separator take 24 characters, so the text must end there with no trailing comma.
    EXPECT_EQ(statusTypesToStr(allStatusTypes(), text), 34);
    EXPECT_EQ(text.rfind("EditLogItem*, LogSplice*"), text.size() - 24);
    EXPECT_EQ(transactionTypesToStr(allTransactionTypes(), text), 23);

    std::vector<std::string> list = {"old"};
    // Names come out in code order, 3 before 9, whatever the order of inclusion.
    transactionTypesToList(TransactionTypeSet().include(9).include(3), list);
    EXPECT_EQ(list, (std::vector<std::string>{"LdBreak", "Auto Off"}));
    statusTypesToList(StatusSet(), list);
    EXPECT_TRUE(list.empty());
}

TEST(AuditRecord, AllSetsAndChannels)
{
    EXPECT_EQ(allTransactionTypes().raw(), 0x7FFFFFu);
    EXPECT_EQ(allStatusTypes().raw(), 0x3FFFFFFFFull);
    // Channels count from 1, so bits 1 to 8 are set and bit 0 stays clear: 0x1FE is 510.
    EXPECT_EQ(allChannels().raw(), 510u);
    EXPECT_EQ(channelsToStr(allChannels()), "1,2,3,4,5,6,7,8");
    EXPECT_EQ(channelsToStr(ChannelSet().include(2)), "2");
    EXPECT_EQ(channelsToStr(ChannelSet().include(1).include(3).include(8)), "1,3,8");
    EXPECT_EQ(channelsToStr(ChannelSet().include(0).include(9)), "");
    EXPECT_EQ(channelsToStr(ChannelSet()), "");
}

TEST(AuditRecord, SetBytesAreLittleEndian)
{
    // Member n is bit n % 8 of byte n / 8, so 33 lands in byte 4 as 0x02.
    const auto bytes = StatusSet().include(0).include(9).include(33).toBytes();
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[4], 0x02);
    EXPECT_EQ(StatusSet::fromBytes(bytes.data()), StatusSet().include(0).include(9).include(33));
    EXPECT_EQ((TransactionTypeSet().include(1) | TransactionTypeSet().include(2)) - TransactionTypeSet().include(1),
              TransactionTypeSet().include(2));
}

TEST(AuditRecord, lengthToStr)
{
    struct Case { int32_t length; const char* text; };
    // Lengths are hundredths of a second: 18050 is 3 * 6000 + 50, giving 03:00.50. Zero gives an
    // empty text, and a negative length puts the sign on both minutes and seconds.
    const Case cases[] = {
        {0, ""}, {1, "00:00.01"}, {99, "00:00.99"}, {100, "00:01.00"}, {5999, "00:59.99"},
        {6000, "01:00.00"}, {18050, "03:00.50"}, {725000, "120:50.00"},
        {-6001, "-01:-00.01"}, {2147483647, "357913:56.47"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lengthToStr(c.length), c.text) << c.length;
    EXPECT_EQ(lengthToStr(18050, ','), "03:00,50");
}

TEST(AuditRecord, FieldTextUsesTheFullWidth)
{
    AuditRecord r = makeEmptyAuditRecord();
    // Eight characters fill CartNo and leave no room for a NUL, so reading must stop at the width.
    setFieldText(r.CartNo, "12345678");
    setFieldText(r.CustNo, "ABC");
    EXPECT_EQ(fieldText(r.CartNo), "12345678");
    EXPECT_EQ(fieldText(r.CustNo), "ABC");
    setFieldText(r.CustNo, "TOOLONGTEXT");
    EXPECT_EQ(fieldText(r.CustNo), "TOOLONG");
    EXPECT_EQ(fieldText(r.Description), "");
}

} // namespace
} // namespace tvx
