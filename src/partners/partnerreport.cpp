/*
 * Prints the partner list on A4 from choices made in an option window. The window's values reach
 * the print as a map, which PartnerReportOptions::from turns into typed limits; PartnerPrint then
 * reads SFPARTN, either along a key or through a list sorted in memory, and partnerPasses decides
 * on each record. The bands take no arguments: they read the SFPARTN buffer and one shared Locals,
 * so both must be filled before a band is printed. A closing band states the chosen settings.
 */
#include "partners/partnerreport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "partners/partnerrows.h"
#include "partners/postoffices.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/listframe.h"
#include "platform/ui/pickerhandback.h"
#include "shell/firmheader.h"
#include "shell/optionglobals.h"

namespace partners {

using namespace platform::report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;
namespace key = partnerreportkey;

namespace {

const QString kOptionsProcedure = QStringLiteral("OknoIzpisaPartnerji");
const QString kReportProcedure = QStringLiteral("IzpisSifrantPartnerji");
const QString kTitle = QStringLiteral("Šifrant poslovnih partnerjev");
// Post codes are looked up in this country.
const QString kHomeCountry = QStringLiteral("SI");
// A name limit takes 20 characters, while names and limits are both padded to 40 before they are
// compared.
constexpr int kNameRangeLength = 20;
constexpr int kNameLength = 40;
constexpr int kLineLength = 100;

// A post code as the number it stands for; 0 when it is not one.
std::uint32_t postCodeValue(const QString& stored)
{
    // Empty text, text with letters such as "A-1010" and numbers beyond 32 bits all give 0, so a
    // lower limit above 0 leaves such partners out. Leading zeros do not count: "0100" is 100.
    bool ok = false;
    const qulonglong number = stored.trimmed().toULongLong(&ok);
    return ok && number <= 0xFFFFFFFFu ? std::uint32_t(number) : 0;
}

// Clamps instead of wrapping: -5 becomes 0 and anything above 4294967295 becomes that maximum. A
// value that is absent or not a number arrives as 0, which the upper limits take as "no limit".
std::uint32_t u32Of(const QVariant& value)
{
    const qlonglong n = value.toLongLong();
    return n < 0 ? 0 : n > 0xFFFFFFFFLL ? 0xFFFFFFFFu : std::uint32_t(n);
}

}  // namespace

// Absent keys fall back to no limits, all VAT groups and order by name. Name limits are cut again
// here, so the result keeps to their length even when the map was not filled by the option window.
PartnerReportOptions PartnerReportOptions::from(const QVariantMap& values)
{
    PartnerReportOptions o;
    o.odSifre = u32Of(values.value(key::OdSifre));
    o.doSifre = u32Of(values.value(key::DoSifre));
    o.odNaziva = values.value(key::OdNaziva).toString().left(kNameRangeLength);
    o.doNaziva = values.value(key::DoNaziva).toString().left(kNameRangeLength);
    o.odPoste = u32Of(values.value(key::OdPoste));
    o.doPoste = u32Of(values.value(key::DoPoste));
    o.zavezanec = values.value(key::Zavezanec, int(All)).toInt();
    o.sort = values.value(key::Sort, int(ByName)).toInt();
    o.nazivIzpisa = values.value(key::NazivIzpisa).toString();
    o.telefoni = values.value(key::Telefoni).toInt() == 1;
    return o;
}

// Plain numbers of up to eight digits are filled with zeros on the left: "1234567" prints as
// "01234567". A number made of zeros alone prints as nothing, like an empty one. Anything else,
// such as a mark with letters or nine digits, prints as stored, without its outer padding handled
// by clipped().
QString printedTaxNumber(const QString& stored)
{
    const QString number = stored.trimmed();
    if (number.isEmpty())
        return {};
    const bool plain = number.size() <= 8 && std::all_of(number.begin(), number.end(), [](QChar c) {
                           return c >= u'0' && c <= u'9';
                       });
    if (!plain)
        return platform::clipped(stored);
    return number.toULongLong() == 0 ? QString() : number.rightJustified(8, u'0');
}

// The labels "tel.:" and "odgovorna oseba:" are printed even when their values are empty; the
// second telephone and the fax bring their separators only when filled. The line is cut at 100
// characters, so the responsible person at its end is the first to be shortened.
QString telephoneLine(const QString& telefon, const QString& telefon2, const QString& telefaks,
                      const QString& odgovornaOseba)
{
    QString line = QStringLiteral("tel.: ") + platform::clipped(telefon);
    if (!platform::clipped(telefon2).isEmpty())
        line += QStringLiteral(", ") + platform::clipped(telefon2);
    if (!platform::clipped(telefaks).isEmpty())
        line += QStringLiteral(" faks: ") + platform::clipped(telefaks);
    line += QStringLiteral(" odgovorna oseba: ") + platform::clipped(odgovornaOseba);
    return line.left(kLineLength);
}

// Each range is switched on by its upper limit alone: codes from 500 to 0 let every code through,
// and a lower limit without an upper one has no effect. Both ends of a range belong to it. The
// conditions are joined by "and", so one failure is enough to leave the partner out.
bool partnerPasses(const PartnerReportOptions& o, std::uint32_t code, const QString& naziv, const QString& postCode,
                   const QString& ddv)
{
    // Indexed by the distance from Payers, so the marks must stay in the order of the choices
    // Payers, EndCustomers, FlatRate. The range test before the access keeps All and unknown
    // values from indexing the array.
    static const char16_t kVatMarks[] = {u'D', u'N', u'P'};
    if (o.zavezanec >= PartnerReportOptions::Payers && o.zavezanec <= PartnerReportOptions::FlatRate &&
        platform::clipped(ddv) != QChar(kVatMarks[o.zavezanec - PartnerReportOptions::Payers]))
        return false;
    if (o.doPoste != 0) {
        const std::uint32_t post = postCodeValue(postCode);
        if (post < o.odPoste || post > o.doPoste)
            return false;
    }
    if (o.doSifre != 0 && (code < o.odSifre || code > o.doSifre))
        return false;
    if (!platform::clipped(o.doNaziva).isEmpty()) {
        // Compared as the old runtime compares texts of different lengths: the shorter
        // one padded with blanks.
        const QString name = naziv.leftJustified(kNameLength);
        // The upper limit is a full name, not a beginning: with "M" as the limit, "MARKET" sorts
        // after it and is left out.
        if (platform::compareSlovenian(name, o.odNaziva.leftJustified(kNameLength)) < 0 ||
            platform::compareSlovenian(name, o.doNaziva.leftJustified(kNameLength)) > 0)
            return false;
    }
    return true;
}

// --- the option window ------------------------------------------------------------------

namespace {

// The post-code entry's lookup: the post office's name after it, BrowseSFPTT for a post
// code that has none and from the button.
class PostCodeLookup {
public:
    // Adds the button and the name label to the entry's row and connects both to the picker. The
    // entry's "accepted" property holds the code that was last dealt with, and is what tells a new
    // code from an unchanged one when the entry finishes editing.
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row, const QString& key)
    {
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        button->setStatusTip(button->toolTip());
        auto* name = new QLabel;
        // The label carries the field's key as its object name, by which postOfficeShown finds it.
        name->setObjectName(key);
        name->setMinimumWidth(30 * name->fontMetrics().averageCharWidth());
        row->addWidget(button);
        row->addWidget(name, 1);
        QPointer<OptionWindow> self(&window);
        // The window may open with a code already in the entry, so its name is looked up at once;
        // marking that code as accepted keeps a mere walk through the entry from opening the
        // picker.
        const std::uint32_t code = u32Of(window.values().value(key));
        name->setText(code ? nameOf(window.context(), code) : QString());
        entry->setProperty("accepted", qlonglong(code));
        QObject::connect(entry, &QLineEdit::editingFinished, &window, [self, entry, name, key] {
            const qlonglong code = self->values().value(key).toLongLong();
            if (entry->property("accepted").toLongLong() == code)
                return;  // unchanged (or the picker took the focus)
            // Must be set before pick(): the picker takes the focus, which can make the entry
            // finish editing again, and the comparison above then ends that second call.
            entry->setProperty("accepted", code);
            if (code == 0) {
                name->clear();
                return;
            }
            const QString found = nameOf(self->context(), std::uint32_t(code));
            if (!found.isEmpty()) {
                name->setText(found);
                return;
            }
            pick(*self, entry, name, key, entry);
        });
        QObject::connect(button, &QToolButton::clicked, &window,
                         [self, entry, name, key, button] { pick(*self, entry, name, key, button); });
    }

private:
    static QString nameOf(WindowContext& context, std::uint32_t code)
    {
        return platform::clipped(postOfficeNameOf(context.data(), Value(kHomeCountry), Value(QString::number(code))));
    }

