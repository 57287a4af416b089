/*
 * Runs the delivery-note list: the notes on top, the highlighted note's lines below, and the
 * buttons that hand a note or a product to other windows by name. open() builds the list's context
 * from the window's values, then declare() builds both list declarations, whose callbacks capture
 * the list and read its state as they run. Related records and line totals are kept between draws,
 * so code that changes notes or lines has to forget them before the lists are drawn again. Whether
 * a note may be changed is decided from the stored note at the moment of the call, not from the
 * row shown.
 */
#include "delivery/notelist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include "codelists/warehouses.h"
#include "delivery/customerchange.h"
#include "delivery/invoicetransfer.h"
#include "delivery/notecancel.h"
#include "delivery/notecopy.h"
#include "delivery/notediscount.h"
#include "delivery/noteexport.h"
#include "delivery/noteheaderform.h"
#include "delivery/noteholds.h"
#include "delivery/notelineform.h"
#include "delivery/noteselection.h"
#include "delivery/terminalimport.h"
#include "invoices/invoicesublists.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "shell/documentstrip.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace delivery {

using namespace platform::data;
using namespace platform::ui;
using platform::Picture;

namespace {

// A transferred note: pale green, white on green while highlighted.
const CellColours kTransferredColours{{}, QColor(228, 250, 232), Qt::white, QColor(0, 128, 64)};

// storeFilter() selects on the same field, with 1 and 0, so the colouring and the transferred and
// not-transferred choices follow one rule.
bool transferred(const Record& note) { return note.integer(u"PRENOSNARACUN") == 1; }

// Null stands for a window that is not installed. The result is tested when a button's state is
// worked out and again when the window is about to be called.
const WindowProcedure* installed(const QString& name) { return shell::windowProcedure(name); }

// The stock card of the highlighted line's product in the list's warehouse: the code
// goes with the call ("GLO:ODEAN"), the warehouse is the context's own.
ListExtraButton stockCardOfLine()
{
    return shell::handOverButton({.caption = QStringLiteral("KARTICA    [F9]"),
                                  .procedure = QStringLiteral("BrowseKarticaArtikla"),
                                  .key = Qt::Key_F9,
                                  .focusesRows = true},
                                 [](ListController& list) {
                                     shell::handLineProduct(list);
                                     return true;
                                 });
}

}  // namespace

// The nested type is completed only here. The constructor and destructor that create and destroy
// it have to stay below this line, where its size and destructor are known.
struct NoteList::Related : shell::RelatedRecords {};

