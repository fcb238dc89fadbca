#pragma once
// A table of texts (a heading row and rows) written as the files users open
// elsewhere: RFC 4180 CSV (every field quoted, CR LF line ends) and an Excel
// workbook of one sheet. Used for lists that are not report rows, such as the
// aired items a search found.

#include <string>
#include <vector>

namespace tvx {

using TableRow = std::vector<std::string>;

// The CSV text of the table: the headings, then each row.
std::string tableCsvText(const TableRow& headings, const std::vector<TableRow>& rows);

// Writes the table as a workbook of one sheet (the headings bold and the top
// row frozen) to fileName, which is replaced whole or left as it was. False
// with a message for the user.
bool writeTableWorkbook(const std::string& fileName, const std::string& sheetName, const TableRow& headings,
                        const std::vector<TableRow>& rows, std::string& message);

} // namespace tvx
