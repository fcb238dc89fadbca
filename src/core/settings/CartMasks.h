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

// Columns of a category row.
enum TCategoryColumn : int { ccName = 0, ccColor = 1, ccBkColor = 2, ccMasks = 3 };

inline constexpr const char* kCartMasksSection = "Cart Masks";
inline constexpr int kCartMaskLength = 4;

bool fMatchCartMask(std::string_view text, std::string_view mask);
// True when any mask of the list matches; false for an empty list.
bool fMatchCartMaskList(std::string_view text, const std::vector<std::string>& masks);

// Comma text: items separated by commas or unquoted blanks; an item holding
// a blank, a comma or a double quote is enclosed in double quotes, inner
// double quotes doubled.
std::vector<std::string> CommaTextToList(std::string_view text);
std::string ListToCommaText(const std::vector<std::string>& items);

// The comma text of the first category named exactly name; empty when none.
std::string fGetCategoryMasks(const TGeneralDataSet& categories, std::string_view name);

// A new category row with the defaults of a new category.
TGeneralDataRecord MakeCategoryRow(const std::string& name, const std::string& masksCommaText);

void pLoadCategoryInfo(TGeneralDataSet& categories, const std::string& fileName, const std::string& section, bool append);
void pSaveCategoryInfo(const TGeneralDataSet& categories, const std::string& fileName, const std::string& section);
bool fOldCartMasksExist(const std::string& settingsFile);
// Adds the categories of the old mask layout to the list, saves the list and
// removes the old sections.
void pConvertCartMasks(TGeneralDataSet& categories, const std::string& settingsFile);

// The checks of the cart mask editor, in order.
enum class TCartMaskCheck { Valid, WrongLength, BadCharacter, AllWildCards };
struct TCartMaskVerdict {
    TCartMaskCheck Check = TCartMaskCheck::Valid;
    std::string Message; // the text to show; for AllWildCards the question to ask
};
// The editor's field holds upper case: pass the text as typed, it is upper-cased here.
TCartMaskVerdict fCheckCartMask(std::string_view mask);
std::string CartMaskToUpper(std::string_view mask);

} // namespace tvx