    // BrowseSFPTT from the typed post code; a completed pick into the entry, a cancelled
    // one clears the name and puts the focus back on `back`.
    static void pick(OptionWindow& window, QLineEdit* entry, QLabel* name, const QString& key, QWidget* back)
    {
        WindowContext& context = window.context();
        platform::data::FileAccess* offices = context.data().file(u"SFPTT");
        if (!offices)
            return;
        // The SFPTT buffer serves both ways: it carries the country and typed code to the picker
        // and brings the chosen post office back. Clearing it first keeps values of an earlier
        // record out of the request.
        offices->record().clear();
        offices->record().set(u"OZNAKADRZAVE", Value(kHomeCountry));
        offices->record().set(u"POSTNASTEVILKA", Value(QString::number(window.values().value(key).toLongLong())));
        QPointer<OptionWindow> self(&window);
        using platform::ui::FocusBack;
        platform::ui::callPicker(
            *entry, {.picked = FocusBack::after(name), .cancelled = FocusBack::on(back)},  // on past the name
            [&context](platform::ui::Continuation picked) { BrowseSFPTT(context, Request::Select, std::move(picked)); },
            [self, entry, name, key, offices](Response r) {
                // The window can be closed while the picker is open; entry and label go with it,
                // so nothing may be touched before this test.
                if (!self)
                    return;
                if (r != Response::Completed) {
                    // Only the name goes. The typed code stays in the entry as a limit and stays
                    // accepted, so leaving the entry again does not reopen the picker for it.
                    name->clear();
                    return;
                }
                const std::uint32_t code = postCodeValue(offices->record().text(u"POSTNASTEVILKA"));
                self->setValue(key, qlonglong(code));
                // Recorded as accepted along with the new value, so that the entry does not look
                // up the picked code once more when it finishes editing.
                entry->setProperty("accepted", qlonglong(code));
                name->setText(platform::clipped(offices->record().text(u"NAZIVPOSTE")));
            });
    }
};

// A number entry of six places with the lookup beside it. The key is captured by copy because the
// hook is kept in the field and outlives this call's arguments.
OptionField postCodeField(const QString& fieldKey, const QString& prompt, const QString& tip)
{
    OptionField f = numberField(fieldKey, prompt, QStringLiteral("@n_6B"), tip);
    f.beside = [fieldKey](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        PostCodeLookup::attach(window, entry, row, fieldKey);
    };
    return f;
}

}  // namespace

