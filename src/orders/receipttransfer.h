#pragma once
// An order turned into a goods receipt (ProcesPrenosvPrevzem): the rules the transfer
// window (NastavZaPrenosvPrevzem) and the run share, plain functions over the data.
//
// The run is one transaction: the order read again (still open), the new receipt added
// (its number and DOK:ID given by the data layer) or the chosen receipt read again
// (still open, not in its warehouse's closed period), every order line added after the
// receipt's last line with its stock (stock::KnjizenjeZaloge, the receipt variant, with
// the receipt kind's own sign; services post nothing), and the order marked "Z". A
// failure anywhere, or a cancel during the run, leaves order, receipts and stock as
// they were; the answer says what happened and the message to show once the
// transaction has ended. Of two stations transferring one order, the second finds it
// transferred.
//
// Everything the run needs comes by value (OrderCall, ReceiptTransfer): nothing of it
// is program-wide.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "delivery/noterecords.h"
#include "orders/ordercall.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/services/deferredmessages.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace orders {

namespace receipttransfer {
inline const QString kProcedure = QStringLiteral("NastavZaPrenosvPrevzem");
inline const QString kProcessProcedure = QStringLiteral("ProcesPrenosvPrevzem");
inline const QString kTitle = QStringLiteral("  PRENOS NAROČILA V PREVZEM");
inline const QString kProgressText = QStringLiteral("Prenos naročilnice v prevzem");
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kInfoTitle = QStringLiteral(" OBVESTILO");
inline const QString kNoKind = QStringLiteral(" Ni vrste prometa za prenos naročilnice v prevzem!");
inline const QString kWrongKind =
    QStringLiteral("Izbrana je napačna vrsta prometa, ker ne povečuje zaloge ali pa gre za napačen izbor !");
inline const QString kClosed = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !");
inline const QString kTransferred = QStringLiteral(" Naročilnica je bila že v celoti prenesena na prevzem !");
inline const QString kHeaderFailed =
    QStringLiteral(" Prenos podatkov naročila | v glavo prevzema NI bilo uspešno !|| Napaka: ");
inline const QString kLineFailed = QStringLiteral(" Dodajanje podatkov postavke naročilnice | v postavko ");
inline const QString kLineFailedEnd = QStringLiteral(" prevzema NI bilo uspešno !|| Napaka: ");
inline const QString kMarkFailed = QStringLiteral(" Naročilnica ni bila označena kot prenesena!|| Napaka: ");
inline const QString kNothingWritten = QStringLiteral("|| Nič ni bilo zapisano.");
inline const QString kOrderGone = QStringLiteral(" Naročilnice ni več !");
inline const QString kReceiptGone = QStringLiteral(" Izbranega prevzema ni več !");
inline const QString kCancelled = QStringLiteral(" Prenos naročilnice v prevzem je bil prekinjen.");
// A stock record of price source "B" or "C" that cannot be read: %1 the product's code
// (13 characters); the error's code and text follow.
inline const QString kStockReadFailed = QStringLiteral(" Napaka pri branju zaloge izdelka %1!|| ");
inline const QString kNewDone = QStringLiteral("Naročilnica je bila prenesena na nov prevzem štev. ");
inline const QString kExistingDone = QStringLiteral("Naročilnica je bila prenesena na obstoječ prevzem štev. ");
constexpr std::uint16_t kDefaultKind = shell::kinds::kReceipt;
}  // namespace receipttransfer

// " Način prenosa ".
enum class TransferMode : std::uint8_t { NewReceipt = 1, ExistingReceipt = 2 };
// " Nabavne cene na prevzemu": " Iz naročilnice", " Zadnje nabavne", " Povprečne nabavne".
enum class PriceSource : char { Order = 'A', Last = 'B', Average = 'C' };

// A receipt line's purchase price and discount.
struct TransferPrice {
    platform::Decimal price;
    platform::Decimal discount;
    friend bool operator==(const TransferPrice&, const TransferPrice&) = default;
};
// The price of a line by its source: the order's price and discount; the last purchase
// price of the stock record when it is not 0; its average cost (value / quantity while
// both are above 0, 6 places), else as the last price. Without a stock record, and as
// the last resort, the order's.
TransferPrice transferPrice(PriceSource source, const TransferPrice& order,
                            const std::optional<delivery::StockFigures>& stock);

// The window's choices, handed to the run by value.
struct ReceiptTransfer {
    std::uint16_t kind = receipttransfer::kDefaultKind;  // the receipt kind (mark "N")
    TransferMode mode = TransferMode::NewReceipt;
    PriceSource source = PriceSource::Order;
    // A new receipt's header.
    platform::DayNumber date = platform::kNoDate;
    std::uint16_t referent = 0;
    platform::DayNumber deliveryDate = platform::kNoDate;  // of the supplier's delivery note
    QString deliveryNumber;
    QString receivedBy;  // "Blago prevzel(a):"
    // An existing receipt: its number.
    std::int32_t receipt = 0;
};

// The receipt kind: missing (kNoKind), not one a receipt list accepts (kWrongKind), or
// its stock sign.
struct ReceiptKindCheck {
    QString refusal;  // the message, empty when accepted
    QString sign;     // SFVRPROM:PROMETNAZALOGO
    bool ok() const { return refusal.isEmpty(); }
};
ReceiptKindCheck checkReceiptKind(platform::data::DataContext& data, const QString& vrstaProdaje, std::uint16_t kind);

// The highest receipt number of the kind in the warehouse (0 without one): the window
// shows it plus one as a proposal; the run takes the number the data layer gives.
std::int32_t lastReceiptNumber(platform::data::DataContext& data, const QString& vrstaProdaje, std::uint16_t enota,
                               std::uint16_t kind);

// A new receipt's dates as the receipt header form checks them: the document date
// against the delivery-note date and today, against the monthly closing and the
// warehouse's closed period. The messages in order (empty: accepted).
struct DateRefusal {
    QString title;
    QString text;
};
std::vector<DateRefusal> newReceiptDateRefusals(platform::DayNumber date, platform::DayNumber deliveryDate,
                                                platform::DayNumber today, platform::DayNumber monthlyClosed,
                                                platform::DayNumber warehouseClosedTo);

struct TransferResult {
    enum class Outcome : std::uint8_t {
        Transferred,
        Refused,    // the order, the kind or the receipt refused it: nothing written
        Failed,     // a write failed: nothing written
        Cancelled,  // stopped during the run: nothing written
    };
    Outcome outcome = Outcome::Failed;
    std::int32_t receipt = 0;  // the receipt's number as stored
    int lines = 0;             // lines added
    // What to show once the transaction has ended (the posting's own messages first).
    QString title;
    QString text;
    platform::MessageIcon icon = platform::MessageIcon::Exclamation;
    platform::DeferredMessages postingMessages;

    bool ok() const { return outcome == Outcome::Transferred; }
    // Shows the messages; true when the user chose to end the program at a stop prompt.
    bool show(QWidget* window) const;
};

// Called after each line with (done, total); false stops the run (nothing is kept).
using TransferProgress = std::function<bool(int done, int total)>;

// The run: `order` into the receipt `choices` name, in its warehouse; `window` owns the
// messages. Nothing is shown: the caller shows the result.
TransferResult transferOrderToReceipt(platform::data::DataContext& data, const OrderCall& order,
                                      const ReceiptTransfer& choices, const TransferProgress& progress = {},
                                      QWidget* window = nullptr);

}  // namespace orders
