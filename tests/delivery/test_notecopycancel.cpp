// Copy and cancel: " KOPIJA" and "STORNO" of the note lists. The new note's number,
// date and header, its lines with their numbers, dates and cost, the stock, one
// transaction (a store refusing a line leaves nothing), the header form opened on the
// copy by its number; the cancelling note's kind rules, closed dates and payment way,
// and a note another station deletes meanwhile.

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "actionfixture.h"
#include "delivery/makingwindow.h"
#include "delivery/notecancel.h"
#include "delivery/notecopy.h"
#include "delivery/noteheaderform.h"
#include "delivery/notelist.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/listfocus.h"
#include "support/forwardingstore.h"

namespace test_notecopycancel {

using namespace actiontest;
using delivery::CancelNoteWindow;

std::vector<std::int64_t> column(const std::vector<Record>& lines, const char16_t* field)
{
    std::vector<std::int64_t> out;
    for (const Record& r : lines)
        out.push_back(r.integer(QStringView(field)));
    return out;
}
std::vector<Decimal> decimals(const std::vector<Record>& lines, const char16_t* field)
{
    std::vector<Decimal> out;
    for (const Record& r : lines)
        out.push_back(r.decimal(QStringView(field)));
    return out;
}

class CopyTest : public ActionTest {
protected:
    CopyTest()
    {
        // Note 1, transferred and held (a copy is allowed), customer 300 with status "N";
        // note 2 empty.
        note({.number = 1, .partner = 300, .transferred = 1});
        note({.number = 2});
        storeLine(noteId(1), {.position = 1, .ean = "A", .quantity = "3", .cost = "7"});
        storeLine(noteId(1), {.position = 3, .ean = "S", .quantity = "1", .price = "30", .cost = "0"});
        storeLine(noteId(1), {.position = 4, .ean = "B", .quantity = "2", .discount = "100", .cost = "1"});
        runSql("UPDATE dokument SET statuspartnerja = 'N', status = 'P', referent = 5 WHERE stevilkadokumenta = 1");
        install(delivery::notelist::kHeaderForm, headerForm_);
        list();
    }

    CalledWindow headerForm_;
};

TEST_F(CopyTest, ACopyTakesTheNextNumberTodayTheCustomerAndTheLinesWithTheirNumbersAtTodaysAverage)
{
    for (const int refresh : {1, 0}) {
        SCOPED_TRACE(refresh);
        shell::globals().OSVEZITEVDOK = refresh;
        const int expected = 3 + (1 - refresh);  // the second pass copies again
        messages_.clear();
        messages_.answer(1);  // "Da"
        press(1, delivery::notecopy::kButton);

        const auto h = header(noteId(expected));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->day(u"DATUMDOKUMENTA"), platform::today());
        EXPECT_EQ(h->integer(u"PARTNER"), 300);
        EXPECT_EQ(h->text(u"STATUSPARTNERJA").trimmed(), u"N");
        EXPECT_EQ(h->integer(u"REFERENT"), 0);
        EXPECT_EQ(h->integer(u"PRENOSNARACUN"), 0);
        EXPECT_EQ(h->text(u"STATUS").trimmed(), u"");
        EXPECT_EQ(h->text(u"NACINDODELJEVANJASTEVILK").trimmed(), u"C");
        EXPECT_EQ(h->text(u"OZNAKANAPRAVE").trimmed(), u"BLAG1");
        EXPECT_GT(h->integer(u"URAZAPISA"), 0);
        EXPECT_EQ(h->integer(u"ID"), lastId_ + (1 - refresh) + 1);

        const auto lines = linesOf(noteId(expected));
        EXPECT_EQ(column(lines, u"POSTAVKADOKUMENTA"), (std::vector<std::int64_t>{1, 3, 4}));
        EXPECT_EQ(decimals(lines, u"KOLICINA"), (std::vector<Decimal>{d("3"), d("1"), d("2")}));
        for (const Record& l : lines)
            EXPECT_EQ(l.day(u"DATUMDOKUMENTA"), platform::today());
        // Goods leave at the average of the day (A: 100 / 10, B: 15 / 5), not at the
        // source's old cost.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].decimal(u"NABAVNACENA"), d("10"));
        EXPECT_EQ(lines[2].decimal(u"NABAVNACENA"), d("3"));
        EXPECT_EQ(titles(), texts({" OBVESTILO - KOPIJA DOBAVNICE", " OBVESTILO"}));
        EXPECT_EQ(messages_.shown()[1].text, delivery::notecopy::kEdit);
        // The header form for change on the new note, by its number, with the focus flag.
        ASSERT_EQ(headerForm_.calls.size(), std::size_t(2 - refresh));
        const CalledWindow::Call& call = headerForm_.calls.back();
        EXPECT_EQ(call.request, Request::Change);
        EXPECT_EQ(call.values.value(delivery::headerkey::StevilkaDokumenta).toInt(), expected);
        EXPECT_EQ(call.values.value(delivery::headerkey::CHECKBOX1).toInt(), 1);
    }
    EXPECT_EQ(stockOf("A"), (Stock{d("4"), d("40")}));
    EXPECT_EQ(stockOf("B"), (Stock{d("1"), d("3")}));
    // The source is as it was.
    const auto source = linesOf(noteId(1));
    EXPECT_EQ(column(source, u"DATUMDOKUMENTA"), (std::vector<std::int64_t>{kAfter, kAfter, kAfter}));
    EXPECT_EQ(decimals(source, u"NABAVNACENA"), (std::vector<Decimal>{d("7"), d("0"), d("1")}));
}

