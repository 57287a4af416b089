/*
 * Works out the money amounts of sales invoices, purchase documents and lists from their lines.
 * Lines are read from records into plain values, line functions compute each line's amounts, and
 * document functions add these up. Products stay unrounded until a division or a rounding fixes
 * their places, so the step at which rounding happens decides the last cent. For invoices, the VAT
 * groups built by documentAmounts are the input of settingsGroups, which sorts them under the
 * rates in the settings. The functions keep no state between calls.
 */
#include "invoices/amounts.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/data/record.h"

namespace invoices {

namespace {

const Decimal kHundred(100);

// a / divisor kept to `places`: one rounding, half away from zero.
Decimal over(const Decimal& a, int divisor, int places)
{
    // The callers pass 100 or 10000, which undo factors of 100 carried by percentages. A division
    // without a result counts as zero.
    return Decimal::divide(a, Decimal(divisor), places).value_or(Decimal());
}

// quantity × price × (100 − discount): the net value times 100, exact.
Decimal netTimes100(const AmountLine& line)
{
    return line.quantity * line.price * (kHundred - line.discount);
}

Decimal reverseVatOf(const AmountLine& line)
{
    // Divides by 10000 because both the discount factor and the rate are in percent. It starts
    // from the unrounded net, not from the 4-place one.
    return over(netTimes100(line) * line.reverseRate, 10000, 4);
}

// A rate as the old program wrote it into a text: 9.5, 22, 0.
QString plainRate(const Decimal& rate)
{
    return QString::fromStdString(rate.normalized().toString('.'));
}

}  // namespace

AmountLine AmountLine::fromRecord(const platform::data::Record& line)
{
    AmountLine out;
    out.quantity = line.decimal(u"KOLICINA");
    out.price = line.decimal(u"PRODAJNACENABREZDDV");
    out.discount = line.decimal(u"POPUSTIRABATI");
    out.rate = line.decimal(u"STOPNJADDV");
    out.reverseRate = line.decimal(u"STOPNJADDVOBR");
    out.costPrice = line.decimal(u"NABAVNACENA");
    out.vatCode = static_cast<std::uint16_t>(line.integer(u"SIFRADDV"));
    out.name = platform::clipped(line.text(u"NAZIV"));
    return out;
}

// For quantity 3, price 9.99, discount 10 and rate 22: beforeDiscount is 29.97, net 2697.3 / 100 =
// 26.973, discount 2.997, vat 5.93406 kept as 5.9341, and gross 32.9071. Discount and gross are
// derived from rounded parts, so the parts add up exactly.
LineValues lineValues(const AmountLine& line)
{
    LineValues v;
    v.beforeDiscount = (line.quantity * line.price).rounded(4);
    v.net = over(netTimes100(line), 100, 4);
    v.discount = v.beforeDiscount - v.net;
    v.vat = over(v.net * line.rate, 100, 4);
    v.gross = v.net + v.vat;
    v.reverseVat = reverseVatOf(line);
    v.costValue = (line.quantity * line.costPrice).rounded(4);
    return v;
}

// A reverse-charge group with rate 0 shows its reverse rate instead: rate 0 with reverseRate 22
// gives 22, while shownBase gives 0 for the same group.
Decimal VatGroup::shownRate() const
{
    return rate.isZero() && isReverseCharge() ? reverseRate : rate;
}

Decimal VatGroup::shownBase() const
{
    return rate.isZero() && isReverseCharge() ? Decimal() : base;
}

bool DocumentAmounts::hasReverseCharge() const
{
    return std::any_of(groups.begin(), groups.end(), [](const VatGroup& g) { return g.isReverseCharge(); });
}

// Rounds to cents per VAT group, not per line, and totals the rounded groups, so net, vat and
// gross agree with the groups as listed. Groups stand in the order in which their rates first
// appear. No lines give no groups and zero totals.
DocumentAmounts documentAmounts(std::span<const AmountLine> lines)
{
    DocumentAmounts out;
    out.lines.reserve(lines.size());
    Decimal beforeDiscount;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const AmountLine& line = lines[i];
        const LineValues v = lineValues(line);
        out.lines.push_back(v);
        beforeDiscount += v.beforeDiscount;
        out.costValue += v.costValue;
        // Both rates form the key: lines with rate 0 but different reverse rates stay in separate
        // groups.
        auto group = std::find_if(out.groups.begin(), out.groups.end(), [&line](const VatGroup& g) {
            return g.rate == line.rate && g.reverseRate == line.reverseRate;
        });
        if (group == out.groups.end()) {
            out.groups.push_back({.rate = line.rate, .reverseRate = line.reverseRate});
            // push_back may move the vector's storage, so the iterator is taken anew.
            group = out.groups.end() - 1;
        }
        // Exact sums of the 4-place values for now; kept to 2 places below.
        group->base += v.net;
        group->vat += v.vat;
        group->reverseVat += v.reverseVat;
        // Positions in the input span, which settingsGroups passes on for lines whose rates match
        // nothing.
        group->lines.push_back(int(i));
    }
    for (VatGroup& g : out.groups) {
        g.base = g.base.rounded(2);
        g.vat = g.vat.rounded(2);
        g.reverseVat = g.isReverseCharge() ? g.reverseVat.rounded(2) : Decimal();
        g.reverseBase = g.isReverseCharge() ? g.base : Decimal();
        out.net += g.base;
        out.vat += g.vat;
        out.reverseVat += g.reverseVat;
    }
    out.gross = out.net + out.vat;
    out.beforeDiscount = beforeDiscount.rounded(2);
    // Taken as a difference, so it absorbs rounding. Two undiscounted groups of 10.004 give net
    // 20.00 and beforeDiscount 20.01, hence a discount of 0.01.
    out.discount = out.beforeDiscount - out.net;
    return out;
}

