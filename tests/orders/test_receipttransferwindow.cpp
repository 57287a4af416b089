// The transfer window "  PRENOS NAROČILA V PREVZEM" and the receipt picker: what the
// window asks before anything runs (a kind no receipt list takes, a new receipt's
// author, delivery note and dates), the existing receipt picked (a closed one refused),
// the run's message with the number stored, the choices proposed again next time, and
// the picker's receipts and totals.

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "orders/receipttransferwindow.h"
#include "platform/ui/listcontroller.h"
#include "purchasing/receiptheaderform.h"
#include "transferfixture.h"

namespace test_receipttransferwindow {

using namespace orders;
using ordertest::d;
using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::ListController;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

// The fixture adds to TransferTest the VAT rates the picker's totals need, and two records of what
// the window did: answer_ takes the response it closes with, picked_ the supplier it handed to the
// receipt picker. Both belong to the fixture, which lives longer than the windows and callbacks
// that write to them.
class ReceiptTransferWindowTest : public ordertest::TransferTest {
protected:
    ReceiptTransferWindowTest()
    {
        // Proposals outlive the window that made them and are not kept in the context. Without
        // this, a test that left kind 12 or the existing-receipt mode behind would change what the
        // next test's first window opens with, and the first test's kind 11 and number 5 would
        // depend on the order of the tests.
        forgetReceiptTransferProposals();
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", d("9.5")}});
    }
    // Opens the window as an order window would, with the order's call in the context values. The
    // values are cleared first, so nothing of an earlier call or window remains, and answer_ goes
    // back to None, so a later Completed or Cancelled can come from this window alone. The pointer
    // is not owned: the tests check it for null and leave it alone once the window has closed.
    ReceiptTransferSettings* openWindow(int order)
    {
        context_.values.clear();
        orderCall(order).copyInto(context_.values);
        answer_ = Response::None;
        NastavZaPrenosvPrevzem(context_, Request::None, [this](Response r) { answer_ = r; });
        return ReceiptTransferSettings::topmost(context_);
    }
    // A picker that answers with the receipt `number` of kind 11 in the ADOKUMENT buffer.
    platform::ui::WindowProcedure picking(int number)
    {
        // The lambda holds number by value, because picking() has returned by the time the window
        // calls it, and the fixture by pointer for picked_.
        return [this, number](WindowContext& c, Request, Continuation done) {
            // Read before answering: it shows that the window puts the supplier into the context
            // values before it calls the picker.
            picked_.push_back(c.values.value(receiptpicker::kPartnerValue).toUInt());
            Record& h = c.data().file(u"ADOKUMENT")->record();
            // Cleared first, so that no field of a document read earlier passes for part of the
            // picked receipt's key.
            h.clear();
            h.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            h.setInteger(u"ENOTA", 1);
            h.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            h.setInteger(u"VRSTAPROMETA", 11);
            h.setInteger(u"STEVILKADOKUMENTA", number);
            // Number 0 plays the user leaving the picker without a choice. The answer comes within
            // the call, so proceed() has run to its end when it returns to the test.
            done(number ? Response::Completed : Response::Cancelled);
        };
    }
    // Gives the three entries a new receipt cannot do without; tests that want a refusal for
    // another reason call it first and then spoil one value. A failed ASSERT leaves this helper
    // only, and the calling test runs on.
    void fillNewReceipt(ReceiptTransferSettings& w)
    {
        ASSERT_TRUE(w.setAuthorName(QStringLiteral("Ana Referent")));
        w.setDeliveryDate(today_ - 1);
        w.setDeliveryNumber(QStringLiteral("DOB-7"));
    }

