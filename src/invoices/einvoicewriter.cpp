/*
 * Turns one stored invoice into the records of an e-invoice and adds them to the working files.
 * writeEInvoice opens the files, then reads, builds, numbers and adds inside one transaction, and
 * notes the new identity in OwnEInvoiceWork only after the commit. buildEInvoice touches no file:
 * from the collected source it returns either complete records or a refusal with its message.
 * Zapis_eRACUNI runs the writing behind a progress window and hands the run to a callback, where
 * identity 0 means the writing was stopped. registerEInvoice and takeOutEInvoice work later, each
 * in a transaction of its own.
 */
#include "invoices/einvoicewriter.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "invoices/amounts.h"
#include "invoices/einvoicework.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::Decimal;
using platform::MessageIcon;
using platform::Picture;
using platform::clipped;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kWindowTitle = QStringLiteral("   IZDELAVA e-RAČUNOV");

// The pictures of the working data.
const Picture& picture(const char16_t* text)
{
    struct Cached {
        const char16_t* text;
        Picture picture;
    };
    // Parsed once, on the first call. A picture text newly used in this file has to be added here,
    // because a text not in the table gets the default-constructed picture below.
    static const Cached cached[] = {
        {u"D010-", Picture::parse(u"D010-")},     {u"N-12.2", Picture::parse(u"N-12.2")},
        {u"N-12.2B", Picture::parse(u"N-12.2B")}, {u"N-13.2", Picture::parse(u"N-13.2")},
        {u"N-_12.2", Picture::parse(u"N-_12.2")}, {u"N015", Picture::parse(u"N015")},
        {u"N02", Picture::parse(u"N02")},         {u"N_6", Picture::parse(u"N_6")},
    };
    // Compares the characters, not the pointers: equal literals in different places need not share
    // an address.
    for (const Cached& c : cached)
        if (QStringView(c.text) == QStringView(text))
            return c.picture;
    static const Picture invalid;
    return invalid;
}

// A picture's text holds "#" when the value did not fit.
bool fits(const QString& shown) { return !shown.contains(u'#'); }

QString plain(long long number) { return QString::number(number); }

// The first `count` characters of a text.
QString firstOf(const QString& text, int count) { return text.left(count); }

// Pairs of the program's unit and the code written to the e-invoice. eInvoiceUnitCode looks up a
// clipped, upper-cased unit, so the left side must be written in capitals.
const char16_t* const kUnitCodes[][2] = {
    {u"KOS", u"PCE"}, {u"CM", u"CMT"},  {u"M", u"MTR"},  {u"KG", u"KGM"},  {u"L", u"LTR"},
    {u"LIST", u"ST"}, {u"M3", u"MTQ"},  {u"M2", u"MTK"}, {u"URA", u"HUR"}, {u"GR", u"GRM"},
    {u"CM2", u"CMK"}, {u"DM", u"DMT"},  {u"MM", u"MMT"},
};

// Collects the fields of one record and the first value that does not fit its picture.
class Fields {
public:
    explicit Fields(EInvoiceFields& out, const char16_t* file) : out_(out), file_(file) {}

    // Stores the value as it is, without a width check. A value made with a picture outside this
    // class has to be checked by the caller, as the mark and the buyer's account are.
    void text(const char16_t* field, const QString& value) { out_.emplace_back(field, value); }
    void number(const char16_t* field, const char16_t* pictureText, const Decimal& value)
    {
        const QString shown = picture(pictureText).format(value);
        // Only the first misfit is remembered, as file and field, for example
        // "eRACUNI:ZNESEKRACUNA1". The text with "#" is still stored, so the caller must ask
        // tooWide before it uses the fields.
        if (!fits(shown) && tooWide_.isEmpty())
            tooWide_ = QString::fromUtf16(file_) + u':' + QString::fromUtf16(field);
        out_.emplace_back(field, shown);
    }
    void date(const char16_t* field, platform::DayNumber day) { out_.emplace_back(field, eInvoiceDate(day)); }

    // The field whose value did not fit its picture; empty when all did.
    const QString& tooWide() const { return tooWide_; }

private:
    // A reference to the caller's list, which has to outlive this object and stay where it is
    // while fields are added.
    EInvoiceFields& out_;
    const char16_t* file_;
    QString tooWide_;
};

// Leaves records unset, which is how writeEInvoice tells a refusal from a finished build.
EInvoiceBuild refusedBuild(QString title, QString text)
{
    EInvoiceBuild out;
    out.refusal = {std::move(title), std::move(text)};
    return out;
}

// The refusal for a value that does not fit; the field is named as file and field, so the user can
// find the value in the invoice.
EInvoiceBuild tooWide(const QString& field)
{
    return refusedBuild(kWindowTitle, QStringLiteral(" Vrednost polja ") + field +
                                          QStringLiteral(" je preširoka za zapis e-računa.|| e-Račun ni bil izdelan."));
}

// The order date of the header form: the digits of a day number; anything else (the
// form's "????", a blank, a number that is no date) is no date.
platform::DayNumber storedOrderDate(const QString& stored)
{
    const QString digits = stored.trimmed();
    // At most nine digits keeps the conversion below from overflowing. The range check after it
    // then drops numbers that lie outside the calendar.
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    for (QChar c : digits)
        if (!c.isDigit())
            return 0;
    const long long day = digits.toLongLong();
    return day >= platform::kFirstDay && day <= platform::kLastDay ? platform::DayNumber(day) : 0;
}

}  // namespace

// Takes a snapshot of the global settings, so that building depends only on its arguments and not
// on globals that may change meanwhile.
EInvoiceSettings EInvoiceSettings::fromGlobals(const shell::Globals& g)
{
    EInvoiceSettings s;
    s.firmName = g.NAZIVFIRME.clipped();
    s.firmAddress = g.NASLOVFIRME.clipped();
    s.firmTaxNumber = g.DAVCNASTEVILKA;
    s.firmVatPayer = g.ZavezanecFirme.clipped();
    s.glnCodes = g.GLNKODA != 0;
    s.exchangeBic = g.ZZIBIC.clipped();
    s.higherRate = g.VisjaStopnjaDDV;
    s.lowerRate = g.NizjaStopnjaDDV;
    const QString folder = g.POTDOXMLRACUNOV.clipped();
    if (!folder.trimmed().isEmpty()) {
        s.xmlFolder = platform::currentPathMap()->toLocal(folder);
        // The closing slash lets a file name be appended directly, as writeEInvoice does for the
        // PDF: "/data/xml" becomes "/data/xml/". An empty folder stays empty, and the PDF is then
        // given by its bare name.
        if (!s.xmlFolder.isEmpty() && !s.xmlFolder.endsWith(u'/'))
            s.xmlFolder += u'/';
    }
    return s;
}

// --- values ---------------------------------------------------------------------------

QString eInvoiceDate(platform::DayNumber day)
{
    // A day number that is no calendar day gives an empty field instead of a formatted one.
    if (!platform::civilFromDay(day))
        return {};
    return picture(u"D010-").format(static_cast<long long>(day)) + QStringLiteral("T00:00:00");
}

// The first day of the month of the given day: 17 February 2024 gives "2024-02-01T00:00:00". No
// date gives an empty text.
QString eInvoicePeriodStart(platform::DayNumber day)
{
    const auto date = platform::civilFromDay(day);
    if (!date)
        return {};
    return plain(date->year) + u'-' + picture(u"N02").format(static_cast<long long>(date->month)) +
           QStringLiteral("-01T00:00:00");
}

