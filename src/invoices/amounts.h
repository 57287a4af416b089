#pragma once
// The amounts of a document: one definition for every list, print, transfer, fiscal
// request, e-invoice and payment of delivery notes and invoices.
//
// Every value is an exact decimal; a value kept with fewer places is rounded half
// away from zero, and nothing is rounded twice:
// - a line's values (net, VAT, gross, reverse-charge VAT, quantity × price, discount,
//   cost value) are kept to 4 places;
// - a VAT group sums the 4-place values of its lines exactly and keeps each sum to
//   2 places;
// - the document's totals are the sums of its groups' 2-place figures, so that the
//   bases and VAT of the recapitulation add up to the totals to the cent, and
//   gross = net + VAT, net = quantity × price − discount.
// So the print, the fiscal request, the e-invoice and the payment amount that take
// their totals from here agree to the cent. Reverse-charge VAT is given apart; it is
// in no total.
//
// VAT groups are kept per (rate, reverse-charge rate), in the order in which the pair
// first occurs among the lines: two reverse-charge rates never share a group.
//
// The delivery-note line form's own path (unit prices, margin, shrinkage) and the two
// roundings of the delivery-note lists are here too, and the lines of goods receipts
// and returns (below).

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"

namespace platform::data {
class Record;
}

namespace invoices {

using platform::Decimal;

// A document line as the amounts see it: the fields of the same names of a
// delivery-note line (DOKPROME) or an invoice line (RACPROME).
struct AmountLine {
    Decimal quantity;            // KOLICINA
    Decimal price;               // PRODAJNACENABREZDDV: unit price without VAT, before the discount
    Decimal discount;            // POPUSTIRABATI, percent
    Decimal rate;                // STOPNJADDV, percent
    Decimal reverseRate;         // STOPNJADDVOBR, percent; 0: not reverse-charged
    Decimal costPrice;           // NABAVNACENA
    std::uint16_t vatCode = 0;   // SIFRADDV
    QString name;                // NAZIV, without trailing blanks

    // From a record of DOKPROME, RACPROME or one of their aliases.
    static AmountLine fromRecord(const platform::data::Record& line);
};

// The values of one line, each to 4 places.
struct LineValues {
    Decimal beforeDiscount;  // quantity × price
    Decimal net;             // quantity × price × (100 − discount) / 100
    Decimal discount;        // beforeDiscount − net: the discount amount the prints show
    Decimal vat;             // net × rate / 100
    Decimal gross;           // net + vat
    Decimal reverseVat;      // quantity × price × (1 − discount / 100) × reverseRate / 100 (ZNESEKDDVOBR)
    Decimal costValue;       // quantity × cost price
};
LineValues lineValues(const AmountLine& line);

// The lines of one (rate, reverse-charge rate).
struct VatGroup {
    Decimal rate;
    Decimal reverseRate;
    Decimal base;         // sum of the lines' net values, 2 places
    Decimal vat;          // sum of their VAT, 2 places
    Decimal reverseBase;  // the base again when the group is reverse-charged, else 0
    Decimal reverseVat;   // sum of their reverse-charge VAT, 2 places
    std::vector<int> lines;  // indexes of its lines, in order

    bool isReverseCharge() const { return !reverseRate.isZero(); }
    // What the recapitulation shows in its rate and base columns: a reverse-charge
    // group of rate 0 shows its reverse-charge rate and a base of 0.
    Decimal shownRate() const;
    Decimal shownBase() const;
};

struct DocumentAmounts {
    std::vector<LineValues> lines;  // in the order of the lines given
    std::vector<VatGroup> groups;   // in the order of first occurrence
    // Totals, 2 places.
    Decimal beforeDiscount;  // quantity × price of every line
    Decimal discount;        // beforeDiscount − net
    Decimal net;             // sum of the groups' bases
    Decimal vat;             // sum of the groups' VAT
    Decimal gross;           // net + vat: the invoice total and the payment amount
    Decimal reverseVat;      // sum of the groups' reverse-charge VAT (in no total)
    Decimal costValue;       // quantity × cost price of every line, 4 places

    bool hasReverseCharge() const;
};
DocumentAmounts documentAmounts(std::span<const AmountLine> lines);

// The four VAT rates of the settings by which the fiscal request and the e-invoice
// file their groups: DDVVisja, DDVNizja, DDVObrVisja, DDVObrNizja (the e-invoice
// gives its own higher and lower rate).
struct RateSettings {
    Decimal higher;
    Decimal lower;
    Decimal reverseHigher;
    Decimal reverseLower;
};

// A document's groups filed by the rates of the settings (2 places each).
struct SettingsGroups {
    Decimal higherBase, higherVat;
    Decimal lowerBase, lowerVat;
    Decimal zeroBase;  // rate 0, not reverse-charged
    Decimal reverseHigherBase, reverseHigherVat;
    Decimal reverseLowerBase, reverseLowerVat;
    // Lines whose rates match no setting (a normal rate other than the two, or a
    // reverse-charge rate other than the two): in none of the sums above.
    std::vector<int> unmatched;

