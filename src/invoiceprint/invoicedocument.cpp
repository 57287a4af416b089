/*
 * Gathers everything an invoice print shows into one InvoiceDocument, so that the layout gets
 * finished texts and amounts. readInvoiceDocument opens the files, finds the invoice by its
 * identity, reads the records it refers to, then its lines, delivery notes and bank accounts, and
 * fills the document from top to bottom. The order matters: later keys come from records read
 * earlier, and the payment texts need the amounts summed from the lines. The text functions before
 * it work on their arguments alone, and the records stay in the files' shared buffers, where
 * references to them are used until the end.
 */
#include "invoiceprint/invoicedocument.h"

#include <algorithm>
#include <numeric>

#include <QFileInfo>
#include <QImageReader>

#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

namespace invoiceprint {

using platform::clipped;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kWarningTitle = QStringLiteral(" OPOZORILO");

QString shown(QStringView picture, const Decimal& value) { return platform::Picture::parse(picture).format(value); }
QString shownDay(QStringView picture, platform::DayNumber day)
{
    // Trimmed because the text is set into the middle of sentences and lists, where padding from
    // the picture would show.
    return platform::Picture::parse(picture).format(static_cast<long long>(day)).trimmed();
}

// Reads the record whose key the buffer holds; a record not found leaves the buffer
// blank (the print shows its fields empty).
bool fetchOrBlank(FileAccess& file, QStringView key)
{
    if (file.fetch(key, Report::Quiet) == Status::Ok)
        return true;
    file.record().clear();
    return false;
}

// Whether a picture file named in the settings can be read.
bool readablePicture(const QString& name)
{
    // An empty setting means no picture and is refused before the path is mapped. For the rest the
    // reader checks that the file is there and in a format it knows, without decoding the picture.
    if (clipped(name).isEmpty())
        return false;
    QImageReader reader(platform::currentPathMap()->toLocal(clipped(name)));
    return reader.canRead();
}

// The files the print reads, opened for one read and closed again.
class OpenFiles {
public:
    // The destructor does the closing, so every early return of a reading function leaves the
    // files it opened closed again.
    explicit OpenFiles(platform::data::DataContext& data) : data_(data) {}
    ~OpenFiles()
    {
        for (FileAccess* f : opened_)
            (void)f->close(Report::Quiet);  // only read
    }
    // Gives nullptr for an unknown label as well as for a failed open. Such a file is not
    // remembered, so the destructor closes just what was really opened here.
    FileAccess* open(QStringView label)
    {
        FileAccess* f = data_.file(label);
        if (!f || f->open(Report::Quiet) != Status::Ok)
            return nullptr;
        opened_.push_back(f);
        return f;
    }

private:
    platform::data::DataContext& data_;
    // Pointers got from the data context, which keeps the files; this class closes them but does
    // not delete them.
    std::vector<FileAccess*> opened_;
};

}  // namespace

// Copies the program's globals into one set of values for a print, with the texts clipped of their
// padding and the number flags turned into bool. The caller passes the data folder, under which
// the fiscal picture is looked up later.
PrintSettings PrintSettings::fromGlobals(const QString& dataFolder)
{
    const shell::Globals& g = shell::globals();
    PrintSettings s;
    s.nazivFirme = clipped(g.NAZIVFIRME);
    s.nazivFirme2 = clipped(g.NazivFirme2);
    s.naslovFirme = clipped(g.NASLOVFIRME);
    s.postaKraj = clipped(g.POSTAKRAJ);
    s.telefon1 = clipped(g.TelefonFirme1);
    s.telefon2 = clipped(g.TelefonFirme2);
    s.telefaks = clipped(g.TelefaksFirme);
    s.email = clipped(g.EmailFirme);
    s.splet = clipped(g.SpletFirme);
    s.davcnaStevilka = g.DAVCNASTEVILKA;
    // This flag is stored as a letter, unlike the others: anything but "D" means the firm is not
    // liable for VAT.
    s.zavezanec = g.ZavezanecFirme == "D";
    s.podpisnik = clipped(g.PODPISNIK);
    s.titulaPodpisnika = clipped(g.TITULAPODPISNIKA);
    s.sifraFirme = g.SifraFirme;
    s.racunFirme = g.RacunFirme;
    s.fiksnaOpomba = clipped(g.FIKSNAOPOMBARACUNA);
    s.spodnjaVrsta1 = clipped(g.SPODNJAVRSTA1);
    s.spodnjaVrsta2 = clipped(g.SPODNJAVRSTA2);
    s.izpisSkladisca = g.IZPISSKLADISCA != 0;
    s.valutaKapitala = g.VALUTAKAPITALA;
    s.sklicSistem = clipped(g.SKLICSISTEM);
    s.vsiTrr = g.VSITRRNARACUNU != 0;
    s.izpisSlikePodpisa = g.IZPISSLIKEPODPISA != 0;
    s.slikaPodpisa = clipped(g.SLIKAPODPISA);
    s.prazneVrstice = g.PRAZNEVRSTICERACUN;
    s.racunCrta = g.RACUNCRTA != 0;
    s.stevilcenje = clipped(g.Stevilcenje);
    s.prostor = clipped(g.Prostor);
    s.naprava = clipped(g.Naprava);
    s.dataFolder = dataFolder;
    // The program's working date wins over the computer's; the system date steps in when no
    // working date is set. The time is the computer's in both cases.
    s.today = g.DANES != platform::kNoDate ? g.DANES : platform::today();
    s.clock = platform::clockNow();
    return s;
}

