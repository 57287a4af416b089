// The small windows around the partner form: the BIC list and its form, the contact
// form, the contract form's VAT codes, and the lists on the partner form in view mode.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "partners/bankbic.h"
#include "partners/contacts.h"
#include "partners/contracts.h"
#include "partners/partnerform.h"
#include "platform/ui/formview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_partnerwindows {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// Two banks, one of them without a BIC. That empty BIC is needed below, where a second bank
// without one has to be refused.
class BicListTest : public testsupport::WindowTest {
protected:
    BicListTest()
    {
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{5}}, {u"BICBANKE", QStringLiteral("ABANSI2X")},
                          {u"NAZIVBANKE", QStringLiteral("Abanka")}});
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{2}}, {u"NAZIVBANKE", QStringLiteral("Brez BIC")}});
    }
};

TEST_F(BicListTest, CodeShowsWithALeadingZeroAndCodeAndBicAreUnique)
{
    auto list = openList(browseSFBANBICList());
    EXPECT_EQ(columnText(*list, 1), (Texts{"Abanka", "Brez BIC"}));  // by name
    // Sorted by name, code 5 stands above code 2, so the rows cannot be in the order of the codes.
    EXPECT_EQ(columnText(*list, 0), (Texts{"05", "02"}));
    list->trigger(ListAction::Insert);
    FormController& bank = form();
    EXPECT_EQ(bank.windowTitle(), QStringLiteral("Adding a SFBANBIC Record"));
    // A line between the name and the address, none elsewhere.
    for (int i = 0; i < bank.fieldCount(); ++i) {
        EXPECT_EQ(bank.field(i).lineAbove, i == bank.fieldIndex(u"SFBANBIC:NASLOVBANKE")) << i;
    }
    const struct {
        std::int64_t code;
        const char* bic;
        // Each row breaks just one key. Code 5 is taken while "NEW" is free; code 7 is free, but
        // its empty BIC equals that of "Brez BIC", so an empty value counts as a duplicate too;
        // code 8 is free, but its BIC belongs to Abanka.
        const char* key;
    } refused[] = {{5, "NEW", " Šifra banke"}, {7, "", " BIC banke kljuc"}, {8, "ABANSI2X", " BIC banke kljuc"}};
    for (const auto& r : refused) {
        // Emptied for each attempt, so that the count of one below covers this OK only. The form
        // stays open after a refusal and is filled again for the next row.
        messages_.clear();
        bank.setValue(bank.fieldIndex(u"SFBANBIC:SIFRABANKE"), r.code);
        bank.setValue(bank.fieldIndex(u"SFBANBIC:BICBANKE"), QString::fromUtf8(r.bic));
        bank.setValue(bank.fieldIndex(u"SFBANBIC:NAZIVBANKE"), QStringLiteral("Nova"));
        bank.ok();
        EXPECT_TRUE(bank.isOpen()) << r.code;
        ASSERT_EQ(shown().size(), 1u) << r.code;
        // Only the end of the message is compared, where the description of the refused key
        // stands.
        EXPECT_TRUE(shown().front().second.endsWith(QString::fromUtf8(r.key))) << shown().front().second.toStdString();
    }
    // The answer has to be waiting before cancel(), which asks about the values still in the form.
    messages_.answer(2);  // do not save
    bank.cancel();
    list->highlight(0);
    list->trigger(ListAction::Change);
    EXPECT_EQ(form().text(form().fieldIndex(u"SFBANBIC:SIFRABANKE")), QStringLiteral("05"));
    form().cancel();
    context_.zahtevaOkna = Request::View;
    list->callForm(Request::View);
}

// One partner, 1234, and one VAT rate, code 1, shared by the tests of the contact, view mode and
// contract forms.
class PartnerWindowsTest : public testsupport::WindowTest {
protected:
    PartnerWindowsTest()
    {
        saved_ = shell::globals();
        shell::globals().PARTNERJINORKAL = "N";
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{1234}}, {u"NAZIV", QStringLiteral("Kovač")},
                         {u"NASLOV", QStringLiteral("Cesta")}, {u"DDV", QStringLiteral("D")},
                         {u"BONITETA", std::int64_t{1}}, {u"ZACETEKVALUTE", QStringLiteral("D")}});
        // 2200 with two decimals is 22.00, which the contract form shows as "22,00 %".
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", platform::Decimal::fromScaled(2200, 2)}});
    }
    ~PartnerWindowsTest() override { shell::globals() = saved_; }

    // Brings partner 1234 into the record of the file by its key, then opens the form on it. The
    // record is cleared first so that nothing from an earlier read remains in it. The function
    // returns a reference, so ASSERT is not possible and a failed read is only recorded.
    FormController& openPartner(Request request)
    {
        auto& partners = file(u"SFPARTN");
        EXPECT_EQ(partners.open(), platform::data::Status::Ok);
        partners.record().clear();
        partners.record().setInteger(u"SIFRA", 1234);
        EXPECT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
        UpdateSFPARTN(context_, request, {});
        return form();
    }

    shell::Globals saved_;
};