    // The sum of every base and VAT above (reverse-charge VAT apart): with no
    // unmatched line, the document's gross total.
    Decimal matchedGross() const;
    Decimal reverseBase() const { return reverseHigherBase + reverseLowerBase; }
    Decimal reverseVat() const { return reverseHigherVat + reverseLowerVat; }
};
SettingsGroups settingsGroups(const DocumentAmounts& amounts, const RateSettings& rates);

// The warning that names a line whose rates match no setting (title " OPOZORILO").
QString unmatchedRatesText(const AmountLine& line);
inline const QString kUnmatchedRatesTitle = QStringLiteral(" OPOZORILO");

// --- the delivery-note line form ----------------------------------------------------

// How the line form prices a line: under the shrinkage kind the price with VAT is the
// price without it.
enum class PriceBasis : std::uint8_t { Sale, Shrinkage };

struct LineFormAmounts {
    Decimal netUnitPrice;    // price × (1 − discount / 100), 4 places
    Decimal grossUnitPrice;  // net unit price × (1 + rate / 100), 4 places (PRODAJNACENAZDDV)
    Decimal grossValue;      // gross unit price × quantity, 4 places
    Decimal margin;          // net unit price / last purchase price × 100 − 100, 2 places; 0 without one
    Decimal reverseVat;      // as LineValues::reverseVat (ZNESEKDDVOBR)
    Decimal costValue;       // quantity × cost price, 4 places
};
LineFormAmounts lineFormAmounts(const AmountLine& line, const Decimal& lastPurchasePrice,
                                PriceBasis basis = PriceBasis::Sale);

// --- the delivery-note lists --------------------------------------------------------

// The two displays of the delivery-note lists: line values to 2 places, summed; or to
// 4 places (the value with VAT from the unrounded value without), summed and shown to 2.
// A third for lists that keep the value without VAT to 4 places and the VAT amount
// (from that 4-place value) to 2: the value with VAT is their sum.
enum class ListRounding : std::uint8_t { LinesTo2, LinesTo4, LinesTo4VatTo2 };

struct ListLineValues {
    Decimal net;        // without VAT
    Decimal gross;      // with VAT
    Decimal costValue;  // quantity × cost price, 4 places
};
ListLineValues listLineValues(const AmountLine& line, ListRounding rounding);

struct ListTotals {
    int lines = 0;
    Decimal net;        // sums of the line values as the rounding keeps them
    Decimal gross;
    Decimal costValue;  // 4 places
};
ListTotals listTotals(std::span<const AmountLine> lines, ListRounding rounding);

// --- goods receipts and returns -------------------------------------------------------
//
// A receipt line's value is quantity × purchase price × (100 − discount) / 100, worked
// out exactly: the lists and the return print show it and total it. The line form and
// the goods-received note show the net purchase price c = purchase price × (1 −
// discount / 100) to 4 places, the price the stock posting posts and keeps as the last
// purchase price, and c × quantity beside it.

// A line of a receipt or return (DOKPROME of mark N) as its amounts see it.
struct PurchaseLine {
    Decimal quantity;       // KOLICINA; negative on a return
    Decimal purchasePrice;  // NABAVNACENA, before the discount
    Decimal discount;       // POPUSTIRABATI, percent
    Decimal costs;          // NABCENASTROSKI: the line's extra costs
    Decimal rate;           // STOPNJADDV, percent
    Decimal salePrice;      // PRODAJNACENABREZDDV

    // From a record of DOKPROME or one of its aliases.
    static PurchaseLine fromRecord(const platform::data::Record& line);
};

// The values of one receipt line; the 2-place values are worked out from the exact
// value, so nothing is rounded twice.
struct PurchaseLineValues {
    Decimal netPrice;    // c, 4 places ("Neto nab. cena:")
    Decimal atNetPrice;  // c × quantity, 4 places ("Neto nab. vred.:", the goods-received note)
    Decimal net;         // quantity × price × (100 − discount) / 100, 4 places ("Nab. vrednost")
    Decimal withCosts;   // that value + costs, 2 places
    Decimal withVat;     // that value × (1 + rate / 100), 2 places
    Decimal saleValue;   // quantity × sale price without VAT, 2 places
};
// c alone: the purchase price less the discount, at `places` (4: the line's price).
Decimal netPurchasePrice(const Decimal& purchasePrice, const Decimal& discount, int places = 4);
PurchaseLineValues lineValues(const PurchaseLine& line);

// What of a receipt's header (DOKUMENT) reaches its total.
struct PurchaseHeader {
    Decimal discountAmount;          // POPUSTZNESEK
    Decimal discountPercent;         // POPUSTODSTOTEK
    Decimal costs1, costs2, costs3;  // STROSKI1 .. STROSKI3

    static PurchaseHeader fromRecord(const platform::data::Record& header);
};

struct PurchaseAmounts {
    std::vector<PurchaseLineValues> lines;  // in the order of the lines given
    int count = 0;                          // number of lines
    Decimal quantity;                       // sum of the quantities
    Decimal withCosts;                      // sum of the lines' values with costs ("Nab.vredn.:")
    Decimal withVat;                        // sum of their values with VAT ("z  DDV:")
    Decimal saleValue;                      // sum of their sale values ("Prod. vredn.:")
    // (withVat − discount amount) × (1 − discount percent / 100) + the three costs,
    // 2 places ("SKUPAJ :").
    Decimal total;
};
PurchaseAmounts documentAmounts(std::span<const PurchaseLine> lines, const PurchaseHeader& header);

}  // namespace invoices