// --- the texts ----------------------------------------------------------------------------

QString customerTaxText(const QString& vatPayer, const QString& identification, const QString& taxNumber)
{
    // Three cases in turn: a VAT payer shows the identification, a customer with a usable tax
    // number shows that number with the remark that he is no payer, and everybody else is an end
    // consumer.
    if (clipped(vatPayer) == u"D")
        return QStringLiteral("ID DDV:  ") + clipped(identification);
    // The number is judged by its numeric value, so an empty field and a field of zeros both give
    // the end consumer.
    const Decimal number = Decimal::numericValue(taxNumber.trimmed().toStdString());
    if (number <= Decimal())
        return QStringLiteral("Končni potrošnik");
    return QStringLiteral("Davčna štev.: ") + clipped(taxNumber) + QStringLiteral("  NI zavezanec ");
}

QString countryLine(const QString& country, const QString& countryName)
{
    const QString c = clipped(country);
    // A domestic customer, or one without a country mark, gets no country line.
    if (c.isEmpty() || c == u"SI")
        return {};
    return clipped(countryName);
}

QString documentTitle(const QString& storedPayment, bool english, LayoutVariant variant, const QString& scheme,
                      const QString& kindName, std::int32_t number, std::uint32_t customer, int year)
{
    const QString n = QString::number(number);
    const QString c = QString::number(customer);
    const QString y = QString::number(year);
    // A credit note is known by the stored payment "D" and ignores both the numbering scheme and
    // the name of the kind. English is possible here alone, and not in the Range layout.
    if (clipped(storedPayment) == u"D") {
        if (english && variant != LayoutVariant::Range)
            return QStringLiteral("CREDIT NOTE %1 - %2 - %3").arg(n, c, y);
        return QStringLiteral("DOBROPIS št. %1 - %2 - %3").arg(n, c, y);
    }
    const QString k = clipped(kindName);
    const QString s = clipped(scheme);
    // For a kind named "Račun", number 12, customer 5 and year 2024, RK gives "Račun št. 12 - 5 -
    // 2024", LK gives "Račun št. 2024 - 12 - 5" and RL gives "Račun št. 12 - 2024". Passing the
    // values in one arg call keeps a percent sign in the kind's name from being replaced.
    if (s == u"RK")
        return QStringLiteral("%1 št. %2 - %3 - %4").arg(k, n, c, y);
    if (s == u"LK")
        return QStringLiteral("%1 št. %2 - %3 - %4").arg(k, y, n, c);
    if (s == u"RL")
        return QStringLiteral("%1 št. %2 - %3").arg(k, n, y);
    // Any other scheme leaves the title empty.
    return {};
}

QString documentName(const QString& title)
{
    // Turns a title into a short name: "DOBROPIS št. 12 - 5 - 2024" becomes "Dobropis 12-5-2024".
    // Runs of blanks are reduced first, so that the search for the number can rely on a single
    // blank before it.
    QString t = title.simplified();
    t.replace(QStringLiteral(" št. "), QStringLiteral(" "));
    // The words up to the number ("DOBROPIS", "CREDIT NOTE"), then the number's parts.
    qsizetype split = -1;
    // The number starts at the first digit that follows a blank; a digit inside a word does not
    // count. The loop begins at 1 because it looks one character back.
    for (qsizetype i = 1; i < t.size() && split < 0; ++i)
        if (t[i].isDigit() && t[i - 1] == u' ')
            split = i;
    // Without a number there is nothing to split, and the title goes back in its own capitals.
    if (split < 0)
        return t;
    const QString words = t.left(split).trimmed();
    // Just the first letter keeps its case, and the blanks around the dashes of the number are
    // dropped.
    return words.left(1) + words.mid(1).toLower() + u' ' + t.mid(split).remove(u' ');
}

QString paymentReference(std::uint32_t customer, std::uint16_t unit, std::int32_t number)
{
    // Unit 12 and number 345 give 1200345, so customer 1001 gets "1001 - 1200345". The sum is done
    // in 64 bits because a high unit times 100000 no longer fits into 32.
    const std::int64_t model = std::int64_t{unit} * 100000 + std::int64_t{number};
    return QStringLiteral("%1 - %2").arg(customer).arg(model);
}

Decimal amountToPay(const Decimal& gross, const Decimal& interest, const Decimal& prepayment)
{
    // A rest below 0.006 counts as paid, and so does an overpayment: 100.00 with 2.50 interest and
    // 102.495 prepaid leaves 0.005 and gives zero. From 0.006 on the rest is rounded to cents,
    // here to 0.01.
    const Decimal v = gross + interest - prepayment;
    if (v < Decimal::fromScaled(6, 3))
        return Decimal();
    return v.rounded(2);
}

