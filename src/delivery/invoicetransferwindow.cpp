/*
 * Leads a user from a delivery note to its invoice: a note that may not be transferred is turned
 * away, the settings window collects an order, the transfer runs, and its message and print
 * follow. TransferStart fixes the note's facts and the day, TransferSettings turns them into an
 * order, and TransferSettingsView only copies values between widgets and settings. For an existing
 * invoice the settings open a picker, which hands its choice back through the record buffer of
 * RACUNI. The checks run before the window opens, on reaching the proceed button and on pressing
 * it; only then does the order go by value to transferNote().
 */
#include "delivery/invoicetransferwindow.h"

#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelineform.h"
#include "invoices/fiscalconfirmation.h"
#include "invoices/invoicelist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace delivery {

using namespace platform::data;
using namespace platform::ui;
using platform::DayNumber;
using platform::Decimal;

namespace {

// Parsed on the first call and kept. refresh() formats with it and takeEntries() reads with it, so
// an amount shown by the window can be read back.
const platform::Picture& amountPicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@n-14`2B");
    return p;
}

// The settings the check boxes keep.
const QString kSettingsSection = QStringLiteral("SPLOŠNO");
// These two keys are read in open() and written in saveChecks(); both places must use the same
// section and names.
const QString kPrintKey = QStringLiteral("IzpisRacunaPoPrenosuDob");
const QString kRefreshKey = QStringLiteral("OsvezitevPoPrenosuDob");

// The record of an invoice kind for a sales type, always under the invoice mark. proceed() stops
// when there is none, while the picker's heading merely leaves the description out.
std::optional<Record> storedKind(DataContext& data, const QString& sales, std::uint16_t kind)
{
    return shell::transferKind(data, sales, transfer::kInvoiceMark, kind);
}

// Gives an empty text for an unknown partner, so a heading still shows the number with no name
// beside it.
QString partnerName(DataContext& data, std::uint32_t partner)
{
    const auto p = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                    [partner](Record& r) { r.setInteger(u"SIFRA", partner); });
    return p ? p->text(u"NAZIV") : QString();
}

// Like partnerName(), an unknown warehouse yields an empty name and not an error.
QString warehouseNameOf(DataContext& data, std::uint16_t unit)
{
    const auto u = shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                    [unit](Record& r) { r.setInteger(u"ENOTA", unit); });
    return u ? u->text(u"NAZIV") : QString();
}

}  // namespace

// --- the start ---------------------------------------------------------------------------------

std::optional<TransferStart> TransferStart::of(DataContext& data, const NoteId& note, const NoteContext& context,
                                               std::uint16_t firmDays, DayNumber today)
{
    // The note is read from the file by its key; if it is gone there is no start, and the caller
    // answers Cancelled without opening the window.
    const auto stored = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&note](Record& r) { note.setInto(r); });
    if (!stored)
        return std::nullopt;
    TransferStart s;
    s.note = note;
    s.context = context;
    // The customer comes from the stored note, not from the calling window's context; the credit
    // days, the picker and the test of a picked invoice all rely on it.
    s.partner = static_cast<std::uint32_t>(stored->integer(u"PARTNER"));
    s.noteDate = stored->day(u"DATUMDOKUMENTA");
    // The day is fixed here once. The proposed dates and the age test of proceedFocused() both
    // count from it, even if the window stays open past midnight.
    s.today = today;
    s.credit = creditDays(data, s.partner, firmDays);
    return s;
}

// --- the settings window -------------------------------------------------------------------

TransferSettings::TransferSettings(WindowContext& context, TransferStart start)
    : TransferWindowOf(context,
                       {.mark = transfer::kInvoiceMark,
                        .markKey = codelists::contextkey::OznakaSfvrpromDokumenta,
                        .builtKindPicker = codelists::IzborVRPROMEFilter,
                        .files = {QStringLiteral("SFVRPROM"), QStringLiteral("SFENOTE"), QStringLiteral("SFPARTN"),
                                  QStringLiteral("SFPARPOG"), QStringLiteral("RACUNI")}}),
      start_(std::move(start))
{
}

// The starting values are set in the callback given to openWith(), because they need reads from
// files that the constructor lists, such as SFPARTN and SFENOTE.
bool TransferSettings::open(Done done)
{
    return openWith(std::move(done), [this] {
        DataContext& data = context_.data();
        const shell::Globals& g = shell::globals();
        // The whole order is replaced, so fields not named here return to their defaults: a new
        // invoice, payment way "B", existing number 0. The due date is today plus the credit days:
        // on 1 March with 30 days it is 31 March. The service date is the note's own date.
        order_ = {.note = start_.note,
                  .invoiceKind = invoices::deliveryInvoiceKind(g),
                  .datumRacuna = start_.today,
                  .datumPlacila = start_.today + start_.credit.days,
                  .datumStoritve = start_.noteDate};
        // The globals give the starting state of the boxes; they stand only where the context has
        // no settings, otherwise the stored values replace them just below.
        print_ = g.TAKOJIZPISRACUNA != 0;
        refresh_ = g.OSVEZITEVDOK != 0;
        if (context_.settings) {
            print_ = context_.settings->readWhole<int>(kSettingsSection, kPrintKey, QStringLiteral("1"));
            refresh_ = context_.settings->readWhole<int>(kSettingsSection, kRefreshKey, QStringLiteral("1"));
        }
        customerName_ = partnerName(data, start_.partner);
        warehouseName_ = warehouseNameOf(data, start_.context.enota);
        contract_ = contractHasGoodsDays(data, start_.partner);
        // Comes after order_ is filled, since the lookup uses the kind stored there.
        kindChanged();
    });
}

// Looks the kind up again under the note's sales type. It must follow each change of
// order_.invoiceKind, or the window would go on showing the previous kind's data.
void TransferSettings::kindChanged()
{
    lookUpKind(start_.note.vrstaProdaje, order_.invoiceKind);
}

// The mode decides whether proceed() finishes at once or opens the picker, and whether
// proceedFocused() tests the dates at all.
void TransferSettings::setMode(TransferMode mode)
{
    order_.mode = mode;
    notify();
}

// Tests the dates when the proceed button gets the focus. True means a warning was shown and the
// focus was sent back to the invoice date. An existing invoice is passed over, since its header
// already has its dates.
bool TransferSettings::proceedFocused()
{
    if (!isOpen() || order_.mode == TransferMode::ExistingInvoice)
        return false;
    // The limit day itself is already too old: with 30 days allowed and today 31 March, the limit
    // is 1 March, so an invoice dated 1 March is warned about and one dated 2 March is not.
    const DayNumber oldest = start_.today - shell::globals().STAROSTRACUNA;
    QString text;
    // An invoice may bear the note's own date but not an earlier one. This test comes first, so a
    // date that fails both tests gets the message about age.
    if (order_.datumRacuna < start_.noteDate || order_.datumRacuna <= oldest)
        text = transfer::kTooOld;
    else if (order_.datumStoritve > order_.datumRacuna)
        text = transfer::kSwapped;
    if (text.isEmpty())
        return false;
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Warning, {}, 1, context_.window);
    // The hook is set by the view; settings used without a view show the warning and leave the
    // focus alone.
    if (focus)
        focus(Focus::InvoiceDate);
    return true;
}

// Keeps the two check boxes for the next transfer. It is called only once the choice is final, so
// cancelling the window or the picker leaves the stored values untouched.
void TransferSettings::saveChecks()
{
    shell::Globals& g = shell::globals();
    if (context_.settings) {
        (void)context_.settings->write(kSettingsSection, kPrintKey, print_ ? 1 : 0);
        (void)context_.settings->write(kSettingsSection, kRefreshKey, refresh_ ? 1 : 0);
        // Read back at once: what the file holds is what counts.
        print_ = context_.settings->readWhole<int>(kSettingsSection, kPrintKey, QStringLiteral("1"));
        refresh_ = context_.settings->readWhole<int>(kSettingsSection, kRefreshKey, QStringLiteral("1"));
    }
    // Set after the read-back, so the globals agree with the settings file. Without settings they
    // are the only place where the choice is kept.
    g.TAKOJIZPISRACUNA = print_ ? 1 : 0;
    g.OSVEZITEVDOK = refresh_ ? 1 : 0;
}

// Builds the answer as a copy of the order, so later changes in the window cannot reach a running
// transfer. The number is 0 for a new invoice.
std::optional<TransferChoice> TransferSettings::choice(std::int32_t existingNumber) const
{
    TransferChoice c{order_, print_, refresh_};
    c.order.existingNumber = existingNumber;
    // The fiscal marks are taken at the moment of the choice, not when the window opened, so they
    // are the ones in force when the transfer starts.
    c.order.marks = FiscalMarks::of(shell::globals());
    return c;
}

// Accepts or refuses the invoice chosen in the picker. `number` is set only when the result is
// true; every refusal shows its own message first.
bool TransferSettings::takePicked(std::int32_t& number)
{
    DataContext& data = context_.data();
    // The picker leaves its selected row in the RACUNI buffer. Only the identity is taken from
    // there, and the header is then read again, since the row may have been changed or deleted
    // while the list was open.
    const invoices::InvoiceId picked = invoices::InvoiceId::of(data.file(u"RACUNI")->record());
    const auto header = shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                         [&picked](Record& r) { picked.setInto(r); });
    // Sales type, mark and kind come from the order and only the number from the picked row, so a
    // row outside the wanted series does not match and is refused.
    const invoices::InvoiceId wanted{start_.note.vrstaProdaje, transfer::kInvoiceMark, order_.invoiceKind,
                                     picked.stevilkaDokumenta};
    std::optional<TransferRefusal> why;
    if (!header)
        why = TransferRefusal{QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Napaka pri ponovnem branju glave obstoječega računa !")};
    else
        why = existingInvoiceRefusal(data, *header, wanted, start_.partner);
    if (why) {
        platform::showMessage(why->title, why->text, platform::MessageIcon::Exclamation, {}, 1, context_.window);
        return false;
    }
    // A printed invoice is taken after the warning against changing it.
    const invoices::Protection p =
        invoices::protectionOf(*header, codelists::closedToDate(data, std::uint16_t(header->integer(u"ENOTA"))),
                               Request::Change, shell::globals().DOVOLJENOSPREMINJANJE);
    // Whether a change is allowed depends on the closed-to date of the invoice's own warehouse,
    // not the note's, and on the global that permits changes.
    if (!p.allows()) {
        p.show(context_.window);
        return false;
    }
    // An allowed invoice may still carry a warning, so the message is shown on this path too,
    // before the number is handed over.
    p.show(context_.window);
    number = picked.stevilkaDokumenta;
    return true;
}

// Ends the window with a choice, or keeps it open. The kind is checked first for both modes; then
// a new invoice finishes at once, while an existing one waits for the picker's answer.
void TransferSettings::proceed()
{
    if (!isOpen())
        return;
    // A kind of 0 means none was set; the default is put in and looked up again, so that the
    // window shows the kind that will be written.
    if (order_.invoiceKind == 0) {
        order_.invoiceKind = shell::kinds::kInvoice;
        kindChanged();
    }
    if (!storedKind(context_.data(), start_.note.vrstaProdaje, order_.invoiceKind)) {
        // An invoice that no list of invoices would show is not written.
        platform::showMessage(QString(), transfer::kNoKind, platform::MessageIcon::Warning, {}, 1, context_.window);
        // finish() is not called here, so the window stays open and the user can pick another
        // kind.
        notify();
        return;
    }
    // The number 0 stands for "not numbered yet"; the process takes the real one inside its
    // transaction.
    if (order_.mode == TransferMode::NewInvoice) {
        saveChecks();
        finish(choice(0));
        return;
    }
    // A picker set on this object comes first, then the one installed under the name, and last the
    // built-in list.
    const WindowProcedure picker =
        invoicePicker ? invoicePicker : shell::windowProcedureOr(transfer::kPicker, BrowseRacuniPartnerja);
    // Customer and kind travel as named context values, which BrowseRacuniPartnerja reads back
    // under the same keys.
    pickExisting(picker, transfer::kCustomerValue, start_.partner, transfer::kKindValue, order_.invoiceKind,
                 [this](Response r) {
                     std::int32_t number = 0;
                     // takePicked() runs only after a completed pick; otherwise the RACUNI buffer
                     // need not hold a choice of the user.
                     if (r == Response::Completed && takePicked(number)) {
                         saveChecks();
                         finish(choice(number));
                         return;
                     }
                     // Neither a cancelled pick nor a refused invoice closes the window; the focus
                     // goes to the cancel button, and the entries remain.
                     if (focus)
                         focus(Focus::Cancel);
                 });
}

// --- its window --------------------------------------------------------------------------------

namespace {

// clang-format off
const shell::TransferViewDeclaration kSettingsView{
    .objectName = transfer::kSettingsWindow, .title = QStringLiteral("  PRENOS V RAČUNE"),
    .partnerPrompt = QStringLiteral("Kupec:"), .kindTip = QStringLiteral("Izbor vrste prometa računa"),
    .modeTitle = QStringLiteral("Način prenosa"), .newCaption = QStringLiteral(" Nov račun"), .existingCaption = QStringLiteral(" Obstoječi račun"),
    .proceedCaption = QStringLiteral("Prenesi"), .cancelCaption = QStringLiteral("Prekliči")};
// clang-format on

}  // namespace

// Builds the rows from top to bottom, with row_ as the next free grid row. The hook and the first
// refresh() come last because they use the finished widgets.
TransferSettingsView::TransferSettingsView(std::shared_ptr<TransferSettings> settings, QWidget* parent)
    : TransferViewOf(std::move(settings), kSettingsView, parent)
{
    // The order is a contract: index 0 is the invoice date, 1 the due date and 2 the service date,
    // in refresh() and takeEntries() as well.
    const char* datePrompts[] = {"Datum računa:", "Rok plačila računa:", "Datum storitve:"};
    for (int i = 0; i < 3; ++i) {
        prompt(grid_, QString::fromUtf8(datePrompts[i]), row_);
        grid_->addWidget(addDate(this, calendars_[i]), row_, 1);
        grid_->addWidget(calendars_[i], row_, 2);
        // The contract hint stands beside the due date, the one date that the contract's goods
        // days influence. refresh() shows or hides it.
        if (i == 1) {
            contract_ = new QLabel(QStringLiteral(" P O G O D B A  ! "), this);
            contract_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
            grid_->addWidget(contract_, row_, 3);
        }
        ++row_;
    }

    // A button's id is its index here, so id 1 gives "G". The captions, these values and the three
    // lines in refresh() must keep the same order.
    const char* wayValues[] = {"B", "G", "D"};
    auto* wayGroup = addRadioRow(QStringLiteral("Način plačila"),
                                 {QStringLiteral("Brezgotovinsko"), QStringLiteral("Gotovinsko"), QStringLiteral("Dobropis")},
                                 ways_);
    // The lambda copies the array, and its pointers refer to string literals, so they stay valid
    // after the constructor ends. idClicked comes from a user's click only, not from setChecked()
    // in refresh().
    connect(wayGroup, &QButtonGroup::idClicked, this,
            [this, wayValues](int id) { settings_.setNacinPlacila(QString::fromLatin1(wayValues[id])); });

    const char* amountPrompts[] = {"Predplačilo:", "Zamudne obresti:"};
    for (int i = 0; i < 2; ++i) {
        prompt(grid_, QString::fromUtf8(amountPrompts[i]), row_);
        amounts_[i] = new QLineEdit(this);
        amounts_[i]->setAlignment(Qt::AlignRight);
        amounts_[i]->installEventFilter(this);
        grid_->addWidget(amounts_[i], row_++, 1);
        // Leaving either amount takes over all the entries, the dates included.
        connect(amounts_[i], &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    }
    print_ = new QCheckBox(QStringLiteral("  Izpis računa"), this);
    refresh_ = new QCheckBox(QStringLiteral("  Osveževanje pregleda dobavnic"), this);
    grid_->addWidget(print_, row_++, 1, 1, 3);
    grid_->addWidget(refresh_, row_++, 1, 1, 3);
    // toggled also fires when refresh() sets the box; the setter then merely receives the value
    // the settings already hold.
    connect(print_, &QCheckBox::toggled, this, [this](bool on) { settings_.setPrint(on); });
    connect(refresh_, &QCheckBox::toggled, this, [this](bool on) { settings_.setRefresh(on); });

    addButtons();
    // Lets eventFilter() notice the focus arriving at the button, which is what starts the date
    // test.
    proceed_->installEventFilter(this);
    // The cast gives both branches of the conditional one pointer type; the date field and the
    // button are different widget classes.
    settings_.focus = [this](TransferSettings::Focus f) {
        focusLater(f == TransferSettings::Focus::InvoiceDate ? static_cast<QWidget*>(dates_[0]) : cancel_);
    };
    refresh();
}

// Copies the settings into the widgets, never the other way. Text that was typed but not taken
// over is lost here, so takeEntries() must run first.
void TransferSettingsView::refresh()
{
    const TransferSettings& s = settings_;
    showTop(s.customer(), s.customerName(), QString::number(s.kind()), s.warehouse(), s.warehouseName());
    contract_->setVisible(s.contractShown());
    showMode(s.mode());
    const DayNumber days[] = {s.datumRacuna(), s.datumPlacila(), s.datumStoritve()};
    for (int i = 0; i < 3; ++i) {
        dates_[i]->setText(shell::transferDatePicture().format(static_cast<long long>(days[i])).trimmed());
        dates_[i]->setEnabled(s.datesEnabled());
        calendars_[i]->setEnabled(s.datesEnabled());
    }
    const QString way = s.nacinPlacila();
    // Radio buttons exclude one another: unchecking the checked one has no effect by itself, and
    // checking the new one releases it. Switching from "B" to "G" therefore happens at the second
    // line.
    ways_[0]->setChecked(way == u"B");
    ways_[1]->setChecked(way == u"G");
    ways_[2]->setChecked(way == u"D");
    amounts_[0]->setText(amountPicture().format(s.predplacilo()).trimmed());
    amounts_[1]->setText(amountPicture().format(s.zamudneObresti()).trimmed());
    print_->setChecked(s.print());
    refresh_->setChecked(s.refresh());
}

// Reads all five fields each time, whichever one was edited. The refresh() at the end puts the
// kept value back over text that could not be read, and brings valid entries into the standard
// format.
void TransferSettingsView::takeEntries()
{
    // Text that is no date (or amount) keeps the value it replaced.
    const platform::Picture& date = shell::transferDatePicture();
    if (const auto d = date.deformatDate(dates_[0]->text()))
        settings_.setDatumRacuna(*d);
    if (const auto d = date.deformatDate(dates_[1]->text()))
        settings_.setDatumPlacila(*d);
    if (const auto d = date.deformatDate(dates_[2]->text()))
        settings_.setDatumStoritve(*d);
    if (const auto a = amountPicture().deformatNumber(amounts_[0]->text()))
        settings_.setPredplacilo(*a);
    if (const auto a = amountPicture().deformatNumber(amounts_[1]->text()))
        settings_.setZamudneObresti(*a);
    // While the window is closing the values are still taken over, but the widgets are no longer
    // redrawn.
    if (!ending_)
        refresh();
}

bool TransferSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // Entries are taken over before the test, so it judges what the user has just typed. Returning
    // false lets the button handle the focus event as usual.
    if (watched == proceed_ && event->type() == QEvent::FocusIn && !ending_) {
        takeEntries();
        settings_.proceedFocused();
        return false;
    }
    return shell::TransferView::eventFilter(watched, event);
}

// --- the invoice picker ------------------------------------------------------------------

namespace {

// The number of the first note linked to an invoice (in the order of the links' key);
// the RACDOB buffer and position are left as they were.
std::int64_t firstLinkedNote(FileAccess& links, const Record& invoice)
{
    // The list being drawn reads the same RACDOB file for its joined rows; moving it without
    // putting it back would disturb the row in progress.
    const FileAccess::SavedBuffer buffer = links.saveBuffer();
    const FileAccess::SavedPosition position = links.savePosition();
    links.record().clear();
    // In a link record the fields with the prefix RAC identify the invoice, while the plain
    // STEVILKADOKUMENTA is the note's number. Swapping the two would search for the wrong
    // document.
    links.record().setText(u"VRSTAPRODAJE", invoice.text(u"VRSTAPRODAJE"));
    links.record().setText(u"RACOZNAKADOKUMENTA", invoice.text(u"OZNAKADOKUMENTA"));
    links.record().setInteger(u"RACVRSTAPROMETA", invoice.integer(u"VRSTAPROMETA"));
    links.record().setInteger(u"RACSTEVILKADOKUMENTA", invoice.integer(u"STEVILKADOKUMENTA"));
    std::int64_t first = 0;
    // The range covers the first four key fields, which together name one invoice, so the first
    // record read is its first note. No link, or a failed read, leaves 0.
    if (links.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) == Status::Ok && links.next(Report::Quiet) == Status::Ok)
        first = links.record().integer(u"STEVILKADOKUMENTA");
    links.restoreBuffer(buffer);
    links.restorePosition(position);
    return first;
}

}  // namespace

// Declares the picker's list: one row per linked note of each invoice, with a heading, date
// columns that can be blank on repeated rows, and the panel that filters by printing.
ListDeclaration browseRacuniPartnerjaList(WindowContext& context, const QString& vrstaProdaje, std::uint16_t kind,
                                          std::uint32_t customer, std::uint16_t warehouse)
{
    // clang-format off
    ListDeclaration d = shell::transferPickerList({.procedure = transfer::kPicker, .title = QStringLiteral(" PREGLED RAČUNOV ZA PARTNERJA"),
                                                   .file = QStringLiteral("RACUNI"),
                                                   .selectCaption = QStringLiteral(" IZBERI"), .closeCaption = QStringLiteral("PREKLIČI")});
    // clang-format on
    DataContext& data = context.data();
    const auto kindRecord = storedKind(data, vrstaProdaje, kind);
    d.heading = QStringLiteral("SKLADIŠČE : %1 %2     VRSTA PROMETA : %3 %4     KUPEC : %5 %6")
                    .arg(warehouse)
                    .arg(platform::clipped(warehouseNameOf(data, warehouse)))
                    .arg(kind)
                    .arg(kindRecord ? platform::clipped(kindRecord->text(u"OPISPROMETA")) : QString())
                    .arg(customer)
                    .arg(platform::clipped(partnerName(data, customer)));
    // The customer's invoices of the sales type, mark and kind only.
    d.sortOrders = {{.key = QStringLiteral("RACUNI:PARTNERKLJUC"),
                     .locator = LocatorKind::None,
                     .range = {[customer] { return Value{std::int64_t{customer}}; },
                               [vrstaProdaje] { return Value{vrstaProdaje}; },
                               [] { return Value{transfer::kInvoiceMark}; },
                               [kind] { return Value{std::int64_t{kind}}; }}}};
    // The four invoice fields fill the leading parts of the links' key in this order, the same
    // four that firstLinkedNote() sets.
    d.join = ListJoin{QStringLiteral("RACDOB"),
                      QStringLiteral("RACDOB:ENOTASTEVILKAKLJUC"),
                      {QStringLiteral("RACUNI:VRSTAPRODAJE"), QStringLiteral("RACUNI:OZNAKADOKUMENTA"),
                       QStringLiteral("RACUNI:VRSTAPROMETA"), QStringLiteral("RACUNI:STEVILKADOKUMENTA")}};
    d.lookups = {{QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"), {QStringLiteral("RACUNI:REFERENT")}}};

    // An invoice with several notes shows its dates on its first row only.
    WindowContext* ctx = &context;
    // Makes a column that is blank on repeated rows. For an invoice linked to notes 5 and 9, the
    // row of note 5 shows the date and the row of note 9 does not. An invoice without a note has
    // no joined number and shows its date. The field name is copied because the column outlives
    // this call.
    const auto onFirstRow = [ctx](const char* field) {
        return [ctx, name = QString::fromLatin1(field)](const ListRow& row) -> Value {
            if (row.joined && row.joined->integer(u"STEVILKADOKUMENTA") != 0 &&
                row.joined->integer(u"STEVILKADOKUMENTA") !=
                    firstLinkedNote(*ctx->data().file(u"RACDOB"), row.record))
                return Value{};
            return row.record.value(name);
        };
    };
    std::vector<ListColumn>& c = d.columns;
    c.push_back(column(QStringLiteral("ŠTEV."), QStringLiteral("RACUNI:STEVILKADOKUMENTA"), QStringLiteral("@n_8"), 8)
                    .aligned(Qt::AlignRight));
    c.push_back(column(QStringLiteral("DATUM"), {}, QStringLiteral("@D06.B"), 10).ofRow(onFirstRow("DATUMDOKUMENTA")));
    c.push_back(column(QStringLiteral("STORITEV"), {}, QStringLiteral("@D06.B"), 10).ofRow(onFirstRow("DATUMSTORITVE")));
    c.push_back(column(QStringLiteral("DOBAVNICA"), QStringLiteral("RACDOB:STEVILKADOKUMENTA"), QStringLiteral("@n_8B"), 8)
                    .aligned(Qt::AlignRight));
    c.push_back(column(QStringLiteral("DATUM"), QStringLiteral("RACDOB:DATUMDOKUMENTA"), QStringLiteral("@D06.B"), 10));
    c.push_back(column(QStringLiteral("REFERENT"), QStringLiteral("SFPRODAJ:IME"), QStringLiteral("@s30"), 30));
    c.push_back(column(QStringLiteral("REFERENT"), QStringLiteral("RACUNI:REFERENT"), QStringLiteral("@n3B"), 3)
                    .aligned(Qt::AlignRight));
    c.push_back(column(QStringLiteral("Status"), QStringLiteral("RACUNI:STATUS"), QStringLiteral("@s1"), 1));
    // Unlike the first pair of date columns, these two read the invoice directly and repeat on
    // every row.
    c.push_back(column(QStringLiteral("DATUM"), QStringLiteral("RACUNI:DATUMDOKUMENTA"), QStringLiteral("@D06.B"), 10));
    c.push_back(column(QStringLiteral("STORITEV"), QStringLiteral("RACUNI:DATUMSTORITVE"), QStringLiteral("@D06.B"), 10));

    // Called with the running list, not while declaring it. The box is created without a parent
    // and returned to the caller.
    d.panel.make = [](ListController& list) {
        auto* box = new QGroupBox(QStringLiteral("Izbor:"));
        box->setToolTip(QStringLiteral("Ali pokažem vse račune ali samo izpisane ali samo ne-izpisane"));
        auto* row = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        const std::pair<InvoiceChoice, QString> captions[] = {{InvoiceChoice::All, QStringLiteral("Vsi")},
                                                              {InvoiceChoice::Unprinted, QStringLiteral("Neizpisani")},
                                                              {InvoiceChoice::Printed, QStringLiteral("Izpisani")}};
        for (const auto& [choice, caption] : captions) {
            auto* radio = new QRadioButton(caption, box);
            radio->setChecked(choice == InvoiceChoice::Unprinted);
            // The enum value serves as the button's id and is cast back when a button is clicked.
            group->addButton(radio, int(choice));
            row->addWidget(radio);
        }
        row->addStretch(1);
        // The handler holds the list by reference, so it first checks this token; a click arriving
        // after the list has ended does nothing.
        std::weak_ptr<int> alive = list.lifetime();
        QObject::connect(group, &QButtonGroup::idClicked, box, [&list, alive](int id) {
            if (!alive.expired())
                chooseInvoices(list, static_cast<InvoiceChoice>(id));
        });
        // Checking a radio button in code emits no idClicked, so the starting filter has to be
        // applied explicitly to agree with the checked button.
        chooseInvoices(list, InvoiceChoice::Unprinted);
        return box;
    };
    return d;
}

// Filters on the print date: 0 means not printed, anything above 0 printed. "All" passes an empty
// set, which replaces the earlier filter.
void chooseInvoices(ListController& list, InvoiceChoice choice)
{
    std::vector<ListCondition> conditions;
    const QString printed = QStringLiteral("RACUNI:DATUMIZPISADOKUMENTA");
    if (choice == InvoiceChoice::Unprinted)
        conditions.push_back({printed, platform::data::ConditionOp::Equal, Value{std::int64_t{0}}, {}});
    else if (choice == InvoiceChoice::Printed)
        conditions.push_back({printed, platform::data::ConditionOp::Greater, Value{std::int64_t{0}}, {}});
    (void)list.setConditions(conditions);  // fields of the list's own file
    // Comes after the conditions, so it works on the filtered rows.
    list.end();
}

// Customer and kind are the values TransferSettings::proceed() passed along; sales type and
// warehouse come from the document context. A value that is no number becomes 0.
void BrowseRacuniPartnerja(WindowContext& context, Request request, Continuation done)
{
    const shell::DocumentContext document = shell::DocumentContext::from(context.values);
    shell::openTransferPicker(
        browseRacuniPartnerjaList(context, document.vrstaProdaje,
                                  static_cast<std::uint16_t>(context.values.value(transfer::kKindValue).toUInt()),
                                  context.values.value(transfer::kCustomerValue).toUInt(), document.enota),
        context, request, std::move(done));
}

// --- the procedure --------------------------------------------------------------------------

namespace {

// What follows the process: its message, or " OBVESTILO", the print, the answer. The
// print is the invoice lists' own (invoices::printInvoice); a cash invoice not yet
// confirmed is first confirmed at the tax authority, as "  REG.FURS" of the lists does,
// and printed once that window has closed whatever came of it, so that the invoice
// handed to the customer carries its ZOI and EOR (an unconfirmed one stays for a later
// confirmation).
void afterTransfer(WindowContext& context, const TransferChoice& choice, const TransferResult& result,
                   const Continuation& done)
{
    // A cancelled transfer carries no message, so show() displays nothing for it; the caller still
    // gets its answer.
    if (!result.ok()) {
        result.show(context.window);
        if (done)
            done(Response::Cancelled);
        return;
    }
    platform::showMessage(transfer::kDoneTitle, result.successText(choice.order.mode),
                          platform::MessageIcon::Information, {}, 1, context.window);
    // With the box unticked or no print window installed, the transfer still counts as completed;
    // printing is an extra step that does not change the answer.
    if (!choice.print || !shell::windowProcedure(invoices::kPrintWindow)) {
        if (done)
            done(Response::Completed);
        return;
    }
    // Copied, because the print may run after this function has returned, when the reference to
    // the result need no longer be valid.
    const invoices::InvoiceId invoice = result.invoice;
    // The print's lifetime: held by its continuation until the print has ended.
    auto life = std::make_shared<int>(0);
    WindowContext* ctx = &context;
    auto print = [ctx, invoice, life, done]() {
        invoices::printInvoice(*ctx, invoice, life, [life, done](Response) {
            if (done)
                done(Response::Completed);
        });
    };
    // The stored header decides about the confirmation, not the order: the payment way that counts
    // is the one written on the invoice.
    const auto stored = shell::readAside(*context.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                         [&invoice](platform::data::Record& r) { invoice.setInto(r); });
    // The invoice goes straight to the print if it cannot be read, is not a cash invoice, or
    // already has its EOR.
    if (!stored || stored->text(u"NACINPLACILA") != QStringLiteral("G") ||
        !platform::clipped(stored->text(u"EOR")).isEmpty())
        return print();
    const DayNumber today = platform::today();
    const DayNumber due = stored->day(u"DATUMVALUTE");
    // The last value is the earlier of due date and today: due 10 March on 15 March gives 10
    // March, due 20 March gives 15 March. The total is rounded to two decimals.
    const invoices::FiscalCall call{invoice, static_cast<std::uint16_t>(stored->integer(u"ENOTA")),
                                    invoices::storedInvoiceTotals(context.data(), invoice).gross.rounded(2),
                                    due <= today ? due : today};
    invoices::openRegistracijaRacunaFURS(context, call, std::move(print));
}

// Without a window the transfer runs directly and without progress; with one it runs under the
// progress window. Both ways end in afterTransfer().
void runTransfer(WindowContext& context, const TransferChoice& choice, const Continuation& done)
{
    if (!context.window) {
        afterTransfer(context, choice, transferNote(context.data(), choice.order), done);
        return;
    }
    // Shared by the pass that writes it and the closing step that reads it. It starts as Failed,
    // so a result never filled in is not taken for a success.
    auto result = std::make_shared<TransferResult>();
    WindowContext* ctx = &context;
    // The pass uses the data context of its control, not that of the window, and its own copy of
    // the order. The closing step ignores the pass outcome because the full result, with its
    // message, is in `result`.
    platform::report::runWithProgress(
        context,
        {.procedure = transfer::kProcess, .texts = platform::report::ProgressTexts::process(transfer::kProgressText)},
        [order = choice.order, result](platform::report::PassControl& control) {
            *result = transferNote(control.data(), order, control.steps());
            return platform::report::passOutcome(result->outcome == TransferResult::Outcome::Cancelled, result->ok());
        },
        [ctx, choice, result, done](platform::report::PassOutcome) { afterTransfer(*ctx, choice, *result, done); });
}

}  // namespace

// The entry point: it takes the note from the context values, refuses it or gathers its start, and
// opens the settings window. Each early way out answers Cancelled, so the caller is not left
// waiting.
void NastavZaPrenosvRacune(WindowContext& context, Request, Continuation done)
{
    const auto call = LineFormCall::from(context.values);
    LineFormCall::forget(context.values);  // they hold for one call
    // Holds `done` by reference and may be called only before `done` is moved into the settings
    // window at the end.
    const auto cancelled = [&done] {
        if (done)
            done(Response::Cancelled);
    };
    if (!call)
        return cancelled();
    DataContext& data = context.data();
    // Tested here to spare the user a window that could lead nowhere; the process repeats the
    // tests in its transaction, since the note can change while the window is open.
    if (const auto why = transferRefusal(data, call->note)) {
        platform::showMessage(why->title, why->text, platform::MessageIcon::Warning, {}, 1, context.window);
        return cancelled();
    }
    const auto start =
        TransferStart::of(data, call->note, call->context, shell::globals().DniValuteFirme, platform::today());
    if (!start)
        return cancelled();
    WindowContext* ctx = &context;
    // Nothing is printed after "Prekliči".
    shell::openTransferWindow<TransferSettingsView>(
        context, std::make_shared<TransferSettings>(context, *start),
        [ctx](const TransferChoice& choice, const Continuation& then) { runTransfer(*ctx, choice, then); },
        std::move(done));
}

// Registers both windows under their names. It must run before a caller looks the settings window
// up by name; the picker also has a built-in fallback in proceed().
void installInvoiceTransfer()
{
    shell::installWindowProcedure(transfer::kSettingsWindow, NastavZaPrenosvRacune);
    shell::installWindowProcedure(transfer::kPicker, BrowseRacuniPartnerja);
}

}  // namespace delivery
