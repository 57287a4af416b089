/*
 * Writes a document as a pair of container files, header and lines, and turns such a pair back
 * into a receipt of the receiving warehouse. exportReceipt reads the document, prepares both files
 * and then installs them; exportForCloud adds the upload and the mark on the header. On the other
 * side readTransferPair proves that the two files belong together, and receiveTransfer checks the
 * contents and writes header, lines and stock in one transaction. receiveCloudPair joins these
 * steps and puts the question about duplicates between them. The writing and reading sides share
 * the layouts of WDOK and WDOKPROME and the text of identityText, so a change to either affects
 * both.
 */
#include "purchasing/transferfiles.h"

#include <algorithm>

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "delivery/noterecords.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/services/messages.h"
#include "purchasing/receiptlineform.h"
#include "shell/documentmarks.h"
#include "shell/handover.h"
#include "shell/recordlookup.h"
#include "stock/documentwrite.h"

namespace purchasing {

using platform::Decimal;
using platform::data::ContainerDocument;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::StoredValue;

namespace {

// The fields a line has in common with its header; readTransferPair refuses a pair in which one of
// them differs.
constexpr const char16_t* kPairIdentity[] = {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA",
                                             u"STEVILKADOKUMENTA"};

// Joins sales type, unit, mark, kind and number, for example V/2/N/13/57. The reader rebuilds this
// text from the header row and compares it with the one stored in the file, so pairs already
// written are refused if the format changes.
QString identityText(const Record& r)
{
    return r.text(u"VRSTAPRODAJE").trimmed() + u'/' + QString::number(r.integer(u"ENOTA")) + u'/' +
           r.text(u"OZNAKADOKUMENTA").trimmed() + u'/' + QString::number(r.integer(u"VRSTAPROMETA")) + u'/' +
           QString::number(r.integer(u"STEVILKADOKUMENTA"));
}

QString pairDate(platform::DayNumber day)
{
    return platform::Picture::parse(u"@d06.").format(qlonglong{day});
}

// " Oznaka napake: " code "| Opis napake: " text: the receipt's way of naming an error.
QString receiveError(const FileError& e, const QString& what)
{
    return QStringLiteral(" Oznaka napake: ") + QString::number(e.code) + QStringLiteral("| Opis napake: ") + e.text +
           QStringLiteral("|| ") + what;
}

// Fills a record by position, not by name: slot 0 takes the first cell and so on. The rows are
// written and read with the WDOK layouts but land in DOKUMENT and DOKPROME records, so these
// layouts must keep their slots in the same order. Cells beyond the layout are ignored, and slots
// without a cell stay cleared.
Record recordFrom(const Record& blank, const std::vector<StoredValue>& row)
{
    Record r = blank;
    r.clear();
    const platform::data::FileLayout& layout = r.layout();
    for (int slot = 0; slot < int(row.size()) && slot < int(layout.slotList().size()); ++slot)
        r.setAt(slot, layout.fromStored(slot, row[std::size_t(slot)]));
    return r;
}

// Where a fault of a pair lies, as its messages name it: the sender's document and,
// for a line, the sender's line number.
QString faultPlace(const Record& header, const Record* line)
{
    QString where = QStringLiteral(" Dokument prenosa med skladišči številka ") +
                    QString::number(header.integer(u"STEVILKADOKUMENTA"));
    if (line)
        where += QStringLiteral(", postavka ") + QString::number(line->integer(u"POSTAVKADOKUMENTA"));
    return where + QStringLiteral(":| ");
}

// A control character, or one that steers how the text around it is shown without
// being seen itself: a format character (direction marks, overrides and isolates, zero
// widths, joiners) or the line and paragraph separators. Two format characters stay, as
// they change nothing around them: the soft hyphen, a character of the code page that
// only marks where a word may break, and the byte order mark a text may start with as
// its writer left it.
bool holdsControlCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A character outside the basic plane comes as two units and must be joined before its
        // category is asked: DB40 DC01 becomes U+E0001, a format character, and is refused. The
        // extra step of i skips the second half.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::category(c)) {
        // Tabs and line breaks belong to this category too, so a text of several lines is refused.
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        case QChar::Other_Format:
            if (c != 0x00AD && c != 0xFEFF)
                return true;
            break;
        default: break;
        }
    }
    return false;
}