// The keys given to the fields are the ones PartnerReportOptions::from reads. A key changed on one
// side only causes no error: the print simply falls back to that option's default. The values of
// the choices likewise have to match the cases in partnerPasses, keyName and fillSettings.
OptionWindowDeclaration oknoIzpisaPartnerjiOptions()
{
    using O = PartnerReportOptions;
    OptionField vat = choiceField(key::Zavezanec, QStringLiteral(" Zavezanec za plačilo"),
                                  {{QStringLiteral(" Vsi"), O::All},
                                   {QStringLiteral(" Davčni zavezanci"), O::Payers},
                                   {QStringLiteral(" Končni kupci "), O::EndCustomers},
                                   {QStringLiteral(" Pavšalisti"), O::FlatRate}},
                                  O::All);
    vat.opening = OptionOpening::Initial;  // " Vsi" at each opening
    return {
        .procedure = kOptionsProcedure,
        .title = QStringLiteral("  IZPIS ŠIFRANTA POSLOVNIH PARTNERJEV"),
        .fields = {shell::shared(numberField(key::OdSifre, QStringLiteral("Od šifre:"), QStringLiteral("@n_12B"),
                                             QStringLiteral("Začetna šifra partnerja"))),
                   shell::shared(numberField(key::DoSifre, QStringLiteral("Do šifre:"), QStringLiteral("@n_12B"),
                                             QStringLiteral("Končna šifra partnerja"))),
                   shell::shared(textField(key::OdNaziva, QStringLiteral("Od naziva:"), kNameRangeLength)),
                   shell::shared(textField(key::DoNaziva, QStringLiteral("Do naziva:"), kNameRangeLength)),
                   shell::shared(postCodeField(key::OdPoste, QStringLiteral("Od poštne številke:"),
                                               QStringLiteral("Začetna poštna številka"))),
                   shell::shared(postCodeField(key::DoPoste, QStringLiteral("Do poštne številke:"),
                                               QStringLiteral("Končna poštna številka"))),
                   std::move(vat),
                   shell::shared(choiceField(key::Sort, QStringLiteral(" Razvrščanje"),
                                             {{QStringLiteral(" Po nazivu"), O::ByName},
                                              {QStringLiteral(" Po šifri"), O::ByCode},
                                              {QStringLiteral(" Po oznaki"), O::ByMark},
                                              {QStringLiteral(" Po davčni številki"), O::ByTaxNumber}},
                                             O::ByName)),
                   textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), kLineLength, kTitle,
                             OptionOpening::Initial),
                   shell::sharedBox(checkField(key::Telefoni, QStringLiteral(" Izpis telefonov in odgovorne osebe")),
                                    &shell::Globals::PartnerListBoxes)},
        .startCaption = QStringLiteral("  Izpis   F5]"),
        .report = izpisSifrantPartnerji,
    };
}

