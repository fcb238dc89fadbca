#pragma once
// AuditEngine: the non-visual audit data component. It keeps no data of its
// own besides its progress events; every operation receives the arrays it
// works on. One instance serves any number of arrays.

#include <functional>
#include <string>
#include <string_view>

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/engine/TemplateFile.h"

namespace tvx {

class AuditEngine;
struct AuditLoadFacts;

using ProgressBeginEvent = std::function<void(AuditEngine* sender, int percent, const std::string& fileName)>;
using ProgressEvent = std::function<void(AuditEngine* sender, int percent)>;
using ProgressEndEvent = std::function<void(AuditEngine* sender, int percent, bool success)>;

class AuditEngine final {
public:
    static constexpr const char* kVersion = "6.00 (04/09/2019)";
    std::string version() const { return kVersion; }

    ProgressBeginEvent OnLoadBegin;
    ProgressEvent OnLoadProgress;
    ProgressEndEvent OnLoadEnd;
    ProgressBeginEvent OnTemplateLoadBegin;
    ProgressEvent OnTemplateLoadProgress;
    ProgressEndEvent OnTemplateLoadEnd;
    ProgressBeginEvent OnSaveTemplateBegin;
    ProgressEvent OnSaveTemplateProgress;
    ProgressEndEvent OnSaveTemplateEnd;

    // Reads an audit file into array (replacing what it held). True when the
    // file was opened and read to its end; message is set on every outcome.
    // facts, when given, receives what the load saw besides the records.
    bool loadAuditFile(AuditRecordArray& array, const std::string& fileName, std::string& message,
                       AuditLoadFacts* facts = nullptr);
    // Writes the array as a fixed-column text file.
    bool dumpAuditRecords(const AuditRecordArray& array, const std::string& fileName);

    std::string transactionTypeToStr(int code) const { return tvx::transactionTypeToStr(code); }
    std::string statusToStr(int code) const { return tvx::statusToStr(code); }
    int strToStatus(std::string_view name) const { return tvx::strToStatus(name); }
    int transactionTypesToStr(TransactionTypeSet set, std::string& text) const { return tvx::transactionTypesToStr(set, text); }
    int statusTypesToStr(StatusSet set, std::string& text) const { return tvx::statusTypesToStr(set, text); }
    std::string channelsToStr(ChannelSet set) const { return tvx::channelsToStr(set); }
    TransactionTypeSet allTransactionTypes() const { return tvx::allTransactionTypes(); }
    StatusSet allStatusTypes() const { return tvx::allStatusTypes(); }
    ChannelSet allChannels() const { return tvx::allChannels(); }
    std::string lengthToStr(int32_t length) const { return tvx::lengthToStr(length); }

    std::string decodeSwitcherMessage(std::string_view message) const;

    // The template database; the load and save fire this component's template events.
    bool loadTemplateFile(std::optional<TemplateArray>& array, const std::string& fileName, std::string& message)
    {
        return tvx::loadTemplateFile(this, array, fileName, message);
    }
    bool saveTemplateFile(const std::optional<TemplateArray>& array, const std::string& fileName, std::string& message)
    {
        return tvx::saveTemplateFile(this, array, fileName, message);
    }
    bool insertTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message) const
    {
        return tvx::insertTemplate(array, record, message);
    }
    bool editTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message, int index) const
    {
        return tvx::editTemplate(array, record, message, index);
    }
    bool deleteTemplate(std::optional<TemplateArray>& array, int index, std::string& message) const
    {
        return tvx::deleteTemplate(array, index, message);
    }
    int findTemplate(const TemplateArray& array, std::string_view name) const { return tvx::findTemplate(array, name); }

    DateTime nthWeekdayOfMonth(int year, int month, int n, int weekday) const;
    DstState getDstState(const TimeZoneInformation& zone, DateTime day) const;
    int32_t getBiasAt(int64_t unixSecs, const DstState& state) const;
    DateTime unixToLocal(int64_t unixSecs, int32_t biasMinutes) const;
    int64_t dateTimeToUnixSecs(DateTime value) const;
};

} // namespace tvx
