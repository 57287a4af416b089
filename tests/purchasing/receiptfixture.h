/*
 * Gives tests of the receipt windows a small set of master data and the helpers to work on it. The
 * constructor sets the globals and writes warehouses, kinds, partners and representatives; a test
 * then adds documents with receipt() and line(), which are tied only by equal key fields.
 * openReceipts() starts a list from the map that listValues() builds and moves it to its end, so
 * records should be added before it; numbers() reads back the rows. install() puts a CalledWindow
 * in place of a window called by name, and messageTexts() returns the messages shown.
 */
#pragma once
// The fixture of the goods-receipt windows: receipt kinds of mark "N" (11, 12, 14, 16
// raise stock, 13 lowers it, 19 hidden) and an issue kind; warehouse 1 (type V) closed
// to a date and warehouse 2 (type M) open; suppliers with payment days;
// representatives 1 and 2; notes of kind 11; receipts with lines, empty ones and a
// transferred one; the settings file of the window context and a monthly closing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QVariantMap>

#include "platform/core/decimal.h"
#include "purchasing/receiptlist.h"
#include "support/documenttest.h"
#include "support/lineformtest.h"
#include "support/openwindow.h"

// Texts in failures as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace receipttest {

using platform::Decimal;
using platform::data::Value;

// The four dates are ordered around the two closings: kMonthly (28 February), kBefore (15 March),
// kClosedTo (31 March), kAfter (15 April). kBefore is thus past the monthly closing yet inside the
// period closed for warehouse 1, so moving one date can change which closing a test meets.
inline const platform::DayNumber kClosedTo = platform::dayFromCivil(2026, 3, 31);
inline const platform::DayNumber kMonthly = platform::dayFromCivil(2026, 2, 28);
inline const platform::DayNumber kBefore = platform::dayFromCivil(2026, 3, 15);
inline const platform::DayNumber kAfter = platform::dayFromCivil(2026, 4, 15);

// The line tests' own: one function, whichever fixtures a unity batch brings together.
using testsupport::linevalues::D;

// A window called by name, as a stand-in that records its calls and answers at once.
struct CalledWindow {
    // Holds its own copy of the context's values, so later changes to the context do not alter a
    // recorded call.
    struct Call {
        platform::ui::Request request;
        QVariantMap values;
    };
    std::vector<Call> calls;
    // Read at the moment of each call, so a test can change it between two calls; left alone, the
    // caller hears that the window was cancelled.
    platform::ui::Response answer = platform::ui::Response::Cancelled;
};

