/*
 * Fills a test database with a small set of master data and lets each test add just the invoices
 * it needs. The constructor sets the globals and stores warehouses, kinds and customers;
 * invoice(), line() and link() then store headers, lines and delivery-note links, which belong
 * together only through equal kind and number. openInvoices() opens a list over that data from the
 * values listValues() builds, and numbers() reads back what its page shows. Rows are best stored
 * before the list is opened, since opening it already positions it on the first page.
 */
#pragma once
// The fixture of the invoice windows: invoice kinds of mark "F" in both sales types (51,
// 50, a hidden one), two warehouses, customers (a VAT payer, one who is not, e-invoice
// customers with SIFRAKIS 1 and 7), invoices with their lines and delivery-note links;
// the settings file of the window context, and the header form as a recording stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QVariantMap>

#include "invoices/invoicelist.h"
#include "support/documenttest.h"
#include "support/openwindow.h"

namespace invoicetest {

using platform::Decimal;
using platform::data::Value;
using testsupport::d;
using testsupport::texts;

// Fixed days instead of today, so expected texts and sort orders do not change with the day of the
// run. The second is one day later and serves as a print date for InvoiceSpec::printed.
inline const platform::DayNumber kDay = platform::dayFromCivil(2026, 4, 15);
inline const platform::DayNumber kPrinted = platform::dayFromCivil(2026, 4, 16);

class InvoiceTest : public testsupport::DocumentWindowTest {
protected:
    InvoiceTest()
    {
        // The globals are shared by the whole process. GoogleTest builds a new fixture object for
        // each test, so these values are set again even if an earlier test changed them.
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.VRSTAPROMERACUNVP = 51;
        g.DOVOLJENOSPREMINJANJE = 0;

        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")},
                         {u"TIP", QStringLiteral("M")}});
        // Number 51 is stored under "V" and again under "M" below: a kind is identified by sales
        // type, mark and number together, and a list that ignored the sales type would mix the
        // two.
        kind("V", "F", 51, "Računi iz dobavnic");
        kind("V", "F", 50, "Storitveni računi");
        // The last argument sets the hidden flag, which is 0 for the other kinds.
        kind("V", "F", 52, "Skriti", 1);
        // The delivery-note kind that line() names as the source of its lines.
        kind("V", "I", 31, "Izdaja");
        kind("M", "F", 51, "Računi MP");

