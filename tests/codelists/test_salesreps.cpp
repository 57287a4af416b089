// Sales representatives: the list's columns, a representative added inside the picker
// and chosen at once, the form's numbering, required and unique name, the delete of a
// representative that an invoice names, and F5 opening the printed list's options in
// the caller's context.

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "codelists/salesrepreport.h"
#include "codelists/salesreps.h"
#include "codelisttest.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/listview.h"

namespace test_salesreps {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// Drives the representatives' list and its form through their controllers, over three SFPRODAJ
// records that the constructor stores before a test body runs. The tests open the list, trigger
// actions on it and compare the controllers' state, the messages shown and the stored records. A
// choice is read back from the record buffer of SFPRODAJ, with its answer in context_.odzivOkna.
// The last test opens the real list window inside a widget and takes the answer from a callback.
class SalesRepsTest : public testsupport::WindowTest {
protected:
    SalesRepsTest()
    {
        // Name order differs from code order: by name the codes run 1, 3, 2. Record 2 has a zero
        // phone and an empty tax number to cover the blank cells.
        addRep(1, "Čeh Ana", 41222333, "12345678");
        addRep(2, "Zupan Boris", 0, "");
        addRep(3, "Šuštar Cvetka", 31000111, "87654321");
    }

    // The phone is stored as a number, so it carries no leading zero; the column's picture has to
    // supply it.
    void addRep(int code, const char* name, int gsm, const char* taxNumber)
    {
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{code}},
                          {u"IME", QString::fromUtf8(name)},
                          {u"GSM", std::int64_t{gsm}},
                          {u"SPOROCILAKAM", QStringLiteral("T")},
                          {u"DAVCNASTEV", QString::fromUtf8(taxNumber)}});
    }

    Texts names() { return stored(u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"IME"); }
};

TEST_F(SalesRepsTest, ListShowsTaxNumberAndMobileInTheirPicturesInCodeOrder)
{
    auto list = openList(browseSFPRODAJList(), Request::Select);
    EXPECT_EQ(columnText(*list, 0), (Texts{"1", "2", "3"}));
    EXPECT_EQ(columnText(*list, 2), (Texts{"12345678", "", "87654321"}));
    // 41222333 is filled to nine digits and split in threes, while 0 shows as blank and not as 000
    // 000 000.
    EXPECT_EQ(columnText(*list, 3), (Texts{"041 222 333", "", "031 000 111"}));
    // By plain character codes Š would come after Z; here it must come before. The locator below
    // then searches this sorted column, and a small z finds Zupan.
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1), (Texts{"Čeh Ana", "Šuštar Cvetka", "Zupan Boris"}));
    list->locatorKey(u'z');
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"SIFRA"), 2);
}

TEST_F(SalesRepsTest, RepresentativeAddedInsideThePickerIsChosenAtOnce)
{
    auto list = openList(browseSFPRODAJList(), Request::Select);
    list->trigger(ListAction::Insert);
    FormController& rep = form();
    const int code = rep.fieldIndex(u"SFPRODAJ:SIFRA");
    const int name = rep.fieldIndex(u"SFPRODAJ:IME");
    const int sendBy = rep.fieldIndex(u"SFPRODAJ:SPOROCILAKAM");
    EXPECT_EQ(rep.modeText(), QStringLiteral("Dodajanje zapisa"));
    EXPECT_EQ(rep.text(code), QStringLiteral("4"));  // from the numbering
    EXPECT_TRUE(rep.field(code).readOnly);
    EXPECT_EQ(rep.text(sendBy), QStringLiteral("T"));
    EXPECT_EQ(rep.focus(), name);

    // The second name differs from the stored Čeh Ana only in its capitals, so the unique key must
    // ignore case.
    const struct {
        const char* name;
        Shown messages;
    } refused[] = {
        {"", {{" INFORMACIJA", "\"Ime (priimek)\" podatek mora biti vnešen !"}}},
        {"čeh ana", {{"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO IMENU"}}},
    };
    for (const auto& r : refused) {
        messages_.clear();
        ASSERT_TRUE(rep.setText(name, QString::fromUtf8(r.name)));
        rep.ok();
        // A refusal has to leave the form open, since the next pass and the accepted save go on
        // with the same rep.
        ASSERT_TRUE(rep.isOpen()) << r.name;
        Shown expected;
        for (const auto& [title, text] : r.messages)
            expected.emplace_back(title, text);
        EXPECT_EQ(shown(), expected) << r.name;
    }
    ASSERT_TRUE(rep.setText(name, QStringLiteral("Novak Dušan")));
    ASSERT_TRUE(rep.setText(rep.fieldIndex(u"SFPRODAJ:DAVCNASTEV"), QStringLiteral("10203040")));
    ASSERT_TRUE(rep.setText(rep.fieldIndex(u"SFPRODAJ:GSM"), QStringLiteral("041 555 666")));
    rep.setValue(sendBy, QStringLiteral("E"));
    rep.ok();
    ASSERT_FALSE(anyFormOpen());
    // Nothing moves the highlight between the save and this call, so getting code 4 shows that the
    // list placed itself on the new record.
    ASSERT_TRUE(list->select());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    const auto& chosen = file(u"SFPRODAJ").record();
    EXPECT_EQ(chosen.integer(u"SIFRA"), 4);
    EXPECT_EQ(chosen.text(u"IME").trimmed(), QStringLiteral("Novak Dušan"));
    EXPECT_EQ(chosen.text(u"DAVCNASTEV").trimmed(), QStringLiteral("10203040"));
    EXPECT_EQ(chosen.integer(u"GSM"), 41555666);
    EXPECT_EQ(chosen.text(u"SPOROCILAKAM"), QStringLiteral("E"));
}

