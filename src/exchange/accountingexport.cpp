/*
 * Reads the matching document headers with their lines and partners, checks the whole selection in
 * memory, then turns it into VAT book records or ledger postings in one file. exportToAccounting
 * makes a Run, whose go() fixes the order: year, gathering, checks, question, writing, closing
 * notice. The steps share members: gather fills documents_, the checks and write read it, write
 * adds up result_, and end clears the sums of a run that did not finish. The free functions after
 * the class build names, periods and records from their arguments alone and rely on the run for
 * the checks.
 */
#include "exchange/accountingexport.h"

#include <map>

#include <QDir>
#include <QFileInfo>

#include "dictionary/dictionary.h"
#include "invoices/amounts.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace exchange {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// The most documents a listing names one by one.
constexpr int kListed = 20;

const QString kNoticeTitle = QStringLiteral(" OBVESTILO");
const QString kErrorTitle = QStringLiteral(" NAPAKA");

// Both labels must stay in the dictionary, because the pointer found is dereferenced at once. The
// column indexes and the created file start from this same definition, so the values and the table
// agree on the order of columns.
const FileDef& fileDef(AccountingFile file)
{
    return *dictionary::findFile(file == AccountingFile::VatBook ? "ZUNFKNJK" : "Zunanja");
}

// A record of a file filled by column name.
class Columns {
public:
    // index_ is declared before values_ and so is ready when its size is taken. The record starts
    // with one default Value per column, and a column that is never set keeps it.
    explicit Columns(AccountingFile file) : index_(indexOf(file)), values_(index_.size()) {}
    Columns& set(const QString& column, Value value)
    {
        // at() throws on a column name the file definition lacks, so a misspelt name stops the
        // export instead of shifting values into other columns.
        values_.at(index_.at(column)) = std::move(value);
        return *this;
    }
    const RecordValues& values() const { return values_; }

private:
    using Index = std::map<QString, std::size_t>;
    // Each column's place, made once per file.
    static const Index& indexOf(AccountingFile file)
    {
        // A column's place is its position in the definition's field list. The name is converted
        // with its explicit length, so it needs no terminating zero.
        const auto make = [](const FileDef& def) {
            Index index;
            for (std::size_t i = 0; i < def.fields.size(); ++i)
                index.emplace(QString::fromUtf8(def.fields[i].name.data(), qsizetype(def.fields[i].name.size())), i);
            return index;
        };
        // Both indexes are built on the first use of either file and live until the program ends,
        // which lets each Columns hold a plain reference.
        static const Index vatBook = make(fileDef(AccountingFile::VatBook));
        static const Index ledger = make(fileDef(AccountingFile::Ledger));
        return file == AccountingFile::VatBook ? vatBook : ledger;
    }

    const Index& index_;
    RecordValues values_;
};

// Pads to two digits but does not cut: 3 gives "03", while 123 would stay "123". Callers reduce a
// year to its remainder first.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A day number without a civil date gives a default CivilDate instead of an error, so the period
// texts and the year check need no case of their own for undated documents.
platform::CivilDate civilOf(DayNumber date)
{
    return platform::civilFromDay(date).value_or(platform::CivilDate{});
}

// The picture can pad the number with blanks on the left; trimming lets it follow its label
// directly in the closing notice.
QString money(const Decimal& amount)
{
    return platform::Picture::parse(u"@n-18`2").format(amount).trimmed();
}

// A listing of texts, the first kListed of them.
QString listed(const std::vector<QString>& lines)
{
    // Each text gets a "|" in front, the separator these messages use, so the result can be put
    // straight after a heading. With 25 texts the first 20 appear, followed by "|... in še 5";
    // with none the result is empty.
    QString out;
    for (std::size_t i = 0; i < lines.size() && i < std::size_t(kListed); ++i)
        out += u'|' + lines[i];
    if (lines.size() > std::size_t(kListed))
        out += QStringLiteral("|... in še %1").arg(lines.size() - std::size_t(kListed));
    return out;
}