    Response answer_ = Response::None;
    std::vector<uint> picked_;
};

// One window is taken through its refusals in turn and then to a successful run, which also shows
// that a refusal leaves the window usable and the entries already given in place.
TEST_F(ReceiptTransferWindowTest, ANewReceiptNeedsItsAuthorDeliveryNoteAndRightDates)
{
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    // Supplier 10 is the partner of order 1 in the fixture.
    EXPECT_EQ(w->partner(), 10u);
    EXPECT_EQ(w->partnerName(), QStringLiteral("Dobavitelj A"));
    EXPECT_EQ(w->choices().kind, 11);
    // The fixture holds receipts 1 to 4 of kind 11 in warehouse 1, so the next free number is 5.
    EXPECT_EQ(w->proposedNumber(), 5);
    EXPECT_EQ(w->choices().date, today_);
    std::vector<ReceiptTransferSettings::Focus> focused;
    w->focus = [&focused](ReceiptTransferSettings::Focus f) { focused.push_back(f); };
    // Nothing given: the last of the three missing takes the focus; nothing runs.
    w->proceed();
    // Exactly one entry: the window does not send the focus to the author and the date on its way
    // to the number.
    EXPECT_EQ(focused, std::vector{ReceiptTransferSettings::Focus::DeliveryNumber});
    EXPECT_TRUE(w->isOpen());
    fillNewReceipt(*w);
    // A delivery note after today, then a receipt date in the closed period: told, open.
    w->setDeliveryDate(today_ + 1);
    w->proceed();
    EXPECT_EQ(messages_.shown().back().text, purchasing::receiptheader::kDatesWrong);
    // The delivery note has to be in order again, or its refusal would hide the one tested here.
    // Warehouse 1 is closed up to 30 days ago, so a receipt dated 31 days ago falls just inside
    // the closed period, while the delivery note of 40 days ago still precedes it.
    w->setDeliveryDate(today_ - 40);
    w->setDate(today_ - 31);
    w->proceed();
    EXPECT_TRUE(messages_.shown().back().text.startsWith(QStringLiteral("Promet do datuma ")));
    EXPECT_TRUE(w->isOpen());
    // The refused runs have not touched the order: its status is still empty.
    EXPECT_EQ(orderStatus(1), QString());

    // Today lies outside the closed period; the delivery note of 40 days ago stays and is
    // accepted, since the closed period is held against the receipt's own date.
    w->setDate(today_);
    messages_.clear();
    w->proceed();
    // A completed run closes the window by itself, so none is left on top.
    EXPECT_FALSE(ReceiptTransferSettings::topmost(context_));
    EXPECT_EQ(answer_, Response::Completed);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("Naročilnica je bila prenesena na nov prevzem štev. 5."));
    EXPECT_EQ(orderStatus(1), QStringLiteral("Z"));
    // The order's goods line, its service line and its line with a 100 % discount are all carried
    // over.
    EXPECT_EQ(receiptLines(5).size(), 3u);
}

TEST_F(ReceiptTransferWindowTest, AKindNoReceiptListTakesIsRefusedAndTheWindowStaysOpen)
{
    struct Case {
        int kind;
        QString message;
    };
    // Kind 13 is a return though its sign is "+", and kind 17 has the sign "-": both exist but are
    // no receipts to transfer into. Kind 15 is not among the fixture's kinds, which gives the
    // other message.
    const Case cases[] = {
        {13, receipttransfer::kWrongKind}, {17, receipttransfer::kWrongKind}, {15, receipttransfer::kNoKind}};
    for (const Case& c : cases) {
        ReceiptTransferSettings* w = openWindow(1);
        ASSERT_TRUE(w);
        // With the author and delivery note given, the one thing left to refuse is the kind.
        fillNewReceipt(*w);
        // The picker is replaced before pickKind() calls it. It holds c by reference, which is
        // sound because it is called within the same round of the loop.
        w->kindPicker = [&c](WindowContext& ctx, Request, Continuation done) {
            // The picker offers the receipt kinds of this window's context.
            EXPECT_EQ(ctx.values.value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"N");
            // Just the kind's number goes into the buffer, without its sign or other fields.
            ctx.data().file(u"SFVRPROM")->record().setInteger(u"VRSTAPROMETA", c.kind);
            done(Response::Completed);
        };
        w->pickKind();
        // The pick itself is taken without complaint; the kind is judged when the user proceeds.
        EXPECT_EQ(w->choices().kind, c.kind);
        messages_.clear();
        w->proceed();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, c.message);
        EXPECT_TRUE(w->isOpen());
        // Closes this round's window, so that the next round opens its own and picks its kind
        // anew, whatever kind is proposed.
        w->cancel();
        EXPECT_EQ(answer_, Response::Cancelled);
        // openWindow() had emptied the values, so there was no mark before the window; closing
        // removes it again instead of leaving it blank.
        EXPECT_FALSE(context_.values.contains(QStringLiteral("GLO:OznakaSfvrpromDokumenta")));
    }
    EXPECT_EQ(orderStatus(1), QString());
}

