/*
 * Lists stock records that carry a value although their quantity is zero. The option window takes
 * the order, the range and the title; a preparation then copies the matching records from ZALOGA
 * to WZALOGA, and the report walks that work file within the chosen range. The window's values are
 * the link between the choice and the report, and the work file is the link between the two
 * passes, so the preparation has to come before the print. The product range field, the bounds,
 * their texts and the title builder are free of this one report and take what they need as
 * arguments.
 */
#include "stock/valuewithoutquantity.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/list.h"
#include "platform/ui/pickerhandback.h"
#include "products/productreportfields.h"
#include "products/productselect.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"
#include "stock/workfile.h"

namespace stock {

using namespace platform::report;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kValuePreparation = QStringLiteral("PripravaBrezZaloge");
const QString kValueReport = QStringLiteral("IzpisBrezZaloge");
const QString kCatalogueTip = QStringLiteral("Kataloška oznaka izdelka");

}  // namespace

// Names the picker button of a range field. productRangeField sets it and rangeFollowsOrder finds
// the button by it, so both must go through this function.
QString productRangeLookupName(const QString& key)
{
    return key + QStringLiteral("/izbira");
}

// A range field with the product picker on the product at or after its value.
OptionField productRangeField(const QString& key, const QString& prompt, int length, const QString& tip,
                              bool byCode, const QString& initial, OptionOpening opening, LookupButtonStands stands)
{
    // The entry itself is an ordinary text field; only the button beside it is added here. byCode
    // decides throughout whether the value is an EAN or a KATALOG, in the search as well as in the
    // pick.
    OptionField f = platform::report::textField(key, prompt, length, initial, opening, tip);
    f.beside = [key, byCode, tip, stands](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setObjectName(productRangeLookupName(key));
        button->setToolTip(QStringLiteral("Select ") + tip);
        button->setStatusTip(button->toolTip());
        row->addWidget(button);
        // The window may be gone by the time a picker answers, so the handlers hold it weakly and
        // test it before use.
        QPointer<OptionWindow> self(&window);
        QObject::connect(button, &QToolButton::clicked, &window, [self, key, byCode, button, entry, stands] {
            // "picking" is set while a picker is out, so a second click does not start another one
            // over the same product record.
            if (!self || self->property("picking").toBool())
                return;
            WindowContext& context = self->context();
            // This file access stays open while the picker is out: its record carries the opening
            // position in and the picked product back. The continuation closes it.
            FileAccess* products = context.data().file(u"ARTIKLI");
            if (!products || products->open(Report::Quiet) != Status::Ok)
                return;
            // The picker opens on the field's product, or on the first one after its value.
            const QString value = self->values().value(key).toString();
            // Puts the search value alone into a cleared record, ready for a key access.
            const auto prime = [&] {
                products->record().clear();
                products->record().setText(byCode ? u"EAN" : u"KATALOG", value);
            };
            const QStringView productKey = byCode ? u"ARTIKLI:SIFRAKLJUC" : u"ARTIKLI:KATALOGKLJUC";
            prime();
            bool onProduct = products->fetch(productKey, Report::Quiet) == Status::Ok;
            if (!onProduct) {
                // The value is set again because the search by position starts from the record,
                // and what a failed fetch left there is not relied on. With products 100 and 300
                // and a typed 200, the fetch fails and next() gives 300. Past the last product
                // next() fails too, and the picker is called without a starting record.
                prime();
                onProduct = products->setPosition(productKey) == Status::Ok && products->next(Report::Quiet) == Status::Ok;
            }
            if (onProduct)
                context.values.insert(platform::ui::kPickerOpensOnCallersRecord, true);
            self->setProperty("picking", true);
            using platform::ui::FocusBack;
            // After a pick the focus goes on to what the user does next: the entry when the button
            // stands before it, otherwise whatever follows the button. A cancel returns it to the
            // button.
            platform::ui::callPicker(
                *entry,
                {.picked = stands == LookupButtonStands::BeforeField ? FocusBack::on(entry) : FocusBack::after(button),
                 .cancelled = FocusBack::on(button)},
                [&context](Continuation picked) {
                    products::SelectARTIKLI(context, Request::Select, std::move(picked));
                },
                [self, key, byCode, products, called = &context](Response r) {
                    called->values.remove(platform::ui::kPickerOpensOnCallersRecord);  // a picker that is no list left it
                    // The pick is taken out of the shared record before the file is closed, and
                    // the file is closed before the window is tested, so it does not stay open
                    // when the window has gone.
                    const QString picked = platform::clipped(products->record().text(byCode ? u"EAN" : u"KATALOG"));
                    (void)products->close(Report::Quiet);
                    if (!self)
                        return;
                    // Cleared on a cancel as well, otherwise the button would stay dead.
                    self->setProperty("picking", false);
                    if (r == Response::Completed) {
                        called->odzivOkna = Response::Cancelled;  // the pick is this window's, not its caller's
                        self->setValue(key, picked);
                    }
                });
        });
    };
    return f;
}

