#pragma once
// What each tallyvox-cli command is asked to do, as its options and
// arguments give it. CommandLine fills these; each command checks what
// depends on more than one of them and runs.

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::cli {

// Page sizes of a printed PDF: the locale's paper unless one is named.
inline constexpr const char* kPageSizeNames = "letter|a4|legal";

struct DumpOptions {
    std::string Input;
    std::string Output;               // empty or "-": standard output
};

struct DecodeOptions {
    std::vector<std::string> Messages;
};

struct GenerateOptions {
    std::string Output;
    int Records = 2000;
    uint64_t Seed = 1;
    std::string Date{"2024-03-15"};
};

struct ZonesOptions {
    int Year = 0;                     // 0: this year
};

struct TemplatesOptions {
    std::string File;
};

struct VerifyOptions {
    std::string Manifest;
};

struct DemoOptions {
    std::string Home;                 // empty: the usual program folder
    int Days = 14;
    int Records = 2000;
    std::string End;                  // empty: today
};

struct ReportOptions {
    std::string Station, Date, To, Template, CartFilter, View, Where, Format{"padded"};
    std::string Output, DailyDir, Home, Orientation{"landscape"}, Title, PageSize, Archive;
    bool Header = false, SuppressDate = false, ShowUnknown = false, HideRecID = false;
    bool Follow = false, ForceRange = false;
    bool TitleGiven = false;          // --title was given (an empty title too)
    bool OrientationGiven = false;
};

struct FindOptions {
    std::string Cart, Customer, Agency, Text;
    std::string Date, To, Template, CartFilter, Format{"padded"}, Home, Archive;
    std::vector<std::string> Stations;
    bool ShowUnknown = false, HideRecID = false, ForceRange = false;
};

struct SummaryOptions {
    std::string Station, Date, To, Template, CartFilter, Format{"text"}, Home, Archive;
    bool ShowUnknown = false, ForceRange = false;
};

struct AffidavitOptions {
    std::string Customer, Agency, Date, To, Output, Home, PageSize, Archive;
    std::vector<std::string> Stations;
    bool ForceRange = false;
};

struct ArchiveOptions {
    std::string Location, Station, Date, To, Home;
    bool Verify = false;              // archive verify
};

} // namespace tvx::cli