TEST_F(CopyTest, NoCopyAtAllWhenTheStoreRefusesTheThirdLineOrTheUserSaysNo)
{
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON dokprome WHEN NEW.stevilkadokumenta = 3 AND "
           "NEW.postavkadokumenta = 4 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    messages_.answer(1);
    press(1, delivery::notecopy::kButton);
    EXPECT_FALSE(header(noteId(3)));
    EXPECT_TRUE(linesOf(noteId(3)).empty());
    EXPECT_EQ(stockOf("A"), (Stock{d("10"), d("100")}));
    EXPECT_EQ(stockOf("B"), (Stock{d("5"), d("15")}));
    EXPECT_TRUE(headerForm_.calls.empty());
    EXPECT_EQ(titles().back(), u" DODAJANJE POSTAVKE 4");

    messages_.clear();
    messages_.answer(2);  // "Ne"
    press(1, delivery::notecopy::kButton);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 2);
    EXPECT_EQ(titles(), texts({" OBVESTILO - KOPIJA DOBAVNICE"}));
}

TEST_F(CopyTest, ACopyIntoAClosedPeriodIsRefused)
{
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 999999 WHERE enota = 1");
    messages_.answer(1);
    press(1, delivery::notecopy::kButton);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 2);
    EXPECT_EQ(stockOf("A"), (Stock{d("10"), d("100")}));
    EXPECT_TRUE(headerForm_.calls.empty());
}

// --- the cancelling note ------------------------------------------------------------------------

class CancelTest : public ActionTest {
protected:
    CancelTest()
    {
        note({.number = 1});
        note({.number = 2, .transferred = 1});
        note({.kind = 32, .number = 1});
        storeLine(noteId(1), {.position = 2, .ean = "A", .quantity = "5", .cost = "9"});
        storeLine(noteId(1), {.position = 5, .ean = "A", .quantity = "2", .cost = "9", .date = kAfter - 2});
        storeLine(noteId(1), {.position = 6, .ean = "S", .quantity = "1"});
        runSql("UPDATE dokument SET nacinplacila = 'G', statuspartnerja = 'D' WHERE stevilkadokumenta = 1");
        list();
    }
    CancelNoteWindow* window() { return CancelNoteWindow::topmost(listContext()); }
    CancelNoteWindow* open(int number)
    {
        messages_.answer(1);  // "Da"
        press(number, delivery::cancel::kButton);
        return window();
    }
};

