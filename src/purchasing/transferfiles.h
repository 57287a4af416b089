#pragma once
// The transfer pair of a goods receipt between branches: the header file "WDOK.TPS"
// (table WDOK, the one header) and the lines file (table WDOKPROME, its lines),
// "WDOKRPOME.TPS" on the transfer drive (the root of drive PogonUSB, mapped through the
// drive map) and "WDOKRPOM.TPS" in the local transfer folder of the cloud way
// (LokalniDir). Each file is a container of the data layer (transfercontainer.h).
//
// exportReceipt reads the receipt and its lines in one consistent read, writes both
// files whole under temporary names beside them, then renames the lines file and then
// the header file into place: a reader finds the old pair or the new one. On a failure
// the temporaries go, the old pair stays and the receipt is not marked. The key way
// marks the receipt 'Z' once the pair is in place and holds a line; the cloud way
// marks it after the sending window reports the upload done (markTransferred).
//
// readTransferPair refuses (with the header-read message of the receipt) a pair whose
// files are not such containers, whose header file does not hold exactly one header,
// whose lines belong to another document, whose files disagree on the document or
// its number of lines, or that holds a text that is not UTF-8, that its field would cut
// (a product code cut may name another product) or that holds a control character; a
// refusal of a value names the document and the line.
//
// receiveTransfer refuses a pair whose values a typed line would not pass
// (transferPairFault) before it writes anything; else it makes the goods receipt of the
// pair in one transaction: its number
// and record id taken in it, header, lines (numbered 1, 2, ... in the file's order,
// sign '+', quantity negated, posted at their net purchase price; service lines post
// nothing) and stock. The duplicate check runs in the same transaction: a receipt of
// the list's kind and warehouse whose partner is the sending warehouse's partner
// (SFENPAR), whose delivery-note number is the transfer's number as text and whose
// delivery-note date is the transfer's date. From the key a duplicate refuses; from the
// cloud it is asked about before (DA goes on, NE stops).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "delivery/numbering.h"
#include "platform/core/dates.h"
#include "platform/data/fileerrors.h"
#include "platform/data/record.h"
#include "platform/data/transfercontainer.h"
#include "platform/services/deferredmessages.h"
#include "platform/ui/windowcontext.h"
#include "shell/procedures.h"
#include "stock/stockposting.h"

class QWidget;

namespace platform {
class PathMap;
}
namespace platform::data {
class DataContext;
}