// The mode for an existing receipt asks for no author, delivery note or dates, so this test fills
// in none of them.
TEST_F(ReceiptTransferWindowTest, AnExistingReceiptIsPickedAndAClosedOneRefused)
{
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    w->setMode(TransferMode::ExistingReceipt);
    EXPECT_FALSE(w->newRowsShown());
    std::vector<ReceiptTransferSettings::Focus> focused;
    w->focus = [&focused](ReceiptTransferSettings::Focus f) { focused.push_back(f); };
    for (int refused : {0, 3, 4}) {  // none picked, transferred on, in the closed period
        w->receiptPicker = picking(refused);
        messages_.clear();
        w->proceed();
        EXPECT_TRUE(w->isOpen());
        ASSERT_FALSE(focused.empty());
        EXPECT_EQ(focused.back(), ReceiptTransferSettings::Focus::Cancel);
        // Leaving the picker (0) is no error and says nothing; receipt 3 with status "Z" and
        // receipt 4 dated 40 days ago are each refused with one message. The messages are cleared
        // per round, so the count belongs to that round.
        EXPECT_EQ(messages_.shown().size(), refused ? 1u : 0u);
    }
    // The picker was given the order's supplier, so it can list that supplier's receipts.
    EXPECT_EQ(picked_.back(), 10u);
    w->receiptPicker = picking(1);
    messages_.clear();
    w->proceed();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(messages_.shown().back().text,
              QStringLiteral("Naročilnica je bila prenesena na obstoječ prevzem štev. 1."));
    // Receipt 1 had four lines and the order adds three: 4 + 3 = 7. The lines already there are
    // kept.
    EXPECT_EQ(receiptLines(1).size(), 7u);
}

// The mark tells the kind picker which document kinds to offer. It lives in the context's values,
// so two windows open side by side do not disturb each other's.
TEST_F(ReceiptTransferWindowTest, TheReceiptKindsAreOfferedInTheWindowsOwnContextOnly)
{
    const QString mark = QStringLiteral("GLO:OznakaSfvrpromDokumenta");
    // Shares the environment with the tested context but has values of its own.
    WindowContext other(env_, QStringLiteral("other"));
    other.values.insert(mark, QStringLiteral("I"));
    context_.values.insert(mark, QStringLiteral("L"));
    ReceiptTransferSettings* w = nullptr;
    {
        // openWindow() would clear the values and with them the "L" set above, so the call is set
        // up by hand and just the earlier order call is taken out.
        OrderCall::forget(context_.values);
        orderCall(1).copyInto(context_.values);
        NastavZaPrenosvPrevzem(context_, Request::None, [](Response) {});
        w = ReceiptTransferSettings::topmost(context_);
    }
    ASSERT_TRUE(w);
    // While it is open: its own picker offers "N", another window's keeps its own.
    EXPECT_EQ(context_.values.value(mark).toString(), u"N");
    EXPECT_EQ(other.values.value(mark).toString(), u"I");
    w->cancel();
    // The value found at opening is put back on closing: "L" here, where the earlier test with no
    // mark had it removed.
    EXPECT_EQ(context_.values.value(mark).toString(), u"L");
}

// The choices are made in one window, that window is cancelled, and a second one is opened to see
// what it starts with.
TEST_F(ReceiptTransferWindowTest, KindModeSourceAndAuthorAreProposedAgain)
{
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    w->kindPicker = [](WindowContext& ctx, Request, Continuation done) {
        ctx.data().file(u"SFVRPROM")->record().setInteger(u"VRSTAPROMETA", 12);
        done(Response::Completed);
    };
    w->pickKind();
    EXPECT_EQ(w->proposedNumber(), 1);  // the first receipt of kind 12
    w->setSource(PriceSource::Average);
    ASSERT_TRUE(w->setAuthorName(QStringLiteral("Ana Referent")));
    w->setMode(TransferMode::ExistingReceipt);
    // Cancelled, not run: the choices are remembered although nothing was transferred.
    w->cancel();
    // The context values are emptied here, so what the second window proposes cannot have come
    // from them.
    w = openWindow(1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->choices().kind, 12);
    EXPECT_EQ(w->choices().mode, TransferMode::ExistingReceipt);
    EXPECT_EQ(w->choices().source, PriceSource::Average);
    // The code that belongs to the name given above; a run would use it even while the name field
    // looks empty.
    EXPECT_EQ(w->choices().referent, 5);
    EXPECT_TRUE(w->authorName().isEmpty());  // the name starts empty, the code counts
    EXPECT_TRUE(w->choices().deliveryNumber.isEmpty());
    // The new-receipt mode, kind 11 and the order's prices are chosen again before cancelling, so
    // this window does not leave the unusual choices behind it.
    w->setMode(TransferMode::NewReceipt);
    w->kindPicker = [](WindowContext& ctx, Request, Continuation done) {
        ctx.data().file(u"SFVRPROM")->record().setInteger(u"VRSTAPROMETA", 11);
        done(Response::Completed);
    };
    w->pickKind();
    w->setSource(PriceSource::Order);
    w->cancel();
}