// A text of row `at` of the file that is not UTF-8, that holds a control character or
// that its field would cut (beyond the blanks a text field drops at its end): what is
// wrong, naming the field, else empty.
QString textFault(const platform::data::FileLayout& layout, const platform::data::ContainerContents& file,
                  std::size_t at)
{
    const std::vector<StoredValue>& row = file.rows[at];
    for (int slot = 0; slot < int(row.size()) && slot < int(layout.slotList().size()); ++slot) {
        const auto* text = std::get_if<QString>(&row[std::size_t(slot)]);
        const platform::data::FieldType type = layout.slotList()[std::size_t(slot)].field->type;
        // Cells that hold no text, and fields of other types, have no characters or length to
        // check here.
        if (!text || (type != platform::data::FieldType::Text && type != platform::data::FieldType::ZText))
            continue;
        const QString name = layout.slotList()[std::size_t(slot)].name;
        // The reader lists the cells that were not valid UTF-8 by row and column, so they are
        // looked up by position instead of being judged from the decoded text.
        if (std::any_of(file.notUtf8.begin(), file.notUtf8.end(),
                        [&](const platform::data::ContainerCell& c) { return c.row == at && c.column == slot; }))
            return QStringLiteral("Podatek ") + name + QStringLiteral(" ni pravilno zapisan (neveljavni znaki) !");
        if (holdsControlCharacter(*text))
            return QStringLiteral("Podatek ") + name + QStringLiteral(" vsebuje kontrolni znak !");
        // Compares what the field would keep with the text without its trailing blanks. For a
        // field of 10, ten letters and three blanks pass, while eleven letters lose one and are
        // refused.
        if (platform::data::valueText(layout.normalized(slot, *text)) != platform::clipped(*text))
            return QStringLiteral("Podatek ") + name + QStringLiteral(" je daljši od polja (") +
                   QString::number(layout.slotList()[std::size_t(slot)].field->size) + QStringLiteral(" znakov) !");
    }
    return {};
}

// Takes the full 64-bit number from the file, so a value far out of range is compared as it is;
// both end days are accepted.
bool validDay(std::int64_t day)
{
    return day >= platform::kFirstDay && day <= platform::kLastDay;
}

// Used for writing and for reading, so both sides expect the same columns.
platform::data::TableSpec headerSpec(DataContext& data)
{
    return data.file(u"WDOK")->record().layout().tableSpec(QStringLiteral("WDOK"));
}

platform::data::TableSpec linesSpec(DataContext& data)
{
    return data.file(u"WDOKPROME")->record().layout().tableSpec(QStringLiteral("WDOKPROME"));
}

// The partner of the sending warehouse (SFENPAR) and its VAT mark.
struct SourcePartner {
    std::uint32_t code = 0;
    // Empty when the partner has none; the receipt then writes "N" in its place.
    QString vat;
};
// Two lookups in a row: the sender's unit finds its link in SFENPAR, and the link's code finds the
// partner in SFPARTN. Either miss gives nullopt. The failure pointer may be null, as duplicatesOf
// passes it, and then no message is built.
std::optional<SourcePartner> sourcePartnerOf(DataContext& data, const TransferPair& pair, QString* failure)
{
    const std::int64_t unit = pair.header.integer(u"ENOTA");
    Status s;
    const auto link = shell::readAside(
        *data.file(u"SFENPAR"), u"SFENPAR:ENOTAKLJUC", [&](Record& r) { r.setInteger(u"ENOTA", unit); }, &s);
    if (!link) {
        if (failure)
            *failure =
                receiveError(data.file(u"SFENPAR")->lastError(), QStringLiteral("BRANJE SFENPAR za skladišče ") +
                                                                     QString::number(unit) + QStringLiteral(" !"));
        return std::nullopt;
    }
    SourcePartner p;
    p.code = static_cast<std::uint32_t>(link->integer(u"SIFRA"));
    const auto partner = shell::readAside(
        *data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC", [&](Record& r) { r.setInteger(u"SIFRA", p.code); }, &s);
    if (!partner) {
        if (failure)
            *failure =
                receiveError(data.file(u"SFPARTN")->lastError(), QStringLiteral("BRANJE SFPARTN dobavitelj ") +
                                                                     QString::number(unit) + QStringLiteral(" !"));
        return std::nullopt;
    }
    p.vat = partner->text(u"DDV").trimmed();
    return p;
}

// Looks through the receipts of the list's sales type, unit and kind for those that name the same
// partner, delivery note number and delivery note date. An empty vector means none was found;
// nullopt means the reading failed, and callers must keep the two apart.
std::optional<std::vector<DuplicateReceipt>> duplicatesFor(DataContext& data, const TransferPair& pair,
                                                           const shell::DocumentContext& list, std::uint32_t partner,
                                                           FileError* error)
{
    FileAccess& headers = *data.file(u"ADOKUMENT");
    if (headers.open(Report::Quiet) != Status::Ok) {
        if (error)
            *error = headers.lastError();
        return std::nullopt;
    }
    // Compared as text because the receipt stores the sender's number in a text field: transfer 57
    // is found as "57".
    const QString number = QString::number(pair.header.integer(u"STEVILKADOKUMENTA"));
    const std::int64_t date = pair.header.integer(u"DATUMDOKUMENTA");
    std::vector<DuplicateReceipt> out;
    headers.record().clear();
    // The number 0 only fills the identity; the range below is held by the first 4 key parts, so
    // receipts of every number are walked through.
    stock::DocumentId{list.vrstaProdaje, list.enota, shell::marks::kReceipt, list.vrstaPrometa, 0}.setInto(
        headers.record());
    Status s = headers.setRange(u"ADOKUMENT:ENOTASTEVILKAKLJUC", 4);
    if (s == Status::Ok)
        while ((s = headers.next(Report::Quiet)) == Status::Ok) {
            const Record& h = headers.record();
            if (h.integer(u"PARTNER") == partner && h.text(u"STEVILKADOBAVNICE").trimmed() == number &&
                h.integer(u"DATUMDOBAVNICE") == date)
                out.push_back({static_cast<std::int32_t>(h.integer(u"STEVILKADOKUMENTA")), h.day(u"DATUMDOKUMENTA")});
        }
    // Taken before the close, which is a file operation of its own and could replace the last
    // error.
    const FileError e = headers.lastError();
    (void)headers.close(Report::Quiet);
    // NotFound is the normal end of the range; another status means the walk stopped early, so the
    // partial list is dropped.
    if (s != Status::NotFound) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return out;
}

}  // namespace

