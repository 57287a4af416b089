/*
 * Describes the list of readings and its edit form as data for the generic list and form windows,
 * and registers the procedures that start them. Each declaration is built on first use and then
 * shared, so callers get a reference to the same unchanging object. The list names UpdateVmesna as
 * its form, and UpdateVmesna opens the form declaration with the caller's request and
 * continuation. The catalogue mark is not stored with a reading but looked up in ARTIKLI by bar
 * code.
 */
#include "exchange/readings.h"

#include "exchange/readingschoice.h"
#include "platform/data/context.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace exchange {

using namespace platform::ui;

namespace {

// The catalogue mark of the product whose EAN the reading holds; empty when there is none.
platform::data::Value catalogueMark(platform::data::DataContext& data, const platform::data::Record& reading)
{
    // Without the ARTIKLI file, or without a product for the code, the column gets an empty value
    // and the reading is still listed.
    platform::data::FileAccess* products = data.file(u"ARTIKLI");
    if (!products)
        return {};
    // The callback fills the key before the read: the reading's BARCODA is put into the product's
    // EAN field.
    const auto product = shell::readAside(*products, u"ARTIKLI:SIFRAKLJUC", [&](platform::data::Record& r) {
        r.setText(u"EAN", reading.text(u"BARCODA"));
    });
    return product ? product->value(u"KATALOG") : platform::data::Value{};
}

}  // namespace

const ListDeclaration& browseVmesnaList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QString::fromUtf16(kBrowseVmesna);
        d.title = QStringLiteral(" ODČITKI IZ ROČNEGA TERMINALA");
        d.file = QStringLiteral("Vmesna");
        d.sortOrders = {{.key = QStringLiteral("VMESNA:PO_CRTNIKODI"), .locator = LocatorKind::Step}};
        const Qt::Alignment right = Qt::AlignRight;
        d.sortsColumnsByValue = true;
        // The catalogue mark column has no field of its own. It is shown through catalogueMark and
        // sorted through the path BARCODA, key ARTIKLI:SIFRAKLJUC, field KATALOG; change both
        // together, or the sort order will no longer match the text shown.
        d.columns = {
            column("ID", "VMESNA:ID", "@s2", 4),
            column("EAN koda", "VMESNA:BARCODA", "@s13", 15),
            column("Kataloška oznaka", {}, "@s30", 30)
                .relatedBy(catalogueMark)
                .sortedByRelated({QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                                  {QStringLiteral("VMESNA:BARCODA")}, QStringLiteral("ARTIKLI:KATALOG")}),
            column("Količina", "VMESNA:KOLICINA", "@s10", 10).aligned(right, right),
            column("Dan", "VMESNA:DATDD", "@s2", 4).aligned(right, right),
            column("Mesec", "VMESNA:DATMM", "@s2", 5).aligned(right, right),
            column("Leto", "VMESNA:DATLL", "@s2", 4).aligned(right, right),
            column("Ura", "VMESNA:URAHH", "@s2", 4).aligned(right, right),
            column("Minuta", "VMESNA:URAMI", "@s2", 6).aligned(right, right),
        };
        d.buttons.select.clear();
        d.form = UpdateVmesna;
        return d;
    }();
    return list;
}

const FormDeclaration& updateVmesnaForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QString::fromUtf16(kUpdateVmesna);
        d.file = QStringLiteral("Vmesna");
        d.tab = QStringLiteral(" PODATKI");
        // The title says the request; a delete keeps the window's own title.
        d.modePlace = ModePlace::Title;
        d.modes.remove = QStringLiteral("Update the Vmesna File");
        d.opensForDelete = true;
        // Quantity, date and time are texts as the terminals send them: any characters.
        d.fields = {
            entryField("VMESNA:ID", "ID:", "@s2").withTip("ID odčitovalca").asRequired("ID", "VMESNA:ID").withRecall(),
            entryField("VMESNA:BARCODA", "EAN koda:", "@s13").asRequired("EAN koda", "VMESNA:BARCODA").withRecall(),
            entryField("VMESNA:KOLICINA", "Količina:", "@s10").asRequired("Količina", "VMESNA:KOLICINA").withRecall(),
            entryField("VMESNA:DATDD", "Datum DDMMLL:", "@s2").withRecall(),
            entryField("VMESNA:DATMM", "", "@s2").besidePrevious().withRecall(),
            entryField("VMESNA:DATLL", "", "@s2").besidePrevious().withRecall(),
            entryField("VMESNA:URAHH", "Ura HHMM:", "@s2").withRecall(),
            entryField("VMESNA:URAMI", "", "@s2").besidePrevious().withRecall(),
        };
        return d;
    }();
    return form;
}

void UpdateVmesna(WindowContext& context, Request request, Continuation done)
{
    // The continuation is handed over by move, so `done` must not be used here afterwards.
    openForm(updateVmesnaForm(), context, request, std::move(done));
}

QWidget* startBrowseVmesna(WindowContext& context) { return openListChild(browseVmesnaList(), context); }

void installReadingProcedures()
{
    // The two windows started with only a context are entry procedures; the form also needs a
    // request and a continuation, so it is installed as a window procedure.
    shell::installEntryProcedure(kBrowseVmesna, startBrowseVmesna);
    shell::installWindowProcedure(kUpdateVmesna, UpdateVmesna);
    shell::installEntryProcedure(kIzborVrsPromSklCitalec, startIzborVrsPromSklCitalec);
}

}  // namespace exchange
