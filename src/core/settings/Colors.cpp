/*
 * Translates colour values to settings text and back through one table of names. Writing looks for
 * a name and falls back to hex digits; reading tries the names first and then a number. Both
 * directions scan the same table, so a colour added there can be written and read by name at once.
 */
#include "core/settings/Colors.h"

#include <cstdio>

#include "core/settings/IniText.h"

namespace tvx {

namespace {

struct NamedColor {
    Color value;
    std::string_view name;
};

// Each value has one name, so a colour written by name reads back the same.
constexpr NamedColor kNamedColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

} // namespace

// The whole 32-bit value has to match, top byte included. The returned view points at a string
// literal and stays valid for the life of the program.
std::string_view colorToIdent(Color color)
{
    for (const NamedColor& c : kNamedColors)
        if (c.value == color)
            return c.name;
    return {};
}

// On failure color keeps its value, which stringToColor and its callers build on.
bool identToColor(std::string_view name, Color& color)
{
    for (const NamedColor& c : kNamedColors)
        if (iniNamesEqual(c.name, name)) {
            color = c.value;
            return true;
        }
    return false;
}

std::string colorToString(Color color)
{
    const std::string_view name = colorToIdent(color);
    if (!name.empty())
        return std::string(name);
    char buf[16];
    // The unsigned cast prints system colours, which are negative as Color, with their plain bits:
    // systemColor(25) has no name and becomes $FF000019. That is nine characters and the
    // terminator, well within the buffer.
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(static_cast<uint32_t>(color)));
    return buf;
}

bool stringToColor(std::string_view text, Color& color)
{
    if (identToColor(text, color))
        return true;
    // Parsed into a local first, so that color changes only once the number is known to be
    // readable.
    int32_t value = 0;
    if (!tryParseIniInteger(text, value))
        return false;
    color = value;
    return true;
}

} // namespace tvx
