// Fuzz target: any bytes read as a view store of either report kind without a
// fault. A store that reads writes back to a text that reads as the same
// store; its calculated fields and views go into a report model over a few
// rows and are shown (expressions and all) without a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/report/ReportModel.h"
#include "core/report/ViewStore.h"

namespace {

bool sameField(const tvx::ReportViewField& a, const tvx::ReportViewField& b)
{
    return a.Field == b.Field && a.ScreenWidth == b.ScreenWidth && a.PrintWidth == b.PrintWidth &&
           a.Format == b.Format && a.GroupBy == b.GroupBy;
}

bool sameView(const tvx::ReportViewDef& a, const tvx::ReportViewDef& b)
{
    // Comparing the field counts here keeps b.Fields[i] in range in the loop below.
    if (a.Name != b.Name || a.Title != b.Title || a.FilterNumber != b.FilterNumber ||
        a.FilterExpression != b.FilterExpression || a.GroupField != b.GroupField ||
        a.ShowGroupCounts != b.ShowGroupCounts || a.SortField != b.SortField || a.SortDescending != b.SortDescending ||
        a.Fields.size() != b.Fields.size())
        return false;
    for (std::size_t i = 0; i < a.Fields.size(); ++i)
        if (!sameField(a.Fields[i], b.Fields[i]))
            return false;
    return true;
}

// Builds four records that differ where a view may look: record 1 has status 3, record 2 has a
// zero LogTime and record 3 is ttAutoOn. RealTime runs 100 seconds further ahead of LogTime with
// each record, so record 3 is 300 seconds late (11100 against 10800).
tvx::AuditRecordArray rows()
{
    tvx::AuditRecordArray records;
    for (int i = 0; i < 4; ++i) {
        tvx::AuditRecord r = tvx::makeEmptyAuditRecord();
        r.TransactionType = static_cast<uint16_t>(i == 3 ? tvx::ttAutoOn : tvx::ttPlayCart);
        r.Status = static_cast<uint16_t>(i == 1 ? 3 : tvx::stOk);
        r.Ch = static_cast<uint8_t>(i + 1);
        r.RealTime = 1710460800 + i * 3700;
        r.LogTime = i == 2 ? 0 : 1710460800 + i * 3600;
        tvx::setFieldText(r.CartNo, std::to_string(1000 + i));
        records.push_back(r);
    }
    return records;
}

// Takes the bytes through parsing, a write and second parse, and then a model that shows each
// accepted view. Rejected bytes need only leave a message.
void exercise(std::string_view bytes, tvx::ReportKind kind)
{
    tvx::ViewStore store;
    std::string message;
    if (!tvx::parseViewStore(bytes, kind, store, message)) {
        Check(!message.empty());
        return;
    }
    tvx::ViewStore again;
    Check(tvx::parseViewStore(tvx::viewStoreXml(store, kind), kind, again, message));
    // The first parse may succeed and still list problems, but text written from its store must
    // give none.
    Check(again.Problems.empty());
    Check(again.CalcFields == store.CalcFields);
    // The counts are compared before the loop pairs the views by index.
    Check(again.Views.size() == store.Views.size());
    for (std::size_t i = 0; i < store.Views.size(); ++i)
        Check(sameView(again.Views[i], store.Views[i]));

    tvx::ReportModel model(kind);
    if (kind == tvx::ReportKind::MultiDay)
        model.loadReport(rows(), false, tvx::DstState{});
    else
        model.fillReportView(rows(), tvx::DstState{});
    if (!model.setCalcFields(store.CalcFields, message))
        store.Views.clear(); // their calculated field ids mean nothing now
    for (const tvx::ReportViewDef& view : store.Views) {
        // A view the model refuses is skipped and not counted as a failure, since parsing alone
        // does not promise that the model accepts it.
        if (!model.addView(view, message) || !model.setActiveView(view.Name))
            continue;
        const std::size_t shown = model.countDisplayed();
        Check(shown <= model.rowCount());
        // The text is discarded; asking for each field of each shown row is what runs the formats
        // and expressions.
        for (std::size_t p = 0; p < shown; ++p)
            for (const tvx::ReportViewField& f : model.activeView().Fields)
                (void)model.displayText(p, f.Field);
        std::size_t grouped = 0;
        for (const tvx::ReportGroup& g : model.groups())
            grouped += g.Count;
        // With a group field, each shown row must be counted in one group: groups of 3 and 1 fit
        // four shown rows. Without one, the sum is not checked.
        Check(!model.activeView().GroupField || grouped == shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    exercise(bytes, tvx::ReportKind::SingleDay);
    exercise(bytes, tvx::ReportKind::MultiDay);
    return 0;
}