void notice(const QString& title, const QString& text, platform::MessageIcon icon, QWidget* window)
{
    platform::showMessage(title, text, icon, {QStringLiteral("OK")}, 1, window);
}

// One run, used once: documents_ and result_ are only added to while it works, so a second go() on
// the same object would count the first selection again. It keeps references to the context and
// the request, and both must outlive it.
class Run {
public:
    Run(DataContext& data, const ExportRequest& request) : data_(data), request_(request) {}

    ExportResult go()
    {
        // The path is settled before any check, so a refused, declined or failed run still reports
        // the file it would have written.
        result_.path = exportTarget(data_.environment().resolvedName(fileDef(request_.file)),
                                    platform::qs(fileDef(request_.file).defaultName));
        if (const QString refusal = yearRefusal(request_.choices); !refusal.isEmpty()) {
            notice(kErrorTitle, refusal, platform::MessageIcon::Warning, request_.window);
            return end(ExportEnd::Refused);
        }
        // An empty optional means the reading went to its end; a value is the reason to stop.
        // Failures of reading have already been shown by then.
        if (const std::optional<ExportEnd> stopped = gather())
            return end(*stopped);
        if (documents_.empty()) {
            // With no documents the loop in write() does nothing, but the create and commit still
            // run, so an earlier export is replaced by an empty table. The notice comes after the
            // commit and is not shown if writing failed.
            if (!write())
                return end(ExportEnd::Failed);
            platform::showMessage(QStringLiteral("No Records"),
                                  QStringLiteral("There are no records available to process."),
                                  platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, request_.window);
            return end(ExportEnd::NoRecords);
        }
        // The checks stop at the first that fails, so the user sees one refusal at a time:
        // clashing identifiers first, then partner codes.
        if (!identifiersUnique() || !partnersFit())
            return end(ExportEnd::Refused);
        if (!otherYearsAccepted())
            return end(ExportEnd::Declined);
        // Asked again because the user may have cancelled during the checks or the question;
        // stopping here means no temporary file is begun.
        if (cancelled())
            return end(ExportEnd::Cancelled);
        // write() returns false for a cancel as well as for an error, and asking again tells them
        // apart. The request's cancelled function must therefore keep answering true once it has
        // done so.
        if (!write())
            return end(cancelled() ? ExportEnd::Cancelled : ExportEnd::Failed);
        closingNotice();
        return end(ExportEnd::Written);
    }

private:
    // write() adds to the sums as it goes, so a run stopped after 5 of 10 documents holds partial
    // figures. They are reset for each ending but Written, while the path stays.
    ExportResult end(ExportEnd how)
    {
        result_.end = how;
        if (how != ExportEnd::Written) {
            result_.documents = 0;
            result_.amount = result_.credit = Decimal();
            result_.vatNowhere.clear();
        }
        return result_;
    }

    bool cancelled() const { return request_.cancelled && request_.cancelled(); }

    void readFailed(FileAccess& file)
    {
        notice(kErrorTitle, file.name() + QStringLiteral(" Branje zapisa ") + file.lastError().errorText(),
               platform::MessageIcon::Error, request_.window);
    }

    // The selected documents with their totals; what ended the run early, if anything.
    std::optional<ExportEnd> gather()
    {
        FileAccess& headers = *data_.file(u"DOKUMENT");
        FileAccess& lines = *data_.file(u"DOKPROME");
        FileAccess& partners = *data_.file(u"SFPARTN");
        for (FileAccess* f : {&headers, &lines, &partners})
            if (f->open() != Status::Ok)
                return ExportEnd::Failed;
        // The result is kept until the three files are closed, so that a stop in the middle of
        // reading closes them too.
        const std::optional<ExportEnd> stopped = readHeaders(headers, lines, partners);
        for (FileAccess* f : {&headers, &lines, &partners})
            (void)f->close(Report::Quiet);  // read only: nothing to lose
        return stopped;
    }