TEST_F(PartnerWindowsTest, ContactOfThePartnerIsPrimedWithItsCodeAndNeedsAName)
{
    FormController& partner = openPartner(Request::Change);
    ListController* contacts = partner.list(1);
    ASSERT_TRUE(contacts);
    // The same department and name are entered twice on purpose: the second contact must be saved
    // too, as neither has to be unique.
    for (const char* department : {"Nabava", "Nabava"}) {
        contacts->trigger(ListAction::Insert);
        FormController& contact = form();
        const auto kept = contact.shared_from_this();  // read after its OK has closed it
        EXPECT_EQ(contact.windowTitle(), QStringLiteral("Dodajanje"));
        // Checked before anything is typed, so the partner code can only come from the priming of
        // the new record.
        EXPECT_EQ(file(u"SFPAROS").record().integer(u"SIFRAPARTNERJA"), 1234);
        contact.setValue(contact.fieldIndex(u"SFPAROS:ODDELEKVPODJETJU"), QString::fromUtf8(department));
        messages_.clear();
        // The first OK fails for want of a name and leaves the form open; the second, with the
        // name filled in, saves and closes it.
        contact.ok();
        EXPECT_EQ(shown(), (Shown{{" INFORMACIJA", "\"Kontaktna oseba\" podatek mora biti vnešen !"}}));
        contact.setValue(contact.fieldIndex(u"SFPAROS:KONTAKTNAOSEBA"), QStringLiteral("Ana"));
        contact.ok();
        EXPECT_FALSE(contact.isOpen());
    }
    EXPECT_EQ(columnText(*contacts, 1), (Texts{"Nabava", "Nabava"}));
    contacts->highlight(0);
    contacts->trigger(ListAction::Change);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Spreminjanje"));
    form().cancel();
    partner.cancel();
}

TEST_F(PartnerWindowsTest, ListsOfAPartnerOpenForViewingCallNoForm)
{
    FormController& partner = openPartner(Request::View);
    for (int l = 0; l < partner.listCount(); ++l) {
        ASSERT_TRUE(partner.list(l));
        EXPECT_FALSE(partner.list(l)->isAvailable(ListAction::Insert)) << l;
        // Triggered although the action is not available: the partner form must still be the
        // current one, so nothing was opened over it.
        partner.list(l)->trigger(ListAction::Insert);
        EXPECT_EQ(&form(), &partner) << l;
    }
    partner.ok();
    EXPECT_FALSE(anyFormOpen());
}

TEST_F(PartnerWindowsTest, ContractVatCodeShowsItsRateOrOpensThePicker)
{
    QWidget window;
    window.show();
    // The form and the pickers open inside this window, which lets findChild reach them. The
    // window is local to the test, so the pointer is set back to null before it is destroyed.
    context_.window = &window;
    const ListDeclaration decl = browseSFPARPOGList(1234);
    ListController list(context_, decl);
    ASSERT_TRUE(list.open());
    list.trigger(ListAction::Insert);
    FormController& contract = form();
    EXPECT_EQ(file(u"SFPARPOG").record().text(u"IMAPOGBLAGO"), QStringLiteral("D"));
    EXPECT_EQ(file(u"SFPARPOG").record().day(u"DATUMPOGBLAGO"), platform::today());
    const int code = contract.fieldIndex(u"SFPARPOG:ZNESEK4");
    const int rate = contract.fieldIndex(u"LOC:STOPNJADDVARTIKEL");
    // Typed into the form's window, as the user does.
    auto* view = window.findChild<FormView*>();
    ASSERT_TRUE(view);
    auto* edit = qobject_cast<QLineEdit*>(view->fieldWidget(code));
    ASSERT_TRUE(edit);
    // Sends editingFinished by hand, since setText() does not, and that signal is what makes the
    // form look up the rate.
    const auto type = [&](const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    };
    type(QStringLiteral("1"));
    EXPECT_EQ(contract.text(rate), QStringLiteral("22,00 %"));
    type(QString());
    EXPECT_EQ(contract.text(rate), QString());
    type(QStringLiteral("9"));  // no such code: the VAT-rate picker opens
    const auto pickers = window.findChildren<ListView*>();
    // Exactly one picker after three entries: neither the known code 1 nor the empty code opened
    // any.
    ASSERT_EQ(pickers.size(), 1);
    // Closing without a choice keeps the unknown 9 in the record and returns the focus to the
    // code, ready to be corrected.
    pickers.front()->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(contract.focus(), code);
    EXPECT_EQ(file(u"SFPARPOG").record().decimal(u"ZNESEK4").toInt64(), 9);
    contract.ok();  // an unknown code cannot be saved: the picker opens again
    EXPECT_TRUE(contract.isOpen());
    ListView* picker = listWindow(window, u"BrowseSFDDV");
    ASSERT_TRUE(picker);
    // Code 1 is the only rate in the file, so it is the row that select() takes.
    ASSERT_TRUE(picker->controller().select());  // the code picked shows with its rate at once
    QApplication::processEvents();
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral("1"));
    // Read from the view and not from the controller, to show that the visible field was refreshed
    // as well.
    EXPECT_EQ(shownText(*view, u"LOC:STOPNJADDVARTIKEL"), QStringLiteral("22,00 %"));
    contract.ok();
    EXPECT_FALSE(contract.isOpen());
    list.close();
    context_.window = nullptr;
}

}  // namespace test_partnerwindows
