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

inline int32_t At(int32_t day, int h, int m, int s = 0) { return day + h * 3600 + m * 60 + s; }

// A record built field by field.
class Rec {
public:
    Rec(uint16_t type, int32_t realTime) : m_r(MakeEmptyAuditRecord())
    {
        m_r.TxnType = type;
        m_r.RealTime = realTime;
        m_r.Status = stOk;
    }
    Rec& Status(uint16_t s) { m_r.Status = s; return *this; }
    Rec& Ch(uint8_t c) { m_r.Ch = c; return *this; }
    Rec& Seq(uint8_t s) { m_r.Seq = s; return *this; }
    Rec& LogTime(int32_t t) { m_r.LogTime = t; return *this; }
    Rec& Length(int32_t l) { m_r.Length = l; return *this; }
    Rec& Cart(std::string_view t) { SetFieldText(m_r.CartNo, t); return *this; }
    Rec& Cust(std::string_view t) { SetFieldText(m_r.CustNo, t); return *this; }
    Rec& Desc(std::string_view t) { SetFieldText(m_r.Description, t); return *this; }
    Rec& Agency(std::string_view t) { SetFieldText(m_r.AgencyTape, t); return *this; }
    Rec& Sw(std::string_view t) { SetFieldText(m_r.SwMsg, t); return *this; }
    Rec& Window(std::string_view t) { SetFieldText(m_r.WindowName, t); return *this; }
    operator TAuditRecord() const { return m_r; }

private:
    TAuditRecord m_r;
};

inline TDstState Utc() { return TDstState{}; }

// US Eastern time: standard UTC-5, daylight from the second Sunday of March
// 02:00 to the first Sunday of November 02:00.
inline TTimeZoneInformation EasternZone()
{
    TTimeZoneInformation z;
    z.Bias = 300;
    z.StandardDate = TSystemTime{0, 11, 0, 1, 2, 0, 0, 0};
    z.DaylightDate = TSystemTime{0, 3, 0, 2, 2, 0, 0, 0};
    z.DaylightBias = -60;
    return z;
}

inline TDstState EasternOn(int y, int m, int d)
{
    TDstState s = GetDstState(EasternZone(), EncodeDate(y, m, d));
    s.ObserveDST = true;
    return s;
}

// The texts of one field over the shown rows, in display order.
inline std::vector<std::string> Shown(const TReportModel& model, TReportField field)
{
    std::vector<std::string> texts;
    for (std::size_t p = 0; p < model.pCountDisplayed(); ++p)
        texts.push_back(model.DisplayText(p, field));
    return texts;
}

} // namespace tvx::test