    std::optional<ExportEnd> readHeaders(FileAccess& headers, FileAccess& lines, FileAccess& partners)
    {
        const AccountingChoices& c = request_.choices;
        if (headers.setToStart(u"DOK:ENOTASTEVILKAKLJUC") != Status::Ok) {
            readFailed(headers);
            return ExportEnd::Failed;
        }
        // The count serves only the progress display; if it cannot be had, 0 is taken and the
        // reading goes on.
        const qint64 total = headers.records().value_or(0);
        qint64 read = 0;
        // A reference to the file's own record buffer: each next() replaces what h shows, which is
        // why the document copies its values out.
        const Record& h = headers.record();
        Status s = Status::Ok;
        while ((s = headers.next(Report::Quiet)) == Status::Ok) {
            if (cancelled())
                return ExportEnd::Cancelled;
            if (request_.progress)
                request_.progress(++read, std::max(total, read));
            const std::int64_t number = h.integer(u"STEVILKADOKUMENTA");
            // The key gives the order, not the selection, so the whole file is read and filtered
            // here. Both bounds are included: 100 to 102 takes three numbers, and a first number
            // above the last selects nothing, which ends as an empty selection.
            if (h.integer(u"VRSTAPROMETA") != c.kind || number < c.first || number > c.last)
                continue;
            ExportDocument d;
            d.sales = platform::clipped(h.text(u"VRSTAPRODAJE"));
            d.mark = platform::clipped(h.text(u"OZNAKADOKUMENTA"));
            d.kind = std::uint16_t(h.integer(u"VRSTAPROMETA"));
            d.unit = std::uint16_t(h.integer(u"ENOTA"));
            d.number = number;
            d.date = h.day(u"DATUMDOKUMENTA");
            d.partner = h.integer(u"PARTNER");
            d.issuedBy = platform::clipped(h.text(u"IZDAL"));
            d.reference = platform::clipped(h.text(u"STEVILKADOBAVNICE"));
            if (!totals(h, lines, d)) {
                readFailed(lines);
                return ExportEnd::Failed;
            }
            // Cleared first, so that nothing of the previous document's partner remains in the
            // record when the key is set for the fetch.
            partners.record().clear();
            partners.record().setInteger(u"SIFRA", d.partner);
            // A missing partner is no failure: vatStatus stays empty, and the VAT book later lists
            // the document among those without a VAT column. Another status than Ok or NotFound
            // ends the run.
            const Status p = partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet);
            if (p == Status::Ok)
                d.vatStatus = platform::clipped(partners.record().text(u"DDV"));
            else if (p != Status::NotFound) {
                readFailed(partners);
                return ExportEnd::Failed;
            }
            documents_.push_back(std::move(d));
        }
        // NotFound is the normal end of the file. Another status means the reading broke off, and
        // exporting what was gathered so far would pass for a full selection.
        if (s != Status::NotFound) {
            readFailed(headers);
            return ExportEnd::Failed;
        }
        return std::nullopt;
    }

    // Fills the net, VAT and gross of one document from its lines. False means the lines could not
    // be read; the caller shows the error, taken from the lines file.
    bool totals(const Record& header, FileAccess& lines, ExportDocument& d)
    {
        Record& l = lines.record();
        l.clear();
        // These five values tie lines to their header. The 5 given to setRange stands for the same
        // five, so a change to the list needs a change there and must follow the key.
        for (const char16_t* f : {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA"})
            l.set(f, header.value(f));
        if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) != Status::Ok)
            return false;
        // The vector is a member to reuse its memory from document to document; without the clear,
        // earlier documents' lines would be added to this one's totals.
        amountLines_.clear();
        Status s = Status::Ok;
        while ((s = lines.next(Report::Quiet)) == Status::Ok)
            amountLines_.push_back(invoices::AmountLine::fromRecord(l));
        if (s != Status::NotFound)
            return false;
        const invoices::DocumentAmounts amounts = invoices::documentAmounts(amountLines_);
        d.net = amounts.net;
        d.vat = amounts.vat;
        d.gross = amounts.gross;
        return true;
    }

    bool identifiersUnique()
    {
        // Holds pointers into documents_, which must not grow or be reordered while this map is in
        // use.
        std::map<QString, const ExportDocument*> first;
        std::vector<QString> clashes;
        for (const ExportDocument& d : documents_) {
            const QString id = documentIdentifier(d.number, request_.choices.year);
            // emplace leaves an existing entry alone, so each later document is paired with the
            // first holder of the identifier. Number 123 in warehouses 1 and 2 gives "123-14"
            // twice, and both documents are listed; a third would list the first one again.
            const auto [it, added] = first.emplace(id, &d);
            if (added)
                continue;
            clashes.push_back(it->second->identity() + QStringLiteral("  ") + id);
            clashes.push_back(d.identity() + QStringLiteral("  ") + id);
        }
        if (clashes.empty())
            return true;
        notice(kErrorTitle,
               QStringLiteral(" Več dokumentov bi dobilo isto oznako, zato ni prenesen noben dokument:|") +
                   listed(clashes) + QStringLiteral("||Izberite ožji obseg številk dokumentov."),
               platform::MessageIcon::Warning, request_.window);
        return false;
    }

    bool partnersFit()
    {
        // All codes that do not fit are collected before refusing, so the user can see them
        // together. After this check partnerIdentifier has a value for each document that write()
        // handles.
        std::vector<QString> wide;
        for (const ExportDocument& d : documents_)
            if (!partnerIdentifier(d.partner))
                wide.push_back(d.identity() + QStringLiteral(", partner ") + QString::number(d.partner));
        if (wide.empty())
            return true;
        notice(kErrorTitle,
               QStringLiteral(" Šifra partnerja ima več kot šest števk in je ni mogoče prenesti, zato ni prenesen "
                              "noben dokument:|") +
                   listed(wide),
               platform::MessageIcon::Warning, request_.window);
        return false;
    }

    bool otherYearsAccepted()
    {
        const ExportDocument* firstOther = nullptr;
        int others = 0;
        for (const ExportDocument& d : documents_) {
            // Compares the document's own date with the chosen year. An undated document goes
            // through the default date of civilOf and is judged by that date's year.
            if (civilOf(d.date).year == request_.choices.year)
                continue;
            if (!firstOther)
                firstOther = &d;
            ++others;
        }
        if (!others)
            return true;
        // firstOther is set whenever others is above zero, so it can be used here. A date that
        // formats to blanks is shown as "brez datuma".
        const QString date = platform::Picture::parse(u"@D06.B").format(static_cast<long long>(firstOther->date));
        return platform::askYesNo(
            QStringLiteral(" OPOZORILO"),
            QStringLiteral(" Dokumentov z datumom izven leta %1: %2|Prvi: %3, datum %4||Oznake dokumentov bodo "
                           "kljub temu končane z letom %1. Nadaljujem s prenosom?")
                .arg(request_.choices.year)
                .arg(others)
                .arg(firstOther->identity(), date.trimmed().isEmpty() ? QStringLiteral("brez datuma") : date),
            {QStringLiteral("Da"), QStringLiteral("Ne")}, 2, request_.window);
    }

    // The posting number matters to the ledger alone, where it tells which of a document's three
    // postings failed; the VAT book has one record per document and leaves it out.
    QString stepText(int posting) const
    {
        if (request_.file == AccountingFile::VatBook)
            return QStringLiteral(" Dodajanje v knjigo DDV ");
        return QStringLiteral(" DODAJANJE KNJIŽBE %1. DEL ").arg(posting);
    }

    // Shows the error and returns false, so a failing step in write() can report and leave in one
    // statement, and go() adds no second message.
    bool writeFailed(int posting, const FileError& error)
    {
        notice(kErrorTitle, result_.path + stepText(posting) + error.errorText(), platform::MessageIcon::Error,
               request_.window);
        return false;
    }

    // The request may supply its own way of adding a record; both file kinds pass through here, so
    // it sees each VAT record and each posting.
    FileError append(platform::data::ExternalFile& file, const RecordValues& record)
    {
        return request_.append ? request_.append(file, record) : file.append(record);
    }

    // The whole file under a temporary name, renamed over the old one when complete.
    bool write()
    {
        const std::unique_ptr<platform::data::ExternalFile> file =
            platform::data::makeExternalFile(fileDef(request_.file));
        // An error object that tests true means failure, here and at each append and the commit.
        // Nothing replaces the old file before the commit, so an early return needs no clean-up of
        // its own.
        if (FileError e = file->create(result_.path, platform::data::ExternalFile::Start::Empty))
            return writeFailed(1, e);
        const int year = request_.choices.year;
        for (const ExportDocument& d : documents_) {
            if (cancelled())
                return false;  // the file goes with its temporary content
            if (request_.file == AccountingFile::VatBook) {
                if (FileError e = append(*file, vatBookRecord(d, year, request_.today)))
                    return writeFailed(1, e);
                // Added only once the record is in the file. The three statuses tested next must
                // match those vatBookRecord sorts into columns, or the closing notice would name
                // the wrong documents.
                result_.amount += d.gross;
                if (d.vatStatus != u"D" && d.vatStatus != u"N" && d.vatStatus != u"P")
                    result_.vatNowhere.push_back(d.identity() + QStringLiteral("  ") +
                                                 documentIdentifier(d.number, year));
            } else {
                const std::array<RecordValues, 3> postings = ledgerPostings(d, year, request_.today);
                // Postings are counted from 1 in the messages, so a failure at index 1, the VAT
                // posting, is reported as part 2.
                for (int i = 0; i < 3; ++i)
                    if (FileError e = append(*file, postings[std::size_t(i)]))
                        return writeFailed(i + 1, e);
                // Debit and credit are summed separately, so the notice shows whether they
                // balance: a gross of 122 stands against a VAT of 22 plus a net of 100.
                result_.amount += d.gross;
                result_.credit += d.vat + d.net;
            }
            ++result_.documents;
        }
        // This step puts the new file in place, and it can still fail after all appends succeeded.
        // The error is then reported under the last posting's number, 3 for the ledger and 1 for
        // the VAT book.
        if (FileError e = file->commit())
            return writeFailed(request_.file == AccountingFile::VatBook ? 1 : 3, e);
        return true;
    }

    void closingNotice()
    {
        QString text = QStringLiteral(" Prenos je končan.||Datoteka: %1|Prenesenih dokumentov: %2")
                           .arg(QDir::toNativeSeparators(result_.path))
                           .arg(result_.documents);
        if (request_.file == AccountingFile::VatBook) {
            text += QStringLiteral("|Skupaj ZNESEK: ") + money(result_.amount);
            if (!result_.vatNowhere.empty())
                text += QStringLiteral(
                            "||DDV teh dokumentov ni v nobenem stolpcu DDV (partner ne obstaja ali nima "
                            "statusa D, N ali P):") +
                        listed(result_.vatNowhere);
        } else {
            text += QStringLiteral("|Skupaj v breme: ") + money(result_.amount) + QStringLiteral("|Skupaj v dobro: ") +
                    money(result_.credit);
        }
        notice(kNoticeTitle, text, platform::MessageIcon::Information, request_.window);
    }

    DataContext& data_;
    const ExportRequest& request_;
    ExportResult result_;
    std::vector<ExportDocument> documents_;
    std::vector<invoices::AmountLine> amountLines_;
};

}  // namespace

