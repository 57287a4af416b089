/*
 * Shows the product table as a list that can be narrowed by stock and by supplier, and starts the
 * windows that work with its products. One static declaration holds the columns and buttons; its
 * panel factory makes a ProductListPanel, which owns the ProductList state. That state registers
 * itself under the controller's address, so a button callback that is handed the controller can
 * find it. Choices in the panel change the state, applyFilter turns them into list conditions, and
 * the changed callback brings the widgets back in step. Continuations that return to the list
 * check that the state still exists before using it.
 */
#include "products/productlist.h"

#include "products/productcalls.h"
#include "products/productlists.h"
#include "products/productsearchentry.h"

#include <map>
#include <utility>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>

#include "partners/partnerlist.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace products {
namespace {

using platform::Decimal;
using platform::data::ConditionOp;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;
namespace call = productlistcall;

// The open lists of the program and their states (GUI thread only).
std::map<const ListController*, ProductList*>& openLists()
{
    // The map does not own its entries: the ProductList constructor adds one and the destructor
    // takes it out.
    static std::map<const ListController*, ProductList*> lists;
    return lists;
}

// A field that holds no Decimal counts as a stock of zero, so the label count has a number to
// start from.
Decimal stockOf(const ListRow& row)
{
    const Value v = row.value(u"ZALOGA:ZALOGA");
    const auto* d = std::get_if<Decimal>(&v);
    return d ? *d : Decimal();
}

// The procedure name is kept as a view and not copied, so the text passed in must live as long as
// the declaration, as the call constants do.
ListExtraButton listButton(const char* caption, QStringView procedure, void (ProductList::*action)(), int key = 0,
                           const char* tip = nullptr, bool needsRow = true)
{
    ListExtraButton b;
    b.caption = QString::fromUtf8(caption);
    // Tested each time the callback runs, so a procedure installed later still enables its button.
    // Row 0 is a valid row; a negative number means that none is highlighted.
    b.enabled = [procedure, needsRow](const ListController& list) {
        return ProductList::callable(procedure) && (!needsRow || list.highlighted() >= 0);
    };
    // The declaration is shared between open lists, so the action cannot hold a state of its own.
    // It looks up the one that belongs to the list it is given and does nothing when there is
    // none.
    b.action = [action](ListController& list) {
        if (ProductList* state = ProductList::of(list))
            (state->*action)();
    };
    b.key = key;
    if (tip)
        b.tip = QString::fromUtf8(tip);
    return b;
}

// The widgets under the table: the search entry, the stock choice and, in the supplier
// mode, the supplier button with the supplier's name.
class ProductListPanel : public QWidget {
public:
    // state_ is built before the widgets and may already carry a supplier and a filter. Its
    // changed callback is not set at that point, so the sync() at the end of this constructor is
    // what first shows them.
    explicit ProductListPanel(ListController& list) : state_(list)
    {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        searchRow_ = new ProductSearchRow(state_.searchEntry(), this);
        grid->addWidget(searchRow_, 0, 0, 1, 2);

        auto* choices = new QHBoxLayout;
        group_ = new QButtonGroup(this);
        const std::pair<const char*, StockChoice> radios[] = {{" VSI ", StockChoice::All},
                                                              {"  ZALOGA", StockChoice::WithStock},
                                                              {"  BREZ", StockChoice::Without},
                                                              {" NEG. ZALOGA", StockChoice::Negative}};
        for (const auto& [caption, choice] : radios) {
            auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
            radio->setToolTip(QStringLiteral("3 - vsi izdelki   2 - z zalogo   1 - brez zaloge  4 - negativna zaloga"));
            // The enum value doubles as the button id: the click handler casts the id back to a
            // StockChoice, and sync() finds the radio for a choice the same way.
            group_->addButton(radio, int(choice));
            choices->addWidget(radio);
        }
        choices->addStretch(1);
        supplierButton_ = new QPushButton(QStringLiteral("   ZA DOBAVITELJA   [F12]"), this);
        supplierName_ = new QLineEdit(this);
        supplierName_->setReadOnly(true);
        supplierName_->setMaxLength(40);
        choices->addWidget(supplierButton_);
        choices->addWidget(supplierName_, 1);
        grid->addLayout(choices, 1, 0, 1, 2);
        // Outside the supplier mode both widgets exist but stay hidden, so sync() can set the name
        // without testing the mode.
        supplierButton_->setVisible(state_.supplierMode());
        supplierName_->setVisible(state_.supplierMode());

        // idClicked comes from a click and not from setChecked, so sync() can check a radio
        // without filtering again. It also comes when the radio already checked is clicked, which
        // lets the user apply the same stock choice again after a supplier change has dropped it.
        connect(group_, &QButtonGroup::idClicked, this,
                [this](int id) { state_.setStockChoice(static_cast<StockChoice>(id)); });
        connect(supplierButton_, &QPushButton::clicked, this, [this] { chooseSupplier(); });
        // The shortcut is not tied to the button's visibility, so the mode has to be tested here
        // as well.
        auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this, [this] {
            if (state_.supplierMode())
                chooseSupplier();
        });
        f12->setContext(Qt::WindowShortcut);
        state_.changed = [this] { sync(); };
        sync();
    }

