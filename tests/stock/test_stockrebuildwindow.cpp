// The reconstruction window: what it proposes, what " POTRDI" refuses, and a run from
// the confirmation to its closing message: the line check's pass, then the
// reconstruction's, the check's cases listed, the message.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "shell/globals.h"
#include "stock/stockrebuildwindow.h"
#include "support/windowtest.h"
#include "support/waiting.h"

namespace test_stockrebuildwindow {

using platform::Decimal;
using platform::data::Value;
using platform::ui::Response;
using namespace stock;

// The one product of all the tests. The same constant feeds the product row, the movement lines
// and the fields passed to the window, so they refer to one article.
const QString kCode = QStringLiteral("3830000000011");

using testsupport::waitFor;

// Every test starts with one product and two warehouses. The tests fill context_ or pass it on to
// the window or the run, and read the reported texts back from messages_.
class RebuildWindowTest : public testsupport::WindowTest {
protected:
    RebuildWindowTest()
    {
        add(u"ARTIKLI", {{u"EAN", kCode}, {u"KRATEKNAZIV", QStringLiteral("VIJAK ČŠŽ")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA")}});
        // The proposed warehouse is read from this global. The value 2 differs from the 7 a caller
        // passes below and from the 1 used in the run, so a match shows where the number came
        // from.
        shell::globals().OSNOVNAENOTA = 2;
    }
    // The global outlives the fixture, so it goes back to 0. Otherwise later tests in the same
    // process would start with warehouse 2.
    ~RebuildWindowTest() override { shell::globals().OSNOVNAENOTA = 0; }

    // Adds one movement of kCode in warehouse 1. Lines differ only in number, quantity, cost, sign
    // and date. Both decimal texts are dereferenced straight after parsing, so they must be valid
    // numbers.
    void addLine(int number, const char* quantity, const char* cost, const char* sign, platform::DayNumber date)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{31}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                          {u"EAN", kCode},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")},
                          {u"KOLICINA", *Decimal::parse(quantity)},
                          {u"NABAVNACENA", *Decimal::parse(cost)},
                          {u"PROMETNAZALOGO", QString::fromUtf8(sign)},
                          {u"DATUMDOKUMENTA", std::int64_t{date}}});
    }

    // Returns the ZALOGA column as text, one entry per stored row in key order. An empty vector
    // therefore means that no stock row has been written yet.
    std::vector<QString> stock() { return stored(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", u"ZALOGA"); }
};

TEST_F(RebuildWindowTest, ProposesTheMainWarehouseAndTheCalledProduct)
{
    // The caller's warehouse 7 and service flag 1 are both expected to be ignored: the window
    // shows 2 and 0. Only the product code is taken over.
    context_.values = {{rebuildkey::Artikel, kCode}, {rebuildkey::Enota, 7}, {rebuildkey::TudiStoritev, 1}};
    OknoRekonstrukcijaZalogIzdelkaWindow window(context_);
    EXPECT_EQ(window.windowTitle(), " REKONSTRUKCIJA ");
    EXPECT_EQ(window.startButton()->text(), " POTRDI");
    EXPECT_EQ(window.cancelButton()->text(), " PREKLIČI");
    EXPECT_EQ(window.entry(rebuildkey::Enota)->text(), "2");
    EXPECT_EQ(products::codeListNameShown(window, rebuildkey::Enota), "TRGOVINA");
    EXPECT_EQ(window.entry(rebuildkey::Artikel)->text(), kCode);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("KRATEKNAZIV"))->text(), "VIJAK ČŠŽ");
    EXPECT_EQ(window.values().value(rebuildkey::TudiStoritev).toInt(), 0);  // the box is the window's
}

TEST_F(RebuildWindowTest, ConfirmRefusesWarehouseZeroAndAnUnknownProduct)
{
    context_.values = {{rebuildkey::Artikel, kCode}};
    OknoRekonstrukcijaZalogIzdelkaWindow window(context_);
    window.show();
    // Warehouse 0 keeps the window open without a message. Checking for the empty list here also
    // makes the single message counted later belong to the product check.
    window.setValue(rebuildkey::Enota, 0);
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(messages_.shown().empty());

    // The warehouse is made valid first, so the unknown product is the only reason left for
    // refusal.
    window.setValue(rebuildkey::Enota, 1);
    window.setValue(rebuildkey::Artikel, QStringLiteral("38300X"));
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Izdelka s šifro 38300X ni v šifrantu izdelkov !");
    window.reject();
}

// The progress window of the pass of `procedure` once it holds, waited for.
platform::report::ProgressDialog* heldProgress(const QString& procedure)
{
    // Stays null when the wait ends without a match, so callers must assert the result before
    // using it.
    platform::report::ProgressDialog* held = nullptr;
    waitFor([&held, &procedure] {
        // The widget list is read again at each poll because the window may appear only after
        // waiting began. A window counts only when it is visible and its pass is held under the
        // wanted name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<platform::report::ProgressDialog*>(w);
                p && p->isVisible() && p->pass() && p->pass()->isHeld() && p->pass()->procedure() == procedure)
                held = p;
        return held != nullptr;
    });
    return held;
}

