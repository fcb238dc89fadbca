// Fuzz target: any bytes as a view's filter expression and as a calculated
// field's expression, checked and run over a few rows without a fault. A
// rejected expression says why; a filter keeps a subset of the rows in their
// order; a calculated field gives one value per row, the same value whether
// the rows are evaluated together or one by one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/report/ReportRows.h"
#include "core/report/ViewExpression.h"

namespace {

struct Rows {
    std::vector<tvx::ReportDay> Days;
    std::vector<tvx::ReportRow> Rows;
};

const Rows& sampleRows()
{
    static const Rows* const rows = [] {
        tvx::AuditRecordArray records;
        for (int i = 0; i < 5; ++i) {
            tvx::AuditRecord r = tvx::makeEmptyAuditRecord();
            r.TransactionType = static_cast<uint16_t>(i == 3 ? tvx::ttAutoOn : tvx::ttPlayCart);
            r.Status = static_cast<uint16_t>(i == 1 ? 3 : tvx::stOk);
            r.Ch = static_cast<uint8_t>(i % 4 + 1);
            r.RealTime = 1710460800 + i * 3700;
            r.LogTime = i == 2 ? 0 : 1710460800 + i * 3600;
            r.Length = i * 1000;
            tvx::setFieldText(r.CartNo, std::to_string(1000 + i));
            tvx::setFieldText(r.Description, i == 4 ? "O'Brien \"live\"" : "Spot");
            records.push_back(r);
        }
        auto* made = new Rows;
        made->Days.push_back(tvx::ReportDay{tvx::AuditRecordStore(std::move(records)), tvx::DstState{}});
        tvx::appendDayRows(made->Days[0], 0, tvx::ReportFilter{}, made->Rows);
        return made;
    }();
    return *rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view expression(reinterpret_cast<const char*>(data), size);
    const Rows& sample = sampleRows();
    const tvx::ExprRows rows{&sample.Rows, &sample.Days, false};
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < sample.Rows.size(); ++i)
        all.push_back(i);

    tvx::ViewExprEngine engine;
    std::string message;

    // As a calculated field.
    if (engine.checkCalc(expression, message)) {
        std::vector<tvx::ExprValue> values;
        if (engine.evaluate(rows, expression, all, values, message)) {
            Check(values.size() == all.size());
            for (uint32_t i = 0; i < all.size(); ++i) {
                const tvx::ExprValue one = engine.evaluateRow(rows, expression, i);
                // A random function gives other values each time.
                if (expression.find("random") == std::string_view::npos &&
                    expression.find("RANDOM") == std::string_view::npos)
                    Check(one.Type != values[i].Type || tvx::compareExprValues(one, values[i]) == 0 ||
                          (one.Type == tvx::ExprType::Real && one.Real != one.Real));
                (void)values[i].displayText();
            }
        } else {
            Check(!message.empty());
        }
        // A calculated field named Fz may then be read by a filter.
        engine.setCalcFields({{"Fz", "Fz", std::string(expression)}});
    } else {
        Check(!message.empty());
    }

    // As a filter.
    message.clear();
    if (engine.checkFilter(expression, message)) {
        std::vector<uint32_t> order = all;
        if (engine.filter(rows, expression, order, message)) {
            Check(order.size() <= all.size());
            for (std::size_t i = 1; i < order.size(); ++i)
                Check(order[i - 1] < order[i]);
        } else {
            Check(!message.empty());
        }
    } else {
        Check(!message.empty());
    }
    return 0;
}
