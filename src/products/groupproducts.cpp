/*
 * Lets the user pick a product in two steps: a group first, then one of that group's products.
 * OknoGrupeArtikliProcedure calls pickFromGroup, which opens GroupDialog; the dialog shows what an
 * OknoGrupeArtikli holds, and on acceptance its review() gives the group to BrowseARTIKLISkupine.
 * The steps are joined by callbacks, so the functions can return before the user has chosen and
 * the window context has to outlive them. The chosen code is read from the ARTIKLI record buffer,
 * and an empty optional means no choice. The last reviewed group is kept in
 * shell::globals().OdSkupine.
 */
#include "products/groupproducts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/text.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/listview.h"
#include "platform/ui/lookupentries.h"
#include "products/groups.h"
#include "products/productcalls.h"
#include "products/productlists.h"
#include "products/productrows.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace products {

using platform::data::Value;
using namespace platform::ui;

// --- the group window ------------------------------------------------------------------

OknoGrupeArtikli::OknoGrupeArtikli(WindowContext& context) : context_(context)
{
    decl_ = LookupDeclaration{.codeField = QStringLiteral("SFGRUPE:SIFRA"),
                              .nameField = QStringLiteral("SFGRUPE:NAZIV"),
                              .codeKey = QStringLiteral("SFGRUPE:SIFRAKLJUC"),
                              .nameKey = QStringLiteral("SFGRUPE:NAZIVKLJUC"),
                              .picker = BrowseSFGRUPE};
    // The lookup reads and writes group_ through these two callbacks instead of a named target
    // field. Both hold this, so the object must stay where it is; the header deletes its copying.
    decl_.targetGet = [this] { return Value{std::int64_t{group_}}; };
    decl_.targetSet = [this](const Value& v) {
        // The value goes through its text; a blank or non-numeric one gives 0, which stands for no
        // group.
        group_ = static_cast<std::uint16_t>(platform::data::valueText(v).toUInt());
    };
}

OknoGrupeArtikli::~OknoGrupeArtikli() { close(); }

bool OknoGrupeArtikli::open()
{
    lookup_ = std::make_unique<LookupField>(decl_, context_);
    // A lookup without an open code list is dropped again. lookup() dereferences lookup_, so it
    // may be called only after open() has answered true and before close().
    opened_ = lookup_->codeList() && lookup_->codeList()->isOpen();
    if (!opened_) {
        lookup_.reset();
        return false;
    }
    group_ = shell::globals().OdSkupine;
    // With group 0 nothing is looked up, so the record is emptied first; otherwise a group read
    // earlier would remain in the buffer. For another group targetAccepted() then works from
    // group_.
    context_.data().file(u"SFGRUPE")->record().clear();
    if (group_ != 0)
        lookup_->targetAccepted();
    name_ = platform::clipped(lookup_->name());
    return true;
}

void OknoGrupeArtikli::close()
{
    lookup_.reset();
    opened_ = false;
}

void OknoGrupeArtikli::looked()
{
    if (!opened_)
        return;
    // A name that no group's name starts with stays shown (the code blank).
    name_ = platform::clipped(lookup_->name());
    // name_ is already a copy at this point, so what happens to the lookup here no longer changes
    // the name shown.
    if (group_ != 0)
        lookup_->targetAccepted();
}

void OknoGrupeArtikli::setGroup(std::uint16_t group)
{
    // Unlike looked(), this does not fetch the name again: with group 5 on the screen and 9 typed,
    // the code becomes 9 beside the name of group 5.
    group_ = group;
    if (opened_ && group_ != 0)
        lookup_->targetAccepted();
}

std::uint16_t OknoGrupeArtikli::review()
{
    // pickFromGroup gets here only after the dialog was accepted, so a cancelled dialog leaves the
    // earlier proposal in place.
    shell::globals().OdSkupine = group_;
    return group_;
}

// --- the products of a group ------------------------------------------------------------

namespace {

bool labelsInstalled(const ListController&) { return isCallable(procedure::OknoIzpisNalepk); }

// F5: the shelf labels of the highlighted row, with its count and text as they are now.
void groupLabels(ListController& list)
{
    // A negative index means that no row is highlighted, as in an empty list.
    if (list.highlighted() < 0)
        return;
    const ListRow row = list.row(list.highlighted());
    // A product without a stock record has no joined row; its stock counts as 0 when the number of
    // labels is worked out.
    const platform::Decimal stock = row.joined ? row.joined->decimal(u"ZALOGA") : platform::Decimal();
    callShelfLabels(list.context(), labelCount(stock), labelText(row.record),
                    [&list, alive = list.lifetime()](Response) {
                        // The labels window can outlast the list. The lifetime has to be tested
                        // first, because list is held by reference and must not be touched once it
                        // has expired.
                        if (!alive.expired() && !list.isClosed())
                            list.refresh();
                    });
}

void viewOnlyForm(WindowContext& context, Request request, Continuation done)
{
    // The form is found by name at the time of the call. When it is not installed, done still gets
    // Cancelled, so the caller is not left waiting for an answer.
    if (const WindowProcedure* form = shell::windowProcedure(u"UpdateARTIKLISkupine")) {
        const WindowProcedure call = *form;
        call(context, request, std::move(done));
    } else if (done) {
        done(Response::Cancelled);
    }
}

}  // namespace