// --- where the pair lies ------------------------------------------------------------------------

TransferDrive transferDrive(const platform::PathMap& paths, const QString& pogonUsb)
{
    // Sets either the folder or a message, so an empty folder tells the caller that the drive
    // cannot be used.
    TransferDrive d;
    const QString letter = pogonUsb.trimmed();
    // Accepts exactly one letter from A to Z in either case: "e" becomes E, while "E:" is refused
    // because it has two characters.
    if (letter.size() != 1 || !((letter[0] >= u'A' && letter[0] <= u'Z') || (letter[0] >= u'a' && letter[0] <= u'z'))) {
        d.message = transferfiles::kNoDrive;
        return d;
    }
    d.letter = letter[0].toUpper();
    const QString folder = paths.driveFolder(d.letter);
    const QFileInfo info(folder);
    // Creating files in a folder needs both the right to write and the right to enter it, so both
    // are asked for, after the checks that the folder is there at all.
    if (folder.isEmpty() || !info.isDir() || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        d.message = QString(d.letter) + QStringLiteral(":\\  USB ključ ni pripravljen za uporabo !");
        return d;
    }
    d.folder = folder;
    return d;
}

// The header file has the same name on the key and in the cloud folder; only the name of the lines
// file differs.
TransferPaths keyPaths(const QString& driveFolder)
{
    return {driveFolder + u'/' + transferfiles::kHeaderFile, driveFolder + u'/' + transferfiles::kKeyLinesFile};
}

TransferPaths cloudPaths(const QString& localFolder)
{
    // Blanks at the end of the folder would otherwise stand before the slash and name another
    // folder.
    const QString folder = platform::trimmedRight(localFolder);
    return {folder + u'/' + transferfiles::kHeaderFile, folder + u'/' + transferfiles::kCloudLinesFile};
}

// --- writing the pair ---------------------------------------------------------------------------

