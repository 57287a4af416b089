/*
 * Collects the cells of one sheet in memory and writes them as an Excel workbook in a single step.
 * The calls that add cells and widths just record them; save() loads the workbook library on first
 * use, replays the record into a temporary file and renames that to the target. Saving leaves the
 * record unchanged, so the same sheet can be saved again or under another path.
 */
#include "platform/report/xlsxsheet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include "platform/report/ondemandlibrary.h"

namespace platform::report {

namespace {

// The workbook library's calls, loaded with the first workbook written (the library
// and the ones it brings stay out of the program's start).
struct XlsxCalls {
    // decltype uses the declarations from the library's header for their types alone, so the
    // pointers match its signatures without the program being linked to it.
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_datetime) writeDatetime = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
    QString error;  // empty when every call was found
};

// The calls are looked up once and shared. A failed lookup is remembered as well: later saves
// report the same error instead of trying again.
const XlsxCalls& xlsx()
{
    static const XlsxCalls calls = [] {
        // Static because the function pointers taken from it stay in use long after this
        // initialiser has returned.
        static const OnDemandLibrary library(ZV_XLSXWRITER_SONAME);
        XlsxCalls c;
        const auto take = [](auto& call, const char* name) {
            call = library.function<std::remove_pointer_t<std::remove_reference_t<decltype(call)>>>(name);
            return call != nullptr;
        };
        // The chain stops at the first name not found and leaves the later pointers null, so
        // `error` has to be checked before any of them is called.
        const bool all = take(c.workbookNew, "workbook_new") && take(c.addWorksheet, "workbook_add_worksheet") &&
                         take(c.addFormat, "workbook_add_format") && take(c.close, "workbook_close") &&
                         take(c.setNumFormat, "format_set_num_format") && take(c.setBold, "format_set_bold") &&
                         take(c.setColumn, "worksheet_set_column") &&
                         take(c.writeString, "worksheet_write_string") &&
                         take(c.writeNumber, "worksheet_write_number") &&
                         take(c.writeDatetime, "worksheet_write_datetime") && take(c.errorText, "lxw_strerror");
        if (!all)
            c.error = library.error();
        return c;
    }();
    return calls;
}

}  // namespace

XlsxSheet::XlsxSheet(QString sheetName) : sheetName_(std::move(sheetName)) {}

void XlsxSheet::text(int row, int column, const QString& value)
{
    cells_.push_back({row, column, Kind::Text, value, {}, 0});
    // One past the highest row used, as rows count from zero: a cell in row 4 makes this 5, and a
    // later one in row 2 leaves it there.
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::heading(int row, int column, const QString& value)
{
    cells_.push_back({row, column, Kind::Heading, value, {}, 0});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::number(int row, int column, const Decimal& value, const QString& format)
{
    // Kept as decimal text, so the value stays exact until save() turns it into the double a
    // workbook cell holds.
    cells_.push_back({row, column, Kind::Number, QString::fromStdString(value.toString()), format, 0});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::date(int row, int column, DayNumber day, const QString& format)
{
    cells_.push_back({row, column, Kind::Date, {}, format, day});
    rows_ = std::max(rows_, row + 1);
}

// Setting the same column again replaces its earlier width.
void XlsxSheet::setColumnWidth(int column, double characters) { widths_[column] = characters; }

// Returns false with the reason in `error`, which may be null. The target's name is not touched
// before the final rename, so a failure on the way leaves an existing file as it was.
bool XlsxSheet::save(const QString& path, QString* error) const
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const XlsxCalls& lxw = xlsx();
    if (!lxw.error.isEmpty())
        return fail(lxw.error);
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("mapa %1 ne obstaja").arg(folder));
    // A free temporary name beside the target: the rename then stays within one file system.
    QString temporary;
    {
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        // The file must outlive the probe, since its existence is what reserves the name. From
        // here on each failing path has to remove it itself.
        probe.setAutoRemove(false);
        if (!probe.open())
            return fail(QStringLiteral("v mapo %1 ni mogoče pisati (%2)").arg(folder, probe.errorString()));
        temporary = probe.fileName();
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const auto removeTemporary = [&temporary] { QFile::remove(temporary); };

    lxw_workbook* book = lxw.workbookNew(temporaryName.constData());
    if (!book) {
        removeTemporary();
        return fail(QStringLiteral("delovnega zvezka ni mogoče ustvariti"));
    }
    const QByteArray sheetName = sheetName_.toUtf8();
    lxw_worksheet* sheet = lxw.addWorksheet(book, sheetName.constData());
    // One format per number code, shared by the cells that use it: a thousand amounts with the
    // same code add one format to the workbook. The workbook owns the formats, so they must not be
    // used after close().
    std::map<QString, lxw_format*> formats;
    auto format = [&](const QString& code) {
        auto it = formats.find(code);
        if (it != formats.end())
            return it->second;
        lxw_format* f = lxw.addFormat(book);
        lxw.setNumFormat(f, code.toUtf8().constData());
        formats.emplace(code, f);
        return f;
    };
    lxw_format* bold = lxw.addFormat(book);
    lxw.setBold(bold);
    // Carries the first error through the rest. If the sheet was not created, widths and cells are
    // skipped, but control still reaches close(), which has to free the book.
    lxw_error written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (const auto& [column, width] : widths_)
        if (written == LXW_NO_ERROR)
            written = lxw.setColumn(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    for (const Cell& c : cells_) {
        if (written != LXW_NO_ERROR)
            break;
        const lxw_row_t row = lxw_row_t(c.row);
        const lxw_col_t col = lxw_col_t(c.column);
        switch (c.kind) {
        case Kind::Text:
        case Kind::Heading:
            // An empty text writes no cell at all, though its row was already counted when it was
            // added.
            if (!c.text.isEmpty())
                written = lxw.writeString(sheet, row, col, c.text.toUtf8().constData(),
                                          c.kind == Kind::Heading ? bold : nullptr);
            break;
        case Kind::Number: {
            // The decimal text read as the workbook's double.
            const double value = std::strtod(c.text.toLatin1().constData(), nullptr);
            written = lxw.writeNumber(sheet, row, col, value, format(c.format));
            break;
        }
        case Kind::Date: {
            const auto civil = civilFromDay(c.day);
            if (c.day <= 0 || !civil)
                break;  // no date: an empty cell
            lxw_datetime when{civil->year, civil->month, civil->day, 0, 0, 0.0};
            written = lxw.writeDatetime(sheet, row, col, &when, format(c.format));
            break;
        }
        }
    }
    const lxw_error closed = lxw.close(book);  // writes the file and frees the workbook
    // Both results matter, as the file is written during close(). An earlier cell error is
    // reported in preference, being the first thing that went wrong.
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        removeTemporary();
        const lxw_error e = written != LXW_NO_ERROR ? written : closed;
        return fail(QString::fromUtf8(lxw.errorText(e)));
    }
    // The new file takes the target's name in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // The reason is read before the temporary file is removed, because that removal may
        // overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removeTemporary();
        return fail(why);
    }
    return true;
}

}  // namespace platform::report