// The last day of the month of the given day: 17 February 2024 gives "2024-02-29T00:00:00". The
// day needs no padding, since a month has at least 28 days.
QString eInvoicePeriodEnd(platform::DayNumber day)
{
    const auto date = platform::civilFromDay(day);
    if (!date)
        return {};
    return plain(date->year) + u'-' + picture(u"N02").format(static_cast<long long>(date->month)) + u'-' +
           plain(platform::daysInMonth(date->year, date->month)) + QStringLiteral("T00:00:00");
}

// Upper and lower case do not matter: "m2" gives "MTK". A unit that is not in the table, an empty
// one included, counts as pieces and gives "PCE".
QString eInvoiceUnitCode(const QString& unit)
{
    const QString key = clipped(unit).toUpper();
    for (const auto& pair : kUnitCodes)
        if (key == QStringView(pair[0]))
            return QString::fromUtf16(pair[1]);
    return QStringLiteral("PCE");
}

QString eInvoiceCountryCode(const QString& country)
{
    const QString first = country.left(2);
    const QString upper = first.toUpper();
    // "SL" is tested because the field may hold a name: "Slovenija" starts with it and gives "SI".
    // An empty country is also "SI"; another one gives its first two characters unchanged, so "HR"
    // stays "HR".
    if (clipped(country).isEmpty() || upper == u"SI" || upper == u"SL")
        return QStringLiteral("SI");
    return first;
}

// The model decides the order of the parts. For number 123, partner 45 and year 2024, "RK" gives
// "00123-45-2024", "LK" gives "002024-123-45", and any other model gives "00123-2024", without the
// partner.
QString eInvoicePaymentReference(const QString& model, std::int32_t number, std::uint32_t partner, int year)
{
    const QString m = clipped(model);
    if (m == u"RK")
        return QStringLiteral("00") + plain(number) + u'-' + plain(partner) + u'-' + plain(year);
    if (m == u"LK")
        return QStringLiteral("00") + plain(year) + u'-' + plain(number) + u'-' + plain(partner);
    return QStringLiteral("00") + plain(number) + u'-' + plain(year);
}

// The number shown with picture N_6, then a hyphen and the year. An empty result means the number
// does not fit the picture; buildEInvoice turns that into a refusal.
QString eInvoiceMark(std::int32_t number, int year)
{
    const QString shown = picture(u"N_6").format(static_cast<long long>(number));
    if (!fits(shown))
        return {};
    return shown + u'-' + plain(year);
}

// Number 123 of 2024 gives "eRacun_123_2024.XML". Only number and year enter the name, so two
// invoices that differ in other parts of their key can share it; writeEInvoice checks for that
// with nameInUse.
QString eInvoiceXmlName(std::int32_t number, int year)
{
    return QStringLiteral("eRacun_") + plain(number) + u'_' + plain(year) + QStringLiteral(".XML");
}

// Built like the XML name, with its own prefix and ending: "ePriloga_123_2024.PDF".
QString eInvoicePdfName(std::int32_t number, int year)
{
    return QStringLiteral("ePriloga_") + plain(number) + u'_' + plain(year) + QStringLiteral(".PDF");
}

// --- building ---------------------------------------------------------------------------