TEST_F(CancelTest, ACancellingNoteNegatesTheLinesInOrderKeepingTheirDatesAndRaisesTheStock)
{
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    EXPECT_EQ(titles(), texts({" OBVESTILO - STORNO DOBAVNICE"}));
    EXPECT_EQ(w->kind(), 31);
    EXPECT_EQ(w->proposedNumber(), 3);
    EXPECT_EQ(w->date(), platform::today());
    EXPECT_EQ(w->referent(), 5);
    EXPECT_EQ(w->referentName().trimmed(), u"Ana Referent");
    EXPECT_EQ(w->nacinPlacila(), u"G");
    EXPECT_EQ(w->opombe(), QStringLiteral("STORNO DOBAVNICE ŠT. 1"));
    w->setNacinPlacila(QStringLiteral("D"));
    messages_.clear();
    const int moves = platform::ui::rowFocusMoves(list_->notes());
    w->make();
    EXPECT_FALSE(window());
    EXPECT_EQ(titles(), texts({" OBVESTILO"}));
    EXPECT_EQ(messages_.shown()[0].text, delivery::cancel::kDone);
    // The note list read again, on its last row (the new note), with the focus.
    ListController& notes = list_->notes();
    ASSERT_GE(notes.highlighted(), 0);
    EXPECT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), 3);
    EXPECT_EQ(platform::ui::rowFocusMoves(notes) - moves, 1);

    const auto h = header(noteId(3));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->day(u"DATUMDOKUMENTA"), platform::today());
    EXPECT_EQ(h->text(u"STEVILKADOBAVNICE").trimmed(), u"1");
    EXPECT_EQ(h->day(u"DATUMDOBAVNICE"), kAfter);
    EXPECT_EQ(h->text(u"IZDAL").trimmed(), u"Ana Referent");
    EXPECT_EQ(h->integer(u"REFERENT"), 5);
    EXPECT_EQ(h->text(u"NACINPLACILA").trimmed(), u"D");
    EXPECT_EQ(h->text(u"OPOMBEDOKUMENTA1").trimmed(), QStringLiteral("STORNO DOBAVNICE ŠT. 1"));
    EXPECT_EQ(h->integer(u"URAZAPISA"), 0);
    const auto lines = linesOf(noteId(3));
    EXPECT_EQ(column(lines, u"POSTAVKADOKUMENTA"), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(decimals(lines, u"KOLICINA"), (std::vector<Decimal>{d("-5"), d("-2"), d("-1")}));
    // Each line keeps the date it had on the cancelled note; only the header is dated anew.
    EXPECT_EQ(column(lines, u"DATUMDOKUMENTA"), (std::vector<std::int64_t>{kAfter, kAfter - 2, kAfter}));
    EXPECT_EQ(stockOf("A"), (Stock{d("17"), d("170")}));
}

TEST_F(CancelTest, KindTypedByItsDescriptionAndRepresentativeByName)
{
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    const struct {
        const char* typed;
        int kind;  // 0: emptied
    } kinds[] = {
        {"las", 32},      {"izdaja 3", 33}, {"izd", 31},  // the first by description
        {"Prevzem", 0},                                   // a kind of another mark
        {"Izdaja MP", 0},                                 // of another sales type
        {"", 0},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(w->typeKindDescription(QString::fromUtf8(k.typed)), k.kind != 0) << k.typed;
        EXPECT_EQ(w->kind(), k.kind) << k.typed;
        EXPECT_EQ(w->proposedNumber().has_value(), k.kind != 0) << k.typed;
    }
    EXPECT_TRUE(w->typeReferentName(QStringLiteral("an")));
    EXPECT_EQ(w->referent(), 5);
    EXPECT_EQ(w->referentName().trimmed(), u"Ana Referent");
    EXPECT_FALSE(w->typeReferentName(QStringLiteral("Zala")));
    EXPECT_EQ(w->referent(), 0);
    EXPECT_TRUE(w->referentName().isEmpty());
    w->cancel();
}