namespace purchasing {

enum class TransferMedium : std::uint8_t { Key, Cloud };

namespace transferfiles {
inline const QString kHeaderFile = QStringLiteral("WDOK.TPS");
inline const QString kKeyLinesFile = QStringLiteral("WDOKRPOME.TPS");
inline const QString kCloudLinesFile = QStringLiteral("WDOKRPOM.TPS");
inline const QString kToKeyProcedure = QStringLiteral("PrenosNabaveNaKljuc");
inline const QString kFromKeyProcedure = QStringLiteral("PrevzemPrenosaSKljuca");
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kConfirmTitle = QStringLiteral(" POTRDITEV");
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO o PRENOSU");
inline const QString kReceiveTitle = QStringLiteral(" OBVESTILO");
inline const QString kReceiveErrorTitle = QStringLiteral(" NAPAKA - PREVZEM");
inline const QString kDuplicateTitle = QStringLiteral(" POMEMBNO OPOZORILO");
inline const QString kNoDrive =
    QStringLiteral(" Najprej v nastavitvah programa določite ime pogona za USB ključek ... D: ali E: ali ...");
}  // namespace transferfiles

struct TransferPaths {
    QString header;
    QString lines;
};

// The drive of "PogonUSB": only a letter A to Z names one; ready when its mapped
// folder exists and can be written.
struct TransferDrive {
    QChar letter;
    QString folder;   // when ready
    QString message;  // why not, else empty
    bool ready() const { return message.isEmpty(); }
};
TransferDrive transferDrive(const platform::PathMap& paths, const QString& pogonUsb);
TransferPaths keyPaths(const QString& driveFolder);
TransferPaths cloudPaths(const QString& localFolder);

struct ExportResult {
    bool ok = false;
    int lines = 0;
    QString text;  // what failed
};
ExportResult exportReceipt(platform::data::DataContext& data, const stock::DocumentId& receipt,
                           const TransferPaths& paths, platform::data::FileError* error = nullptr);
// The receipt marked 'Z'; false when it could not be written.
bool markTransferred(platform::data::DataContext& data, const stock::DocumentId& receipt);

// The receipt a receipt list hands the transfer procedures in its values (its document
// context and GLO:StevilkaDokumenta); nothing without a number.
std::optional<stock::DocumentId> receiptInValues(const platform::ui::WindowContext& context);
// The same with its header as stored; nothing without a number or a header.
struct HandedReceipt {
    stock::DocumentId id;
    platform::data::Record header;
};
std::optional<HandedReceipt> handedReceipt(platform::ui::WindowContext& context);

// The cloud way's half on this side: the pair written into the local transfer folder,
// then `upload` (the sending window) called, also for a receipt without lines; the
// receipt is marked only when lines were written and the upload reports it done.
struct CloudExport {
    ExportResult written;
    bool uploaded = false;
    bool marked = false;
};
CloudExport exportForCloud(platform::data::DataContext& data, const stock::DocumentId& receipt,
                           const QString& localFolder, const std::function<bool(const TransferPaths&)>& upload);

struct TransferPair {
    platform::data::Record header;               // a DOKUMENT record
    std::vector<platform::data::Record> lines;   // DOKPROME records, in the file's order
    platform::data::ContainerDocument document;  // of the lines file
};
std::optional<TransferPair> readTransferPair(platform::data::DataContext& data, const TransferPaths& paths,
                                             platform::data::FileError* error);

// What a receipt of the pair would refuse in a typed line, naming the document and the
// line: the date of the document outside the program's range, a received quantity
// not above 0, a negative price, a discount outside 0 to 100, a product code that the
// catalogue does not hold as written (one with a blank before or after it among them:
// the line stores the code as sent). Empty when every line passes.
QString transferPairFault(platform::data::DataContext& data, const TransferPair& pair);

struct ReceiveOrder {
    shell::DocumentContext list;  // the receiving list's sales type, warehouse and kind
    TransferMedium medium = TransferMedium::Key;
    int acceptedDuplicates = 0;  // the cloud way: duplicates the user agreed to
    platform::DayNumber today = platform::kNoDate;
    platform::ClockValue now = 0;
    delivery::FiscalMarks marks;
    QWidget* window = nullptr;
};

struct DuplicateReceipt {
    std::int32_t number = 0;
    platform::DayNumber date = platform::kNoDate;
};
// The receipts of the list that already hold the pair (see above).
std::optional<std::vector<DuplicateReceipt>> duplicatesOf(platform::data::DataContext& data, const TransferPair& pair,
                                                          const shell::DocumentContext& list,
                                                          platform::data::FileError* error);
QString duplicateText(const TransferPair& pair, const DuplicateReceipt& found, TransferMedium medium);

struct ReceiveResult {
    enum class Outcome : std::uint8_t { Made, Duplicate, Failed };
    Outcome outcome = Outcome::Failed;
    stock::DocumentId made;
    int lines = 0;
    QString title;
    QString text;
    platform::DeferredMessages postingMessages;
    void show(QWidget* parent = nullptr) const;
};
ReceiveResult receiveTransfer(platform::data::DataContext& data, const TransferPair& pair, const ReceiveOrder& order);

// The cloud way's receipt once the download landed in the local transfer folder: the
// pair read there; a receipt that already holds it is asked about (`ask` gets the
// question and answers true for "DA"); "NE" makes nothing (Outcome::Duplicate, no text).
ReceiveResult receiveCloudPair(platform::data::DataContext& data, const QString& localFolder, ReceiveOrder order,
                               const std::function<bool(const QString& question)>& ask);

}  // namespace purchasing
