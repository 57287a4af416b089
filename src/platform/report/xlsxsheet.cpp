#include "platform/report/xlsxsheet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace platform::report {

XlsxSheet::XlsxSheet(QString sheetName) : sheetName_(std::move(sheetName)) {}

void XlsxSheet::text(int row, int column, const QString& value)
{
    cells_.push_back({row, column, Kind::Text, value, {}, 0});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::heading(int row, int column, const QString& value)
{
    cells_.push_back({row, column, Kind::Heading, value, {}, 0});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::number(int row, int column, const Decimal& value, const QString& format)
{
    cells_.push_back({row, column, Kind::Number, QString::fromStdString(value.toString()), format, 0});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::date(int row, int column, DayNumber day, const QString& format)
{
    cells_.push_back({row, column, Kind::Date, {}, format, day});
    rows_ = std::max(rows_, row + 1);
}

void XlsxSheet::setColumnWidth(int column, double characters) { widths_[column] = characters; }

bool XlsxSheet::save(const QString& path, QString* error) const
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("mapa %1 ne obstaja").arg(folder));
    // A free temporary name beside the target: the rename then stays within one file system.
    QString temporary;
    {
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        probe.setAutoRemove(false);
        if (!probe.open())
            return fail(QStringLiteral("v mapo %1 ni mogoče pisati (%2)").arg(folder, probe.errorString()));
        temporary = probe.fileName();
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const auto removeTemporary = [&temporary] { QFile::remove(temporary); };

    lxw_workbook* book = workbook_new(temporaryName.constData());
    if (!book) {
        removeTemporary();
        return fail(QStringLiteral("delovnega zvezka ni mogoče ustvariti"));
    }
    const QByteArray sheetName = sheetName_.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    std::map<QString, lxw_format*> formats;
    auto format = [&](const QString& code) {
        auto it = formats.find(code);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, code.toUtf8().constData());
        formats.emplace(code, f);
        return f;
    };
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_error written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (const auto& [column, width] : widths_)
        if (written == LXW_NO_ERROR)
            written = worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    for (const Cell& c : cells_) {
        if (written != LXW_NO_ERROR)
            break;
        const lxw_row_t row = lxw_row_t(c.row);
        const lxw_col_t col = lxw_col_t(c.column);
        switch (c.kind) {
        case Kind::Text:
        case Kind::Heading:
            if (!c.text.isEmpty())
                written = worksheet_write_string(sheet, row, col, c.text.toUtf8().constData(),
                                                 c.kind == Kind::Heading ? bold : nullptr);
            break;
        case Kind::Number: {
            // The decimal text read as the workbook's double.
            const double value = std::strtod(c.text.toLatin1().constData(), nullptr);
            written = worksheet_write_number(sheet, row, col, value, format(c.format));
            break;
        }
        case Kind::Date: {
            const auto civil = civilFromDay(c.day);
            if (c.day <= 0 || !civil)
                break;  // no date: an empty cell
            lxw_datetime when{civil->year, civil->month, civil->day, 0, 0, 0.0};
            written = worksheet_write_datetime(sheet, row, col, &when, format(c.format));
            break;
        }
        }
    }
    const lxw_error closed = workbook_close(book);  // writes the file and frees the workbook
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        removeTemporary();
        const lxw_error e = written != LXW_NO_ERROR ? written : closed;
        return fail(QString::fromUtf8(lxw_strerror(e)));
    }
    // The new file takes the target's name in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removeTemporary();
        return fail(why);
    }
    return true;
}

}  // namespace platform::report