QString yearRefusal(const AccountingChoices& choices)
{
    // Both ends are allowed: 1000 and 9999 pass, 999 and 10000 are refused. The identifiers keep
    // only the last two digits, so a mistyped longer year would not show in them.
    if (choices.year >= 1000 && choices.year <= 9999)
        return {};
    return QStringLiteral(" Letnica dokumenta mora imeti štiri števke (vpisano: %1).").arg(choices.year);
}

QString documentIdentifier(std::int64_t number, int year)
{
    // The year part has no leading zero: 123 in 2005 gives "123-5". Adding 100 before the second
    // remainder keeps it from going negative. The cut takes the end of the year first: 12345678 in
    // 2014 gives "12345678-1".
    return (QString::number(number) + u'-' + QString::number((year % 100 + 100) % 100)).left(10);
}

std::optional<QString> partnerIdentifier(std::int64_t partner)
{
    // A negative code is turned away too, since its sign would take one of the six places. 999999
    // is the highest that fits.
    if (partner < 0 || partner > 999999)
        return std::nullopt;
    return QStringLiteral("%1").arg(partner, 6, 10, QLatin1Char('0'));
}

QString vatBookPeriod(DayNumber date)
{
    // The period follows the document's date, not the chosen year: a document of December 2013
    // exported for 2014 has an identifier ending in "-14" but the period "A3/12".
    const platform::CivilDate d = civilOf(date);
    return u'A' + QString::number(d.year % 10) + u'/' + twoDigits(d.month);
}