namespace {

// Fills the work file for the print. One object serves one run.
class ValuePreparation {
public:
    explicit ValuePreparation(PassControl& control) : control_(control) {}

    PassOutcome run()
    {
        const products::PassFiles files(control_.data(), {u"ZALOGA", u"WZALOGA"});
        if (!files.ok())
            return PassOutcome::Failed;
        FileAccess& stock = files[0];
        FileAccess& work = files[1];
        // The copying is handed over as a callback. A failure reported by fillWorkFile gets the
        // title of its step: emptying has its own, any other step counts as adding.
        return fillWorkFile(
            control_.data(), work, [&] { return copy(stock, work); },
            [](WorkFileStep step, const platform::data::FileError& e) {
                showError(step == WorkFileStep::Emptying ? QStringLiteral(" NAPAKA PRI BRISANJU DELOVNE DATOTEKE")
                                                         : QStringLiteral(" NAPAKA PRI DODAJANJU V DELOVNO DATOTEKO"),
                          e);
            });
    }

private:
    // The records of every warehouse with a value and no quantity into the work file.
    PassOutcome copy(FileAccess& stock, FileAccess& work)
    {
        // Walks the whole stock file by product code; the warehouse and range chosen in the window
        // are not consulted here.
        Status read = stock.setToStart(u"ZALOGA:SIFRAKLJUC");
        const qint64 total = stock.records().value_or(0);
        qint64 done = 0;
        while (read == Status::Ok && (read = stock.next()) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            // Counts records read, not records copied, so it matches the total of the stock file.
            control_.progress(++done, total);
            const Record& s = stock.record();
            // Keeps only quantity zero with a value other than zero. Quantity 0 with value 12.50
            // is copied, and so is 0 with -3.00; 5 with 12.50 and 0 with 0 are passed over.
            if (!s.decimal(u"ZALOGA").isZero() || s.decimal(u"VREDNOSTZALOGE").isZero())
                continue;
            Record& w = work.record();
            w.clear();
            // Fields are copied by position and not by name, so the two files must keep their
            // slots in the same order, and WZALOGA needs at least as many as ZALOGA.
            for (int slot = 0; slot < int(s.layout().slotList().size()); ++slot)
                w.setAt(slot, s.at(slot));
            // A row that cannot be added is named and left out; the others still print.
            if (work.add() != Status::Ok)
                showError(QStringLiteral(" NAPAKA PRI DODAJANJU V DELOVNO DATOTEKO"), work.lastError());
        }
        // Judges only the reading: rows that could not be added do not change the outcome.
        return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;  // shown by the file layer
    }