EInvoiceBuild buildEInvoice(const EInvoiceSource& source, const EInvoiceRun& run, const EInvoiceSettings& settings)
{
    // writeEInvoice stops earlier, with its own messages, when the invoice or the buyer is
    // missing. These two checks keep the dereferences below valid for any other caller.
    if (!source.invoice)
        return refusedBuild(QStringLiteral(" NAPAKA PRI BRANJU RACUNI"), QStringLiteral(" Računa ni mogoče prebrati."));
    if (!source.buyer)
        return refusedBuild(QStringLiteral(" NAPAKA PRI BRANJU SFPARTN"),
                            QStringLiteral(" Kupca računa ni mogoče prebrati.|| e-Račun ni bil izdelan."));
    const Record& invoice = *source.invoice;
    const Record& buyer = *source.buyer;
    const std::int32_t number = static_cast<std::int32_t>(invoice.integer(u"STEVILKADOKUMENTA"));
    const platform::DayNumber invoiceDate = invoice.day(u"DATUMDOKUMENTA");
    const int year = platform::yearOf(invoiceDate);
    const auto partner = static_cast<std::uint32_t>(invoice.integer(u"PARTNER"));
    const EInvoiceParameters& p = run.parameters;

    // Every amount from the document-amount routine.
    std::vector<AmountLine> amountLines;
    // amountLines follows source.lines index by index. The line loop further down relies on that,
    // and on amounts.lines having the same order.
    amountLines.reserve(source.lines.size());
    for (const Record& line : source.lines)
        amountLines.push_back(AmountLine::fromRecord(line));
    const DocumentAmounts amounts = documentAmounts(amountLines);
    Decimal higherBase, higherVat, lowerBase, lowerVat, zeroBase, reverseCharged;
    // Sorts the tax groups into the three bases of the e-invoice. With a higher rate of 22, a
    // group of 100.00 at 22 with tax 22.00 and a group of 50.00 at 0 give higherBase 100.00,
    // higherVat 22.00 and zeroBase 50.00.
    for (const VatGroup& g : amounts.groups) {
        // Summed beside the bases, not instead of them: the sum only decides whether the
        // reverse-charge text is written. The group itself still has to find its place below.
        if (g.isReverseCharge())
            reverseCharged += g.base + g.vat;
        // Zero is tested first, so a group without tax goes to the zero base even when a
        // configured rate is zero too. A reverse-charge group is accepted only here; with any
        // other rate it ends in the refusal.
        if (g.rate.isZero()) {
            zeroBase += g.base;
        } else if (!g.isReverseCharge() && g.rate == settings.higherRate) {
            higherBase += g.base;
            higherVat += g.vat;
        } else if (!g.isReverseCharge() && g.rate == settings.lowerRate) {
            lowerBase += g.base;
            lowerVat += g.vat;
        } else {
            // Its tax would be in no group of the e-invoice: the e-invoice would not add up.
            return refusedBuild(kUnmatchedRatesTitle, unmatchedRatesText(amountLines[std::size_t(g.lines.front())]) +
                                                          QStringLiteral("|| e-Račun ni bil izdelan."));
        }
    }

    EInvoiceRecords out;
    const QString mark = eInvoiceMark(number, year);
    // eInvoiceMark has already turned "#" into an empty text, so the misfit is tested here and not
    // through Fields.
    if (mark.isEmpty())
        return tooWide(QStringLiteral("eRACUNI:STEVILKARACUNA"));

    // The header fields are collected in one pass, and their widths are judged once, after the
    // last field.
    Fields h(out.header, u"eRACUNI");
    h.text(u"VRSTARACUNA", p.invoiceKind);
    h.text(u"STEVILKARACUNA", mark);
    h.text(u"FUNKCIJARACUNA", p.documentFunction);
    h.text(u"VRSTABESEDILANASL", QStringLiteral("AAI"));
    h.text(u"TEKST1NASL", QStringLiteral("RAČUN ZA IZDANO BLAGO št. ") + clipped(mark));
    h.text(u"TEKST2NASL", p.purposeCode);
    h.text(u"VRSTAVALUTERACUNA", QStringLiteral("2"));
    h.text(u"KODAVALUTE", p.currency);
    h.text(u"VRSTADATUMA", QStringLiteral("137"));
    h.date(u"DATUMRACUNA", invoiceDate);
    h.text(u"VRSTADATUMAOD", QStringLiteral("263"));
    h.text(u"DATUMRACUNAOBDOBJEOD", eInvoicePeriodStart(invoiceDate));
    h.text(u"VRSTADATUMADO", QStringLiteral("263"));
    h.text(u"DATUMRACUNAOBDOBJEDO", eInvoicePeriodEnd(invoiceDate));
    h.text(u"VRSTADATUMASTO", QStringLiteral("35"));
    h.date(u"DATUMRACUNASTORITVE", invoice.day(u"DATUMSTORITVE"));
    h.text(u"VRSTALOKACIJE", QStringLiteral("91"));
    h.text(u"NAZIVLOKACIJE", p.issuerTown);
    h.text(u"VRSTAPOGOJA", QStringLiteral("3"));
    h.text(u"VRSTADATUMAPLACILNEGAROKA", QStringLiteral("13"));
    h.date(u"DATUMPLACILA", invoice.day(u"DATUMVALUTE"));
    // Without a representative the three fields are left out altogether, not written empty.
    if (source.representative) {
        h.text(u"VRSTABESEDILAGL", QStringLiteral("AAI"));
        h.text(u"TEKST1GL", QStringLiteral("FAKTURIST"));
        h.text(u"TEKST2GL", clipped(*source.representative));
    }
    h.text(u"VRSTABESEDILANACPLAC", QStringLiteral("AAI"));
    h.text(u"TEKST1NP", QStringLiteral("NACIN_PLACILA"));
    h.text(u"TEKST2NP", p.paid ? QStringLiteral("2") : QStringLiteral("0"));

    // The issuer.
    h.text(u"VRSTAPARTNERJA", QStringLiteral("II"));
    h.text(u"NAZIVPARTNERJA1", settings.firmName);
    h.text(u"ULICA1", settings.firmAddress);
    h.text(u"KRAJ", p.issuerTown);
    h.text(u"NAZIVDRZAVE", QStringLiteral("Slovenija"));
    // The firm's post code is the start of the post and town text: "1000 Ljubljana" gives "1000".
    h.text(u"POSTNASTEVILKA", firstOf(source.firmPostTown, 4));
    h.text(u"KODADRZAVE", QStringLiteral("SI"));
    // The prefix is added here, so the account in the run has to come without it.
    h.text(u"STEVILKABANCNEGARACUNA", QStringLiteral("SI56") + run.account.trr);
    h.text(u"NAZIVBANKE1", run.account.bank);
    h.text(u"NAZIVBANKE2", run.account.swift);
    h.text(u"VRSTAPODATKAPODJETJA", QStringLiteral("VA"));
    // "SI" before the tax number only for a firm liable to VAT ("D"): with "N" the prefix
    // would give the firm a VAT identification number it has not.
    h.text(u"PODATEKPODJETJA", (clipped(settings.firmVatPayer) == u"D" ? QStringLiteral("SI") : QString()) +
                                   plain(settings.firmTaxNumber));
    const QString registration = clipped(source.firmRegistration);
    // A firm without a registration number gets neither the kind field nor the value field.
    if (!registration.isEmpty()) {
        h.text(u"VRSTAPODATKAPODJETJA1", QStringLiteral("GN"));
        h.text(u"PODATEKPODJETJA1", registration);
    }

    // The buyer and the invoice receiver: the same partner.
    const QString country = buyer.text(u"DRZAVA");
    // With GLN codes switched on, the third name is the text the invoice keeps in
    // OPOMBEDOKUMENTA2; otherwise it is the partner number. The buyer and the receiver block both
    // use it.
    const QString thirdName = settings.glnCodes ? clipped(invoice.text(u"OPOMBEDOKUMENTA2")) : plain(partner);
    // An empty country is written as Slovenia, which agrees with the "SI" that eInvoiceCountryCode
    // returns for it.
    const QString countryName = clipped(country).isEmpty() ? QStringLiteral("SLOVENIJA") : country;
    const QString postCode = firstOf(buyer.text(u"POSTNASTEVILKA"), 5);
    const QString countryCode = eInvoiceCountryCode(country);
    const QString town = clipped(buyer.text(u"KRAJ"));
    const QString accountDigits = p.buyerAccount.trimmed();
    const auto accountNumber = Decimal::parse(accountDigits.toStdString());
    // The account must be a plain whole number. A sign, point or comma is refused whatever the
    // number parser makes of it, and an empty account refuses the whole e-invoice.
    if (accountDigits.isEmpty() || !accountNumber || accountDigits.contains(u'.') || accountDigits.contains(u',') ||
        accountDigits.startsWith(u'-') || accountDigits.startsWith(u'+'))
        return tooWide(QStringLiteral("eRACUNI:STEVILKABANCNEGARACUNABY"));
    const QString buyerAccount = QStringLiteral("SI56") + picture(u"N015").format(*accountNumber);
    // The account is stored through text, which does not look for "#", so its width has to be
    // checked here.
    if (!fits(buyerAccount))
        return tooWide(QStringLiteral("eRACUNI:STEVILKABANCNEGARACUNABY"));
    const QString taxNumber = buyer.text(u"DAVCNASTEVILKA");
    const QString registrationBy = clipped(buyer.text(u"MATICNASTEVILKA"));

    h.text(u"VRSTAPARTNERJABY", QStringLiteral("BY"));
    h.text(u"NAZIVPARTNERJA1BY", buyer.text(u"NAZIV"));
    h.text(u"NAZIVPARTNERJA2BY", buyer.text(u"NAZIV2"));
    h.text(u"NAZIVPARTNERJA3BY", thirdName);
    h.text(u"ULICA1BY", buyer.text(u"NASLOV"));
    h.text(u"KRAJBY", town);
    h.text(u"NAZIVDRZAVEBY", countryName);
    h.text(u"POSTNASTEVILKABY", postCode);
    h.text(u"KODADRZAVEBY", countryCode);
    h.text(u"STEVILKABANCNEGARACUNABY", buyerAccount);
    h.text(u"NAZIVBANKE1BY", clipped(source.buyerBankName));
    h.text(u"NAZIVBANKE2BY", p.buyerBic);
    h.text(u"VRSTAPODATKAPODJETJABY", QStringLiteral("IT"));
    h.text(u"PODATEKPODJETJABY", plain(partner));
    h.text(u"VRSTAPODATKAPODJETJABY1", QStringLiteral("VA"));
    // The buyer block puts the country mark before the tax number in every case; the receiver
    // block below does so only for a partner marked "D" in DDV.
    h.text(u"PODATEKPODJETJABY1", clipped(buyer.text(u"DRZAVAOZNAKA")) + taxNumber);
    h.text(u"VRSTAPODATKAPODJETJABY2", QStringLiteral("GN"));
    h.text(u"PODATEKPODJETJABY2", registrationBy);

    // The receiver repeats the buyer's values but has no second name and no bank name. Its BIC,
    // partner code and tax number follow rules of their own.
    h.text(u"VRSTAPARTNERJAIV", QStringLiteral("IV"));
    h.text(u"NAZIVPARTNERJA1IV", buyer.text(u"NAZIV"));
    h.text(u"NAZIVPARTNERJA3IV", thirdName);
    h.text(u"ULICA1IV", buyer.text(u"NASLOV"));
    h.text(u"KRAJIV", town);
    h.text(u"NAZIVDRZAVEIV", countryName);
    h.text(u"POSTNASTEVILKAIV", postCode);
    h.text(u"KODADRZAVEIV", countryCode);
    h.text(u"STEVILKABANCNEGARACUNAIV", buyerAccount);
    // For a partner whose SKUPINA is "1" the receiver gets the exchange BIC from the settings
    // instead of the buyer's own.
    h.text(u"NAZIVBANKE2IV", clipped(buyer.text(u"SKUPINA")) == u"1" ? settings.exchangeBic : p.buyerBic);
    h.text(u"VRSTAPODATKAPODJETJAIV", QStringLiteral("IT"));
    // A budget user code, when there is one, replaces the partner number as the receiver's code; 0
    // means there is none.
    h.text(u"PODATEKPODJETJAIV", plain(p.budgetUserCode != 0 ? p.budgetUserCode : partner));
    h.text(u"VRSTAPODATKAPODJETJAIV1", QStringLiteral("VA"));
    // The country mark is filled up to two characters, so the tax number starts at the third
    // character even when the mark is empty or shorter.
    h.text(u"PODATEKPODJETJAIV1", clipped(buyer.text(u"DDV")) == u"D"
                                      ? buyer.text(u"DRZAVAOZNAKA").leftJustified(2, u' ') + taxNumber
                                      : taxNumber);
    h.text(u"VRSTAPODATKAPODJETJAIV2", QStringLiteral("GN"));
    h.text(u"PODATEKPODJETJAIV2", registrationBy);

    // References: the buyer's order, the first delivery note.
    const QString order = clipped(invoice.text(u"REGKAMIONA"));
    if (!order.trimmed().isEmpty() && order.trimmed() != u"????") {
        h.text(u"VRSTADOKUMENTA", QStringLiteral("ON"));
        h.text(u"STEVILKADOKUMENTA", order);
        h.date(u"DATUMDOKUMENTA", storedOrderDate(invoice.text(u"REGPRIKLOPNIKA")));
    }
    // Only the first delivery note found by readSource is named, even when the invoice has
    // several.
    if (source.deliveryNote) {
        h.text(u"VRSTADOKUMENTA1", QStringLiteral("AAK"));
        h.text(u"STEVILKADOKUMENTA1", plain(source.deliveryNote->number));
        h.date(u"DATUMDOKUMENTA1", source.deliveryNote->date);
    }

    // The tax summary.
    if (!higherBase.isZero()) {
        h.text(u"VRSTADAVKA20", QStringLiteral("VAT"));
        h.number(u"ODSTOTEKDAVKA20", u"N-12.2", settings.higherRate);
        h.text(u"VRSTAZNESKADAVKAOSNOVA20", QStringLiteral("125"));
        h.number(u"ZNESEKDAVKAOSNOVA20", u"N-12.2B", higherBase);
        h.text(u"VRSTAZNESKADAVKAZNESEK20", QStringLiteral("124"));
        h.number(u"ZNESEKDAVKAZNESEK20", u"N-12.2B", higherVat);
    }
    if (!lowerBase.isZero()) {
        h.text(u"VRSTADAVKA8_5", QStringLiteral("VAT"));
        h.number(u"ODSTOTEKDAVKA8_5", u"N-12.2", settings.lowerRate);
        h.text(u"VRSTAZNESKADAVKAOSNOVA8_5", QStringLiteral("125"));
        h.number(u"ZNESEKDAVKAOSNOVA8_5", u"N-12.2B", lowerBase);
        h.text(u"VRSTAZNESKADAVKAZNESEK8_5", QStringLiteral("124"));
        h.number(u"ZNESEKDAVKAZNESEK8_5", u"N-12.2B", lowerVat);
    }
    if (!zeroBase.isZero()) {
        h.text(u"VRSTADAVKA0", QStringLiteral("VAT"));
        // The zero group has no tax amount field, and its percentage is a fixed text that no
        // picture formats.
        h.text(u"ODSTOTEKDAVKA0", QStringLiteral("0.0"));
        h.text(u"VRSTAZNESKADAVKAOSNOVA0", QStringLiteral("125"));
        h.number(u"ZNESEKDAVKAOSNOVA0", u"N-12.2B", zeroBase);
    }
    if (!reverseCharged.isZero()) {
        h.text(u"VRSTABESEDILADAVKI", QStringLiteral("TXD"));
        h.text(u"TEKST1DAVKI", QStringLiteral("OBRNJENA_DAVCNA_OBVEZNOST"));
        h.text(u"TEKST2DAVKI", QStringLiteral("obrnjena davčna obveznost po 76.a členu ZDDV-1"));
    }

    // The amount summary, as printed.
    const Decimal prepayment = invoice.decimal(u"PREDPLACILO");
    const Decimal interest = invoice.decimal(u"ZAMUDNEOBRESTI");
    h.text(u"VRSTAZNESKA1", QStringLiteral("79"));
    h.number(u"ZNESEKRACUNA1", u"N-12.2", amounts.beforeDiscount);
    h.text(u"VRSTAZNESKA2", QStringLiteral("53"));
    h.number(u"ZNESEKRACUNA2", u"N-12.2", amounts.discount);
    h.text(u"VRSTAZNESKA3", QStringLiteral("125"));
    // Every group was either put into one of the three bases or refused, so this sum leaves
    // nothing out. In the example above it is 100.00 + 0 + 50.00 = 150.00.
    h.number(u"ZNESEKRACUNA3", u"N-12.2", higherBase + lowerBase + zeroBase);
    h.text(u"VRSTAZNESKA4", QStringLiteral("176"));
    h.number(u"ZNESEKRACUNA4", u"N-12.2", higherVat + lowerVat);
    h.text(u"VRSTAZNESKA5", QStringLiteral("86"));
    h.number(u"ZNESEKRACUNA5", u"N-12.2", amounts.gross);
    // Interest and prepayment get their fields only when they are not zero; the total below counts
    // them either way.
    if (!interest.isZero()) {
        h.text(u"VRSTAZNESKA6", QStringLiteral("131"));
        h.number(u"ZNESEKRACUNA6", u"N-12.2", interest);
    }
    if (!prepayment.isZero()) {
        h.text(u"VRSTAZNESKA7", QStringLiteral("113"));
        h.number(u"ZNESEKRACUNA7", u"N-13.2", prepayment);
    }
    h.text(u"VRSTAZNESKASKUPAJ", QStringLiteral("9"));
    // The amount to pay: a gross of 122.00 with a prepayment of 50.00 and interest of 3.50 gives
    // 75.50. The picture has one place more than that of the gross amount.
    h.number(u"ZNESEKRACUNASKUPAJ", u"N-13.2", amounts.gross - prepayment + interest);
    h.text(u"SKLICPLACILASKUPAJ", QStringLiteral("PQ"));
    h.text(u"STEVILKASKLICASKUPAJ", eInvoicePaymentReference(p.referenceModel, number, partner, year));
    // One test covers all amounts added through h.number since the header was begun. Without it a
    // field filled with "#" could reach the working file.
    if (!h.tooWide().isEmpty())
        return tooWide(h.tooWide());

    // The lines.
    out.lines.reserve(source.lines.size());
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const Record& line = source.lines[i];
        const AmountLine& a = amountLines[i];
        // The amounts come from the same documentAmounts result as the header, so lines and totals
        // rest on one calculation.
        const LineValues& v = amounts.lines[i];
        EInvoiceFields& fields = out.lines.emplace_back();
        fields.reserve(28);
        Fields l(fields, u"eRACUNIP");
        const QString name = line.text(u"NAZIV");
        l.text(u"KODAOPISAARTIKLA", QStringLiteral("F"));
        l.text(u"STEVILKAARTIKLADODATNA", line.text(u"EAN").trimmed());
        // The name is split over two fields, 35 characters and then the next 24. Of a name with 70
        // characters the last 11 are dropped.
        l.text(u"OPISARTIKLA1", name.left(35));
        l.text(u"OPISARTIKLA2", name.mid(35, 24));
        l.text(u"VRSTAKOLICINE", QStringLiteral("47"));
        l.number(u"KOLICINA", u"N-_12.2", a.quantity);
        l.text(u"ENOTAMERE", eInvoiceUnitCode(line.text(u"NAZIVEM")));
        l.text(u"VRSTAZNESKAPOSTAVKE", QStringLiteral("66"));
        l.number(u"ZNESEKPOSTAVKE", u"N-12.2", v.beforeDiscount);
        l.text(u"VRSTAZNESKAPOSTAVKEVSE", QStringLiteral("38"));
        l.number(u"ZNESEKPOSTAVKEVSE", u"N-12.2", v.gross);
        l.number(u"CENA", u"N-12.2", a.price);
        l.text(u"VRSTADAVKAPOSTAVKE", QStringLiteral("VAT"));
        l.number(u"ODSTOTEKDAVKAPOSTAVKE", u"N-12.2", a.rate);
        l.text(u"VRSTAZNESKADAVKAPOSTAVKE", QStringLiteral("125"));
        l.number(u"ZNESEK", u"N-12.2", v.net);
        l.text(u"VRSTAZNESKADAVKAPOSTAVKE1", QStringLiteral("124"));
        l.number(u"ZNESEK1", u"N-12.2", v.vat);
        l.text(u"IDENTIFIKATOR", QStringLiteral("A"));
        l.text(u"VRSTAODSTOTKAPOSTAVKE", QStringLiteral("1"));
        // A zero discount is written as a plain "0" and not through the picture, for the
        // percentage here and for the amount below.
        if (a.discount.isZero())
            l.text(u"ODSTOTEKPOSTAVKE", QStringLiteral("0"));
        else
            l.number(u"ODSTOTEKPOSTAVKE", u"N-12.2", a.discount);
        l.text(u"VRSTAZNESKAODSTOTKA", QStringLiteral("204"));
        if (a.discount.isZero())
            l.text(u"ZNESEKODSTOTKA", QStringLiteral("0"));
        else
            l.number(u"ZNESEKODSTOTKA", u"N-12.2", v.discount);
        // Each line has its own Fields object, so the refusal can name the line. Positions count
        // from 1: index 0 is reported as "(postavka 1)".
        if (!l.tooWide().isEmpty())
            return tooWide(l.tooWide() + QStringLiteral(" (postavka ") + plain(static_cast<long long>(i + 1)) + u')');
    }

    // Attachment records 1 and 2: the XML the outside program writes, the PDF the print writes.
    const QString folder = settings.xmlFolder;
    // The folder is stored through no Fields object, so its length is checked by hand; a longer
    // path refuses the e-invoice instead of being cut.
    if (folder.size() > 150)
        return tooWide(QStringLiteral("eRACPRIL:POTDOPRILOGE"));
    const QString numberText = plain(number);
    // IMEPRILOGE must stay the first field of both attachments, because writeEInvoice takes the
    // file name from front().
    out.attachments[0] = {{u"IMEPRILOGE", eInvoiceXmlName(number, year)},
                          {u"POTDOPRILOGE", folder},
                          {u"FORMATPRILOGE", QStringLiteral("XML")},
                          {u"OPISPRILOGE", QStringLiteral("Račun številka ") + numberText +
                                               QStringLiteral(" v obliki e-Slog 1.6")}};
    // The PDF has to stay at index 1: writeEInvoice builds run.pdfFile from that entry and stores
    // it with ZAPSTEV 2.
    out.attachments[1] = {{u"IMEPRILOGE", eInvoicePdfName(number, year)},
                          {u"POTDOPRILOGE", folder},
                          {u"FORMATPRILOGE", QStringLiteral("PDF")},
                          {u"OPISPRILOGE", QStringLiteral("Račun številka ") + numberText +
                                               QStringLiteral(" v obliki PDF")}};

    EInvoiceBuild build;
    build.records = std::move(out);
    return build;
}