TEST_F(SalesRepsTest, RepresentativeThatAnInvoiceNamesIsNotDeleted)
{
    // REFERENT ties the invoice to representative 3; the other four fields are what the refusal
    // quotes as V-F/51 št. 123.
    add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                    {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{123}},
                    {u"REFERENT", std::int64_t{3}}});
    auto list = openList(browseSFPRODAJList());
    // Row 2 is code 3 and row 1 is code 2. The refused delete must show its own message without
    // the confirmation question.
    const struct {
        int row;
        Shown messages;
        Response answer;
        Texts left;
    } deletes[] = {
        {2, {{" OPOZORILO", "Referenta 3 ni mogoče brisati:|naveden je na računu V-F/51 št. 123."}},
         Response::Cancelled, {"Čeh Ana", "Zupan Boris", "Šuštar Cvetka"}},
        {1, {{"Confirm Delete", "Are you sure you want to delete the highlighted record?"}}, Response::Completed,
         {"Čeh Ana", "Šuštar Cvetka"}},
    };
    for (const auto& d : deletes) {
        EXPECT_EQ(codelisttest::deleteRow(*list, d.row, messages_), d.answer) << d.row;
        EXPECT_EQ(shown(), d.messages) << d.row;
        EXPECT_EQ(names(), d.left) << d.row;
    }
}

TEST_F(SalesRepsTest, F5OpensThePrintOptionsInTheCallersContext)
{
    QWidget partnerForm;
    partnerForm.show();
    context_.window = &partnerForm;
    // A second context on the same environment; the print options must leave no sort value in it.
    WindowContext other(env_, QStringLiteral("other"));
    Response answer = Response::None;
    BrowseSFPRODAJ(context_, Request::Select, [&](Response r) { answer = r; });
    const auto views = partnerForm.findChildren<ListView*>();
    ASSERT_EQ(views.size(), 1);
    ListView* view = views.front();
    bool hasPrintButton = false;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        hasPrintButton = hasPrintButton || b->text() == QStringLiteral("&Tiskaj   [F5]");
    EXPECT_TRUE(hasPrintButton);

    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(view->table(), &f5);
    const auto options = partnerForm.window()->findChildren<platform::report::OptionWindow*>();
    ASSERT_EQ(options.size(), 1);
    // Compared by address: the options must work on the caller's own context, not on another with
    // equal content.
    EXPECT_EQ(&options.front()->context(), &context_);
    EXPECT_EQ(options.front()->windowTitle(), QStringLiteral("  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV"));
    options.front()->reject();
    view->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_FALSE(other.values.contains(reportkey::Sort));
    // partnerForm is destroyed when the test returns, and context_ must not keep a pointer to it.
    context_.window = nullptr;
}

}  // namespace test_salesreps