TEST_F(CancelTest, OnlyAnIssueKindThatLowersStockMayCancel)
{
    struct Case {
        int kind;
        bool made;
    };
    for (const Case c : {Case{33, false}, Case{35, false}, Case{36, false}, Case{0, false}, Case{32, true}}) {
        SCOPED_TRACE(c.kind);
        CancelNoteWindow* w = open(1);
        ASSERT_TRUE(w);
        w->setKind(std::uint16_t(c.kind));
        messages_.clear();
        w->make();
        if (!c.made) {
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral(" OPOZORILO"),
                                    QStringLiteral("Izbrana je napačna vrsta prometa (napaka pri izboru ali pa ne "
                                                   "zmanjšuje zaloge !")}}));
            ASSERT_EQ(window(), w);
            w->cancel();
            EXPECT_EQ(recordCount(u"DOKUMENT"), 3);
            EXPECT_EQ(stockOf("A"), (Stock{d("10"), d("100")}));
            continue;
        }
        EXPECT_FALSE(window());
        // The new note is of kind 32, numbered after its note 1; the list now shows kind 32.
        EXPECT_EQ(linesOf(noteId(2, 32)).size(), 3u);
        EXPECT_EQ(list_->context().vrstaPrometa, 32);
        EXPECT_EQ(numbers(list_->notes()), (std::vector<int>{1, 2}));
    }
}

TEST_F(CancelTest, ADateInAClosedPeriodIsRefusedAndAnEarlierOneWarnedAbout)
{
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    messages_.clear();
    w->setDate(kBefore);  // before the note's date and in the closed period
    w->reachReferent();
    EXPECT_EQ(shown().at(0).second, delivery::cancel::kEarlierDate);
    w->make();
    EXPECT_EQ(window(), w);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 3);

    // The last monthly closing counts too.
    shell::globals().DatumZakljuceneMesecneObdelave = platform::today();
    w->setDate(platform::today());
    w->make();
    EXPECT_EQ(window(), w);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 3);
    shell::globals().DatumZakljuceneMesecneObdelave = platform::kNoDate;
    w->make();
    EXPECT_FALSE(window());
    EXPECT_EQ(recordCount(u"DOKUMENT"), 4);
}

// The date is checked when the focus reaches "Dokument izdelal:", the proposed date
// (today) too: once per arrival, none for a date on or after the note's, none when the
// window only comes back to the field.
TEST_F(CancelTest, TheDateIsCheckedWhenTheFocusReachesTheRepresentative)
{
    note({.number = 3, .date = platform::today() + 3});
    list();
    CancelNoteWindow* w = open(3);
    ASSERT_TRUE(w);
    delivery::CancelNoteView view(w->shared_from_this());
    QLineEdit* referent = nullptr;
    for (QLineEdit* e : view.findChildren<QLineEdit*>())
        if (e->text() == u"Ana Referent")
            referent = e;
    ASSERT_TRUE(referent);
    const auto arrive = [referent](Qt::FocusReason reason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(referent, &in);
    };
    const std::vector<QString> warned{delivery::cancel::kEarlierDate};
    messages_.clear();
    w->setDate(platform::today());  // as proposed: no warning while the date is typed
    EXPECT_TRUE(shown().empty());
    arrive(Qt::TabFocusReason);
    EXPECT_EQ(messageTexts(), warned);
    messages_.clear();
    arrive(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(shown().empty());
    w->setDate(platform::today() + 3);
    arrive(Qt::MouseFocusReason);
    EXPECT_TRUE(shown().empty());
    w->cancel();
}

TEST_F(CancelTest, AFailedLineLeavesNothingAndTheWindowOpen)
{
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON dokprome WHEN NEW.stevilkadokumenta = 3 AND "
           "NEW.postavkadokumenta = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    messages_.clear();
    w->make();
    EXPECT_EQ(window(), w);
    EXPECT_FALSE(header(noteId(3)));
    EXPECT_TRUE(linesOf(noteId(3)).empty());
    EXPECT_EQ(stockOf("A"), (Stock{d("10"), d("100")}));
    ASSERT_FALSE(shown().empty());
    EXPECT_TRUE(shown().back().second.startsWith(u" Napaka pri dodajanju postavke dokumenta št. 5"));
    w->cancel();
    EXPECT_FALSE(window());
}

TEST_F(CancelTest, ANoteDeletedWhileTheWindowIsOpenIsGoneAndNothingIsWritten)
{
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    // Another station deletes the note with its lines.
    runSql("DELETE FROM dokprome WHERE stevilkadokumenta = 1 AND vrstaprometa = 31");
    runSql("DELETE FROM dokument WHERE stevilkadokumenta = 1 AND vrstaprometa = 31");
    messages_.clear();
    w->make();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO"), QStringLiteral(" Dobavnice št. 1 ni več !")}}));
    EXPECT_EQ(window(), w);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 2);
    EXPECT_EQ(stockOf("A"), (Stock{d("10"), d("100")}));
    w->cancel();
}