// Two lines and a header with discounts and costs give figures that differ for each wrong order of
// rounding, discount and cost.
TEST_F(ReceiptTransferWindowTest, ThePickerTotalsLineValuesToTwoPlacesWithTheHeadersDiscountsAndCosts)
{
    document("N", 11, 1, 9, today_ - 2, 10);
    readFile(u"DOKUMENT", [](platform::data::FileAccess& f) {
        f.record().clear();
        // Order 0 merely supplies the sales type and warehouse of the key; the next three settings
        // turn it into the key of receipt 9.
        orderCall(0).order.setInto(f.record());
        f.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
        f.record().setInteger(u"VRSTAPROMETA", 11);
        f.record().setInteger(u"STEVILKADOKUMENTA", 9);
        // The record has to be fetched before the discounts are set, because the update writes
        // back the record just read.
        EXPECT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        const std::pair<const char16_t*, const char*> values[] = {{u"POPUSTZNESEK", "10"},
                                                                  {u"POPUSTODSTOTEK", "10"},
                                                                  {u"STROSKI1", "1"},
                                                                  {u"STROSKI2", "2"},
                                                                  {u"STROSKI3", "3"}};
        for (const auto& [field, value] : values)
            f.record().setDecimal(field, d(value));
        EXPECT_EQ(f.update(), platform::data::Status::Ok);
        return 0;
    });
    docLine("N", 11, 1, 9, 1, ordertest::kG1, "3", "3.333", "0", "0.5");  // 9.999 -> 10.00, +0.50 costs
    docLine("N", 11, 1, 9, 2, ordertest::kG2, "2", "10", "100", "1.25");  // 100 %: costs only
    runSql("UPDATE dokprome SET sifraddv = postavkadokumenta WHERE oznakadokumenta = 'N' AND stevilkadokumenta = 9");
    const ReceiptPickerTotals t =
        receiptPickerTotals(context_.data(), {QStringLiteral("V"), 1, QStringLiteral("N"), 11, 9});
    EXPECT_EQ(t.lines, 2);
    EXPECT_EQ(t.value, d("11.75"));
    EXPECT_EQ(t.valueWithVat, d("12.20"));  // 9.999 × 1.22 = 12.19878
    // The fixed discount goes off before the percentage: 2.20 × 0.9 = 1.98, and the header's costs
    // of 6 make 7.98. The other way round, 12.20 × 0.9 − 10 + 6 would give 6.98.
    EXPECT_EQ(t.total, d("7.98"));          // (12.20 − 10) × 0.9 + 1 + 2 + 3
}

TEST_F(ReceiptTransferWindowTest, ThePickerListsTheSuppliersReceiptsOfTheKindNewestFirst)
{
    document("N", 11, 1, 9, today_ - 1, 20);   // another supplier
    document("N", 12, 1, 10, today_ - 1, 10);  // another kind
    document("N", 11, 2, 11, today_ - 1, 10);  // another warehouse
    const platform::ui::ListDeclaration decl = browseNabavePartnerjaList(context_, QStringLiteral("V"), 1, 11, 10);
    context_.zahtevaOkna = Request::Select;
    ListController list(context_, decl);
    ASSERT_TRUE(list.open());
    std::vector<std::int64_t> numbers;
    for (int i = 0; i < list.rowCount(); ++i)
        numbers.push_back(list.rowRecord(i).integer(u"STEVILKADOKUMENTA"));
    // Ordered by date, not number: receipts 3, 2 and 1 are 3, 4 and 5 days old, while 4, the
    // highest number, is 40 days old and comes last.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{3, 2, 1, 4}));
    // The date typed locates the newest receipt of that day or before it.
    const platform::Picture date = platform::Picture::parse(u"@D06.");
    struct Located {
        platform::DayNumber typed;
        std::int64_t number;
    };
    // Four days ago hits receipt 2 exactly. Two days ago has no receipt, so the next older one, 3,
    // is found; six days ago passes over 1 and lands on 4.
    for (const Located& l : {Located{today_ - 4, 2}, Located{today_ - 2, 3}, Located{today_ - 6, 4}}) {
        // Keys add to the text already typed, so the previous date has to be taken out first.
        while (!list.locatorText().isEmpty())
            list.locatorBackspace();
        for (const QChar c : date.format(static_cast<long long>(l.typed)).trimmed())
            EXPECT_TRUE(list.locatorKey(c));
        // Without a highlighted row the index would be negative, so the test stops before reading
        // it.
        ASSERT_GE(list.highlighted(), 0);
        EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), l.number);
    }
    list.close();
}

