#pragma once
// What the fixtures of the document line forms (delivery notes, goods receipts) share:
// the window fixture with the lines and headers held open as the line list holds them,
// the program's globals given back when the test ends, the stock records of the
// products, and a line of a document opened or read back. Header only: the test
// programs that use it link the shell.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/form.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace testsupport {

// Values written as literals: a decimal, a whole number, a UTF-8 text.
namespace linevalues {
inline platform::Decimal D(const char* text)
{
    return platform::Decimal::numericValue(text);
}
inline platform::data::Value dec(const char* text)
{
    return D(text);
}
inline platform::data::Value num(std::int64_t n)
{
    return n;
}
inline platform::data::Value txt(const char* s)
{
    return QString::fromUtf8(s);
}
}  // namespace linevalues

// A window installed by name for the duration of a test, then removed.
struct Installed {
    QString name;
    Installed(const QString& n, platform::ui::WindowProcedure p) : name(n)
    {
        shell::installWindowProcedure(name, std::move(p));
    }
    ~Installed() { shell::installWindowProcedure(name, {}); }
};

// The identity fields of a document set into a record (a key, a line).
using SetDocument = std::function<void(platform::data::Record&)>;

class LineFormFixture : public WindowTest {
protected:
    LineFormFixture() : saved_(shell::globals()) {}
    ~LineFormFixture() override
    {
        while (anyFormOpen())
            form().abandon();
        for (platform::data::FileAccess* f : opened_)
            (void)f->close(platform::data::Report::Quiet);
        (void)file(u"DOKUMENT").close(platform::data::Report::Quiet);
        (void)file(u"DOKPROME").close(platform::data::Report::Quiet);
        shell::globals() = saved_;
    }

    // The lines and headers open, as the line list holds them; once the data stand.
    void holdDocumentFiles()
    {
        EXPECT_EQ(file(u"DOKPROME").open(), platform::data::Status::Ok);
        EXPECT_EQ(file(u"DOKUMENT").open(), platform::data::Status::Ok);
    }

    void stock(const char* ean, std::int64_t unit, const char* quantity, const char* value, const char* last)
    {
        add(u"ZALOGA", fieldsOf(StockRecord{QString::fromUtf8(ean), int(unit), quantity, value, last}));
    }

    // The stock record of a product in a warehouse, as stored.
    std::optional<platform::data::Record> stockRecord(const char* ean, std::int64_t unit)
    {
        return storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](platform::data::Record& k) {
            k.setInteger(u"ENOTA", unit);
            k.setText(u"EAN", QString::fromUtf8(ean));
        });
    }

    // Line `lineNo` of a document current in the DOKPROME buffer of `ctx`, as the line list
    // leaves it before it calls the form for a change, view or delete.
    void makeLineCurrent(platform::ui::WindowContext& ctx, const SetDocument& document, std::int64_t lineNo)
    {
        platform::data::FileAccess& lines = *ctx.data().file(u"DOKPROME");
        EXPECT_EQ(lines.open(), platform::data::Status::Ok);
        lines.record().clear();
        document(lines.record());
        lines.record().setInteger(u"POSTAVKADOKUMENTA", lineNo);
        EXPECT_EQ(lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        opened_.push_back(&lines);
    }

    // The stored lines of a document with a product (a reserved new line has none).
    std::vector<platform::data::Record> storedLines(const SetDocument& document)
    {
        std::vector<platform::data::Record> out;
        for (platform::data::Record& r : storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, document))
            if (!r.text(u"EAN").trimmed().isEmpty())
                out.push_back(std::move(r));
        return out;
    }

    std::int64_t count(const char* sql) { return sqlRows(QString::fromUtf8(sql)).value(0).toLongLong(); }

    static platform::Decimal state(platform::ui::FormController& f, const char* name)
    {
        return platform::Decimal::numericValue(f.state().value(QString::fromUtf8(name)).toString().toStdString());
    }

    shell::Globals saved_;
    platform::ui::Response answer_ = platform::ui::Response::None;
    std::vector<platform::data::FileAccess*> opened_;
};

}  // namespace testsupport
