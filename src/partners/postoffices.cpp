/*
 * Shows the list of post offices and edits single ones, both from declarations built once and
 * handed to the shared list and form engines. The list names UpdateSFPTT as its form. A post
 * office stores only its country's mark, so the form works with a second file, the countries, and
 * fills that buffer on opening to show the country's name.
 */
#include "partners/postoffices.h"

#include <algorithm>

#include "partners/countries.h"
#include "platform/ui/listview.h"

namespace partners {

using namespace platform::ui;
using platform::data::Record;
using platform::data::Value;

namespace {

// A post code held as its digits, as a number; 0 (shown blank) for one that is not.
Value officeCodeNumber(const Record& office)
{
    const QString code = office.text(u"POSTNASTEVILKA").trimmed();
    // The test for empty is needed because all_of is true for an empty range. "1000" gives 1000;
    // "A-1010" and "-5" give 0, and so do digits too many for the integer type.
    const bool digits = !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); });
    return std::int64_t{digits ? code.toLongLong() : 0};
}

// The country that the post office's mark names, in the country buffer; an empty
// name when the mark is empty or names no country, and for a new post office.
void showCountry(FormController& form)
{
    // The result is used at once, so SFDRZAVE must stay among the form's otherFiles.
    platform::data::FileAccess& countries = *form.file(u"SFDRZAVE");
    const QString mark = form.file().record().text(u"OZNAKADRZAVE");
    // Cleared before the early return, so that a new post office or one without a mark does not
    // show the country of the record edited before.
    countries.record().clear();
    if (form.request() == Request::Insert || mark.trimmed().isEmpty())
        return;
    countries.record().setText(u"OZNAKADRZAVE", mark);
    // A failed fetch would leave the mark just set in the buffer, so it is cleared again.
    if (countries.fetch(u"SFDRZ:STEVILKAKLJUC", platform::data::Report::Quiet) != platform::data::Status::Ok)
        countries.record().clear();
}

}  // namespace

const ListDeclaration& browseSFPTTList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFPTT");
        d.title = QStringLiteral("  PREGLED POŠT");
        d.file = QStringLiteral("SFPTT");
        d.sortsColumnsByValue = true;
        // The country column sorts by the key with which postOfficeNameOf fetches an office by
        // country and post code.
        d.columns = {
            column("Država", "SFPTT:OZNAKADRZAVE", "@s5", 6)
                .aligned(Qt::AlignRight, Qt::AlignCenter)
                .sortedBy("SFPTT:STEVILKAKLJUC"),
            column("Številka", "SFPTT:POSTNASTEVILKA", "@n_6B", 8).aligned(Qt::AlignRight).computedBy(officeCodeNumber),
            column("Naziv pošte - kraja", "SFPTT:NAZIVPOSTE", "@s40", 40).sortedBy("SFPTT:NAZIVKLJUC"),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.form = UpdateSFPTT;
        d.keepsPosition = false;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFPTTForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPTT");
        d.file = QStringLiteral("SFPTT");
        d.otherFiles = {QStringLiteral("SFDRZAVE")};
        d.title = QStringLiteral("  AŽURIRANJE PODATKOV POŠTE");
        d.tab = QStringLiteral(" PODATKI ");
        // The country is entered by name; the lookup writes its mark into SFPTT:OZNAKADRZAVE,
        // which is why that field is read-only.
        d.fields = {
            entryField("SFDRZ:NAZIVDRZAVE", "Naziv države:", "@s20")
                .withLookup({.codeField = "SFDRZ:OZNAKADRZAVE",
                             .nameField = "SFDRZ:NAZIVDRZAVE",
                             .target = "SFPTT:OZNAKADRZAVE",
                             .codeKey = "SFDRZ:STEVILKAKLJUC",
                             .nameKey = "SFDRZ:NAZIVKLJUC",
                             .picker = BrowseSFDRZAVE}),
            entryField("SFPTT:OZNAKADRZAVE", {}, "@s5").asReadOnly().withRecall(),
            entryField("SFPTT:POSTNASTEVILKA", "Številka:", "@n_6B")
                .withTip("Poštna številka")
                .asRequired("Poštna številka", "SFPTT:PostnaStevilka")
                .withRecall(),
            entryField("SFPTT:NAZIVPOSTE", "Naziv pošte - kraja:", "@s40")
                .withTip("Ime kraja - pošte")
                .asRequired("Naziv pošte - kraja", "SFPTT:NazivPoste")
                .withRecall(),
        };
        // Runs when the form opens, to fill the country name, which the post office's own record
        // does not hold.
        d.opening = showCountry;
        return d;
    }();
    return form;
}

void BrowseSFPTT(WindowContext& context, Request request, Continuation done)
{
    // The continuation is moved into the engine and must not be used here afterwards.
    openList(browseSFPTTList(), context, request, std::move(done));
}

void UpdateSFPTT(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPTTForm(), context, request, std::move(done));
}

// Opens the same declaration as BrowseSFPTT, but as a window of its own, so there is no request
// and no continuation to pass.
QWidget* startBrowseSFPTT(WindowContext& context) { return openListChild(browseSFPTTList(), context); }

}  // namespace partners
