// The transfer windows and steps as the receipt lists call them by name: what they
// propose, what "IZDELAJ" and "PREKLIČI" leave, the key way's questions and mark.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/config/paths.h"
#include "platform/data/sqlitestore.h"
#include "platform/ui/calendarpopup.h"
#include "purchasing/transferfiles.h"
#include "purchasing/transferwindow.h"
#include "support/failingstockreads.h"
#include "transferfixture.h"

namespace receipttest {
namespace test_transferwindow {

using platform::ui::Request;
using platform::ui::Response;
using purchasing::TransferWindow;

class TransferWindowTest : public TransferTest {
protected:
    TransferWindowTest()
    {
        source();
        sourceLine(1, "A", "4", "10");
        stockOf(1, "A", "10", "125", "9");
        purchasing::installReceiptTransfers();
        context_.values = listValues(16, 1);
        context_.values.insert(QStringLiteral("GLO:StevilkaDokumenta"), kSource);
        shell::globals().Stevilcenje = QStringLiteral("C");
    }

    // Calls the procedure; the answer lands in `answer_`.
    void call(const QString& name)
    {
        answer_.reset();
        (*shell::windowProcedure(name))(context_, Request::None, [this](Response r) { answer_ = r; });
    }

    std::optional<Response> answer_;
};

TEST_F(TransferWindowTest, TheIssueWindowProposesAndMakesTheIssueAndMarksTheReceipt)
{
    call(purchasing::receipttransfer::kIssueProcedure);
    TransferWindow* w = TransferWindow::topmost(context_);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind(), 31);
    EXPECT_EQ(w->mark(), u"I");
    EXPECT_EQ(w->warehouse(), 1);
    EXPECT_FALSE(w->proposedNumber());
    w->dateFocused();
    EXPECT_EQ(w->proposedNumber(), 1);
    w->setWarehouse(2);
    EXPECT_EQ(w->opombe(), QStringLiteral("PRENOS DOKUMENTA ŠT. 5 V SKLADIŠČE Trgovina"));
    EXPECT_TRUE(w->typeCustomerName(QStringLiteral("Dobavitelj P")));
    EXPECT_EQ(w->customer(), 100u);
    EXPECT_EQ(w->customerAddress().trimmed(), u"Cesta 1");
    // The stock check of warehouse 2, which holds no A.
    messages_.clear();
    w->checkStock();
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(QStringLiteral("Zaloga izdelka A - Izdelek A: 0")));
    EXPECT_EQ(messages_.shown()[1].text, purchasing::receipttransfer::kStockNotAdvised);
    w->make();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_FALSE(TransferWindow::topmost(context_));
    EXPECT_EQ(messages_.shown().back().text, purchasing::receipttransfer::kDone);
    const auto issue = headerOf({QStringLiteral("V"), 2, QStringLiteral("I"), 31, 1});
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->integer(u"PARTNER"), 100);
    EXPECT_EQ(sourceStatus(), u"Z");
    EXPECT_EQ(stockRow(2, "A").quantity, u"-4.000");
}

// A stock record that cannot be read is named with its product, and the other products
// are still compared; the check then claims no sufficiency.
TEST_F(TransferWindowTest, TheStockCheckNamesAProductItCannotReadAndGoesOn)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    product("C", "B");
    sourceLine(2, "B", "1", "10");
    sourceLine(3, "C", "1", "10");
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(e);
            return inner ? std::make_unique<FailingStockReads>(std::move(inner)) : nullptr;
        });
    platform::ui::WindowContext failing(failingEnv, QStringLiteral("failing"));
    failing.values = context_.values;
    const struct {
        const char* name;
        int warehouse;
        std::vector<QString> shown;
    } cases[] = {
        {"A and C short",
         2,
         {QStringLiteral("Zaloga izdelka A - Izdelek A: 0,00| ne zadošča za prenos v izdajo."),
          QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error|| Kontrola zalog za izdelek Izdelek B ni "
                         "možna !"),
          QStringLiteral("Zaloga izdelka C - Izdelek C: 0,00| ne zadošča za prenos v izdajo."),
          purchasing::receipttransfer::kStockNotAdvised}},
        {"only B unread",
         1,
         {QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error|| Kontrola zalog za izdelek Izdelek B ni "
                         "možna !")}},
    };
    stockOf(1, "C", "5", "50", "10");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (*shell::windowProcedure(purchasing::receipttransfer::kIssueProcedure))(failing, Request::None, {});
        TransferWindow* w = TransferWindow::topmost(failing);
        ASSERT_TRUE(w);
        w->setWarehouse(std::uint16_t(c.warehouse));
        messages_.clear();
        FailingStockReads::skip = 1;  // A's record reads, B's fails, C's reads
        FailingStockReads::times = 1;
        FailingStockReads::failing = true;
        w->checkStock();
        FailingStockReads::failing = false;
        FailingStockReads::skip = 0;
        FailingStockReads::times = -1;
        std::vector<QString> texts;
        for (const auto& m : messages_.shown())
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.shown);
        if (!messages_.shown().empty()) {
            EXPECT_EQ(messages_.shown()[c.warehouse == 2 ? 1 : 0].title, QStringLiteral(" OPOZORILO - PREVERITE ROČNO"));
        }
        w->cancel();
    }
}