OknoIzpisaPartnerjiWindow::OknoIzpisaPartnerjiWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisaPartnerjiOptions(), parent)
{
}

// Gives the text of the label that PostCodeLookup::attach named after the field. A key without
// such a label gives an empty text, the same as a code whose name is not shown.
QString OknoIzpisaPartnerjiWindow::postOfficeShown(const QString& fieldKey) const
{
    const auto* name = findChild<QLabel*>(fieldKey);
    return name ? name->text() : QString();
}

// The request is ignored: the window opens in the same way for each of them.
void OknoIzpisaPartnerji(WindowContext& context, Request, Continuation done)
{
    openOptionWindowOf<OknoIzpisaPartnerjiWindow>(context, std::move(done));
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// The returned function keeps a reference and reads the text anew at each call, which is how one
// layout prints a different partner each time. The text must therefore outlive the layout; a
// temporary must not be passed here.
ItemValue local(const QString& text)
{
    return [&text] { return Value(text); };
}

// The report's locals: what its bands print besides the partner's fields.
struct Locals {
    QString posta;     // LOC:POSTA
    QString telefoni;  // LOC:TELEFONI
    QString davcna;    // the tax number as printed
    QString kriterij[4];
    QString razvrscanje;
};

// A4 upright, 190 mm between the margins; `partner` is the SFPARTN buffer.
ReportLayout partnerLayout(const FirmHeader& firm, const QString& title, const platform::data::Record& partner,
                           const Locals& loc)
{
    const ReportFont bold{.bold = true};
    // The captions start at 0, 17, 90 and 150 mm, the same places as the columns of the "Partner"
    // band below; a column moved in one has to be moved in the other. The last one ends at 150 +
    // 40 = 190 mm, the full width.
    ReportLayout l = listReportFrame(shell::firmHeaderItems(firm, title), PageOrientation::Portrait, 8, {
        text(0, 26, 14, 5, "Šifra").right().inFont(bold),
        text(17, 26, 70, 5, "Naziv 1-2").inFont(bold),
        text(90, 26, 58, 5, "Naslov").inFont(bold),
        text(150, 26, 40, 5, "Ident. št. za DDV").inFont(bold),
    });
    // A partner takes three lines of 4 mm, at 0, 4 and 8, in a band of 13 mm, which leaves 1 mm
    // before the next. The band names are the ones PartnerPrint passes to print().
    l.details = {
        band("Partner", 13, {
            field(0, 0, 14, 4, fieldOf(partner, "SIFRA"), "@n_8B").right(),
            field(17, 0, 70, 4, fieldOf(partner, "NAZIV"), "@s40"),
            field(90, 0, 58, 4, fieldOf(partner, "NASLOV"), "@s40"),
            field(150, 0, 6, 4, fieldOf(partner, "DRZAVAOZNAKA"), "@s2"),
            field(157, 0, 33, 4, local(loc.davcna), "@s15"),
            field(17, 4, 70, 4, fieldOf(partner, "NAZIV2"), "@s40"),
            field(90, 4, 58, 4, local(loc.posta), "@s60"),
            field(17, 8, 173, 4, local(loc.telefoni), "@s100"),
        }),
        band("Nastavitev", 36, {
            text(0, 3, 60, 5, "Nastavitev izpisa:").inFont(bold),
            field(0, 9, 190, 5, local(loc.kriterij[0]), "@s100"),
            field(0, 14, 190, 5, local(loc.kriterij[1]), "@s100"),
            field(0, 19, 190, 5, local(loc.kriterij[2]), "@s100"),
            field(0, 24, 190, 5, local(loc.kriterij[3]), "@s100"),
            line(0, 30, 190, 30),
            field(0, 31, 190, 5, local(loc.razvrscanje), "@s100"),
        }),
    };
    l.title = title;
    return l;
}

// States the limits as they were entered, including those that had no effect: codes from 500 to 0
// appear as such although partnerPasses then let every code through. An unknown VAT group or order
// leaves its line empty.
void fillSettings(const PartnerReportOptions& o, Locals& loc)
{
    loc.kriterij[0] = QStringLiteral("Od šifre: %1 do šifre: %2").arg(o.odSifre).arg(o.doSifre);
    // Both names go in through a single arg() call, so a "%2" typed into the first name is not
    // taken for the second placeholder.
    loc.kriterij[1] = QStringLiteral("Od naziva: %1 do naziva: %2")
                          .arg(platform::clipped(o.odNaziva), platform::clipped(o.doNaziva));
    loc.kriterij[2] = QStringLiteral("Od poštne številke: %1 do poštne številke: %2").arg(o.odPoste).arg(o.doPoste);
    switch (o.zavezanec) {
    case PartnerReportOptions::All: loc.kriterij[3] = QStringLiteral("Vsi"); break;
    case PartnerReportOptions::Payers: loc.kriterij[3] = QStringLiteral("Davčni zavezanci"); break;
    case PartnerReportOptions::EndCustomers: loc.kriterij[3] = QStringLiteral("Končni kupci"); break;
    case PartnerReportOptions::FlatRate: loc.kriterij[3] = QStringLiteral("Pavšalisti"); break;
    default: loc.kriterij[3].clear(); break;
    }
    switch (o.sort) {
    case PartnerReportOptions::ByName: loc.razvrscanje = QStringLiteral("Razvrščanje: Po nazivu"); break;
    case PartnerReportOptions::ByCode: loc.razvrscanje = QStringLiteral("Razvrščanje: Po šifri"); break;
    case PartnerReportOptions::ByMark: loc.razvrscanje = QStringLiteral("Razvrščanje: Po oznaki"); break;
    case PartnerReportOptions::ByTaxNumber:
        loc.razvrscanje = QStringLiteral("Razvrščanje: Po davčni številki");
        break;
    default: loc.razvrscanje.clear(); break;
    }
}

// Order 4: the passing partners' codes by tax number (plain numbers by their value,
// before other marks), then code.
struct TaxOrder {
    QString sortText;
    std::uint32_t code = 0;
};

// The leading "0" or "1" puts plain numbers before everything else, and filling to 20 digits makes
// text order equal number order: "99" sorts before "12345678". "0123" and "123" become the same
// text, and the partner code then decides. An empty number becomes just "1", so it comes after the
// plain numbers.
QString taxSortText(const QString& stored)
{
    const QString number = stored.trimmed();
    const bool digits =
        !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? QStringLiteral("0") + number.rightJustified(20, u'0') : QStringLiteral("1") + number;
}

// One run of the report. The options are read once, on construction, so they stay the same for the
// whole pass and for the settings printed at its end.
class PartnerPrint {
public:
    PartnerPrint(ReportControl& control, const FirmHeader& firm)
        : control_(control), firm_(firm), options_(PartnerReportOptions::from(control.values()))
    {
    }

    PassOutcome run()
    {
        platform::data::FileRelations& relations = *control_.data().relations(u"SFPARTN");
        if (relations.open() != Status::Ok)
            return PassOutcome::Failed;
        partners_ = control_.data().file(u"SFPARTN");
        // The layout is built before any partner is read, because it holds on to the SFPARTN
        // buffer and loc_ rather than to their contents; each later read changes what the bands
        // show.
        writer_ = &control_.begin(partnerLayout(firm_, options_.nazivIzpisa, partners_->record(), loc_));
        // Serves the progress display only; a count that cannot be had becomes 0 and does not stop
        // the print.
        total_ = partners_->records().value_or(0);
        const PassOutcome outcome = options_.sort == PartnerReportOptions::ByTaxNumber ? byTaxNumber() : inKeyOrder();
        // A cancelled pass also gets its settings band and is finished with the partners printed
        // so far; only a failed one is left without both.
        if (outcome != PassOutcome::Failed) {
            fillSettings(options_, loc_);
            writer_->print(u"Nastavitev");
            writer_->finish();
        }
        (void)relations.close();  // only read
        return outcome;
    }

private:
    // Order by tax number does not come through here, since run() sends it to byTaxNumber(). The
    // empty name is thus left for values outside the known orders.
    QString keyName() const
    {
        switch (options_.sort) {
        case PartnerReportOptions::ByName: return QStringLiteral("SFPARTN:NAZIVKLJUC");
        case PartnerReportOptions::ByCode: return QStringLiteral("SFPARTN:SIFRAKLJUC");
        case PartnerReportOptions::ByMark: return QStringLiteral("SFPARTN:DAVCNASTEVKLJUC");
        default: return {};  // the file's own order
        }
    }

    bool passes() const
    {
        const platform::data::Record& p = partners_->record();
        return partnerPasses(options_, std::uint32_t(p.integer(u"SIFRA")), p.text(u"NAZIV"),
                             p.text(u"POSTNASTEVILKA"), p.text(u"DDV"));
    }

    // Expects the partner in the SFPARTN buffer. The band reads loc_ while it prints, so its texts
    // have to be set before print().
    void printPartner()
    {
        platform::data::DataContext& data = control_.data();
        const platform::data::Record& p = partners_->record();
        // Looked up with the partner's own country, unlike the option window, which knows home
        // post codes only. A post office that is not found leaves the code alone on the line.
        loc_.posta = (platform::clipped(p.text(u"POSTNASTEVILKA")) + QStringLiteral("  ") +
                      platform::clipped(postOfficeNameOf(data, p.value(u"DRZAVA"), p.value(u"POSTNASTEVILKA"))))
                         .left(60);
        // Emptied explicitly when telephones are not wanted, because loc_ is kept from one partner
        // to the next.
        loc_.telefoni = options_.telefoni ? telephoneLine(p.text(u"TELEFON"), p.text(u"TELEFON2"),
                                                          p.text(u"TELEFAKS"), p.text(u"ODGOVORNAOSEBA"))
                                          : QString();
        loc_.davcna = printedTaxNumber(p.text(u"DAVCNASTEVILKA"));
        writer_->print(u"Partner");
    }

    PassOutcome inKeyOrder()
    {
        Status read = partners_->setToStart(keyName());
        qint64 done = 0;
        // The loop ends on the first status other than Ok. NotFound is the normal end of the file,
        // so an empty file also counts as completed; any other status fails the report.
        while (read == Status::Ok && (read = partners_->next()) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            if (passes())
                printPartner();
            // Counts records read, not printed, so the display also moves through long stretches
            // that the limits leave out.
            control_.progress(++done, total_);
        }
        return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
    }

    // Works in two passes: the first collects the sort text and code of each passing partner, the
    // second fetches the partners again by code in sorted order. Only these small entries are held
    // in memory, not whole records. Nothing is printed before the first pass has reached the end
    // of the file.
    PassOutcome byTaxNumber()
    {
        std::vector<TaxOrder> order;
        Status read = partners_->setToStart(QStringLiteral("SFPARTN:SIFRAKLJUC"));
        qint64 done = 0;
        while (read == Status::Ok && (read = partners_->next()) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            if (passes())
                order.push_back({taxSortText(partners_->record().text(u"DAVCNASTEVILKA")),
                                 std::uint32_t(partners_->record().integer(u"SIFRA"))});
            // The first pass fills the first half of the display: after 100 of 100 records it
            // stands at 50.
            control_.progress(++done / 2, total_);
        }
        if (read != Status::NotFound)
            return PassOutcome::Failed;
        std::stable_sort(order.begin(), order.end(), [](const TaxOrder& a, const TaxOrder& b) {
            const int cmp = platform::compareSlovenian(a.sortText, b.sortText);
            // Equal sort texts, such as those of all partners without a tax number, are ordered by
            // partner code.
            return cmp != 0 ? cmp < 0 : a.code < b.code;
        });
        qint64 printed = 0;
        for (const TaxOrder& entry : order) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            // fetch() takes its key from the buffer, so the code is placed there first; clearing
            // removes the fields of the partner printed before.
            partners_->record().clear();
            partners_->record().setInteger(u"SIFRA", entry.code);
            if (partners_->fetch(u"SFPARTN:SIFRAKLJUC", platform::data::Report::Quiet) == Status::Ok)
                printPartner();  // one deleted meanwhile is left out
            // The second pass fills the other half by its share of the printed entries: with 200
            // records and 50 entries, the 25th gives 100 + 25 * 200 / 100 = 150 and the 50th gives
            // 200. Multiplying before dividing keeps the whole-number division from rounding the
            // steps to 0.
            control_.progress(total_ / 2 + ++printed * total_ / (2 * std::max<qint64>(1, qint64(order.size()))),
                              total_);
        }
        return PassOutcome::Completed;
    }

    ReportControl& control_;
    const FirmHeader& firm_;
    const PartnerReportOptions options_;
    platform::data::FileAccess* partners_ = nullptr;
    ReportWriter* writer_ = nullptr;
    // The layout's items refer to these texts by address, so they live in the object for the whole
    // run and are overwritten in place.
    Locals loc_;
    qint64 total_ = 0;
};

}  // namespace

ReportProcedure izpisSifrantPartnerji()
{
    ReportProcedure report;
    report.procedure = kReportProcedure;
    // The firm's heading is taken when the procedure is put together and kept inside the print
    // function, so the print itself does not read the globals. PartnerPrint only refers to it,
    // which holds because the function outlives the run.
    report.print = [firm = FirmHeader::fromGlobals()](ReportControl& control) {
        return PartnerPrint(control, firm).run();
    };
    report.reads = PassReads::OneState;
    // The post offices' names are read per partner.
    report.opens = {QStringLiteral("SFPARTN"), QStringLiteral("SFPTT")};
    return report;
}

}  // namespace partners
