#include "core/report/TableFiles.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <xlsxwriter.h>

#include "core/report/ReportWriters.h"
#include "core/util/FileUtil.h"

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
    // libxlsxwriter writes to a path of its own choosing: a private temporary
    // file, whose bytes then replace the target in one step.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tallyvox-table-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        message = "Unable to create a temporary file for " + fileName;
        return false;
    }
    ::close(fd);
    struct Remove {
        std::string Path;
        ~Remove() { std::remove(Path.c_str()); }
    } remove{pattern};

    lxw_workbook* book = workbook_new(pattern.c_str());
    if (book == nullptr) {
        message = "Unable to create the workbook " + fileName;
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    if (sheet != nullptr) {
        for (std::size_t c = 0; c < headings.size(); ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c].c_str(), bold);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty())
                    worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                                           rows[r][c].c_str(), nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
    }
    const lxw_error closed = workbook_close(book);
    if (sheet == nullptr || closed != LXW_NO_ERROR) {
        message = "Unable to write the workbook " + fileName +
                  (closed != LXW_NO_ERROR ? std::string(": ") + lxw_strerror(closed) : std::string());
        return false;
    }
    std::string bytes;
    if (!readWholeFile(pattern, bytes)) {
        message = "Unable to read back the workbook written for " + fileName;
        return false;
    }
    std::string error;
    if (!writeFileAtomically(fileName, bytes, &error)) {
        message = error;
        return false;
    }
    message.clear();
    return true;
}

} // namespace tvx