ListDeclaration browseARTIKLISkupineList(std::uint16_t group)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("BrowseARTIKLISkupine");
    d.title = QStringLiteral(" ŠIFRANT IZDELKOV ZA IZBRANO SKUPINO");
    d.file = QStringLiteral("ARTIKLI");
    // The range callback holds its own copy of the group, so the declaration does not depend on a
    // variable of the caller. The key starts from the group and so limits the list to its
    // products.
    d.sortOrders = {{.key = QStringLiteral("ARTIKLI:SKUPINANAZIVKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[group] { return Value{std::int64_t{group}}; }}}};
    stockView(d);
    d.sortsColumnsByValue = true;
    d.columns = {
        column("Naziv", "ARTIKLI:NAZIV", "@s60", 40).sortedBy("ARTIKLI:NAZIVKLJUC"),
        column("Koda", "ARTIKLI:EAN", "@s13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
        column("Katalog. ozn.", "ARTIKLI:KATALOG", "@s30", 20).sortedBy("ARTIKLI:KATALOGKLJUC"),
        column("", "ARTIKLI:SKUPINA", "@n4B", 4).aligned(Qt::AlignRight).sortedBy("ARTIKLI:SKUPINANAZIVKLJUC"),
        column("Skupina", "SFGRUPE:NAZIV", "@s30", 20),
        column("brez DDV", "ARTIKLI:CENABREZDDV", "@n14`2B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
        column("z DDV", "ARTIKLI:CENAZDDV", "@n14`2B", 14)
            .aligned(Qt::AlignRight, Qt::AlignRight)
            .sortedBy("ARTIKLI:CENAKLJUC"),
        column("Zaloga", "ZALOGA:ZALOGA", "@n-12`3B", 12).aligned(Qt::AlignRight, Qt::AlignRight),
        column("ME", "SFEM:NAZIVEM", "@s20", 8).sortedByLookup(),
        column("SKLAD.", "ZALOGA:ENOTA", "@n3B", 6).aligned(Qt::AlignCenter, Qt::AlignCenter),
        column("DDV", "SFDDV:STOPNJADDV", "@n8`2~ %~", 10).aligned(Qt::AlignRight, Qt::AlignRight).sortedByLookup(),
        column("Vrsta", "ARTIKLI:VRSTAIZDELKA", "@s1", 5)
            .aligned(Qt::AlignCenter, Qt::AlignCenter)
            .sortedBy("ARTIKLI:BLAGOSTORITEVKLJUC"),
        column("Vnos SN", "ARTIKLI:SNVNOS", "@s1", 7).aligned(Qt::AlignCenter, Qt::AlignCenter),
        column("Šifra EM", "ARTIKLI:MERSKAENOTA", "@n3B", 8).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Šifra DDV", "ARTIKLI:DAVEK", "@n2B", 9).aligned(Qt::AlignRight, Qt::AlignRight),
    };
    // Colours are set per column, so each one gets the same function to colour the whole row. This
    // has to come after the columns are filled in.
    for (ListColumn& c : d.columns)
        c.rowColours = &stockColours;
    d.buttons.select = QStringLiteral("  &IZBERI");
    d.buttons.insert = QStringLiteral("&DODAJ");
    d.buttons.change = QStringLiteral("&SPREMENI");
    d.buttons.remove = QStringLiteral("&BRIŠI");
    d.buttons.close = QStringLiteral("ZAPRI");
    // Add, change and delete all go through this one form procedure; selecting does not need it.
    d.form = &viewOnlyForm;
    d.extraButtons = {{.caption = QStringLiteral("   Nalepke      [F5]"),
                       .enabled = &labelsInstalled,
                       .action = &groupLabels,
                       .key = Qt::Key_F5,
                       .tip = QStringLiteral("Izpis nalepk s črtno kodo in ceno izbranega izdelka")}};
    d.panel = productDisplayPanel();
    d.keepsPosition = false;
    return d;
}

void BrowseARTIKLISkupine(WindowContext& context, std::uint16_t group,
                          std::function<void(std::optional<QString> code)> done)
{
    // The declaration lives as long as the list's window does.
    auto declaration = std::make_shared<const ListDeclaration>(browseARTIKLISkupineList(group));
    // Set before the list opens, so that it opens for choosing a product and not for maintenance.
    context.zahtevaOkna = Request::Select;
    openListWindow(context, *declaration, context.window, context.settings,
                   [&context, declaration, done = std::move(done)](Response response) {
                       // Stays empty unless the list answers Completed. A chosen product with a
                       // blank EAN gives an empty string instead, so callers can tell the two
                       // apart.
                       std::optional<QString> code;
                       if (response == Response::Completed)
                           code = platform::clipped(context.data().file(u"ARTIKLI")->record().text(u"EAN"));
                       if (done)
                           done(code);
                   });
}

// --- the group window's widgets ---------------------------------------------------------

namespace {

// The widgets of the group window. It keeps no group or name of its own: each change goes to
// window_, and showValues() then copies both back into the fields.
class GroupDialog : public QDialog {
public:
    GroupDialog(WindowContext& context, QWidget* parent) : QDialog(parent), window_(context)
    {
        // Opened before the widgets are made, because showValues() at the end needs the proposed
        // group. A failure does not stop the dialog from being built; pickFromGroup asks opened()
        // later and then answers with no choice.
        opened_ = window_.open();
        QVBoxLayout* layout = dialogColumn(*this, OknoGrupeArtikli::kProcedure, OknoGrupeArtikli::kTitle);
        auto* entries = new LookupEntries(*this, [this] {
            window_.looked();
            showValues();
        });
        entries->setEnter([this] { focusNextChild(); });
        // A name typed (here or into the code) that several names start with takes the
        // first and opens the picker on it.
        name_ = entries->addName(
            QStringLiteral("LOC:ODSKUPINENAZIV"), [this]() -> LookupField& { return window_.lookup(); }, {},
            platform::ui::SeveralNames::OpenPicker);
        name_->setMaxLength(30);
        name_->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
        name_->setMinimumWidth(30 * name_->fontMetrics().averageCharWidth());
        code_ = new QLineEdit(this);
        code_->setObjectName(shell::handover::OdSkupine);
        code_->setMaxLength(4);
        // The field has to let letters through, since a name may be typed here and is handed over
        // by takeNamesTypedIn below.
        code_->setValidator(nullptr);
        code_->setToolTip(QStringLiteral("Do skupine izdelkov"));
        code_->setMaximumWidth(7 * code_->fontMetrics().averageCharWidth() + 12);
        QPushButton* button = entries->addButton(name_);
        button->setFocusPolicy(Qt::StrongFocus);  // the Tab stops on it
        auto* prompt = new QLabel(QStringLiteral("Skupina izdelkov:"), this);
        prompt->setBuddy(name_);
        auto* row = new QHBoxLayout;
        row->addWidget(prompt);
        row->addWidget(name_, 1);
        row->addWidget(code_);
        row->addWidget(button);
        layout->addLayout(row);
        const ConfirmButtons buttons =
            addConfirmButtons(*this, *layout, QStringLiteral("&Pregled"), QStringLiteral("Prekliči"));

        entries->takeNamesTypedIn(code_, name_);
        connect(code_, &QLineEdit::editingFinished, this, [this] {
            // editingFinished can also come without a change, for instance when the focus merely
            // passes through. Clearing the flag first keeps one typed code from being handled
            // twice.
            if (code_->isModified()) {
                code_->setModified(false);
                // Four digits reach at most 9999, which fits the 16 bits of a group. Blanks around
                // the number are dropped, and an emptied field gives 0.
                window_.setGroup(static_cast<std::uint16_t>(code_->text().trimmed().toUInt()));
                showValues();
            }
        });
        connect(buttons.confirm, &QPushButton::clicked, this, [this] { accept(); });
        connect(buttons.cancel, &QPushButton::clicked, this, [this] { reject(); });
        showValues();
    }

    bool opened() const { return opened_; }
    OknoGrupeArtikli& window() { return window_; }

private:
    void showValues()
    {
        // setText also resets the modified flag, so values written here are not mistaken for
        // typing. Group 0 is shown as a blank field, which reads back as 0.
        name_->setText(window_.nameText());
        code_->setText(window_.group() == 0 ? QString() : QString::number(window_.group()));
    }

    OknoGrupeArtikli window_;
    QLineEdit* name_ = nullptr;
    QLineEdit* code_ = nullptr;
    bool opened_ = false;
};

}  // namespace

void pickFromGroup(WindowContext& context, std::function<void(std::optional<QString> code)> done)
{
    openPlacedDialog(
        context, OknoGrupeArtikli::kProcedure,
        [&context](QWidget* parent) -> QDialog* { return new GroupDialog(context, parent); },
        [&context, done = std::move(done)](QDialog* finished) mutable {
            auto* dialog = static_cast<GroupDialog*>(finished);
            // Three cases end without a choice: no dialog was made, it was not accepted, or
            // SFGRUPE could not be opened.
            if (!dialog || dialog->result() != QDialog::Accepted || !dialog->opened()) {
                if (done)
                    done(std::nullopt);
                return;
            }
            // The lambda is mutable so that done can be moved on to the list. The group is passed
            // by value, so the list does not need the dialog any more.
            BrowseARTIKLISkupine(context, dialog->window().review(), std::move(done));
        });
}

void OknoGrupeArtikliProcedure(WindowContext& context, Request, Continuation done)
{
    // Both are reset first, so that an answer left by an earlier window cannot be taken for this
    // one's.
    context.zahtevaOkna = Request::None;
    context.odzivOkna = Response::None;
    pickFromGroup(context, [&context, done = std::move(done)](std::optional<QString> code) {
        // Without a choice the value is not touched, and the caller keeps the code it had there.
        if (code)
            context.values.insert(kChosenCode, *code);
        context.odzivOkna = code ? Response::Completed : Response::Cancelled;
        if (done)
            done(context.odzivOkna);
    });
}

}  // namespace products