    void sync()
    {
        if (QAbstractButton* b = group_->button(int(state_.stockChoice())))
            b->setChecked(true);
        searchRow_->sync();
        supplierName_->setText(state_.supplierName());
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The panel is made without a parent, so the list view around it can be looked for once it
        // is shown, but not in the constructor.
        QWidget::showEvent(event);
        // The entry above is the list's search: the list's own query line stays hidden.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* view = qobject_cast<ListView*>(w)) {
                if (view->queryBox())
                    view->queryBox()->hide();
                break;
            }
    }

private:
    void chooseSupplier()
    {
        // The picker answers later, and the panel may be gone by then. The QPointer is null in
        // that case and no widget is touched.
        QPointer<ProductListPanel> self(this);
        state_.chooseSupplier([self] {
            if (self) {
                self->sync();
                self->searchRow_->setFocus();
            }
        });
    }

    // Held by value, so the state and its entry in openLists() end with the panel.
    ProductList state_;
    ProductSearchRow* searchRow_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QPushButton* supplierButton_ = nullptr;
    QLineEdit* supplierName_ = nullptr;
};

// The supplier's name by its partner code (empty when there is none).
QString supplierPartnerName(WindowContext& context, std::uint32_t code)
{
    // An empty answer also makes setStockChoice look the name up again at the next stock choice.
    FileAccess* partners = context.data().file(u"SFPARTN");
    if (!partners)
        return {};
    const auto found = shell::readAside(*partners, u"SFPARTN:SIFRAKLJUC",
                                        [code](Record& r) { r.setInteger(u"SIFRA", code); });
    return found ? platform::clipped(found->text(u"NAZIV")) : QString();
}

}  // namespace