        // Customer 100 is the default in InvoiceSpec, so an invoice that names no customer belongs
        // to a VAT payer without e-invoices.
        partner(100, "Kupec Prvi", "D", 0);
        partner(200, "Kupec e-račun", "D", 1);
        partner(300, "Kupec Neplačnik", "N", 0);
        partner(400, "Kupec e-račun 7", "D", 7);
    }
    void kind(const char* sales, const char* mark, int number, const char* description, int hidden = 0)
    {
        // The description arrives as UTF-8 bytes and must be decoded as such, or letters like "č"
        // would be garbled. The title is the same for every kind, the delivery-note kind included.
        add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.sales = sales,
                                                            .mark = mark,
                                                            .kind = number,
                                                            .description = QString::fromUtf8(description),
                                                            .title = QStringLiteral("RAČUN"),
                                                            .hidden = hidden}));
    }

    // Defaults describe an ordinary unprinted invoice, so a test names just what differs, as in
    // {.number = 2, .printed = kPrinted}. Designated initialisers must follow the order of
    // declaration, so moving a field can break the tests that use them.
    struct InvoiceSpec {
        const char* sales = "V";
        int unit = 1;
        int kind = 51;
        int number = 1;
        int partner = 100;
        // With 0 the print date is stored as 0, which stands for no date.
        platform::DayNumber printed = 0;
        const char* payment = "B";
        const char* zoi = "";
        const char* eor = "";
        int copy = 0;
        const char* prepayment = "0";
    };
    void invoice(const InvoiceSpec& i)
    {
        // Issue and service date are both 15 April 2026 and the due date is 8 days later, 23
        // April. No lines are stored, so the invoice has no value until line() is called with the
        // same kind and number.
        add(u"RACUNI", fieldsOf(testsupport::InvoiceHeader{.sales = i.sales,
                                                           .kind = i.kind,
                                                           .number = i.number,
                                                           .unit = i.unit,
                                                           .date = kDay,
                                                           .service = kDay,
                                                           .due = kDay + 8,
                                                           .partner = i.partner,
                                                           .payment = i.payment,
                                                           .zoi = i.zoi,
                                                           .eor = i.eor,
                                                           .prepayment = i.prepayment,
                                                           .more = {{u"DATUMIZPISADOKUMENTA", std::int64_t{i.printed}},
                                                                    {u"STEVKOPIJA", std::int64_t{i.copy}}}}));
    }

    // A line of invoice (V, F, kind, number).
    void line(int kind, int number, int position, const char* quantity, const char* price, const char* discount = "0",
              const char* rate = "22", const char* reverseRate = "0")
    {
        add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.kind = kind,
                                                           .number = number,
                                                           .position = position,
                                                           .ean = QStringLiteral("P%1").arg(position),
                                                           .name = QStringLiteral("Izdelek %1").arg(position),
                                                           .quantity = quantity,
                                                           .price = price,
                                                           .discount = discount,
                                                           .rate = rate,
                                                           .reverseRate = reverseRate,
                                                           .source = {"I", 31, number * 100 + position, position, 1}}));
    }

    // The link of invoice (V, F, kind, number) to note (V, unit, I, 31, note), whose
    // header is stored too.
    void link(int kind, int number, int note, const char* issuedBy)
    {
        // The link and the header below must carry the same note number, as it is what joins them.
        add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{.invoiceKind = kind,
                                                             .invoiceNumber = number,
                                                             .noteNumber = note,
                                                             .noteDate = kDay}));
        // `note` serves as both id and number, and each call adds a header, so every link in a
        // test needs a note number of its own. The note is stored as already transferred to an
        // invoice, as it would be once an invoice had been made from it.
        add(u"DOKUMENT", fieldsOf(testsupport::NoteHeader{.id = note,
                                                          .number = note,
                                                          .transferred = 1,
                                                          .more = {{u"IZDAL", QString::fromUtf8(issuedBy)}}}));
    }

    // The values a list is started with.
    static QVariantMap listValues(const char* sales, int kind, int unit)
    {
        // Going through DocumentContext leaves the names of the values to copyInto(), so the tests
        // need not repeat them. The mark is always "F"; only sales type, kind and warehouse vary.
        shell::DocumentContext c{QString::fromUtf8(sales), QStringLiteral("F"), std::uint16_t(kind), QString(),
                                 std::uint16_t(unit)};
        QVariantMap values;
        c.copyInto(values);
        return values;
    }

    // A list opened headless in a context of its own with `values`.
    using OpenList = testsupport::OpenWindow<invoices::InvoiceList>;
    OpenList openInvoices(invoices::InvoiceListKind kind, const QVariantMap& values)
    {
        OpenList o;
        // The context is held by pointer, so the reference given to the list stays good when `o`
        // is returned.
        o.context = std::make_unique<platform::ui::WindowContext>(env_, QStringLiteral("list"));
        // Values and settings are put in place before the list is created, so that they are there
        // from its construction on.
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<invoices::InvoiceList>(*o.context, kind);
        EXPECT_TRUE(o.list->open());
        // Without a visible window the number of rows is set by hand, and before home(), so that
        // the first page is read with 10 rows.
        o.list->invoices().setPageSize(10);
        o.list->invoices().home();
        return o;
    }

    // The numbers of the invoices on the page.
    static std::vector<int> numbers(platform::ui::ListController& list, const char16_t* field = u"STEVILKADOKUMENTA")
    {
        std::vector<int> out;
        // Only the loaded page is read: with 12 matching invoices the result holds 10 numbers, in
        // the order of the list. An empty page gives an empty vector. Another integer column can
        // be read by passing its name as `field`.
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(field)));
        return out;
    }
};

}  // namespace invoicetest
