#pragma once
// Readable audit records and a model over them for the report model tests.
// Times are UTC unless a test passes a zone's daylight-saving state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/report/ReportModel.h"

namespace tvx::test {

inline constexpr int32_t kMar15_2024 = 1710460800; // 2024-03-15 00:00 UTC

inline int32_t at(int32_t day, int h, int m, int s = 0) { return day + h * 3600 + m * 60 + s; }

// A record built field by field.
class Rec {
public:
    Rec(uint16_t type, int32_t realTime) : m_r(makeEmptyAuditRecord())
    {
        m_r.TransactionType = type;
        m_r.RealTime = realTime;
        m_r.Status = stOk;
    }
    Rec& status(uint16_t s) { m_r.Status = s; return *this; }
    Rec& ch(uint8_t c) { m_r.Ch = c; return *this; }
    Rec& seq(uint8_t s) { m_r.Seq = s; return *this; }
    Rec& logTime(int32_t t) { m_r.LogTime = t; return *this; }
    Rec& length(int32_t l) { m_r.Length = l; return *this; }
    Rec& cart(std::string_view t) { setFieldText(m_r.CartNo, t); return *this; }
    Rec& cust(std::string_view t) { setFieldText(m_r.CustNo, t); return *this; }
    Rec& desc(std::string_view t) { setFieldText(m_r.Description, t); return *this; }
    Rec& agency(std::string_view t) { setFieldText(m_r.AgencyTape, t); return *this; }
    Rec& switcher(std::string_view t) { setFieldText(m_r.SwMsg, t); return *this; }
    Rec& window(std::string_view t) { setFieldText(m_r.WindowName, t); return *this; }
    operator AuditRecord() const { return m_r; }

private:
    AuditRecord m_r;
};

inline DstState utc() { return DstState{}; }

// US Eastern time: standard UTC-5, daylight from the second Sunday of March
// 02:00 to the first Sunday of November 02:00.
inline TimeZoneInformation easternZone()
{
    TimeZoneInformation z;
    z.Bias = 300;
    z.StandardDate = SystemTime{0, 11, 0, 1, 2, 0, 0, 0};
    z.DaylightDate = SystemTime{0, 3, 0, 2, 2, 0, 0, 0};
    z.DaylightBias = -60;
    return z;
}

inline DstState easternOn(int y, int m, int d)
{
    DstState s = getDstState(easternZone(), encodeDate(y, m, d));
    s.ObserveDST = true;
    return s;
}

// The texts of one field over the shown rows, in display order.
inline std::vector<std::string> shownTexts(const ReportModel& model, ReportField field)
{
    std::vector<std::string> texts;
    for (std::size_t p = 0; p < model.countDisplayed(); ++p)
        texts.push_back(model.displayText(p, field));
    return texts;
}

} // namespace tvx::test
