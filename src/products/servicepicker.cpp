/*
 * Declares the list window over ARTIKLI that shows the rows of kind "S", and registers it by name
 * with the shell. The declaration is built once, on the first call, and openList runs it for each
 * caller with that caller's context. The insert, change and delete buttons go through callForm,
 * which sets the kind on a new record before the product form starts. The product form and the
 * catalogue report are looked up in the registry when they are needed, so the buttons follow what
 * is installed at that moment.
 */
#include "products/servicepicker.h"

#include <memory>

#include <QVBoxLayout>

#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/productlist.h"
#include "products/productlists.h"
#include "products/productsearchentry.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;
using platform::data::Record;
using platform::data::Value;

namespace {

// Serves both as the list's range and as the kind given to a new product. The two must stay equal,
// or a product added here would fall outside the range and not show in the list.
const QString kServiceKind = QStringLiteral("S");

// A product added from the picker is a service or own product.
void primeService(Record& product)
{
    product.setText(u"VRSTAIZDELKA", kServiceKind);
}

// Only Insert primes the record. Under the other requests the buffer holds an existing product,
// whose kind must not be overwritten on the way to the form.
void callForm(WindowContext& context, Request request, Continuation done)
{
    if (request == Request::Insert)
        primeService(context.data().file(u"ARTIKLI")->record());
    callProductForm(context, request, std::move(done));
}

// Asks the registry on each call instead of remembering the answer, because the declaration that
// uses it is built once and kept.
bool formInstalled()
{
    return shell::windowProcedure(productlistcall::Form) != nullptr;
}

// The search entry under the table.
class ServicePickerPanel : public QWidget {
public:
    // The search entry gets the same priming function as callForm, so the kind of a new product is
    // defined in one place.
    explicit ServicePickerPanel(ListController& list) : entry_(list, &primeService)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        row_ = new ProductSearchRow(entry_, this);
        layout->addWidget(row_);
        // Set only after row_ exists, since the callback uses row_ without a null check.
        entry_.changed = [this] { row_->sync(); };
    }
    void sync() { row_->sync(); }

private:
    ProductSearchEntry entry_;
    ProductSearchRow* row_ = nullptr;
};

}  // namespace