// Built once, on the first call, and then shared by BrowseARTIKLI and startBrowseARTIKLI. Whatever
// differs from one open list to another belongs in ProductList, not here.
const ListDeclaration& browseARTIKLIList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = kBrowseARTIKLI.toString();
        d.title = QStringLiteral(" ŠIFRANT IZDELKOV");
        d.file = QStringLiteral("ARTIKLI");
        stockView(d);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        d.sortsColumnsByValue = true;
        d.columns = {
            // Name and unit shown narrower than they hold, so that the price and VAT
            // columns still show in an 800-pixel window beside the list's page bar.
            column("NAZIV", "ARTIKLI:NAZIV", "@s60", 37).sortedBy("ARTIKLI:NAZIVKLJUC"),
            column("KODA", "ARTIKLI:EAN", "@s13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
            column("ZALOGA", "ZALOGA:ZALOGA", "@n-13`3B", 13).aligned(right, right),
            column("EM", "SFEM:NAZIVEM", "@s20", 6).sortedByLookup(),
            column("SKLAD.", "ZALOGA:ENOTA", "@n3B", 3).aligned(right, right),
            column("brez DDV", "ARTIKLI:CENABREZDDV", "@n14`4B", 14).aligned(right, right),
            column("DDV", "SFDDV:STOPNJADDV", "@n8`2~ %~", 8).aligned(right, right).sortedByLookup(),
            column("z DDV", "ARTIKLI:CENAZDDV", "@n14`4B", 14).aligned(right, right).sortedBy("ARTIKLI:CENAKLJUC"),
            column("NA DROBNO", "ARTIKLI:MPCENA", "@n14`4B", 14).aligned(right, right),
            column("", "ARTIKLI:SKUPINA", "@n4B", 4).aligned(right, right).sortedBy("ARTIKLI:SKUPINANAZIVKLJUC"),
            column("SKUPINA", "SFGRUPE:NAZIV", "@s30", 30),
            column("KATALOG.OZN.", "ARTIKLI:KATALOG", "@s30", 30).sortedBy("ARTIKLI:KATALOGKLJUC"),
            column("VRED. ZALOGE", "ZALOGA:VREDNOSTZALOGE", "@n-17`4B", 17).aligned(right, right),
            column("brez DDV", "ARTIKLI:MPCENABREZDDV", "@n14`4B", 14).aligned(right, right),
            column("Vrsta", "ARTIKLI:VRSTAIZDELKA", "@s1", 1).sortedBy("ARTIKLI:BLAGOSTORITEVKLJUC"),
            column("Vnos SN", "ARTIKLI:SNVNOS", "@s1", 1),
            column("Družina", "ARTIKLI:DRUZINA", "@s20", 20).sortedBy("ARTIKLI:DRUZINAKLJUC"),
            column("Šifra EM", "ARTIKLI:MERSKAENOTA", "@n3B", 3).aligned(right, right),
            column("Šifra DDV", "ARTIKLI:DAVEK", "@n2B", 2).aligned(right, right),
            column("SKL.", "ZALOGA:ENOTA", "@n3B", 3).aligned(right, right),
            column("Podskupina izdelkov", "ARTIKLI:PODSKUPINA", "@n4B", 4).aligned(right, right),
        };
        // Each group gives its first column, counted from 0, and its number of columns. The first
        // runs from 5, the first "brez DDV", to 8, "NA DROBNO"; the second covers column 13, the
        // second "brez DDV", alone. Adding or moving a column to the left of them means changing
        // these numbers too.
        d.columnGroups = {{QStringLiteral("CENA NA DEBELO"), 5, 4}, {QStringLiteral("CENA NA DROBNO"), 13, 1}};
        // All columns get the same colour function, so a row is coloured across its whole width.
        for (ListColumn& c : d.columns)
            c.rowColours = &stockColours;
        d.defaultSortColumn = 1;
        d.startsAtCallersRecord = true;
        d.buttons.select = QStringLiteral("  &IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("  ZAPRI");
        d.form = &callProductForm;
        // The first three pass needsRow as false and so stay usable on an empty list; the others
        // need a highlighted row.
        d.extraButtons = {
            listButton("PO VSEBINI   [F8]", call::ContentSearch, &ProductList::openContentSearch, Qt::Key_F8, nullptr,
                       false),
            listButton("  &IZPISI    [F5]", call::Catalogue, &ProductList::openCatalogue, Qt::Key_F5, nullptr, false),
            listButton("     CENIK", call::PriceList, &ProductList::openPriceList, 0, nullptr, false),
            listButton("     NALEPKE", call::Labels, &ProductList::openLabels, 0, "Izpis nalepk izdelkov"),
            listButton("   NEG. ZALOGE", call::NegativeStock, &ProductList::openNegativeStock, 0,
                       "Izpis negativnih zalog"),
            listButton("  KARTICA  IZDELKA   [F9]", call::StockCard, &ProductList::openStockCard, Qt::Key_F9,
                       "Vpogled kartice izdelka"),
            listButton(" REKONSTRUKCIJA    [F10]", call::Reconstruction, &ProductList::openReconstruction, Qt::Key_F10),
            listButton("  SN. ŠTEVILKE ", call::SerialNumbers, &ProductList::openSerialNumbers, Qt::Key_F7),
        };
        d.panel.make = [](ListController& list) -> QWidget* { return new ProductListPanel(list); };
        // The cast relies on make above, which creates no other type of panel.
        d.panel.refresh = [](QWidget* panel, ListController&) { static_cast<ProductListPanel*>(panel)->sync(); };
        return d;
    }();
    return list;
}

// --- one open list ---------------------------------------------------------------------------

ProductList::ProductList(ListController& list) : list_(list), search_(list)
{
    // The member changed is read when the search reports, not now, because the panel sets it after
    // this constructor has run.
    search_.changed = [this] {
        if (changed)
            changed();
    };
    openLists()[&list_] = this;
    shell::Globals& g = shell::globals();
    supplierMode_ = g.PodgrupaDobavitelj != 0;
    WindowContext& context = list_.context();
    // Read once, when the list opens; openStockCard acts on it when the card returns.
    closeAfterCard_ = context.values.value(call::ZapriPoKartici).toInt() == 1;
    // A supplier the partner list stood on last restricts a new list at once.
    supplier_ = g.SifraIzbranegaPartnerja;
    // When this test fails, supplier_ still holds the partner chosen last, but it restricts
    // nothing until a stock choice in supplier mode or a supplier choice sets restricted_.
    if (supplierMode_ && g.IzbraniDobavitelj != 0) {
        supplier_ = g.IzbraniDobavitelj;
        restricted_ = true;
        supplierName_ = supplierPartnerName(context, supplier_);
        applyFilter(false);
    }
}

