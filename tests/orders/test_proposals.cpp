// The ordering proposals: the list (every row, the quantity to order coloured above 0),
// the form (an insert refused, a delete, a change by another station refused), the
// print (the rows to order by catalogue mark, the empty notice, the selection's lines), and
// their transfer into one order (the number proposed, changed or taken; a refused row
// or a cancel leaving nothing; only order kinds).

#include <memory>
#include <optional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "orders/orderlist.h"
#include "orders/proposals.h"
#include "orders/proposaltransfer.h"
#include "platform/report/pagemodel.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listcontroller.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "support/waiting.h"
#include "transferfixture.h"

namespace test_proposals {

using namespace orders;
using namespace platform::report;
using ordertest::d;
using ordertest::kG1;
using ordertest::kG3;
using ordertest::kG4;
using platform::ui::Continuation;
using platform::ui::ListAction;
using platform::ui::Request;
using platform::ui::Response;
using platform::data::Value;

class ProposalTest : public ordertest::TransferTest {
protected:
    ProposalTest()
    {
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Firma d.o.o.";
        g.TelefonFirme1 = "01 100 20 30";
        g.TelefonFirme2 = "041 100 200";
        g.TelefaksFirme = "01 100 20 31";
        g.EmailFirme = "info@firma.si";
        g.SpletFirme = "www.firma.si";
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
        // 2.5 to order, 0, −2, a second row of G1, a row of warehouse 2, an unknown product.
        row(kG1, "KAT-B", 1, "2.5");
        row(ordertest::kG2, "KAT-A", 1, "0");
        row(kG3, "KAT-D", 1, "-2");
        row(kG1, "KAT-B", 1, "1");
        row(kG4, "KAT-C", 2, "3");
        row("9990000000001", "KAT-E", 1, "4");
    }
    void row(const char* ean, const char* catalogue, int unit, const char* toOrder)
    {
        add(u"NAROC", {{u"EAN", QString::fromUtf8(ean)},
                       {u"KATALOG", QString::fromUtf8(catalogue)},
                       {u"ENOTA", std::int64_t{unit}},
                       {u"ZANAROCITI", d(toOrder)},
                       {u"ZALOGA", d("7")}});
    }
    ProposalTransfer choices(std::int32_t number = 3) const
    {
        return {.enota = 1,
                .vrstaProdaje = QStringLiteral("V"),
                .kind = 41,
                .referent = 5,
                .date = today_,
                .partner = 20,
                .number = number};
    }
    PageModel pages(const ProposalPrintCriteria& criteria = {})
    {
        ReportRun run(context_, {}, izpisNarocanje(criteria));
        PageModel shown;
        run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            shown = p;
            done(Response::Completed);
        });
        run.start();
        EXPECT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
        return shown;
    }
    // An order's lines: "line:code:quantity:price".
    std::vector<QString> orderLines(int number)
    {
        std::vector<QString> out;
        for (const auto& l : storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5,
                                         [&](platform::data::Record& r) { orderCall(number).order.setInto(r); }))
            out.push_back(QStringLiteral("%1:%2:%3:%4")
                              .arg(l.integer(u"POSTAVKADOKUMENTA"))
                              .arg(l.text(u"EAN").trimmed())
                              .arg(QString::fromStdString(l.decimal(u"KOLICINA").toString()))
                              .arg(QString::fromStdString(l.decimal(u"NABAVNACENA").toString())));
        return out;
    }
};

TEST_F(ProposalTest, TheListShowsEveryRowAndColoursQuantitiesToOrderAboveZero)
{
    auto list = openList(browseNarocanjeList());
    EXPECT_EQ(list->rowCount(), 6);
    const auto& colours = browseNarocanjeList().columns[2].colours;
    const QColor yellow(255, 255, 164);
    std::vector<bool> coloured;
    for (int i = 0; i < list->rowCount(); ++i)
        coloured.push_back(colours(list->rowRecord(i)).background == yellow);
    EXPECT_EQ(coloured, (std::vector<bool>{true, false, false, true, true, true}));
    list->close();
}