ExportResult exportReceipt(DataContext& data, const stock::DocumentId& receipt, const TransferPaths& paths,
                           FileError* error)
{
    ExportResult result;
    // The messages name the lines file by its base name in capitals, as it differs between key and
    // cloud.
    const QString linesName = QFileInfo(paths.lines).completeBaseName().toUpper();
    FileAccess& headers = *data.file(u"ADOKUMENT");
    FileAccess& lines = *data.file(u"ADOKPROME");
    // Returns a copy of the result with ok still false; the caller's error is filled only when a
    // pointer was given.
    const auto failed = [&](const QString& text, const FileError& e) {
        result.text = text + QStringLiteral(" || Oznaka: ") + platform::data::codeAndText(e);
        if (error)
            *error = e;
        return result;
    };
    if (headers.open(Report::Quiet) != Status::Ok)
        return failed(QStringLiteral(" Napaka pri branju zapisa v ADOKUMENT:"), headers.lastError());
    if (lines.open(Report::Quiet) != Status::Ok) {
        (void)headers.close(Report::Quiet);
        return failed(QStringLiteral(" Napaka pri branju zapisa v ADOKUMENT:"), lines.lastError());
    }
    const auto closeFiles = [&] {
        (void)lines.close(Report::Quiet);
        (void)headers.close(Report::Quiet);
    };
    // Declared outside the block so that they outlive the read scope: the files are written after
    // the reading has ended and the tables are closed.
    std::optional<Record> header;
    std::vector<std::vector<StoredValue>> lineRows;
    {
        DataContext::ReadScope read(data);
        headers.record().clear();
        receipt.setInto(headers.record());
        if (!read.ok() || headers.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
            // When the scope itself could not begin, its own error is the cause and the table's
            // last error would mislead. The copy is made before the tables are closed.
            const FileError e = read.ok() ? headers.lastError() : read.error();
            closeFiles();
            return failed(QStringLiteral(" Napaka pri branju zapisa v ADOKUMENT:"), e);
        }
        header = headers.record();
        lines.record().clear();
        receipt.setInto(lines.record());
        // All 5 key parts are fixed, so the range holds the lines of this one document.
        Status s = lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5);
        if (s == Status::Ok)
            while ((s = lines.next(Report::Quiet)) == Status::Ok)
                if (lines.record().integer(u"POSTAVKADOKUMENTA") > 0)
                    lineRows.push_back(lines.record().stored());
        // A document without lines also ends here with NotFound and is exported with a line count
        // of 0. Lines numbered 0 or below were left out above and are not counted.
        if (s != Status::NotFound) {
            const FileError e = lines.lastError();
            closeFiles();
            return failed(QStringLiteral(" Napaka pri branju zapisa v ADOKPROME:"), e);
        }
    }
    closeFiles();

    // Both files carry the same identity, ID and line count, which is how readTransferPair
    // recognises that they belong together.
    ContainerDocument doc;
    doc.identity = identityText(*header);
    doc.id = header->integer(u"ID");
    doc.lines = std::int64_t(lineRows.size());
    doc.formatVersion = platform::data::kContainerFormatVersion;
    doc.writtenMs = QDateTime::currentMSecsSinceEpoch();
    FileError e;
    // Both files are prepared before either is installed, so an error in preparing the header ends
    // the export while the earlier pair is still in place.
    auto preparedLines = platform::data::prepareContainer(paths.lines, linesSpec(data), lineRows, doc, &e);
    if (!preparedLines)
        return failed(QStringLiteral(" Napaka pri dodajanju zapisa v ") + linesName + u':', e);
    auto preparedHeader = platform::data::prepareContainer(paths.header, headerSpec(data), {header->stored()}, doc, &e);
    if (!preparedHeader)
        return failed(QStringLiteral(" Napaka pri dodajanju zapisa v WDOK:"), e);
    platform::data::reachContainerStep("prepared");
    // The lines first: until the header follows, the old header names the old lines.
    if (!preparedLines->install(&e))
        return failed(QStringLiteral(" Napaka pri zapisu datoteke ") + linesName + u':', e);
    platform::data::reachContainerStep("lines");
    if (!preparedHeader->install(&e))
        return failed(QStringLiteral(" Napaka pri zapisu datoteke WDOK:"), e);
    result.ok = true;
    result.lines = int(lineRows.size());
    return result;
}

// Sets the status "Z" in a transaction of its own and returns true only after the commit. A
// receipt that is not found, or a failed write, rolls back and gives false.
bool markTransferred(DataContext& data, const stock::DocumentId& receipt)
{
    FileAccess& headers = *data.file(u"ADOKUMENT");
    if (headers.open(Report::Quiet) != Status::Ok)
        return false;
    bool ok = false;
    {
        // The block ends the transaction before the table is closed.
        DataContext::Transaction tx(data);
        if (tx.ok()) {
            headers.record().clear();
            receipt.setInto(headers.record());
            if (headers.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet) == Status::Ok) {
                headers.record().setText(u"STATUS", QStringLiteral("Z"));
                ok = headers.put() == Status::Ok;
            }
            if (ok)
                ok = tx.commit();
            else
                tx.rollback();
        }
    }
    (void)headers.close(Report::Quiet);
    return ok;
}

std::optional<stock::DocumentId> receiptInValues(const platform::ui::WindowContext& context)
{
    const shell::DocumentContext list = shell::DocumentContext::from(context.values);
    const QVariant number = context.values.value(shell::handover::StevilkaDokumenta);
    // A missing number, 0 and a text that is no number all mean that no receipt was handed over.
    if (!number.isValid() || number.toInt() == 0)
        return std::nullopt;
    return stock::DocumentId{list.vrstaProdaje, list.enota, list.oznakaDokumenta, list.vrstaPrometa, number.toInt()};
}