// --- writing ----------------------------------------------------------------------------

namespace {

// readSource and readInvoiceLines use these files without testing the pointer or opening them, so
// a file newly read there must be added to this list.
const char16_t* const kReadFiles[] = {u"RACUNI", u"RACPROME", u"SFPARTN", u"SFPRODAJ", u"RACDOB", u"APPINS", u"SFBANBIC"};
// The order matters: the key lists in writeEInvoice and takeOutEInvoice follow it, and index 0 is
// the header, 1 the lines, 2 the attachments.
const char16_t* const kWriterWorkingFiles[] = {u"eRACUNI", u"eRACUNIP", u"eRACPRIL"};

QString errorDetail(const FileError& e) { return QString::number(e.code) + QStringLiteral(" - ") + e.text; }

// Opens files for one writing and closes them again. The writer runs in the context of
// the list that called it: each file's buffer and position are given back as they were.
class WriterFiles {
public:
    // Callers declare this object before their transaction, so the transaction object is gone
    // before the files are restored and closed.
    explicit WriterFiles(DataContext& data) : data_(data) {}
    ~WriterFiles()
    {
        // Goes back in reverse order of opening. Buffer and position are restored before the
        // close, while the file is still open.
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            it->file->restoreBuffer(it->buffer);
            it->file->restorePosition(it->position);
            (void)it->file->close(Report::Quiet);
        }
    }
    WriterFiles(const WriterFiles&) = delete;
    WriterFiles& operator=(const WriterFiles&) = delete;