QString ledgerPeriod(DayNumber date)
{
    // Uses the document's own date as the VAT book does, but with two digits of the year and no
    // letter: December 2013 gives "13/12".
    const platform::CivilDate d = civilOf(date);
    return twoDigits(d.year % 100) + u'/' + twoDigits(d.month);
}

QString ExportDocument::identity() const
{
    return QStringLiteral("%1 %2 %3, skladišče %4, št. %5").arg(sales, mark).arg(kind).arg(unit).arg(number);
}

RecordValues vatBookRecord(const ExportDocument& d, int year, DayNumber today)
{
    const QString period = vatBookPeriod(d.date);
    const Decimal zero;
    // The status decides which pair of columns takes the net and the VAT: "D" fills DDV_DOSNSS and
    // DDV_DSS, "N" or "P" fills DDV_KOSNSS and DDV_KSS. With another status both pairs stay zero,
    // while ZNESEK and ZNESEKN still carry the gross and the net.
    const bool payer = d.vatStatus == u"D";
    const bool notPayer = d.vatStatus == u"N" || d.vatStatus == u"P";
    Columns r(AccountingFile::VatBook);
    // Names are looked up, so the order of these calls does not matter. For "D" with net 100, VAT
    // 22 and gross 122, DDV_DOSNSS gets 100, DDV_DSS 22, ZNESEK 122 and ZNESEKN 100. A partner
    // code that does not fit would leave ID_KUPCA blank, which partnersFit rules out in a run.
    r.set(QStringLiteral("ID_DOK"), documentIdentifier(d.number, year))
        .set(QStringLiteral("ID_KUPCA"), partnerIdentifier(d.partner).value_or(QString()))
        .set(QStringLiteral("ID_VAL"), QStringLiteral("SIT"))
        .set(QStringLiteral("VEZA"), QString::number(d.number))
        .set(QStringLiteral("OPISDOK"), QStringLiteral("Izdana faktura"))
        .set(QStringLiteral("ID_STRM"), QString::number(d.unit))
        .set(QStringLiteral("SIFRA_OBL"), QStringLiteral("950"))
        .set(QStringLiteral("ID_PODP"), QStringLiteral("99"))
        .set(QStringLiteral("ID_REF"), d.issuedBy.left(3))
        .set(QStringLiteral("ZN_AVANSA"), zero)
        .set(QStringLiteral("KNJIZENA"), QStringLiteral("D"))
        .set(QStringLiteral("VRSTA_PR"), QStringLiteral("PDF"))
        .set(QStringLiteral("KONTO"), QStringLiteral("120000"))
        .set(QStringLiteral("ZNESEK"), d.gross)
        .set(QStringLiteral("PROM_NEOBD"), zero)
        .set(QStringLiteral("PROM_OPIZV"), zero)
        .set(QStringLiteral("PROM_OPOST"), zero)
        .set(QStringLiteral("DDV_DOSNNS"), zero)
        .set(QStringLiteral("DDV_DNS"), zero)
        .set(QStringLiteral("DDV_DOSNSS"), payer ? d.net : zero)
        .set(QStringLiteral("DDV_DSS"), payer ? d.vat : zero)
        .set(QStringLiteral("DDV_KOSNNS"), zero)
        .set(QStringLiteral("DDV_KNS"), zero)
        .set(QStringLiteral("DDV_KOSNSS"), notPayer ? d.net : zero)
        .set(QStringLiteral("DDV_KSS"), notPayer ? d.vat : zero)
        .set(QStringLiteral("DATKNJIZBE"), std::int64_t{today})
        .set(QStringLiteral("VRSTA_KNJ"), QStringLiteral("I1"))
        .set(QStringLiteral("OBDOBJE"), period)
        .set(QStringLiteral("DDV_OBD"), period)
        .set(QStringLiteral("ZNESEKN"), d.net);
    return r.values();
}