Decimal SettingsGroups::matchedGross() const
{
    // Reverse-charge groups enter with their base alone; their VAT is not part of the gross.
    return higherBase + higherVat + lowerBase + lowerVat + zeroBase + reverseHigherBase + reverseLowerBase;
}

SettingsGroups settingsGroups(const DocumentAmounts& amounts, const RateSettings& rates)
{
    SettingsGroups out;
    for (const VatGroup& g : amounts.groups) {
        // The ordinary rate is tested first, so a group whose rate equals higher or lower is
        // placed there even if it also has a reverse rate. A zero rate passes on to the reverse
        // tests when the group is reverse charge, unless a setting is itself zero.
        const bool normal = g.rate == rates.higher || g.rate == rates.lower || (g.rate.isZero() && !g.isReverseCharge());
        if (normal && g.rate == rates.higher) {
            out.higherBase += g.base;
            out.higherVat += g.vat;
        } else if (normal && g.rate == rates.lower) {
            out.lowerBase += g.base;
            out.lowerVat += g.vat;
        } else if (normal) {
            out.zeroBase += g.base;
        } else if (g.reverseRate == rates.reverseHigher) {
            out.reverseHigherBase += g.base;
            out.reverseHigherVat += g.reverseVat;
        } else if (g.reverseRate == rates.reverseLower) {
            out.reverseLowerBase += g.base;
            out.reverseLowerVat += g.reverseVat;
        } else {
            out.unmatched.insert(out.unmatched.end(), g.lines.begin(), g.lines.end());
        }
    }
    // Groups collect lines that need not be adjacent: groups holding 0, 2 and 1 would give 0, 2, 1
    // without the sort.
    std::sort(out.unmatched.begin(), out.unmatched.end());
    return out;
}

QString unmatchedRatesText(const AmountLine& line)
{
    return QStringLiteral(" Davčna stopnja ne ustreza tistim v nastavitvah !| Stopnja : ") + plainRate(line.rate) +
           QStringLiteral("| Obrnjena : ") + plainRate(line.reverseRate) + QStringLiteral(" | Šifra: ") +
           QString::number(line.vatCode) + QStringLiteral("| Postavka računa: ") + platform::clipped(line.name);
}

// With price 10, discount 15, rate 22 and last purchase price 6.80: netUnitPrice is 8.50,
// grossUnitPrice 10.37 and margin (850 - 680) / 6.80 = 25.00 percent. With PriceBasis::Shrinkage
// the price itself is the gross unit price, with neither discount nor VAT applied.
LineFormAmounts lineFormAmounts(const AmountLine& line, const Decimal& lastPurchasePrice, PriceBasis basis)
{
    LineFormAmounts out;
    out.netUnitPrice = over(line.price * (kHundred - line.discount), 100, 4);
    out.grossUnitPrice =
        basis == PriceBasis::Shrinkage ? line.price : over(out.netUnitPrice * (kHundred + line.rate), 100, 4);
    // Multiplies the unit price already kept to 4 places, so it can differ in the last places from
    // the gross of lineValues.
    out.grossValue = (out.grossUnitPrice * line.quantity).rounded(4);
    // Without a last purchase price there is nothing to divide by, and margin keeps its default.
    if (!lastPurchasePrice.isZero())
        out.margin = Decimal::divide(out.netUnitPrice * kHundred - lastPurchasePrice * kHundred, lastPurchasePrice, 2)
                         .value_or(Decimal());
    out.reverseVat = reverseVatOf(line);
    out.costValue = (line.quantity * line.costPrice).rounded(4);
    return out;
}