    // The file opened; nullptr (with its error) when it cannot be.
    FileAccess* open(const char16_t* label, FileError& error)
    {
        FileAccess* f = data_.file(QStringView(label));
        if (!f) {
            error = platform::data::makeFileError(platform::data::FileNotFound, QString::fromUtf16(label));
            return nullptr;
        }
        if (f->open(Report::Quiet) != Status::Ok) {
            error = f->lastError();
            return nullptr;
        }
        // Remembered only after a successful open. When a later file fails, the destructor
        // therefore closes exactly those opened before it. Buffer and position are saved here,
        // before the writer uses the file.
        open_.push_back({f, f->saveBuffer(), f->savePosition()});
        return f;
    }

private:
    struct Kept {
        FileAccess* file;
        FileAccess::SavedBuffer buffer;
        FileAccess::SavedPosition position;
    };
    DataContext& data_;
    std::vector<Kept> open_;
};

// The highest identity in a file whose key leads by IDENTRACUN (0 when empty).
std::optional<std::uint32_t> highestIdentity(FileAccess& f, QStringView key)
{
    // Setting to the key and then reading backwards gives the last record in key order, which
    // carries the highest identity.
    if (f.setToStart(key) != Status::Ok)
        return std::nullopt;
    const Status s = f.previous(Report::Quiet);
    // An empty file is no error and counts as 0, so the first identity is 1. nullopt is kept for
    // real failures, whose details the caller reads from the file.
    if (s == Status::NotFound)
        return 0u;
    if (s != Status::Ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(f.record().integer(u"IDENTRACUN"));
}

// Reads what the e-invoice of `id` needs, inside the caller's transaction.
EInvoiceSource readSource(DataContext& data, const InvoiceId& id, const QString& buyerBic, QWidget* parent,
                          bool& firmMissing)
{
    // The result may be partial. The caller checks it in the order of reading: first invoice, then
    // firmMissing, then buyer.
    EInvoiceSource s;
    FileAccess& racuni = *data.file(u"RACUNI");
    racuni.record().clear();
    id.setInto(racuni.record());
    // Returns at once, so that RACUNI still holds this error when writeEInvoice asks for
    // lastError.
    if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok)
        return s;
    s.invoice = racuni.record();
    const Record& invoice = *s.invoice;

    FileAccess& firm = *data.file(u"APPINS");
    firm.record().clear();
    // The first record in key order supplies the firm's data. A failed read and an empty file both
    // count as missing.
    firmMissing = firm.setToStart(u"APPINS:FIRMAKLJUC") != Status::Ok || firm.next(Report::Quiet) != Status::Ok;
    if (firmMissing)
        return s;
    s.firmPostTown = firm.record().text(u"POSTAKRAJ");
    s.firmRegistration = firm.record().text(u"MATICNAOBRTNO");

    FileAccess& partners = *data.file(u"SFPARTN");
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", invoice.integer(u"PARTNER"));
    // A buyer that cannot be read is reported here, where the error is at hand. The caller sees
    // the empty buyer and stops without a second message.
    if (partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) == Status::Ok) {
        s.buyer = partners.record();
    } else {
        platform::showMessage(QStringLiteral(" NAPAKA PRI BRANJU SFPARTN"),
                              QStringLiteral(" Koda napake : ") + errorDetail(partners.lastError()),
                              MessageIcon::Exclamation, {}, 1, parent);
    }

    FileAccess& reps = *data.file(u"SFPRODAJ");
    reps.record().clear();
    reps.record().setInteger(u"SIFRA", invoice.integer(u"REFERENT"));
    // Representative 0 means none and is not looked up. One that cannot be found is not reported
    // either; the header just goes without those fields.
    if (invoice.integer(u"REFERENT") != 0 && reps.fetch(u"SFPRODAJ:SIFRAKLJUC", Report::Quiet) == Status::Ok)
        s.representative = reps.record().text(u"IME");

    FileAccess& links = *data.file(u"RACDOB");
    links.record().clear();
    // The RAC fields name the invoice, while STEVILKADOKUMENTA and DATUMDOKUMENTA of the same
    // record belong to the delivery note. All four key parts are set, so the range holds only this
    // invoice's links.
    links.record().setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    links.record().setText(u"RACOZNAKADOKUMENTA", id.oznakaDokumenta);
    links.record().setInteger(u"RACVRSTAPROMETA", id.vrstaPrometa);
    links.record().setInteger(u"RACSTEVILKADOKUMENTA", id.stevilkaDokumenta);
    if (links.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) == Status::Ok && links.next(Report::Quiet) == Status::Ok)
        s.deliveryNote = EInvoiceSource::DeliveryNote{static_cast<std::int32_t>(links.record().integer(u"STEVILKADOKUMENTA")),
                                                      links.record().day(u"DATUMDOKUMENTA")};

    // The bank name is optional: without a BIC, or with one that is not in the file, it stays as
    // it was created and the writing goes on.
    if (!clipped(buyerBic).isEmpty()) {
        FileAccess& banks = *data.file(u"SFBANBIC");
        banks.record().clear();
        banks.record().setText(u"BICBANKE", clipped(buyerBic));
        if (banks.fetch(u"SFBANBIC:BICKLJUC", Report::Quiet) == Status::Ok)
            s.buyerBankName = banks.record().text(u"NAZIVBANKE");
    }

    return s;
}

