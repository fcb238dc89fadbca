#pragma once
// Cart masks and cart categories. A cart mask is four characters matched
// against the first four characters of a cart number: "?" and "*" match any
// one character, "#" any one digit, anything else itself (letters in either
// case). A category is a named list of masks; the categories live in the
// "Cart Masks" section of the settings file and of exported ".ccf" files.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/GeneralDataSet.h"

namespace tvx {

class IniFileBase;

// Columns of a category row.
enum CategoryColumn : int { ccName = 0, ccColor = 1, ccBkColor = 2, ccMasks = 3 };

inline constexpr const char* kCartMasksSection = "Cart Masks";
inline constexpr int kCartMaskLength = 4;

bool matchCartMask(std::string_view text, std::string_view mask);
// True when any mask of the list matches; false for an empty list.
bool matchCartMaskList(std::string_view text, const std::vector<std::string>& masks);

// Comma text: items separated by commas or unquoted blanks; an item holding
// a blank, a comma or a double quote is enclosed in double quotes, inner
// double quotes doubled.
std::vector<std::string> commaTextToList(std::string_view text);
std::string listToCommaText(const std::vector<std::string>& items);

// The comma text of the first category named exactly name; empty when none.
std::string getCategoryMasks(const GeneralDataSet& categories, std::string_view name);

// A new category row with the defaults of a new category.
GeneralDataRecord makeCategoryRow(const std::string& name, const std::string& masksCommaText);

// Reads the categories of the section into the list, appended to the rows
// there or replacing them. A Count past the keys the section holds is damage
// (see boundedSettingsCount): logged, and its sentence given to damage when
// asked for.
void loadCategoryInfo(GeneralDataSet& categories, const std::string& fileName, const std::string& section, bool append,
                      std::string* damage = nullptr);
// The same from a file already read.
void loadCategoryInfo(GeneralDataSet& categories, const IniFileBase& ini, const std::string& section, bool append,
                      std::string* damage = nullptr);
void saveCategoryInfo(const GeneralDataSet& categories, const std::string& fileName, const std::string& section);
bool oldCartMasksExist(const std::string& settingsFile);
// Adds the categories of the old mask layout to the list, saves the list and
// removes the old sections.
void convertCartMasks(GeneralDataSet& categories, const std::string& settingsFile);

// The checks of the cart mask editor, in order.
enum class CartMaskCheck { Valid, WrongLength, BadCharacter, AllWildCards };
struct CartMaskVerdict {
    CartMaskCheck Check = CartMaskCheck::Valid;
    std::string Message; // the text to show; for AllWildCards the question to ask
};
// The editor's field holds upper case: pass the text as typed, it is upper-cased here.
CartMaskVerdict checkCartMask(std::string_view mask);
std::string cartMaskToUpper(std::string_view mask);

} // namespace tvx
