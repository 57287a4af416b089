/*
 * Prepares, lists and prints the stock that one warehouse holds of one supplier's products. The
 * option window checks the warehouse and hands a copy of its values to a SupplierStockRun, which
 * executes one of two passes and, when that completes, opens a list over the rows.
 * PodgrupaDobavitelj selects the pass: byDocuments finds the products in the supplier's documents
 * of a period, byProductCode by the supplier digits inside the product code. Both write their rows
 * to the work file WZALOGA through addRow, and the list and its panel read them back from there.
 */
#include "stock/supplierstock.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include "partners/partnerlist.h"
#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "shell/reportnames.h"
#include "stock/warehousechoice.h"
#include "stock/workfile.h"

namespace stock {

using namespace shell::reportnames;

namespace supplierstock {

// Both bounds belong to the range: documents of kind 10 and 30 count, those of 9 and 31 are passed
// over.
constexpr std::uint16_t kFirstKind = 10;
constexpr std::uint16_t kLastKind = 30;

// Object names that tie the two halves of the list's panel together: make gives them to its empty
// labels and refresh finds the labels by them.
const char* const kPartnerLabel = "supplierPartner";
const char* const kPeriodLabel = "supplierPeriod";
const char* const kUnitLabel = "supplierUnit";
const char* const kCountLabel = "supplierCount";

// The choices of one press, by value.
struct Choice {
    std::uint16_t warehouse = 0;
    std::uint32_t supplier = 0;
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
    // Selects the pass and the report. When it is set the period plays no part, since
    // byProductCode reads no documents.
    bool byProductCode = false;

