/*
 * Builds the table of savers that the fault tests run one by one. Each entry fills a document
 * meant to outgrow the tests' size limit, calls the real save code on the path it is given and
 * passes the outcome through failureOf, so success is an empty string and failure the saver's own
 * message. The entries keep nothing between calls, so the same saver can fail once and then be run
 * again with room.
 */
#include "faults/Savers.h"

#include <optional>

#include "core/engine/TemplateFile.h"
#include "core/report/ReportFileSave.h"
#include "core/report/ViewStore.h"
#include "core/settings/IniFile.h"
#include "templates/TemplateFixtures.h"

namespace tvx::test {

namespace {

class ManyRows final : public ReportRowSource {
public:
    std::size_t rowCount() const override { return 500; }
    void rowTexts(std::size_t position, ColumnTexts& texts) const override
    {
        texts = {};
        texts[rfRealTime] = "06:00:00";
        // Cart numbers run from 1000 to 1499.
        texts[rfCartNo] = std::to_string(1000 + position);
        texts[rfDesc] = "A spot long enough to fill the disk";
    }
    DateTime rowRealTime(std::size_t) const override { return encodeDate(2024, 3, 1) + encodeTime(6, 0, 0); }
};

std::string failureOf(bool ok, const std::string& message) { return ok ? std::string() : message; }

const std::vector<Saver> kSavers = {
    {"report file", "KTVX.RPT",
     [](const std::string& file) {
         std::string message;
         const bool ok = saveReport(ManyRows(), file, 3, true, "KTVX", encodeDate(2024, 3, 1), "AuditRV1", message);
         return failureOf(ok, message);
     }},
    {"settings file", "Tallyvox.ini",
     [](const std::string& file) {
         std::string told;
         // Settings failures arrive through a handler rather than an out parameter. The lambda
         // refers to the local told, so the handler must be cleared before this function returns.
         setSettingsWriteFailureHandler([&](const std::string& message) { told = message; });
         BufferedIniFile ini(file);
         // 8192 bytes, twice the 4096 the disk-full test leaves.
         ini.writeString("General", "DefaultStation", std::string(kSaverBytes, 'K'));
         const bool ok = ini.updateFile();
         setSettingsWriteFailureHandler(nullptr);
         return failureOf(ok, told);
     }},
    {"template file", "vxAudit.afb",
     [](const std::string& file) {
         std::optional<TemplateArray> array(TemplateArray{});
         for (int i = 0; i < 200; ++i)
             array->push_back(makeTemplate("Template " + std::to_string(i)));
         std::string message;
         const bool ok = saveTemplateFile(nullptr, array, file, message);
         return failureOf(ok, message);
     }},
    {"view store", "vxAuditViews.xml",
     [](const std::string& file) {
         ViewStore store;
         for (int i = 0; i < 100; ++i)
             store.CalcFields.push_back({"Late" + std::to_string(i), "Late", "(RealTime - LogTime) * 86400"});
         std::string message;
         const bool ok = saveViewStore(file, store, ReportKind::SingleDay, message);
         return failureOf(ok, message);
     }},
};

} // namespace

const std::vector<Saver>& savers() { return kSavers; }

} // namespace tvx::test
