/*
 * Turns the ordering proposals in NAROC into one supplier order: a DOKUMENT header and a DOKPROME
 * line for each row with a quantity above 0, written in a single transaction.
 * ProposalTransferWindow holds the choices and looks up their names; ProposalTransferView shows
 * them, passes edits on and redraws through the `changed` callback. Control runs from the view's
 * button through proceed(), runProposalTransfer() and transferProposals() to
 * proposalsInTransaction(). The outcome comes back as a ProposalTransferResult, whose text is
 * shown if there is one. The last accepted choices are kept for the next window.
 */
#include "orders/proposaltransfer.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "orders/orderrules.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/datefield.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/list.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "shell/transferwindow.h"

namespace orders {

using namespace platform::ui;
using platform::DayNumber;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Narrows the lookup of a kind to the order mark, so the same number under another mark does not
// count. An empty result is what setKind(), open() and transferProposals() take as an unknown
// kind.
std::optional<Record> orderKind(DataContext& data, const QString& sales, std::uint16_t kind)
{
    return shell::transferKind(data, sales, proposaltransfer::kOrderMark, kind);
}

std::optional<Record> readCode(DataContext& data, const char16_t* file, const char16_t* key, const char16_t* field,
                               std::int64_t code)
{
    // 0 stands for nothing chosen, so no record is looked for. Callers get the same empty result
    // as for a code without a record and need no test of their own.
    if (code == 0)
        return std::nullopt;
    return shell::readAside(*data.file(QStringView(file)), QStringView(key),
                            [&](Record& r) { r.setInteger(QStringView(field), code); });
}

// What the last use of the window chose.
ProposalTransfer& keptChoices()
{
    // One copy shared by the windows of this program run: proceed() writes it, open() starts from
    // it. It lives in memory, so after a restart the window begins with a default
    // ProposalTransfer.
    static ProposalTransfer kept;
    return kept;
}

}  // namespace

// Proposes the number after the highest one used for this sales type, warehouse, mark and kind.
// With 57 as the last it gives 58, with no document yet 0 + 1 = 1, and 1 as well when the file
// cannot be opened. It reserves nothing: another station may take the number meanwhile, which is
// why the transfer looks again inside its transaction.
std::int32_t proposedDocumentNumber(DataContext& data, const QString& vrstaProdaje, std::uint16_t enota,
                                    const QString& mark, std::uint16_t kind)
{
    FileAccess& f = *data.file(u"ADOKUMENT");
    // A file that was open before the call stays open; one opened here is closed again at the end.
    const bool opened = !f.isOpen();
    if (opened && f.open(Report::Quiet) != Status::Ok)
        return 1;
    // The record buffer is shared with other users of this file. Its content is put aside before
    // clear() and put back after the read, so a caller in the middle of a document does not lose
    // it.
    const auto saved = f.saveBuffer();
    std::int32_t last = 0;
    f.record().clear();
    f.record().setText(u"VRSTAPRODAJE", vrstaProdaje);
    f.record().setInteger(u"ENOTA", enota);
    f.record().setText(u"OZNAKADOKUMENTA", mark);
    f.record().setInteger(u"VRSTAPROMETA", kind);
    // The range covers the first four parts of the key, the ones just filled in, and leaves the
    // number open. Stepping back from its end therefore lands on the highest number. An empty
    // range fails the read and leaves `last` at 0.
    if (f.setRange(u"ADOKUMENT:ENOTASTEVILKAKLJUC", 4) == Status::Ok && f.previous(Report::Quiet) == Status::Ok)
        last = std::int32_t(f.record().integer(u"STEVILKADOKUMENTA"));
    f.restoreBuffer(saved);
    if (opened)
        (void)f.close(Report::Quiet);
    return last + 1;
}

void ProposalTransferResult::show(QWidget* window) const
{
    // An empty text shows no box. That is so after a successful transfer, and when the file layer
    // has already told the user why a file did not open.
    if (!text.isEmpty())
        (void)platform::showMessage(title, text, platform::MessageIcon::Exclamation, {}, 1, window);
}