// Reads the header from the table instead of relying on the values, so a receipt that can no
// longer be read gives nullopt, the same as no receipt at all.
std::optional<HandedReceipt> handedReceipt(platform::ui::WindowContext& context)
{
    const auto receipt = receiptInValues(context);
    if (!receipt)
        return std::nullopt;
    auto header = shell::readAside(*context.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                   [&](Record& r) { receipt->setInto(r); });
    if (!header)
        return std::nullopt;
    return HandedReceipt{*receipt, std::move(*header)};
}

// Each step runs only if the one before it succeeded, and written, uploaded and marked tell the
// caller how far it came. Files written before a failed upload stay in the folder.
CloudExport exportForCloud(DataContext& data, const stock::DocumentId& receipt, const QString& localFolder,
                           const std::function<bool(const TransferPaths&)>& upload)
{
    CloudExport result;
    const TransferPaths paths = cloudPaths(localFolder);
    result.written = exportReceipt(data, receipt, paths);
    if (!result.written.ok)
        return result;
    // Without an upload function the files are written but count as not uploaded.
    result.uploaded = upload && upload(paths);
    // A document without lines is uploaded but keeps its status.
    if (result.uploaded && result.written.lines > 0)
        result.marked = markTransferred(data, receipt);
    return result;
}

// --- reading the pair ---------------------------------------------------------------------------

std::optional<TransferPair> readTransferPair(DataContext& data, const TransferPaths& paths, FileError* error)
{
    // Gives the checks of this function the form of a file error, so callers report a mismatched
    // pair and an unreadable file in the same way.
    const auto refuse = [&](const QString& detail) -> std::optional<TransferPair> {
        if (error)
            *error = platform::data::makeFileError(platform::data::InvalidDataFile, detail);
        return std::nullopt;
    };
    FileError e;
    const auto header = platform::data::readContainer(paths.header, headerSpec(data), &e);
    if (!header) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    const auto lines = platform::data::readContainer(paths.lines, linesSpec(data), &e);
    if (!lines) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    if (header->rows.size() != 1)
        return refuse(QStringLiteral("%1 headers").arg(header->rows.size()));
    // The last comparison counts the rows really read: when both files announce 3 lines and only 2
    // rows are there, the pair is refused.
    if (header->document.identity != lines->document.identity || header->document.id != lines->document.id ||
        header->document.lines != lines->document.lines || lines->document.lines != std::int64_t(lines->rows.size()))
        return refuse(QStringLiteral("the files name other documents"));
    TransferPair pair{recordFrom(data.file(u"DOKUMENT")->record(), header->rows.front()), {}, lines->document};
    // Checks the raw cells of the row, and does so before the identity, so a damaged text is
    // reported by its field and not as a wrong document.
    if (const QString fault = textFault(pair.header.layout(), *header, 0); !fault.isEmpty())
        return refuse(faultPlace(pair.header, nullptr) + fault);
    // The description stored in the file must agree with the header row itself, not only with the
    // description in the other file.
    if (identityText(pair.header) != header->document.identity || pair.header.integer(u"ID") != header->document.id)
        return refuse(QStringLiteral("header of another document"));
    const Record blankLine = data.file(u"DOKPROME")->record();
    for (std::size_t at = 0; at < lines->rows.size(); ++at) {
        Record l = recordFrom(blankLine, lines->rows[at]);
        if (const QString fault = textFault(l.layout(), *lines, at); !fault.isEmpty())
            return refuse(faultPlace(pair.header, &l) + fault);
        // The first field that differs refuses the whole pair; a line is not skipped, because the
        // receipt would then be incomplete.
        for (const char16_t* f : kPairIdentity)
            if (l.value(f) != pair.header.value(f))
                return refuse(QStringLiteral("line of another document"));
        pair.lines.push_back(std::move(l));
    }
    return pair;
}

// --- the receipt --------------------------------------------------------------------------------

std::optional<std::vector<DuplicateReceipt>> duplicatesOf(DataContext& data, const TransferPair& pair,
                                                          const shell::DocumentContext& list, FileError* error)
{
    const auto partner = sourcePartnerOf(data, pair, nullptr);
    if (!partner)
        return std::vector<DuplicateReceipt>{};  // the receipt says why
    return duplicatesFor(data, pair, list, partner->code, error);
}