bool readInvoiceLines(DataContext& data, const InvoiceId& id, std::vector<Record>& out, FileError& error)
{
    FileAccess& lines = *data.file(u"RACPROME");
    lines.record().clear();
    id.setInto(lines.record());
    // Walks the records that share all four parts of the invoice key. They arrive in key order,
    // and that order later gives the lines their sequence numbers.
    Status s = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4);
    while (s == Status::Ok) {
        s = lines.next(Report::Quiet);
        if (s == Status::Ok)
            out.push_back(lines.record());
    }
    // NotFound is the normal end of the range, so an invoice without lines succeeds with an empty
    // list. Any other status is a failed read and must not pass for a shorter invoice.
    if (s != Status::NotFound) {
        error = lines.lastError();
        return false;
    }
    return true;
}

// Amounts go in as the text their picture gave. The field lists hold neither the identity nor the
// sequence number, so what the caller set before stays.
void put(Record& r, const EInvoiceFields& fields)
{
    for (const auto& [field, text] : fields)
        r.setText(QStringView(field), text);
}

// An e-invoice of the working data already naming one of the attachment files.
bool nameInUse(FileAccess& attachments, const QString& name, bool& failed)
{
    // The result and `failed` have to be read together: false with `failed` set means the search
    // itself went wrong, not that the name is free.
    attachments.record().clear();
    attachments.record().setText(u"IMEPRILOGE", name);
    const Status s = attachments.fetchFirstWith(u"IMEPRILOGE", Report::Quiet);
    failed = s != Status::Ok && s != Status::NotFound;
    return s == Status::Ok;
}

}  // namespace

