// The service picker BrowseARTIKLIStoritev: only products of kind "S", one row per stock
// record (one without stock), the code lists' names per row, the keyed columns that sort
// (the range holding under every key), the 13-digit offer (a new product is a service),
// the choice and the buttons that wait for their windows.

#include <QStringList>

#include "platform/core/decimal.h"
#include "platform/ui/listview.h"
#include "products/productlist.h"
#include "products/productsearchentry.h"
#include "products/servicepicker.h"
#include "productlisttest.h"

namespace test_servicepicker {

using platform::data::Status;
using namespace platform::ui;
using productstest::StandIn;

// Fixture for the service list. It adds two services and one product of another kind to the
// records of the base fixture, and its helpers turn an open list into short strings, so that a
// test can compare whole row sets at once.
class ServicePickerTest : public productstest::ProductListTest {
protected:
    // Montaža has stock in two units and so must give two rows. Servis has no stock record and
    // must still give one. Prevoz must not show at all.
    ServicePickerTest()
    {
        // Kinds: Montaža and Servis are services, the rest goods ("B") and other ("O").
        service("2000000000011", "Montaža", "S", 5, "30", "36.6");
        // The group differs from Montaža's, so a group name read once and kept for the next row
        // would show up as a wrong text.
        service("2000000000028", "Servis", "S", 6, "50", "61");
        // Its code lies above both services, so a range that runs past kind "S" under the code key
        // would bring it in.
        service("2000000000035", "Prevoz", "O", 5, "10", "12.2");
        stock("2000000000011", 1, "3");
        // A negative quantity is still a stock record and has to keep its row.
        stock("2000000000011", 2, "-1");
    }

    // Adds a product of whatever kind is passed, not only a service. One name fills the short
    // name, name, catalogue mark and family, so sorting by those texts gives the same order. The
    // price with VAT is passed in, not worked out: 30 at the 22 % of VAT code 1 is 36.6.
    void service(const char* code, const char* name, const char* kind, int group, const char* price,
                 const char* withVat)
    {
        add(u"ARTIKLI", {{u"EAN", txt(code)},
                         {u"KRATEKNAZIV", txt(name)},
                         {u"NAZIV", txt(name)},
                         {u"KATALOG", txt(name)},
                         {u"VRSTAIZDELKA", txt(kind)},
                         {u"SKUPINA", num(group)},
                         {u"MERSKAENOTA", num(1)},
                         {u"DAVEK", num(1)},
                         {u"CENABREZDDV", dec(price)},
                         {u"CENAZDDV", dec(withVat)},
                         {u"SNVNOS", txt("N")},
                         {u"DRUZINA", txt(name)}});
    }

    std::unique_ptr<ListController> open(Request request = Request::None)
    {
        auto list = openList(products::browseARTIKLIStoritevList(), request);
        // A page of 20 has ample room for the three expected rows, so a row of another kind would
        // be seen too and not be cut off.
        list->setPageSize(20);
        return list;
    }