// The modes differ in what is rounded first. For quantity 1, price 1.255, no discount and rate 22:
// LinesTo2 gives net 1.26 and gross 1.54, LinesTo4 gives 1.255 and 1.5311, and the remaining mode
// rounds just the VAT to 0.28, giving 1.255 and 1.535.
ListLineValues listLineValues(const AmountLine& line, ListRounding rounding)
{
    ListLineValues out;
    if (rounding == ListRounding::LinesTo2) {
        out.net = over(netTimes100(line), 100, 2);
        out.gross = over(out.net * (kHundred + line.rate), 100, 2);
    } else if (rounding == ListRounding::LinesTo4) {
        out.net = over(netTimes100(line), 100, 4);
        out.gross = over(netTimes100(line) * (kHundred + line.rate), 10000, 4);
    } else {
        out.net = over(netTimes100(line), 100, 4);
        out.gross = out.net + over(out.net * line.rate, 100, 2);
    }
    out.costValue = (line.quantity * line.costPrice).rounded(4);
    return out;
}

PurchaseLine PurchaseLine::fromRecord(const platform::data::Record& line)
{
    PurchaseLine out;
    out.quantity = line.decimal(u"KOLICINA");
    out.purchasePrice = line.decimal(u"NABAVNACENA");
    out.discount = line.decimal(u"POPUSTIRABATI");
    out.costs = line.decimal(u"NABCENASTROSKI");
    out.rate = line.decimal(u"STOPNJADDV");
    out.salePrice = line.decimal(u"PRODAJNACENABREZDDV");
    return out;
}

Decimal netPurchasePrice(const Decimal& purchasePrice, const Decimal& discount, int places)
{
    return over(purchasePrice * (kHundred - discount), 100, places);
}

PurchaseLineValues lineValues(const PurchaseLine& line)
{
    PurchaseLineValues v;
    v.netPrice = netPurchasePrice(line.purchasePrice, line.discount);
    // Starts from the rounded unit price, whereas net below starts from the exact product; the two
    // may differ.
    v.atNetPrice = (v.netPrice * line.quantity).rounded(4);
    const Decimal times100 = line.quantity * line.purchasePrice * (kHundred - line.discount);  // exact
    v.net = over(times100, 100, 4);
    v.withCosts = over(times100 + line.costs * kHundred, 100, 2);
    v.withVat = over(times100 * (kHundred + line.rate), 10000, 2);
    v.saleValue = (line.quantity * line.salePrice).rounded(2);
    return v;
}

PurchaseHeader PurchaseHeader::fromRecord(const platform::data::Record& header)
{
    PurchaseHeader out;
    out.discountAmount = header.decimal(u"POPUSTZNESEK");
    out.discountPercent = header.decimal(u"POPUSTODSTOTEK");
    out.costs1 = header.decimal(u"STROSKI1");
    out.costs2 = header.decimal(u"STROSKI2");
    out.costs3 = header.decimal(u"STROSKI3");
    return out;
}

// Adds line values already rounded to cents, then applies the header to the sum with VAT.
PurchaseAmounts documentAmounts(std::span<const PurchaseLine> lines, const PurchaseHeader& header)
{
    PurchaseAmounts out;
    out.lines.reserve(lines.size());
    for (const PurchaseLine& line : lines) {
        const PurchaseLineValues v = lineValues(line);
        out.lines.push_back(v);
        ++out.count;
        out.quantity += line.quantity;
        out.withCosts += v.withCosts;
        out.withVat += v.withVat;
        out.saleValue += v.saleValue;
    }
    const Decimal costs = header.costs1 + header.costs2 + header.costs3;
    // The fixed discount comes off before the percentage, and header costs are added undiscounted:
    // withVat 120, amount 20, percent 10 and costs 5 give (100 × 90 + 500) / 100 = 95.
    out.total =
        over((out.withVat - header.discountAmount) * (kHundred - header.discountPercent) + costs * kHundred, 100, 2);
    return out;
}

// Sums the lines as listLineValues rounded them, with no further rounding, so a total equals the
// sum of the listed values.
ListTotals listTotals(std::span<const AmountLine> lines, ListRounding rounding)
{
    ListTotals out;
    for (const AmountLine& line : lines) {
        const ListLineValues v = listLineValues(line, rounding);
        ++out.lines;
        out.net += v.net;
        out.gross += v.gross;
        out.costValue += v.costValue;
    }
    return out;
}

}  // namespace invoices
