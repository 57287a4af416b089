/*
 * Declares the option window of the printed product catalogue and runs its report. The window's
 * choices arrive as a map of values, which CatalogOptions::from copies into plain members when a
 * CatalogPrint is made. CatalogPrint opens the files, positions ARTIKLI at the start of the chosen
 * order, reads forward and prints one or two bands for a product within the ranges, then the
 * settings band. The layout refers to the current records and to the locals, so a record must be
 * fetched and a local set before the band that shows it is printed.
 */
#include "products/catalogreport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/services/messages.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/optionglobals.h"

namespace products {

using namespace platform::report;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::WindowContext;
namespace key = productreportkey;
using CatalogOpt = CatalogReportOptions;

namespace {

const QString kCatalogOptionsProcedure = QStringLiteral("OknoIzpisArtikli");
const QString kCatalogReportProcedure = QStringLiteral("IzpisSifrantArtikli");
constexpr int kCatalogTitleLength = 100;

// A stock box, kept for the program's run among the catalogue's boxes.
OptionField catalogBox(const QString& key, const char* caption)
{
    return shell::sharedBox(platform::report::checkField(key, QString::fromUtf8(caption)),
                            &shell::Globals::CatalogBoxes);
}

}  // namespace

// --- the option window ------------------------------------------------------------------

OptionWindowDeclaration oknoIzpisArtikliOptions(WindowContext& context)
{
    // The first unit from 1 up, at each opening (0 when there is none).
    OptionField warehouse =
        codeListField(key::Enota, QStringLiteral("Enota - skladišče :"), QStringLiteral("@n3B"), {},
                      CodeList::warehouses(), CodeEntry::ByName);
    // Unlike the ranges and the order, this field is not wrapped in shell::shared: it starts from
    // the proposal below instead of the last choice.
    warehouse.opening = OptionOpening::Initial;
    warehouse.initial = qint64(firstUnitFrom(context.data(), 1).value_or(0));
    OptionField valuation = choiceField(
        key::NabavnaProdajna, QStringLiteral(" VREDNOST ZALOGE "),
        {{QStringLiteral("Nabavna"), CatalogOpt::kNabavna}, {QStringLiteral("Prodajna"), CatalogOpt::kProdajna}},
        CatalogOpt::kNabavna);
    valuation.tip = QStringLiteral("Ali se izpiše podatek o zalogi z nabavno ali prodajno vrednostjo");
    return {
        .procedure = kCatalogOptionsProcedure,
        .title = QStringLiteral("  IZPIS ŠIFRANTA IZDELKOV"),
        .fields = {std::move(warehouse),
                   shell::shared(platform::report::textField(key::OdNaziva, QStringLiteral("Od naziva:"),
                                                             NameRange::kLength)),
                   shell::shared(platform::report::textField(key::DoNaziva, QStringLiteral("Do naziva:"),
                                                             NameRange::kLength)),
                   shell::shared(codeListField(key::OdSkupine, QStringLiteral("Od skupine izdelkov:"),
                                               QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByName)),
                   shell::shared(codeListField(key::DoSkupine, QStringLiteral("Do skupine izdelkov:"),
                                               QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByName)),
                   catalogBox(key::Checkbox1, " Količina"),
                   catalogBox(key::Checkbox2, " Vrednost"),
                   catalogBox(key::Checkbox3, " Zaloga 0 in manjša"),
                   std::move(valuation),
                   shell::shared(choiceField(key::Sort, QStringLiteral(" Razvrščanje"),
                                             {{QStringLiteral(" Po nazivu"), CatalogOpt::ByName},
                                              {QStringLiteral(" Po skupini"), CatalogOpt::ByGroup},
                                              {QStringLiteral(" Po EAN"), CatalogOpt::ByCode}},
                                             CatalogOpt::ByName)),
                   platform::report::textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), kCatalogTitleLength,
                                               QStringLiteral("Šifrant izdelkov"), OptionOpening::Initial)},
        .cancelCaption = QStringLiteral("PREKLIČI"),
        .report = izpisSifrantArtikli,
    };
}

OknoIzpisArtikliWindow::OknoIzpisArtikliWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisArtikliOptions(context), parent)
{
    auto* value = qobject_cast<QCheckBox*>(control(key::Checkbox2));
    if (!value)
        return;
    connect(value, &QCheckBox::toggled, this, &OknoIzpisArtikliWindow::valueTicked);
    // toggled fires only on a change, so the state the box opens with has to be applied by hand. A
    // box that opens ticked therefore also sets the valuation back to "Nabavna".
    valueTicked(value->isChecked());
}