TEST_F(CancelTest, TheListAsksFirstAndRefusesWithoutANote)
{
    // Transferred: asked, "No" preselected.
    press(2, delivery::cancel::kButton);
    EXPECT_EQ(titles(), texts({" OPOZORILO - STORNO DOBAVNICE"}));
    EXPECT_EQ(messages_.shown()[0].defaultButton, 2);
    EXPECT_FALSE(window());
    // Closed or booked.
    messages_.clear();
    runSql("UPDATE dokument SET status = 'Z' WHERE stevilkadokumenta = 1 AND vrstaprometa = 31");
    press(1, delivery::cancel::kButton);
    EXPECT_EQ(shown().at(0).second, delivery::cancel::bookedQuestion(1));
    EXPECT_FALSE(window());
    // No note at all.
    messages_.clear();
    list(33, 2);
    press(0, delivery::cancel::kButton);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO - STORNO DOBAVNICE"), QStringLiteral(" Ni dokumentov !")}}));
    EXPECT_FALSE(window());
    EXPECT_EQ(platform::ui::rowFocusMoves(list_->notes()), 1);  // back on the note list
    EXPECT_EQ(recordCount(u"DOKUMENT"), 3);
}

// A store that lets another station do `work` once: just before this station's
// `before`-th read of a note by a whole key after `work` was set.
class MeddlingNoteReads final : public testsupport::OneTableForwardingStore {
public:
    struct Meddling {
        int before = 0;
        std::function<void()> work;
    };
    MeddlingNoteReads(std::unique_ptr<platform::data::StoreConnection> inner, Meddling& meddling)
        : OneTableForwardingStore(std::move(inner), QStringLiteral("dokument")), meddling_(meddling)
    {
    }
    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        if (isTheTable(table) && request.fixed == int(request.values.size()) && meddling_.work &&
            --meddling_.before == 0)
            std::exchange(meddling_.work, nullptr)();
        return ForwardingStore::seek(table, request, out);
    }

private:
    Meddling& meddling_;
};

// The list on a store where another station deletes a note while "STORNO" reads it.
class CancelDeletedTest : public CancelTest {
protected:
    CancelDeletedTest()
        : stations_(dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
                    [this](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
                        auto inner = env_.connect(error);
                        if (!inner)
                            return nullptr;
                        return std::make_unique<MeddlingNoteReads>(std::move(inner), meddling_);
                    })
    {
        list(31, 1, &stations_);
    }
    ~CancelDeletedTest() override { list_ = {}; }  // before its store goes

    MeddlingNoteReads::Meddling meddling_;
    platform::data::DataEnvironment stations_;
};