TEST_F(TransferWindowTest, ACancelledWindowWritesAndMarksNothing)
{
    call(purchasing::receipttransfer::kIssueProcedure);
    TransferWindow* w = TransferWindow::topmost(context_);
    ASSERT_TRUE(w);
    w->dateFocused();
    w->cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(recordCount(u"DOKUMENT"), 1);
    EXPECT_EQ(sourceStatus(), u"");
}

TEST_F(TransferWindowTest, TheWarehouseWindowAsksFirstAndNeedsAnotherWarehouse)
{
    messages_.answer(2);  // "Ne" to going on
    call(purchasing::receipttransfer::kWarehouseProcedure);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(TransferWindow::topmost(context_));
    messages_.answer(1);
    call(purchasing::receipttransfer::kWarehouseProcedure);
    TransferWindow* w = TransferWindow::topmost(context_);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind(), 16);
    EXPECT_EQ(w->warehouse(), 0);
    w->dateFocused();  // no number is proposed here as a field takes the focus
    EXPECT_FALSE(w->proposedNumber());
    // Warehouse 0: refused, the window stays open.
    messages_.clear();
    w->make();
    EXPECT_TRUE(w->isOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    w->setWarehouse(2);
    w->make();
    EXPECT_EQ(answer_, Response::Completed);
    const auto mirror = headerOf({QStringLiteral("V"), 2, QStringLiteral("N"), 16, 1});
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->text(u"STEVILKADOBAVNICE").trimmed(), u"5");
    EXPECT_EQ(sourceStatus(), u"Z");
}

// The warning about the date goes against the delivery date as typed in the issue
// window, against the receipt's date in the warehouse window (which has none).
TEST_F(TransferWindowTest, TheDateWarningTakesTheDeliveryDateAsTyped)
{
    call(purchasing::receipttransfer::kIssueProcedure);
    TransferWindow* w = TransferWindow::topmost(context_);
    ASSERT_TRUE(w);
    const platform::DayNumber receipt = w->deliveryDate();  // proposed: the receipt's date
    ASSERT_GT(receipt, 0);
    const struct {
        platform::DayNumber date, delivery;
        bool warned;
    } cases[] = {
        {receipt - 5, receipt - 10, false},  // before the receipt, after the delivery typed
        {receipt + 5, receipt + 10, true},   // after the receipt, before the delivery typed
        {receipt - 1, receipt, true},        // the day before the delivery
        {receipt, receipt, false},           // on it
        {receipt - 1, 0, false},             // no delivery date
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date - receipt);
        messages_.clear();
        w->setDate(c.date);
        w->setDeliveryDate(c.delivery);
        w->referentFocused();
        EXPECT_EQ(messageTexts(),
                  c.warned ? std::vector{purchasing::receipttransfer::kEarlierDate} : std::vector<QString>{});
    }
    w->cancel();

    messages_.answer(1);  // going on
    call(purchasing::receipttransfer::kWarehouseProcedure);
    w = TransferWindow::topmost(context_);
    ASSERT_TRUE(w);
    for (const auto& [date, warned] : {std::pair{receipt - 1, true}, std::pair{receipt, false}}) {
        messages_.clear();
        w->setDate(date);
        w->referentFocused();
        EXPECT_EQ(messageTexts(),
                  warned ? std::vector{purchasing::receipttransfer::kEarlierDate} : std::vector<QString>{});
    }
    w->cancel();
}

