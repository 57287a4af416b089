// Countries: the list's order and what its picker hands back; the form's checks.

#include "partners/countries.h"
#include "support/windowtest.h"

namespace test_countries {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;
using Messages = std::vector<std::pair<QString, QString>>;

// The countries go in neither by mark nor by name, so that record order, mark order and name order
// all give different lists and a test can tell which one it got.
class CountriesTest : public testsupport::WindowTest {
protected:
    CountriesTest()
    {
        for (const auto& [mark, name] : {std::pair{"SI", "Slovenija"}, {"AT", "Avstrija"}, {"HR", "Hrvaška"},
                                         {"CZ", "Češka"}, {"DE", "Nemčija"}})
            add(u"SFDRZAVE", {{u"OZNAKADRZAVE", QString::fromUtf8(mark)}, {u"NAZIVDRZAVE", QString::fromUtf8(name)}});
    }
};

TEST_F(CountriesTest, ListOpensInRecordOrderSortsByNameAndHandsBackThePickedCountry)
{
    auto list = openList(browseSFDRZAVEList(), Request::Select);
    EXPECT_EQ(columnText(*list, 0), (Texts{"SI", "AT", "HR", "CZ", "DE"}));
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1), (Texts{"Avstrija", "Češka", "Hrvaška", "Nemčija", "Slovenija"}));
    // The list is sorted by name here, so a lower-case "č" has to find "Češka".
    list->locatorKey(QChar(u'č'));
    ASSERT_TRUE(list->select());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    // The picked country is handed back in the context's own file record, which is where the
    // caller reads it.
    EXPECT_EQ(file(u"SFDRZAVE").record().text(u"OZNAKADRZAVE").trimmed(), QStringLiteral("CZ"));
    EXPECT_EQ(file(u"SFDRZAVE").record().text(u"NAZIVDRZAVE").trimmed(), QStringLiteral("Češka"));
}

TEST_F(CountriesTest, MarkMustBeFreeAndBothFieldsFilledWhileNamesMayRepeat)
{
    auto list = openList(browseSFDRZAVEList());
    list->trigger(ListAction::Insert);
    FormController& country = form();
    const int markField = country.fieldIndex(u"SFDRZ:OZNAKADRZAVE");
    const int nameField = country.fieldIndex(u"SFDRZ:NAZIVDRZAVE");
    // Each row is one refused save with its one message; "SI" is refused for its mark alone, as
    // the last step shows.
    const struct {
        const char* mark;
        const char* name;
        Messages messages;
        bool onName;  // the focus goes to the name, else to the mark
    } refused[] = {
        {"", "Slovenija", {{" INFORMACIJA", "\"Oznaka države\" podatek mora biti vnešen !"}}, false},
        {"XK", "", {{" INFORMACIJA", "\"Naziv države\" podatek mora biti vnešen !"}}, true},
        {"SI", "Slovenija", {{"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO OZNAKI"}},
         false},
    };
    for (const auto& r : refused) {
        messages_.clear();
        country.setText(markField, QString::fromUtf8(r.mark));
        country.setText(nameField, QString::fromUtf8(r.name));
        country.setFocus(r.onName ? markField : nameField);  // away from where the focus must go
        country.ok();
        // The rows share one form, so a form that closed too early would make the rest meaningless
        // and the test stops.
        ASSERT_TRUE(country.isOpen()) << r.mark;
        EXPECT_EQ(shown(), r.messages);
        EXPECT_EQ(country.focus(), r.onName ? nameField : markField) << r.mark;
    }
    // The name is still "Slovenija" from the last refused row, so only the mark differs from the
    // stored SI.
    country.setText(markField, QStringLiteral("XS"));  // another mark, the same name
    country.ok();
    EXPECT_FALSE(anyFormOpen());
    // Read along the name key: Avstrija, Češka, Hrvaška, Nemčija, then the two Slovenija records
    // SI and XS.
    EXPECT_EQ(stored(u"SFDRZAVE", u"SFDRZ:NAZIVKLJUC", u"OZNAKADRZAVE"),
              (Texts{"AT", "CZ", "HR", "DE", "SI", "XS"}));
    // After the save the list's highlight stands on the new record.
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"OZNAKADRZAVE").trimmed(), QStringLiteral("XS"));
}

}  // namespace test_countries
