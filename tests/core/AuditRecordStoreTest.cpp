#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/engine/AuditRecordStore.h"

namespace tvx {
namespace {

struct FieldPlace {
    AuditText Text;
    std::size_t Offset;
    std::size_t Width;
};

const FieldPlace kFields[] = {
    {AuditText::CartNo, offsetof(AuditRecord, CartNo), 8},
    {AuditText::CustNo, offsetof(AuditRecord, CustNo), 7},
    {AuditText::Description, offsetof(AuditRecord, Description), 25},
    {AuditText::AgencyTape, offsetof(AuditRecord, AgencyTape), 16},
    {AuditText::SwMsg, offsetof(AuditRecord, SwMsg), 11},
    {AuditText::WindowName, offsetof(AuditRecord, WindowName), 30},
};

TEST(AuditRecordStore, EachTextEndsAtItsFirstNulOrItsWidth)
{
    // Every field at every length, the others full to their width; after a
    // text's NUL the field holds more characters, which are not its text.
    // The record under test is the last of its array, so no read may pass
    // its end.
    for (const FieldPlace& field : kFields) {
        for (std::size_t length = 0; length <= field.Width; ++length) {
            AuditRecord record = makeEmptyAuditRecord();
            record.RealTime = 1234;
            char* bytes = reinterpret_cast<char*>(&record);
            for (const FieldPlace& other : kFields)
                std::memset(bytes + other.Offset, 'x', other.Width);
            char* text = bytes + field.Offset;
            for (std::size_t i = 0; i < field.Width; ++i)
                text[i] = i < length ? static_cast<char>('a' + i % 26) : i == length ? '\0' : 'z';
            AuditRecordArray records{makeEmptyAuditRecord(), record};
            const AuditRecordStore store(std::move(records));
            ASSERT_EQ(store.size(), 2u);
            EXPECT_EQ(store[0].text(field.Text), "");
            const StoredAuditRecord& stored = store[1];
            EXPECT_EQ(stored.RealTime, 1234);
            EXPECT_EQ(stored.text(field.Text), std::string(text, length))
                << "field " << static_cast<int>(field.Text) << " length " << length;
            for (const FieldPlace& other : kFields)
                if (other.Text != field.Text)
                    EXPECT_EQ(stored.text(other.Text), std::string(other.Width, 'x'));
        }
    }
}

} // namespace
} // namespace tvx
