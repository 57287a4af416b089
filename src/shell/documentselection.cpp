/*
 * Lets the user settle a document kind and a warehouse before a document list starts. The chosen
 * codes sit in members, while the names and attributes shown for them are read from the current
 * records of SFVRPROM and SFENOTE, so open() has to succeed before stepping, looking up or
 * picking. A code can be typed, stepped to, picked or found by name; a non-zero one ends in a
 * lookup that reloads the matching record and then in a change notice. The stock variant adds its
 * own acceptance test of the kind, and proceed() hands the finished choice to the list and closes
 * the selection.
 */
#include "shell/documentselection.h"

#include <utility>

#include <QApplication>

#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/handover.h"

namespace shell {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;

namespace {

const QString kSalesSection = QStringLiteral("PRODAJAVP");
// The mark by which the kind picker filters (codelists::contextkey::OznakaSfvrpromDokumenta).
const QString& kPickerMark = shell::handover::OznakaSfvrpromDokumenta;

}  // namespace

DocumentSelection::DocumentSelection(platform::ui::WindowContext& context, QString mark,
                                     platform::ui::WindowProcedure kindPicker,
                                     platform::ui::WindowProcedure warehousePicker)
    : kindPicker(std::move(kindPicker)),
      warehousePicker(std::move(warehousePicker)),
      beep([] { QApplication::beep(); }),
      context_(context),
      mark_(std::move(mark))
{
    using platform::data::Value;
    // Turns a looked-up value into a code. Blank or non-numeric text gives 0, which stands for no
    // code here; " 12 " gives 12.
    const auto codeOf = [](const Value& v) {
        return static_cast<std::uint16_t>(platform::data::valueText(v).trimmed().toUInt());
    };
    // The lambdas hold this and read the members when called, so salesType_ may still be empty
    // here: open() sets it later. In picker, this-> is needed because the bare name would mean the
    // constructor parameter, already moved from.
    kindNames_ = {
        .codeField = QStringLiteral("SFVRPROM:VRSTAPROMETA"),
        .nameField = QStringLiteral("SFVRPROM:OPISPROMETA"),
        .codeKey = QStringLiteral("SFVRPROM:PRIMARYKEY"),
        .nameKey = QStringLiteral("SFVRPROM:OPISPROMETAKLJUC"),
        .picker = [this](platform::ui::WindowContext& c, Request request,
                         Continuation done) { this->kindPicker(c, request, std::move(done)); },
        .withinField = QStringLiteral("SFVRPROM:VRSTAPRODAJE"),
        .withinValue = [this] { return Value{salesType_}; },
        // The kinds the kind picker offers.
        .offers = [this](const platform::data::Record& r) {
            return r.text(u"OZNAKADOKUMENTA").trimmed() == mark_ && r.integer(u"NEPOKAZI") == 0;
        },
        .targetGet = [this] { return Value{std::int64_t{kind_}}; },
        .targetSet = [this, codeOf](const Value& v) { kindLookedUp(codeOf(v)); },
    };
    warehouseNames_ = {
        .codeField = QStringLiteral("SFENOTE:ENOTA"),
        .nameField = QStringLiteral("SFENOTE:NAZIV"),
        .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
        .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
        .picker = [this](platform::ui::WindowContext& c, Request request,
                         Continuation done) { this->warehousePicker(c, request, std::move(done)); },
        .targetGet = [this] { return Value{std::int64_t{warehouse_}}; },
        .targetSet = [this, codeOf](const Value& v) { warehouseLookedUp(codeOf(v)); },
    };
}

// An object destroyed while open still closes its files and calls closed; after an earlier close()
// this does nothing.
DocumentSelection::~DocumentSelection() { close(); }

// The comparison is exact, so the caller trims tip first. An unlisted or empty tip returns before,
// which lets a caller passing its current text keep it.
QString DocumentSelection::warehouseTypeText(const QString& tip, const QString& before)
{
    if (tip == u"M")
        return QStringLiteral("PRODAJA NA DROBNO");
    if (tip == u"V")
        return QStringLiteral("VELEPRODAJA");
    if (tip == u"R")
        return QStringLiteral("REPRO MATERIAL");
    if (tip == u"K")
        return QStringLiteral("KONSIGNACIJA");
    return before;
}

// Returns true only with both files open. On false open_ stays unset, so a later close() has
// nothing to undo.
bool DocumentSelection::open()
{
    FileAccess* kinds = context_.data().file(u"SFVRPROM");
    FileAccess* units = context_.data().file(u"SFENOTE");
    if (!kinds || !units || kinds->open() != Status::Ok)
        return false;
    // SFVRPROM is already open at this point and must be released here, since close() acts only
    // once open_ is set.
    if (units->open() != Status::Ok) {
        (void)kinds->close();
        return false;
    }
    open_ = true;
    kindLookup_ = std::make_unique<platform::ui::LookupField>(kindNames_, context_);
    warehouseLookup_ = std::make_unique<platform::ui::LookupField>(warehouseNames_, context_);
    // Non-zero tickets are handed back in close().
    ticket_ = context_.windowOpened([this] { cancel(); });
    salesType_ = context_.settings
                     ? context_.settings->readText(kSalesSection, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"), 1)
                     : QStringLiteral("V");
    // A setting stored as blank gets the same default as a missing one; the sales type is part of
    // the key of every kind lookup below.
    if (salesType_.isEmpty())
        salesType_ = QStringLiteral("V");
    // What the kind picker offers: this sales type's kinds of the window's mark.
    context_.values.insert(contextkey::VrstaProdaje, salesType_);
    context_.values.insert(contextkey::OznakaDokumenta, mark_);
    context_.values.insert(kPickerMark, mark_);
    // Set directly instead of through typeKind(), so kindTaken() is not called for a mere proposal
    // and listeners get one notice after both records are loaded.
    kind_ = proposedOnOpening();
    warehouse_ = globals().OSNOVNAENOTA;
    lookUpKind();
    lookUpWarehouse();
    notify();
    return true;
}

void DocumentSelection::close()
{
    if (!open_)
        return;
    // Cleared before anything else, so a close() called again from windowClosed() or closed
    // returns at once, and a picker answering later leaves the files alone.
    open_ = false;
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    (void)context_.data().file(u"SFVRPROM")->close(Report::Quiet);
    (void)context_.data().file(u"SFENOTE")->close(Report::Quiet);
    // Comes last, when both files are already closed.
    if (closed)
        closed();
}

// Reads the current record, not kind_, so the text is right only after lookUpKind() or while the
// lookup field holds its own text there.
QString DocumentSelection::kindDescription() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"OPISPROMETA");
}