EInvoiceRun writeEInvoice(DataContext& data, EInvoiceRun run, const EInvoiceSettings& settings, OwnEInvoiceWork& own,
                          QWidget* parent)
{
    // Cleared first, so that each early return below hands back a run that shows nothing written,
    // even if the caller passes in a run used before.
    run.identity = 0;
    run.pdfFile.clear();
    run.lastAttachment = 0;

    // Runs before the files are opened here, because removeOwn opens and closes the working files
    // itself. Its deletions have their own transactions and stay even when the writing below is
    // refused.
    if (run.parameters.removePrevious)
        own.removeOwn(data, parent);

    WriterFiles files(data);
    FileError error;
    for (const char16_t* label : kReadFiles)
        if (!files.open(label, error)) {
            // Returning is enough to clean up: the destructor of `files` closes whatever was
            // opened before the failing one.
            platform::showMessage(QStringLiteral(" NAPAKA PRI ODPIRANJU ") + QString::fromUtf16(label),
                                  QStringLiteral(" Oznaka napake: ") + errorDetail(error), MessageIcon::Exclamation,
                                  {}, 1, parent);
            return run;
        }
    FileAccess* working[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!(working[i] = files.open(kWriterWorkingFiles[i], error))) {
            platform::showMessage(QStringLiteral(" NAPAKA PRI ODPIRANJU ") + QString::fromUtf16(kWriterWorkingFiles[i]),
                                  QStringLiteral(" Oznaka napake: ") + errorDetail(error), MessageIcon::Exclamation, {},
                                  1, parent);
            return run;
        }
    FileAccess& header = *working[0];
    FileAccess& lines = *working[1];
    FileAccess& attachments = *working[2];

    const QString numberTitle = picture(u"N_6").format(static_cast<long long>(run.invoice.stevilkaDokumenta));
    // Identity and PDF name stay in local variables until the commit has succeeded, so a stopped
    // writing cannot leak them into the run.
    std::uint32_t identity = 0;
    QString pdfFile;
    {
        DataContext::Transaction transaction(data);
        if (!transaction.ok()) {
            platform::showMessage(QStringLiteral(" DODAJANJE eRACUNI ") + numberTitle,
                                  QStringLiteral(" Oznaka napake: ") + errorDetail(transaction.error()),
                                  MessageIcon::Exclamation, {}, 1, parent);
            return run;
        }
        bool firmMissing = false;
        // Stopping from here until the first add leaves the working files unchanged, since that
        // stretch only reads and computes.
        EInvoiceSource source = readSource(data, run.invoice, run.parameters.buyerBic, parent, firmMissing);
        // Must come before the firmMissing test: when the invoice is not found, readSource returns
        // before it looks for the firm, and firmMissing is still false.
        if (!source.invoice) {
            platform::showMessage(QStringLiteral(" NAPAKA PRI BRANJU RACUNI"),
                                  QStringLiteral(" Koda napake : ") + errorDetail(data.file(u"RACUNI")->lastError()),
                                  MessageIcon::Exclamation, {}, 1, parent);
            return run;
        }
        if (firmMissing) {
            platform::showMessage(QStringLiteral(" OPOZORILO - APPINS"),
                                  QStringLiteral(" Podatki izdajatelja računa niso ažurirani !"),
                                  MessageIcon::Exclamation, {}, 1, parent);
            return run;
        }
        if (!source.buyer)
            return run;  // reported while reading
        if (!readInvoiceLines(data, run.invoice, source.lines, error)) {
            platform::showMessage(QStringLiteral(" NAPAKA PRI BRANJU RACPROME"),
                                  QStringLiteral(" Koda napake : ") + errorDetail(error), MessageIcon::Exclamation, {}, 1,
                                  parent);
            return run;
        }

        // The whole e-invoice is built, with every width checked, before the first record is
        // added. A refusal therefore has nothing to roll back.
        EInvoiceBuild build = buildEInvoice(source, run, settings);
        if (!build.records) {
            platform::showMessage(build.refusal.title, build.refusal.text, MessageIcon::Exclamation, {}, 1, parent);
            return run;
        }
        const EInvoiceRecords& records = *build.records;

        // The XML and the PDF of another e-invoice in the working data would be overwritten.
        for (const EInvoiceFields& attachment : records.attachments) {
            // The first field of an attachment is its file name; buildEInvoice keeps that order.
            const QString& name = attachment.front().second;
            bool failed = false;
            // A failed search stops the writing just like a name in use, since the name is then
            // not known to be free.
            if (nameInUse(attachments, name, failed) || failed) {
                platform::showMessage(
                    kWindowTitle,
                    failed ? QStringLiteral(" Oznaka napake: ") + errorDetail(attachments.lastError())
                           : QStringLiteral(" Datoteko ") + name +
                                 QStringLiteral(" že ima e-račun, ki je v delovnih datotekah e-računov.|| Najprej "
                                                "zaključite to serijo e-računov (gumb XML), potem izdelajte ta e-račun."),
                    MessageIcon::Exclamation, {}, 1, parent);
                return run;
            }
        }

        // The identity: above every identity left in any of the three files.
        std::uint32_t highest = 0;
        // In the order of kWriterWorkingFiles, so that keys[i] belongs to working[i].
        const char16_t* const keys[] = {u"ERACUNI:IDENTKLJUC", u"ERACUNIP:IDENTKLJUC", u"ERACPRIL:IDENTKLJUC"};
        for (int i = 0; i < 3; ++i) {
            const auto h = highestIdentity(*working[i], QStringView(keys[i]));
            if (!h) {
                platform::showMessage(QStringLiteral(" DODAJANJE eRACUNI ") + numberTitle,
                                      QStringLiteral(" Oznaka napake: ") + errorDetail(working[i]->lastError()),
                                      MessageIcon::Exclamation, {}, 1, parent);
                return run;
            }
            // With 7 in eRACUNI, 9 in eRACUNIP and an empty eRACPRIL the new identity is 10.
            // Counting from eRACUNI alone would give 8, and lines left under 8 would join the new
            // e-invoice. removeOwn cleans file by file, so such leftovers can occur.
            highest = std::max(highest, *h);
        }
        identity = highest + 1;

        std::uint32_t sequence = 0;
        for (const EInvoiceFields& line : records.lines) {
            // Sequence numbers start at 1 and follow the order in which the invoice lines were
            // read.
            ++sequence;
            Record& r = lines.record();
            // The record buffer is reused for each line; clearing it keeps values of the line
            // before from staying in fields this one does not set.
            r.clear();
            r.setInteger(u"IDENTRACUN", identity);
            r.setInteger(u"ZAPSTEVPOST", sequence);
            put(r, line);
            if (lines.add() != Status::Ok) {
                // Copied before the rollback, so that the message shows the error of the add and
                // not the state after the rollback. The rollback also takes back the lines already
                // added.
                const FileError e = lines.lastError();
                transaction.rollback();
                platform::showMessage(QStringLiteral(" DODAJANJE eRACUNI POSTAVKE") + numberTitle + u'/' +
                                          plain(sequence),
                                      QStringLiteral(" Oznaka napake: ") + errorDetail(e), MessageIcon::Exclamation,
                                      {}, 1, parent);
                return run;
            }
        }

        Record& r = header.record();
        r.clear();
        r.setInteger(u"IDENTRACUN", identity);
        put(r, records.header);
        // A header that cannot be added takes the lines back with it, so no lines are left without
        // their e-invoice.
        if (header.add() != Status::Ok) {
            const FileError e = header.lastError();
            transaction.rollback();
            platform::showMessage(QStringLiteral(" DODAJANJE eRACUNI ") + numberTitle,
                                  QStringLiteral(" Oznaka napake: ") + errorDetail(e), MessageIcon::Exclamation, {}, 1,
                                  parent);
            return run;
        }

        for (int i = 0; i < 2; ++i) {
            Record& a = attachments.record();
            a.clear();
            a.setInteger(u"IDENTRACUN", identity);
            // The XML gets number 1 and the PDF number 2, the value later returned in
            // lastAttachment.
            a.setInteger(u"ZAPSTEV", i + 1);
            put(a, records.attachments[std::size_t(i)]);
            if (attachments.add() != Status::Ok) {
                const FileError e = attachments.lastError();
                transaction.rollback();
                platform::showMessage(QStringLiteral("OPOZORILO - eRACPRIL"),
                                      QStringLiteral("Napaka pri dodajanju priloge ") +
                                          clipped(records.attachments[std::size_t(i)].front().second) +
                                          QStringLiteral("|| Oznaka: ") + errorDetail(e),
                                      MessageIcon::Exclamation, {}, 1, parent);
                return run;
            }
        }

        // Only a successful commit lets the run take its identity. After a failed one it goes back
        // with identity 0, like any other stop.
        if (!transaction.commit()) {
            platform::showMessage(QStringLiteral(" DODAJANJE eRACUNI ") + numberTitle,
                                  QStringLiteral(" Oznaka napake: ") + errorDetail(transaction.error()),
                                  MessageIcon::Exclamation, {}, 1, parent);
            return run;
        }
        pdfFile = settings.xmlFolder + records.attachments[1].front().second;
    }

    const platform::data::FileDef* def = data.dictionary().find(u"eRACUNI");
    // Noted after the commit, so an identity that was rolled back never enters the register. If
    // noting fails the e-invoice stays valid and the run still counts as written; only a later
    // removeOwn will not know it.
    if (!def || !own.noteWritten(data.environment().resolvedName(*def), identity))
        platform::showMessage(kWindowTitle,
                              QStringLiteral(" e-Račun je zapisan, a ga ta delovna postaja ni mogla zabeležiti med "
                                             "svojimi.|| Ob naslednjem brisanju delovnih datotek ostane."),
                              MessageIcon::Exclamation, {}, 1, parent);

    // From here the caller sees a written e-invoice: takeOutEInvoice can remove it by this
    // identity.
    run.identity = identity;
    run.pdfFile = pdfFile;
    run.lastAttachment = 2;
    return run;
}

