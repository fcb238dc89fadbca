#pragma once
// TvxCCCAudit: the non-visual audit data component. It keeps no data of its
// own besides its progress events; every operation receives the arrays it
// works on. One instance serves any number of arrays.

#include <functional>
#include <string>
#include <string_view>

#include "core/engine/AuditRecord.h"
#include "core/engine/LocalTime.h"
#include "core/engine/TemplateFile.h"

namespace tvx {

class TvxCCCAudit;

using TProgressBeginEvent = std::function<void(TvxCCCAudit* sender, int percent, const std::string& fileName)>;
using TProgressEvent = std::function<void(TvxCCCAudit* sender, int percent)>;
using TProgressEndEvent = std::function<void(TvxCCCAudit* sender, int percent, bool success)>;

class TvxCCCAudit final {
public:
    static constexpr const char* kVersion = "6.00 (04/09/2019)";
    std::string Version() const { return kVersion; }

    TProgressBeginEvent OnLoadBegin;
    TProgressEvent OnLoadProgress;
    TProgressEndEvent OnLoadEnd;
    TProgressBeginEvent OnTmpltLoadBegin;
    TProgressEvent OnTmpltLoadProgress;
    TProgressEndEvent OnTmpltLoadEnd;
    TProgressBeginEvent OnSaveTmpltBegin;
    TProgressEvent OnSaveTmpltProgess;
    TProgressEndEvent OnSaveTmpltEnd;

    // Reads an audit file into array (replacing what it held). True when the
    // file was opened and read to its end; message is set on every outcome.
    bool LoadAuditFile(TAuditRecordArray& array, const std::string& fileName, std::string& message);
    // Writes the array as a fixed-column text file.
    bool DumpAuditRecords(const TAuditRecordArray& array, const std::string& fileName);

    std::string TxnTypeToStr(int code) const { return tvx::TxnTypeToStr(code); }
    std::string StatusToStr(int code) const { return tvx::StatusToStr(code); }
    int StrToStatus(std::string_view name) const { return tvx::StrToStatus(name); }
    int TxnTypesToStr(TTxnTypeSet set, std::string& text) const { return tvx::TxnTypesToStr(set, text); }
    int StatusTypesToStr(TStatusSet set, std::string& text) const { return tvx::StatusTypesToStr(set, text); }
    std::string ChannelsToStr(TChannelSet set) const { return tvx::ChannelsToStr(set); }
    TTxnTypeSet AllTxnTypes() const { return tvx::AllTxnTypes(); }
    TStatusSet AllStatusTypes() const { return tvx::AllStatusTypes(); }
    TChannelSet AllChannels() const { return tvx::AllChannels(); }
    std::string LengthToStr(int32_t length) const { return tvx::LengthToStr(length); }

    std::string DecodeSwMsg(std::string_view message) const;

    // The template database; the load and save fire this component's template events.
    bool LoadTmpltFile(std::optional<TTemplateArray>& array, const std::string& fileName, std::string& message)
    {
        return tvx::LoadTmpltFile(this, array, fileName, message);
    }
    bool SaveTmpltFile(const std::optional<TTemplateArray>& array, const std::string& fileName, std::string& message)
    {
        return tvx::SaveTmpltFile(this, array, fileName, message);
    }
    bool InsertTmplt(std::optional<TTemplateArray>& array, const TTemplateRecord& record, std::string& message) const
    {
        return tvx::InsertTmplt(array, record, message);
    }
    bool EditTmplt(std::optional<TTemplateArray>& array, const TTemplateRecord& record, std::string& message, int index) const
    {
        return tvx::EditTmplt(array, record, message, index);
    }
    bool DeleteTmplt(std::optional<TTemplateArray>& array, int index, std::string& message) const
    {
        return tvx::DeleteTmplt(array, index, message);
    }
    int FindTmplt(const TTemplateArray& array, std::string_view name) const { return tvx::FindTmplt(array, name); }

    TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday) const;
    TDstState GetDstState(const TTimeZoneInformation& zone, TDateTime day) const;
    int32_t GetBiasAt(int64_t unixSecs, const TDstState& state) const;
    TDateTime UnixToLocal(int64_t unixSecs, int32_t biasMinutes) const;
    int64_t DateTimeToUnixSecs(TDateTime value) const;
};

} // namespace tvx