    static void showError(const QString& title, const platform::data::FileError& e)
    {
        platform::showMessage(title, QStringLiteral(" Oznaka napake: %1 - %2").arg(e.code).arg(e.text),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
    }

    // Borrowed from the pass, which must outlast this object; pripravaBrezZaloge builds the object
    // as a temporary inside the run.
    PassControl& control_;
};

// Keeps a reference, so the text is read at print time and may be filled in after the layout is
// built. The string must outlive the report.
ItemValue valueTextOf(const QString& text)
{
    return [&text] { return Value(text); };
}

// The row, the name and the three closing texts are all held by reference; the caller changes them
// between prints and must keep them in place until finish().
ReportLayout valueLayout(const shell::FirmHeader& firm, const QString& title, const Record& row, const QString& name,
                         const QString& criterion1, const QString& criterion2, const QString& order)
{
    const ReportFont bold{.bold = true};
    ReportLayout l = products::listReportFrame(firm, title, PageOrientation::Portrait, 8,
                                               {
                                                   text(0, 26, 25, 5, "EAN").inFont(bold),
                                                   text(26, 26, 62, 5, "Naziv").inFont(bold),
                                                   text(89, 26, 20, 5, "Zaloga").right().inFont(bold),
                                                   text(110, 26, 20, 5, "Naročeno").right().inFont(bold),
                                                   text(131, 26, 27, 5, "Nabavna cena").right().inFont(bold),
                                                   text(159, 26, 31, 5, "Vrednost zaloge").right().inFont(bold),
                                               });
    // The quantity is a constant zero because the preparation lets no other quantity through.
    l.details = {band("Vrstica", 4.5,
                      {
                          field(0, 0, 25, 4.5, fieldOf(row, "EAN"), "@s20"),
                          field(26, 0, 62, 4.5, valueTextOf(name), "@s60"),
                          field(89, 0, 20, 4.5, constantValue(Decimal()), "@n-13.`3B").right(),
                          field(110, 0, 20, 4.5, constantValue(Decimal()), "@n-13.`2B").right(),
                          field(131, 0, 27, 4.5, fieldOf(row, "ZADNJANABCENA"), "@n-14.`2B").right(),
                          field(159, 0, 31, 4.5, fieldOf(row, "VREDNOSTZALOGE"), "@n-17.`2B").right(),
                      })};
    // The total is fed by the same field as the line's value, so the pass keeps no sum of its own.
    l.closing = {band("Skupaj", 8,
                      {
                          line(131, 1, 190, 1),
                          text(100, 2, 58, 5, "Skupaj vrednost zaloge:").right().inFont(bold),
                          total(159, 2, 31, 5, fieldOf(row, "VREDNOSTZALOGE"), "@n-17.`2B").right().inFont(bold),
                      }),
                 settingsBand(190, {valueTextOf(criterion1), valueTextOf(criterion2), valueTextOf(order)})};
    l.title = title;
    return l;
}

PassOutcome printValueWithoutQuantity(ReportControl& control, const shell::FirmHeader& firm)
{
    // Opened in this order, which the indexes below depend on.
    const products::PassFiles files(control.data(), {u"WZALOGA", u"ARTIKLI", u"SFENOTE"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& rows = files[0];
    FileAccess& productFile = files[1];
    FileAccess& units = files[2];
    const QVariantMap& values = control.values();
    const QString title = warehouseReportTitle(units, values, QStringLiteral("Izdelki brez količinske zaloge :"));
    const int sort = values.value(valuekey::Sort).toInt();
    const bool byCode = sort == kByCode;
    const ProductBounds range = ProductBounds::of(values, byCode);
    QString name;
    RangeTexts texts;
    ReportWriter& writer =
        control.begin(valueLayout(firm, title, rows.record(), name, texts.criterion1, texts.criterion2, texts.order));
    const qint64 total = rows.records().value_or(0);
    qint64 done = 0;
    Status read = Status::Ok;
    // Any other sort value walks the file without a key and without bounds.
    const bool ranged = sort == kByCode || sort == kByCatalogue;
    if (ranged) {
        rows.record().clear();
        // Positioning at the lower bound spares reading the rows before it; the key must match the
        // field set here.
        rows.record().setText(byCode ? u"EAN" : u"KATALOG", range.from);
        read = rows.setPosition(byCode ? u"WZALOGA:SIFRAKLJUC" : u"WZALOGA:KATALOGENOTA");
    } else {
        read = rows.setToStart();
    }
    while (read == Status::Ok && (read = rows.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        const Record& r = rows.record();
        if (ranged) {
            const QString v = platform::clipped(r.text(byCode ? u"EAN" : u"KATALOG"));
            // The rows come in key order, so the first one past the end finishes the walk. With
            // AsTyped a blank upper bound is a real bound: only blank values pass it.
            if (range.pastEnd(v, ProductBounds::BlankEnd::AsTyped)) {
                // Makes a range that ends early look like the end of the file, which the check
                // after the loop accepts as success.
                read = Status::NotFound;  // the range ends here
                break;
            }
            // The position follows the file's key and this test the Slovenian comparison, so a row
            // the two place differently is still held to the lower bound.
            if (range.beforeStart(v))
                continue;
        }
        const QString code = r.text(u"EAN").left(13);
        // The first part is padded to 20 characters so that the second starts in the same place: a
        // part of 5 letters gets 15 blanks. A longer first part is not cut, and an unknown product
        // prints with a blank name.
        name = shell::fetchOrClear(productFile, u"ARTIKLI:SIFRAKLJUC", [&code](Record& p) { p.setText(u"EAN", code); })
                   ? platform::clipped(productFile.record().text(u"KRATEKNAZIV").leftJustified(20, u' ') +
                                       productFile.record().text(u"DRUGIDELNAZIVA"))
                   : QString();
        writer.print(u"Vrstica");
        control.progress(++done, total);
    }
    if (read != Status::NotFound)
        return PassOutcome::Failed;
    // The settings band refers to these strings, so they are assigned in place and before
    // finish(), which prints the closing bands.
    texts = RangeTexts::of(sort, range);
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace

// The bound itself belongs to the range, and with a blank lower bound no value comes before it.
bool ProductBounds::beforeStart(const QString& v) const
{
    return platform::compareSlovenian(v, from) < 0;
}

// The upper bound is inside the range too. A blank one is open unless the caller asks for AsTyped,
// where every value that sorts after blank is past it.
bool ProductBounds::pastEnd(const QString& v, BlankEnd blank) const
{
    return (blank == BlankEnd::AsTyped || !to.isEmpty()) && platform::compareSlovenian(v, to) > 0;
}

// Reads just the pair belonging to the order; the other pair may still hold text in its disabled
// fields and is ignored.
ProductBounds ProductBounds::of(const QVariantMap& values, bool byCode)
{
    const QString& from = byCode ? valuekey::OdEan : valuekey::OdKataloske;
    const QString& to = byCode ? valuekey::DoEan : valuekey::DoKataloske;
    return {platform::clipped(values.value(from).toString()), platform::clipped(values.value(to).toString())};
}

// Fills only the criterion of the order in use and leaves the other blank. Both bounds go into one
// arg() call, so a catalogue mark that itself contains "%2" is not replaced a second time.
RangeTexts RangeTexts::of(int sort, const ProductBounds& range)
{
    if (sort == kByCode)
        return {.criterion1 = QStringLiteral("Od EAN: %1 do EAN: %2").arg(range.from, range.to),
                .order = QStringLiteral("Razvrščanje: Po EAN kodi")};
    if (sort == kByCatalogue)
        return {
            .criterion2 = QStringLiteral("Od kataloške oznake: %1 do kataloške oznake: %2").arg(range.from, range.to),
            .order = QStringLiteral("Razvrščanje: Po kataloški oznaki")};
    return {.order = QStringLiteral("Razvrščanje: EAN kodi")};
}

// Joins the typed title, or the given one when none was typed, with the warehouse number and name:
// "Zaloga", 3 and "Center" give "Zaloga 3 Center". An unknown warehouse leaves the name out. The
// cut at 100 takes from the end, so a long typed title can push out the name and then the number.
QString warehouseReportTitle(FileAccess& units, const QVariantMap& values, const QString& blank)
{
    const std::uint16_t warehouse = products::codeOf(values.value(valuekey::Enota));
    const QString name =
        shell::fetchOrClear(units, u"SFENOTE:ENOTAKLJUC", [warehouse](Record& u) { u.setInteger(u"ENOTA", warehouse); })
            ? units.record().text(u"NAZIV")
            : QString();
    const QString title = platform::clipped(values.value(valuekey::NazivIzpisa).toString());
    return ((title.isEmpty() ? blank : title) + u' ' + QString::number(warehouse) + u' ' + platform::clipped(name))
        .left(100);
}

// Keeps only the range fields of the chosen order enabled, together with their picker buttons. The
// window must already have its controls when this is called; fields it does not have are skipped.
void rangeFollowsOrder(OptionWindow& window)
{
    const auto enable = [&window](bool byCatalogue) {
        for (const QString& key : {valuekey::OdEan, valuekey::DoEan, valuekey::OdKataloske, valuekey::DoKataloske}) {
            // True when the field's kind and the order agree: a catalogue field under the
            // catalogue order, or an EAN field under the other.
            const bool on = (key == valuekey::OdKataloske || key == valuekey::DoKataloske) == byCatalogue;
            if (QLineEdit* e = window.entry(key))
                e->setEnabled(on);
            if (auto* b = window.findChild<QToolButton*>(productRangeLookupName(key)))
                b->setEnabled(on);
        }
    };
    // The order is the radio that turns on (its id is the order's value): the window takes
    // the value only once the click has ended.
    if (QWidget* choice = window.control(valuekey::Sort))
        for (QAbstractButton* b : choice->findChildren<QAbstractButton*>())
            QObject::connect(b, &QAbstractButton::toggled, &window, [b, enable](bool on) {
                // A change of choice also signals the radio that goes off; reacting to that one
                // would enable the wrong pair.
                if (on && b->group())
                    enable(b->group()->id(b) == kByCatalogue);
            });
    // The signals report changes only, so the state at opening is set once by hand.
    enable(window.values().value(valuekey::Sort).toInt() == kByCatalogue);
}

// The EAN range starts at its widest, from 0000000000001 to 9999999999999, so an untouched window
// takes in every 13-digit code but all zeros. The preparation is declared apart from the report,
// so each can be run through its own procedure.
OptionWindowDeclaration oknoIzpisZalogeVrednostiOptions()
{
    // The order as the last window that has one left it (by code at the program's start).
    OptionField order = shell::shared(choiceField(valuekey::Sort, QStringLiteral(" Razvrščanje"),
                                                  {{QStringLiteral(" Po EAN"), kByCode},
                                                   {QStringLiteral(" Po kataloški oznaki"), kByCatalogue}},
                                                  kByCode));
    return {
        .procedure = kOknoIzpisZalogeVrednosti,
        .title = QStringLiteral(" IZPIS IZDELKOV BREZ KOLIČINSKE ZALOGE IN Z VREDNOSTJO"),
        .fields = {std::move(order),
                   productRangeField(valuekey::OdEan, QStringLiteral("Od EAN:"), 13,
                                     QStringLiteral("Od kode izdelka (EAN)"), true, QStringLiteral("0000000000001"),
                                     OptionOpening::Initial, LookupButtonStands::BeforeField),
                   productRangeField(valuekey::DoEan, QStringLiteral("Do EAN:"), 13,
                                     QStringLiteral("Do kode izdelka (EAN)"), true, QStringLiteral("9999999999999"),
                                     OptionOpening::Initial),
                   productRangeField(valuekey::OdKataloske, QStringLiteral("Od kataloške oznake:"), 30, kCatalogueTip,
                                     false, {}, OptionOpening::FromValues, LookupButtonStands::BeforeField),
                   productRangeField(valuekey::DoKataloske, QStringLiteral("Do kataloške oznake:"), 30, kCatalogueTip,
                                     false, {}, OptionOpening::FromValues),
                   platform::report::textField(valuekey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral("IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO"),
                                               OptionOpening::Initial, QStringLiteral("Spodnja vrstica izpisa 1"))},
        .startCaption = QStringLiteral(" Izpis  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči"),
        .run = OptionRun::KeepsOpen,
        .report = izpisBrezZaloge,
        .preparations = [] { return std::vector<ProcessProcedure>{pripravaBrezZaloge()}; },
    };
}

OknoIzpisZalogeVrednostiWindow::OknoIzpisZalogeVrednostiWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisZalogeVrednostiOptions(), parent)
{
    // Must follow the base constructor, which receives the options with the fields this looks up.
    rangeFollowsOrder(*this);
}

void OknoIzpisZalogeVrednosti(WindowContext& context, Request, Continuation done)
{
    openOptionWindowOf<OknoIzpisZalogeVrednostiWindow>(context, std::move(done));
}

// The files in opens are the ones the run itself asks for; a file added to the pass belongs in
// both lists.
ProcessProcedure pripravaBrezZaloge()
{
    return {.procedure = kValuePreparation,
            .progress = ProgressTexts::process(QStringLiteral("Priprava podatkov")),
            .run = [](PassControl& control) { return ValuePreparation(control).run(); },
            .reads = PassReads::OneState,
            .opens = {QStringLiteral("ZALOGA"), QStringLiteral("WZALOGA")}};
}

// Only reads what the preparation left, so run alone it prints the rows of the last preparation in
// that work file.
ReportProcedure izpisBrezZaloge()
{
    return ownRunReport(kValueReport, {QStringLiteral("WZALOGA"), QStringLiteral("ARTIKLI"), QStringLiteral("SFENOTE")},
                        printValueWithoutQuantity);
}

// Ties the procedure name to the function that opens the window, so that it can be called by name.
void installValueWithoutQuantity()
{
    shell::installWindowProcedure(kOknoIzpisZalogeVrednosti, &OknoIzpisZalogeVrednosti);
}

}  // namespace stock