NoteList::NoteList(WindowContext& context, NoteListKind kind)
    : ctx_(context),
      kind_(kind),
      // The related files stay open while the list is, so that a row's look-ups only read.
      notes_(context, {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("SFSTRM"),
                       QStringLiteral("RACDOB"), QStringLiteral("ARTIKLI"), QStringLiteral("SFEM"),
                       QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM")}),
      related_(std::make_unique<Related>())
{
}

// Stores the choice and closes the list when the window goes without having closed it. close()
// returns at once on a list that is not open, so an earlier close is not repeated.
NoteList::~NoteList() { close(); }

// --- related records of a row ------------------------------------------------------------

std::optional<Record> NoteList::partnerOf(const Record& note) const
{
    return related_->read(ctx_.data(), QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                          {{QStringLiteral("SIFRA"), note.value(u"PARTNER")}});
}

// The link is looked up by the note's whole identity of five fields. Nothing comes back when the
// note has no link; the invoice columns then show an empty value and invoiceNumber() gives 0.
std::optional<Record> NoteList::linkOf(const Record& note) const
{
    const NoteId id = NoteId::of(note);
    return related_->read(ctx_.data(), QStringLiteral("RACDOB"), QStringLiteral("RACDOB:ENOTASTEVILKAIZDAJAKLJUC"),
                          {{QStringLiteral("VRSTAPRODAJE"), id.vrstaProdaje},
                           {QStringLiteral("ENOTA"), std::int64_t{id.enota}},
                           {QStringLiteral("OZNAKADOKUMENTA"), id.oznakaDokumenta},
                           {QStringLiteral("VRSTAPROMETA"), std::int64_t{id.vrstaPrometa}},
                           {QStringLiteral("STEVILKADOKUMENTA"), std::int64_t{id.stevilkaDokumenta}}});
}

std::optional<Record> NoteList::representativeOf(const Record& note) const
{
    return related_->read(ctx_.data(), QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                          {{QStringLiteral("SIFRA"), note.value(u"REFERENT")}});
}

// --- the declarations -----------------------------------------------------------------------

ListColumn NoteList::noteColumn(const char* heading, const char* field, const char* picture, int width) const
{
    // Colours are set per column, so a transferred note is green across the row only because each
    // notes column is made through this helper. A column added with shell::unitColumn directly
    // would stay uncoloured.
    ListColumn c = shell::unitColumn(heading, field, picture, width);
    c.colours = [](const Record& note) {
        return transferred(note) ? kTransferredColours : CellColours{};
    };
    return c;
}

// A single note opened by number takes precedence over the choice. Otherwise choice 2 lists notes
// with PRENOSNARACUN 1 and choice 3 those with 0. Any other number, such as 1 or an unknown value
// from the settings, adds no condition. The declaration holds this as a function, so a new choice
// needs no new declaration.
std::vector<std::pair<QString, Value>> NoteList::storeFilter() const
{
    if (oneNote_)
        return {{QStringLiteral("DOK:STEVILKADOKUMENTA"), std::int64_t{*oneNote_}}};
    switch (choiceValue_) {
    case 2: return {{QStringLiteral("DOK:PRENOSNARACUN"), std::int64_t{1}}};
    case 3: return {{QStringLiteral("DOK:PRENOSNARACUN"), std::int64_t{0}}};
    default: return {};
    }
}

// "  PRENOS V RAČUN": the transfer of the highlighted note into an invoice, handed the
// note and the list's context by value; after a transfer the list is read again when
// the transfer's setting says so.
ListExtraButton NoteList::transferButton()
{
    ListExtraButton b;
    b.caption = transfer::kButton;
    b.tip = transfer::kButtonTip;
    // The button stays enabled on a note that may not be transferred, so that the check can tell
    // the reason. Only an empty list or a window that is not installed disables it.
    b.enabled = [](const ListController& list) {
        return list.highlighted() >= 0 && installed(transfer::kSettingsWindow);
    };
    // Its tests run as it receives the focus: a refused note tells why and the focus goes
    // back to the notes. The transfer window tests the note again as it opens.
    b.check = [](ListController& list) {
        // Without a row there is no note to test. The action meets the same case when
        // lineFormCall() gives nothing, and returns without calling the window.
        if (list.highlighted() < 0)
            return ButtonCheck::Passes;
        const auto why = transferRefusal(list.context().data(), NoteId::of(list.rowRecord(list.highlighted())));
        if (!why)
            return ButtonCheck::Passes;
        platform::showMessage(why->title, why->text, platform::MessageIcon::Warning, {}, 1, list.context().window);
        return ButtonCheck::Refused;
    };
    // A refused press still reads the notes again when the setting says so.
    b.refusedPress = [this](ListController& list) { refreshAfterTransfer(list); };
    // The refusal is not tested again here; the action only makes sure that there is a window and
    // a note to hand it.
    b.action = [this](ListController& list) {
        const WindowProcedure* call = installed(transfer::kSettingsWindow);
        // A window that is not installed also gives no handed note, so the single test below
        // covers both cases. It comes before copyInto because the values hold for one call and the
        // called form removes them; with no window to run they would stay behind.
        const std::optional<LineFormCall> handed = call ? lineFormCall() : std::nullopt;
        if (!handed)
            return;
        handed->copyInto(list.context().values);
        // The window answers later, when the list may already be gone. The weak token expires with
        // the list and has to be tested before the captured reference is used: list.isClosed() on
        // a destroyed list would itself be invalid. The other callbacks that touch the list after
        // a call follow the same order.
        std::weak_ptr<int> alive = list.lifetime();
        (*call)(list.context(), Request::None, [this, &list, alive](Response) {
            if (alive.expired() || list.isClosed())
                return;
            platform::ui::focusRows(list);  // transferred or not: back on the note list
            refreshAfterTransfer(list);
        });
    };
    return b;
}

// The kept records and totals are dropped even when OSVEZITEVDOK is 0. The rows then stay as they
// were read, but the next look-up of a link or a sum goes to the stored data.
void NoteList::refreshAfterTransfer(ListController& list)
{
    related_->forget();
    totals_.forget();
    if (shell::globals().OSVEZITEVDOK != 0)
        list.refresh();
}

// A button that hands the highlighted note and the list's context by value (LineFormCall,
// for one call) to the window of that name.
ListExtraButton NoteList::noteHandOver(QString caption, QString procedure, int key)
{
    return shell::handOverButton(
        {.caption = std::move(caption), .procedure = std::move(procedure), .key = key, .focusesRows = true},
        [this](ListController& list) {
            // The values are filled only once a note is known. On an empty list nothing is written
            // to them and the false answer tells the button that there is nothing to hand over.
            const std::optional<LineFormCall> handed = lineFormCall();
            if (!handed)
                return false;
            handed->copyInto(list.context().values);
            return true;
        });
}

// Fills the notes declaration and, as its child, the lines declaration. Its callbacks capture this
// NoteList and the sort order holds a pointer to context_, so the declaration must not be used
// after the list is destroyed. The selection flag decides which of the two lists is built; they
// differ in sorting, headings, widths and the place of some columns.
void NoteList::declare()
{
    const bool selection = kind_ == NoteListKind::Selection;
    ListDeclaration& d = noteDecl_;
    d.procedure = selection ? notelist::kSelectionProcedure : notelist::kToolbarProcedure;
    d.title = notelist::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    // The list's own context (a cancelling note of another kind moves it there).
    d.sortOrders = {shell::documentGroupOrder(&context_)};
    d.storeFilter = [this] { return storeFilter(); };

    // Makes a column's look-up in the linked invoice. The field name is kept as a bare pointer
    // inside the returned callback, so it has to be a string literal or something else that lives
    // as long as the columns do.
    auto linkValue = [this](const char* field) {
        return [this, field](DataContext&, const Record& note) -> Value {
            const auto link = linkOf(note);
            return link ? link->value(QString::fromUtf8(field)) : Value{};
        };
    };
    // The menu's list sorts by every heading, the toolbar's by none.
    d.sortsColumnsByValue = selection;
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(sorted(noteColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight),
                          "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(noteColumn("Datum", "DOK:DATUMDOKUMENTA", "@d06.b", 45), "DOK:DATUMKLJUC"));
    cols.push_back(noteColumn("Kupec", nullptr, "@s40", 164)
                       .relatedBy(shell::partnerName(*related_))
                       .sortedByRelated(shell::partnerNameOrder("DOK"), selection));
    // Only a partner whose DDV field is D leaves the cell empty. Any other value shows NI, and so
    // does a note whose partner record is not found, because the condition fails as a whole.
    cols.push_back(noteColumn("DDV", nullptr, "@s2", 23).relatedBy([this](DataContext&, const Record& note) {
        const auto partner = partnerOf(note);  // Loc:Zavezanec
        return Value{partner && partner->text(u"DDV").trimmed() == u"D" ? QString() : QStringLiteral("NI")};
    }).sortedByRelated(shell::partnerFieldOrder("DOK", "DDV"), selection));
    // Shows DA for a partner with a SIFRAKIS other than 0. Unlike the column before it, a partner
    // that is not found leaves this cell empty.
    cols.push_back(noteColumn("e-R", nullptr, "@s4", selection ? 21 : 20)
                       .relatedBy([this](DataContext&, const Record& note) {  // Loc:eRAC
                           const auto partner = partnerOf(note);
                           return Value{partner && partner->integer(u"SIFRAKIS") != 0 ? QStringLiteral("DA")
                                                                                      : QString()};
                       })
                       .sortedByRelated(shell::partnerFieldOrder("DOK", "SIFRAKIS"), selection));
    // The status stands here on the toolbar's list and after the transfer column on the menu's.
    // The two opposite conditions give each list the column once.
    if (!selection)
        cols.push_back(noteColumn("Stat.", "DOK:STATUS", "@s1", 18));
    cols.push_back(noteColumn("Izdal", "DOK:IZDAL", "@s20", 70));
    cols.push_back(noteColumn("Prevzel", "DOK:PREVZEL", "@s20", 71));
    cols.push_back(noteColumn("Izdelal(a)", nullptr, "@s30", 126).relatedBy([this](DataContext&, const Record& note) {
        const auto rep = representativeOf(note);
        return rep ? rep->value(u"IME") : Value{};
    }).sortedByRelated(shell::authorNameOrder("DOK"), selection));
    cols.push_back(noteColumn("Prenos", "DOK:PRENOSNARACUN", "@n1", 28));
    if (selection)
        cols.push_back(noteColumn("Status", "DOK:STATUS", "@s1", 29));
    cols.push_back(noteColumn("Oznaka", "DOK:OZNAKADOKUMENTA", "@s1", 28));
    cols.push_back(sorted(noteColumn("Partner", "DOK:PARTNER", "@N_8B", 32).aligned(Qt::AlignRight),
                          "DOK:PARTNERKLJUC"));
    cols.push_back(noteColumn("Status partnerja", "DOK:STATUSPARTNERJA", "@s1", 4));
    cols.push_back(noteColumn("Šifra besedila", "DOK:SIFRABESEDILA", "@n3", 10));
    cols.push_back(noteColumn("Prenos na račun", "DOK:PRENOSNARACUN", "@n1", 13));
    // The invoice a note went to, read through a key that allows several: the first one,
    // as shown, sorts.
    auto invoiceColumn = [this, selection, &linkValue](const char* heading, const char* field, const char* picture,
                                                        int width, ComputedOrder as) {
        return noteColumn(heading, nullptr, picture, width).relatedBy(linkValue(field)).sortedByComputed(as, selection);
    };
    cols.push_back(invoiceColumn("Vrsta prodaje", "VRSTAPRODAJE", "@s1", 4, ComputedOrder::Text));
    cols.push_back(invoiceColumn("Oznaka dokumenta", "RACOZNAKADOKUMENTA", "@s1", 4, ComputedOrder::Text));
    cols.push_back(invoiceColumn("Rac Vrsta Prometa", "RACVRSTAPROMETA", "@n2", 8, ComputedOrder::Value));
    cols.push_back(invoiceColumn("Številka dokumenta", "RACSTEVILKADOKUMENTA", "@n_8", 32, ComputedOrder::Value));
    // The export mark as a number; it sorts by the mark's text.
    cols.push_back(noteColumn("Izvoz", "DOK:STEVILKADOBAVNICE", "@N1", 80).computedBy([](const Record& note) {
        // Text that is not a whole number turns into 0, so an empty mark shows as 0 while " 1 " is
        // trimmed and shows as 1.
        return Value{std::int64_t{note.text(u"STEVILKADOBAVNICE").trimmed().toInt()}};
    }));

    // These lists are never opened to pick a note.
    shell::setFormButtons(d, {.insert = QStringLiteral("&DODAJ"), .change = QStringLiteral("&SPREMENI")},
                          [] { return notelist::kHeaderForm; });
    // The notes' insert and change buttons and the view button come through here. A refusal
    // answers done with Cancelled, so a caller waiting for the form still gets its answer.
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        if (!installed(notelist::kHeaderForm) || !mayCallForm(request)) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // Only a change needs its note beforehand, for the re-pricing that may follow. An insert
        // learns its note from the values after the form has saved, and a view re-prices nothing.
        std::optional<NoteId> note;
        if (request == Request::Change && notes_->highlighted() >= 0)
            note = NoteId::of(notes_->rowRecord(notes_->highlighted()));
        runHeaderForm(context, request, note, std::move(done));
    };
    d.extraButtons = {
        {.caption = QStringLiteral(" &VPOGLED"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
         .action = [this](ListController&) { callHeaderForm(Request::View); }},
        {.caption = holds::kHoldButton,
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController& list) {
             // The highlighted index is negative on an empty list and must not reach rowRecord().
             if (list.highlighted() < 0)
                 return;
             std::weak_ptr<int> alive = list.lifetime();
             // The outcome is not looked at. Whatever it is, the related records are dropped and
             // the list is read again, so the row shows what is stored.
             toggleHold(ctx_, NoteId::of(list.rowRecord(list.highlighted())), [this, &list, alive](HoldOutcome) {
                 if (alive.expired() || list.isClosed())
                     return;
                 related_->forget();
                 list.refresh();
                 platform::ui::focusRows(list);
             });
         }},
        noteHandOver(QStringLiteral(" IZ&PIS     [F5]"), QStringLiteral("OknoIzpisDobavnice"), Qt::Key_F5),
        {.caption = customerchange::kButton,
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController& list) {
             std::weak_ptr<int> alive = list.lifetime();
             changeCustomerOfHighlightedNote(*this, [this, &list, alive](bool changed) {
                 if (alive.expired() || list.isClosed())
                     return;
                 if (!changed) {
                     platform::ui::focusRows(list);  // refused, "No" or not confirmed: back to the notes
                     return;
                 }
                 related_->forget();
                 list.refresh();
             });
         },
         .tip = customerchange::kTip,
         .check = &checkCustomerChange},
        transferButton(),
        {.caption = holds::kUnlockButton,
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController& list) {
             if (list.highlighted() < 0)
                 return;
             std::weak_ptr<int> alive = list.lifetime();
             unlockTransferredNote(ctx_, NoteId::of(list.rowRecord(list.highlighted())),
                                   [this, &list, alive](bool unlocked) {
                                       if (alive.expired() || list.isClosed())
                                           return;
                                       if (!unlocked) {
                                           platform::ui::focusRows(list);  // refused: back on the notes
                                           return;
                                       }
                                       related_->forget();
                                       totals_.forget();
                                       list.refresh();
                                   });
         }},
        {.caption = notecopy::kButton,
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController&) { copyHighlightedNote(*this); }},
        {.caption = cancel::kButton,
         .enabled = [](const ListController&) { return true; },
         .action = [this](ListController& list) {
             // The button is enabled on an empty list too, so whether there was a note is
             // remembered before the call. Afterwards the focus returns to the rows if there was
             // none or if the window ran.
             std::weak_ptr<int> alive = list.lifetime();
             const bool none = list.highlighted() < 0;  // " Ni dokumentov !", then back on the list
             cancelHighlightedNote(*this, [this, &list, alive, none](bool windowRan, std::optional<NoteId> made) {
                 if (alive.expired() || list.isClosed())
                     return;
                 // The cancelling note may be of another kind than the one listed. The list moves
                 // to that kind before end() reads it again; in the other order the reading would
                 // still use the old kind and the new note would not be in view.
                 if (made)
                     showKind(made->vrstaProdaje, made->vrstaPrometa);
                 if (windowRan) {
                     // Made or not: the notes read again, on the last, the focus on them.
                     related_->forget();
                     totals_.forget();
                     list.end();
                 }
                 if (none || windowRan)
                     platform::ui::focusRows(list);
             });
         }},
    };
    d.panel.make = [this](ListController&) {
        auto* panel = new QWidget;
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto add = [&](const QString& prompt, const QString& name, const QString& tip) {
            auto* p = new QLabel(prompt, panel);
            // The prompt is named after its field with "Prompt" added. The loops below and the
            // panel's refresh find the labels by these names and use the result without testing it
            // for null, so a renamed field has to be renamed there as well.
            p->setObjectName(name + QStringLiteral("Prompt"));
            row->addWidget(p);
            row->addWidget(displayField(panel, 12, {.name = name, .tip = tip, .align = DisplayAlign::Right}));
        };
        add(QStringLiteral("STRM:"), QStringLiteral("strm"), {});
        add(QStringLiteral("Skupni popust :"), QStringLiteral("popust"), QStringLiteral("Popust v %"));
        add(kind_ == NoteListKind::Selection ? QStringLiteral("SKUPAJ NAB.VREDNOST:")
                                             : QStringLiteral("SKUPAJ NABAV.VREDN."),
            QStringLiteral("nabavna"), {});
        add(QStringLiteral("NA RAČUNU :"), QStringLiteral("racun"), QStringLiteral("Številka dokumenta - računa"));
        row->addStretch(1);
        for (const char* name : {"strm", "strmPrompt"})
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setVisible(showsCostCentre());
        for (const char* name : {"popust", "popustPrompt", "racun", "racunPrompt"})
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setVisible(!ownUse());
        return panel;
    };
    // With no highlighted note the cost centre and the discount are emptied, while the cost total
    // and the invoice number still go through their functions, which handle an empty list
    // themselves.
    d.panel.refresh = [this](QWidget* panel, ListController& list) {
        const bool any = list.highlighted() >= 0;
        const Record* note = any ? &list.rowRecord(list.highlighted()) : nullptr;
        auto set = [panel](const char* name, const QString& text) {
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setText(text);
        };
        const Picture percent = Picture::parse(QStringLiteral("@n-9`2~ %~B"));
        const Picture money = Picture::parse(QStringLiteral("@n-15`2"));
        const Picture number = Picture::parse(QStringLiteral("@n_8B"));
        const Picture centre = Picture::parse(QStringLiteral("@n_4B"));
        set("strm", note ? (centre.format(static_cast<long long>(note->integer(u"STROSKOVNOMESTOSIFRA"))).trimmed() +
                            QStringLiteral("  ") + costCentreName())
                               .trimmed()
                         : QString());
        set("popust", note ? percent.format(note->decimal(u"POPUSTODSTOTEK")).trimmed() : QString());
        set("nabavna", money.format(totals().costValue).trimmed());
        set("racun", number.format(static_cast<long long>(invoiceNumber())).trimmed());
    };
    // This has to come after the procedure name is set above: declareLines() reads it from
    // noteDecl_ to build the lines' own declaration.
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration NoteList::declareLines() const
{
    const bool selection = kind_ == NoteListKind::Selection;
    ListDeclaration d = shell::documentLinesList(noteDecl_.procedure);
    d.marker = true;
    d.markAllCaption = QStringLiteral(" Izberi vse izdelke");
    // totals() picks its rounding from the list's kind in the same way, so the cost column and the
    // sums in the panels follow one rule. Changing it in one place only would let the sum drift
    // from the column above it.
    const invoices::ListRounding rounding =
        selection ? invoices::ListRounding::LinesTo2 : invoices::ListRounding::LinesTo4;
    const auto line = &shell::unitColumn;
    const auto characters = &shell::listCharacters;
    // The callbacks show messages, drop the kept totals and gather the call's values, which this
    // const method could not do through its own pointer. The view creates its NoteList as a
    // non-const object, so removing const here is valid.
    auto* self = const_cast<NoteList*>(this);
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(line("Postav.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 30).aligned(Qt::AlignRight));
    cols.push_back(line("Naziv izdelka", "DOKPROME:NAZIV", "@s60", selection ? 134 : 136));
    cols.push_back(line("Koda izdelka", "DOKPROME:EAN", "@S13B", 56));
    cols.push_back(line("Količina", "DOKPROME:KOLICINA", "@n-11`3B", 36).aligned(Qt::AlignRight));
    cols.push_back(invoices::productUnitColumn(*related_, characters(selection ? 22 : 26)));
    cols.push_back(line("Cena", "DOKPROME:PRODAJNACENABREZDDV", "@N-15`4", 46).aligned(Qt::AlignRight));
    // The discount stands before the price with VAT on the toolbar's list and after it, under
    // another heading and with fewer digits, on the menu's. Each list takes one of the two.
    if (!selection)
        cols.push_back(line("Popust", "DOKPROME:POPUSTIRABATI", "@N-9`2~ %~B", 34).aligned(Qt::AlignRight));
    cols.push_back(line("Cena z DDV", "DOKPROME:PRODAJNACENAZDDV", "@n-13`4", 46).aligned(Qt::AlignRight));
    if (selection)
        cols.push_back(line("Pop. %", "DOKPROME:POPUSTIRABATI", "@N-7`2B", 28).aligned(Qt::AlignRight));
    cols.push_back(line("Nabav.vred.", nullptr, "@n-15`4", 46)
                       .aligned(Qt::AlignRight)
                       .computedBy([rounding](const Record& r) {  // Loc:ZnesekPozicijeNabVred
                           return Value{invoices::listLineValues(invoices::AmountLine::fromRecord(r), rounding)
                                            .costValue};
                       }));
    cols.push_back(line("DDV", "DOKPROME:STOPNJADDV", "@n8`2~ %~", selection ? 32 : 34).aligned(Qt::AlignRight));
    cols.push_back(line(selection ? "DDV obr." : "DDV obr", "DOKPROME:STOPNJADDVOBR", "@n8`2~ %~", 32)
                       .aligned(Qt::AlignRight));
    cols.push_back(line("Številka dokumenta", "DOKPROME:STEVILKADOKUMENTA", "@n_8", 32));
    cols.push_back(line("Vrsta prodaje", "DOKPROME:VRSTAPRODAJE", "@s1", 4));
    cols.push_back(line("Oznaka dokumenta", "DOKPROME:OZNAKADOKUMENTA", "@s1", 4));
    cols.push_back(line("Vrsta prometa", "DOKPROME:VRSTAPROMETA", "@n2", 8));
    cols.push_back(line("Datum Dokumenta", "DOKPROME:DATUMDOKUMENTA", "@D06.B", 40));
    cols.push_back(line(selection ? "Nabavna cena izdelka" : "Nabavna cena", "DOKPROME:NABAVNACENA", "@N-15`4",
                        selection ? 60 : 48)
                       .aligned(Qt::AlignRight));
    cols.push_back(invoices::productCatalogueColumn(
        *related_, selection ? QStringLiteral("Kataloška oznaka") : QStringLiteral("Katal. ozn."),
        characters(selection ? 120 : 37)));

    // The last function ties the line buttons to a highlighted note, since a line cannot be added
    // or changed without a note to belong to.
    shell::setLineFormButtons(
        d,
        {.insert = QStringLiteral("&DODAJ"),
         .change = QStringLiteral("&SPREMENI"),
         .remove = QStringLiteral("&BRIŠI"),
         .close = QString()},
        [] { return notelist::kLineForm; }, [self] { return self->notes().highlighted() >= 0; });
    // A closed or transferred note is told as a line button receives the focus (and at
    // its press); the form's call tests the note again.
    d.buttons.check = [self](ListController&, ListAction action) {
        // Every action other than insert, change and delete counts as a view, and lineTests() lets
        // a view pass without looking at the note's locks.
        const Request request = action == ListAction::Insert   ? Request::Insert
                                : action == ListAction::Change ? Request::Change
                                : action == ListAction::Delete ? Request::Delete
                                                               : Request::View;
        return self->lineTests(request) ? ButtonCheck::Passes : ButtonCheck::Refused;
    };
    // The form primes a new line itself, on the note it is handed.
    d.primesInsert = false;
    d.form = [self](WindowContext& context, Request request, Continuation done) {
        shell::callFormByName(
            notelist::kLineForm, context, request,
            [self, request](QVariantMap& values) {
                const std::optional<LineFormCall> call = self->lineFormCall();
                // Both conditions come before copyInto. Gathering the call and testing the note
                // leave the values alone, so a refused call does not leave a note behind in them
                // for another window to find.
                if (!call || !self->lineTests(request))
                    return false;
                call->copyInto(values);
                return true;
            },
            [self] { self->linesChanged(); }, std::move(done));
    };
    d.extraButtons = {
        stockCardOfLine(),
        terminalButton(*self),
        exportButton(),
    };
    d.panel = invoices::lineTotalsPanel({.countTip = QStringLiteral("Število postavk dokumenta"),
                                         .countWidth = 14,
                                         .countPicture = QStringLiteral("@n6.B"),
                                         .netPrompt = QStringLiteral("SKUPAJ :"),
                                         .netTip = QStringLiteral("Znesek brez DDV"),
                                         .grossPrompt = {},
                                         .grossTip = QStringLiteral("Znesek z DDV")},
                                        [self] {
                                            // The sums come from the same kept totals as the cost
                                            // value in the notes' panel. Drawing both panels for
                                            // one note therefore takes a single pass over its
                                            // lines.
                                            const invoices::ListTotals& t = self->totals();
                                            return invoices::InvoiceTotals{t.lines, t.net, t.gross};
                                        });
    return d;
}

// --- opening and closing ----------------------------------------------------------------------

bool NoteList::open()
{
    // A second open is refused before anything is read, so the context, choice and declarations of
    // the open list stay as they are.
    if (notes_.isOpen())
        return false;
    const shell::DocumentContext document = shell::DocumentContext::from(ctx_.values);
    DataContext& data = ctx_.data();
    context_ = NoteContext::build(document, shell::globals(), data);
    costCentres_ = shell::globals().UPORABASTRM != 0;
    strip_ = codelists::DocumentStripTexts::read(data, context_, context_.enota);
    // A stock sign that came with the context stands. The kind's record supplies it only when the
    // context has none.
    if (strip_.kind && context_.prometNaZalogo.isEmpty())
        context_.prometNaZalogo = strip_.kind->text(u"PROMETNAZALOGO").trimmed();
    // Without a stored setting the list starts with choice 3, the notes not yet transferred.
    if (ctx_.settings)
        choiceValue_ = ctx_.settings->readWhole<int>(notelist::kSettingsSection, notelist::kSettingsKey,
                                                     QStringLiteral("3"));
    // A stored number outside 1 to 3 is not cast to the enumeration. With 7, for example, choice_
    // keeps its earlier value, storeFilter() lists all notes, and close() writes the 7 back unless
    // the user has picked a choice meanwhile.
    if (choiceValue_ >= 1 && choiceValue_ <= 3)
        choice_ = static_cast<NoteChoice>(choiceValue_);
    // The single note has to be known before openAtEnd(), because the filter applies from the
    // first reading on.
    oneNote_ = shell::oneDocumentOf(ctx_.values);
    declare();
    return notes_.openAtEnd(noteDecl_);
}

void NoteList::close()
{
    if (!notes_.isOpen())
        return;
    // A setting that cannot be written is ignored; the list closes all the same.
    if (ctx_.settings)
        (void)ctx_.settings->write(notelist::kSettingsSection, notelist::kSettingsKey, choiceValue_);
    notes_.close();
}

// --- what the window shows ----------------------------------------------------------------------

std::int32_t NoteList::invoiceNumber()
{
    // The answer 0 covers an empty list as well as a note without an invoice link.
    if (!notes_ || notes_->highlighted() < 0)
        return 0;
    const auto link = linkOf(notes_->rowRecord(notes_->highlighted()));
    return link ? std::int32_t(link->integer(u"RACSTEVILKADOKUMENTA")) : 0;
}

QString NoteList::costCentreName()
{
    if (!notes_ || notes_->highlighted() < 0)
        return {};
    const Record& note = notes_->rowRecord(notes_->highlighted());
    const auto centre = related_->read(ctx_.data(), QStringLiteral("SFSTRM"), QStringLiteral("SFSTRM:STRMKLJUC"),
                                       {{QStringLiteral("STROSKOVNOMESTOSIFRA"), note.value(u"STROSKOVNOMESTOSIFRA")}});
    return centre ? centre->text(u"NAZIVSTROSKOVNEGAMESTA") : QString();
}

void NoteList::linesChanged()
{
    // The order matters: changed() draws the panel again, and the panel asks totals(). The note's
    // identity is the same as before the change, so sums not forgotten by then would be shown
    // again with their old values.
    totals_.forget();
    // The note's panel shows the lines' totals: drawn again with them.
    if (notes_ && notes_->changed)
        notes_->changed();
}

// Sums the lines of the highlighted note and keeps the result under the note's identity, so
// drawing the same note again costs no new pass. The identity does not change when a line does.
// Code that adds, changes, deletes or re-prices lines therefore has to call totals_.forget().
const invoices::ListTotals& NoteList::totals()
{
    const bool any = notes_ && notes_->highlighted() >= 0;
    return totals_.of(any ? std::optional(NoteId::of(notes_->rowRecord(notes_->highlighted()))) : std::nullopt,
                      [this](const NoteId& id) {
                          // A pass over every line of the note, the line list's own buffer and place kept.
                          FileAccess& lines = *ctx_.data().file(u"DOKPROME");
                          const FileAccess::SavedBuffer buffer = lines.saveBuffer();
                          const FileAccess::SavedPosition position = lines.savePosition();
                          std::vector<invoices::AmountLine> amounts;
                          // The range takes its limits from the key fields in the buffer. The
                          // buffer is cleared and given the note's identity first, and the 5
                          // limits the range to the five fields of that identity.
                          lines.record().clear();
                          id.setInto(lines.record());
                          // If the range cannot be set, no line is read and the totals are those
                          // of an empty note.
                          if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
                              while (lines.next(Report::Quiet) == Status::Ok)
                                  amounts.push_back(invoices::AmountLine::fromRecord(lines.record()));
                          // Runs whether or not the range could be set. The pass uses the same
                          // DOKPROME access as the line list, which would otherwise go on from
                          // wherever the summing stopped.
                          lines.restoreBuffer(buffer);
                          lines.restorePosition(position);
                          return invoices::listTotals(amounts, kind_ == NoteListKind::Selection
                                                                   ? invoices::ListRounding::LinesTo2
                                                                   : invoices::ListRounding::LinesTo4);
                      });
}

// Moves the list to another sales type and kind: the context that the sort order points to, the
// strip's texts and the document context in the window's values. It does not read the notes again;
// the caller does that afterwards. Nothing happens when the kind is already the one shown.
void NoteList::showKind(const QString& salesType, std::uint16_t kind)
{
    if (salesType == context_.vrstaProdaje && kind == context_.vrstaPrometa)
        return;
    context_.vrstaProdaje = salesType;
    context_.vrstaPrometa = kind;
    // A kind without a record gets an empty description and an empty stock sign, and does not
    // count as own use. Values of the previous kind are not carried over.
    const auto record =
        codelists::readKind(ctx_.data(), context_.vrstaProdaje, context_.oznakaDokumenta, context_.vrstaPrometa);
    strip_.kindDescription = record ? record->text(u"OPISPROMETA") : QString();
    context_.prometNaZalogo = record ? record->text(u"PROMETNAZALOGO").trimmed() : QString();
    context_.lastnaPoraba = record && record->integer(u"LASTNAPORABA") != 0;
    // The document context is read back from the values and only the fields of the kind are
    // replaced, so the rest of it stays as the caller gave it. Windows called from the list
    // afterwards find the new kind there.
    shell::DocumentContext document = shell::DocumentContext::from(ctx_.values);
    document.vrstaProdaje = salesType;
    document.vrstaPrometa = kind;
    document.prometNaZalogo = context_.prometNaZalogo;
    document.copyInto(ctx_.values);
    if (kindShown)
        kindShown();
}

void NoteList::choose(NoteChoice choice)
{
    choice_ = choice;
    choiceValue_ = int(choice);
    // A single note would still win in storeFilter(), and the new choice would have no effect. The
    // flag is therefore cleared before end() reads the notes with the new filter.
    oneNote_.reset();
    related_->forget();
    notes_->end();
}

// --- the forms ------------------------------------------------------------------------------------

bool NoteList::headerFormInstalled() const { return installed(notelist::kHeaderForm) != nullptr; }
bool NoteList::lineFormInstalled() const { return installed(notelist::kLineForm) != nullptr; }

// Insert and view pass without a look at the highlighted note. Other requests need a highlighted
// note that is not closed. A transferred note is not refused here; that is tested for the lines,
// in lineTests().
bool NoteList::mayCallForm(Request request)
{
    if (request == Request::Insert || request == Request::View || request == Request::None)
        return true;
    if (!notes_ || notes_->highlighted() < 0)
        return false;
    // The note as stored now, against its own warehouse's closed-to date as stored now.
    const NoteLock lock = storedNoteLock(ctx_.data(), NoteId::of(notes_->rowRecord(notes_->highlighted())));
    if (!lock.closed)
        return true;
    platform::showMessage(notelist::kClosedTitle, notelist::kClosedFormText, platform::MessageIcon::Information,
                          {QStringLiteral("V redu")}, 1, ctx_.window);
    return false;
}

// Tests whether the lines of the highlighted note may be changed. It is asked when a line button
// is checked and again when the form is called, so a lock set in between is still noticed. It
// shows the reasons itself, and callers need only the answer.
bool NoteList::lineTests(Request request)
{
    if (request == Request::View)
        return true;
    if (!notes_ || notes_->highlighted() < 0)
        return false;
    const NoteLock lock = storedNoteLock(ctx_.data(), NoteId::of(notes_->rowRecord(notes_->highlighted())));
    // A note both closed and transferred is told both.
    for (const auto& [holds, text] : {std::pair{lock.closed, notelist::kClosedLineText},
                                      std::pair{lock.invoiced, notelist::kTransferredLineText}})
        if (holds)
            platform::showMessage(notelist::kClosedTitle, text, platform::MessageIcon::Information,
                                  {QStringLiteral("V redu")}, 1, ctx_.window);
    // Each lock that holds has shown its own message by now, so a note both closed and transferred
    // has given two. A note that is no longer stored is refused as well, and this test adds no
    // message for it.
    return !lock.missing && !lock.closed && !lock.invoiced;
}

// Gathers what the line form, the transfer window and the hand-over buttons are given. It only
// reads and answers nothing on an empty list; putting the result into the values is left to the
// caller, at the moment the window is certain to be called.
std::optional<LineFormCall> NoteList::lineFormCall()
{
    if (!notes_ || notes_->highlighted() < 0)
        return std::nullopt;
    LineFormCall call;
    call.note = NoteId::of(notes_->rowRecord(notes_->highlighted()));
    // This copy of the context dates from the opening of the list or the last change of kind. Its
    // closed-to date may be out of date, which is why it is replaced below with the stored one.
    call.context = context_;
    // The closed-to date of the note's warehouse as stored now.
    call.context.zakljucenoDoDatuma = codelists::closedToDate(ctx_.data(), call.note.enota);
    return call;
}

void NoteList::callHeaderForm(Request request, Continuation done)
{
    // Goes through the list's own form call and so meets the tests in the declaration's form
    // function. They are not repeated here.
    notes_->callForm(request, std::move(done));
}

// Opens the header form on a note that need not be the highlighted one. The declaration's tests
// look at the highlighted row, so this path makes its own for the note it is given: the form is
// installed and, unless the note is only viewed, the note is not closed.
void NoteList::callHeaderFormOn(const NoteId& note, Request request, const QVariantMap& values, Continuation done)
{
    if (!notes_ || !installed(notelist::kHeaderForm)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    if (request != Request::View && storedNoteLock(ctx_.data(), note).closed) {
        platform::showMessage(notelist::kClosedTitle, notelist::kClosedFormText, platform::MessageIcon::Information,
                              {QStringLiteral("V redu")}, 1, ctx_.window);
        if (done)
            done(Response::Cancelled);
        return;
    }
    WindowContext& context = notes_->context();
    for (auto it = values.begin(); it != values.end(); ++it)
        context.values.insert(it.key(), it.value());
    // Set after the caller's values, so the number of the given note replaces one that may be
    // among them.
    context.values.insert(headerkey::StevilkaDokumenta, note.stevilkaDokumenta);
    std::weak_ptr<int> alive = notes_->lifetime();
    runHeaderForm(context, request, note, [this, alive, done = std::move(done)](Response r) {
        // The token comes first because notes_ is a member of this object, which may be gone by
        // the time the form answers. The caller's done is still answered in that case.
        if (!alive.expired() && notes_ && !notes_->isClosed())
            notes_->refresh();
        if (done)
            done(r);
    });
}

// The header form, then (a saved insert or change) the re-pricing of the note's lines
// when its total discount changed.
void NoteList::runHeaderForm(WindowContext& context, Request request, std::optional<NoteId> note, Continuation done)
{
    // The result is used without a test for null, so callers have to make sure first that the form
    // is installed. Both the declaration's form function and callHeaderFormOn() do.
    const WindowProcedure* form = installed(notelist::kHeaderForm);
    std::weak_ptr<int> alive = notes_->lifetime();
    (*form)(context, request, [this, &context, request, note, alive, done = std::move(done)](Response r) mutable {
        // With the list gone no member may be touched any more. Only the caller is answered, and
        // no re-pricing follows.
        if (alive.expired()) {
            if (done)
                done(r);
            return;
        }
        totals_.forget();
        related_->forget();
        // A new note has no identity until the form has saved it and left its number in the
        // values. The sales type, unit, mark and kind are those of the list. If there is no
        // number, an insert started from the list still has no note and ends at the next test.
        if (request == Request::Insert && context.values.contains(headerkey::StevilkaNoveDobavnice)) {
            note = NoteId{context_.vrstaProdaje, context_.enota, context_.oznakaDokumenta, context_.vrstaPrometa,
                          context.values.value(headerkey::StevilkaNoveDobavnice).toInt()};
        }
        if (r != Response::Completed || !note || (request != Request::Insert && request != Request::Change)) {
            if (done)
                done(r);
            return;
        }
        // The form leaves the discount the note had before as text. If the value is absent or is
        // not a number, the comparison starts from a default Decimal.
        const platform::Decimal before =
            platform::Decimal::parse(context.values.value(headerkey::PopustOdstotekPrej).toString().toStdString())
                .value_or(platform::Decimal());
        // The value belongs to this call alone. Left in place, it would make a later call compare
        // with the discount of another note.
        context.values.remove(headerkey::PopustOdstotekPrej);
        repriceAfterHeaderForm(context, *note, before, context_.isShrinkage(),
                               [this, alive, r, done = std::move(done)](bool repriced) {
                                   // The totals were already forgotten before the re-pricing, but
                                   // a panel drawn while it ran may have summed the old prices
                                   // again, so they are dropped once more. The caller gets the
                                   // header form's answer whether or not lines were re-priced.
                                   if (repriced && !alive.expired())
                                       totals_.forget();
                                   if (done)
                                       done(r);
                               });
    });
}

void NoteList::callLineForm(Request request, Continuation done)
{
    lines().callForm(request, std::move(done));
}

// --- the window ----------------------------------------------------------------------------------

NoteListView::NoteListView(WindowContext& context, NoteListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<NoteList>(context, kind)))
{
    NoteList& l = *list_;
    ListWindowDeclaration window = shell::documentListWindow(
        l, {.title = notelist::kTitle, .strip = shell::shortStrip()}, [&l]() -> ListController& { return l.notes(); });
    window.choice = ListWindowChoice{.caption = QStringLiteral("Izbor dobavnic :"),
                                     .tip = QStringLiteral("Prikaz nepresenih, prenesenih ali vseh"),
                                     .options = {{int(NoteChoice::All), QStringLiteral("  VSE")},
                                                 {int(NoteChoice::Transferred), QStringLiteral(" PRENESENE")},
                                                 {int(NoteChoice::NotTransferred), QStringLiteral(" NE-PRENESENE")}},
                                     .current = [&l] { return l.choiceValue(); },
                                     .choose = [&l](int id) { l.choose(static_cast<NoteChoice>(id)); }};
    // Without a view there are no strip fields and no buttons to connect, so the rest is left out.
    ListView* view = build(std::move(window));
    if (!view)
        return;
    l.kindShown = [&l, number = field(shell::kStripKind), text = field(shell::kStripKindDescription)] {
        number->setText(QString::number(l.context().vrstaPrometa));
        text->setText(l.kindDescription());
    };
    // An own-use kind is never transferred.
    const auto& extras = l.noteDeclaration().extraButtons;
    // The view's buttons stand in the order of the declaration, so one index serves both. The
    // transfer button is found by its caption and not by a fixed place, which leaves the order of
    // the declared buttons free to change.
    for (std::size_t i = 0; i < extras.size(); ++i)
        if (extras[i].caption == transfer::kButton)
            view->extraButtons()[i]->setVisible(!l.ownUse());
}

NoteListView::~NoteListView()
{
    // The callback holds pointers to the strip's fields. The list was handed to the base window by
    // adopt() and lives on past this destructor, so it must not be able to reach those fields any
    // more.
    list_->kindShown = nullptr;
}

QRadioButton* NoteListView::choiceButton(NoteChoice choice) const
{
    // Choices count from 1 and buttons from 0: choice 2, the transferred notes, is the button at
    // index 1. The answer is null for a number outside the options and when the window has no
    // choice buttons.
    const int i = int(choice) - 1;
    const auto& choices = choiceButtons();
    return i >= 0 && i < int(choices.size()) ? choices[std::size_t(i)] : nullptr;
}

// --- starting ---------------------------------------------------------------------------------------

namespace {

// BrowseDOBAVNICE is started by name on one note too, by the windows that open a note they
// name (a serial number's).
const shell::TwinListWindows<NoteListView, NoteListKind> kLists{notelist::kSelectionProcedure, NoteListKind::Selection,
                                                                notelist::kToolbarProcedure, NoteListKind::Toolbar};

}  // namespace

// The values carry the context of the call. open() takes the document context from them and, when
// a single note is named, its number.
bool startBrowseDOBAVNICE(const QVariantMap& values) { return kLists.start(values); }

// Installs both lists under their names and, in the same call, the note selection window under its
// own.
void installEntryProcedures() { kLists.install(NoteSelection::kProcedure, &startIzborDokumSkladiscaDobavnica); }

}  // namespace delivery