// Adds one line to the history file eRACZAP. The identity there is the history's own count and has
// nothing to do with run.identity.
bool registerEInvoice(DataContext& data, const EInvoiceRun& run, platform::DayNumber madeOn, QWidget* parent)
{
    // Always returns false, so that each failing step can report and leave in one statement.
    auto failed = [parent](const FileError& e) {
        platform::showMessage(QStringLiteral("DODAJANJE eRACZAP"),
                              QStringLiteral(" Oznaka napake: ") + QString::number(e.code) + u'-' + e.text +
                                  QStringLiteral("|| Zgodovina izdelave računa ne bo zabeležena "),
                              MessageIcon::Exclamation, {QStringLiteral("V redu")}, 1, parent);
        return false;
    };
    WriterFiles files(data);
    FileError error;
    FileAccess* history = files.open(u"eRACZAP", error);
    if (!history)
        return failed(error);
    DataContext::Transaction transaction(data);
    if (!transaction.ok())
        return failed(transaction.error());
    Status s = history->setToStart(u"ERACZAP:IDENTKLJUC");
    std::uint32_t highest = 0;
    if (s == Status::Ok) {
        // Reads the last record in key order for the highest identity. In an empty history
        // NotFound is turned back into Ok, and the first entry gets 1; any other failure skips the
        // add and reaches the common error branch below.
        s = history->previous(Report::Quiet);
        if (s == Status::Ok)
            highest = static_cast<std::uint32_t>(history->record().integer(u"IDENTRACUN"));
        else if (s == Status::NotFound)
            s = Status::Ok;
    }
    if (s == Status::Ok) {
        Record& r = history->record();
        r.clear();
        r.setInteger(u"IDENTRACUN", highest + 1);
        r.setText(u"RACUN", run.registerMark);
        r.setDay(u"DATUMRACUNA", madeOn);
        s = history->add();
    }
    if (s != Status::Ok) {
        // Copied before the rollback for the same reason as in writeEInvoice: the message has to
        // show what stopped the entry.
        const FileError e = history->lastError();
        transaction.rollback();
        return failed(e);
    }
    if (!transaction.commit())
        return failed(transaction.error());
    return true;
}

// Deletes one e-invoice from all three files in a single transaction, so it goes completely or not
// at all. removeOwn differs: there each file has its own transaction and one may fail alone.
bool takeOutEInvoice(DataContext& data, std::uint32_t identity, QWidget* parent)
{
    auto failed = [parent](const QString& label, const FileError& e) {
        platform::showMessage(QStringLiteral(" BRISANJE ") + label,
                              QStringLiteral(" Napaka : ") + errorDetail(e) +
                                  QStringLiteral(" || Verjetno nekdo uporablja ta program."),
                              MessageIcon::Warning, {}, 1, parent);
        return false;
    };
    // A run that wrote nothing has identity 0, so there is nothing to take out and the call
    // succeeds without opening a file.
    if (identity == 0)
        return true;
    WriterFiles files(data);
    FileError error;
    FileAccess* working[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!(working[i] = files.open(kWriterWorkingFiles[i], error)))
            return failed(QString::fromUtf16(kWriterWorkingFiles[i]), error);
    DataContext::Transaction transaction(data);
    if (!transaction.ok())
        return failed(QString::fromUtf16(kWriterWorkingFiles[0]), transaction.error());
    const char16_t* const keys[] = {u"ERACUNI:IDENTKLJUC", u"ERACUNIP:IDENTKLJUC", u"ERACPRIL:IDENTKLJUC"};
    for (int i = 0; i < 3; ++i) {
        FileAccess& f = *working[i];
        f.record().clear();
        f.record().setInteger(u"IDENTRACUN", identity);
        // The range covers only the first key component, so it takes every line and attachment of
        // this identity, whatever its sequence number.
        Status s = f.setRange(QStringView(keys[i]), 1);
        while (s == Status::Ok) {
            s = f.next(Report::Quiet);
            // A refused erase must not end the loop looking like the end of the range; Refused
            // leads to the rollback below.
            if (s == Status::Ok && f.erase() != Status::Ok)
                s = Status::Refused;
        }
        // A file without records of this identity ends with NotFound and counts as done, so taking
        // out the same e-invoice twice is no error.
        if (s != Status::NotFound) {
            const FileError e = f.lastError();
            transaction.rollback();
            return failed(QString::fromUtf16(kWriterWorkingFiles[i]), e);
        }
    }
    // The commit concerns all three files at once; a failure is reported under the first of them.
    if (!transaction.commit())
        return failed(QString::fromUtf16(kWriterWorkingFiles[0]), transaction.error());
    return true;
}

// --- the window ---------------------------------------------------------------------------

namespace {

// "   IZDELAVA e-RAČUNOV": shown while the working data are written.
std::unique_ptr<QWidget> showWorkingWindow(QWidget* owner)
{
    // Without an owner no window is shown, and the caller's reset of the empty pointer does
    // nothing.
    if (!owner)
        return nullptr;
    // Owned by the pointer as well as parented to the owner. The pointer has to be reset while the
    // owner still exists, which Zapis_eRACUNI does right after the writing.
    auto window = std::make_unique<QWidget>(owner, Qt::Dialog);
    window->setWindowTitle(kWindowTitle);
    // Blocks input to the owner window, so the calling list cannot be used while its files are
    // being read and written.
    window->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("...    je v teku"), window.get()));
    auto* busy = new QProgressBar(window.get());
    busy->setRange(0, 0);  // the moving bar
    layout->addWidget(busy);
    window->show();
    return window;
}

// " Napredovanje ....": the writing done, shown for a moment; the window closes itself
// while the program goes on.
void showWrittenMoment(QWidget* owner)
{
    if (!owner)
        return;
    auto* window = new QWidget(owner, Qt::Dialog);
    // The window outlives this function and no pointer to it is kept, so closing it, by the user
    // or the timer, must also delete it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral(" Napredovanje ...."));
    auto* layout = new QVBoxLayout(window);
    auto* bar = new QProgressBar(window);
    bar->setRange(0, 100);
    bar->setValue(100);
    layout->addWidget(bar);
    window->show();
    constexpr int kMomentMs = 400;
    // The window is the timer's context object: if the user closes it within the 400 ms, it is
    // deleted and the timer no longer calls it.
    QTimer::singleShot(kMomentMs, window, &QWidget::close);
}

}  // namespace

// Works synchronously: `done` is called before this function returns, after a stopped writing too,
// so the callback has to look at identity to tell the two apart.
void Zapis_eRACUNI(platform::ui::WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done)
{
    // Has to come before the run is moved into writeEInvoice, because the register path is read
    // from it. An empty path means the workstation's default register.
    OwnEInvoiceWork own(run.ownWorkRegister.isEmpty() ? OwnEInvoiceWork::defaultRegisterFile() : run.ownWorkRegister);
    const EInvoiceSettings settings = EInvoiceSettings::fromGlobals(shell::globals());
    std::unique_ptr<QWidget> window = showWorkingWindow(context.window);
    EInvoiceRun written = writeEInvoice(context.data(), std::move(run), settings, own, context.window);
    // Taken down before the short notice and before `done`, so the modal window does not block
    // anything the callback opens.
    window.reset();
    if (written.identity != 0)
        showWrittenMoment(context.window);
    if (done)
        done(std::move(written));
}

}  // namespace invoices