// The new receipt's date is today again whenever it takes the focus; a delivery-note date
// after today beeps and takes the focus back, when accepted and when the number takes
// the focus, without a message.
TEST_F(ReceiptTransferWindowTest, TheReceiptDateIsTodayOnFocusAndADeliveryDateAfterTodayTakesTheFocusBack)
{
    using Focus = ReceiptTransferSettings::Focus;
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    // Keeps the window object alive beside the view for the whole test, also after cancel() has
    // closed it.
    auto kept = std::static_pointer_cast<ReceiptTransferSettings>(w->shared_from_this());
    ReceiptTransferView view(kept);
    std::vector<Focus> focused;
    // Taken after the view is built and called on from the recorder below, so the focus requests
    // are noted and still reach the view.
    const auto viewFocus = w->focus;
    w->focus = [&focused, viewFocus](Focus f) {
        focused.push_back(f);
        viewFocus(f);
    };
    std::vector<QLineEdit*> dates;
    QLineEdit* deliveryNumber = nullptr;
    // The view's fields are found by their traits: the two dates by their length of 10, the
    // delivery number by its tooltip. The receipt's date comes first in the list, the delivery
    // note's second; the steps below rely on that order.
    for (QLineEdit* e : view.findChildren<QLineEdit*>()) {
        if (e->maxLength() == 10)
            dates.push_back(e);
        if (e->toolTip() == QStringLiteral("Številka (oznaka) prejete dobavnice"))
            deliveryNumber = e;
    }
    ASSERT_EQ(dates.size(), 2u);
    ASSERT_TRUE(deliveryNumber);
    // The event is sent straight to the widget, so the view need not be shown or active.
    const auto focusIn = [](QWidget* to) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(to, &in);
    };
    const auto typed = [](platform::DayNumber day) {
        return shell::transferDatePicture().format(static_cast<long long>(day)).trimmed();
    };
    messages_.clear();

    dates[0]->setText(typed(today_ - 1));
    // setText() does not count as finished editing in Qt, so the signal is sent by hand.
    Q_EMIT dates[0]->editingFinished();
    EXPECT_EQ(w->choices().date, today_ - 1);
    focusIn(dates[0]);
    EXPECT_EQ(w->choices().date, today_);
    EXPECT_EQ(dates[0]->text(), typed(today_));

    dates[1]->setText(typed(today_ + 1));
    Q_EMIT dates[1]->editingFinished();
    EXPECT_EQ(focused, std::vector{Focus::DeliveryDate});
    focusIn(deliveryNumber);  // the same refusal, not told twice
    EXPECT_EQ(focused, std::vector{Focus::DeliveryDate});
    // The repeat is held back until the event loop has turned once; after that the same wrong date
    // is refused anew.
    QApplication::processEvents();
    focusIn(deliveryNumber);
    EXPECT_EQ(focused, (std::vector{Focus::DeliveryDate, Focus::DeliveryDate}));
    // Today itself is allowed: the focus stays with the number and the count remains 2.
    dates[1]->setText(typed(today_));
    Q_EMIT dates[1]->editingFinished();
    focusIn(deliveryNumber);
    EXPECT_EQ(focused.size(), 2u);
    EXPECT_TRUE(messages_.shown().empty());
    w->cancel();
}