QString DocumentSelection::kindTitle() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"NAZIVDOKUMENTA");
}

QString DocumentSelection::warehouseName() const
{
    return context_.data().file(u"SFENOTE")->record().text(u"NAZIV");
}

void DocumentSelection::notify()
{
    if (changed)
        changed();
}

// Moves to the nearest shown kind of the same sales type and mark. With kinds 10, 20 (hidden) and
// 30 and kind_ at 10, a forward step passes over 20 and takes 30. Returns false when there is none
// in that direction.
bool DocumentSelection::stepKind(bool backward)
{
    FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    kinds.record().clear();
    kinds.record().setText(u"VRSTAPRODAJE", salesType_);
    kinds.record().setText(u"OZNAKADOKUMENTA", mark_);
    kinds.record().setInteger(u"VRSTAPROMETA", kind_);
    std::optional<std::uint16_t> found;
    if (kinds.setPosition(u"SFVRPROM:PRIMARYKEY") == Status::Ok)
        while ((backward ? kinds.previous(Report::Quiet) : kinds.next(Report::Quiet)) == Status::Ok) {
            const auto& r = kinds.record();
            // The first record of another sales type or mark ends the walk; without this a step
            // could land on a kind that the picker does not offer.
            if (r.text(u"VRSTAPRODAJE") != salesType_ || r.text(u"OZNAKADOKUMENTA") != mark_)
                break;
            const auto kind = static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA"));
            // The current code is passed over too, so a step never counts as done without a change
            // of kind.
            if (kind != kind_ && r.integer(u"NEPOKAZI") == 0) {
                found = kind;
                break;
            }
        }
    // The walk has overwritten the record, so both branches reload it. A failed step keeps kind_
    // and sends no notice.
    if (found)
        typeKind(*found);
    else
        lookUpKind();
    return found.has_value();
}

