#pragma once
// A whole goods receipt handed on as a new document: turned into an issue
// (NastavZaPrenosNabavevIzdajo) or mirrored into another warehouse
// (NastavZaPrenosMedSkladisci).
//
// makeReceiptTransfer writes, in one transaction, the new header (numbered by the data
// layer: the number a window showed is a proposal), a copy of every line of the receipt
// from line 1 on (a line numbered 0 is not copied) with its stock
// (stock::PostingVariant::Transfer: the chosen kind's sign, the average cost in cents,
// which the line keeps in DOKPROME:NABAVNACENA with discount 0, and PROMETNAZALOGO the
// sign it posted with) and the receipt's mark 'Z'. Any failure leaves all of it
// unwritten.
//
// - Into an issue: mark "I", the kind chosen (of mark "I"), the lines' quantities as they
//   are, dated as the issue; the header names the customer, the representative and the
//   delivery date.
// - Into another warehouse: the receipt's mark and the kind chosen (of that mark), the
//   lines' quantities negated; the header names the receipt's partner (status "D") and
//   keeps the receipt's number and date as its delivery note's.
// The kind must exist, and so must the warehouse (not 0); a mirror needs a warehouse
// other than the receipt's.
//
// checkTransferStock compares each product's total over the receipt's goods lines with
// the stock of the warehouse the issue lowers (no stock record: stock 0).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "delivery/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/fileerrors.h"
#include "platform/services/deferredmessages.h"
#include "shell/makingtexts.h"
#include "stock/stockposting.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace purchasing {

enum class TransferWay : std::uint8_t {
    Issue,      // NastavZaPrenosNabavevIzdajo
    Warehouse,  // NastavZaPrenosMedSkladisci
};

namespace receipttransfer {
inline const QString kIssueProcedure = QStringLiteral("NastavZaPrenosNabavevIzdajo");
inline const QString kWarehouseProcedure = QStringLiteral("NastavZaPrenosMedSkladisci");
inline const QString kIssueTitle = QStringLiteral("  PRENOS DOKUMENTA NABAVE V IZDAJO");
inline const QString kWarehouseTitle = QStringLiteral("  PRENOS DOKUMENTA - IZDELKOV V DRUGO SKLADIŠČE");
inline const QString kDone = QStringLiteral(" Konec izdelave dokumenta prenosa.");
using shell::making::kWarningTitle, shell::making::kDoneTitle, shell::making::kEarlierDate, shell::making::kRetry;
inline const QString kStockNotAdvised = QStringLiteral(" Ni priporočljivo nadaljevati s prenosom v dobavnico.");
inline const QString kStockEnoughTitle = QStringLiteral(" INFORMACIJA");
inline const QString kStockEnough = QStringLiteral(" Zaloga vseh izdelkov zadošča za prenos v dobavnico.");
}  // namespace receipttransfer

// What "IZDELAJ" writes.
struct TransferOrder {
    TransferWay way = TransferWay::Issue;
    stock::DocumentId source;                      // the receipt
    QString vrstaProdaje;                          // of the new document (the receipt's)
    std::uint16_t kind = 0;                        // of the new document
    std::uint16_t warehouse = 0;                   // of the new document
    platform::DayNumber date = platform::kNoDate;  // DOK:DATUMDOKUMENTA
    platform::ClockValue now = 0;                  // DOK:URADOKUMENTA, URAZAPISA, lines' URAZAPISA
    std::uint16_t referent = 0;
    QString referentName;       // SFPRODAJ:IME
    QString referentTaxNumber;  // SFPRODAJ:DAVCNASTEV
    // Into an issue: the customer (0: none), its VAT mark and name, the warehouse's
    // place and the delivery date.
    std::uint32_t customer = 0;
    QString customerVat;
    QString customerName;
    QString place;
    platform::DayNumber deliveryDate = platform::kNoDate;
    // Into another warehouse: the receipt's partner and date.
    std::uint32_t partner = 0;
    platform::DayNumber sourceDate = platform::kNoDate;
    QString opombe;
    delivery::FiscalMarks marks;
    QWidget* window = nullptr;
};

struct TransferResult {
    bool ok = false;
    stock::DocumentId made;  // its number as the layer gave it
    int lines = 0;
    QString title;  // of the failure's message
    QString text;
    platform::DeferredMessages postingMessages;
    // Shows the failure (the posting's own messages first).
    void show(QWidget* parent = nullptr) const;
};

TransferResult makeReceiptTransfer(platform::data::DataContext& data, const TransferOrder& order);

// For tests: called inside the transaction after each line with its stock.
void setTransferLineHook(std::function<void(int line)> hook);

struct StockShortage {
    QString ean;
    QString naziv;
    platform::Decimal needed;  // the receipt's total of the product
    platform::Decimal stock;   // what the warehouse holds
    // The product's stock record could not be read (not a missing record): the product
    // could not be checked; the check went on with the next one.
    std::optional<platform::data::FileError> readError;
};
struct StockCheck {
    // The products whose stock falls short or could not be read, in the lines' order.
    std::vector<StockShortage> shortages;
    // A read that stopped the whole check (not a missing record).
    std::optional<platform::data::FileError> readError;
    bool shortageFound() const;
    bool checkedAll() const;  // nothing stopped the check and every product was read
};
StockCheck checkTransferStock(platform::data::DataContext& data, const stock::DocumentId& source,
                              std::uint16_t warehouse);

}  // namespace purchasing