TEST_F(ProposalTest, TheFormRefusesAnInsertDeletesAfterTheQuestionAndKeepsAnotherStationsChange)
{
    auto list = openList(browseNarocanjeList());
    Response answer = Response::None;
    list->trigger(ListAction::Insert, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("This form cannot be used to insert a record"));
    EXPECT_EQ(recordCount(u"NAROC"), 6);

    // A change while another station changes the row: the data layer refuses it.
    list->highlight(0);
    list->trigger(ListAction::Change, [&](Response r) { answer = r; });
    ASSERT_TRUE(anyFormOpen());
    readFile(u"NAROC", [](platform::data::FileAccess& f) {
        EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
        EXPECT_EQ(f.next(), platform::data::Status::Ok);  // the first row, as highlighted
        f.record().setDecimal(u"ZALOGA", d("99"));
        EXPECT_EQ(f.update(), platform::data::Status::Ok);
        return 0;
    });
    messages_.clear();
    ASSERT_TRUE(enter(form(), "NAROC:VARNOSTNA", Value(d("5"))));
    form().ok();
    EXPECT_FALSE(messages_.shown().empty());
    if (anyFormOpen())
        form().cancel();

    list->highlight(1);
    messages_.clear();
    messages_.answer(1);  // the confirmation: Yes
    list->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(recordCount(u"NAROC"), 5);
    list->close();
}

TEST_F(ProposalTest, ThePrintListsTheRowsToOrderByCatalogueMarkWithBlankCriteria)
{
    const PageModel p = pages();
    std::vector<QString> printed;
    for (const PlacedText& t : p.texts())
        if (t.text.trimmed().startsWith(u"KAT-"))
            printed.push_back(t.text.trimmed());
    // KAT-A (0) left out; −2 printed; both KAT-B rows.
    EXPECT_EQ(printed, (std::vector<QString>{"KAT-B", "KAT-B", "KAT-C", "KAT-D", "KAT-E"}));
    EXPECT_TRUE(p.find(QStringLiteral("Nastavitev izpisa:")).has_value());
    EXPECT_TRUE(p.find(QStringLiteral("1 od 1")).has_value());
    // No selection handed: the two lines' words with nothing after them.
    EXPECT_TRUE(p.find(QStringLiteral("Od izdelka:  do izdelka: ")).has_value());
    EXPECT_TRUE(p.find(QStringLiteral("Od datuma :  do datuma: ")).has_value());
    // A selection handed is printed, a date of 0 blank; the rows are not filtered by it.
    const PageModel selected = pages({.title = QStringLiteral("Izbor"),
                                      .fromCatalogue = QStringLiteral("KAT-B   "),
                                      .toCatalogue = QStringLiteral("KAT-C"),
                                      .fromDate = platform::dayFromCivil(2026, 5, 4)});
    EXPECT_TRUE(selected.find(QStringLiteral("Od izdelka: KAT-B do izdelka: KAT-C")).has_value());
    EXPECT_TRUE(selected.find(QStringLiteral("Od datuma : 04.05.2026 do datuma: ")).has_value());
    EXPECT_TRUE(selected.find(QStringLiteral("KAT-E")).has_value());
    // To order with a decimal point, stock with a decimal comma.
    EXPECT_TRUE(p.find(QStringLiteral("2.500")).has_value());
    EXPECT_TRUE(p.find(QStringLiteral("7,000")).has_value());
    // The firm's lines over every page.
    EXPECT_TRUE(p.find(QStringLiteral("Telefoni 01 100 20 30, 041 100 200, faks 01 100 20 31")).has_value());
    EXPECT_TRUE(p.find(QStringLiteral("E-naslov: info@firma.si Internet : www.firma.si")).has_value());

    runSql("DELETE FROM naroc");
    messages_.clear();
    (void)pages();
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().text, kEmptyReportText.toString());
}

TEST_F(ProposalTest, TheRowsToOrderBecomeOneOrderUnderTheNumberShown)
{
    ProposalTransferWindow w(context_);
    shell::globals().OSNOVNAENOTA = 1;
    w.open();
    EXPECT_EQ(w.choices().enota, 1);
    EXPECT_EQ(w.choices().date, today_);
    w.setKind(41);
    EXPECT_EQ(w.choices().number, 4);  // orders 1 to 3 exist
    EXPECT_EQ(w.lineNumber(), 1);
    w.setKind(31);  // an issue kind is no order kind
    EXPECT_TRUE(w.kindDescription().isEmpty());
    w.setPartner(20);
    EXPECT_FALSE(w.proceed());
    w.setKind(41);
    w.setNumber(9);  // changed freely
    const auto c = w.proceed();
    ASSERT_TRUE(c);

    const ProposalTransferResult r = transferProposals(context_.data(), *c);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.lines, 4);
    // Rows of every warehouse, by code then warehouse; the unknown product: code and quantity.
    EXPECT_EQ(orderLines(9),
              (std::vector<QString>{"1:" + QString(kG1) + ":2.500:10.000000", "2:" + QString(kG1) + ":1.000:10.000000",
                                    "3:" + QString(kG4) + ":3.000:10.000000", "4:9990000000001:4.000:0.000000"}));
    // No costs on the lines: the order list's sum is quantity × price once.
    EXPECT_EQ(storedOrderTotals(context_.data(), {QStringLiteral("V"), 1, QStringLiteral("L"), 41, 9}).sum, d("65.00"));
    EXPECT_EQ(recordCount(u"NAROC"), 6);
}

