// The goods-receipt header form as the receipt lists call it: the dates against the
// delivery note, today, the monthly closing and the warehouse's closed period (on
// insert and on change), the delivery note booked before, the due date from the
// partner's payment days, the date carried to the lines in one transaction, the refused
// delete, and a cancelled insert whose reserved header another station gave a line.

#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/form.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptlineform.h"
#include "receiptfixture.h"
#include "shell/discountchoice.h"
#include "platform/data/sqlitestore.h"
#include "support/forwardingstore.h"

namespace test_receiptheaderform {

using namespace receipttest;
using namespace platform::ui;
using platform::data::Record;
using purchasing::ReceiptListKind;

// A store whose transactions cannot begin while `refusing` holds, as when another
// station keeps the data locked past the busy wait; every other call goes through.
class BeginRefusingStore final : public testsupport::ForwardingStore {
public:
    BeginRefusingStore(std::unique_ptr<platform::data::StoreConnection> inner, std::shared_ptr<bool> refusing)
        : ForwardingStore(std::move(inner)), refusing_(std::move(refusing))
    {
    }
    bool begin() override { return *refusing_ ? false : ForwardingStore::begin(); }
    const platform::data::FileError& lastError() const override
    {
        return *refusing_ ? error_ : ForwardingStore::lastError();
    }

private:
    std::shared_ptr<bool> refusing_;
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("database is locked"));
};

class ReceiptHeaderFormTest : public ReceiptTest {
protected:
    ReceiptHeaderFormTest()
    {
        uninstall(purchasing::receiptheader::kProcedure);
        purchasing::installReceiptHeaderForm();
        uninstall(purchasing::receiptline::kProcedure);
        // Receipts of warehouse 1, kind 11: 1 (closed period, a line), 2 (D-15 of partner
        // 200, three lines), 3 (empty); one of kind 14 with D-15.
        receipt({.number = 1, .date = kBefore});
        line(1, 11, 1, 1, "1", "10");
        receipt({.number = 2, .date = kAfter, .partner = 200, .deliveryNote = "D-15", .discountPercent = "5"});
        line(1, 11, 2, 1, "1", "10");
        line(1, 11, 2, 2, "2", "10");
        line(1, 11, 2, 3, "3", "10");
        receipt({.number = 3, .date = kAfter});
        receipt({.kind = 14, .number = 1, .date = kAfter, .deliveryNote = "D-15"});
    }
    // The lists live as long as the test, so their forms still open are abandoned while
    // their contexts exist.
    ~ReceiptHeaderFormTest() override
    {
        for (const std::unique_ptr<OpenList>& o : lists_)
            while (FormController* f = FormController::topmost(*o->context))
                f->abandon();
    }

    OpenList& list(ReceiptListKind kind = ReceiptListKind::Selection)
    {
        lists_.push_back(std::make_unique<OpenList>(openReceipts(kind, listValues(11, 1))));
        return *lists_.back();
    }
    // Highlights receipt `number` of the list.
    static void highlight(OpenList& o, int number)
    {
        const std::vector<int> shown = numbers(o->receipts());
        const auto at = std::find(shown.begin(), shown.end(), number);
        ASSERT_NE(at, shown.end());
        o->receipts().highlight(int(at - shown.begin()));
    }
    FormController* openForm(OpenList& o, Request request, int number = 0)
    {
        if (number)
            highlight(o, number);
        o->callHeaderForm(request, [this](Response r) { answers_.push_back(r); });
        FormController* f = FormController::topmost(*o.context);
        if (f)
            held_.push_back(f->shared_from_this());  // a form closed by its OK stays readable
        return f;
    }
    // The header fields a new receipt needs: partner, representative, dates.
    static void fillNew(FormController& f, platform::DayNumber date, const char* deliveryNote = "D-20",
                        int partner = 100)
    {
        Record& h = f.file().record();
        h.setInteger(u"PARTNER", partner);
        h.setInteger(u"REFERENT", 1);
        h.setText(u"STEVILKADOBAVNICE", QString::fromUtf8(deliveryNote));
        h.setDay(u"DATUMDOBAVNICE", date);
        h.setDay(u"DATUMDOKUMENTA", date);
        ASSERT_TRUE(f.accept(f.fieldIndex(u"DOK:PARTNER")));
        ASSERT_TRUE(f.accept(f.fieldIndex(u"DOK:REFERENT")));
    }
    std::optional<Record> header(int number, int kind = 11)
    {
        return storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [&](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"ENOTA", 1);
            r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            r.setInteger(u"VRSTAPROMETA", kind);
            r.setInteger(u"STEVILKADOKUMENTA", number);
        });
    }
    std::vector<platform::DayNumber> lineDates(int number)
    {
        std::vector<platform::DayNumber> out;
        for (const Record& r : storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& l) {
                 l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                 l.setInteger(u"ENOTA", 1);
                 l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
                 l.setInteger(u"VRSTAPROMETA", 11);
                 l.setInteger(u"STEVILKADOKUMENTA", number);
             }))
            out.push_back(r.day(u"DATUMDOKUMENTA"));
        return out;
    }

    // The receipts in an environment whose transactions cannot begin while `refusing`
    // holds.
    OpenList& refusingList(std::shared_ptr<bool> refusing)
    {
        refusingEnv_ = std::make_unique<platform::data::DataEnvironment>(
            dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
            [refusing](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
                const platform::data::ConnectionFactory store = testsupport::testStoreFactory();
                auto inner = store ? store(error) : platform::data::openSqliteConnection(error);
                if (!inner)
                    return nullptr;
                return std::make_unique<BeginRefusingStore>(std::move(inner), refusing);
            });
        lists_.push_back(std::make_unique<OpenList>(
            openReceipts(ReceiptListKind::Selection, listValues(11, 1), refusingEnv_.get())));
        return *lists_.back();
    }

    std::unique_ptr<platform::data::DataEnvironment> refusingEnv_;  // ends after the lists
    std::vector<std::unique_ptr<OpenList>> lists_;
    std::vector<std::shared_ptr<FormController>> held_;  // ends before the lists
    std::vector<Response> answers_;
};