// Works like stepKind(), but over the whole file: there is no group to leave and no hidden flag.
// Records repeating the current code are skipped, so from 5 in 5, 5, 7 a forward step gives 7.
bool DocumentSelection::stepWarehouse(bool backward)
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    units.record().clear();
    units.record().setInteger(u"ENOTA", warehouse_);
    std::optional<std::uint16_t> found;
    if (units.setPosition(u"SFENOTE:ENOTAKLJUC") == Status::Ok)
        while ((backward ? units.previous(Report::Quiet) : units.next(Report::Quiet)) == Status::Ok) {
            const auto unit = static_cast<std::uint16_t>(units.record().integer(u"ENOTA"));
            if (unit != warehouse_) {
                found = unit;
                break;
            }
        }
    if (found)
        typeWarehouse(*found);
    else
        lookUpWarehouse();
    return found.has_value();
}

// Leaves either the record of kind_ or an empty one. kind_ itself is not changed, so an unknown
// typed code stays visible to the caller.
void DocumentSelection::lookUpKind()
{
    FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    kinds.record().clear();
    if (kind_ == 0)
        return;
    kinds.record().setText(u"VRSTAPRODAJE", salesType_);
    kinds.record().setText(u"OZNAKADOKUMENTA", mark_);
    kinds.record().setInteger(u"VRSTAPROMETA", kind_);
    // A hidden kind is not offered, so it is not found either.
    if (kinds.fetch(u"SFVRPROM:PRIMARYKEY", Report::Quiet) != Status::Ok || kinds.record().integer(u"NEPOKAZI") != 0)
        kinds.record().clear();
}

void DocumentSelection::lookUpWarehouse()
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    units.record().clear();
    if (warehouse_ != 0) {
        units.record().setInteger(u"ENOTA", warehouse_);
        if (units.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet) != Status::Ok)
            units.record().clear();
    }
    // Runs for an empty record as well; the old text is passed along so that typeText can fall
    // back on it.
    warehouseType_ = typeText(units.record().text(u"TIP").trimmed(), warehouseType_);
}

void DocumentSelection::kindFocused(Continuation done)
{
    if (!open_) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The picker may answer after this object is gone. The lambda then touches no member, but
    // still calls its own copy of done.
    std::weak_ptr<int> alive = life_;
    kindPicker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && open_) {
            // The picked code is taken from the current record, so it must be read before
            // lookUpKind() clears it. On any other response kind_ stays and the lookup brings its
            // record back.
            if (r == Response::Completed)
                kind_ = static_cast<std::uint16_t>(
                    context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"));
            kindTaken();
            lookUpKind();
            notify();
        }
        if (done)
            done(r);
    });
}

// The code is stored and passed to kindTaken() even if no such kind exists. The notice comes last,
// so listeners see the new record.
void DocumentSelection::typeKind(std::uint16_t code)
{
    kind_ = code;
    kindTaken();
    lookUpKind();
    notify();
}

void DocumentSelection::typeWarehouse(std::uint16_t code)
{
    warehouse_ = code;
    lookUpWarehouse();
    notify();
}

// A code the lookup gives: a found one is read as a typed code is; a blank one (a name
// being looked up, or none found) leaves the code list's buffer to the lookup, which
// holds the text typed there.
void DocumentSelection::kindLookedUp(std::uint16_t code)
{
    if (code != 0) {
        typeKind(code);
        return;
    }
    kind_ = 0;
    kindTaken();
    notify();
}

// Splits as kindLookedUp() does: for 0 no lookup runs, so the record and warehouseType_ stay as
// they are.
void DocumentSelection::warehouseLookedUp(std::uint16_t code)
{
    if (code != 0) {
        typeWarehouse(code);
        return;
    }
    warehouse_ = 0;
    notify();
}

// As in kindFocused(), the code is read before the lookup clears the record, and a response other
// than Completed reloads the previous warehouse.
void DocumentSelection::pickWarehouse(Continuation done)
{
    std::weak_ptr<int> alive = life_;
    warehousePicker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && open_) {
            if (r == Response::Completed)
                warehouse_ = static_cast<std::uint16_t>(context_.data().file(u"SFENOTE")->record().integer(u"ENOTA"));
            lookUpWarehouse();
            notify();
        }
        if (done)
            done(r);
    });
}

QVariantMap DocumentSelection::choice() const
{
    DocumentContext d;
    d.vrstaProdaje = salesType_;
    d.oznakaDokumenta = mark_;
    d.vrstaPrometa = kind_;
    d.enota = warehouse_;
    // Must run before copyInto(), or what the derived class adds would not reach the map.
    completeChoice(d);
    QVariantMap values;
    d.copyInto(values);
    values.insert(contextkey::VRSTAPRODAJEVP, salesType_);
    values.insert(kPickerMark, mark_);
    return values;
}