// "Prenesi [F7]" stops only for a missing warehouse or kind: a beep and the focus to the
// empty one (the warehouse first), no message. Supplier, date and number are taken as
// shown: supplier 0 and tomorrow are written, and a number of 0 takes the next one.
TEST_F(ProposalTest, OnlyAMissingWarehouseOrKindStopsTheTransfer)
{
    using Named = ProposalTransferWindow::Named;
    shell::globals().OSNOVNAENOTA = 1;
    ProposalTransferWindow w(context_);
    w.open();
    w.setKind(31);  // no order kind: none
    messages_.clear();
    EXPECT_EQ(w.missing(), Named::Kind);
    EXPECT_FALSE(w.proceed());
    w.setWarehouse(0);
    EXPECT_EQ(w.missing(), Named::Warehouse);  // both empty: the warehouse
    EXPECT_FALSE(w.proceed());
    w.setKind(41);
    EXPECT_EQ(w.missing(), Named::Warehouse);
    EXPECT_FALSE(w.proceed());
    EXPECT_TRUE(messages_.shown().empty());

    // The warehouse type in this window's words.
    w.setWarehouse(2);
    EXPECT_EQ(w.warehouseType(), QStringLiteral("PRODAJA NA DROBNO"));
    w.setWarehouse(1);
    EXPECT_EQ(w.warehouseType(), QStringLiteral("VELEPRODAJA"));
    w.setPartner(0);
    w.setDate(today_ + 1);
    w.setNumber(0);
    EXPECT_FALSE(w.missing());
    const auto c = w.proceed();
    ASSERT_TRUE(c);
    EXPECT_TRUE(messages_.shown().empty());
    const ProposalTransferResult r = transferProposals(context_.data(), *c);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT partner || ':' || datumdokumenta FROM dokument "
                                     "WHERE oznakadokumenta = 'L' AND stevilkadokumenta = 4")),
              QStringList{QStringLiteral("0:%1").arg(today_ + 1)});
    EXPECT_EQ(orderLines(4).size(), 4u);
    EXPECT_TRUE(orderLines(0).empty());
}

// In the window: the user arriving on "Prenesi [F7]" (Tab, a click) with the kind or the
// warehouse empty gets the focus on the empty one's name before anything is pressed; F7,
// which presses it without the focus, is checked at its press; nothing is written.
TEST_F(ProposalTest, ArrivingOnPrenesiWithoutAKindOrWarehouseTakesTheFocusToIt)
{
    shell::globals().OSNOVNAENOTA = 1;
    std::unique_ptr<QWidget> view(startOknoPrenosNarocil(context_));
    view->show();
    QApplication::setActiveWindow(view.get());
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    QPushButton* proceed = nullptr;
    for (auto* b : view->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Prenesi [F7]"))
            proceed = b;
    ASSERT_NE(proceed, nullptr);
    auto* kindName = view->findChild<QLineEdit*>(QStringLiteral("SFVRPROM:OPISPROMETA"));
    auto* warehouseName = view->findChild<QLineEdit*>(QStringLiteral("SFENOTE:NAZIV"));
    auto* warehouse = view->findChild<QLineEdit*>(shell::handover::EnotaVnos);
    auto* kind = view->findChild<QLineEdit*>(shell::handover::VrstaPrometa);
    ASSERT_TRUE(kindName && warehouseName && warehouse && kind);
    const auto clear = [&settle](QLineEdit* code) {
        code->setFocus(Qt::OtherFocusReason);
        code->clear();
        code->setModified(true);
        emit code->editingFinished();
        settle();
    };
    clear(kind);  // a kind kept from an earlier transfer goes
    const QStringList orders = sqlRows(QStringLiteral("SELECT COUNT(*) FROM dokument"));
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        SCOPED_TRACE(int(reason));
        warehouse->setFocus(Qt::OtherFocusReason);
        settle();
        proceed->setFocus(reason);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), kindName);
    }
    // F7 presses the button a moment later without giving it the focus: the press checks.
    warehouse->setFocus(Qt::OtherFocusReason);
    settle();
    bool pressed = false;
    QObject::connect(proceed, &QPushButton::clicked, [&pressed] { pressed = true; });
    QTest::keyClick(warehouse, Qt::Key_F7);
    ASSERT_TRUE(testsupport::waitFor([&pressed] { return pressed; }));
    EXPECT_EQ(QApplication::focusWidget(), kindName);
    // Without the warehouse the focus goes to its name first.
    clear(warehouse);
    proceed->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), warehouseName);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT COUNT(*) FROM dokument")), orders);
}

