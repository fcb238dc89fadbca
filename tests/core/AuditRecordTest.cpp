#include <gtest/gtest.h>

#include "core/engine/AuditRecord.h"

namespace tvx {
namespace {

TEST(AuditRecord, LayoutMatchesTheFileHead)
{
    EXPECT_EQ(offsetof(TAuditRecord, TxnType), 4u);
    EXPECT_EQ(offsetof(TAuditRecord, LogTime), 6u);
    EXPECT_EQ(offsetof(TAuditRecord, Length), 10u);
    EXPECT_EQ(offsetof(TAuditRecord, Status), 14u);
    EXPECT_EQ(offsetof(TAuditRecord, Seq), 16u);
    EXPECT_EQ(offsetof(TAuditRecord, Ch), 17u);
    EXPECT_EQ(offsetof(TAuditRecord, CartNo), 18u);
    EXPECT_EQ(offsetof(TAuditRecord, WindowName), 85u);
}

TEST(AuditRecord, CodeNames)
{
    struct Case { int code; const char* txn; const char* status; };
    const Case cases[] = {
        {0, "PlayCart", "TXN_STARTED"},  {1, "LdRelayQ", "ok"},
        {9, "Auto Off", "FailRecChInUse"}, {21, "cfgChngd", "FailBadCartNum"},
        {22, "LogChngd*", "Play Paused"}, {23, "Unknown", "RecPaused"},
        {24, "Unknown:Failed", "RecResumed"}, {33, "Unknown:Failed", "LogSplice*"},
        {34, "Unknown:Failed", "Unknown"}, {35, "Unknown:Failed", "Unknown:Failed"},
        {-1, "Unknown:Failed", "Unknown:Failed"}, {65535, "Unknown:Failed", "Unknown:Failed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TxnTypeToStr(c.code), c.txn) << c.code;
        EXPECT_EQ(StatusToStr(c.code), c.status) << c.code;
    }
}

TEST(AuditRecord, StrToStatusIsExactAndCaseSensitive)
{
    EXPECT_EQ(StrToStatus("ok"), 1);
    EXPECT_EQ(StrToStatus("OK"), 34);
    EXPECT_EQ(StrToStatus("Unknown"), 34);
    EXPECT_EQ(StrToStatus("Cart Missing"), 29);
    EXPECT_EQ(StrToStatus("LogSplice*"), 33);
    EXPECT_EQ(StrToStatus("LogSplice"), 34);
    for (int code = 0; code <= 33; ++code)
        EXPECT_EQ(StrToStatus(StatusToStr(code)), code);
}

TEST(AuditRecord, SetTexts)
{
    std::string text = "stale";
    EXPECT_EQ(TxnTypesToStr(TTxnTypeSet().Include(0).Include(16), text), 2);
    EXPECT_EQ(text, "PlayCart, PcToSw");
    EXPECT_EQ(TxnTypesToStr(TTxnTypeSet(), text), 0);
    EXPECT_EQ(text, "");
    // Members above the known range are ignored.
    EXPECT_EQ(TxnTypesToStr(TTxnTypeSet().Include(22).Include(23).Include(31), text), 1);
    EXPECT_EQ(text, "LogChngd*");
    EXPECT_EQ(StatusTypesToStr(TStatusSet().Include(1).Include(29).Include(34).Include(39), text), 2);
    EXPECT_EQ(text, "ok, Cart Missing");
    EXPECT_EQ(StatusTypesToStr(AllStatusTypes(), text), 34);
    EXPECT_EQ(text.rfind("EditLogItem*, LogSplice*"), text.size() - 24);
    EXPECT_EQ(TxnTypesToStr(AllTxnTypes(), text), 23);

    std::vector<std::string> list = {"old"};
    TxnTypesToList(TTxnTypeSet().Include(9).Include(3), list);
    EXPECT_EQ(list, (std::vector<std::string>{"LdBreak", "Auto Off"}));
    StatusTypesToList(TStatusSet(), list);
    EXPECT_TRUE(list.empty());
}

TEST(AuditRecord, AllSetsAndChannels)
{
    EXPECT_EQ(AllTxnTypes().Raw(), 0x7FFFFFu);
    EXPECT_EQ(AllStatusTypes().Raw(), 0x3FFFFFFFFull);
    EXPECT_EQ(AllChannels().Raw(), 510u);
    EXPECT_EQ(ChannelsToStr(AllChannels()), "1,2,3,4,5,6,7,8");
    EXPECT_EQ(ChannelsToStr(TChannelSet().Include(2)), "2");
    EXPECT_EQ(ChannelsToStr(TChannelSet().Include(1).Include(3).Include(8)), "1,3,8");
    EXPECT_EQ(ChannelsToStr(TChannelSet().Include(0).Include(9)), "");
    EXPECT_EQ(ChannelsToStr(TChannelSet()), "");
}

TEST(AuditRecord, SetBytesAreLittleEndian)
{
    const auto bytes = TStatusSet().Include(0).Include(9).Include(33).ToBytes();
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[4], 0x02);
    EXPECT_EQ(TStatusSet::FromBytes(bytes.data()), TStatusSet().Include(0).Include(9).Include(33));
    EXPECT_EQ((TTxnTypeSet().Include(1) | TTxnTypeSet().Include(2)) - TTxnTypeSet().Include(1),
              TTxnTypeSet().Include(2));
}

TEST(AuditRecord, LengthToStr)
{
    struct Case { int32_t length; const char* text; };
    const Case cases[] = {
        {0, ""}, {1, "00:00.01"}, {99, "00:00.99"}, {100, "00:01.00"}, {5999, "00:59.99"},
        {6000, "01:00.00"}, {18050, "03:00.50"}, {725000, "120:50.00"},
        {-6001, "-01:-00.01"}, {2147483647, "357913:56.47"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LengthToStr(c.length), c.text) << c.length;
    EXPECT_EQ(LengthToStr(18050, ','), "03:00,50");
}

TEST(AuditRecord, FieldTextUsesTheFullWidth)
{
    TAuditRecord r = MakeEmptyAuditRecord();
    SetFieldText(r.CartNo, "12345678");
    SetFieldText(r.CustNo, "ABC");
    EXPECT_EQ(FieldText(r.CartNo), "12345678");
    EXPECT_EQ(FieldText(r.CustNo), "ABC");
    SetFieldText(r.CustNo, "TOOLONGTEXT");
    EXPECT_EQ(FieldText(r.CustNo), "TOOLONG");
    EXPECT_EQ(FieldText(r.Description), "");
}

} // namespace
} // namespace tvx