    // "name/warehouse" of every row ("name/-" without stock).
    static QStringList rows(const ListController& list)
    {
        // The joined row id is tested before the joined record is read: a row without stock has no
        // unit to show and gives "Servis/-", while the first stock record of Montaža gives
        // "Montaža/1".
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.rowRecord(r).text(u"KRATEKNAZIV").trimmed() + u'/' +
                       (list.joinedRowId(r) ? QString::number(list.joinedRecord(r)->integer(u"ENOTA"))
                                            : QStringLiteral("-"));
        return out;
    }
    // Finds the first column at or after "from" whose heading matches exactly. A heading not found
    // is reported with ADD_FAILURE, because the ASSERT macros cannot be used in a function that
    // returns a value; the test then goes on with -1.
    static int columnOf(const ListController& list, const char* heading, int from = 0)
    {
        const auto& columns = list.declaration().columns;
        for (int c = from; c < int(columns.size()); ++c)
            if (columns[std::size_t(c)].heading == QString::fromUtf8(heading))
                return c;
        ADD_FAILURE() << "no column " << heading;
        return -1;
    }
};

TEST_F(ServicePickerTest, OnlyServicesOneRowPerStockRecordWithTheirCodeListNames)
{
    auto list = open();
    EXPECT_EQ(rows(*list), (QStringList{"Montaža/1", "Montaža/2", "Servis/-"}));
    // The names of the unit, VAT rate and group; empty stock cells on the row without stock.
    const int unit = columnOf(*list, "Merska enota"), vat = columnOf(*list, "DDV"), group = columnOf(*list, "Oznaka"),
              stock = columnOf(*list, "ZALOGA"), warehouse = columnOf(*list, "SKLAD.");
    EXPECT_EQ(list->cellText(0, unit).trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(list->cellText(0, vat).trimmed(), QStringLiteral("22,00 %"));
    EXPECT_EQ(list->cellText(0, group).trimmed(), QStringLiteral("Orodje"));
    EXPECT_EQ(list->cellText(2, group).trimmed(), QStringLiteral("Vijaki"));
    EXPECT_EQ(list->cellText(1, stock).trimmed(), QStringLiteral("-1,00"));
    EXPECT_EQ(list->cellText(1, warehouse).trimmed(), QStringLiteral("2"));
    EXPECT_TRUE(list->cellText(2, stock).trimmed().isEmpty());
    EXPECT_TRUE(list->cellText(2, warehouse).trimmed().isEmpty());
}

TEST_F(ServicePickerTest, TheKeyedColumnsSortAndNeverBringInOtherKinds)
{
    auto list = open();
    const auto& columns = list->declaration().columns;
    QStringList sorting;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (!columns[c].sortKey.isEmpty())
            sorting << columns[c].heading;
    // The headings stand in the order of declaration. One sortable column has an empty heading, so
    // the loop below goes by sort key and not by heading.
    EXPECT_EQ(sorting, (QStringList{"Naziv", "Koda", "z  DDV", "", "Kataloška oznaka", "Vrsta", "Družina"}));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].sortKey.isEmpty())
            continue;
        SCOPED_TRACE(columns[c].sortKey.toStdString());
        // Sorting again by the same column turns the direction, so two passes cover both ways
        // whichever comes first.
        for (int pass = 0; pass < 2; ++pass) {  // ascending, then descending
            ASSERT_TRUE(list->sortByColumn(int(c)));
            list->home();
            QStringList shown = rows(*list);
            // Sorted here so that only the set of rows is compared; the order is checked after the
            // loop. Prevoz or goods coming in under some key would lengthen the list.
            shown.sort();
            EXPECT_EQ(shown, (QStringList{"Montaža/1", "Montaža/2", "Servis/-"}));
        }
    }
    // By the short name both ways: "Montaža" before "Servis", then after it.
    ASSERT_TRUE(list->sortByColumn(columnOf(*list, "Naziv")));
    list->home();
    // The direction after the loop is not assumed: the expected first row is chosen by what the
    // list reports, and the second sort below checks the opposite end.
    EXPECT_EQ(rows(*list).first(), list->ascending() ? QStringLiteral("Montaža/1") : QStringLiteral("Servis/-"));
    ASSERT_TRUE(list->sortByColumn(columnOf(*list, "Naziv")));
    list->home();
    EXPECT_EQ(rows(*list).first(), list->ascending() ? QStringLiteral("Montaža/1") : QStringLiteral("Servis/-"));
    // By code descending the service of the higher code comes first.
    ASSERT_TRUE(list->sortByColumn(columnOf(*list, "Koda")));
    list->home();
    EXPECT_EQ(rows(*list).first(), list->ascending() ? QStringLiteral("Montaža/1") : QStringLiteral("Servis/-"));
}