// Deleted before the list reads the note for "STORNO", or between its reads of the note's
// start and of its marks: the note is gone, nothing is asked, no window opens.
TEST_F(CancelDeletedTest, ANoteDeletedByAnotherStationWhileTheListReadsItIsGone)
{
    for (const int beforeRead : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "deleted before read " << beforeRead);
        messages_.clear();
        meddling_ = {beforeRead, [this] {
                         runSql("DELETE FROM dokument WHERE vrstaprometa = 31 AND stevilkadokumenta = 1");
                     }};
        messages_.answer(1);  // whatever were asked: yes
        press(1, delivery::cancel::kButton);
        EXPECT_FALSE(meddling_.work);  // the other station did delete it
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral(" OPOZORILO - STORNO DOBAVNICE"),
                                QStringLiteral(" Dobavnice št. 1 ni več !")}}));
        EXPECT_FALSE(window());
        if (CancelNoteWindow* w = window())
            w->cancel();
        EXPECT_EQ(recordCount(u"DOKUMENT"), 2);
        // Put back for the next case.
        note({.number = 1});
        list(31, 1, &stations_);
    }
}

// The view follows its window: it shows what the window proposes, hands the remark typed
// on, puts the focus where the window asks, is accepted when the window closes, and
// cancels a window still open when it goes.
TEST_F(CancelTest, TheViewShowsTheWindowHandsTheRemarkOnAndFollowsItToItsClose)
{
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    {
        delivery::CancelNoteView view(w->shared_from_this());
        const auto entry = [&view](const QString& text) -> QLineEdit* {
            for (QLineEdit* e : view.findChildren<QLineEdit*>())
                if (e->text() == text)
                    return e;
            return nullptr;
        };
        QLineEdit* remark = entry(QStringLiteral("STORNO DOBAVNICE ŠT. 1"));
        QLineEdit* date = entry(delivery::makingDatePicture().format(qlonglong{platform::today()}).trimmed());
        ASSERT_TRUE(remark);
        ASSERT_TRUE(date);
        EXPECT_TRUE(entry(QStringLiteral("Ana Referent")));
        emit remark->textEdited(QStringLiteral("VRNJENO BLAGO"));
        EXPECT_EQ(w->opombe(), u"VRNJENO BLAGO");

        w->focus(CancelNoteWindow::Focus::Date);
        EXPECT_EQ(view.focusWidget(), date);
        w->focus(CancelNoteWindow::Focus::Cancel);
        const auto* focused = qobject_cast<QPushButton*>(view.focusWidget());
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->text(), u"PREKLIČI");

        w->cancel();
        EXPECT_EQ(view.result(), QDialog::Accepted);
        EXPECT_FALSE(window());
    }
    w = open(1);
    ASSERT_TRUE(w);
    {
        delivery::CancelNoteView view(w->shared_from_this());
    }
    EXPECT_FALSE(window());
}

// Enter in the new note's date moves on and presses no "IZDELAJ": nothing is written and
// the window stays. F6 there, as its button, opens the calendar on the date; the day
// chosen is the window's date.
TEST_F(CancelTest, EnterInTheDateMovesOnWithoutMakingTheNoteAndF6OpensTheCalendar)
{
    const auto press = [](QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
        QApplication::processEvents();
    };
    const auto popUp = []() -> platform::ui::CalendarPopupDialog* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    };
    CancelNoteWindow* w = open(1);
    ASSERT_TRUE(w);
    const auto notes = recordCount(u"DOKUMENT");
    delivery::CancelNoteView view(w->shared_from_this());
    view.show();
    QApplication::setActiveWindow(&view);
    auto* date = view.findChild<QLineEdit*>(QStringLiteral("GLO:DATUMSTORITVE"));
    ASSERT_TRUE(date);
    date->setFocus(Qt::OtherFocusReason);
    press(date, Qt::Key_Return);
    EXPECT_EQ(window(), w);
    EXPECT_EQ(recordCount(u"DOKUMENT"), notes);
    EXPECT_NE(view.focusWidget(), date);
    EXPECT_TRUE(view.isVisible());

    date->setFocus(Qt::OtherFocusReason);
    press(date, Qt::Key_F6);
    platform::ui::CalendarPopupDialog* calendar = popUp();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->popup().selected(), platform::today());
    press(calendar, Qt::Key_Left);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(w->date(), platform::today() - 1);
    w->cancel();
}

}  // namespace test_notecopycancel
