/*
 * Builds both outputs from the same headings and rows. The CSV side returns a string and touches
 * no file; the workbook side hands writeWorkbookFile a callback that fills the open book and
 * returns false with problem set when it cannot add the sheet.
 */
#include "core/report/TableFiles.h"

#include <xlsxwriter.h>

#include "core/report/ReportWorkbook.h"
#include "core/report/ReportWriters.h"

namespace tvx {

std::string tableCsvText(const TableRow& headings, const std::vector<TableRow>& rows)
{
    std::string text;
    const auto line = [&text](const TableRow& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += ',';
            text += csvQuoted(row[i]);
        }
        // The line end follows the last row too, and a row is neither padded nor cut to the number
        // of headings.
        text += "\r\n";
    };
    line(headings);
    for (const TableRow& row : rows)
        line(row);
    return text;
}

bool writeTableWorkbook(const std::string& fileName, const std::string& sheetName, const TableRow& headings,
                        const std::vector<TableRow>& rows, std::string& message)
{
    return writeWorkbookFile(fileName, false, [&](lxw_workbook* book, std::string& problem) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
        if (sheet == nullptr) {
            problem = "Unable to add the sheet " + sheetName + " to the workbook " + fileName;
            return false;
        }
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        // The headings take sheet row 0, so rows[0] goes to sheet row 1; an empty text leaves its
        // cell unwritten.
        for (std::size_t c = 0; c < headings.size(); ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c].c_str(), bold);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty())
                    worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                                           rows[r][c].c_str(), nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
        return true;
    }, message);
}

} // namespace tvx