// While quiet_ is set, neither the beep nor the focus change happens; callers still get their
// refusal result.
void DocumentSelection::refuse(Focus where)
{
    if (quiet_)
        return;
    if (beep)
        beep();
    if (focus)
        focus(where);
}

// The kind is tested first and only one refusal is signalled, so with both unknown the focus goes
// to the kind. An empty result means both are known.
std::optional<DocumentSelection::Focus> DocumentSelection::refuseUnknown()
{
    std::optional<Focus> where;
    if (!kindKnown())
        where = Focus::Kind;
    else if (!warehouseKnown())
        where = Focus::Warehouse;
    if (where)
        refuse(*where);
    return where;
}

// Records whether the refusal was already signalled on focus, for pressAfterFocus() to use.
bool DocumentSelection::proceedFocused()
{
    toldOnFocus_ = false;
    toldOnFocus_ = refuseUnknown().has_value();
    return !toldOnFocus_;
}

void DocumentSelection::pressAfterFocus(const std::function<void()>& press)
{
    // The flag is taken and cleared in one step, so it silences one press only: after a refusal on
    // focus the next press is quiet, and a further press without a new focus signals again.
    quiet_ = std::exchange(toldOnFocus_, false);
    press();
    quiet_ = false;
}

// --- the stock documents' selection ---------------------------------------------------------

StockKindSelection::StockKindSelection(platform::ui::WindowContext& context, StockKindDeclaration declaration,
                                       platform::ui::WindowProcedure kindPicker,
                                       platform::ui::WindowProcedure warehousePicker)
    : DocumentSelection(context, declaration.mark, std::move(kindPicker), std::move(warehousePicker)),
      declaration_(std::move(declaration))
{
}

std::uint16_t StockKindSelection::proposedOnOpening() const
{
    return declaration_.lastKind();
}

// Called for each code taken, including 0 and unknown ones, so declaration_ hears of them all.
void StockKindSelection::kindTaken()
{
    declaration_.remember(kind_);
}

// Tests the current record, not kind_, so an unknown kind is judged as an empty record. Without a
// separate rule for the warehouse, the general one applies there as well.
bool StockKindSelection::kindAccepted(bool atWarehouse) const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    const auto& check =
        atWarehouse && declaration_.acceptedAtWarehouse ? declaration_.acceptedAtWarehouse : declaration_.accepted;
    return check(record.text(u"PROMETNAZALOGO"), static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA")));
}

bool StockKindSelection::warehouseFocused()
{
    return kindChecked(true);
}

bool StockKindSelection::kindChecked(bool atWarehouse)
{
    if (kindAccepted(atWarehouse))
        return true;
    // The message was already given on focus; the result is still a refusal.
    if (quiet())
        return false;
    platform::showMessage(declaration_.wrongKindTitle, declaration_.wrongKindText, declaration_.wrongKindIcon, {}, 1,
                          context_.window);
    if (focus)
        focus(Focus::Kind);
    return false;
}

void StockKindSelection::completeChoice(DocumentContext& context) const
{
    context.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
}

// blankKindFirst decides what an unknown kind meets first: a plain refusal, or the kind check with
// its message. The && stops at the first failure, so the user is told once.
bool StockKindSelection::proceedFocused()
{
    toldOnFocus_ = false;
    bool passed = true;
    if (declaration_.blankKindFirst && !kindKnown()) {
        refuse(Focus::Kind);
        passed = false;
    } else {
        passed = kindChecked(false) && !refuseUnknown();
    }
    toldOnFocus_ = !passed;
    return passed;
}

// Repeats the checks of proceedFocused() in the same order and names the one that failed. Nothing
// is started or closed on a refusal.
StockKindSelection::Outcome StockKindSelection::proceed()
{
    if (declaration_.blankKindFirst && !kindKnown()) {
        refuse(Focus::Kind);
        return Outcome::UnknownKind;
    }
    if (!kindChecked(false))
        return Outcome::WrongKind;
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    declaration_.remember(kind_);
    // choice() reads PROMETNAZALOGO from the current record, so it has to be built before close()
    // releases the file.
    declaration_.startList(choice());
    close();
    return Outcome::Started;
}

}  // namespace shell