PaymentTexts paymentTexts(LayoutVariant variant, const QString& storedPayment, const Decimal& toPay,
                          const QString& account, const std::vector<AccountText>& allAccounts, bool listAll,
                          bool noReference, const QString& reference)
{
    // The checks go from the strongest to the general case, and each returns at once: cash, then
    // the Range layout, then the Special one, then the texts of the General layout.
    PaymentTexts t;
    const QString a = clipped(account);
    // Cash is settled at the till, so no account, reference or purpose code is given, whatever the
    // layout or the amount.
    if (clipped(storedPayment) == u"G") {
        t.kakoPlacilo = QStringLiteral("Račun plačan v GOTOVINI na blagajni prodajalne.");
        return t;
    }
    if (variant == LayoutVariant::Range) {
        // This layout names the account and the reference without looking at the amount; a paid
        // invoice is dealt with by hideToPay in the document.
        t.kakoPlacilo = QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 ") + a +
                        QStringLiteral("   sklic na št.:  ") + reference;
        return t;
    }
    if (variant == LayoutVariant::Special) {
        // One account, the reference beside it; no list and no leaving out.
        if (toPay <= Decimal()) {
            t.kakoPlacilo = QStringLiteral("RAČUN JE PLAČAN V CELOTI.");
            t.kodaNamena = QStringLiteral("---");
        } else {
            t.kakoPlacilo = (QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 ") + a +
                             QStringLiteral("   sklic na št.:  ") + reference)
                                .left(120);
            t.kodaNamena = QStringLiteral("Koda namena plačila : GDSV");
        }
        return t;
    }
    // Nothing left to pay: neither the account list nor the wish to leave out the reference
    // matters any more.
    if (toPay <= Decimal()) {
        t.kakoPlacilo = QStringLiteral("RAČUN JE PLAČAN V CELOTI.");
        t.kodaNamena = QStringLiteral("Koda namena plačila : ---");
        return t;
    }
    if (listAll) {
        QString list;
        for (const AccountText& acc : allAccounts) {
            // The first account comes without "IBAN: " because the line below puts it before the
            // whole list. Two accounts read "IBAN: SI56 A  SWIFT: X;  IBAN: SI56 B  SWIFT: Y".
            if (list.isEmpty())
                list = QStringLiteral("SI56 ") + acc.number + QStringLiteral("  SWIFT: ") + acc.swift;
            else
                list += QStringLiteral(";  IBAN: SI56 ") + acc.number + QStringLiteral("  SWIFT: ") + acc.swift;
        }
        // Cut to 120 characters, so with several accounts the last ones may be shortened or
        // missing.
        t.kakoPlacilo = (QStringLiteral("IBAN: ") + list).left(120);
        // The purpose code and the reference share one text, so leaving out the reference leaves
        // the purpose code empty too.
        if (!noReference)
            t.kodaNamena = (QStringLiteral("Koda namena plačila : GDSV,   sklic na št.:  ") + reference).left(120);
        return t;
    }
    t.kakoPlacilo = (QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 ") + a).left(120);
    if (!noReference)
        t.kodaNamena = (QStringLiteral("Koda namena plačila : GDSV,    sklic na št.:  ") + reference).left(120);
    return t;
}

std::vector<QString> linkLines(const std::vector<NoteLink>& links)
{
    // Sets nine notes to a line, the first line opening with the heading. Twenty notes make three
    // lines of nine, nine and two; no notes make no line at all.
    std::vector<QString> out;
    QString line = QStringLiteral("Dobavnice:");
    int onLine = 0;
    for (const NoteLink& link : links) {
        // The full line is put away when the next note comes, not after the ninth, so exactly nine
        // notes do not leave an empty line behind.
        if (onLine == 9) {
            out.push_back(line);
            line.clear();
            onLine = 0;
        }
        // Every note is set after a blank, so a continuation line starts with one too.
        line += u' ' + QString::number(link.number) + u'-' + shownDay(u"@D05.", link.date) + u',';
        ++onLine;
    }
    if (onLine > 0)
        out.push_back(line);
    return out;
}

// --- reading ----------------------------------------------------------------------------

std::optional<bool> isConfirmed(platform::data::DataContext& data, const invoices::InvoiceId& id)
{
    // An invoice counts as confirmed once its EOR is filled. No value comes back when the file
    // cannot be opened or the invoice is not found, which the caller must tell apart from "not
    // confirmed".
    OpenFiles files(data);
    FileAccess* racuni = files.open(u"RACUNI");
    if (!racuni)
        return std::nullopt;
    // The buffer of RACUNI is shared with whoever else uses the file in this data context, so its
    // content is put back after the lookup. The EOR must be read before that.
    const FileAccess::SavedBuffer saved = racuni->saveBuffer();
    racuni->record().clear();
    id.setInto(racuni->record());
    std::optional<bool> out;
    if (racuni->fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) == Status::Ok)
        out = !clipped(racuni->record().text(u"EOR")).isEmpty();
    racuni->restoreBuffer(saved);
    return out;
}