// " Prenesi" taking the focus for a new receipt sends it to the last of the author, the
// delivery note's date and number that is missing, before anything is pressed; with all
// three given it keeps the focus; for an existing receipt nothing is asked.
TEST_F(ReceiptTransferWindowTest, PrenesiTakingTheFocusSendsItToTheLastMissingEntry)
{
    using Focus = ReceiptTransferSettings::Focus;
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    auto kept = std::static_pointer_cast<ReceiptTransferSettings>(w->shared_from_this());
    ReceiptTransferView view(kept);
    std::vector<Focus> focused;
    // This replaces the view's own handler, so the focus requests are recorded without being
    // carried out.
    w->focus = [&focused](Focus f) { focused.push_back(f); };
    QPushButton* prenesi = nullptr;
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral(" Prenesi"))
            prenesi = b;
    QLineEdit* deliveryNumber = nullptr;
    std::vector<QLineEdit*> dates;
    for (QLineEdit* e : view.findChildren<QLineEdit*>()) {
        if (e->maxLength() == 10)
            dates.push_back(e);
        if (e->toolTip() == QStringLiteral("Številka (oznaka) prejete dobavnice"))
            deliveryNumber = e;
    }
    ASSERT_TRUE(prenesi && deliveryNumber);
    ASSERT_EQ(dates.size(), 2u);
    const auto focusIn = [prenesi] {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(prenesi, &in);
    };
    // Nothing is given yet, so the request goes to the delivery number; as the entries are filled
    // from the back, the next rounds ask for the date and then the author.
    focusIn();
    EXPECT_EQ(focused, std::vector{Focus::DeliveryNumber});
    deliveryNumber->setText(QStringLiteral("DOB-7"));  // what is typed counts as it stands
    focusIn();
    EXPECT_EQ(focused, (std::vector{Focus::DeliveryNumber, Focus::DeliveryDate}));
    dates[1]->setText(shell::transferDatePicture().format(static_cast<long long>(today_ - 1)).trimmed());
    focusIn();
    EXPECT_EQ(focused, (std::vector{Focus::DeliveryNumber, Focus::DeliveryDate, Focus::Author}));
    ASSERT_TRUE(w->setAuthorName(QStringLiteral("Ana Referent")));
    focusIn();
    EXPECT_EQ(focused.size(), 3u);
    // The number is taken out again on purpose: for a new receipt this would send the focus back,
    // for an existing one it must not.
    deliveryNumber->clear();
    w->setMode(TransferMode::ExistingReceipt);
    focusIn();
    EXPECT_EQ(focused.size(), 3u);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_TRUE(w->isOpen());
    w->cancel();
}

// The picker names the warehouse type in the order windows' words.
TEST_F(ReceiptTransferWindowTest, ThePickersHeadingNamesARetailWarehouse)
{
    // Warehouse 1 is a wholesale one and 2 a retail one. The declaration alone is looked at; no
    // list is opened.
    const struct {
        std::uint16_t unit;
        const char* type;
    } cases[] = {{1, "VELEPRODAJA"}, {2, "PRODAJA NA DROBNO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const auto list = browseNabavePartnerjaList(context_, QStringLiteral("V"), c.unit, 11, 10);
        EXPECT_TRUE(list.heading.contains(QStringLiteral("Vrsta skladišča: ") + QString::fromUtf8(c.type) +
                                          QStringLiteral("   ")))
            << list.heading.toStdString();
    }
}

TEST_F(ReceiptTransferWindowTest, TheViewOffersThePriceSourcesInOneTitledRowAndTakesTheClickedOne)
{
    ReceiptTransferSettings* w = openWindow(1);
    ASSERT_TRUE(w);
    auto kept = std::static_pointer_cast<ReceiptTransferSettings>(w->shared_from_this());
    ReceiptTransferView view(kept);
    const QGroupBox* box = nullptr;
    for (const QGroupBox* b : view.findChildren<QGroupBox*>())
        if (b->title() == QStringLiteral(" Nabavne cene na prevzemu"))
            box = b;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->toolTip(), QStringLiteral("Izbira treh možnosti (string ali num) - radio bottons"));
    // The group's ids have to equal the buttons' positions 0 to 2, from the top caption to the
    // last, as the loop below checks; the clicks then show that ids 1 and 2 stand for the last and
    // the average price.
    const auto* group = box->findChild<QButtonGroup*>();
    ASSERT_TRUE(group);
    const QString captions[] = {QStringLiteral(" Iz naročilnice"), QStringLiteral(" Zadnje nabavne"),
                                QStringLiteral(" Povprečne nabavne")};
    const auto radios = box->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(radios[i]->text(), captions[i]);
        EXPECT_EQ(group->id(radios[i]), i);
    }
    radios[1]->click();
    EXPECT_EQ(w->choices().source, PriceSource::Last);
    radios[2]->click();
    EXPECT_EQ(w->choices().source, PriceSource::Average);
    w->cancel();
}

}  // namespace test_receipttransferwindow
