// The order header form: a new order's number, delivery date and fiscal marks, the
// checks of the order date (after today, the month-closing date) and of the expected
// delivery date, the date and a changed number carried into the lines in one transaction
// with the header, the delete request it refuses, and Ctrl+' bringing back the header
// saved last.

#include "orderfixture.h"
#include "orders/ordercall.h"
#include "orders/orderheaderform.h"
#include "orders/orderrules.h"

namespace test_orderheaderform {

using namespace orders;
using namespace platform::ui;

const DayNumber kToday = platform::today();
const DayNumber kClosing = kToday - 10;

class OrderHeaderFormTest : public ordertest::OrderTest {
protected:
    OrderHeaderFormTest()
    {
        shell::Globals& g = shell::globals();
        g.DatumZakljuceneMesecneObdelave = kClosing;
        g.Stevilcenje = "C";
        g.Prostor = "PROSTOR-12345";  // cut to the field's ten characters
        g.Naprava = "N1";
        document("L", 41, 1, 1, kToday - 2, 10);
        docLine("L", 41, 1, 1, 1, "P1", "1", "1");
        docLine("L", 41, 1, 1, 2, "P2", "1", "1");
        docLine("L", 41, 1, 1, 3, "P3", "1", "1");
        runSql(QStringLiteral("UPDATE dokprome SET datumdokumenta = %1").arg(kToday - 2).toUtf8().constData());
        runSql(QStringLiteral("UPDATE dokument SET datumdobavnice = %1").arg(kToday - 1).toUtf8().constData());
    }

    void open(Request request, int number)
    {
        answer_ = Response::None;
        context_.values.clear();
        OrderCall{{QStringLiteral("V"), 1, QStringLiteral("L"), 41, number},
                  {QStringLiteral("V"), QStringLiteral("L"), 41, QStringLiteral("+"), 1}}
            .copyInto(context_.values);
        UpdateDOKUMENTNarocilo(context_, request, [this](Response r) { answer_ = r; });
    }
    int at(const char* use) { return form().fieldIndex(QString::fromUtf8(use)); }
    void set(const char* use, const platform::data::Value& v) { form().setValue(at(use), v); }
    QStringList sql(const QString& query) { return sqlRows(query); }

    Response answer_ = Response::None;
};

TEST_F(OrderHeaderFormTest, ANewOrderIsNumberedAfterTheLastAndProposesDeliveryInEightDays)
{
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    const auto& r = form().file().record();
    EXPECT_EQ(r.integer(u"STEVILKADOKUMENTA"), 2);
    EXPECT_EQ(r.day(u"DATUMDOBAVNICE"), kToday + 8);
    EXPECT_EQ(r.text(u"OZNAKAPOSLOVNIPROSTOR").trimmed(), u"PROSTOR-12");
    EXPECT_EQ(r.text(u"OZNAKADOKUMENTA"), u"L");
    EXPECT_NE(r.integer(u"URADOKUMENTA"), 0);
    EXPECT_EQ(form().modeText(), u"Dodajanje zapisa");
    // The date field proposes today.
    form().setFocus(at("DOK:DATUMDOKUMENTA"));
    EXPECT_EQ(r.day(u"DATUMDOKUMENTA"), kToday);
    set("DOK:PARTNER", std::int64_t{10});
    ASSERT_TRUE(form().accept(at("DOK:PARTNER")));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(
        sql(QStringLiteral("SELECT stevilkadokumenta || ':' || partner FROM dokument WHERE stevilkadokumenta = 2")),
        QStringList{QStringLiteral("2:10")});
}

TEST_F(OrderHeaderFormTest, DatesAfterTodayOnTheClosingDateOrAPastDeliveryDateAreNotSaved)
{
    const struct {
        DayNumber date;
        DayNumber delivery;  // 0: empty
        QString message;     // empty: saved
    } dates[] = {
        {kToday, kToday, {}},
        {kToday - 1, kToday + 3, {}},
        {kClosing + 1, kToday, {}},
        {kToday + 1, kToday, header::kDateAfterToday},
        {kClosing, kToday, header::kDateClosed},
        {kToday - 1, 0, header::kDeliveryDatePast},
        {kToday - 1, kToday - 1, header::kDeliveryDatePast},
        {kToday + 1, 0, header::kDateAfterToday},  // the first field stops the save
    };
    for (const Request request : {Request::Insert, Request::Change}) {
        for (const auto& c : dates) {
            SCOPED_TRACE(testing::Message() << int(request) << " " << c.date - kToday << " " << c.delivery - kToday);
            open(request, request == Request::Insert ? 0 : 1);
            ASSERT_TRUE(anyFormOpen());
            if (request == Request::Insert) {
                set("DOK:PARTNER", std::int64_t{20});
                ASSERT_TRUE(form().accept(at("DOK:PARTNER")));
            }
            set("DOK:DATUMDOKUMENTA", std::int64_t{c.date});
            set("DOK:DATUMDOBAVNICE", std::int64_t{c.delivery});
            messages_.clear();
            form().ok();
            if (c.message.isEmpty()) {
                EXPECT_FALSE(anyFormOpen());
                EXPECT_TRUE(shown().empty());
                continue;
            }
            ASSERT_TRUE(anyFormOpen());
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0], std::pair(header::kDateTitle, c.message));
            EXPECT_EQ(form().focus(),
                      at(c.message == header::kDeliveryDatePast ? "DOK:DATUMDOBAVNICE" : "DOK:DATUMDOKUMENTA"));
            messages_.answer(2);
            form().cancel();
            EXPECT_EQ(answer_, Response::Cancelled);
        }
    }
    // Nothing but the saved insert reached the file, and order 1 is as saved last.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM dokument WHERE partner = 20")),
              QStringList{QStringLiteral("3")});
}