// Both media share the text up to its last sentence: for the key it announces the stop, for the
// cloud it asks whether to go on, so the cloud form needs an answer from the user.
QString duplicateText(const TransferPair& pair, const DuplicateReceipt& found, TransferMedium medium)
{
    return QStringLiteral(" Dokument prenosa med skladišči številka ") +
           QString::number(pair.header.integer(u"STEVILKADOKUMENTA")) + QStringLiteral(" - ") +
           pairDate(pair.header.day(u"DATUMDOKUMENTA")) +
           QStringLiteral(" že obstaja| med prevzemi (NABAVA) s številko ") + QString::number(found.number) +
           QStringLiteral(" in datumom ") + pairDate(found.date) + QStringLiteral(".") +
           QStringLiteral(
               "|| Verjetno ste enkrat že naredili prevzem tega dokumenta iz ključka ali oblaka.||        "
               "         ") +
           (medium == TransferMedium::Key ? QStringLiteral("PRENOS BO PREKINJEN !")
                                          : QStringLiteral("ALI ŽELITE VSEENO NADALJEVATI ?"));
}

// Posting messages held back during the transaction are shown first, then the summary. An empty
// text opens no box, as when the user has declined a duplicate in receiveCloudPair.
void ReceiveResult::show(QWidget* parent) const
{
    (void)postingMessages.run();
    if (!text.isEmpty())
        platform::showMessage(
            title, text,
            outcome == Outcome::Made ? platform::MessageIcon::Information : platform::MessageIcon::Exclamation,
            {outcome == Outcome::Duplicate ? QStringLiteral("V redu")
             : outcome == Outcome::Made    ? QStringLiteral("ZAPRI")
                                           : QStringLiteral("Zapri")},
            1, parent);
}

// Returns the first fault found, with the document and line it lies in, or an empty text when the
// pair can be received. receiveTransfer calls it inside its transaction, so the products are
// checked against the data it writes to.
QString transferPairFault(DataContext& data, const TransferPair& pair)
{
    if (!validDay(pair.header.integer(u"DATUMDOKUMENTA")))
        return faultPlace(pair.header, nullptr) + QStringLiteral("Datum dokumenta ni veljaven !");
    FileAccess& products = *data.file(u"ARTIKLI");
    for (const Record& l : pair.lines) {
        // The sender's lines carry negative quantities: -5 is received as 5 and passes, while 0
        // and 3 are refused.
        const QString where = faultPlace(pair.header, &l);
        // The receipt takes the sender's quantity with the opposite sign.
        if (-l.decimal(u"KOLICINA") <= Decimal())
            return where + QStringLiteral("Količina mora biti večja od 0 !");
        // A price of 0 is allowed, and so are discounts of exactly 0 and 100 below.
        if (l.decimal(u"NABAVNACENA") < Decimal())
            return where + receiptline::kNegativePrice;
        if (l.decimal(u"POPUSTIRABATI") > Decimal(100))
            return where + receiptline::kDiscountOver100;
        if (l.decimal(u"POPUSTIRABATI") < Decimal())
            return where + QStringLiteral("Popust ne more biti negativen !");
        // The code as the line stores it and the stock posting looks it up: one the
        // catalogue does not hold as written (a blank before it, another case) is refused.
        const QString code = l.text(u"EAN");
        // Blanks are tested before the lookup so that the message names them as the cause;
        // otherwise the user would see a code that looks right reported as unknown.
        if (!code.isEmpty() && code.front().isSpace())
            return where + QStringLiteral("Šifra izdelka \"") + code + QStringLiteral("\" se začne s presledkom !");
        if (!code.isEmpty() && code.back().isSpace())
            return where + QStringLiteral("Šifra izdelka \"") + code + QStringLiteral("\" se konča s presledkom !");
        // Starts as NotFound so that an empty code, for which no lookup is made, ends in the
        // message about an unknown product.
        Status s = Status::NotFound;
        std::optional<Record> product;
        if (!code.isEmpty())
            product = shell::readAside(
                products, u"ARTIKLI:SIFRAKLJUC", [&](Record& k) { k.setText(u"EAN", code); }, &s);
        // A record found through the key must also hold the code exactly: "ab1" that leads to a
        // product "AB1" is treated as not found.
        if (s == Status::NotFound || (product && product->text(u"EAN") != code))
            return where + QStringLiteral("Izdelka s šifro ") + code + QStringLiteral(" ni v šifrantu izdelkov !");
        if (s != Status::Ok)
            return where + QStringLiteral("Napaka pri branju izdelka ") + code + QStringLiteral(" !|| ") +
                   platform::data::codeAndText(products.lastError());
    }
    return {};
}