// The warehouse, kind, author and partner by their names typed: one that starts with the
// text gives its code, several open the field's picker on the first, none gives no code.
TEST_F(ProposalTest, ANameTypedFindsItsRecordAndSeveralOpenThePickerOnTheFirst)
{
    using Named = ProposalTransferWindow::Named;
    using platform::ui::TypedName;
    shell::globals().OSNOVNAENOTA = 1;
    int picked = 0;
    std::int64_t kindAtPick = 0;
    Continuation pickerDone;
    shell::installWindowProcedure(u"IzborVRPROMEFilter",
                                  [&](platform::ui::WindowContext& ctx, Request request, Continuation done) {
                                      EXPECT_EQ(request, Request::Select);
                                      ++picked;
                                      kindAtPick = ctx.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA");
                                      pickerDone = std::move(done);
                                  });
    const std::shared_ptr<void> uninstall(nullptr,
                                          [](void*) { shell::installWindowProcedure(u"IzborVRPROMEFilter", {}); });
    ProposalTransferWindow w(context_);
    w.open();

    EXPECT_EQ(w.typeName(Named::Warehouse, QStringLiteral("trg")), TypedName::Found);
    EXPECT_EQ(w.choices().enota, 2);
    EXPECT_EQ(w.warehouseName(), QStringLiteral("Trgovina"));
    EXPECT_EQ(w.typeName(Named::Warehouse, QStringLiteral("Zzz")), TypedName::NoMatch);
    EXPECT_EQ(w.choices().enota, 0);
    EXPECT_EQ(w.warehouseName(), QString());
    EXPECT_EQ(w.typeName(Named::Warehouse, QStringLiteral("glavno")), TypedName::Found);
    EXPECT_EQ(w.choices().enota, 1);

    EXPECT_EQ(w.typeName(Named::Author, QStringLiteral("ana")), TypedName::Found);
    EXPECT_EQ(w.choices().referent, 5);
    EXPECT_EQ(w.typeName(Named::Partner, QStringLiteral("Dobavitelj B")), TypedName::Found);
    EXPECT_EQ(w.choices().partner, 20);
    EXPECT_EQ(w.partnerName(), QStringLiteral("Dobavitelj B"));

    // Two order kinds start with "Naroč": the picker opens on the first.
    std::optional<Response> answered;
    EXPECT_EQ(w.typeName(Named::Kind, QString::fromUtf8("naroč"), [&](Response r) { answered = r; }),
              TypedName::Several);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(kindAtPick, 41);
    EXPECT_EQ(w.choices().kind, 41);
    ASSERT_FALSE(answered);
    platform::data::FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    kinds.record().setInteger(u"VRSTAPROMETA", 42);
    ASSERT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), platform::data::Status::Ok);
    pickerDone(Response::Completed);
    EXPECT_EQ(answered, Response::Completed);
    EXPECT_EQ(w.choices().kind, 42);
    EXPECT_EQ(w.kindDescription(), QStringLiteral("Naročilo brez"));
    // A receipt kind is no order kind: not found by its description.
    EXPECT_EQ(w.typeName(Named::Kind, QStringLiteral("Prevzem")), TypedName::NoMatch);
    EXPECT_EQ(w.choices().kind, 0);
    EXPECT_EQ(picked, 1);

    // Up and Down step through the names.
    EXPECT_TRUE(w.stepName(Named::Warehouse, true));
    EXPECT_EQ(w.choices().enota, 2);  // "Glavno skladišče", then "Trgovina"
    EXPECT_FALSE(w.stepName(Named::Warehouse, true));
    EXPECT_TRUE(w.stepName(Named::Warehouse, false));
    EXPECT_EQ(w.choices().enota, 1);
}

TEST_F(ProposalTest, ATakenNumberARefusedRowOrACancelWriteNothing)
{
    struct Case {
        const char* name;
        std::int32_t number;
        const char* trigger = nullptr;
        int cancelAt = 0;
        QString text = {};
    };
    const Case cases[] = {
        {"a number taken", 2, nullptr, 0, proposaltransfer::kExists},
        {"the 3rd line refused", 5,
         "CREATE TRIGGER t BEFORE INSERT ON dokprome WHEN NEW.postavkadokumenta = 3 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"a cancel at the 4th row", 5, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trigger)
            runSql(c.trigger);
        const QStringList before = everything();
        const ProposalTransferResult r = transferProposals(
            context_.data(), choices(c.number), [&c](int done, int, const QString&) { return done != c.cancelAt; });
        EXPECT_FALSE(r.ok());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(r.text, c.text);
        }
        EXPECT_EQ(everything(), before);
        if (c.trigger)
            runSql("DROP TRIGGER t");
    }
}

}  // namespace test_proposals