namespace {

// Builds a result that is not a success. Failed is the default; refusals and a cancelled run pass
// their own outcome, and callers may replace the title afterwards.
ProposalTransferResult proposalFailure(
    const QString& text, ProposalTransferResult::Outcome outcome = ProposalTransferResult::Outcome::Failed)
{
    ProposalTransferResult r;
    r.outcome = outcome;
    r.title = proposaltransfer::kErrorTitle;
    r.text = text;
    return r;
}

// Writes the header and the lines, and expects the files to be open and a transaction to be
// running. It neither commits nor rolls back: a return with another outcome than Transferred
// leaves that to transferProposals(), which is why the failure texts can say that nothing was
// written.
ProposalTransferResult proposalsInTransaction(DataContext& data, const ProposalTransfer& c, const QString& sign,
                                              const ProposalProgress& progress)
{
    FileAccess& header = *data.file(u"DOKUMENT");
    FileAccess& lines = *data.file(u"DOKPROME");
    FileAccess& rows = *data.file(u"NAROC");
    Record& h = header.record();
    // The number shown, checked inside the transaction that takes it.
    h.clear();
    h.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
    h.setInteger(u"ENOTA", c.enota);
    h.setText(u"OZNAKADOKUMENTA", proposaltransfer::kOrderMark);
    h.setInteger(u"VRSTAPROMETA", c.kind);
    h.setInteger(u"STEVILKADOKUMENTA", c.number);
    // Here NotFound is the good answer: the number is free. Ok means that the order exists and is
    // refused; another status is a read error and must not be taken for a free number.
    const Status exists = header.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
    if (exists == Status::Ok)
        return proposalFailure(proposaltransfer::kExists, ProposalTransferResult::Outcome::Refused);
    if (exists != Status::NotFound)
        return proposalFailure(proposaltransfer::kHeaderFailed + QStringLiteral("|| ") +
                               codeAndText(header.lastError()) + proposaltransfer::kNothingWritten);
    // Read before the header is filled. Without a partner, or with a code that has no record, the
    // header gets the status "D" below.
    const auto partner = readCode(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", c.partner);
    // Cleared again, because the check above used this same buffer for its key.
    h.clear();
    h.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
    h.setInteger(u"ENOTA", c.enota);
    h.setText(u"OZNAKADOKUMENTA", proposaltransfer::kOrderMark);
    h.setInteger(u"VRSTAPROMETA", c.kind);
    h.setInteger(u"STEVILKADOKUMENTA", 0);
    h.setInteger(u"DATUMDOKUMENTA", c.date);
    h.setInteger(u"PARTNER", c.partner);
    h.setText(u"STATUSPARTNERJA", partner ? partner->text(u"DDV") : QStringLiteral("D"));
    h.setInteger(u"REFERENT", c.referent);
    h.setText(u"NACINDODELJEVANJASTEVILK", QString(shell::globals().Stevilcenje).left(20));
    // The year comes from today and not from the order's date, so the two can differ around the
    // turn of the year.
    h.setText(u"LETONALOGA", QString::number(platform::yearOf(platform::today())));
    h.setInteger(u"URAZAPISA", platform::clockNow());
    // The layer gives the record its identifier (and a number, which the one shown
    // replaces: it was free a moment ago in this same transaction).
    if (header.insert(Report::Quiet) != Status::Ok)
        return proposalFailure(proposaltransfer::kHeaderFailed + QStringLiteral("|| ") +
                               codeAndText(header.lastError()) + proposaltransfer::kNothingWritten);
    // A number of 0 shown keeps the one the layer gave; the lines take the header's.
    if (c.number != 0 && h.integer(u"STEVILKADOKUMENTA") != c.number) {
        // If the window showed 12 and the insert gave 14, the header is changed to 12. If the
        // window held 0, the 14 stays.
        h.setInteger(u"STEVILKADOKUMENTA", c.number);
        if (header.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
            return proposalFailure(proposaltransfer::kHeaderFailed + QStringLiteral("|| ") +
                                   codeAndText(header.lastError()) + proposaltransfer::kNothingWritten);
    }

    const std::int64_t number = h.integer(u"STEVILKADOKUMENTA");
    // The rows are copied into memory before the first line is written. This gives the total for
    // the progress, and the loop no longer depends on the position or the buffer of NAROC.
    std::vector<Record> read;
    rows.record().clear();
    if (rows.setToStart(u"NAROC:PO_SIFRI") == Status::Ok)
        while (rows.next(Report::Quiet) == Status::Ok)
            read.push_back(rows.record());
    ProposalTransferResult result;
    const int total = int(read.size());
    int done = 0;
    for (const Record& row : read) {
        // Counts the rows looked at, including those without a line, so that the progress reaches
        // the total.
        ++done;
        // Rows with 0 or a negative quantity give no line.
        if (row.decimal(u"ZANAROCITI") > Decimal()) {
            const QString ean = row.text(u"EAN");
            // A row whose EAN has no product still becomes a line, with its EAN and quantity; the
            // name, unit, prices and tax are filled in only when the product was found.
            const auto product = shell::readAside(*data.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                                  [&ean](Record& p) { p.setText(u"EAN", ean); });
            Record& l = lines.record();
            l.clear();  // each line from a cleared record
            l.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
            l.setInteger(u"ENOTA", c.enota);
            l.setText(u"OZNAKADOKUMENTA", proposaltransfer::kOrderMark);
            l.setInteger(u"VRSTAPROMETA", c.kind);
            l.setInteger(u"STEVILKADOKUMENTA", number);
            l.setInteger(u"POSTAVKADOKUMENTA", 0);
            l.setInteger(u"DATUMDOKUMENTA", c.date);
            l.setText(u"EAN", ean);
            l.setDecimal(u"KOLICINA", row.decimal(u"ZANAROCITI"));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            if (product) {
                const auto unit =
                    readCode(data, u"SFEM", u"SFEM:SIFRAKLJUC", u"SIFRAEM", product->integer(u"MERSKAENOTA"));
                // The tax rate is read through the product's tax code. A code without a record
                // gives a rate of 0, while the code itself is still written to the line.
                const auto vat = shell::readAside(*data.file(u"SFDDV"), u"SFDDV:SIFRADDVKLJUC", [&](Record& r) {
                    r.setInteger(u"SIFRADDV", product->integer(u"DAVEK"));
                });
                l.setText(u"NAZIV", product->text(u"NAZIV"));
                l.setText(u"NAZIVEM", unit ? unit->text(u"NAZIVEM") : QString());
                // The price goes into the purchase price only: NABCENASTROSKI holds a
                // line's costs, which the order list adds to the line's value, so the same
                // price there would count it twice in the order's "Skupaj :".
                l.setDecimal(u"NABAVNACENA", product->decimal(u"CENABREZDDV"));
                l.setDecimal(u"PRODAJNACENABREZDDV", product->decimal(u"CENABREZDDV"));
                l.setDecimal(u"PRODAJNACENAZDDV", product->decimal(u"CENAZDDV"));
                l.setInteger(u"SIFRADDV", product->integer(u"DAVEK"));
                l.setDecimal(u"STOPNJADDV", vat ? vat->decimal(u"STOPNJADDV") : Decimal());
                // Replaces the "B" set above: a product of type "B" keeps it, a product of another
                // type gets "S".
                l.setText(u"BLAGOALISTORITEV",
                          product->text(u"VRSTAIZDELKA") == u"B" ? QStringLiteral("B") : QStringLiteral("S"));
                l.setText(u"PROMETNAZALOGO", sign);
            }
            l.setInteger(u"URAZAPISA", platform::clockNow());
            // One line that cannot be written ends the whole transfer. The message names the EAN
            // so that the user can find the row.
            if (lines.insert(Report::Quiet) != Status::Ok)
                return proposalFailure(proposaltransfer::kLineFailed + QStringLiteral("|| ") + ean.trimmed() +
                                       QStringLiteral(": ") + codeAndText(lines.lastError()) +
                                       proposaltransfer::kNothingWritten);
            ++result.lines;
        }
        // Asked after the row has been dealt with. A false answer gives the outcome Cancelled, and
        // the caller then rolls back the header and the lines inserted up to here. Without a
        // callback the run cannot be cancelled.
        if (progress && !progress(done, total, row.text(u"KATALOG"))) {
            ProposalTransferResult r = proposalFailure(proposaltransfer::kCancelled + proposaltransfer::kNothingWritten,
                                                       ProposalTransferResult::Outcome::Cancelled);
            r.title = QStringLiteral(" OBVESTILO");
            return r;
        }
    }
    // Set at the very end, so that the early returns above cannot be mistaken for a finished
    // transfer.
    result.outcome = ProposalTransferResult::Outcome::Transferred;
    return result;
}

}  // namespace

// Checks the choices, opens the files, runs the work in one transaction and closes the files
// again. It needs no window, so it can be called directly; messages are left to the caller through
// the result, apart from what the file layer shows on a failed open.
ProposalTransferResult transferProposals(DataContext& data, const ProposalTransfer& c, const ProposalProgress& progress)
{
    const auto kind = orderKind(data, c.vrstaProdaje, c.kind);
    // Tested before a file is opened here. A number of 0 is allowed and leaves the numbering to
    // the data layer; a negative one, such as -5 typed in the window, is refused.
    if (!kind || c.enota == 0 || c.number < 0) {
        ProposalTransferResult r =
            proposalFailure(proposaltransfer::kMissing, ProposalTransferResult::Outcome::Refused);
        r.title = proposaltransfer::kMissingTitle;
        return r;
    }
    std::vector<FileAccess*> opened;
    // Goes by what has really been opened: if the fourth file fails, the three before it are
    // closed and the rest are left alone.
    const auto closeAll = [&opened] {
        for (FileAccess* f : opened)
            (void)f->close(Report::Quiet);
    };
    // The seven files the transfer reads or writes. A file that proposalsInTransaction() comes to
    // use has to be added here, as it does not open files itself.
    for (const char16_t* label : {u"DOKUMENT", u"DOKPROME", u"NAROC", u"ARTIKLI", u"SFEM", u"SFDDV", u"SFPARTN"}) {
        FileAccess* f = data.file(QStringView(label));
        if (!f || f->open() != Status::Ok) {
            closeAll();
            return proposalFailure({});  // the layer said why
        }
        opened.push_back(f);
    }
    ProposalTransferResult result;
    {
        // The inner block ends the transaction before closeAll() runs; the files must still be
        // open while it commits or rolls back.
        DataContext::Transaction tx(data);
        if (!tx.ok()) {
            result = proposalFailure(proposaltransfer::kHeaderFailed + QStringLiteral("|| ") +
                                     codeAndText(tx.error()) + proposaltransfer::kNothingWritten);
        } else {
            result = proposalsInTransaction(data, c, kind->text(u"PROMETNAZALOGO").trimmed(), progress);
            // The commit can fail as well, and its error then replaces the successful result. A
            // result that is not ok, be it a failure, a refusal or a cancel, is rolled back
            // instead, which removes the header together with its lines.
            if (result.ok() && !tx.commit())
                result = proposalFailure(proposaltransfer::kHeaderFailed + QStringLiteral("|| ") +
                                         codeAndText(tx.error()) + proposaltransfer::kNothingWritten);
            else if (!result.ok())
                tx.rollback();
        }
    }
    closeAll();
    // The lines counted before a failure were rolled back, so the result must not report them.
    if (!result.ok())
        result.lines = 0;
    return result;
}

// --- the window without widgets ----------------------------------------------------------------

ProposalTransferWindow::ProposalTransferWindow(WindowContext& context) : context_(context)
{
    using platform::data::Value;
    // Turns the code of a record found into a number; a blank or unreadable one becomes 0, which
    // the setters treat as nothing chosen.
    const auto codeOf = [](const Value& v) { return platform::data::valueText(v).trimmed().toLongLong(); };
    // The order of the entries has to follow the values of Named, because lookupOf() uses the
    // field as an index: warehouse, kind, author, partner. The code goes back through the setters,
    // so a name found by typing has the same effects as a code typed or picked. The kind is the
    // one entry with limits: it is searched within the sales type, and only kinds with the order
    // mark are offered.
    namedBy_ = {
        {.codeField = QStringLiteral("SFENOTE:ENOTA"),
         .nameField = QStringLiteral("SFENOTE:NAZIV"),
         .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
         .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
         .targetGet = [this] { return Value{std::int64_t{choices_.enota}}; },
         .targetSet = [this, codeOf](const Value& v) { setWarehouse(std::uint16_t(codeOf(v))); }},
        {.codeField = QStringLiteral("SFVRPROM:VRSTAPROMETA"),
         .nameField = QStringLiteral("SFVRPROM:OPISPROMETA"),
         .codeKey = QStringLiteral("SFVRPROM:PRIMARYKEY"),
         .nameKey = QStringLiteral("SFVRPROM:OPISPROMETAKLJUC"),
         .withinField = QStringLiteral("SFVRPROM:VRSTAPRODAJE"),
         .withinValue = [this] { return Value{choices_.vrstaProdaje}; },
         .offers =
             [](const Record& kind) {
                 return platform::clipped(kind.text(u"OZNAKADOKUMENTA")) == proposaltransfer::kOrderMark;
             },
         .targetGet = [this] { return Value{std::int64_t{choices_.kind}}; },
         .targetSet = [this, codeOf](const Value& v) { setKind(std::uint16_t(codeOf(v))); }},
        {.codeField = QStringLiteral("SFPRODAJ:SIFRA"),
         .nameField = QStringLiteral("SFPRODAJ:IME"),
         .codeKey = QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
         .nameKey = QStringLiteral("SFPRODAJ:IMEKLJUC"),
         .targetGet = [this] { return Value{std::int64_t{choices_.referent}}; },
         .targetSet = [this, codeOf](const Value& v) { setAuthor(std::uint16_t(codeOf(v))); }},
        {.codeField = QStringLiteral("SFPARTN:SIFRA"),
         .nameField = QStringLiteral("SFPARTN:NAZIV"),
         .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
         .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
         .targetGet = [this] { return Value{std::int64_t{choices_.partner}}; },
         .targetSet = [this, codeOf](const Value& v) { setPartner(std::uint32_t(codeOf(v))); }},
    };
    // One empty slot for each entry above; lookupOf() fills it when the field is first used.
    lookups_.resize(namedBy_.size());
}

LookupField& ProposalTransferWindow::lookupOf(Named field)
{
    auto& lookup = lookups_[std::size_t(field)];
    if (!lookup)
        lookup = std::make_unique<LookupField>(namedBy_[std::size_t(field)], context_);
    return *lookup;
}

// Looks up a typed name. One match or none settles it at once, and `done` is told Response::None.
// With several matches the field's picker opens and `done` runs when that is finished; the return
// value is Several in that case, before the user has chosen.
TypedName ProposalTransferWindow::typeName(Named field, const QString& text, Continuation done)
{
    const TypedName typed = lookupOf(field).lookUpName(text);
    if (typed != TypedName::Several) {
        if (done)
            done(Response::None);
        return typed;
    }
    // The picker opens on the first, which the code list's buffer holds.
    context_.values.insert(kPickerOpensOnCallersRecord, true);
    // Wraps the caller's continuation so that the flag set above is gone before the caller goes
    // on; left behind, it would affect the next picker opened. The lambda holds the context and
    // not `this`, since the window may be closed while the picker is up.
    done = [context = &context_, done = std::move(done)](Response r) {
        context->values.remove(kPickerOpensOnCallersRecord);  // a picker that is no list left it
        if (done)
            done(r);
    };
    switch (field) {
    case Named::Warehouse: pickWarehouse(std::move(done)); break;
    case Named::Kind: pickKind(std::move(done)); break;
    case Named::Author: pickAuthor(std::move(done)); break;
    case Named::Partner: pickPartner(std::move(done)); break;
    }
    return typed;
}

// Moves to the next or previous name in the code list. The lookup is first set to the code now
// chosen, which may have been typed or picked since the last step; otherwise the step would start
// from an older record.
bool ProposalTransferWindow::stepName(Named field, bool down)
{
    LookupField& lookup = lookupOf(field);
    lookup.targetAccepted();  // from the record of the code shown
    return down ? lookup.stepNext() : lookup.stepPrevious();
}

ProposalTransferWindow::~ProposalTransferWindow()
{
    // Puts back the mark that open() replaced, so pickers opened elsewhere filter as before. An
    // invalid value means there was none, and then the entry is removed instead of being left
    // blank.
    if (markBefore_.isValid())
        context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, markBefore_);
    else
        context_.values.remove(codelists::contextkey::OznakaSfvrpromDokumenta);
}

void ProposalTransferWindow::open()
{
    const shell::Globals& g = shell::globals();
    // Starts from the last accepted choices. The warehouse and the date are replaced further down
    // by the main warehouse and today; the kind, author, partner and number stay.
    choices_ = keptChoices();
    if (choices_.vrstaProdaje.isEmpty())
        choices_.vrstaProdaje =
            QString(g.VrstaProdaje).trimmed().isEmpty() ? QStringLiteral("V") : QString(g.VrstaProdaje);
    // The kind picker offers the order kinds of this window's sales type.
    markBefore_ = context_.values.value(codelists::contextkey::OznakaSfvrpromDokumenta);
    context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, proposaltransfer::kOrderMark);
    context_.values.insert(shell::contextkey::VrstaProdaje, choices_.vrstaProdaje);
    setWarehouse(g.OSNOVNAENOTA);
    choices_.date = platform::today();
    // The setters are given the kept codes again in order to read the names that belong to them.
    setAuthor(choices_.referent);
    setPartner(choices_.partner);
    // Read here and not through setKind(), which would also propose a new document number in place
    // of the kept one.
    const auto kind = orderKind(context_.data(), choices_.vrstaProdaje, choices_.kind);
    kindDescription_ = kind ? platform::clipped(kind->text(u"OPISPROMETA")) : QString();
    documentName_ = kind ? platform::clipped(kind->text(u"NAZIVDOKUMENTA")) : QString();
    notify();
}