    // A key that is absent from the map reads as 0 or false, so the result is defined even for an
    // incomplete set of values.
    static Choice of(const QVariantMap& v)
    {
        return {std::uint16_t(v.value(supplierkey::EnotaVnos).toUInt()), v.value(supplierkey::OdSifreStranke).toUInt(),
                platform::DayNumber(v.value(supplierkey::OdDatuma).toLongLong()),
                platform::DayNumber(v.value(supplierkey::DoDatuma).toLongLong()),
                v.value(supplierkey::PodgrupaDobavitelj).toInt() != 0};
    }
    // A blank start is the beginning, a blank end is open.
    bool inPeriod(platform::DayNumber day) const { return day >= from && (to == platform::kNoDate || day <= to); }
};

void showStoreError(const QString& file, const platform::data::FileError& e)
{
    platform::showMessage(QStringLiteral(" NAPAKA"), QStringLiteral("%1|%2 - %3").arg(file).arg(e.code).arg(e.text),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
}

// Reads a record by key into its buffer: found, or not there (no record, no row), or a
// store error (shown; the pass ends).
enum class Read : std::uint8_t { Found, Missing, Error };

// The caller fills the key fields of the file's record first. The fetch is quiet because a missing
// record is an ordinary outcome here: the caller decides whether to tell it, and takes the text
// from the file's lastError() before that file is used again.
Read readBy(FileAccess& file, QStringView key, const QString& label)
{
    switch (file.fetch(key, Report::Quiet)) {
    case Status::Ok: return Read::Found;
    case Status::NotFound: return Read::Missing;
    default: showStoreError(label, file.lastError()); return Read::Error;
    }
}

// "35-Record Not Found|Izdelek: " and the product code with its 13 characters: what a
// missing product or stock record says.
QString missingText(const platform::data::FileError& e, const QString& ean)
{
    // The code is padded with blanks or cut to exactly 13 characters. Text and code go into one
    // arg() call, so a percent sign in the error text is not taken for a placeholder.
    return QStringLiteral("%1-%2|Izdelek: %3").arg(e.code).arg(e.text, ean.leftJustified(13, u' ', true));
}

// The product's stock record in the warehouse into `stock`'s buffer: found only when it
// holds a quantity. A product without a stock record in the warehouse is told, by its
// code, under " BRANJE ZALOGE".
Read readStock(FileAccess& stock, const QString& ean, std::uint16_t warehouse)
{
    // The buffer still holds the previous product's stock, so it is emptied before the two key
    // fields are set.
    stock.record().clear();
    stock.record().setText(u"EAN", ean);
    stock.record().setInteger(u"ENOTA", warehouse);
    const Read held = readBy(stock, u"ZALOGA:SIFRAKLJUC", QStringLiteral("ZALOGA"));
    if (held == Read::Missing)
        platform::showMessage(QStringLiteral(" BRANJE ZALOGE"),
                              QStringLiteral("Oznaka napake: ") + missingText(stock.lastError(), ean),
                              platform::MessageIcon::None, {}, 1);
    // A zero quantity answers Missing without a message, unlike an absent record, which has just
    // been told. A negative quantity is not zero and stays Found, so it gets a row.
    return held == Read::Found && stock.record().decimal(u"ZALOGA").isZero() ? Read::Missing : held;
}

// A product of a document line that the catalogue does not hold, told by its code and the
// document under " BRANJE IZDELKA".
void showMissingProduct(const FileAccess& products, const QString& ean, const Record& header)
{
    // Must follow the failed fetch directly, as the code and text come from the product file's
    // last error. The arg() calls bind to the last literal only, so the text joined in front of it
    // is not searched for placeholders.
    platform::showMessage(QStringLiteral(" BRANJE IZDELKA"),
                          QStringLiteral(" Oznaka napake: ") + missingText(products.lastError(), ean) +
                              QStringLiteral("| Dokument: %1  %2  %3  %4")
                                  .arg(platform::clipped(header.text(u"VRSTAPRODAJE")),
                                       platform::clipped(header.text(u"OZNAKADOKUMENTA")))
                                  .arg(header.integer(u"VRSTAPROMETA"))
                                  .arg(header.integer(u"STEVILKADOKUMENTA")),
                          platform::MessageIcon::None, {}, 1);
}

// The step is left unnamed because the message is the same whichever step on the work file failed.
void showWorkError(WorkFileStep, const platform::data::FileError& e)
{
    showStoreError(QStringLiteral("WZALOGA"), e);
}

// Writes the stock record's row; false on a store error (shown).
bool addRow(FileAccess& work, const Record& stockRecord, const QString& ean, std::int64_t unit,
            const Record& product, std::int64_t document)
{
    Record& w = work.record();
    // Fields that are not set below must not carry over from the row written before.
    w.clear();
    w.setText(u"EAN", ean);
    // The meaning depends on the pass: byDocuments gives the warehouse, byProductCode the
    // two-digit group from the front of the product code.
    w.setInteger(u"ENOTA", unit);
    w.setText(u"KATALOG", product.text(u"KATALOG"));
    w.setText(u"NAZIV", product.text(u"NAZIV"));
    w.setDecimal(u"ZALOGA", stockRecord.decimal(u"ZALOGA"));
    w.setDecimal(u"ZADNJANABCENA", stockRecord.decimal(u"ZADNJANABCENA").rounded(4));
    w.setDecimal(u"VREDNOSTZALOGE", stockRecord.decimal(u"VREDNOSTZALOGE"));
    // This field carries the document number, not a quantity; the list's DOK. column reads it back
    // as a whole number. It is 0 for rows that come from byProductCode.
    w.setDecimal(u"ZALOGAOTVORITEV", Decimal(static_cast<long long>(document)));
    if (work.add() == Status::Ok)
        return true;
    showStoreError(QStringLiteral("WZALOGA"), work.lastError());
    return false;
}

// Goes through the supplier's documents and their lines, and writes a row for a product at its
// first appearance if the catalogue knows it and the warehouse holds a quantity. The quantity and
// value come from the stock record, not from the document lines; a document only brings the
// product in and lends its number.
PassOutcome byDocuments(PassControl& control)
{
    // The indexes below follow the order of this list, so a change here has to be made in both
    // places.
    const products::PassFiles files(control.data(), {u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"ZALOGA", u"WZALOGA"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& headers = files[0];
    FileAccess& lines = files[1];
    FileAccess& productFile = files[2];
    FileAccess& stock = files[3];
    FileAccess& work = files[4];
    const Choice c = Choice::of(control.values());
    return fillWorkFile(
        control.data(), work,
        [&]() -> PassOutcome {
            // Each product once: the first line met decides its row (or that it has none).
            QSet<QString> seen;
            // Only the first key field, PARTNER, is fixed, so the range covers the supplier's
            // documents in whatever warehouse, kind and period; those are tested per document
            // below.
            headers.record().clear();
            headers.record().setInteger(u"PARTNER", c.supplier);
            Status read = headers.setRange(u"DOK:PARTNERKLJUC", 1);
            const qint64 total = headers.records().value_or(0);
            qint64 done = 0;
            while (read == Status::Ok && (read = headers.next()) == Status::Ok) {
                // Asked once per document, so a cancel during a long document takes effect after
                // its last line.
                if (control.cancelled())
                    return PassOutcome::Cancelled;
                control.progress(++done, total);
                // The header's values are needed for the line range, the message about a missing
                // product and the row, so they are held in a record of their own while the reading
                // goes on.
                const Record h = headers.record();
                const auto kind = std::uint16_t(h.integer(u"VRSTAPROMETA"));
                if (h.integer(u"ENOTA") != c.warehouse || kind < kFirstKind || kind > kLastKind ||
                    !c.inPeriod(platform::DayNumber(h.integer(u"DATUMDOKUMENTA"))))
                    continue;
                // The five fields that identify the document are copied into the line buffer and
                // all five are fixed in the range, so that only this document's lines are read.
                Record& l = lines.record();
                l.clear();
                for (const char16_t* f :
                     {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA"})
                    l.set(f, h.value(f));
                Status line = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
                while (line == Status::Ok && (line = lines.next()) == Status::Ok) {
                    const QString ean = lines.record().text(u"EAN");
                    if (seen.contains(ean))
                        continue;
                    // Marked before the reads, so a product that is missing or without stock is
                    // looked up and told once, however many lines carry it. With lines A, B, A the
                    // second A is skipped even if the first gave no row.
                    seen.insert(ean);
                    productFile.record().clear();
                    productFile.record().setText(u"EAN", ean);
                    const Read product = readBy(productFile, u"ARTIKLI:SIFRAKLJUC", QStringLiteral("ARTIKLI"));
                    if (product == Read::Error)
                        return PassOutcome::Failed;
                    if (product == Read::Missing)
                        showMissingProduct(productFile, ean, h);
                    // Read even when the catalogue lacks the product, so both messages can appear
                    // for one code. A row needs both records; a missing one skips the product and
                    // the pass goes on, while a store error ends it.
                    const Read held = readStock(stock, ean, c.warehouse);
                    if (held == Read::Error)
                        return PassOutcome::Failed;
                    if (product != Read::Found || held != Read::Found)
                        continue;
                    // The number is that of the first document in reading order that holds the
                    // product; later documents with the same product do not change it.
                    const std::int64_t number = h.integer(u"STEVILKADOKUMENTA");
                    if (!addRow(work, stock.record(), ean, c.warehouse, productFile.record(), number))
                        return PassOutcome::Failed;
                }
                // NotFound is the normal end of the lines, and also covers a document without
                // lines. Another status means that reading broke off, and a partly read document
                // must not pass as complete.
                if (line != Status::NotFound)
                    return PassOutcome::Failed;  // shown by the file layer
            }
            // A supplier without documents ends here too, as a completed pass with no rows.
            return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
        },
        showWorkError);
}

// Goes through the whole catalogue and keeps the products whose code carries the chosen supplier's
// digits. No documents are read, so the period has no effect, and no set of seen codes is needed
// because the catalogue itself is the source.
PassOutcome byProductCode(PassControl& control)
{
    const products::PassFiles files(control.data(), {u"ARTIKLI", u"ZALOGA", u"WZALOGA"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& productFile = files[0];
    FileAccess& stock = files[1];
    FileAccess& work = files[2];
    const Choice c = Choice::of(control.values());
    return fillWorkFile(
        control.data(), work,
        [&]() -> PassOutcome {
            Status read = productFile.setToStart(u"ARTIKLI:SIFRAKLJUC");
            const qint64 total = productFile.records().value_or(0);
            qint64 done = 0;
            while (read == Status::Ok && (read = productFile.next()) == Status::Ok) {
                if (control.cancelled())
                    return PassOutcome::Cancelled;
                // Counts the products read, not the rows written, so the progress moves on through
                // stretches where no code matches.
                control.progress(++done, total);
                const QString ean = productFile.record().text(u"EAN");
                // A code without supplier digits gives an empty optional, which is unequal to any
                // number, so such a product is left out even when the chosen supplier is 0.
                if (supplierOfProductCode(ean) != c.supplier)
                    continue;
                const Read held = readStock(stock, ean, c.warehouse);
                if (held == Read::Error)
                    return PassOutcome::Failed;
                if (held != Read::Found)
                    continue;
                // The group takes the place of the warehouse in the row's ENOTA, although the
                // stock was read from the chosen warehouse. There is no document, hence the 0.
                if (!addRow(work, stock.record(), ean, groupOfProductCode(ean), productFile.record(), 0))
                    return PassOutcome::Failed;
            }
            return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;  // shown by the file layer
        },
        showWorkError);
}

// Looks up one record by a single numeric key field. Code 0 means nothing chosen and gives an
// empty result without a read, as does a file that is not available.
std::optional<Record> recordOf(DataContext& data, const char16_t* file, const char16_t* key, const char16_t* field,
                               std::int64_t code)
{
    FileAccess* f = data.file(file);
    if (!f || code == 0)
        return std::nullopt;
    return shell::readAside(*f, key, [field, code](Record& r) { r.setInteger(field, code); });
}

// Expects a panel built by the list's make function; the callers use the result directly, so names
// and labels must stay in step.
QLabel* labelOf(QWidget* w, const char* name)
{
    return w->findChild<QLabel*>(QString::fromLatin1(name));
}

QString nameWidgetOf(const QString& key)
{
    return key + QStringLiteral("/naziv");  // the code-list field's name entry
}

}  // namespace supplierstock

// The supplier is the number in the third to fifth characters. For "1204512345678" these are 0, 4
// and 5, and n runs 0, 4, 45. The result lies between 0 and 999; a code that is too short or has
// another character there gives none, which differs from supplier 0.
std::optional<std::uint32_t> supplierOfProductCode(const QString& code)
{
    if (code.size() < 5)
        return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 2; i < 5; ++i) {
        const QChar ch = code.at(i);
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        n = n * 10 + std::uint32_t(ch.unicode() - u'0');
    }
    return n;
}

// The group is the number in the first two characters: "1204512345678" gives 12. A code that is
// too short or does not start with two digits falls into group 0, together with codes that start
// with "00".
std::uint16_t groupOfProductCode(const QString& code)
{
    if (code.size() < 2)
        return 0;
    const QChar a = code.at(0), b = code.at(1);
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return 0;
    return std::uint16_t((a.unicode() - u'0') * 10 + (b.unicode() - u'0'));
}

platform::report::ProcessProcedure procesDobaviteljPriprava()
{
    // The files named in opens are the ones byDocuments asks for; a file added to the pass belongs
    // in both lists. They are read in one state, so that documents, products and stock fit
    // together.
    return {.procedure = kProcesDobaviteljPriprava,
            .progress = platform::report::ProgressTexts::process(QStringLiteral("Priprava podatkov - partner")),
            .run = [](PassControl& control) { return supplierstock::byDocuments(control); },
            .reads = platform::report::PassReads::OneState,
            .opens = {QStringLiteral("DOKUMENT"), QStringLiteral("DOKPROME"), QStringLiteral("ARTIKLI"),
                      QStringLiteral("ZALOGA"), QStringLiteral("WZALOGA")}};
}

platform::report::ProcessProcedure procesDobaviteljMerkotnijaPriprava()
{
    // Shares its progress text with the pass by documents but names neither DOKUMENT nor DOKPROME,
    // as this pass reads no documents.
    return {.procedure = kProcesDobaviteljMerkotnijaPriprava,
            .progress = platform::report::ProgressTexts::process(QStringLiteral("Priprava podatkov - partner")),
            .run = supplierstock::byProductCode,
            .reads = platform::report::PassReads::OneState,
            .opens = {QStringLiteral("ARTIKLI"), QStringLiteral("ZALOGA"), QStringLiteral("WZALOGA")}};
}

// --- the option window ---------------------------------------------------------------------

OptionWindowDeclaration oknoZalogaIzbraniDobaviteljOptions(WindowContext& context)
{
    const shell::Globals& g = shell::globals();
    const bool byProductCode = g.PodgrupaDobavitelj != 0;
    // The mode is taken from the globals once, at opening, and put into the window's values. The
    // window, the run and the list read it from there, so a later change of the global does not
    // switch a window that is already open.
    context.values[supplierkey::PodgrupaDobavitelj] = int(byProductCode);
    const OptionField warehouse = warehouseField(supplierkey::EnotaVnos, int(g.OSNOVNAENOTA));
    OptionField supplier = products::codeListField(
        supplierkey::OdSifreStranke, QStringLiteral("Dobavitelj:"), QStringLiteral("@N_8B"),
        QStringLiteral("Šifra partnerja"),
        {QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"), QStringLiteral("SIFRA"),
         QStringLiteral("SFPARTN:NAZIVKLJUC"), QStringLiteral("NAZIV"), partners::BrowseSFPARTN},
        products::CodeEntry::ByNameOnly);
    // Unlike the period, the supplier is not remembered: the window opens with 0, so it has to be
    // chosen anew.
    supplier.opening = OptionOpening::Initial;
    supplier.initial = 0;
    // The last period used, 1 January of this year to today at first; none by product codes.
    const platform::DayNumber today = platform::today();
    const auto civil = platform::civilFromDay(today);
    // If today cannot be split into a civil date, the period starts today instead of on 1 January.
    const platform::DayNumber newYear = civil ? platform::dayFromCivil(civil->year, 1, 1) : today;
    OptionField from = platform::report::dateField(supplierkey::OdDatuma, QStringLiteral("Od datuma dokumenta:"),
                                                   QStringLiteral("@D06.B"), QStringLiteral("Začetni datum"));
    from.opening = OptionOpening::Initial;
    // A global date of 0 counts as no period used yet. Opened first on 14 May, the window proposes
    // 1 January to 14 May.
    from.initial = qlonglong{byProductCode ? platform::kNoDate : g.OdDatuma ? g.OdDatuma : newYear};
    OptionField to = platform::report::dateField(supplierkey::DoDatuma, QStringLiteral("Do datuma dokumenta:"),
                                                 QStringLiteral("@D06.B"));
    to.opening = OptionOpening::Initial;
    to.initial = qlonglong{byProductCode ? platform::kNoDate : g.DoDatuma ? g.DoDatuma : today};
    return {
        .procedure = kOknoZalogaIzbraniDobavitelj,
        .title = QStringLiteral(" PREGLEDI IN IZPISI PROMETA - PARTNER"),
        .fields = {warehouse, supplier, from, to},
        .startCaption = QStringLiteral("Priprava na izpis  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .run = platform::report::OptionRun::KeepsOpen,
        .instead =
            [](WindowContext& caller) {
                // A copy, because the window stays open: choices changed after the press must not
                // reach a run that has already started.
                QVariantMap values = caller.values;
                // By product codes the dates are blank and disabled; storing them would wipe out
                // the period remembered from the last run by documents.
                if (values.value(supplierkey::PodgrupaDobavitelj).toInt() == 0) {
                    // The period stays the proposal of the next window.
                    shell::Globals& last = shell::globals();
                    last.OdDatuma = platform::DayNumber(values.value(supplierkey::OdDatuma).toLongLong());
                    last.DoDatuma = platform::DayNumber(values.value(supplierkey::DoDatuma).toLongLong());
                }
                (new SupplierStockRun(caller, values))->start();
            },
    };
}

OknoZalogaIzbraniDobaviteljWindow::OknoZalogaIzbraniDobaviteljWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoZalogaIzbraniDobaviteljOptions(context), parent)
{
    // The base class's own reaction to the button is removed, otherwise a press would start the
    // run without the warehouse check in confirm, or start it twice.
    disconnect(startButton(), &QPushButton::clicked, this, nullptr);
    connect(startButton(), &QPushButton::clicked, this, &OknoZalogaIzbraniDobaviteljWindow::confirm);
    if (context.values.value(supplierkey::PodgrupaDobavitelj).toInt() != 0)
        for (const QString& key : {supplierkey::OdDatuma, supplierkey::DoDatuma})
            if (QLineEdit* e = entry(key)) {
                e->setEnabled(false);
                // The prompt is greyed along with its entry. It is searched for in each form
                // layout, as labelForField gives null for a layout that does not hold the entry.
                for (auto* form : findChildren<QFormLayout*>())
                    if (QWidget* prompt = form->labelForField(e))
                        prompt->setEnabled(false);
            }
    // The start button and the supplier's name are the places watched for focus, so that leaving
    // the warehouse for either of them without a valid choice leads back.
    startButton()->installEventFilter(this);
    if (QWidget* supplierName = findChild<QWidget*>(supplierstock::nameWidgetOf(supplierkey::OdSifreStranke)))
        supplierName->installEventFilter(this);
}

// Looks at the current value and requires an existing record, so a number that belongs to no
// warehouse counts as no choice.
bool OknoZalogaIzbraniDobaviteljWindow::hasWarehouse()
{
    return warehouseRecord(context().data(), values().value(supplierkey::EnotaVnos).toLongLong()).has_value();
}

void OknoZalogaIzbraniDobaviteljWindow::backToWarehouse()
{
    QApplication::beep();
    if (QWidget* name = findChild<QWidget*>(supplierstock::nameWidgetOf(supplierkey::EnotaVnos)))
        name->setFocus();
}

// Checks the warehouse when a watched widget receives focus, but only while the window is visible.
// The event itself is passed on unchanged.
bool OknoZalogaIzbraniDobaviteljWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the focus from inside a focus event would interfere with the change under way, so the
    // return waits for the event loop. The timer is bound to the window and lapses if that is
    // destroyed first.
    if (event->type() == QEvent::FocusIn && watched != this && isVisible() && !hasWarehouse())
        QTimer::singleShot(0, this, [this] {
            // Asked again because the value may have been completed between the event and the
            // timer.
            if (!hasWarehouse())
                backToWarehouse();
        });
    return OptionWindow::eventFilter(watched, event);
}

void OknoZalogaIzbraniDobaviteljWindow::confirm()
{
    // A press by key can leave the cursor in an entry whose text is not yet taken over. Signalling
    // the end of editing comes before the check, so that the check and the run see what was typed
    // last.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    if (!hasWarehouse()) {
        backToWarehouse();
        return;
    }
    start();
}

// --- the list ----------------------------------------------------------------------------------

platform::ui::ListDeclaration browseZalogaPartnerList(WindowContext& rows, const SupplierPrint& print)
{
    using platform::ui::column;
    using platform::ui::ListController;
    using platform::ui::ListExtraButton;
    platform::ui::ListDeclaration d =
        shownRowsList(kBrowseZalogaPartner, QStringLiteral("PROMET ZA IZBRANEGA PARTNERJA"), QStringLiteral("WZALOGA"),
                      {{}, QStringLiteral("WZALOGA:SIFRAKLJUC"), platform::ui::LocatorKind::Incremental, {}},
                      QStringLiteral("&ZAPRI"));
    const auto right = Qt::AlignRight;
    d.sortsColumnsByValue = true;
    d.columns = {
        column(QStringLiteral("IZDELEK (EAN)"), QStringLiteral("WZALOGA:EAN"), QStringLiteral("@S13B"), 13)
            .sortedBy(QStringLiteral("WZALOGA:SIFRAKLJUC")),
        // The product's name as the preparation read it: it sorts in the work file.
        column(QStringLiteral("NAZIV IZDELKA"), QStringLiteral("WZALOGA:NAZIV"), QStringLiteral("@s60"), 40),
        column(QStringLiteral("ZALOGA"), QStringLiteral("WZALOGA:ZALOGA"), QStringLiteral("@n-12`3B"), 12)
            .aligned(right, right),
        column(QStringLiteral("VREDNOST"), QStringLiteral("WZALOGA:VREDNOSTZALOGE"), QStringLiteral("@n-15`2B"), 15)
            .aligned(right, right),
        column(QStringLiteral("ZADNJA NAB. CENA"), QStringLiteral("WZALOGA:ZADNJANABCENA"), QStringLiteral("@n-14`4B"),
               15)
            .aligned(right, right),
        column(QStringLiteral("KATALOŠKA OZNAKA"), QStringLiteral("WZALOGA:KATALOG"), QStringLiteral("@s30"), 22)
            .sortedBy(QStringLiteral("WZALOGA:KATALOGENOTA")),
        // The document number whole, whatever its digits; it sorts by its field.
        column(QStringLiteral("DOK."), QStringLiteral("WZALOGA:ZALOGAOTVORITEV"), QStringLiteral("@N_10"), 8)
            .aligned(right, right)
            .computedBy([](const Record& row) { return Value(row.decimal(u"ZALOGAOTVORITEV").toInt64()); }),
    };
    // The choices and the period text are fixed when the list is declared and captured by value,
    // so the panel keeps showing what these rows were prepared for.
    const QVariantMap& values = rows.values;
    const supplierstock::Choice c = supplierstock::Choice::of(values);
    const platform::Picture date = platform::Picture::parse(u"@D06.B");
    // By product codes the text stays empty, as no period applied to the rows.
    const QString period = c.byProductCode ? QString()
                                           : date.format(static_cast<long long>(c.from)) + QStringLiteral(" -- ") +
                                                 date.format(static_cast<long long>(c.to));
    // Builds the labels only; their texts come from refresh. Prompts stand in columns 0 and 2 with
    // their values in 1 and 3, and column 1 takes the spare width because it holds the partner's
    // name and address.
    d.panel = {.make = [](ListController&) -> QWidget* {
                   auto* w = new QWidget;
                   auto* grid = new QGridLayout(w);
                   grid->setContentsMargins(0, 0, 0, 0);
                   const auto add = [w, grid](int row, int col, const QString& prompt, const char* name) {
                       grid->addWidget(new QLabel(prompt, w), row, col, Qt::AlignTop);
                       auto* shown = new QLabel(w);
                       shown->setObjectName(QString::fromLatin1(name));
                       shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
                       grid->addWidget(shown, row, col + 1);
                   };
                   add(0, 0, QStringLiteral("Partner:"), supplierstock::kPartnerLabel);
                   add(1, 0, QStringLiteral("Izbrano obdobje:"), supplierstock::kPeriodLabel);
                   add(0, 2, QStringLiteral("ENOTA:"), supplierstock::kUnitLabel);
                   add(1, 2, QStringLiteral("Število zapisov:"), supplierstock::kCountLabel);
                   grid->setColumnStretch(1, 1);
                   return w;
               },
               .refresh =
                   [c, period](QWidget* w, ListController& l) {
                       // Read at each refresh, so a changed name or address shows up. An unknown
                       // supplier leaves the label empty, while an empty field of a known one
                       // still keeps its line.
                       const auto partner = supplierstock::recordOf(l.context().data(), u"SFPARTN",
                                                                    u"SFPARTN:SIFRAKLJUC", u"SIFRA", c.supplier);
                       QStringList lines;
                       if (partner)
                           for (const char16_t* f : {u"NAZIV", u"NAZIV2", u"NASLOV", u"KRAJ"})
                               lines << platform::clipped(partner->text(f));
                       supplierstock::labelOf(w, supplierstock::kPartnerLabel)->setText(lines.join(u'\n'));
                       supplierstock::labelOf(w, supplierstock::kPeriodLabel)->setText(period);
                       supplierstock::labelOf(w, supplierstock::kUnitLabel)
                           ->setText(platform::Picture::parse(u"@n3B").format(static_cast<long long>(c.warehouse)));
                       // Shows 0 when the number of records cannot be obtained.
                       const std::int64_t n = l.context().data().file(u"WZALOGA")->records().value_or(0);
                       supplierstock::labelOf(w, supplierstock::kCountLabel)
                           ->setText(platform::Picture::parse(u"@n_7").format(static_cast<long long>(n)).trimmed());
                   }};
    ListExtraButton printButton;
    printButton.caption = QStringLiteral(" Izpis zaloge   [F5]");
    printButton.key = Qt::Key_F5;
    // The context is captured by reference and has to outlive the list; the print settings are a
    // copy. byGroups picks the report that matches the pass, since only rows made by product code
    // carry a group in ENOTA.
    printButton.action = [&rows, print](ListController&) {
        platform::report::runReport(
            rows, {}, print.byGroups ? izpisZalogeMerkotinjaDobavitelja(print) : izpisZalogeDobavitelja(print), {},
            rows.settings);
    };
    d.extraButtons = {printButton};
    d.keepsPosition = true;
    return d;
}

// --- the run ---------------------------------------------------------------------------------

SupplierStockRun::SupplierStockRun(WindowContext& caller, const QVariantMap& values)
    : WorkRun(caller, values, kBrowseZalogaPartner)
{
    // A context of the run's own: its WZALOGA is this run's alone.
    setPass(values_.value(supplierkey::PodgrupaDobavitelj).toInt() != 0 ? procesDobaviteljMerkotnijaPriprava()
                                                                        : procesDobaviteljPriprava());
}

void SupplierStockRun::passEnded()
{
    // Without a completed pass the rows may be partial, so the run finishes here and no list is
    // opened.
    if (!completed(platform::MessageIcon::Information)) {
        finish();
        return;
    }
    SupplierPrint print;
    const supplierstock::Choice c = supplierstock::Choice::of(values_);
    print.warehouse = c.warehouse;
    print.supplier = c.supplier;
    // The report's supplier name stays empty when the partner record is not found; the list opens
    // all the same.
    if (const auto partner =
            supplierstock::recordOf(work_->data(), u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", c.supplier))
        print.supplierName = partner->text(u"NAZIV");
    print.byGroups = c.byProductCode;
    // The list works on the run's own context, the one whose WZALOGA was just filled, and not on
    // the caller's.
    openList(browseZalogaPartnerList(*work_, print));
}

QWidget* startOknoZalogaIzbraniDobavitelj(WindowContext& context)
{
    return platform::report::hostOptionWindow<OknoZalogaIzbraniDobaviteljWindow>(context);
}

void installSupplierStock()
{
    // Has to run before the window can be started through its procedure name.
    shell::installEntryProcedure(kOknoZalogaIzbraniDobavitelj, &startOknoZalogaIzbraniDobavitelj);
}

}  // namespace stock