// What a progress window shows: its procedure, title, texts and button.
QStringList shownBy(platform::report::ProgressDialog* window)
{
    // Needs a window that has a pass, as heldProgress returns. The order is fixed as procedure,
    // title, non-empty labels, then buttons, because the tests compare whole lists.
    QStringList out{window->pass()->procedure(), window->windowTitle()};
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            out << label->text();
    for (QPushButton* button : window->findChildren<QPushButton*>())
        out << button->text();
    return out;
}

// The check's pass runs first with its own progress window and has repaired the lines
// when the reconstruction's pass starts, which rebuilds from them; then the closing
// message, and no other window.
TEST_F(RebuildWindowTest, ARunChecksTheLinesRebuildsFromThemThenSaysItIsDone)
{
    const platform::DayNumber march15 = platform::dayFromCivil(2026, 3, 15);
    // Receipt of 10 in March, with its own date and no document row behind it.
    addLine(1, "10", "2", "+", platform::dayFromCivil(2026, 3, 1));
    addLine(2, "4", "9", "-", 0);  // takes its document's date
    add(u"DOKUMENT", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                      {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                      {u"STEVILKADOKUMENTA", std::int64_t{2}}, {u"DATUMDOKUMENTA", std::int64_t{march15}}});
    auto lineDates = [this] { return stored(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", u"DATUMDOKUMENTA"); };
    bool ended = false;
    // Must be set before run(), so that each pass stops at its start and its window can be
    // examined at 0%.
    platform::report::PassController::holdStartingPasses(true);
    auto* run = new RebuildRun(context_, {{rebuildkey::Enota, 1}, {rebuildkey::Artikel, kCode}});
    // Connected before run() so that the signal cannot be missed.
    QObject::connect(run, &RebuildRun::ended, [&ended] { ended = true; });
    run->run();

    platform::report::ProgressDialog* check = heldProgress(QStringLiteral("ProcesPrometTest"));
    ASSERT_TRUE(check);
    EXPECT_EQ(shownBy(check), (QStringList{"ProcesPrometTest", "Processing Records",
                                           "Priprava podatkov za kontrolo prometa", "0% Completed", "Cancel"}));
    EXPECT_TRUE(stock().empty());
    // Holding is still switched on here, so the reconstruction's pass will stop at its start as
    // well.
    check->pass()->resume();

    platform::report::ProgressDialog* rebuild = heldProgress(QStringLiteral("RekonstrukcijaZalogIzPrometa"));
    // Switched off before the assertion, so that a failure there does not leave later passes held.
    // The pass already held still needs its own resume() below.
    platform::report::PassController::holdStartingPasses(false);
    ASSERT_TRUE(rebuild);
    EXPECT_EQ(shownBy(rebuild), (QStringList{"RekonstrukcijaZalogIzPrometa", "Processing Records",
                                             "Rekonstrukcija zalog iz prometa", "0% Completed", "Cancel"}));
    EXPECT_EQ(lineDates(), (std::vector<QString>{QString::number(platform::dayFromCivil(2026, 3, 1)),
                                                 QString::number(march15)}));
    EXPECT_TRUE(stock().empty());
    rebuild->pass()->resume();

    ASSERT_TRUE(waitFor([&] { return ended; }));
    // No visible top-level window may contain a list once the run has ended.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<platform::ui::ListView*>()) << w->windowTitle().toStdString();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, " OBVESTILO");
    EXPECT_EQ(messages_.shown()[0].text, "Rekonstrukcija zalog za izdelek 3830000000011    je končana.");
    // 10 received minus 4 issued leaves 6, in a single stock row.
    EXPECT_EQ(stock(), (std::vector<QString>{QStringLiteral("6.000")}));
    // The repaired line was replayed in its month.
    EXPECT_EQ(stored(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", u"PROMETMESECAKOLICINAIZDAJA[3]"),
              (std::vector<QString>{QStringLiteral("4.000")}));
}

}  // namespace test_stockrebuildwindow