TEST_F(ReceiptHeaderFormTest, DatesOnInsertAndChangeAgainstDeliveryNoteMonthlyClosingAndClosedPeriod)
{
    const QString closed = QStringLiteral("Promet do datuma 31.03.2026 je zaključen ");
    const QString wrong = purchasing::receiptheader::kDatesWrong;
    const QString monthly = purchasing::receiptheader::kMonthly;
    const platform::DayNumber inFebruary = platform::dayFromCivil(2026, 2, 20);
    const struct {
        Request request;
        int number;                    // the receipt changed; 0: a new one
        platform::DayNumber date;      // entered as the document date
        platform::DayNumber delivery;  // entered as the delivery-note date (0: as it is)
        std::vector<QString> shown;    // messages, in order
        bool saved;
    } cases[] = {
        {Request::Insert, 0, kAfter, kAfter - 1, {}, true},
        {Request::Insert, 0, kBefore, kBefore, {closed}, false},                    // into the closed period
        {Request::Insert, 0, inFebruary, inFebruary, {monthly}, false},             // a closed month
        {Request::Insert, 0, inFebruary, inFebruary + 1, {wrong, monthly}, false},  // fails both
        {Request::Insert, 0, kAfter, kAfter + 1, {wrong}, false},                   // before its delivery note
        {Request::Change, 2, kAfter + 1, 0, {}, true},
        {Request::Change, 2, kBefore, 0, {closed}, false},  // an open receipt moved into it
        {Request::Change, 1, kBefore, 0, {}, true},         // closed before: its invoice only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.request) << " " << c.number << " " << c.date);
        messages_.clear();
        OpenList& o = list();
        FormController* f = openForm(o, c.request, c.number);
        ASSERT_NE(f, nullptr);
        if (c.request == Request::Insert) {
            fillNew(*f, c.date);
            if (c.delivery)
                f->file().record().setDay(u"DATUMDOBAVNICE", c.delivery);
        } else {
            if (c.number == 1) {
                EXPECT_TRUE(f->isDisabled(f->fieldIndex(u"DOK:DATUMDOKUMENTA")));
                EXPECT_FALSE(f->isDisabled(f->fieldIndex(u"DOK:STEVILKAPREJETEGARACUNA")));
                f->file().record().setText(u"STEVILKAPREJETEGARACUNA", QStringLiteral("R-1"));
            } else {
                f->file().record().setDay(u"DATUMDOKUMENTA", c.date);
                f->file().record().setDay(u"DATUMDOBAVNICE", c.date - 1);
            }
        }
        f->ok();
        EXPECT_EQ(messageTexts(), c.shown);
        EXPECT_EQ(f->isOpen(), !c.saved);
        if (c.saved && c.request == Request::Change) {
            EXPECT_EQ(header(c.number)->day(u"DATUMDOKUMENTA"), c.number == 1 ? kBefore : c.date);
        }
        if (f->isOpen())
            f->abandon();
    }
}