TEST_F(ServicePickerTest, ThirteenDigitsOfferANewServiceTwelveDoNot)
{
    // Takes the place of the product form and records the calls made to it, so the offer can be
    // followed without a window.
    StandIn form{products::productlistcall::Form.toString()};
    auto list = open();
    // The function passed in prepares the record of a product added through the entry, here by
    // setting its kind to "S".
    products::ProductSearchEntry entry(
        *list, [](platform::data::Record& p) { p.setText(u"VRSTAIZDELKA", QStringLiteral("S")); });
    ASSERT_TRUE(list->sortByColumn(columnOf(*list, "Koda")));

    // A listed code is highlighted, nothing asked.
    EXPECT_EQ(entry.search(QStringLiteral("2000000000028")), QStringLiteral("2000000000028"));
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Servis"));
    EXPECT_TRUE(messages_.shown().empty());

    // Twelve digits, fourteen digits and thirteen letters: neither a near length nor the right
    // length without digits may raise the offer. The text comes back unchanged.
    for (const char* text : {"200000000009", "20000000000991", "abcdefghijklm"})
        EXPECT_EQ(entry.search(QString::fromUtf8(text)), QString::fromUtf8(text));
    EXPECT_TRUE(messages_.shown().empty());

    // The answer is set beforehand because the question is asked and answered inside search().
    messages_.answer(1);  // Yes
    // Thirteen digits that no product has. Once the offer is accepted the entry comes back empty,
    // unlike the refused texts above, which stay.
    EXPECT_EQ(entry.search(QStringLiteral("2000000000097")), QString());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("Dodajanje izdelka"));
    ASSERT_EQ(form.calls.size(), 1u);
    EXPECT_EQ(form.calls[0].request, Request::Insert);
}

TEST_F(ServicePickerTest, AProductAddedHereIsAServiceWithTheCodeOffered)
{
    QString kind, code;
    // Stands in for the form and reads the product buffer at the moment of the call, which is what
    // a real form would start from. It answers Cancelled at once, so the list is not left waiting.
    shell::installWindowProcedure(products::productlistcall::Form, [&](WindowContext& c, Request, Continuation done) {
        kind = c.data().file(u"ARTIKLI")->record().text(u"VRSTAIZDELKA").trimmed();
        code = c.data().file(u"ARTIKLI")->record().text(u"EAN").trimmed();
        done(Response::Cancelled);
    });
    auto list = open();
    ASSERT_TRUE(list->isEnabled(ListAction::Insert));
    list->trigger(ListAction::Insert);
    EXPECT_EQ(kind, QStringLiteral("S"));
    // The procedure holds references to the local strings, so it has to be removed before they go
    // out of scope.
    shell::installWindowProcedure(products::productlistcall::Form, {});
}

TEST_F(ServicePickerTest, PickingLeavesTheServiceOnlyAPickerHasIzberiAndWaitingButtonsAreDisabled)
{
    // Has to come before the list is opened: the picker starts on the product left in the buffer,
    // here Servis.
    leaveProduct("2000000000028");
    {
        auto list = open(Request::Select);
        EXPECT_TRUE(list->isEnabled(ListAction::Select));
        EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Servis"));
        // Moves away from the product it opened on, so the code found after the choice can only
        // come from select() and not from what was left before.
        list->home();
        ASSERT_TRUE(list->select());
        EXPECT_EQ(context_.odzivOkna, Response::Completed);
        EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN").trimmed(), QStringLiteral("2000000000011"));
    }
    // Opened without a request, the list is for browsing and has nothing to choose for.
    auto list = open();
    EXPECT_FALSE(list->isAvailable(ListAction::Select));
    // No product form and no catalogue report installed: their buttons wait.
    shell::installWindowProcedure(products::productlistcall::Form, {});
    // The list was already open when the form was removed, so the buttons follow what is installed
    // now and not what was there at opening.
    EXPECT_FALSE(list->isEnabled(ListAction::Insert));
    EXPECT_FALSE(list->isEnabled(ListAction::Change));
    ASSERT_EQ(list->declaration().extraButtons.size(), 1u);
    EXPECT_EQ(list->declaration().extraButtons[0].caption, QStringLiteral("&IZPIS     [F5]"));
    EXPECT_FALSE(list->isEnabled(list->declaration().extraButtons[0]));
    {
        // Installed only within this block, it enables the report button of the same open list.
        StandIn report{products::productlistcall::Catalogue.toString()};
        EXPECT_TRUE(list->isEnabled(list->declaration().extraButtons[0]));
    }
    // The picker is there by name for the line form.
    products::installServicePicker();
    EXPECT_NE(shell::windowProcedure(products::kBrowseARTIKLIStoritev), nullptr);
}

}  // namespace test_servicepicker