TEST_F(OrderHeaderFormTest, ANewDateReachesEveryLineOrNothingChanges)
{
    runSql(
        "CREATE TRIGGER refuse_line BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    set("DOK:DATUMDOBAVNICE", std::int64_t{kToday});
    set("DOK:OPOMBEDOKUMENTA1", QStringLiteral("Nujno"));
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, headerform::kLineDateTitle);
    EXPECT_TRUE(shown()[0].second.contains(QStringLiteral("|| Postavka: 2| Izdelek: P2 - Izdelek P2")))
        << shown()[0].second.toStdString();
    const QString before = QString::number(kToday - 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT datumdokumenta || ':' || trim(opombedokumenta1) FROM dokument")),
              QStringList{before + u':'});
    EXPECT_EQ(sql(QStringLiteral("SELECT DISTINCT datumdokumenta FROM dokprome")), QStringList{before});

    runSql("DROP TRIGGER refuse_line");
    messages_.clear();
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(sql(QStringLiteral("SELECT DISTINCT datumdokumenta FROM dokprome")),
              QStringList{QString::number(kToday)});

    // A change of the remarks only leaves the lines as they are.
    runSql("CREATE TRIGGER refuse_any BEFORE UPDATE ON dokprome BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open(Request::Change, 1);
    set("DOK:OPOMBEDOKUMENTA2", QStringLiteral("Druga"));
    messages_.clear();
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(shown().empty());
}

TEST_F(OrderHeaderFormTest, ADeleteRequestIsRefusedAndViewIsReadOnly)
{
    open(Request::Delete, 1);
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], std::pair(QStringLiteral("Invalid Request"),
                                    QStringLiteral("This form cannot be used to delete a record")));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM dokument")), QStringList{QStringLiteral("1")});
    open(Request::View, 1);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().modeText(), u"Vpogled zapisa");
    EXPECT_EQ(form().file().record().integer(u"PARTNER"), 10);
    form().ok();
    EXPECT_FALSE(anyFormOpen());
}

// Ctrl+' puts back, field by field, what the header saved last held: its date, expected
// delivery date, remark lines, note code and number. The warehouse and kind are the
// list's, shown only: nothing to put back there.
TEST_F(OrderHeaderFormTest, TheHistoryKeyRecallsTheHeaderSavedLast)
{
    using platform::data::Value;
    const struct {
        const char* field;
        Value saved;
        Value typed;
    } fields[] = {
        {"DOK:DATUMDOKUMENTA", std::int64_t{kToday - 1}, std::int64_t{kToday}},
        {"DOK:DATUMDOBAVNICE", std::int64_t{kToday + 3}, std::int64_t{kToday + 9}},
        {"DOK:OPOMBEDOKUMENTA1", QStringLiteral("prva"), QStringLiteral("x")},
        {"DOK:OPOMBEDOKUMENTA2", QStringLiteral("druga"), QStringLiteral("y")},
        {"DOK:OPOMBEDOKUMENTA3", QStringLiteral("tretja"), QStringLiteral("z")},
        {"DOK:SIFRABESEDILA", std::int64_t{0}, std::int64_t{0}},
        {"DOK:STEVILKADOKUMENTA", std::int64_t{2}, std::int64_t{9}},
    };
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    for (const auto& f : fields)
        set(f.field, f.saved);
    set("DOK:PARTNER", std::int64_t{10});
    ASSERT_TRUE(form().accept(at("DOK:PARTNER")));
    form().ok();
    ASSERT_EQ(answer_, Response::Completed);

    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        set(f.field, f.typed);
        EXPECT_TRUE(form().recall(at(f.field)));
        EXPECT_EQ(platform::data::valueText(form().file().record().value(QString::fromUtf8(f.field).mid(4))),
                  platform::data::valueText(f.saved));
    }
    for (const char* shownOnly : {"DOK:ENOTA", "DOK:VRSTAPROMETA"})
        EXPECT_FALSE(form().recall(at(shownOnly))) << shownOnly;
    // The number recalled is taken: saving it again is refused by the key.
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_FALSE(shown().empty());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM dokument WHERE stevilkadokumenta = 2")),
              QStringList{QStringLiteral("1")});
}