TEST_F(ReceiptHeaderFormTest, ADeliveryNoteBookedBeforeIsAskedAboutOnInsertOnly)
{
    OpenList& o = list();
    FormController* f = openForm(o, Request::Insert);
    ASSERT_NE(f, nullptr);
    fillNew(*f, kAfter, "D-15");
    messages_.answer(2);  // NE
    f->ok();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
    EXPECT_TRUE(messages_.shown()[0].text.contains(QStringLiteral("drugega partnerja (200)")));
    EXPECT_TRUE(f->isOpen());
    messages_.answer(1);  // DA
    f->ok();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(answers_.back(), Response::Completed);
    EXPECT_EQ(header(4)->text(u"STEVILKADOBAVNICE").trimmed(), u"D-15");

    // A change to a mark booked elsewhere is not checked.
    messages_.clear();
    FormController* change = openForm(o, Request::Change, 3);
    ASSERT_NE(change, nullptr);
    change->file().record().setText(u"STEVILKADOBAVNICE", QStringLiteral("D-15"));
    change->ok();
    EXPECT_EQ(messageTexts(), std::vector<QString>{});
    EXPECT_FALSE(change->isOpen());
}

TEST_F(ReceiptHeaderFormTest, FocusProposalsInvoiceFromDeliveryNoteAndDueDateFromPaymentDays)
{
    OpenList& o = list();
    FormController* f = openForm(o, Request::Insert);
    ASSERT_NE(f, nullptr);
    fillNew(*f, kAfter, "D-15");
    Record& h = f->file().record();
    h.setDay(u"DATUMDOBAVNICE", 0);
    f->setFocus(f->fieldIndex(u"DOK:DATUMDOBAVNICE"));
    EXPECT_EQ(h.day(u"DATUMDOBAVNICE"), platform::today() - 1);
    h.setDay(u"DATUMDOBAVNICE", kAfter);
    f->setFocus(f->fieldIndex(u"DOK:STEVILKAPREJETEGARACUNA"));
    EXPECT_EQ(h.text(u"STEVILKAPREJETEGARACUNA").trimmed(), u"D-15");
    f->setFocus(f->fieldIndex(u"DOK:DATUMPREJETEGARACUNA"));
    EXPECT_EQ(h.day(u"DATUMPREJETEGARACUNA"), kAfter);
    h.setDay(u"DATUMPREJETEGARACUNA", platform::dayFromCivil(2026, 3, 10));
    f->setFocus(f->fieldIndex(u"DOK:DATUMVALUTEPREJETEGARACUNA"));
    EXPECT_EQ(h.day(u"DATUMVALUTEPREJETEGARACUNA"), platform::dayFromCivil(2026, 4, 9));
    // An empty delivery-note mark sends the focus back to it.
    h.setText(u"STEVILKADOBAVNICE", QString());
    f->setFocus(f->fieldIndex(u"DOK:DATUMDOBAVNICE"));
    EXPECT_EQ(f->focus(), f->fieldIndex(u"DOK:STEVILKADOBAVNICE"));
    // The amount entered, the percentage is passed by.
    h.setDecimal(u"POPUSTZNESEK", D("20"));
    f->setFocus(f->fieldIndex(u"DOK:POPUSTODSTOTEK"));
    EXPECT_EQ(f->focus(), f->fieldIndex(u"DOK:POPUSTODSTOTEK") + 1);
}

TEST_F(ReceiptHeaderFormTest, AChangedDateReachesAllLinesOrNoneWhenOneRefuses)
{
    OpenList& o = list();
    FormController* f = openForm(o, Request::Change, 2);
    ASSERT_NE(f, nullptr);
    f->file().record().setDay(u"DATUMDOKUMENTA", kAfter + 2);
    f->ok();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(lineDates(2), (std::vector<platform::DayNumber>{kAfter + 2, kAfter + 2, kAfter + 2}));

    // Line 2 now breaks its file's rule: nothing changes, the form stays open.
    runSql("UPDATE dokprome SET blagoalistoritev = 'X' WHERE stevilkadokumenta = 2 AND postavkadokumenta = 2");
    f = openForm(o, Request::Change, 2);
    ASSERT_NE(f, nullptr);
    f->file().record().setDay(u"DATUMDOKUMENTA", kAfter + 4);
    f->ok();
    EXPECT_TRUE(f->isOpen());
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().title, u" NE GRE VSE VEDNO GLADKO");
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("|| Postavka: 2| Izdelek:  - Izdelek 2")));
    EXPECT_EQ(header(2)->day(u"DATUMDOKUMENTA"), kAfter + 2);
    EXPECT_EQ(lineDates(2), (std::vector<platform::DayNumber>{kAfter + 2, kAfter + 2, kAfter + 2}));
}