void ProposalTransferWindow::notify()
{
    // The callback is optional, so the window can be used without a view.
    if (changed)
        changed();
}

// The code is kept even if it has no record; the name is then empty, and that is what missing()
// looks at. The other setters treat their codes in the same way.
void ProposalTransferWindow::setWarehouse(std::uint16_t code)
{
    choices_.enota = code;
    const auto unit = readCode(context_.data(), u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", code);
    warehouseName_ = unit ? platform::clipped(unit->text(u"NAZIV")) : QString();
    warehouseType_ = unit ? codelists::warehouseTypeInFull(unit->text(u"TIP").trimmed()) : QString();
    notify();
}

void ProposalTransferWindow::setKind(std::uint16_t code)
{
    choices_.kind = code;
    const auto kind = orderKind(context_.data(), choices_.vrstaProdaje, code);
    kindDescription_ = kind ? platform::clipped(kind->text(u"OPISPROMETA")) : QString();
    documentName_ = kind ? platform::clipped(kind->text(u"NAZIVDOKUMENTA")) : QString();
    // Proposed for the warehouse and the sales type that are set at this moment, and it replaces a
    // number typed earlier. Callers that want to keep the number must not come through here.
    choices_.number = proposedDocumentNumber(context_.data(), choices_.vrstaProdaje, choices_.enota,
                                             proposaltransfer::kOrderMark, code);
    lineNumber_ = 1;
    notify();
}

void ProposalTransferWindow::setAuthor(std::uint16_t code)
{
    choices_.referent = code;
    const auto rep = readCode(context_.data(), u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", code);
    authorName_ = rep ? platform::clipped(rep->text(u"IME")) : QString();
    notify();
}

void ProposalTransferWindow::setPartner(std::uint32_t code)
{
    choices_.partner = code;
    const auto p = readCode(context_.data(), u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", code);
    partnerName_ = p ? platform::clipped(p->text(u"NAZIV")) : QString();
    notify();
}

// Opens a picker and hands its choice over. `take` reads the chosen record from the code list's
// buffer, so it has to run straight from the picker's answer, before something else moves that
// buffer.
void ProposalTransferWindow::pick(const QString& name, WindowProcedure built, const std::function<void()>& take,
                                  Continuation done)
{
    // The picker installed under its name, else the one its part builds.
    const WindowProcedure picker = shell::windowProcedureOr(name, std::move(built));
    // A token for the life of this window. `take` holds `this`, and the picker may answer after
    // the window is gone; the expired token then keeps it from running.
    std::weak_ptr<int> alive = life_;
    picker(context_, Request::Select, [alive, take, done = std::move(done)](Response r) {
        if (!alive.expired() && r == Response::Completed)
            take();
        // Runs whatever the answer was, even if the window no longer exists, so a continuation
        // passed in must not rely on the window.
        if (done)
            done(r);
    });
}

void ProposalTransferWindow::pickWarehouse(Continuation done)
{
    pick(
        QStringLiteral("BrowseSFENOTE"), codelists::BrowseSFENOTE,
        [this] { setWarehouse(std::uint16_t(context_.data().file(u"SFENOTE")->record().integer(u"ENOTA"))); },
        std::move(done));
}

void ProposalTransferWindow::pickKind(Continuation done)
{
    pick(
        QStringLiteral("IzborVRPROMEFilter"), codelists::IzborVRPROMEFilter,
        [this] { setKind(std::uint16_t(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"))); },
        std::move(done));
}

void ProposalTransferWindow::pickAuthor(Continuation done)
{
    pick(
        QStringLiteral("BrowseSFPRODAJ"), codelists::BrowseSFPRODAJ,
        [this] { setAuthor(std::uint16_t(context_.data().file(u"SFPRODAJ")->record().integer(u"SIFRA"))); },
        std::move(done));
}

void ProposalTransferWindow::pickPartner(Continuation done)
{
    pick(
        QStringLiteral("BrowseSFPARTN"), partners::BrowseSFPARTN,
        [this] { setPartner(std::uint32_t(context_.data().file(u"SFPARTN")->record().integer(u"SIFRA"))); },
        std::move(done));
}

// Goes by the names and not by the codes: a code typed without a record leaves its name empty and
// so counts as missing too. If both are missing, the warehouse is reported first. Author and
// partner may stay empty.
std::optional<ProposalTransferWindow::Named> ProposalTransferWindow::missing() const
{
    if (warehouseName_.isEmpty())
        return Named::Warehouse;
    if (kindDescription_.isEmpty())
        return Named::Kind;
    return std::nullopt;
}

std::optional<ProposalTransfer> ProposalTransferWindow::proceed()
{
    if (missing()) {
        QApplication::beep();
        return std::nullopt;
    }
    // Kept as soon as the check is passed, before the transfer runs, so the choices are there
    // again even after a failed or cancelled run.
    keptChoices() = choices_;
    return choices_;
}

// --- the run and the window -----------------------------------------------------------------

void runProposalTransfer(WindowContext& context, const ProposalTransfer& choices,
                         std::function<void(const ProposalTransferResult&)> done)
{
    // Without a window the transfer runs right here, with no progress and no way to cancel, and
    // `done` is called before the function returns.
    if (!context.window) {
        const ProposalTransferResult r = transferProposals(context.data(), choices);
        r.show(nullptr);
        if (done)
            done(r);
        return;
    }
    // Shared by the two callbacks below: the pass fills it and the finish reads it, and either may
    // run after this function has returned.
    auto result = std::make_shared<ProposalTransferResult>();
    // Becomes null if the window is closed during the run; the message is then shown without a
    // parent.
    QPointer<QWidget> window = context.window;
    platform::report::runWithProgress(
        context,
        {.procedure = proposaltransfer::kProcessProcedure,
         .texts = platform::report::ProgressTexts::process(proposaltransfer::kProgressPrompt)},
        [choices, result](platform::report::PassControl& control) {
            *result =
                transferProposals(control.data(), choices, [&control](int n, int total, const QString& catalogue) {
                    // Shows the catalogue mark of the row, cut to 15 characters. step() then
                    // passes the count on, and its answer decides in proposalsInTransaction()
                    // whether the run goes on.
                    control.setUserText(proposaltransfer::kProgressPrompt + QStringLiteral(" ") +
                                        platform::clipped(catalogue).left(15));
                    return control.step(n, total);
                });
            // Translates the result for the progress window: cancelled is kept apart from failed,
            // though both leave the order unwritten.
            return platform::report::passOutcome(result->outcome == ProposalTransferResult::Outcome::Cancelled,
                                                 result->ok());
        },
        [window, result, done](platform::report::PassOutcome) {
            result->show(window);
            if (done)
                done(*result);
        });
}

namespace {

// The window of ProposalTransferWindow: the content of its own MDI child.
class ProposalTransferView : public QWidget {
public:
    ProposalTransferView(WindowContext& context, QWidget* parent = nullptr)
        : QWidget(parent), context_(context), window_(std::make_shared<ProposalTransferWindow>(context))
    {
        // Set only if the context has no window yet, so that messages and the progress get this
        // view as their parent.
        if (!context.window)
            context.window = this;
        setWindowTitle(proposaltransfer::kTitle);
        auto* grid = new QGridLayout(this);
        int row = 0;
        // `width` is the number of characters allowed, and the pixels follow from it: 3 gives 3 ×
        // 12 + 16 = 52. The limit also keeps the numbers within their types: 3 digits reach 999
        // and fit 16 bits, 8 digits reach 99999999 and fit 32 bits.
        auto codeEdit = [this](int width) {
            auto* e = new QLineEdit(this);
            e->setMaxLength(width);
            e->setMaximumWidth(width * 12 + 16);
            return e;
        };
        auto button = [this](const std::function<void()>& action) {
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            return b;
        };
        const auto prompt = [this, grid](const QString& text, int at) {
            grid->addWidget(new QLabel(text, this), at, 0);
        };
        prompt(QStringLiteral("Skladišče:"), row);
        warehouse_ = codeEdit(3);
        warehouse_->setObjectName(shell::handover::EnotaVnos);
        warehouse_->setToolTip(QStringLiteral("Šifra skladišča, v katerem so izdelki"));
        warehouseName_ = nameEdit(QStringLiteral("SFENOTE:NAZIV"), 60, Named::Warehouse);
        grid->addWidget(warehouse_, row, 1);
        grid->addWidget(button([this] { window_->pickWarehouse(); }), row, 2);
        grid->addWidget(warehouseName_, row++, 3);
        prompt(QStringLiteral("Tip skladišča:"), row);
        warehouseType_ = displayField(this, 20);
        grid->addWidget(warehouseType_, row++, 1, 1, 3);
        prompt(QStringLiteral("Vrsta prometa:"), row);
        kind_ = codeEdit(2);
        kind_->setObjectName(shell::handover::VrstaPrometa);
        kind_->setToolTip(QStringLiteral("Vrsta prometa - transakcije v trgovini"));
        kindName_ = nameEdit(QStringLiteral("SFVRPROM:OPISPROMETA"), 40, Named::Kind);
        grid->addWidget(kind_, row, 1);
        grid->addWidget(button([this] { window_->pickKind(); }), row, 2);
        grid->addWidget(kindName_, row++, 3);
        prompt(QStringLiteral("Naziv dokumenta:"), row);
        documentName_ = displayField(this, 40);
        grid->addWidget(documentName_, row++, 1, 1, 3);
        prompt(QStringLiteral("Referent"), row);
        author_ = codeEdit(3);
        author_->setObjectName(QStringLiteral("GLO:SIFRAPRODAJALCA"));
        author_->setToolTip(QStringLiteral("Šifra prodajalca"));
        authorName_ = nameEdit(QStringLiteral("SFPRODAJ:IME"), 20, Named::Author);
        grid->addWidget(author_, row, 1);
        grid->addWidget(button([this] { window_->pickAuthor(); }), row, 2);
        grid->addWidget(authorName_, row++, 3);
        prompt(QStringLiteral("Datum:"), row);
        date_ = new QLineEdit(this);
        date_->setObjectName(shell::handover::DATUMRACUNA);
        date_->setMaxLength(10);
        grid->addWidget(date_, row, 1);
        // F6 in the date and its button open the calendar pop-up; a date chosen is taken
        // as if typed.
        QToolButton* calendar = DateField::makeButton(this);
        DateField::attach(*date_, shell::transferDatePicture(), calendar);
        grid->addWidget(calendar, row++, 2);
        prompt(QStringLiteral("Poslovni partner:"), row);
        partner_ = codeEdit(8);
        partner_->setObjectName(shell::handover::SifraStranke);
        partner_->setToolTip(QStringLiteral("Šifra poslovnega partnerja"));
        partnerName_ = nameEdit(QStringLiteral("SFPARTN:NAZIV"), 20, Named::Partner);
        grid->addWidget(partner_, row, 1);
        grid->addWidget(button([this] { window_->pickPartner(); }), row, 2);
        grid->addWidget(partnerName_, row++, 3);
        prompt(QStringLiteral("Številka dokumenta:"), row);
        number_ = codeEdit(8);
        number_->setObjectName(shell::handover::StevilkaDokumenta);
        number_->setToolTip(QStringLiteral("Številka dokumenta - nabave, račun"));
        grid->addWidget(number_, row++, 1);
        prompt(QStringLiteral("Zap.št.postavke:"), row);
        line_ = displayField(this, 6, {.tip = QStringLiteral("Zaporedna št. postavke na dokumentu")});
        grid->addWidget(line_, row++, 1);
        // The name fields are not in this list: nameEdit() connects them itself, because they go
        // through a lookup by name.
        for (QLineEdit* e : {warehouse_, kind_, author_, date_, partner_, number_})
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                // editingFinished comes on Enter and again when the field is left, also when
                // nothing was typed. The flag lets one edit through once; it is cleared before
                // take(), which may move on to other fields. Texts set by refresh() do not raise
                // it.
                if (e->isModified()) {
                    e->setModified(false);
                    take(e);
                }
            });
        auto* buttons = new QHBoxLayout;
        auto* proceed = new QPushButton(QStringLiteral("Prenesi [F7]"), this);
        proceed->setShortcut(QKeySequence(Qt::Key_F7));
        auto* cancel = new QPushButton(QStringLiteral("Prekliči - izhod"), this);
        buttons->addStretch(1);
        buttons->addWidget(proceed);
        buttons->addWidget(cancel);
        grid->addLayout(buttons, row, 0, 1, 4);
        // "Prenesi [F7]" checks the warehouse and the kind as the user arrives on it and as
        // it is pressed: one missing beeps and takes the focus.
        platform::ui::ButtonArrival::attach(
            *proceed,
            [this](platform::ui::ButtonArrival::Moment) {
                take();
                const auto field = window_->missing();
                if (!field)
                    return true;
                QApplication::beep();
                (*field == Named::Warehouse ? warehouseName_ : kindName_)->setFocus(Qt::OtherFocusReason);
                return false;
            },
            [this] {
                // proceed() checks once more and stores the choices. It gives nothing when
                // something is missing, and then no transfer starts.
                const auto choices = window_->proceed();
                if (!choices)
                    return;
                // The view may be gone by the time the run ends, hence the QPointer. The outcome
                // is not looked at: the window closes after a failed or cancelled run too, once
                // its message has been shown.
                runProposalTransfer(context_, *choices, [self = QPointer<ProposalTransferView>(this)](const auto&) {
                    if (self)
                        self->closeWindow();
                });
            });
        connect(cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
        // Connected before open(), whose last step is to notify: that call fills the fields for
        // the first time. Both have to stay at the end of the constructor, since refresh() writes
        // to the widgets made above.
        window_->changed = [this] { refresh(); };
        window_->open();
    }

private:
    using Named = ProposalTransferWindow::Named;

    // A name looked up as it is typed and left; Up and Down step through its code list,
    // Alt+Down opens its picker.
    QLineEdit* nameEdit(const QString& objectName, int width, Named field)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(objectName);
        e->setMaxLength(width);
        e->setToolTip(LookupField::kNameTip);
        // Room for at most 40 average characters; a field that takes 60 scrolls instead of
        // widening the window.
        e->setMinimumWidth(std::min(width, 40) * e->fontMetrics().averageCharWidth());
        e->installEventFilter(this);
        // eventFilter() finds the field of a name edit through this list. An edit missing from it
        // would not react to the arrow keys.
        names_.emplace_back(e, field);
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            if (!e->isModified())
                return;
            e->setModified(false);
            // Copied before the lookup: a setter called by it ends in refresh(), which rewrites
            // this very edit.
            const QString typed = e->text();
            if (window_->typeName(field, typed) == TypedName::NoMatch)
                e->setText(typed);  // no record: the text stays, no code
        });
        return e;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        for (const auto& [edit, field] : names_) {
            if (edit != watched)
                continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            // Tested before the plain arrows, because Alt+Down would also match the test for Down
            // and step instead of opening the picker.
            if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
                pickFor(field);
                return true;
            }
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                window_->stepName(field, key->key() == Qt::Key_Down);
                // True stops the key here, so the edit does not handle it as well.
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void pickFor(Named field)
    {
        switch (field) {
        case Named::Warehouse: window_->pickWarehouse(); break;
        case Named::Kind: window_->pickKind(); break;
        case Named::Author: window_->pickAuthor(); break;
        case Named::Partner: window_->pickPartner(); break;
        }
    }

    // Its own MDI child, never the frame.
    void closeWindow()
    {
        // Inside an MDI child the frame around the view has to be closed, or it would stay behind
        // empty; without one the view closes itself.
        QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
        // Put off until control is back in the event loop, so that the window is not closed in the
        // middle of its own button or callback. With `w` as the context the call is dropped if the
        // window has gone by then.
        QTimer::singleShot(0, w, [w] { w->close(); });
    }
    // Passes a field's text to the window without widgets. `edited` names the field that changed;
    // null stands for the check on the transfer button. Text that is no number becomes 0, which
    // means nothing chosen.
    void take(QLineEdit* edited = nullptr)
    {
        if (!edited || edited == warehouse_)
            window_->setWarehouse(std::uint16_t(warehouse_->text().toUInt()));
        // Left out when no field is named: setKind() proposes a new number, and arriving on the
        // transfer button would then overwrite the one the user typed.
        if (edited == kind_)
            window_->setKind(std::uint16_t(kind_->text().toUInt()));
        if (!edited || edited == author_)
            window_->setAuthor(std::uint16_t(author_->text().toUInt()));
        if (!edited || edited == partner_)
            window_->setPartner(partner_->text().toUInt());
        // A text that is no date leaves the chosen date as it was, and refresh() writes that one
        // back into the field.
        if (const auto d = shell::transferDatePicture().deformatDate(date_->text()))
            window_->setDate(*d);
        if (!edited || edited == number_)
            window_->setNumber(number_->text().toInt());
        refresh();
    }
    // Rewrites the fields from the window's state, which is the one source of what is shown. It
    // runs after a change by typing, stepping or picking. Setting a text does not send
    // editingFinished, so this does not lead back into take().
    void refresh()
    {
        const ProposalTransferWindow& w = *window_;
        const ProposalTransfer& c = w.choices();
        // A code of 0 is shown as a blank field, which take() reads back as 0.
        const auto code = [](std::int64_t v) { return v ? QString::number(v) : QString(); };
        warehouse_->setText(code(c.enota));
        warehouseName_->setText(w.warehouseName());
        warehouseType_->setText(w.warehouseType());
        kind_->setText(code(c.kind));
        kindName_->setText(w.kindDescription());
        documentName_->setText(w.documentName());
        author_->setText(code(c.referent));
        authorName_->setText(w.authorName());
        date_->setText(shell::transferDatePicture().format(static_cast<long long>(c.date)).trimmed());
        partner_->setText(code(c.partner));
        partnerName_->setText(w.partnerName());
        number_->setText(code(c.number));
        line_->setText(QString::number(w.lineNumber()));
    }

    WindowContext& context_;
    std::shared_ptr<ProposalTransferWindow> window_;
    QLineEdit* warehouse_ = nullptr;
    QLineEdit* kind_ = nullptr;
    QLineEdit* author_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* partner_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* warehouseName_ = nullptr;
    QLabel* warehouseType_ = nullptr;
    QLineEdit* kindName_ = nullptr;
    QLabel* documentName_ = nullptr;
    QLineEdit* authorName_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    std::vector<std::pair<QLineEdit*, Named>> names_;
    QLabel* line_ = nullptr;
};

}  // namespace

QWidget* startOknoPrenosNarocil(WindowContext& context)
{
    // Returned without a parent, for the caller to place in a window. The constructor has already
    // opened the choices and filled the fields.
    return new ProposalTransferView(context);
}

void installProposalTransfer()
{
    // Until this has run, the window cannot be started by its name.
    shell::installEntryProcedure(proposaltransfer::kProcedure, &startOknoPrenosNarocil);
}

}  // namespace orders
