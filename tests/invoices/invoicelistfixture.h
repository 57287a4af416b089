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
#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace invoicetest {

using platform::Decimal;
using platform::data::Value;

inline Decimal d(const char* text) { return Decimal::parse(text).value_or(Decimal()); }

inline std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

inline const platform::DayNumber kDay = platform::dayFromCivil(2026, 4, 15);
inline const platform::DayNumber kPrinted = platform::dayFromCivil(2026, 4, 16);

class InvoiceTest : public testsupport::WindowTest {
protected:
    InvoiceTest()
    {
        context_.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        shell::Globals& g = shell::globals();
        saved_ = g;
        g.OSNOVNAENOTA = 1;
        g.VRSTAPROMERACUNVP = 51;
        g.DOVOLJENOSPREMINJANJE = 0;

        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")},
                         {u"TIP", QStringLiteral("M")}});
        kind("V", "F", 51, "Računi iz dobavnic");
        kind("V", "F", 50, "Storitveni računi");
        kind("V", "F", 52, "Skriti", 1);
        kind("V", "I", 31, "Izdaja");
        kind("M", "F", 51, "Računi MP");

        partner(100, "Kupec Prvi", "D", 0);
        partner(200, "Kupec e-račun", "D", 1);
        partner(300, "Kupec Neplačnik", "N", 0);
        partner(400, "Kupec e-račun 7", "D", 7);
    }
    ~InvoiceTest() override
    {
        shell::globals() = saved_;
        for (auto it = installedHere_.rbegin(); it != installedHere_.rend(); ++it)
            shell::installWindowProcedure(it->first, it->second);
    }

    QString ini() const { return folder_.file(QStringLiteral("kal.ini")); }

    void kind(const char* sales, const char* mark, int number, const char* description, int hidden = 0)
    {
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QString::fromUtf8(sales)},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                          {u"VRSTAPROMETA", std::int64_t{number}},
                          {u"OPISPROMETA", QString::fromUtf8(description)},
                          {u"NAZIVDOKUMENTA", QStringLiteral("RAČUN")},
                          {u"NEPOKAZI", std::int64_t{hidden}}});
    }

    void partner(int code, const char* name, const char* vat, int eInvoices)
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}},
                         {u"NAZIV", QString::fromUtf8(name)},
                         {u"DDV", QString::fromUtf8(vat)},
                         {u"SIFRAKIS", std::int64_t{eInvoices}}});
    }

    struct InvoiceSpec {
        const char* sales = "V";
        int unit = 1;
        int kind = 51;
        int number = 1;
        int partner = 100;
        platform::DayNumber printed = 0;
        const char* payment = "B";
        const char* zoi = "";
        const char* eor = "";
        int copy = 0;
        const char* prepayment = "0";
    };
    void invoice(const InvoiceSpec& i)
    {
        add(u"RACUNI", {{u"VRSTAPRODAJE", QString::fromUtf8(i.sales)},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{i.kind}},
                        {u"STEVILKADOKUMENTA", std::int64_t{i.number}},
                        {u"ENOTA", std::int64_t{i.unit}},
                        {u"DATUMDOKUMENTA", std::int64_t{kDay}},
                        {u"DATUMVALUTE", std::int64_t{kDay + 8}},
                        {u"DATUMSTORITVE", std::int64_t{kDay}},
                        {u"PARTNER", std::int64_t{i.partner}},
                        {u"NACINPLACILA", QString::fromUtf8(i.payment)},
                        {u"DATUMIZPISADOKUMENTA", std::int64_t{i.printed}},
                        {u"ZOI", QString::fromUtf8(i.zoi)},
                        {u"EOR", QString::fromUtf8(i.eor)},
                        {u"STEVKOPIJA", std::int64_t{i.copy}},
                        {u"PREDPLACILO", d(i.prepayment)}});
    }

    // A line of invoice (V, F, kind, number).
    void line(int kind, int number, int position, const char* quantity, const char* price, const char* discount = "0",
              const char* rate = "22", const char* reverseRate = "0")
    {
        add(u"RACPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"ENOTA", std::int64_t{1}},
                          {u"NAZIV", QStringLiteral("Izdelek %1").arg(position)},
                          {u"EAN", QStringLiteral("P%1").arg(position)},
                          {u"KOLICINA", d(quantity)},
                          {u"PRODAJNACENABREZDDV", d(price)},
                          {u"POPUSTIRABATI", d(discount)},
                          {u"STOPNJADDV", d(rate)},
                          {u"STOPNJADDVOBR", d(reverseRate)},
                          {u"VHODOZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VHODVRSTAPROMETA", std::int64_t{31}},
                          {u"VHODSTEVILKADOKUMENTA", std::int64_t{number * 100 + position}},
                          {u"VHODENOTA", std::int64_t{1}},
                          {u"VHODPOSTAVKADOKUMENTA", std::int64_t{position}}});
    }

    // The link of invoice (V, F, kind, number) to note (V, unit, I, 31, note), whose
    // header is stored too.
    void link(int kind, int number, int note, const char* issuedBy)
    {
        add(u"RACDOB", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"RACVRSTAPROMETA", std::int64_t{kind}},
                        {u"RACSTEVILKADOKUMENTA", std::int64_t{number}},
                        {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                        {u"VRSTAPROMETA", std::int64_t{31}},
                        {u"STEVILKADOKUMENTA", std::int64_t{note}},
                        {u"ENOTA", std::int64_t{1}},
                        {u"DATUMDOKUMENTA", std::int64_t{kDay}}});
        add(u"DOKUMENT", {{u"ID", std::int64_t{note}},
                          {u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{31}},
                          {u"STEVILKADOKUMENTA", std::int64_t{note}},
                          {u"IZDAL", QString::fromUtf8(issuedBy)},
                          {u"PRENOSNARACUN", std::int64_t{1}}});
    }

    // The values a list is started with.
    static QVariantMap listValues(const char* sales, int kind, int unit)
    {
        shell::DocumentContext c{QString::fromUtf8(sales), QStringLiteral("F"), std::uint16_t(kind), QString(),
                                 std::uint16_t(unit)};
        QVariantMap values;
        c.copyInto(values);
        return values;
    }

    // A list opened headless in a context of its own with `values`.
    struct OpenList {
        std::unique_ptr<platform::ui::WindowContext> context;
        std::unique_ptr<invoices::InvoiceList> list;
        invoices::InvoiceList* operator->() { return list.get(); }
        invoices::InvoiceList& operator*() { return *list; }
    };
    OpenList openInvoices(invoices::InvoiceListKind kind, const QVariantMap& values)
    {
        OpenList o;
        o.context = std::make_unique<platform::ui::WindowContext>(env_, QStringLiteral("list"));
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<invoices::InvoiceList>(*o.context, kind);
        EXPECT_TRUE(o.list->open());
        o.list->invoices().setPageSize(10);
        o.list->invoices().home();
        return o;
    }

    // The numbers of the invoices on the page.
    static std::vector<int> numbers(platform::ui::ListController& list, const char16_t* field = u"STEVILKADOKUMENTA")
    {
        std::vector<int> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(field)));
        return out;
    }

    // No window under a name until the test ends.
    void uninstall(const QString& name)
    {
        const platform::ui::WindowProcedure* before = shell::windowProcedure(name);
        installedHere_.emplace_back(name, before ? *before : platform::ui::WindowProcedure{});
        shell::installWindowProcedure(name, {});
    }

    std::vector<std::pair<QString, platform::ui::WindowProcedure>> installedHere_;
    shell::Globals saved_;
};

}  // namespace invoicetest