ProductList::~ProductList()
{
    auto& lists = openLists();
    // Only this state's own entry is erased. If a later state has registered for the same
    // controller, its entry must stay.
    if (auto it = lists.find(&list_); it != lists.end() && it->second == this)
        lists.erase(it);
}

// Gives null when no state is registered for the list, so callers must test the result.
ProductList* ProductList::of(const ListController& list)
{
    auto& lists = openLists();
    const auto it = lists.find(&list);
    return it == lists.end() ? nullptr : it->second;
}

bool ProductList::callable(QStringView procedure)
{
    // chooseSupplier falls back to partners::BrowseSFPARTN, so the picker can be called even when
    // nothing is installed under its name.
    if (procedure == call::SupplierPicker)
        return true;
    if (procedure == call::ContentSearch)  // started as a window of its own
        return shell::installedProcedure(procedure) != nullptr;
    return shell::windowProcedure(procedure) != nullptr;
}

// Builds the conditions afresh from choice_, restricted_ and supplier_. With Negative chosen and a
// restriction to supplier 42, they are ZALOGA below 0 and PODSKUPINA equal to 42; with All and no
// restriction there are none. Passing false leaves choice_ as it is and just keeps it out of this
// filter.
void ProductList::applyFilter(bool withStockTerm)
{
    std::vector<ListCondition> conditions;
    if (withStockTerm) {
        switch (choice_) {
        case StockChoice::WithStock: conditions.push_back({QStringLiteral("ZALOGA:ZALOGA"), ConditionOp::Greater, Decimal()}); break;
        case StockChoice::Without: conditions.push_back({QStringLiteral("ZALOGA:ZALOGA"), ConditionOp::Equal, Decimal()}); break;
        case StockChoice::Negative: conditions.push_back({QStringLiteral("ZALOGA:ZALOGA"), ConditionOp::Less, Decimal()}); break;
        case StockChoice::All: break;
        }
    }
    if (restricted_)
        conditions.push_back({QStringLiteral("ARTIKLI:PODSKUPINA"), ConditionOp::Equal, std::int64_t{supplier_}});
    (void)list_.setConditions(conditions);  // the fields are the list's own
}

void ProductList::setStockChoice(StockChoice choice)
{
    // In the supplier mode a stock choice also restricts the list to supplier_, even if no
    // supplier was picked in this list; the partner taken over in the constructor counts then. The
    // name is looked up only while it is empty.
    choice_ = choice;
    if (supplierMode_) {
        restricted_ = true;
        if (supplierName_.isEmpty())
            supplierName_ = supplierPartnerName(list_.context(), supplier_);
    }
    applyFilter(true);
    if (changed)
        changed();
}

void ProductList::chooseSupplier(std::function<void()> done)
{
    WindowContext& context = list_.context();
    // The weak pointer expires with this ProductList. The continuation must test it before
    // anything else, because even list_ is reached through this object.
    std::weak_ptr<int> alive = life_;
    context.zahtevaOkna = Request::Select;
    const WindowProcedure* installed = shell::windowProcedure(call::SupplierPicker);
    const WindowProcedure picker = installed ? *installed : WindowProcedure(&partners::BrowseSFPARTN);
    picker(context, Request::Select, [this, alive, done = std::move(done)](Response) {
        if (alive.expired() || list_.isClosed())
            return;
        list_.context().odzivOkna = Response::Cancelled;
        // The partner list leaves the partner chosen (after a cancel: the one its record
        // buffer held as it closed).
        supplier_ = shell::globals().SifraIzbranegaPartnerja;
        // The message does not end the step: with code 0 the name is emptied, and the filter,
        // changed and done still follow.
        if (supplier_ == 0)
            platform::showMessage(QStringLiteral("OPOZORILO - F12"), QStringLiteral(" Dobavitelj ni izbran !"),
                                  platform::MessageIcon::Information);
        restricted_ = true;
        supplierName_ = supplier_ ? supplierPartnerName(list_.context(), supplier_) : QString();
        // The supplier term alone: the stock choice the radios still show counts again
        // once it is accepted again.
        applyFilter(false);
        // changed runs before done, so the widgets already show the new supplier when the caller's
        // own step begins.
        if (changed)
            changed();
        if (done)
            done();
    });
}

QString ProductList::search(const QString& text)
{
    return search_.search(text);
}

