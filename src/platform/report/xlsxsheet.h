#pragma once
// A spreadsheet export: one worksheet of typed cells written as a real .xlsx workbook
// (libxlsxwriter).
//
// Cells are collected first and the workbook is written by save(), under a temporary
// name in the target's folder that is renamed over the target only when complete: a
// reader (or the spreadsheet program holding the old file) sees the old file or the
// new one, never half a file, and a failure leaves the old file as it was.
//
// Numbers are exact decimals on our side; a workbook holds every number as the
// spreadsheet's double, so a value goes in through its decimal text and comes back
// exactly for up to 15 significant digits. Each number cell has a number format (the
// spreadsheet's format codes: "0.00", "#,##0.0000", "0.00\" %\"") which decides the
// places shown. Dates are real date cells with their format ("dd.mm.yyyy"); day 0
// (no date) leaves the cell empty. Texts are cells of text, whatever they look like
// (an EAN "0012" stays "0012").

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"

namespace platform::report {

class XlsxSheet {
public:
    explicit XlsxSheet(QString sheetName = QStringLiteral("List1"));

    void text(int row, int column, const QString& value);
    void number(int row, int column, const Decimal& value, const QString& format = QStringLiteral("General"));
    void date(int row, int column, DayNumber day, const QString& format = QStringLiteral("dd.mm.yyyy"));
    // Header cells in bold.
    void heading(int row, int column, const QString& value);
    void setColumnWidth(int column, double characters);

    int rows() const { return rows_; }

    // Writes the workbook to `path` (temporary name, then renamed). False with the
    // reason in `error` when it could not be written; the old file is then untouched.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    enum class Kind : std::uint8_t { Text, Heading, Number, Date };
    struct Cell {
        int row = 0;
        int column = 0;
        Kind kind = Kind::Text;
        QString text;  // the text, the number's decimal text, or the format
        QString format;
        DayNumber day = 0;
    };
    QString sheetName_;
    std::vector<Cell> cells_;
    std::map<int, double> widths_;
    int rows_ = 0;
};

}  // namespace platform::report
