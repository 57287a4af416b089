#pragma once
// A spreadsheet export's workbook read back by an independent reader (python3-openpyxl).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace testsupport {

// Every row of the workbook's one sheet: per cell [type, value, number format]; a date
// cell's value as "dd.mm.yyyy".
inline QJsonArray readWorkbook(const QString& path)
{
    static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
rows = []
for row in book.active.iter_rows():
    rows.append([[type(c.value).__name__, None if c.value is None else
                  (c.value.strftime("%d.%m.%Y") if hasattr(c.value, "strftime") else c.value), c.number_format]
                 for c in row])
print(json.dumps({"sheets": len(book.worksheets), "rows": rows}))
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(book.value(u"sheets").toInt(), 1);
    return book.value(u"rows").toArray();
}

}  // namespace testsupport
