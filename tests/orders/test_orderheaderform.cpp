// The order header form: a new order's number, delivery date and fiscal marks, the
// checks of the order date (after today, the month-closing date) and of the expected
// delivery date, the date carried into the lines in one transaction with the header,
// the delete request it refuses, and Ctrl+' bringing back the header saved last.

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
// delivery date, remark lines and note code. The warehouse, kind and number are the
// list's and the layer's, shown only: nothing to put back there.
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
    for (const char* shownOnly : {"DOK:ENOTA", "DOK:VRSTAPROMETA", "DOK:STEVILKADOKUMENTA"})
        EXPECT_FALSE(form().recall(at(shownOnly))) << shownOnly;
    EXPECT_EQ(form().file().record().integer(u"STEVILKADOKUMENTA"), 3);
}

}  // namespace test_orderheaderform