std::array<RecordValues, 3> ledgerPostings(const ExportDocument& d, int year, DayNumber today)
{
    const QString period = ledgerPeriod(d.date);
    const Decimal zero;
    Columns r(AccountingFile::Ledger);
    // These columns are the same in all three postings and are set once; the lambda below changes
    // only the account, text, debit and credit.
    r.set(QStringLiteral("ID_STRM"), QString::number(d.unit))
        .set(QStringLiteral("VRSTA_DOK"), QStringLiteral("IFA"))
        .set(QStringLiteral("ID_DOK"), documentIdentifier(d.number, year))
        .set(QStringLiteral("VEZA"), d.reference.left(10))
        .set(QStringLiteral("DEBITDEM"), zero)
        .set(QStringLiteral("KREDITDEM"), zero)
        .set(QStringLiteral("DATKNJIZBE"), std::int64_t{today})
        .set(QStringLiteral("ST_DNEV"), QStringLiteral("0"))
        .set(QStringLiteral("PROG_PAKET"), QStringLiteral("FIN"))
        .set(QStringLiteral("KNJIZIL"), d.issuedBy.left(10))
        .set(QStringLiteral("GRUPA"), QStringLiteral("IZD"))
        .set(QStringLiteral("DAT_GRUPE"), std::int64_t{today})
        .set(QStringLiteral("ID_KUPCA"), partnerIdentifier(d.partner).value_or(QString()))
        .set(QStringLiteral("ID_VAL"), QStringLiteral("SIT"))
        .set(QStringLiteral("OBDOBJE"), period)
        .set(QStringLiteral("DDV_OBD"), period);
    // Returns a copy of the shared record, so the next call does not alter a posting already made.
    // Each call sets all four columns, with zero on the unused side, so no amount carries over
    // from the posting before.
    const auto posting = [&](const char* account, const char* text, const Decimal& debit, const Decimal& credit) {
        r.set(QStringLiteral("KONTO"), QString::fromLatin1(account))
            .set(QStringLiteral("OPISDOK"), QString::fromLatin1(text))
            .set(QStringLiteral("DEBIT"), debit)
            .set(QStringLiteral("KREDIT"), credit);
        return r.values();
    };
    // The gross is debited to 120000, the VAT credited to 260001 and the net to 770000. write()
    // reports failures by this order, counted from 1.
    return {posting("120000", "Izdana faktura", d.gross, zero), posting("260001", "DDV", zero, d.vat),
            posting("770000", "Realizacija", zero, d.net)};
}

QString exportTarget(const QString& configured, const QString& defaultName)
{
    const QFileInfo info(configured);
    const QDir folder = info.dir();
    const QString name = info.fileName();
    // Hidden and system files are listed too, so an existing file with such an attribute is still
    // found. A folder that does not exist gives an empty list, and the name is then handled as a
    // new file.
    const QStringList present = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // An exact match wins over names that differ only in case, which matters where a folder can
    // hold both.
    if (present.contains(name))
        return configured;
    // With "zunfknjk.dbf" configured and "ZUNFKNJK.DBF" present, the present file's path is
    // returned, so that file is replaced and no second one appears beside it.
    for (const QString& other : present)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(other);
    if (name.compare(defaultName, Qt::CaseInsensitive) == 0)
        return folder.filePath(defaultName);
    return configured;
}

ExportResult exportToAccounting(DataContext& data, const ExportRequest& request)
{
    // The Run lives only for this expression, within the lifetime of both arguments, and its
    // result is returned by value.
    return Run(data, request).go();
}

}  // namespace exchange