class ReceiptTest : public testsupport::DocumentWindowTest {
protected:
    ReceiptTest()
    {
        // The reference makes these assignments reach the program's shared globals, not a copy, so
        // they are set again for each test's fixture object.
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.DatumZakljuceneMesecneObdelave = kMonthly;
        g.PodgrupaDobavitelj = 0;
        g.KALOSIFRA = 0;
        g.VRSTAPROMETALP = 0;
        g.Stevilcenje = QStringLiteral("C");

        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")},
                         {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        // No PROMETZAKLJUCENDODATUMA is written here, so kBefore, closed in warehouse 1, meets no
        // closing date in this one.
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        kind("N", 11, "+", "Prevzem");
        kind("N", 12, "+", "Otvoritev");
        kind("N", 13, "-", "Vračilo");
        kind("N", 14, "+", "Odkup");
        kind("N", 16, "+", "Prenos");
        kind("N", 19, "+", "Skrita", 1);
        kind("I", 31, "-", "Izdaja");
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{100}},
                         {u"NAZIV", QStringLiteral("Dobavitelj Prvi")},
                         {u"NASLOV", QStringLiteral("Cesta 1")},
                         {u"DNIVALUTE", std::int64_t{30}}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{200}},
                         {u"NAZIV", QStringLiteral("Dobavitelj Drugi")},
                         {u"NASLOV", QStringLiteral("Cesta 2")},
                         {u"DNIVALUTE", std::int64_t{8}}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{1}}, {u"IME", QStringLiteral("Ana Referent")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{2}}, {u"IME", QStringLiteral("Bor Referent")}});
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{11}},
                          {u"SIFRAOPOMBE", std::int64_t{3}},
                          {u"VRSTICA1", QStringLiteral("Prva vrstica")}});
    }
    void kind(const char* mark, int number, const char* sign, const char* description, int hidden = 0)
    {
        add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.sales = QStringLiteral("V"),
                                                            .mark = QString::fromUtf8(mark),
                                                            .kind = number,
                                                            .description = QString::fromUtf8(description),
                                                            .title = QStringLiteral("PREVZEM"),
                                                            .stockSign = QString::fromUtf8(sign),
                                                            .hidden = hidden}));
    }

    // The defaults make a complete header, so a test names just what it is about, as in
    // receipt({.number = 2, .partner = 200}); designated initialisers must keep the order of
    // declaration. Amounts are texts because D() makes the decimals from them.
    struct ReceiptSpec {
        const char* sales = "V";
        int unit = 1;
        const char* mark = "N";
        int kind = 11;
        int number = 1;
        platform::DayNumber date = kAfter;
        int partner = 100;
        const char* deliveryNote = "";
        const char* status = "";
        const char* discountAmount = "0";
        const char* discountPercent = "0";
        const char* costs1 = "0";
    };
    // Writes the header alone. The delivery note is dated one day before the receipt: the default
    // 15 April gives 14 April.
    void receipt(const ReceiptSpec& r)
    {
        add(u"DOKUMENT", {{u"ID", std::int64_t{++lastId_}},
                          {u"VRSTAPRODAJE", QString::fromUtf8(r.sales)},
                          {u"ENOTA", std::int64_t{r.unit}},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(r.mark)},
                          {u"VRSTAPROMETA", std::int64_t{r.kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{r.number}},
                          {u"DATUMDOKUMENTA", std::int64_t{r.date}},
                          {u"PARTNER", std::int64_t{r.partner}},
                          {u"REFERENT", std::int64_t{1}},
                          {u"STEVILKADOBAVNICE", QString::fromUtf8(r.deliveryNote)},
                          {u"DATUMDOBAVNICE", std::int64_t{r.date - 1}},
                          {u"STATUS", QString::fromUtf8(r.status)},
                          {u"POPUSTZNESEK", D(r.discountAmount)},
                          {u"POPUSTODSTOTEK", D(r.discountPercent)},
                          {u"STROSKI1", D(r.costs1)},
                          {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                          {u"STATUSPARTNERJA", QStringLiteral("D")}});
    }
    // A line of receipt (V, unit, N, kind, number).
    void line(int unit, int kind, int number, int position, const char* quantity, const char* price,
              const char* discount = "0", const char* rate = "22", const char* goods = "B")
    {
        // Sales type and mark are fixed, so a line belongs to a receipt that keeps "V" and "N"
        // from ReceiptSpec. Its date is kAfter whatever date the header has, and the name follows
        // from the position: 2 gives "Izdelek 2".
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"NAZIV", QStringLiteral("Izdelek %1").arg(position)},
                          {u"KOLICINA", D(quantity)},
                          {u"NABAVNACENA", D(price)},
                          {u"POPUSTIRABATI", D(discount)},
                          {u"STOPNJADDV", D(rate)},
                          {u"BLAGOALISTORITEV", QString::fromUtf8(goods)},
                          {u"DATUMDOKUMENTA", std::int64_t{kAfter}}});
    }

    // The values a list is started with.
    static QVariantMap listValues(int kind, int unit, const char* sales = "V")
    {
        // The sign handed over is "+" whatever kind is passed, 13 included, whose own record says
        // "-".
        shell::DocumentContext c{QString::fromUtf8(sales), QStringLiteral("N"), std::uint16_t(kind),
                                 QStringLiteral("+"), std::uint16_t(unit)};
        QVariantMap values;
        c.copyInto(values);
        return values;
    }

    using OpenList = testsupport::OpenWindow<purchasing::ReceiptList>;
    // In the fixture's data environment unless another is given.
    OpenList openReceipts(purchasing::ReceiptListKind kind, const QVariantMap& values,
                          platform::data::DataEnvironment* env = nullptr)
    {
        // The list is built on a reference to the context, so both live on the heap and travel
        // together: returning the pair moves the pointers while the context keeps its address.
        OpenList o;
        o.context = std::make_unique<platform::ui::WindowContext>(env ? *env : env_, QStringLiteral("list"));
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<purchasing::ReceiptList>(*o.context, kind);
        // An ASSERT cannot stand in a function that returns a value, so after a failed open() the
        // steps below still run.
        EXPECT_TRUE(o.list->open());
        o.list->receipts().setPageSize(10);
        o.list->receipts().end();
        return o;
    }

    static std::vector<int> numbers(platform::ui::ListController& list)
    {
        std::vector<int> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(u"STEVILKADOKUMENTA")));
        return out;
    }

    // The installed procedure refers to `window` itself, so the CalledWindow must live as long as
    // the procedure can be called.
    void install(const QString& name, CalledWindow& window)
    {
        uninstall(name);
        shell::installWindowProcedure(name, [&window](platform::ui::WindowContext& context,
                                                      platform::ui::Request request, platform::ui::Continuation done) {
            // Recorded before it is answered, because done() runs the caller's next steps at once
            // and these may call further windows; the calls so stand in the order they began. A
            // call without a continuation is recorded too.
            window.calls.push_back({request, context.values});
            if (done)
                done(window.answer);
        });
    }

    std::vector<QString> messageTexts() const
    {
        std::vector<QString> out;
        for (const auto& m : messages_.shown())
            out.push_back(m.text);
        return out;
    }

    // Raised before use, so the first receipt gets ID 1. One count runs over all units and kinds,
    // which keeps the IDs distinct even where receipt numbers repeat.
    int lastId_ = 0;
};

}  // namespace receipttest
