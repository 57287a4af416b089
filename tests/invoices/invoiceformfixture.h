#pragma once
// The fixture of the invoice header form and the deletions: warehouse 1 closed to a
// date, warehouse 2 open; invoices of kind 51 with lines from delivery notes of both
// warehouses (and service lines), their RACDOB links and the notes marked invoiced; the
// settings file of the window context.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "invoices/invoicepassword.h"
#include "invoices/invoicerecords.h"
#include "support/documenttest.h"

namespace invoicetest {

using platform::DayNumber;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

inline const DayNumber kToday = platform::today();
inline const DayNumber kClosedTo = kToday - 30;  // warehouse 1's turnover is closed up to here

// A delivery note of sales type "V", mark "I".
struct Note {
    std::uint16_t unit = 1;
    std::uint16_t kind = 31;
    std::int32_t number = 1;
};

class InvoiceFormTest : public testsupport::DocumentWindowTest {
protected:
    InvoiceFormTest()
    {
        shell::Globals& g = shell::globals();
        g.DOVOLJENOSPREMINJANJE = 0;
        g.Stevilcenje = "C";
        g.Prostor = "TRG1";
        g.Naprava = "BLAG1";
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")},
                         {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{100}}, {u"NAZIV", QStringLiteral("Kovač d.o.o.")},
                         {u"MATICNASTEVILKA", QStringLiteral("1234567000")}});
    }

    // The open form's field of `use`.
    int at(const char* use) { return form().fieldIndex(QString::fromUtf8(use)); }

    static invoices::InvoiceId invoice(std::int32_t number) { return {QStringLiteral("V"), QStringLiteral("F"), 51, number}; }

    // An invoice header of kind 51 with the fields given over the usual ones.
    void addInvoice(std::int32_t number, std::uint16_t unit, DayNumber date,
                    std::initializer_list<std::pair<const char16_t*, platform::data::Value>> more = {})
    {
        platform::data::DataContext other(env_);
        auto& f = *other.file(u"RACUNI");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        auto& r = f.record();
        r.clear();
        invoice(number).setInto(r);
        r.setInteger(u"ENOTA", unit);
        r.setDay(u"DATUMDOKUMENTA", date);
        r.setDay(u"DATUMSTORITVE", date);
        r.setDay(u"DATUMVALUTE", date + 8);
        r.setInteger(u"PARTNER", 100);
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        r.setText(u"NACINPLACILA", QStringLiteral("B"));
        r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        r.setText(u"OZNAKAPOSLOVNIPROSTOR", QStringLiteral("P1"));
        r.setText(u"OZNAKANAPRAVE", QStringLiteral("N1"));
        r.setText(u"REGKAMIONA", QStringLiteral("PG-1"));
        r.setText(u"REGPRIKLOPNIKA", QString::number(date));
        r.setInteger(u"URADOKUMENTA", 3600001);
        r.setDecimal(u"PREDPLACILO", *platform::Decimal::parse("50"));
        for (const auto& [name, v] : more)
            ASSERT_TRUE(r.set(QStringView(name), v));
        ASSERT_EQ(f.add(), platform::data::Status::Ok);
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // A delivery note marked invoiced (or not).
    void addNote(const Note& n, std::int64_t invoiced = 1)
    {
        add(u"DOKUMENT", fieldsOf(testsupport::NoteHeader{.id = n.unit * 100000 + n.kind * 1000 + n.number,
                                                          .unit = n.unit,
                                                          .kind = n.kind,
                                                          .number = n.number,
                                                          .date = kToday - 2,
                                                          .partner = 100,
                                                          .transferred = int(invoiced)}));
    }

    void addLink(std::int32_t invoiceNumber, const Note& n)
    {
        add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{.invoiceNumber = invoiceNumber,
                                                             .noteKind = n.kind,
                                                             .noteNumber = n.number,
                                                             .noteUnit = n.unit,
                                                             .noteDate = kToday - 2}));
    }

    // A line of the invoice from line `sourceLine` of note `n`.
    void addNoteLine(std::int32_t invoiceNumber, std::int64_t line, const Note& n, std::int64_t sourceLine)
    {
        add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.number = invoiceNumber,
                                                           .position = int(line),
                                                           .unit = n.unit,
                                                           .name = QStringLiteral("Izdelek %1").arg(line),
                                                           .goodsOrService = QStringLiteral("B"),
                                                           .source = {"I", n.kind, n.number, int(sourceLine), n.unit}}));
    }

    // A service line: its source is the invoice itself.
    void addServiceLine(std::int32_t invoiceNumber, std::int64_t line, std::uint16_t unit = 1)
    {
        add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.number = invoiceNumber,
                                                           .position = int(line),
                                                           .unit = unit,
                                                           .name = QStringLiteral("Storitev %1").arg(line),
                                                           .goodsOrService = QStringLiteral("S"),
                                                           .source = {"F", 51, invoiceNumber, int(line), unit}}));
    }

    // Invoice `number` of warehouse 1 made of notes `a` and `b`, each stored marked
    // invoiced and linked to it, with lines in `order`: 'a' or 'b' a line of that note
    // (numbered per note), 's' a service line.
    void addInvoiceOfNotes(std::int32_t number, const Note& a, const Note& b, const char* order)
    {
        addInvoice(number, 1, kToday);
        for (const Note& n : {a, b}) {
            addNote(n);
            addLink(number, n);
        }
        std::int64_t line = 0, fromA = 0, fromB = 0;
        for (const char* p = order; *p; ++p) {
            ++line;
            if (*p == 's')
                addServiceLine(number, line);
            else
                addNoteLine(number, line, *p == 'a' ? a : b, *p == 'a' ? ++fromA : ++fromB);
        }
    }

    // What the deletions touch, as any SQLite tool reads it: headers, lines, links and
    // the notes' marks.
    QStringList headers() { return sqlRows(QStringLiteral("SELECT stevilkadokumenta FROM racuni ORDER BY 1")); }
    QStringList lines(std::int32_t invoiceNumber)
    {
        return sqlRows(QStringLiteral("SELECT postavkadokumenta FROM racprome WHERE stevilkadokumenta = %1 ORDER BY 1")
                           .arg(invoiceNumber));
    }
    QStringList links()
    {
        return sqlRows(QStringLiteral("SELECT racstevilkadokumenta || ':' || enota || '/' || stevilkadokumenta FROM "
                                      "racdob ORDER BY 1"));
    }
    QStringList marks()
    {
        return sqlRows(QStringLiteral("SELECT enota || '/' || vrstaprometa || '/' || stevilkadokumenta || '=' || "
                                      "prenosnaracun FROM dokument ORDER BY 1"));
    }

    // The password window open in `context`: a new one whose entry is empty and masked;
    // `typed` goes in and "Potrdi" is pressed (nothing typed: "Prekliči").
    static void answerPassword(const WindowContext& context, const char* typed)
    {
        auto* d = invoices::VnosGeslaUpdateRacunaDialog::openFor(context);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->entry()->text().isEmpty());
        EXPECT_EQ(d->entry()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->entry()->maxLength(), 10);
        if (typed) {
            d->entry()->setText(QString::fromUtf8(typed));
            d->okButton()->click();
        } else {
            d->cancelButton()->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(invoices::VnosGeslaUpdateRacunaDialog::openFor(context));
    }

    std::vector<QString> messageTexts() const
    {
        std::vector<QString> out;
        for (const auto& m : messages_.shown())
            out.push_back(m.text);
        return out;
    }

    Response answer_ = Response::None;  // what the form under test answered its caller
};

}  // namespace invoicetest