// The static is initialised by the first call and shared by all later ones, so nothing that
// belongs to one window may be stored in it. Its lambdas capture nothing and take the list, record
// or context from their arguments.
const ListDeclaration& browseARTIKLIStoritevList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = kBrowseARTIKLIStoritev.toString();
        d.title = QStringLiteral(" ŠIFRANT IZDELKOV - STORITVE");
        d.file = QStringLiteral("ARTIKLI");
        d.sortOrders = {{.key = QStringLiteral("ARTIKLI:BLAGOSTORITEVKLJUC"),
                         .locator = LocatorKind::Incremental,
                         .range = {[] { return Value{kServiceKind}; }}}};
        stockView(d);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        d.sortsColumnsByValue = true;
        d.columns = {
            // By the short name, as the other product lists sort their name.
            column("Naziv", "ARTIKLI:NAZIV", "@s60", 40).sortedBy("ARTIKLI:NAZIVKLJUC"),
            column("Koda", "ARTIKLI:EAN", "@S13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
            column("Merska enota", "SFEM:NAZIVEM", "@s20", 12).sortedByLookup(),
            column("brez DDV", "ARTIKLI:CENABREZDDV", "@n14`2B", 14).aligned(right, right),
            column("z  DDV", "ARTIKLI:CENAZDDV", "@n14`2B", 14).aligned(right, right).sortedBy("ARTIKLI:CENAKLJUC"),
            column("na drobno", "ARTIKLI:MPCENA", "@n14`2B", 14).aligned(right, right),
            column("DDV", "SFDDV:STOPNJADDV", "@n8`2~ %~", 8).aligned(right, right).sortedByLookup(),
            column("", "ARTIKLI:SKUPINA", "@n4B", 4).aligned(right, right).sortedBy("ARTIKLI:SKUPINANAZIVKLJUC"),
            column("Oznaka", "SFGRUPE:NAZIV", "@s30", 20),
            column("ZALOGA", "ZALOGA:ZALOGA", "@n-13`2B", 13).aligned(right, right),
            column("SKLAD.", "ZALOGA:ENOTA", "@n3B", 3).aligned(right, right),
            column("Vrednost zaloge", "ZALOGA:VREDNOSTZALOGE", "@n-17`2B", 17).aligned(right, right),
            column("ME", "SFEM:NAZIVEM", "@s20", 8).sortedByLookup(),
            column("Kataloška oznaka", "ARTIKLI:KATALOG", "@s30", 20).sortedBy("ARTIKLI:KATALOGKLJUC"),
            column("DDV", "SFDDV:STOPNJADDV", "@n8`2~ %~", 8).aligned(right, right).sortedByLookup(),
            column("Vrsta", "ARTIKLI:VRSTAIZDELKA", "@s1", 1).sortedBy("ARTIKLI:BLAGOSTORITEVKLJUC"),
            column("Vnos SN", "ARTIKLI:SNVNOS", "@s1", 1),
            column("Družina", "ARTIKLI:DRUZINA", "@s20", 20).sortedBy("ARTIKLI:DRUZINAKLJUC"),
            column("Šifra EM", "ARTIKLI:MERSKAENOTA", "@n3B", 3).aligned(right, right),
            column("Šifra DDV", "ARTIKLI:DAVEK", "@n2B", 2).aligned(right, right),
        };
        // The numbers are the first column, counted from 0, and how many columns the group spans.
        // "CENA" covers 3 to 5 (the three prices) and "SKUPINA" covers 7 and 8 (the group's number
        // and name). Inserting or moving a column above means adjusting these.
        d.columnGroups = {{QStringLiteral("CENA"), 3, 3}, {QStringLiteral("SKUPINA"), 7, 2}};
        d.startsAtCallersRecord = true;
        d.buttons.select = QStringLiteral("  &IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        // The three conditions ignore their arguments: they depend on the form being installed,
        // not on the selected record.
        d.buttons.insertAllowed = [](const ListController&) { return formInstalled(); };
        d.buttons.changeAllowed = [](const Record&) { return formInstalled(); };
        d.buttons.deleteAllowed = [](const Record&) { return formInstalled(); };
        d.form = &callForm;
        d.extraButtons = {{
            .caption = QStringLiteral("&IZPIS     [F5]"),
            .enabled = [](const ListController&) { return ProductList::callable(productlistcall::Catalogue); },
            .action =
                [](ListController& list) {
                    // Looked up again at the moment of the call, so a missing report does nothing
                    // here even if the enabled test was made earlier. The empty continuation means
                    // that the list does not wait for an answer from the report.
                    if (const WindowProcedure* report = shell::windowProcedure(productlistcall::Catalogue))
                        (*report)(list.context(), Request::None, {});
                },
            .key = Qt::Key_F5,
        }};
        d.panel.make = [](ListController& list) -> QWidget* { return new ServicePickerPanel(list); };
        // The cast relies on the panel being the one created by make just above, so the two
        // lambdas must change together.
        d.panel.refresh = [](QWidget* panel, ListController&) { static_cast<ServicePickerPanel*>(panel)->sync(); };
        return d;
    }();
    return list;
}

void BrowseARTIKLIStoritev(WindowContext& context, Request request, Continuation done)
{
    openList(browseARTIKLIStoritevList(), context, request, std::move(done));
}

void installServicePicker()
{
    // The same constant names the procedure in the declaration, which keeps the registered name
    // and the declared name equal.
    shell::installWindowProcedure(kBrowseARTIKLIStoritev, &BrowseARTIKLIStoritev);
}

}  // namespace products