// The order's number is typed: a new order proposes the next one, a stored order's
// number can be changed. Its lines go with it in the transaction that writes the header
// (with a new date too); a number another order has is refused, and a line that cannot
// be rewritten leaves header and lines as they were.
TEST_F(OrderHeaderFormTest, AChangedNumberTakesTheOrdersLinesAlongOrIsRefused)
{
    document("L", 41, 1, 7, kToday - 2, 10);
    docLine("L", 41, 1, 7, 1, "P4", "1", "1");
    runSql(QStringLiteral("UPDATE dokprome SET datumdokumenta = %1").arg(kToday - 2).toUtf8().constData());
    const auto lines = [this](int number) {
        return sql(QStringLiteral("SELECT group_concat(postavkadokumenta || '/' || datumdokumenta, ' ') FROM "
                                  "(SELECT * FROM dokprome WHERE stevilkadokumenta = %1 ORDER BY postavkadokumenta)")
                       .arg(number));
    };
    const QString before = QString::number(kToday - 2);
    const QString three = QStringLiteral("1/") + before + QStringLiteral(" 2/") + before + QStringLiteral(" 3/") + before;

    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_FALSE(form().field(at("DOK:STEVILKADOKUMENTA")).readOnly);
    EXPECT_EQ(form().file().record().integer(u"STEVILKADOKUMENTA"), 8);
    messages_.answer(2);  // not saved
    form().cancel();
    ASSERT_FALSE(anyFormOpen());

    // Another order's number.
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    set("DOK:DATUMDOBAVNICE", std::int64_t{kToday});
    set("DOK:STEVILKADOKUMENTA", std::int64_t{7});
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_FALSE(shown().empty());
    messages_.answer(2);  // not saved
    form().cancel();
    ASSERT_FALSE(anyFormOpen());
    EXPECT_EQ(lines(1), QStringList{three});
    EXPECT_EQ(lines(7), QStringList{QStringLiteral("1/") + before});

    // A line that cannot take the number: nothing changes.
    runSql("CREATE TRIGGER refuse_line BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 3 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    set("DOK:DATUMDOBAVNICE", std::int64_t{kToday});
    set("DOK:STEVILKADOKUMENTA", std::int64_t{5});
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    messages_.answer(2);  // not saved
    form().cancel();
    ASSERT_FALSE(anyFormOpen());
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(stevilkadokumenta, ' ') FROM "
                                 "(SELECT stevilkadokumenta FROM dokument ORDER BY 1)")),
              QStringList{QStringLiteral("1 7")});
    EXPECT_EQ(lines(1), QStringList{three});
    runSql("DROP TRIGGER refuse_line");

    // A new number and a new date: the lines carry both.
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    set("DOK:DATUMDOBAVNICE", std::int64_t{kToday});
    set("DOK:STEVILKADOKUMENTA", std::int64_t{5});
    messages_.clear();
    form().ok();
    EXPECT_FALSE(anyFormOpen()) << (shown().empty() ? std::string() : shown()[0].second.toStdString());
    EXPECT_EQ(answer_, Response::Completed);
    const QString now = QString::number(kToday);
    EXPECT_EQ(lines(5), QStringList{QStringLiteral("1/") + now + QStringLiteral(" 2/") + now + QStringLiteral(" 3/") + now});
    EXPECT_EQ(lines(1), QStringList{QString()});
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(stevilkadokumenta, ' ') FROM "
                                 "(SELECT stevilkadokumenta FROM dokument ORDER BY 1)")),
              QStringList{QStringLiteral("5 7")});
}

}  // namespace test_orderheaderform
