#pragma once
// Colour values as the settings file keeps them: a 32-bit value, byte order
// 00BBGGRR for plain colours; system colours carry FF in the top byte and the
// system colour index in the low byte. Colours that have a standard name are
// written by that name, every other one as "$" and 8 upper-case hex digits.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

using Color = int32_t;

// Basic and extended named colours.
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clMaroon = 0x000080;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clOlive = 0x008080;
inline constexpr Color clNavy = 0x800000;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clTeal = 0x808000;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clRed = 0x0000FF;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clYellow = 0x00FFFF;
inline constexpr Color clBlue = 0xFF0000;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clAqua = 0xFFFF00;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clMoneyGreen = 0xC0DCC0;
inline constexpr Color clSkyBlue = 0xF0CAA6;
inline constexpr Color clCream = 0xF0FBFF;
inline constexpr Color clMedGray = 0xA4A0A0;

// System colours: 0xFF000000 plus the system colour index.
constexpr Color systemColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<uint32_t>(index)); }
inline constexpr Color clScrollBar = systemColor(0);
inline constexpr Color clBackground = systemColor(1);
inline constexpr Color clActiveCaption = systemColor(2);
inline constexpr Color clInactiveCaption = systemColor(3);
inline constexpr Color clMenu = systemColor(4);
inline constexpr Color clWindow = systemColor(5);
inline constexpr Color clWindowFrame = systemColor(6);
inline constexpr Color clMenuText = systemColor(7);
inline constexpr Color clWindowText = systemColor(8);
inline constexpr Color clCaptionText = systemColor(9);
inline constexpr Color clActiveBorder = systemColor(10);
inline constexpr Color clInactiveBorder = systemColor(11);
inline constexpr Color clAppWorkSpace = systemColor(12);
inline constexpr Color clHighlight = systemColor(13);
inline constexpr Color clHighlightText = systemColor(14);
inline constexpr Color clBtnFace = systemColor(15);
inline constexpr Color clBtnShadow = systemColor(16);
inline constexpr Color clGrayText = systemColor(17);
inline constexpr Color clBtnText = systemColor(18);
inline constexpr Color clInactiveCaptionText = systemColor(19);
inline constexpr Color clBtnHighlight = systemColor(20);
inline constexpr Color cl3DDkShadow = systemColor(21);
inline constexpr Color cl3DLight = systemColor(22);
inline constexpr Color clInfoText = systemColor(23);
inline constexpr Color clInfoBk = systemColor(24);
inline constexpr Color clHotLight = systemColor(26);
inline constexpr Color clGradientActiveCaption = systemColor(27);
inline constexpr Color clGradientInactiveCaption = systemColor(28);
inline constexpr Color clMenuHighlight = systemColor(29);
inline constexpr Color clMenuBar = systemColor(30);

// Special values.
inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;

// The standard name of a colour ("clNavy"), or an empty view when it has none.
std::string_view colorToIdent(Color color);
// The colour of a standard name; names compare without regard to case.
bool identToColor(std::string_view name, Color& color);

// The name of the colour, or "$" and 8 upper-case hex digits.
std::string colorToString(Color color);
// A standard name, "$"-hex or decimal; false (color untouched) for anything else.
bool stringToColor(std::string_view text, Color& color);

} // namespace tvx