// " VREDNOST ZALOGE " shows while " Vrednost" is ticked; ticking it proposes "Nabavna".
void OknoIzpisArtikliWindow::valueTicked(bool ticked)
{
    QWidget* valuation = control(key::NabavnaProdajna);
    if (!valuation)
        return;
    valuation->setVisible(ticked);
    if (!ticked)
        return;
    // The stored value and the radio buttons are set separately, so that what is shown agrees with
    // what the report will receive.
    setValue(key::NabavnaProdajna, CatalogOpt::kNabavna);
    // The button is found by its caption, so this text must stay equal to the one declared in
    // oknoIzpisArtikliOptions.
    for (QRadioButton* radio : valuation->findChildren<QRadioButton*>())
        radio->setChecked(radio->text() == u"Nabavna");
}

void OknoIzpisArtikli(WindowContext& context, Request, Continuation done)
{
    openOptionWindow(
        context, [&context](QWidget* parent) { return new OknoIzpisArtikliWindow(context, parent); },
        std::move(done));
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// The report's locals: what its bands print besides the records' fields.
struct CatalogLocals {
    Decimal zaloga;           // LOC:ZALOGA, as stored (3 places)
    Decimal vrednostZaloge;   // LOC:VREDNOSTZALOGE
    QString kriterij1, kriterij2, razvrscanje;
};

// The choices of one run, taken over once so that the pass works with typed, already checked
// values.
struct CatalogOptions {
    int order = CatalogOpt::ByName;
    std::uint16_t warehouse = 0;
    NameRange names;
    GroupRange groups;
    bool quantity = false;  // " Količina"
    bool value = false;     // " Vrednost"
    bool positiveOnly = false;  // " Zaloga 0 in manjša"
    bool atSalePrice = false;   // "Prodajna"
    QString title;

    static CatalogOptions from(const QVariantMap& values)
    {
        CatalogOptions o;
        o.order = values.value(key::Sort, int(CatalogOpt::ByName)).toInt();
        // An order outside the three choices becomes ByName, for example 0 or 7. start(), the
        // end-of-range test and the printed sort text then all agree on the same order.
        if (o.order != CatalogOpt::ByGroup && o.order != CatalogOpt::ByCode)
            o.order = CatalogOpt::ByName;
        o.warehouse = codeOf(values.value(key::Enota));
        o.names = NameRange::of(values);
        o.groups = GroupRange::of(values);
        o.quantity = values.value(key::Checkbox1).toInt() != 0;
        o.value = values.value(key::Checkbox2).toInt() != 0;
        o.positiveOnly = values.value(key::Checkbox3).toInt() != 0;
        // The valuation counts only together with " Vrednost": a "Prodajna" left over from a
        // hidden choice has no effect.
        o.atSalePrice = o.value && values.value(key::NabavnaProdajna).toInt() == CatalogOpt::kProdajna;
        o.title = values.value(key::NazivIzpisa).toString();
        return o;
    }
};

// The returned reader holds a reference, not a copy, so it gives the number as it stands when it
// is called. The Decimal must outlive the layout; a temporary passed here would leave the reader
// dangling.
ItemValue decimalOf(const Decimal& value)
{
    return [&value] { return Value(value); };
}

// Reads by reference as decimalOf does, which lets the closing texts be filled in after the layout
// has been built.
ItemValue catalogTextOf(const QString& text)
{
    return [&text] { return Value(text); };
}

// A4 across, 277 mm between the margins.
ReportLayout catalogLayout(const FirmHeader& firm, const CatalogOptions& o, const Record& product, const Record& group,
                           const CatalogLocals& loc)
{
    const ReportFont bold{.bold = true};
    ReportLayout l = listReportFrame(firm, o.title, PageOrientation::Landscape, 8, {
        text(0, 26, 25, 5, "EAN").inFont(bold),
        text(27, 26, 80, 5, "Naziv").inFont(bold),
        text(108, 26, 55, 5, "Skupina").inFont(bold),
        text(164, 26, 25, 5, "Cena brez DDV").right().inFont(bold),
        text(190, 26, 25, 5, "Cena z DDV").right().inFont(bold),
        // The headings of the stock line are empty without their box.
        text(216, 26, 25, 5, o.quantity ? QStringLiteral("Zaloga") : QString()).right().inFont(bold),
        text(242, 26, 35, 5, o.value ? QStringLiteral("Vrednost zaloge") : QString()).right().inFont(bold),
    });
    // printProduct prints the first two bands by these names, so a renamed band needs its print
    // call changed too. Columns line up with the headings by position: "Skupina" starts at 108 and
    // is 55 wide, covering the code from 108 and the name from 118 to 163. The stock band is a
    // separate line, its fields beginning at 216, to the right of the last price column, which
    // ends at 215.
    l.details = {
        band("Izdelek", 4.5, {
            field(0, 0, 25, 4.5, fieldOf(product, "EAN"), "@S13"),
            field(27, 0, 80, 4.5, fieldOf(product, "NAZIV"), "@s60"),
            field(108, 0, 8, 4.5, fieldOf(product, "SKUPINA"), "@n4B").right(),
            field(118, 0, 45, 4.5, fieldOf(group, "NAZIV"), "@s30"),
            field(164, 0, 25, 4.5, fieldOf(product, "CENABREZDDV"), "@n14`4B").right(),
            field(190, 0, 25, 4.5, fieldOf(product, "CENAZDDV"), "@n14`4B").right(),
        }),
        band("Zaloga", 4.5, {
            field(216, 0, 25, 4.5, decimalOf(loc.zaloga), "@n-13`3B").right(),
            field(242, 0, 35, 4.5, decimalOf(loc.vrednostZaloge), "@n-17`3B").right(),
        }),
        // The closing block, printed by the pass itself: also when no product was
        // printed, the page then holding the header and this block.
        settingsBand(frameWidth(l),
                     {catalogTextOf(loc.kriterij1), catalogTextOf(loc.kriterij2), catalogTextOf(loc.razvrscanje)}),
    };
    l.title = o.title;
    return l;
}

// One run of the report. The choices are copied on construction, the files are opened by run(),
// and pass() does the reading and printing.
class CatalogPrint {
public:
    CatalogPrint(ReportControl& control, const FirmHeader& firm)
        : control_(control), firm_(firm), o_(CatalogOptions::from(control.values()))
    {
    }

    PassOutcome run()
    {
        // The indexes below follow the order of this list. The opened files belong to this local,
        // so the three pointers are valid only until run() returns, and pass() has to be called
        // from here.
        const PassFiles files(control_.data(), {u"ARTIKLI", u"SFGRUPE", u"ZALOGA"}, PassFiles::First::WithRelations);
        if (!files.ok())
            return PassOutcome::Failed;
        products_ = &files[0];
        groups_ = &files[1];
        stock_ = &files[2];
        return pass();
    }

private:
    PassOutcome pass()
    {
        // The layout takes references to the two records and to loc_, so building it before
        // anything is read is fine: the bands pick up the values later.
        writer_ = &control_.begin(catalogLayout(firm_, o_, products_->record(), groups_->record(), loc_));
        const qint64 total = products_->records().value_or(0);
        qint64 done = 0;
        Status read = start();
        // start() only positions; the first product comes from the first next(). If positioning
        // does not give Ok, the body is skipped and `read` keeps that status for the test after
        // the loop.
        while (read == Status::Ok && (read = products_->next()) == Status::Ok) {
            // A cancelled run leaves at once, without the settings band and without finish().
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            // Counts the products read, including those the ranges then leave out.
            control_.progress(++done, total);
            const Record& p = products_->record();
            // Past the end of the key range: nothing further lies in it.
            if (o_.order == CatalogOpt::ByName && o_.names.pastEnd(p.text(u"KRATEKNAZIV")))
                break;
            // Stopping early is right only because the records come in group order here. With
            // groups 3 to 5, the first product of group 6 ends the pass. By code there is no such
            // stop, and the file is read to its end.
            if (o_.order == CatalogOpt::ByGroup && p.integer(u"SKUPINA") > o_.groups.last())
                break;
            // Both ranges are tested in every order, since the key covers at most the leading one.
            // Sorted by name with groups 3 to 5, a product of group 7 is skipped and reading goes
            // on, because a later name may again belong to group 4.
            if (!o_.groups.contains(std::uint16_t(p.integer(u"SKUPINA"))) ||
                !o_.names.contains(p.text(u"KRATEKNAZIV")))
                continue;
            printProduct();
        }
        // Two endings are normal: Ok is left by a break past the range, NotFound by running out of
        // records. Another status means a failed read, and the run ends without its closing block.
        if (read != Status::Ok && read != Status::NotFound)
            return PassOutcome::Failed;  // shown by the file layer
        loc_.kriterij1 = QStringLiteral("Od naziva: ") + platform::clipped(o_.names.from) +
                         QStringLiteral(" do naziva: ") + platform::clipped(o_.names.to);
        // Prints the bounds as they were chosen, not as they were applied: groups from 3 with no
        // upper bound read "Od skupine izdelkov: 3 do skupine izdelkov: 0".
        loc_.kriterij2 = QStringLiteral("Od skupine izdelkov: %1 do skupine izdelkov: %2")
                             .arg(o_.groups.from)
                             .arg(o_.groups.to);
        loc_.razvrscanje = o_.order == CatalogOpt::ByGroup  ? QStringLiteral("Razvrščanje: Po skupini izdelkov")
                           : o_.order == CatalogOpt::ByCode ? QStringLiteral("Razvrščanje: Po EAN kodi")
                                                            : QStringLiteral("Razvrščanje: Po nazivu");
        // The three texts must be set by now, as the band reads them when it prints.
        writer_->print(u"Nastavitev");
        writer_->finish();
        return PassOutcome::Completed;
    }

    // Positions at the start of the order's key range.
    Status start()
    {
        Record& p = products_->record();
        // Clearing first leaves the other parts of the key empty, so no leftover value can move
        // the starting point past products that belong to the range.
        p.clear();
        switch (o_.order) {
        case CatalogOpt::ByGroup:
            p.setInteger(u"SKUPINA", o_.groups.from);
            return products_->setPosition(u"ARTIKLI:SKUPINANAZIVKLJUC");
        // The ranges say nothing about codes, so this order starts at the first record and leaves
        // the selection to the tests in pass().
        case CatalogOpt::ByCode: return products_->setToStart(u"ARTIKLI:SIFRAKLJUC");
        default:
            p.setText(u"KRATEKNAZIV", o_.names.from);
            return products_->setPosition(u"ARTIKLI:NAZIVKLJUC");
        }
    }

    // The product line and, when asked for, its stock line.
    void printProduct()
    {
        const Record& p = products_->record();
        // A product whose group is not found must print an empty group name, not the name fetched
        // for the product before it.
        fetchOrClear(*groups_, u"SFGRUPE:SIFRAKLJUC",
                     [&p](Record& g) { g.setInteger(u"SIFRA", p.integer(u"SKUPINA")); });
        // Printed before the stock is looked at, so the product keeps its line even when its stock
        // line is left out below.
        writer_->print(u"Izdelek");
        // With neither box ticked the stock file is not read, so no message about missing stock
        // can appear either.
        if (!o_.quantity && !o_.value)
            return;
        Record& s = stock_->record();
        s.clear();
        s.setText(u"EAN", p.text(u"EAN"));
        s.setInteger(u"ENOTA", o_.warehouse);
        // No stock record in the warehouse, or one that cannot be read: told for the
        // product, whose stock then counts as 0, and the pass goes on.
        if (stock_->fetch(u"ZALOGA:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
            platform::showMessage(platform::clipped(p.text(u"EAN")) + QStringLiteral(" - BRANJE ZALOGE"),
                                  platform::data::codeAndText(stock_->lastError()),
                                  platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
            // Empties the record so that the amounts below come out as 0 and nothing from an
            // earlier product is printed.
            s.clear();
        }
        loc_.zaloga = s.decimal(u"ZALOGA");
        // The sale value is worked out here and rounded to 2 places: a price of 2.50 and a stock
        // of 3.333 make 8.3325, kept as 8.33. The purchase value is taken from the stock record as
        // it stands.
        loc_.vrednostZaloge = o_.atSalePrice ? (p.decimal(u"CENABREZDDV") * loc_.zaloga).rounded(2)
                                             : s.decimal(u"VREDNOSTZALOGE");
        // With the box ticked, a stock of 0 or -2 leaves just the product line, while 0.001 still
        // prints. A product without a stock record counts as 0 and so drops its stock line too,
        // after its message.
        if (o_.positiveOnly && loc_.zaloga <= Decimal())
            return;
        writer_->print(u"Zaloga");
    }

    ReportControl& control_;
    // Refers to the header held by the procedure's lambda, which must live as long as this object.
    const FirmHeader& firm_;
    const CatalogOptions o_;
    FileAccess* products_ = nullptr;
    FileAccess* groups_ = nullptr;
    FileAccess* stock_ = nullptr;
    ReportWriter* writer_ = nullptr;
    // The layout points into this member, so the object must stay in place from begin() to
    // finish().
    CatalogLocals loc_;
};

}  // namespace

ReportProcedure izpisSifrantArtikli()
{
    // The firm's header is captured when the procedure is made, whereas the choices are read from
    // the control when the report runs. The files named here are the same three that run() opens.
    return catalogueReport(
        kCatalogReportProcedure, {QStringLiteral("ARTIKLI"), QStringLiteral("SFGRUPE"), QStringLiteral("ZALOGA")},
        [firm = FirmHeader::fromGlobals()](ReportControl& control) { return CatalogPrint(control, firm).run(); });
}

}  // namespace products
