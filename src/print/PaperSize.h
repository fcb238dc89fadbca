#pragma once
// The paper a document is printed on when nobody chose one: the paper of the
// locale, Letter in the countries that use it and A4 elsewhere, and the
// paper names a user may give ("letter", "a4", "legal"). No Qt here, so the
// command line can check a paper name before it hands a PDF job on.

#include <array>
#include <cstdlib>
#include <string_view>

namespace tvx::print {

enum class PaperSize { Letter, A4, Legal };

namespace detail {

inline bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace detail

// Letter for the territories that print on it (ISO 3166 codes, in any case:
// the United States, Canada, Mexico, Belize, Chile, Colombia, Costa Rica,
// Guatemala, Nicaragua, Panama, the Philippines, Puerto Rico, El Salvador and
// Venezuela); A4 for every other one, and for none.
inline PaperSize paperSizeForTerritory(std::string_view territory)
{
    static constexpr std::array<std::string_view, 14> kLetterTerritories = {
        "US", "CA", "MX", "BZ", "CL", "CO", "CR", "GT", "NI", "PA", "PH", "PR", "SV", "VE"};
    for (const std::string_view letter : kLetterTerritories)
        if (detail::sameLetters(territory, letter))
            return PaperSize::Letter;
    return PaperSize::A4;
}

// The paper of a POSIX locale name, language[_TERRITORY][.codeset][@modifier]
// ("en_US.UTF-8", "fr_CA", "es_MX@euro"); A4 for one without a territory
// ("C", "POSIX", "de").
inline PaperSize paperSizeForLocale(std::string_view localeName)
{
    const std::size_t underscore = localeName.find('_');
    if (underscore == std::string_view::npos)
        return PaperSize::A4;
    std::string_view territory = localeName.substr(underscore + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
    return paperSizeForTerritory(territory);
}

// The locale that sets the paper of this process, as the C library picks it:
// LC_ALL, else LC_PAPER, else LANG (the first of them that is set and not
// empty); "C" when none is.
inline std::string_view paperLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

// The paper of this process's locale: what every printed document and PDF
// is laid out on unless the user chooses another.
inline PaperSize defaultPaperSize()
{
    return paperSizeForLocale(paperLocaleName());
}

// The name a user gives a paper: "letter", "a4" or "legal".
inline std::string_view paperSizeName(PaperSize size)
{
    switch (size) {
    case PaperSize::A4: return "a4";
    case PaperSize::Legal: return "legal";
    default: return "letter";
    }
}

// "letter", "a4" or "legal", in any case; false for anything else.
inline bool parsePaperSize(std::string_view text, PaperSize& size)
{
    for (const PaperSize candidate : {PaperSize::Letter, PaperSize::A4, PaperSize::Legal}) {
        if (detail::sameLetters(text, paperSizeName(candidate))) {
            size = candidate;
            return true;
        }
    }
    return false;
}

} // namespace tvx::print