// Hands the values over through the list's context and starts the window there. They stay in the
// context afterwards. An unknown procedure returns before anything is written. Pass refreshAfter
// as true when the rows must be read again once the window has answered.
void ProductList::callWith(QStringView procedure, const QVariantMap& values, bool refreshAfter)
{
    const WindowProcedure* window = shell::windowProcedure(procedure);
    if (!window)
        return;
    WindowContext& context = list_.context();
    for (auto it = values.begin(); it != values.end(); ++it)
        context.values.insert(it.key(), it.value());
    std::weak_ptr<int> alive = life_;
    (*window)(context, Request::None, [this, alive, refreshAfter](Response) {
        if (alive.expired() || list_.isClosed() || !refreshAfter)
            return;
        list_.refresh();
    });
}

void ProductList::openLabels()
{
    const int row = list_.highlighted();
    if (row < 0)
        return;
    // Code and name are joined by a space, so code 123 and name Vijak give "123 Vijak", and the
    // text is cut to 255 characters. The number of labels is worked out from the row's stock.
    const ListRow r = list_.row(row);
    const Record& product = r.record;
    const QString text = product.text(u"EAN").trimmed() + u' ' + platform::clipped(product.text(u"NAZIV"));
    callWith(call::Labels, {{call::STEVEC, qulonglong{labelCount(stockOf(r))}}, {call::TEKST, text.left(255)}}, false);
}

void ProductList::openNegativeStock()
{
    const int row = list_.highlighted();
    // The joined record is asked for its ENOTA only when a row is highlighted; otherwise 0 is
    // passed.
    const qlonglong warehouse = row >= 0 ? list_.joinedRecord(row)->integer(u"ENOTA") : 0;
    callWith(call::NegativeStock, {{call::Enota, warehouse}}, false);
}

// Starts its window directly and not through callWith, because its continuation must also close
// the list or give the focus back to the rows.
void ProductList::openStockCard()
{
    const int row = list_.highlighted();
    if (row < 0)
        return;
    const WindowProcedure* card = shell::windowProcedure(call::StockCard);
    if (!card)
        return;
    WindowContext& context = list_.context();
    context.values.insert(call::EnotaVnos, qlonglong{list_.joinedRecord(row)->integer(u"ENOTA")});
    context.values.insert(call::ODEAN, platform::clipped(list_.rowRecord(row).text(u"EAN")));
    std::weak_ptr<int> alive = life_;
    (*card)(context, Request::None, [this, alive](Response) {
        if (alive.expired() || list_.isClosed())
            return;
        list_.refresh();  // the card may have deleted the product
        if (closeAfterCard_) {
            // The request counts once. Flag and context value are both cleared before the list
            // closes, so a list opened later in the same context does not inherit it. close()
            // comes last, and nothing of this state is used after it.
            closeAfterCard_ = false;
            list_.context().values.remove(call::ZapriPoKartici);
            list_.close();
        } else {
            platform::ui::focusRows(list_);
        }
    });
}

void ProductList::openReconstruction()
{
    const int row = list_.highlighted();
    // The code is cut to 16 characters, and the rows are read again when the window answers.
    if (row >= 0)
        callWith(call::Reconstruction, {{call::ARTIKEL, platform::clipped(list_.rowRecord(row).text(u"EAN")).left(16)}}, true);
}

void ProductList::openSerialNumbers()
{
    if (list_.highlighted() >= 0)
        callWith(call::SerialNumbers, {}, true);  // the product is in the ARTIKLI buffer
}

void ProductList::openCatalogue() { callWith(call::Catalogue, {}, false); }
void ProductList::openPriceList() { callWith(call::PriceList, {}, false); }
void ProductList::openContentSearch()
{
    // Runs from an installed factory as a separate window and not in the list's context. No
    // continuation is passed, so the list is not refreshed when that window ends.
    if (const shell::ProcedureFactory* factory = shell::installedProcedure(call::ContentSearch))
        shell::startWindow(call::ContentSearch.toString(), {}, *factory);
}

// --- starting it ---------------------------------------------------------------------------

void BrowseARTIKLI(WindowContext& context, Request request, Continuation done)
{
    // The declaration is static, so the list can go on referring to it after this call returns.
    openList(browseARTIKLIList(), context, request, std::move(done));
}

QWidget* startBrowseARTIKLI(WindowContext& context) { return openListChild(browseARTIKLIList(), context); }

void installProductList()
{
    // One name is registered for two ways of starting: the entry procedure returns a widget, while
    // the window procedure takes a request and answers through a continuation.
    shell::installEntryProcedure(kBrowseARTIKLI, &startBrowseARTIKLI);
    shell::installWindowProcedure(kBrowseARTIKLI, &BrowseARTIKLI);
}

}  // namespace products