// Makes one receipt from the pair. The partner is looked up and the tables opened first; then
// header, lines and stock are written in one transaction, so a failure at any line leaves no
// header behind. The result carries the text and title to show.
ReceiveResult receiveTransfer(DataContext& data, const TransferPair& pair, const ReceiveOrder& order)
{
    ReceiveResult result;
    result.title = transferfiles::kReceiveErrorTitle;
    QString failure;
    const auto partner = sourcePartnerOf(data, pair, &failure);
    if (!partner) {
        result.text = failure;
        return result;
    }
    // A missing representative does not stop the receipt; the field for the receiving person is
    // then left empty.
    const auto representative =
        shell::readAside(*data.file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC", [](Record& r) { r.setInteger(u"SIFRA", 1); });
    stock::DocumentWriteFiles files(data, stock::DocumentWriteFiles::Keep::Buffers);
    FileAccess& dok = files.headers();
    FileAccess& line = files.lines();
    stock::KnjizenjeZaloge& posting = files.posting();
    // No message window should wait for the user while the transaction is open, so the messages
    // come back in the posting result and show() displays them later.
    posting.holdMessages(true);
    posting.readHeaderOnce(true);  // the header is written here, in the lines' transaction
    // Serves each failure that comes before a line is posted, and the errors of the transaction
    // itself. The number in the text is 0 because the receipt may not have one yet.
    const auto headerFailed = [&](const FileError& e) {
        result.text = receiveError(
            e, QStringLiteral("DODAJANJE PREVZEMA ") + QStringLiteral("%1").arg(0, 10) + QStringLiteral(" !"));
    };
    if (const auto error = files.open()) {
        headerFailed(*error);
        return result;
    }
    // The number is 0 here because it is assigned only by the insert; the lines get the real one
    // from result.made.
    const stock::PostingContext context = stock::postingContextOf(
        {order.list.vrstaProdaje, order.list.enota, shell::marks::kReceipt, order.list.vrstaPrometa, 0},
        shell::signs::kIn, order.window);
    // Returning false makes writeInOneTransaction report failure, so each early return must first
    // set the text the user will see. The checks run in here so that they see the same data as the
    // writing.
    const auto write = [&] {
        FileError e;
        const QString fault = transferPairFault(data, pair);
        const auto duplicates = fault.isEmpty() ? duplicatesFor(data, pair, order.list, partner->code, &e)
                                                : std::optional<std::vector<DuplicateReceipt>>();
        // From the key no duplicate is accepted; from the cloud, as many as the user was asked
        // about.
        const int allowed = order.medium == TransferMedium::Cloud ? order.acceptedDuplicates : 0;
        if (!fault.isEmpty()) {
            result.text = fault + QStringLiteral("|| Prevzem ni narejen.");
            return false;
        }
        if (!duplicates) {
            headerFailed(e);
            return false;
        }
        // If the user agreed to 1 duplicate and another receipt of the same transfer has been
        // saved since, 2 is more than 1 and the receipt is refused.
        if (int(duplicates->size()) > allowed) {
            result.outcome = ReceiveResult::Outcome::Duplicate;
            result.title = transferfiles::kDuplicateTitle;
            // The key's wording is used for the cloud too, because at this point nothing can be
            // asked any more and the receipt stops.
            result.text = duplicateText(pair, duplicates->back(), TransferMedium::Key);
            return false;
        }
        Record& h = dok.record();
        h.clear();
        stock::DocumentId{order.list.vrstaProdaje, order.list.enota, shell::marks::kReceipt, order.list.vrstaPrometa, 0}
            .setInto(h);
        h.setInteger(u"DATUMDOKUMENTA", order.today);
        h.setInteger(u"URADOKUMENTA", order.now);
        h.setInteger(u"URAZAPISA", order.now);
        // This number, the date below it and the partner are what duplicatesFor searches for, so
        // they must be stored just as it compares them.
        h.setText(u"STEVILKADOBAVNICE", QString::number(pair.header.integer(u"STEVILKADOKUMENTA")));
        h.setInteger(u"DATUMDOBAVNICE", pair.header.integer(u"DATUMDOKUMENTA"));
        h.setInteger(u"REFERENT", 1);
        h.setText(u"PREVZEL", representative ? representative->text(u"IME").left(20) : QString());
        h.setInteger(u"PARTNER", partner->code);
        h.setText(u"STATUSPARTNERJA", partner->vat.isEmpty() ? QStringLiteral("N") : partner->vat);
        h.setDecimal(u"TECAJVALUTE", Decimal());
        // The year comes from the receiving day, not from the sender's date, and stays empty when
        // the day cannot be converted.
        const auto civil = platform::civilFromDay(order.today);
        h.setText(u"LETONALOGA", civil ? QString::number(civil->year) : QString());
        h.setText(u"NACINDODELJEVANJASTEVILK", order.marks.stevilcenje);
        h.setText(u"OZNAKAPOSLOVNIPROSTOR", order.marks.prostor.left(10));
        h.setText(u"OZNAKANAPRAVE", order.marks.naprava.left(10));
        if (dok.insert(Report::Quiet) != Status::Ok) {
            headerFailed(dok.lastError());
            return false;
        }
        // The record buffer holds the assigned number only after the insert, so the identity is
        // read back from it and not from the order.
        result.made = stock::DocumentId::of(dok.record());
        for (const Record& from : pair.lines) {
            Record& to = line.record();
            to.clear();
            // Copies the sender's line whole, so what belongs to the receipt has to be set after
            // it: identity, line number, date, time and quantity. Set earlier, these would be
            // overwritten with the sender's values.
            stock::copyAllValues(to, from);
            result.made.setInto(to);
            to.setInteger(u"POSTAVKADOKUMENTA", 0);  // numbered 1, 2, ... as added
            to.setInteger(u"DATUMDOKUMENTA", order.today);
            to.setInteger(u"URAZAPISA", order.now);
            // A sender's -5 becomes 5, which posting with the sign "+" adds to the stock.
            to.setDecimal(u"KOLICINA", -from.decimal(u"KOLICINA"));
            const stock::PostingResult r =
                posting.post(stock::PostingRequest::Add, stock::PostingVariant::Receipt, context);
            if (!r.ok()) {
                // Both the held messages and the table's error are kept, as the posting may
                // explain a refusal that the error code alone does not.
                result.postingMessages = r.messages;
                result.text = receiveError(line.lastError(), QStringLiteral("DODAJANJE POSTAVKE NABAVE št. ") +
                                                                 QString::number(from.integer(u"POSTAVKADOKUMENTA")) +
                                                                 QStringLiteral(" !"));
                return false;
            }
            ++result.lines;
        }
        return true;
    };
    // True only when the function above succeeded and the transaction was completed; errors of the
    // transaction itself reach the text through headerFailed.
    const bool done = stock::writeInOneTransaction(data, write, headerFailed);
    if (done) {
        result.outcome = ReceiveResult::Outcome::Made;
        result.title = transferfiles::kReceiveTitle;
        result.text = QStringLiteral(" Prevzem izdelkov štev. ") + QString::number(result.made.stevilka) +
                      QStringLiteral(" je končan. || Število prenesenih postavk: ") + QString::number(result.lines) +
                      QStringLiteral("|| Po potrebi dopolnite podatke v glavi dokumenta.");
    } else {
        // Lines counted before the failure were undone with the transaction: if the fourth line
        // fails, the count goes from 3 back to 0.
        result.lines = 0;
    }
    return result;
}

// Takes the order by value because it sets the medium and the accepted duplicates itself, whatever
// the caller put there.
ReceiveResult receiveCloudPair(DataContext& data, const QString& localFolder, ReceiveOrder order,
                               const std::function<bool(const QString& question)>& ask)
{
    ReceiveResult result;
    result.title = transferfiles::kReceiveErrorTitle;
    FileError e;
    const auto pair = readTransferPair(data, cloudPaths(localFolder), &e);
    if (!pair) {
        result.text = receiveError(e, QStringLiteral("BRANJE GLAVE DOKUMENTA PRENOSA iz oblaka !"));
        return result;
    }
    const auto found = duplicatesOf(data, *pair, order.list, &e);
    if (!found) {
        result.text = receiveError(e, QStringLiteral("BRANJE GLAVE DOKUMENTA PRENOSA iz oblaka !"));
        return result;
    }
    if (!found->empty()) {
        // Without a function to ask, the answer counts as no. The result then has the outcome
        // Duplicate and no text, since the user has already seen the question.
        if (!ask || !ask(duplicateText(*pair, found->front(), TransferMedium::Cloud))) {
            result.outcome = ReceiveResult::Outcome::Duplicate;
            return result;
        }
    }
    order.medium = TransferMedium::Cloud;
    // The number found now is the limit receiveTransfer compares with when it searches again; with
    // none found it is 0, and a receipt saved in between still stops the transfer.
    order.acceptedDuplicates = int(found->size());
    return receiveTransfer(data, *pair, order);
}

}  // namespace purchasing