ReadResult readInvoiceDocument(platform::data::DataContext& data, const invoices::InvoiceId& id,
                               const PrintOptions& options, const PrintSettings& settings, LayoutVariant variant,
                               InvoiceDocument& doc)
{
    // Opens all files before anything is read: one missing file ends the print as failed, and
    // those already opened are closed on return.
    OpenFiles files(data);
    FileAccess* racuni = files.open(u"RACUNI");
    FileAccess* racprome = files.open(u"RACPROME");
    FileAccess* racdob = files.open(u"RACDOB");
    FileAccess* partners = files.open(u"SFPARTN");
    FileAccess* posts = files.open(u"SFPTT");
    FileAccess* units = files.open(u"SFENOTE");
    FileAccess* kinds = files.open(u"SFVRPROM");
    FileAccess* products = files.open(u"ARTIKLI");
    FileAccess* sellers = files.open(u"SFPRODAJ");
    FileAccess* notes = files.open(u"SFOPOMBE");
    FileAccess* firm = files.open(u"APPINS");
    FileAccess* accounts = files.open(u"APPINRA");
    FileAccess* banks = files.open(u"SFBANKE");
    if (!racuni || !racprome || !racdob || !partners || !posts || !units || !kinds || !products || !sellers ||
        !notes || !firm || !accounts || !banks)
        return ReadResult::Failed;

    // Cleared after the files are open, so a failure to open them leaves the caller's document
    // untouched. From here on a text that is not set below prints empty.
    doc = InvoiceDocument{};
    doc.variant = variant;
    doc.alphabetical = options.abecedno;
    doc.productLines = options.katalog || options.poreklo;

    // The invoice, by its identity: the unit and the fiscal marks are the record's own.
    Record& h = racuni->record();
    h.clear();
    id.setInto(h);
    if (racuni->fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok)
        return ReadResult::NotFound;
    // Taken from the record found rather than from the argument; the later keys for the kind, the
    // delivery notes and the remark use it.
    doc.id = invoices::InvoiceId::of(h);
    doc.unit = static_cast<std::uint16_t>(h.integer(u"ENOTA"));

    // The firm's record.
    firm->record().clear();
    firm->record().setInteger(u"SIFRAPODJETJA", settings.sifraFirme);
    // A missing firm record is reported, but the print goes on with the firm's fields empty.
    if (!fetchOrBlank(*firm, u"APPINS:FIRMAKLJUC")) {
        if (options.abecedno)
            platform::showMessage(QString(), QStringLiteral("Ni podatkov podjetja"), platform::MessageIcon::Exclamation);
        else
            platform::showMessage(kWarningTitle, QStringLiteral("Za izbrano podjetje ni podatkov !"),
                                  platform::MessageIcon::Exclamation);
    }
    const Record& f = firm->record();

    // The firm's bank account.
    Record& acc = accounts->record();
    acc.clear();
    acc.setInteger(u"SIFRAPODJETJA", settings.sifraFirme);
    QString account;
    // Choice 1 takes the business account set for the firm, any other choice the firm's account
    // with the highest code. A missing account is reported and the print goes on without a number.
    if (options.kateriTrr == 1) {
        acc.setInteger(u"SIFRAPOSLOVNEGARACUNA", settings.racunFirme);
        if (fetchOrBlank(*accounts, u"APPINRA:SIFRAKLJUC"))
            account = clipped(acc.text(u"STEVILKARACUNA"));
        else
            platform::showMessage(QStringLiteral("APPINRA - 1."), QStringLiteral("Ni določen poslovni račun firme !"),
                                  platform::MessageIcon::Exclamation);
    } else {
        // After the highest possible code of the firm, one back: its highest account.
        acc.setInteger(u"SIFRAPOSLOVNEGARACUNA", 65535);
        // If the firm has no account, the step back lands on an account of the firm before it,
        // hence the comparison of the firm's code. With firm 3 lacking accounts, a record of firm
        // 2 is found and refused.
        const bool found = accounts->setPosition(u"APPINRA:SIFRAKLJUC") == Status::Ok &&
                           accounts->previous(Report::Quiet) == Status::Ok &&
                           acc.integer(u"SIFRAPODJETJA") == settings.sifraFirme;
        if (found)
            account = clipped(acc.text(u"STEVILKARACUNA"));
        else
            platform::showMessage(QStringLiteral("APPINRA - 2."), QStringLiteral("Ni določen poslovni račun firme !"),
                                  platform::MessageIcon::Exclamation);
    }

    // The fiscal block, from the invoice as stored.
    doc.eorStored = clipped(h.text(u"EOR"));
    // The ZOI decides whether the fiscal block is shown; the EOR is kept in the document apart
    // from it and may still be empty then.
    const QString zoi = clipped(h.text(u"ZOI"));
    doc.fiscal = !zoi.isEmpty();
    if (doc.fiscal) {
        doc.paymentDescription = QStringLiteral("GOTOVINA");
        doc.zoi = QStringLiteral("ZOI: ") + zoi;
        doc.eor = QStringLiteral("EOR : ") + doc.eorStored;
        // The picture is named just when its file is there, so the layout needs no check of its
        // own.
        const QString picture = invoices::fiscalPictureFile(settings.dataFolder, doc.id);
        if (QFileInfo::exists(picture))
            doc.fiscalPicture = picture;
    }

    // Header images and the order.
    doc.logo1 = clipped(f.text(u"LOGOTIP1"));
    doc.logo2 = clipped(f.text(u"LOGOTIP2"));
    doc.logoStamp = clipped(f.text(u"LOGOTIPZIG"));
    // The first logo alone decides whether the header is a picture.
    doc.logoHeader = readablePicture(doc.logo1);
    // These two fields supply the order's number and its date here. The date is a day number kept
    // as text, so it is turned into a number before it is formatted.
    const QString order = clipped(h.text(u"REGKAMIONA"));
    const QString orderDate = clipped(h.text(u"REGPRIKLOPNIKA"));
    if (!order.isEmpty()) {
        doc.orderText = QStringLiteral("Naročilnica/pogodba: ") + order;
        if (!orderDate.isEmpty())
            doc.orderText += QStringLiteral(" z dne: ") + shownDay(u"@D6.B", orderDate.trimmed().toInt());
    }
    // Kept within 0 to 255, whatever the setting holds.
    doc.emptyLines = std::clamp(settings.prazneVrstice, 0, 255);
    if (settings.izpisSlikePodpisa && variant != LayoutVariant::Range)
        doc.signature = settings.slikaPodpisa;

    // Customer, post office, warehouse, kind.
    Record& p = partners->record();
    // The partner is read first because the post office is looked up by the country and postal
    // number of his record. A partner not found leaves both blank, and the print still goes on.
    p.clear();
    p.setInteger(u"SIFRA", h.integer(u"PARTNER"));
    fetchOrBlank(*partners, u"SFPARTN:SIFRAKLJUC");
    posts->record().clear();
    posts->record().setText(u"OZNAKADRZAVE", p.text(u"DRZAVA"));
    posts->record().setText(u"POSTNASTEVILKA", p.text(u"POSTNASTEVILKA"));
    fetchOrBlank(*posts, u"SFPTT:STEVILKAKLJUC");
    units->record().clear();
    units->record().setInteger(u"ENOTA", doc.unit);
    fetchOrBlank(*units, u"SFENOTE:ENOTAKLJUC");
    // The kind has a key of three parts, all from the invoice's identity; its name is used in the
    // title below.
    kinds->record().clear();
    kinds->record().setText(u"VRSTAPRODAJE", doc.id.vrstaProdaje);
    kinds->record().setText(u"OZNAKADOKUMENTA", doc.id.oznakaDokumenta);
    kinds->record().setInteger(u"VRSTAPROMETA", doc.id.vrstaPrometa);
    fetchOrBlank(*kinds, u"SFVRPROM:PRIMARYKEY");
    sellers->record().clear();
    sellers->record().setInteger(u"SIFRA", h.integer(u"REFERENT"));
    fetchOrBlank(*sellers, u"SFPRODAJ:SIFRAKLJUC");
    doc.seller = clipped(sellers->record().text(u"IME"));

    // Header remarks and amounts.
    doc.fixedRemark = settings.fiksnaOpomba;
    // The fields are numbered from 1, the array from 0.
    for (int i = 0; i < 3; ++i)
        doc.remarks[i] = clipped(h.text(QStringLiteral("OPOMBEDOKUMENTA%1").arg(i + 1)));
    doc.storedPayment = clipped(h.text(u"NACINPLACILA"));
    doc.prepayment = h.decimal(u"PREDPLACILO");
    doc.interest = h.decimal(u"ZAMUDNEOBRESTI");
    const QString servicePlace = clipped(h.text(u"KRAJOPRAVLJENESTORITVE"));
    if (!servicePlace.isEmpty())
        doc.servicePlace = QStringLiteral("Kraj opravljene storitve / dobave : ") + servicePlace;

    // Firm texts.
    const Record& u = units->record();
    const bool special = variant == LayoutVariant::Special;
    // The footer of the settings wins, except in the Special layout. Otherwise it is put together
    // from the firm's record, and the legal form "S.P." has its own wording, without capital and
    // court entry.
    if (!settings.spodnjaVrsta1.isEmpty() && !special) {
        doc.footer1 = settings.spodnjaVrsta1;
        doc.footer2 = settings.spodnjaVrsta2;
    } else if (clipped(f.text(u"PRAVNAOBLIKA")) != u"S.P.") {
        doc.footer1 = settings.nazivFirme + QStringLiteral(", ") + settings.naslovFirme + QStringLiteral(", ") +
                      settings.postaKraj + QStringLiteral(", osnovni kapital podjetja ") +
                      shown(u"@N-15.`2B", f.decimal(u"OSNOVNIKAPITAL")).trimmed() + settings.valutaKapitala;
        doc.footer2 = QStringLiteral("SRG št. ") + clipped(f.text(u"STEVILKASRG")) + QStringLiteral(" z dne ") +
                      shownDay(u"@d6.", f.day(u"DATUMSRG")) + QStringLiteral(", sodišče ") +
                      clipped(f.text(u"REGISTRACIJAPRISODISCU")) + QStringLiteral(", matična št.") +
                      clipped(f.text(u"MATICNAOBRTNO")) + QStringLiteral(", šifra dejav. ") +
                      clipped(f.text(u"SIFRADEJAVNOSTI"));
    } else {
        doc.footer1 = settings.nazivFirme + QStringLiteral(", ") + settings.naslovFirme + QStringLiteral(", ") +
                      settings.postaKraj;
        doc.footer2 = QStringLiteral("Obrtno dovoljenje št. ") + clipped(f.text(u"MATICNAOBRTNO")) +
                      QStringLiteral(" z dne ") + shownDay(u"@d6.", f.day(u"DATUMSRG")) +
                      QStringLiteral(" šifra dejavnosti ") + clipped(f.text(u"SIFRADEJAVNOSTI"));
    }
    // The Special layout always shows the unit's address and contacts; the others do so when the
    // settings ask for it, and otherwise both texts stay empty.
    if (special) {
        doc.pe = clipped(u.text(u"NAZIV")) + QStringLiteral(", ") + clipped(u.text(u"NASLOVENOTE")) +
                 QStringLiteral(", ") + clipped(u.text(u"KRAJENOTE"));
        doc.peTelEmail = QStringLiteral("Tel.: ") + clipped(u.text(u"TELEFON")) + QStringLiteral(", faks: ") +
                         clipped(u.text(u"TELEFAX")) + QStringLiteral(",E-naslov: ") + clipped(u.text(u"E_MAIL"));
    } else if (settings.izpisSkladisca) {
        doc.pe = clipped(u.text(u"NAZIV")) + u' ' + clipped(u.text(u"NASLOVENOTE")) + QStringLiteral(", ") +
                 clipped(u.text(u"KRAJENOTE"));
        doc.peTelEmail = QStringLiteral("tel.") + clipped(u.text(u"TELEFON")) + QStringLiteral(" fax.") +
                         clipped(u.text(u"TELEFAX")) + QStringLiteral(",E-mail ") + clipped(u.text(u"E_MAIL"));
    }
    doc.firmName = settings.nazivFirme + u' ' + settings.nazivFirme2;
    doc.glava1 = settings.naslovFirme + QStringLiteral(", ") + settings.postaKraj;
    // The Special layout uses the singular label when there is just one telephone; the other
    // layouts keep the plural.
    doc.glava2 = (special && settings.telefon2.isEmpty() ? QStringLiteral("Telefon: ") : QStringLiteral("Telefoni: ")) +
                 settings.telefon1 +
                 (settings.telefon2.isEmpty() ? QString() : QStringLiteral(", ") + settings.telefon2) +
                 QStringLiteral(", faks: ") + settings.telefaks;
    doc.glava3 = QStringLiteral("E-naslov: ") + settings.email +
                 (special ? QStringLiteral(", Internet: ") : QStringLiteral(", Internet : ")) + settings.splet;
    doc.glava4 = settings.zavezanec ? QStringLiteral("Ident. štev. za DDV:  SI%1   Zavezanec: DA").arg(settings.davcnaStevilka)
                                    : QStringLiteral("DŠ:  %1   Nismo zavezanci za DDV").arg(settings.davcnaStevilka);

    // Customer texts.
    doc.partnerName = clipped(p.text(u"NAZIV"));
    doc.partnerName2 = clipped(p.text(u"NAZIV2"));
    doc.partnerName3 = clipped(p.text(u"NAZIV3"));
    doc.partnerStreet = clipped(p.text(u"NASLOV"));
    // The identification joins the country mark and the tax number and is shown for VAT payers;
    // the bare tax number is passed as well because its value decides between the other two texts.
    doc.customerTax = customerTaxText(p.text(u"DDV"),
                                      clipped(p.text(u"DRZAVAOZNAKA")) + clipped(p.text(u"DAVCNASTEVILKA")),
                                      p.text(u"DAVCNASTEVILKA"));
    // The ending tested is exactly 15 characters long, so "Davčna štev.: 12345678  NI zavezanec "
    // becomes "Davčna štev.: 12345678".
    if (special && doc.customerTax.endsWith(QStringLiteral("  NI zavezanec ")))
        doc.customerTax.chop(15);  // the tax number with nothing after it
    // The invoice's own customer number, used for the title and the payment reference, so both
    // hold even when the partner's record is missing.
    const auto customer = static_cast<std::uint32_t>(h.integer(u"PARTNER"));
    doc.customerCode = QStringLiteral("Šifra kupca: %1").arg(p.integer(u"SIFRA"));
    doc.partnerPlace = p.text(u"POSTNASTEVILKA").trimmed() + QStringLiteral("    ") +
                       clipped(posts->record().text(u"NAZIVPOSTE"));
    // Neither the Special layout nor an alphabetical print gets the country line.
    if (!special && !options.abecedno)
        doc.partnerCountry = countryLine(p.text(u"DRZAVA"), p.text(u"NAZIVDRZAVE"));

    // Document texts.
    const platform::DayNumber date = h.day(u"DATUMDOKUMENTA");
    // The credit note is recognised by the payment stored with the invoice, not by the one chosen
    // in the options.
    doc.title = documentTitle(doc.storedPayment, options.angl, variant, settings.sklicSistem,
                              kinds->record().text(u"NAZIVDOKUMENTA"), doc.id.stevilkaDokumenta, customer,
                              platform::yearOf(date));
    doc.placeDate = clipped(u.text(u"KRAJENOTE")) + QStringLiteral(", ") + shownDay(u"@D06.B", date);
    doc.serviceDate =
        QStringLiteral("Datum storitve/odpošiljanja/dobave: ") + shownDay(u"@D06.B", h.day(u"DATUMSTORITVE"));
    // Credit notes and cash invoices have no due date.
    if (doc.storedPayment != u"D" && doc.storedPayment != u"G")
        doc.dueDate = QStringLiteral("Rok plačila: ") + shownDay(u"@D06.B", h.day(u"DATUMVALUTE"));
    // A linked document goes before the order: the order's number and date are shown here when no
    // linked number is stored.
    if (h.integer(u"STEVILKAPOVEZAVEDOKUMENTA") != 0)
        doc.deliveryText = QStringLiteral("Del.nalog / dobavnica: %1").arg(h.integer(u"STEVILKAPOVEZAVEDOKUMENTA"));
    else if (!order.isEmpty() || !orderDate.isEmpty()) {
        // What there is of the order: its number, its date, or both.
        QStringList parts;
        if (!order.isEmpty())
            parts << order;
        if (!orderDate.isEmpty())
            parts << QStringLiteral("datum: ") + shownDay(u"@D6.", orderDate.trimmed().toInt());
        doc.deliveryText = QStringLiteral("Del.nalog / naročilnica: ") + parts.join(QStringLiteral(", "));
    }

    // Lines, in line order, and their amounts.
    Record& l = racprome->record();
    l.clear();
    id.setInto(l);
    // Runs parallel to doc.lines: the same index means the same line in both until the amounts are
    // calculated, so whatever adds to or reorders one must do so with the other.
    std::vector<invoices::AmountLine> amountLines;
    // The buffer holds the invoice's identity, which bounds the range to the lines of this
    // invoice.
    if (racprome->setRange(u"RACPROME:STEVILKAKLJUC", 4) != Status::Ok)
        return ReadResult::Failed;
    Status read;
    while ((read = racprome->next(Report::Quiet)) == Status::Ok) {
        PrintedLine line;
        line.position = l.integer(u"POSTAVKADOKUMENTA");
        line.ean = clipped(l.text(u"EAN"));
        line.name = clipped(l.text(u"NAZIV"));
        line.unitName = clipped(l.text(u"NAZIVEM"));
        line.quantity = l.decimal(u"KOLICINA");
        // Rounded to four decimals before the discount is applied, so the net price follows from
        // the price that is printed.
        line.price = l.decimal(u"PRODAJNACENABREZDDV").rounded(4);
        line.discount = l.decimal(u"POPUSTIRABATI");
        line.rate = l.decimal(u"STOPNJADDV");
        line.reverseRate = l.decimal(u"STOPNJADDVOBR");
        // A line without a VAT rate shows the reverse-charge rate in its place.
        line.shownRate = line.rate.isZero() ? line.reverseRate : line.rate;
        // A price of 10 with 15 percent discount gives 85 * 10 / 100 = 8.5.
        line.netPrice = ((Decimal(100) - line.discount) * line.price / Decimal(100)).rounded(4);
        // The product is read just when one of its columns is wanted. One no longer on file leaves
        // the column empty, not filled with the previous line's product.
        if (options.katalog || options.poreklo) {
            products->record().clear();
            products->record().setText(u"EAN", l.text(u"EAN"));
            fetchOrBlank(*products, u"ARTIKLI:SIFRAKLJUC");
            if (options.katalog)
                line.catalogue = clipped(products->record().text(u"KATALOG"));
            if (options.poreklo)
                line.origin = clipped(products->record().text(u"POREKLOIZDELKA"));
        }
        // Must be taken while the buffer still holds this line, before the next read replaces it.
        amountLines.push_back(invoices::AmountLine::fromRecord(l));
        doc.lines.push_back(std::move(line));
    }
    // NotFound is the normal end of the range. Any other status means the lines are incomplete,
    // and an invoice with lines missing must not be printed.
    if (read != Status::NotFound)
        return ReadResult::Failed;
    if (options.abecedno) {
        // By product name in the key's order (Slovenian, small and capital letters alike);
        // equal names by line number.
        std::vector<std::size_t> order(doc.lines.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Sorts indexes, not lines, so that one order can be applied to both vectors. The lines
        // were read in line order and the sort is stable, which settles equal names: "b", "A", "a"
        // gives the indexes 1, 2, 0.
        std::stable_sort(order.begin(), order.end(), [&doc](std::size_t a, std::size_t b) {
            return platform::compareSlovenianNoCase(doc.lines[a].name, doc.lines[b].name) < 0;
        });
        std::vector<PrintedLine> lines;
        std::vector<invoices::AmountLine> amounts;
        // Each index occurs once, so no line is moved from twice.
        for (std::size_t i : order) {
            lines.push_back(std::move(doc.lines[i]));
            amounts.push_back(amountLines[i]);
        }
        doc.lines = std::move(lines);
        amountLines = std::move(amounts);
    }
    // Calculated after the sorting, so that the values handed back by index below meet their own
    // lines.
    doc.amounts = invoices::documentAmounts(amountLines);
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        doc.lines[i].values = doc.amounts.lines[i];
    doc.toPay = amountToPay(doc.amounts.gross, doc.interest, doc.prepayment);
    // The Range layout drops the amount to pay once nothing is left to pay.
    doc.hideToPay = variant == LayoutVariant::Range && doc.toPay <= Decimal();

    // The note goes by the calculated amounts, so it depends on the lines just read.
    if (doc.amounts.hasReverseCharge()) {
        doc.reverseNote1 = QStringLiteral("### - DDV ni obračunan.");
        doc.reverseNote2 = QStringLiteral("Obrnjena davčna obveznost po 76.a členu ZDDV-1 !");
    }
    // The English totals follow the payment chosen in the options, while the title follows the
    // stored one. They carry no label for the rounding.
    const bool englishTotals =
        variant != LayoutVariant::Range && options.angl && clipped(options.nacinPlacila) == u"D";
    doc.labelTotal = englishTotals ? QStringLiteral("    Total :") : QStringLiteral("  Vrednost z DDV :");
    doc.labelRounding = englishTotals ? QString() : QStringLiteral("       Izravnava :");
    doc.labelToPay = englishTotals ? QStringLiteral("TOTAL DUE :") : QStringLiteral("ZA PLAČILO v EUR :");

    // Delivery notes of the invoice: under its own identity.
    Record& d = racdob->record();
    d.clear();
    d.setText(u"VRSTAPRODAJE", doc.id.vrstaProdaje);
    d.setText(u"RACOZNAKADOKUMENTA", doc.id.oznakaDokumenta);
    d.setInteger(u"RACVRSTAPROMETA", doc.id.vrstaPrometa);
    d.setInteger(u"RACSTEVILKADOKUMENTA", doc.id.stevilkaDokumenta);
    std::vector<NoteLink> links;
    if (racdob->setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) != Status::Ok)
        return ReadResult::Failed;
    while ((read = racdob->next(Report::Quiet)) == Status::Ok)
        links.push_back({static_cast<std::int32_t>(d.integer(u"STEVILKADOKUMENTA")), d.day(u"DATUMDOKUMENTA")});
    if (read != Status::NotFound)
        return ReadResult::Failed;
    doc.links = linkLines(links);
    // Comes before the Range check below: an alphabetical print gets an empty line, and the list
    // is then no longer empty for that check.
    if (options.abecedno && doc.links.empty())
        doc.links.push_back(QString());  // the band prints, its lines empty
    if (variant == LayoutVariant::Range && doc.links.empty())
        doc.links.push_back(QStringLiteral("Dobavnice:"));

    // Payment texts.
    const QString reference = paymentReference(customer, doc.unit, doc.id.stevilkaDokumenta);
    std::vector<AccountText> all;
    const bool listAll = settings.vsiTrr && variant == LayoutVariant::General;
    // The accounts are gathered under the conditions in which paymentTexts really lists them; cash
    // and paid invoices return there earlier, so the reading is spared.
    if (listAll && doc.storedPayment != u"G" && doc.toPay > Decimal()) {
        // Reuses the buffer that held the firm's chosen account; its number was copied into
        // account before.
        acc.clear();
        acc.setInteger(u"SIFRAPODJETJA", settings.sifraFirme);
        if (accounts->setRange(u"APPINRA:SIFRAKLJUC", 1) == Status::Ok) {
            while (accounts->next(Report::Quiet) == Status::Ok) {
                Record& b = banks->record();
                b.clear();
                b.setInteger(u"SIFRABANKE", acc.integer(u"SIFRABANKE"));
                // A bank that cannot be read is reported, and its account stays in the list with
                // an empty SWIFT. The error is formatted before any further call on the file can
                // replace it.
                if (banks->fetch(u"SFBANKE:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
                    const auto& e = banks->lastError();
                    b.clear();
                    platform::showMessage(QStringLiteral(" BRANJE BANKE %1").arg(acc.integer(u"SIFRABANKE")),
                                          platform::ErrorReporter::fileErrorText(e.code, e.text),
                                          platform::MessageIcon::Exclamation, {QStringLiteral("ZAPRI")});
                }
                all.push_back({clipped(acc.text(u"STEVILKARACUNA")), clipped(b.text(u"TELEFON"))});
            }
        }
    }
    // Needs the amount to pay from the lines, the account and the list read above, so it stands
    // after all of them.
    const PaymentTexts pay = paymentTexts(variant, doc.storedPayment, doc.toPay, account, all, listAll,
                                          options.brezSklica, reference);
    doc.kakoPlacilo = pay.kakoPlacilo;
    doc.kodaNamena = pay.kodaNamena;
    // Compared as a whole text, so the "---" of a paid invoice stays as it is.
    if (special && options.abecedno && doc.kodaNamena == u"Koda namena plačila : GDSV")
        doc.kodaNamena = QStringLiteral("GDSV");  // this variant prints the code alone
    doc.signatory = settings.podpisnik;
    doc.signatoryTitle = settings.titulaPodpisnika;

    // The note, under the invoice's own kind.
    notes->record().clear();
    notes->record().setInteger(u"VRSTAPROMETA", doc.id.vrstaPrometa);
    notes->record().setInteger(u"SIFRAOPOMBE", options.sifraOpombe);
    // Code 0 means no remark was chosen, and the file is then not read at all.
    if (options.sifraOpombe != 0 && fetchOrBlank(*notes, u"SFOPOMBE:VRSTAPROMETAKLJUC")) {
        // The General layout has six lines for the remark, the others five; the sixth is not read
        // for them.
        const int count = variant == LayoutVariant::General ? 6 : 5;
        for (int i = 0; i < count; ++i)
            doc.noteLines[i] = clipped(notes->record().text(QStringLiteral("VRSTICA%1").arg(i + 1)));
    }

    // Judged by the finished title, so it also applies when the kind's own name contains DOBROPIS
    // in capitals.
    doc.creditNoteClosing = doc.title.contains(u"DOBROPIS") || doc.title.contains(u"CREDIT NOTE");
    return ReadResult::Ok;
}

}  // namespace invoiceprint