// A moved date goes to the lines in the header's transaction: when that cannot begin,
// the save is refused with the store's reason and neither the header nor a line changes.
TEST_F(ReceiptHeaderFormTest, AMovedDateIsRefusedWhenItsTransactionCannotBegin)
{
    const auto refusing = std::make_shared<bool>(false);
    OpenList& o = refusingList(refusing);
    FormController* f = openForm(o, Request::Change, 2);
    ASSERT_NE(f, nullptr);
    const std::vector<platform::DayNumber> before = lineDates(2);
    ASSERT_EQ(before.size(), 3u);
    f->file().record().setDay(u"DATUMDOKUMENTA", kAfter + 3);
    messages_.clear();
    *refusing = true;
    f->ok();
    *refusing = false;
    EXPECT_TRUE(f->isOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("database is locked")));
    EXPECT_EQ(header(2)->day(u"DATUMDOKUMENTA"), kAfter);
    EXPECT_EQ(lineDates(2), before);

    // Once it can begin: the header and its lines together.
    f->ok();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(header(2)->day(u"DATUMDOKUMENTA"), kAfter + 3);
    EXPECT_EQ(lineDates(2), (std::vector<platform::DayNumber>{kAfter + 3, kAfter + 3, kAfter + 3}));
}

TEST_F(ReceiptHeaderFormTest, ADeleteIsRefusedAsTheClosedPeriodOrTheFormSays)
{
    OpenList& o = list();
    for (const auto& [number, text] : {std::pair{1, purchasing::receiptheader::kClosed},
                                       std::pair{3, QStringLiteral("This form cannot be used to delete a record")}}) {
        messages_.clear();
        EXPECT_EQ(openForm(o, Request::Delete, number), nullptr);
        EXPECT_EQ(messageTexts(), std::vector{text});
        EXPECT_EQ(answers_.back(), Response::Cancelled);
        EXPECT_TRUE(header(number));
    }
}

TEST_F(ReceiptHeaderFormTest, ACancelledInsertRemovesItsHeaderUnlessAnotherStationGaveItALine)
{
    const std::int64_t before = recordCount(u"DOKUMENT");
    OpenList& o = list();
    FormController* f = openForm(o, Request::Insert);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->file().record().integer(u"STEVILKADOKUMENTA"), 4);
    EXPECT_EQ(recordCount(u"DOKUMENT"), before + 1);  // reserved
    f->cancel();
    EXPECT_EQ(recordCount(u"DOKUMENT"), before);

    f = openForm(o, Request::Insert);
    ASSERT_NE(f, nullptr);
    line(1, 11, 4, 1, "2", "5");  // another station adds a line to the reserved receipt
    f->cancel();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(recordCount(u"DOKUMENT"), before + 1);
    EXPECT_TRUE(header(4));
    EXPECT_EQ(lineDates(4).size(), 1u);
}

TEST_F(ReceiptHeaderFormTest, TheSpreadFollowsOnlyASavedChangeOfTheFormsOwnOpeningPercentage)
{
    OpenList& a = list();
    OpenList& b = list();
    // A view and a cancelled change ask nothing.
    for (Request request : {Request::View, Request::Change}) {
        FormController* f = openForm(a, request, 2);
        ASSERT_NE(f, nullptr);
        f->file().record().setDecimal(u"POPUSTODSTOTEK", D("3"));
        request == Request::View ? f->ok() : f->abandon();
        EXPECT_EQ(shell::IzborNacinPopustDialog::openFor(*a.context), nullptr);
    }
    // Two forms on receipt 2 in two lists: b saves 7, a (opened at 5) then cancels.
    FormController* fa = openForm(a, Request::Change, 2);
    FormController* fb = openForm(b, Request::Change, 2);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    fb->file().record().setDecimal(u"POPUSTODSTOTEK", D("7"));
    fb->ok();
    shell::IzborNacinPopustDialog* choice = shell::IzborNacinPopustDialog::openFor(*b.context);
    ASSERT_NE(choice, nullptr);
    choice->addButton()->click();
    choice->okButton()->click();
    const auto discounts = storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [](Record& l) {
        l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        l.setInteger(u"ENOTA", 1);
        l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
        l.setInteger(u"VRSTAPROMETA", 11);
        l.setInteger(u"STEVILKADOKUMENTA", 2);
    });
    for (const Record& l : discounts)
        EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), D("7"));
    fa->abandon();
    EXPECT_EQ(shell::IzborNacinPopustDialog::openFor(*a.context), nullptr);
}

}  // namespace test_receiptheaderform
