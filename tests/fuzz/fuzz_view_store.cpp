// Fuzz target: any bytes read as a view store of either report kind without a
// fault. A store that reads writes back to a text that reads as the same
// store; its calculated fields and views go into a report model over a few
// rows and are shown (expressions and all) without a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/report/ReportModel.h"
#include "core/report/ViewStore.h"

namespace {

void Fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

bool SameField(const tvx::TReportViewField& a, const tvx::TReportViewField& b)
{
    return a.Field == b.Field && a.ScreenWidth == b.ScreenWidth && a.PrintWidth == b.PrintWidth &&
           a.Format == b.Format && a.GroupBy == b.GroupBy;
}

bool SameView(const tvx::TReportViewDef& a, const tvx::TReportViewDef& b)
{
    if (a.Name != b.Name || a.Title != b.Title || a.FilterNumber != b.FilterNumber ||
        a.FilterExpression != b.FilterExpression || a.GroupField != b.GroupField ||
        a.ShowGroupCounts != b.ShowGroupCounts || a.SortField != b.SortField || a.SortDescending != b.SortDescending ||
        a.Fields.size() != b.Fields.size())
        return false;
    for (std::size_t i = 0; i < a.Fields.size(); ++i)
        if (!SameField(a.Fields[i], b.Fields[i]))
            return false;
    return true;
}

tvx::TAuditRecordArray Rows()
{
    tvx::TAuditRecordArray records;
    for (int i = 0; i < 4; ++i) {
        tvx::TAuditRecord r = tvx::MakeEmptyAuditRecord();
        r.TxnType = static_cast<uint16_t>(i == 3 ? tvx::ttAutoOn : tvx::ttPlayCart);
        r.Status = static_cast<uint16_t>(i == 1 ? 3 : tvx::stOk);
        r.Ch = static_cast<uint8_t>(i + 1);
        r.RealTime = 1710460800 + i * 3700;
        r.LogTime = i == 2 ? 0 : 1710460800 + i * 3600;
        tvx::SetFieldText(r.CartNo, std::to_string(1000 + i));
        records.push_back(r);
    }
    return records;
}

void Exercise(std::string_view bytes, tvx::TReportKind kind)
{
    tvx::TViewStore store;
    std::string message;
    if (!tvx::ParseViewStore(bytes, kind, store, message)) {
        Check(!message.empty());
        return;
    }
    tvx::TViewStore again;
    Check(tvx::ParseViewStore(tvx::ViewStoreXml(store, kind), kind, again, message));
    Check(again.Problems.empty());
    Check(again.CalcFields == store.CalcFields);
    Check(again.Views.size() == store.Views.size());
    for (std::size_t i = 0; i < store.Views.size(); ++i)
        Check(SameView(again.Views[i], store.Views[i]));

    tvx::TReportModel model(kind);
    if (kind == tvx::TReportKind::MultiDay)
        model.pLoadRV(Rows(), false, tvx::TDstState{});
    else
        model.pFillReportView(Rows(), tvx::TDstState{});
    if (!model.SetCalcFields(store.CalcFields, message))
        store.Views.clear(); // their calculated field ids mean nothing now
    for (const tvx::TReportViewDef& view : store.Views) {
        if (!model.AddView(view, message) || !model.SetActiveView(view.Name))
            continue;
        const std::size_t shown = model.pCountDisplayed();
        Check(shown <= model.RowCount());
        for (std::size_t p = 0; p < shown; ++p)
            for (const tvx::TReportViewField& f : model.ActiveView().Fields)
                (void)model.DisplayText(p, f.Field);
        std::size_t grouped = 0;
        for (const tvx::TReportGroup& g : model.Groups())
            grouped += g.Count;
        Check(!model.ActiveView().GroupField || grouped == shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Exercise(bytes, tvx::TReportKind::SingleDay);
    Exercise(bytes, tvx::TReportKind::MultiDay);
    return 0;
}