// In both windows Enter moves on as Tab does and presses the button that has the focus,
// and F6 on a date opens the calendar, whose day goes to that date.
TEST_F(TransferWindowTest, EnterMovesOnAndF6OpensTheCalendarInBothWindows)
{
    const auto press = [](QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    };
    auto owner = std::make_unique<QWidget>();
    owner->show();
    context_.window = owner.get();
    for (const QString& procedure :
         {purchasing::receipttransfer::kIssueProcedure, purchasing::receipttransfer::kWarehouseProcedure}) {
        SCOPED_TRACE(procedure.toStdString());
        const bool issue = procedure == purchasing::receipttransfer::kIssueProcedure;
        messages_.answer(1);  // the warehouse window's question: going on
        call(procedure);
        QApplication::processEvents();
        TransferWindow* w = TransferWindow::topmost(context_);
        ASSERT_TRUE(w);
        QPointer<QDialog> view = owner->findChild<QDialog*>();
        ASSERT_TRUE(view);
        QApplication::setActiveWindow(view);
        QApplication::processEvents();
        // The entries in the order they stand: kind, warehouse, date, author, (customer,
        // delivery date,) remark.
        const QList<QLineEdit*> entries = view->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(entries.size(), issue ? 7 : 5);
        QLineEdit* date = entries[2];
        QLineEdit* remark = entries.back();

        // Enter on an entry: the focus goes on, nothing is pressed.
        messages_.clear();
        for (QLineEdit* entry : {date, remark}) {
            entry->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), entry);
            press(entry, Qt::Key_Return);
            EXPECT_NE(QApplication::focusWidget(), entry);
            EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
        }
        EXPECT_TRUE(messageTexts().empty());
        EXPECT_TRUE(w->isOpen());
        EXPECT_EQ(recordCount(u"DOKUMENT"), 1);

        // The date warning when the author's entry is reached, not again when the focus
        // comes back to it as the message box closes.
        w->setDate(issue ? w->deliveryDate() - 1 : platform::dayFromCivil(2000, 1, 1));
        QFocusEvent reached(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(entries[3], &reached);
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(entries[3], &back);
        EXPECT_EQ(messageTexts(), std::vector{purchasing::receipttransfer::kEarlierDate});

        // F6 on each date field: the calendar; its day 20 goes to the field and the window.
        std::vector<QLineEdit*> dates{date};
        if (issue)
            dates.push_back(entries[5]);
        for (QLineEdit* field : dates) {
            field->setFocus();
            press(field, Qt::Key_F6);
            QPointer<platform::ui::CalendarPopupDialog> calendar =
                view->findChild<platform::ui::CalendarPopupDialog*>();
            ASSERT_TRUE(calendar);
            const platform::DayNumber twentieth =
                platform::dayFromCivil(calendar->popup().year(), calendar->popup().month(), 20);
            for (QPushButton* b : calendar->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("20")) {
                    b->click();
                    break;
                }
            QApplication::processEvents();
            EXPECT_EQ(field == date ? w->date() : w->deliveryDate(), twentieth);
            delete calendar.data();  // closed, not yet gone
        }

        // Enter on a button presses it.
        QPushButton* cancel = nullptr;
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("PREKLIČI"))
                cancel = b;
        ASSERT_TRUE(cancel);
        press(cancel, Qt::Key_Enter);
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(TransferWindow::topmost(context_));
        delete view.data();  // closed, not yet gone
    }
    context_.window = nullptr;
}

TEST_F(TransferWindowTest, TheKeyWayWritesThePairCountsItsLinesAndMarks)
{
    testsupport::TempFolder drive;
    shell::globals().POGONUSB = QStringLiteral("E");
    folder_.write(QStringLiteral("zadaver.conf"), QStringLiteral("[Drives]\nE=%1\n").arg(drive.path()).toUtf8());
    const auto before = platform::currentPathMap();
    platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
    messages_.answer(2);  // "Prekliči"
    call(purchasing::transferfiles::kToKeyProcedure);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(QFile::exists(drive.file(QStringLiteral("WDOK.TPS"))));
    messages_.clear();
    messages_.answer(1);
    call(purchasing::transferfiles::kToKeyProcedure);
    EXPECT_EQ(answer_, Response::Completed);
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[1].text, QStringLiteral(" Število postavk dokumenta: 1|| USB ključ lahko odstranite."));
    EXPECT_TRUE(QFile::exists(drive.file(QStringLiteral("WDOKRPOME.TPS"))));
    EXPECT_EQ(sourceStatus(), u"Z");
    // A receipt without lines: the pair is written, the receipt stays unmarked.
    source(7);
    context_.values.insert(QStringLiteral("GLO:StevilkaDokumenta"), 7);
    messages_.clear();
    messages_.answer(1);
    call(purchasing::transferfiles::kToKeyProcedure);
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[1].text, QStringLiteral(" Število postavk dokumenta: 0|| USB ključ lahko odstranite."));
    EXPECT_EQ(sourceStatus(7), u"");
    // A drive that is not a letter.
    shell::globals().POGONUSB = QStringLiteral("1");
    messages_.clear();
    call(purchasing::transferfiles::kToKeyProcedure);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, purchasing::transferfiles::kNoDrive);
    platform::setCurrentPathMap(before);
}

}  // namespace test_transferwindow
}  // namespace receipttest

namespace receipttest {
namespace test_transferwindow {

TEST_F(TransferWindowTest, TheReceiptFromTheKeyIsCalledFromAnEmptyList)
{
    CalledWindow fromKey;
    install(purchasing::receiptlist::kFromKey, fromKey);
    OpenList o = openReceipts(purchasing::ReceiptListKind::Toolbar, listValues(11, 2));
    ASSERT_EQ(o->receipts().highlighted(), -1);
    for (const auto& b : o->receiptDeclaration().extraButtons)
        if (b.caption == u" PREVZEM - KLJUČ") {
            EXPECT_TRUE(b.enabled(o->receipts()));
            b.action(o->receipts());
        }
    ASSERT_EQ(fromKey.calls.size(), 1u);
    EXPECT_EQ(fromKey.calls[0].values.value(QStringLiteral("GLO:EnotaVnos")).toInt(), 2);
}

}  // namespace test_transferwindow
}  // namespace receipttest
