#pragma once
// The prints of one goods receipt: the goods-received note IzpisNabaveVele (also as an
// opening balance), the buy-out document IzpisNabaveOdkupa and the product labels
// IzpisNalepkNabave / IzpisNalepkNabaveManjse.
//
// The print options (OknoIzpisNabave, receiptprintwindow.h) hand every report its
// receipt and choices by value in a ReceiptPrintCall; the report copies it when it is
// made, so nothing another window changes later reaches a run.
//
// The figures come from the amount routine of receipts (invoices/amounts.h): a line's
// net purchase price and value, its sale value and the totals are the ones the receipt
// lists and the stock posting show. The margin is kept to two places however large; a
// margin too wide for its column prints as the picture's overflow mark.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/reportrun.h"
#include "products/labelsheet.h"
#include "stock/stockposting.h"

namespace platform::data {
class DataContext;
}

namespace purchasing {

namespace receiptprint {
inline const QString kNoteReport = QStringLiteral("IzpisNabaveVele");
inline const QString kBuyoutReport = QStringLiteral("IzpisNabaveOdkupa");
inline const QString kLabels = QStringLiteral("IzpisNalepkNabave");
inline const QString kSmallLabels = QStringLiteral("IzpisNalepkNabaveManjse");
inline const QString kPrinterTitle = QStringLiteral("Izberi tiskalnik");
}  // namespace receiptprint

// " Način izpisa".
enum class ReceiptPrintMode : std::uint8_t { Note = 1, Opening = 2, Buyout = 3 };

// What the print options hand a receipt's report, by value.
struct ReceiptPrintCall {
    stock::DocumentId receipt;
    ReceiptPrintMode mode = ReceiptPrintMode::Note;
    bool catalogue = false;      // " Izpis kataloške številke"
    bool origin = false;         // " Izpis poreklo izdelka"
    bool sellerRemarks = false;  // " Izpis opombe dobavitelja" (buy-out)
    platform::Decimal buyoutRate;  // "Stopnja DDV za odkup:"
    std::uint16_t noteCode = 0;  // "Šifra opombe :"
    int copies = 1;              // "Število kopij:", 1 to 9

    // The labels.
    products::LabelSheetKind sheet = products::LabelSheetKind::Normal;
    int row = 1;  // "Začetek pisanja" as typed; the sheet holds it within its bounds
    int column = 1;
    bool oneEach = false;        // " En izdelek ena nalepka"
    bool withoutPrice = false;   // " Izpis brez cen"
    bool receiptNumber = false;  // " Štev. prevzema na nalepki"
    platform::Decimal cashDiscount;  // "Popust pri plačilu z gotovino", this run's
    bool supplierMode = false;   // the setting "PodgrupaDobavitelj" not 0
};

// --- the rules ----------------------------------------------------------------------------

// The margin in percent over the net purchase price, to 2 places; 0 at a net price of 0.
platform::Decimal receiptMargin(const platform::Decimal& salePrice, const platform::Decimal& netPrice);

// The seller's VAT status on the buy-out document, from SFPARTN:DDV and the tax number.
QString buyoutSellerStatus(const QString& ddv, const QString& taxNumber);
// "Pavšalno nadomestilo  4,00 %" at exactly 4, else "Obračunan DDV " and the rate.
QString buyoutVatText(const platform::Decimal& rate);

struct BuyoutTotals {
    platform::Decimal quantity;  // 3 places
    platform::Decimal value;     // the lines at their purchase price, 2 places
    platform::Decimal vat;       // 2 places
    platform::Decimal toPay;     // value + vat
};
// The lines at their purchase price without discount, the VAT at `rate` by the amount
// routine: exact sums, rounded once.
BuyoutTotals buyoutTotals(const std::vector<invoices::PurchaseLine>& lines, const platform::Decimal& rate);

// The labels of a receipt line: one when one each, else the quantity rounded to a
// whole number (halves up), none at zero or below.
std::int64_t receiptLabelCount(const platform::Decimal& quantity, bool oneEach);

// --- the receipt as printed -------------------------------------------------------------

struct ReceiptPrintLine {
    std::int64_t position = 0;
    QString name, ean, unit;
    platform::Decimal quantity, purchasePrice, discount, salePrice, salePriceWithVat;
    invoices::PurchaseLine amounts;
    QString catalogue, origin;  // of the product, blank when not asked for or not found
};

// What the prints read of a receipt; a record not found leaves its texts blank.
struct ReceiptPrintData {
    // The header.
    std::int32_t number = 0;
    platform::DayNumber date = platform::kNoDate;
    QString deliveryNote;
    platform::DayNumber deliveryDate = platform::kNoDate;
    QString invoice;
    QString receivedBy;
    platform::Decimal discountAmount;
    QStringList remarks;  // the three remark lines
    // The kind, the warehouse, the partner and its post, the representative.
    QString kindTitle;
    QString unitName, unitStreet, unitTown, unitPhone, unitFax;
    QString partnerName, partnerName2, partnerStreet, partnerPostCode, postName;
    QString partnerDdv, partnerTaxNumber, partnerRemarks1, partnerRemarks2, partnerAccount;
    QString representative;
    QStringList note;  // the standard note's lines (five)
    std::vector<ReceiptPrintLine> lines;
};

// Reads the receipt of `call` with its lines in line order; nothing when the header is
// missing or a read fails (`failed` then tells which: true for a read error).
std::optional<ReceiptPrintData> readReceiptPrint(platform::data::DataContext& data, const ReceiptPrintCall& call,
                                                 bool* failed = nullptr);

// The label of a receipt line (9.108's texts), on the call's sheet.
products::LabelContent receiptLabel(const ReceiptPrintLine& line, std::int32_t number, platform::DayNumber date,
                                    const ReceiptPrintCall& call);

// --- the reports --------------------------------------------------------------------------

platform::report::ReportProcedure izpisNabaveVele(const ReceiptPrintCall& call);
platform::report::ReportProcedure izpisNabaveOdkupa(const ReceiptPrintCall& call);
// IzpisNalepkNabave or IzpisNalepkNabaveManjse by the call's sheet.
platform::report::ReportProcedure izpisNalepkNabave(const ReceiptPrintCall& call);

// The document print of the call's mode (note or buy-out).
platform::report::ReportProcedure receiptDocumentReport(const ReceiptPrintCall& call);

// The labels for a window: "Izberi tiskalnik" first (cancelled: nothing, no message),
// then the labels with the copies chosen. `done` gets the run's response, Cancelled
// when no printer was chosen.
void printReceiptLabels(platform::ui::WindowContext& context, const ReceiptPrintCall& call,
                        platform::ui::Continuation done = {});

}  // namespace purchasing
