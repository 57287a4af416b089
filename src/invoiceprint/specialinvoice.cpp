/*
 * Prints one invoice as named bands on A4 pages and offers that print as a window procedure.
 * Control enters through runLayoutProcedure, which obtains the job and passes it on, so that
 * runPreview receives a layout whose callback leads to laySpecialInvoice. There the whole page
 * description is built first, then the bands are printed one by one by name. Many band items are
 * closures over the document and a shared SpecialCursor, so the cursor has to stand on the right
 * line or VAT group before a band is printed. The document's alphabetical flag selects a variant
 * of the same page.
 */
#include "invoiceprint/specialinvoice.h"

#include <QFileInfo>

#include "invoiceprint/invoicelayout.h"
#include "invoiceprint/printoptions.h"
#include "platform/config/paths.h"
#include "platform/report/layout.h"
#include "platform/report/writer.h"
#include "shell/procedures.h"

namespace invoiceprint {

using namespace platform::report;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// The page: the header from the top of the firm's header, the body between them,
// the footer; millimetres from the sheet's top left.
constexpr double kLeft = 15;
constexpr double kHeaderTop = 10;   // the firm's header on the first page
// The distance to kHeaderTop, 32 - 10 = 22, is the offset of the page number inside the header
// band, because that band starts at the firm's header and not here.
constexpr double kStranTop = 32;    // the page header proper
constexpr double kBodyTop = 49;
// The body ends at 49 + 215 = 264, one millimetre above the footer; raising either value alone
// makes body and footer overlap.
constexpr double kBodyHeight = 215;
constexpr double kFooterTop = 265;
// With the left edge at 15 the print reaches 200 of the 210 mm of an A4 sheet. Item positions
// inside a band count from the band's own left edge, so x runs from 0 to 185.
constexpr double kWidth = 185;
constexpr double kRow = 4;  // height of a text row

// What the bands read while they print.
struct SpecialCursor {
    // Index into doc.lines. The item closures use it unchecked, so it must be below the number of
    // lines whenever a band with line items is printed.
    std::size_t line = 0;
    // Index into doc.amounts.groups, under the same condition for the DDVSKUPAJ band.
    std::size_t group = 0;
    bool firstPage = true;  // the page being filled is the first
};

const ReportFont kPlain{.points = 8};
const ReportFont kBold8{.points = 8, .bold = true};
const ReportFont kBold10{.points = 10, .bold = true};
const ReportFont kPlain10{.points = 10};
const ReportFont kBold12{.points = 12, .bold = true};

// The totals rows, shared by SKUPAJ and SKUPAJ:2 at their own rows.
struct TotalRows {
    // Heights are millimetres from the top of the band, except lineX, which is the left end of the
    // rule. The struct is filled by position, so the order of the members is part of its use: {0,
    // 4, 9, 1, ...} means a rule at height 9 that starts at x = 1.
    double prepayment, interest, line, lineX, toPay, note2;
    QString toPayPicture;
};

// Builds the rows that both total bands have in common: rounding stands beside the prepayment and
// the total beside the interest. The alphabetical SKUPAJ does not use it, because there these two
// change places.
std::vector<ReportItem> specialTotalItems(const InvoiceDocument& doc, const Decimal& rounding, const TotalRows& r)
{
    return {
        text(45, r.prepayment, 16, kRow, QStringLiteral("Predplačilo:")).right(),
        field(61, r.prepayment, 22, kRow, numberOf(doc.prepayment), QStringLiteral("@n-14`2")).right(),
        field(84, r.prepayment, 36, kRow, textOf(doc.labelRounding), QStringLiteral("@s20")).right(),
        field(165, r.prepayment, 14, kRow, numberOf(rounding), QStringLiteral("@N-9.`2B")).right(),
        text(38, r.interest, 23, kRow, QStringLiteral("Zamudne obresti:")).right(),
        field(61, r.interest, 22, kRow, numberOf(doc.interest), QStringLiteral("@n-14`2")).right(),
        field(84, r.interest, 36, kRow, textOf(doc.labelTotal), QStringLiteral("@s20")).right(),
        field(158, r.interest, 22, kRow, numberOf(doc.amounts.gross), QStringLiteral("@N-15`2B")).right(),
        line(r.lineX, r.line, 182, r.line),
        field(84, r.toPay, 36, kRow, textOf(doc.labelToPay), QStringLiteral("@s20")).right().inFont(kBold8),
        field(158, r.toPay, 22, kRow, numberOf(doc.toPay), r.toPayPicture).right().inFont(kBold8),
        field(1, r.toPay, 73, kRow, textOf(doc.reverseNote1), QStringLiteral("@s200")),
        field(1, r.note2, 79, kRow, textOf(doc.reverseNote2), QStringLiteral("@s200")),
    };
}

// The signature, seller and signatory of a payment block, from row `y`.
std::vector<ReportItem> signedBy(const InvoiceDocument& doc, double y, std::vector<ReportItem> items)
{
    // The picture starts 12 mm above the row and is 27 mm high, so `y` must leave room for it: y =
    // 29 gives 17 to 44 in a band of 47, y = 18 gives 6 to 33 in a band of 36. Without a signature
    // the texts keep their places.
    if (!doc.signature.isEmpty())
        items.push_back(image(93, y - 12, 36, 27, doc.signature));
    items.push_back(text(13, y, 17, kRow, QStringLiteral("Fakturiral-a:")).right());
    items.push_back(field(31, y, 40, kRow, textOf(doc.seller), QStringLiteral("@s30")));
    items.push_back(field(131, y, 40, kRow, textOf(doc.signatoryTitle), QStringLiteral("@s20")));
    items.push_back(field(131, y + 4, 53, kRow, textOf(doc.signatory), QStringLiteral("@s40")));
    // The caller's own items come first and the signature block after them, in the one vector that
    // was passed in by value.
    return items;
}

// Describes the page without printing anything. The closures keep references to `doc` and `cur`,
// so both must outlive the returned layout and whatever writer holds it.
ReportLayout specialReportLayout(const InvoiceDocument& doc, const QString& copy, const QString& links1,
                                 const QString& links2, const SpecialCursor& cur, bool headerLine)
{
    // Static, so it is still there after this function returns, whatever the items keep of it.
    // Each total row of this layout is given this same value as its rounding.
    static const Decimal kNoRounding;
    // IzpisRacunaVele1ABC: the same page with a few places of its own, the full payment
    // block also for a fiscal invoice, and no page number in the footer.
    const bool abc = doc.alphabetical;
    // These helpers turn a pointer to a member into a closure that looks up the current line only
    // when the item is printed. The inner closure copies `member`, since the helper's parameter is
    // gone by then; document and cursor stay references, so moving the cursor changes what the
    // same band prints.
    auto lineText = [&doc, &cur](QString PrintedLine::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].*member); };
    };
    auto lineNumber = [&doc, &cur](Decimal PrintedLine::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].*member); };
    };
    // Reaches one level deeper, into the computed amounts of the line (`values`), where the other
    // two read PrintedLine itself.
    auto lineValue = [&doc, &cur](Decimal invoices::LineValues::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].values.*member); };
    };
    // Takes a function instead of a member pointer, because some columns come from methods of the
    // group, such as shownRate(), and not from its fields.
    auto group = [&doc, &cur](auto get) {
        return [&doc, &cur, get] { return Value(get(doc.amounts.groups[cur.group])); };
    };

    ReportLayout l;
    l.page = PageSetup::a4();
    l.page.header = QPointF(kLeft, kHeaderTop);
    // Body bands flow inside this rectangle, while header and footer have only a starting point
    // and get their height from their bands.
    l.page.body = QRectF(kLeft, kBodyTop, kWidth, kBodyHeight);
    l.page.footer = QPointF(kLeft, kFooterTop);
    l.font = kPlain;

    // The page header; on the first page the firm's text header (GLAVAIZPIS) stands in
    // it at its fixed place, outside the flow of the body.
    const double s = kStranTop - kHeaderTop;
    // Asked when the header is printed, not when the layout is built, so the firm's texts can
    // disappear after the first page although the header band stays the same. With a logo header
    // they are left out on the first page too, as GLAVALOGOTIP takes their place in the body.
    auto textHeader = [&doc, &cur] { return cur.firstPage && !doc.logoHeader; };
    // Texts of the firm start at x = 52 to leave the left side to the stamp. The page number has
    // no condition and lies at 22 + 10 = 32 in the band, 42 mm from the top of the sheet.
    std::vector<ReportItem> header = {
        field(52, 1, 125, 5, textOf(doc.firmName), QStringLiteral("@s120")).inFont(kBold12).when(textHeader),
        field(52, 6, 125, kRow, textOf(doc.glava1), QStringLiteral("@s120")).inFont(kPlain10).when(textHeader),
        field(52, 10, 125, kRow, textOf(doc.glava2), QStringLiteral("@s120")).inFont(kPlain10).when(textHeader),
        field(52, 14, 125, kRow, textOf(doc.glava3), QStringLiteral("@s120")).inFont(kPlain10).when(textHeader),
        field(52, 18, 125, kRow, textOf(doc.glava4), QStringLiteral("@s120")).inFont(kPlain10).when(textHeader),
        text(154, s + 10, 9, kRow, QStringLiteral("Stran:")).right(),
        pageNumber(164, s + 10, 21, kRow),
    };
    // The stamp covers 11 to 49 mm across and so ends just before the firm's texts at 52; it
    // follows the same first page condition as they do.
    if (!doc.logoStamp.isEmpty() && !doc.logoHeader)
        header.push_back(image(11, 0, 38, 24, doc.logoStamp).when(textHeader));
    if (headerLine)
        header.push_back(line(2, 24, 182, 24).when(textHeader));
    // The height is 22 + 16 = 38, so the band covers 10 to 48 of the sheet and stays clear of the
    // body at 49. The text header needs no height of its own.
    l.pageHeader = band(QStringLiteral("GLAVA"), s + 16, std::move(header));

    // Prepared for each document, but it reaches the paper only when laySpecialInvoice prints
    // GLAVALOGOTIP.
    std::vector<ReportItem> logoHeader = {image(8, 1, 80, 30, doc.logo1)};
    if (!doc.logo2.isEmpty())
        logoHeader.push_back(image(99, 1, 80, 30, doc.logo2));
    logoHeader.push_back(line(92, 31, kWidth, 31));
    if (headerLine)
        logoHeader.push_back(line(2, 33, 182, 33));

    // The fiscal totals begin lower and are spaced wider than the plain ones: rows at 2, 7, 14 and
    // 19 with the rule at 12, starting at x = 5.
    std::vector<ReportItem> fiscalTotals =
        specialTotalItems(doc, kNoRounding, {2, 7, 12, 5, 14, 19, QStringLiteral("@N-15`2B")});
    // Seller and payment way are part of this band, below the totals, which is why the short
    // payment block for a fiscal invoice carries neither the payment way nor the due date.
    fiscalTotals.insert(fiscalTotals.end(), {
        text(13, 31, 16, kRow, QStringLiteral("Prodajalec:")).right(),
        field(30, 31, 40, kRow, textOf(doc.seller), QStringLiteral("@s30")),
        text(10, 37, 19, kRow, QStringLiteral("Način plačila:")).right(),
        field(30, 37, 40, kRow, textOf(doc.paymentDescription), QStringLiteral("@s30")),
        field(115, 31, 67, kRow, textOf(doc.zoi), QStringLiteral("@s80")),
        field(115, 37, 67, kRow, textOf(doc.eor), QStringLiteral("@s80")),
        field(115, 42, 67, kRow, textOf(copy), QStringLiteral("@s80")).inFont(kBold8),
    });
    // The picture fills x 76 to 101 and height 22 to 47, between the seller's texts, which end at
    // 70, and the fiscal codes from 115, and inside the 49 mm of the band. Without a picture the
    // space stays blank.
    if (!doc.fiscalPicture.isEmpty())
        fiscalTotals.push_back(image(76, 22, 25, 25, doc.fiscalPicture));

    // The list only declares the bands; which of them print, how often and in what order is
    // decided in laySpecialInvoice. The names tie the two together, so a band renamed here must be
    // renamed there as well.
    l.details = {
        band(QStringLiteral("PRAZNA"), 2, {}),
        band(QStringLiteral("GLAVALOGOTIP"), 34, std::move(logoHeader)),
        band(QStringLiteral("LEVOOKNO"), 35, {
            field(13, 4, 77, 5, textOf(doc.partnerName), QStringLiteral("@s40")).inFont(kBold10),
            field(13, 9, 82, 3, textOf(doc.partnerName2), QStringLiteral("@s40")).inFont(kBold8),
            field(13, 12, 71, 3, textOf(doc.partnerName3), QStringLiteral("@s40")).inFont(kBold8),
            field(13, 17, 77, kRow, textOf(doc.partnerStreet), QStringLiteral("@s40")).inFont(kBold8),
            field(13, 26, 83, 5, textOf(doc.partnerPlace), QStringLiteral("@s60")).inFont(kBold10),
            field(104, 2, 78, 5, textOf(doc.title), QStringLiteral("@s36")).inFont(kBold12),
            field(104, 8, 73, kRow, textOf(doc.pe), QStringLiteral("@s50")),
            field(104, 12, 75, kRow, textOf(doc.peTelEmail), QStringLiteral("@s50")),
            field(104, 16, 61, 5, textOf(doc.placeDate), QStringLiteral("@s30")).inFont(kBold10),
            field(104, 21, 66, kRow, textOf(doc.deliveryText), QStringLiteral("@s80")),
            field(104, 25, 74, 3, textOf(doc.serviceDate), QStringLiteral("@s48")),
            field(104, 28, 75, 3, textOf(doc.customerTax), QStringLiteral("@s50")),
            field(104, 31, 52, kRow, textOf(doc.customerCode), QStringLiteral("@s32")),
        }),
        band(QStringLiteral("OPISPOZICIJ"), 9, {
            text(1, 0, 7, kRow, QStringLiteral("Poz.")).right().when([abc] { return !abc; }),
            text(abc ? 5 : 9, 0, 19, kRow, QStringLiteral("EAN koda")),
            text(31, 0, 21, kRow, QStringLiteral("Naziv izdelka")),
            text(31, 4, 14, kRow, QStringLiteral("Količina")),
            text(46, 4, 7, kRow, QStringLiteral("EM")),
            text(55, 4, 27, kRow, QStringLiteral("Cena brez DDV")).right(),
            text(83, 4, 12, kRow, QStringLiteral("DDV %")).right(),
            text(97, 4, 13, kRow, QStringLiteral("Pop. %")).right(),
            text(111, 4, 24, kRow, QStringLiteral("Cena s pop.")).right(),
            text(135, 4, 19, kRow, QStringLiteral("Znes.pop.")).right(),
            text(156, 4, 24, kRow, QStringLiteral("Vred.brez DDV")).right(),
            line(1, 8, 182, 8),
        }),
        band(QStringLiteral("DETAIL"), 7, {
            field(1, 0, 7, kRow, [&doc, &cur] { return Value(doc.lines[cur.line].position); },
                  QStringLiteral("@n_5~.~")),
            field(9, 0, 22, kRow, lineText(&PrintedLine::ean), QStringLiteral("@s13")),
            field(31, 0, 149, kRow, lineText(&PrintedLine::name), QStringLiteral("@s180")),
            field(9, 3, 8, kRow, [&doc, &cur] {
                // Marks a line whose reverse rate is not zero: a rate of 22 gives the three signs,
                // a rate of 0 an empty text.
                return Value(doc.lines[cur.line].reverseRate.isZero() ? QString() : QStringLiteral("###"));
            }, QStringLiteral("@s3")),
            field(25, 3, 19, kRow, lineNumber(&PrintedLine::quantity), QStringLiteral("@n-12`3B")).right(),
            field(45, 3, 14, kRow, lineText(&PrintedLine::unitName), QStringLiteral("@s8")),
            field(60, 3, 22, kRow, lineNumber(&PrintedLine::price), QStringLiteral("@N-15`4B")).right(),
            field(82, 3, 15, kRow, lineNumber(&PrintedLine::shownRate), QStringLiteral("@N8.`2~ %~B")).right(),
            field(97, 3, 15, kRow, lineNumber(&PrintedLine::discount), QStringLiteral("@N-9.`2~ %~B")).right(),
            field(113, 3, 22, kRow, lineNumber(&PrintedLine::netPrice), QStringLiteral("@N-14.`2B")).right(),
            field(135, 3, 22, kRow, lineValue(&invoices::LineValues::discount), QStringLiteral("@N-15.`4B")).right(),
            field(158, 3, 22, kRow, lineValue(&invoices::LineValues::net), QStringLiteral("@N-15`4")).right(),
        }),
        band(QStringLiteral("DETAIL1"), 4, {
            field(47, 0, 49, kRow, lineText(&PrintedLine::catalogue), QStringLiteral("@s30")),
            field(99, 0, 12, kRow, lineText(&PrintedLine::origin), QStringLiteral("@s5")),
        }),
        band(QStringLiteral("VSOTA1"), 10, {
            line(1, 1, 182, 1),
            text(abc ? 78 : 84, 2, 36, kRow, QStringLiteral("Skupaj brez DDV :")).right(),
            field(158, 2, 22, kRow, numberOf(doc.amounts.beforeDiscount), QStringLiteral("@N-15`2")).right(),
            text(abc ? 78 : 84, 6, 36, kRow, QStringLiteral("Znesek popustov :")).right(),
            field(158, 6, 22, kRow, numberOf(doc.amounts.discount), QStringLiteral("@N-15.`2B")).right(),
        }),
        band(QStringLiteral("DDVSKUPAJ"), 4, {
            field(4, 0, 21, kRow, group([](const invoices::VatGroup& g) {
                // The caption belongs to reverse charge groups only; for the others the text is
                // empty and the rest of the row prints as usual.
                return g.isReverseCharge() ? QStringLiteral("Obr. dav. obv. :") : QString();
            })),
            field(25, 0, 15, kRow, group([](const invoices::VatGroup& g) { return g.reverseRate; }),
                  QStringLiteral("@N8.`2~ %~B")).right(),
            field(41, 0, 21, kRow, group([](const invoices::VatGroup& g) { return g.reverseBase; }),
                  QStringLiteral("@n-13`2B")).right(),
            field(63, 0, 21, kRow, group([](const invoices::VatGroup& g) { return g.reverseVat; }),
                  QStringLiteral("@n-13`2B")).right(),
            text(87, 0, 33, kRow, QStringLiteral("Osnova  in  znesek DDV")),
            field(122, 0, 15, kRow, group([](const invoices::VatGroup& g) { return g.shownRate(); }),
                  QStringLiteral("@N8.`2~ %~B")).right(),
            field(137, 0, 21, kRow, group([](const invoices::VatGroup& g) { return g.shownBase(); }),
                  QStringLiteral("@N-13`2B")).right(),
            field(158, 0, 22, kRow, group([](const invoices::VatGroup& g) { return g.vat; }),
                  QStringLiteral("@N-15`2B")).right(),
        }),
        abc ? band(QStringLiteral("SKUPAJ"), 20, {
            text(44, 1, 17, kRow, QStringLiteral("Predplačilo:")).right(),
            field(61, 1, 22, kRow, numberOf(doc.prepayment), QStringLiteral("@n-14`2")).right(),
            field(84, 1, 36, kRow, textOf(doc.labelTotal), QStringLiteral("@s20")).right(),
            field(158, 1, 22, kRow, numberOf(doc.amounts.gross), QStringLiteral("@N-15`2B")).right(),
            text(38, 5, 23, kRow, QStringLiteral("Zamudne obresti:")).right(),
            field(61, 5, 22, kRow, numberOf(doc.interest), QStringLiteral("@n-14`2")).right(),
            field(84, 5, 36, kRow, textOf(doc.labelRounding), QStringLiteral("@s20")).right(),
            field(166, 5, 14, kRow, numberOf(kNoRounding), QStringLiteral("@N-9.`2B")).right(),
            line(1, 10, 182, 10),
            field(84, 11, 36, kRow, textOf(doc.labelToPay), QStringLiteral("@s20")).right().inFont(kBold8),
            field(158, 11, 22, kRow, numberOf(doc.toPay), QStringLiteral("@N-15.`2")).right().inFont(kBold8),
            field(1, 11, 73, kRow, textOf(doc.reverseNote1), QStringLiteral("@s200")),
            field(1, 15, 79, kRow, textOf(doc.reverseNote2), QStringLiteral("@s200")),
        }) : band(QStringLiteral("SKUPAJ"), 19, specialTotalItems(doc, kNoRounding, {0, 4, 9, 1, 10, 14, QStringLiteral("@N-15.`2")})),
        band(QStringLiteral("SKUPAJ:2"), 49, std::move(fiscalTotals)),
        band(QStringLiteral("SEZNAMDOBAVNIC"), 13, {
            field(1, 1, 182, kRow, textOf(links1), QStringLiteral("@s150")),
            field(1, 5, 182, kRow, textOf(links2), QStringLiteral("@s150")),
            field(1, 9, 107, kRow, textOf(doc.servicePlace), QStringLiteral("@s100")),
        }),
        band(QStringLiteral("OPOMBEDOK"), abc ? 17 : 18, {
            field(1, abc ? 0 : 1, abc ? 180 : 174, kRow, textOf(doc.fixedRemark), QStringLiteral("@s120")),
            field(1, abc ? 4 : 5, 159, kRow, textOf(doc.remarks[0]), QStringLiteral("@s100")),
            field(1, 9, 159, kRow, textOf(doc.remarks[1]), QStringLiteral("@s100")),
            field(1, abc ? 13 : 14, 159, kRow, textOf(doc.remarks[2]), QStringLiteral("@s100")),
        }),
        band(QStringLiteral("ZAKLJUCEK1"), 21, {
            field(1, 1, 159, kRow, textOf(doc.noteLines[0]), QStringLiteral("@s100")),
            field(1, 5, 159, kRow, textOf(doc.noteLines[1]), QStringLiteral("@s100")),
            field(1, 9, 159, kRow, textOf(doc.noteLines[2]), QStringLiteral("@s100")),
            field(1, 13, 159, kRow, textOf(doc.noteLines[3]), QStringLiteral("@s100")),
            field(1, 17, 159, kRow, textOf(doc.noteLines[4]), QStringLiteral("@s100")),
        }),
        abc ? band(QStringLiteral("PODATKIPLACILA"), 47, [&doc] {
            // Built in a function called on the spot, because the signature is added
            // conditionally. The rows differ from those of signedBy: seller at 31, due date on the
            // left under the purpose code.
            std::vector<ReportItem> items = {
                field(1, 1, 183, 5, textOf(doc.kakoPlacilo), QStringLiteral("@s120")).inFont(kBold10),
                field(1, 5, 182, kRow, textOf(doc.kodaNamena), QStringLiteral("@s120")),
                field(1, 10, 57, 5, textOf(doc.dueDate), QStringLiteral("@s30")).inFont(kBold10),
                field(1, 20, 89, kRow, textOf(doc.orderText), QStringLiteral("@s100")),
                text(15, 31, 17, kRow, QStringLiteral("Fakturiral-a:")).right(),
                field(32, 31, 40, kRow, textOf(doc.seller), QStringLiteral("@s30")),
                field(131, 31, 40, kRow, textOf(doc.signatoryTitle), QStringLiteral("@s20")),
                field(131, 35, 53, kRow, textOf(doc.signatory), QStringLiteral("@s40")),
            };
            // Placed at 20 with a height of 27, the picture ends exactly at the band's 47 mm, so
            // it cannot move down unless the band grows.
            if (!doc.signature.isEmpty())
                items.push_back(image(93, 20, 36, 27, doc.signature));
            return items;
        }()) : band(QStringLiteral("PODATKIPLACILA"), 47, signedBy(doc, 29, {
            field(1, 1, 183, 5, textOf(doc.kakoPlacilo), QStringLiteral("@s120")).inFont(kBold10),
            field(1, 5, 122, kRow, textOf(doc.kodaNamena), QStringLiteral("@s120")),
            field(126, 6, 57, 5, textOf(doc.dueDate), QStringLiteral("@s30")).inFont(kBold10),
            field(1, 16, 89, kRow, textOf(doc.orderText), QStringLiteral("@s100")),
        })),
        band(QStringLiteral("PODATKIPLACILA:2"), 36, signedBy(doc, 18, {
            field(1, 5, 89, kRow, textOf(doc.orderText), QStringLiteral("@s100")),
        })),
        band(QStringLiteral("DOBROPIS"), abc ? 8 : 9, {
            text(abc ? 12 : 11, abc ? 2 : 3, 171, kRow,
                 QStringLiteral("Skladno z določili 39. člena ZDDV-1 vas obveščamo, da za izkazan znesek DDV na "
                                "dobropisu nimate pravice do odbitka DDV.")),
        }),
    };
    // Starting at 265, the band ends at 281 of the sheet's 297 mm. The alphabetical variant keeps
    // the height and the two footer texts and drops only the number.
    l.pageFooter = band(QStringLiteral("NOGA"), 16, {
        plainPageNumber(85, 1, 15, kRow).centred().when([abc] { return !abc; }),
        field(1, 7, 183, 3, textOf(doc.footer1), QStringLiteral("@s120")),
        field(1, 10, 183, 3, textOf(doc.footer2), QStringLiteral("@s120")),
    });
    return l;
}

// Finds the folder that the print settings are read for when no finished job was handed over: the
// folder of the context's settings file, if the context has settings.
QString specialDataFolder(const WindowContext& context)
{
    if (context.settings)
        return QFileInfo(context.settings->fileName()).absolutePath();
    // Without settings in the context a current path map must exist, as the pointer is used
    // directly.
    return platform::currentPathMap()->dataFolder();
}

}  // namespace

// Prints the bands in the order in which they stand on paper, moving the cursor in between, and
// returns the finished pages. The document must stay alive for the whole call, since the layout
// refers to it.
PageModel laySpecialInvoice(const InvoiceDocument& doc, std::uint16_t copyNumber, PageStorage storage,
                            bool headerLine)
{
    // Declared before the writer, so it is destroyed after it; the closures inside the writer's
    // layout refer to this object.
    SpecialCursor cur;
    const QString copy = copyLine(copyNumber);
    // Nine delivery notes on the first line, the rest on the second.
    const QString links1 = doc.links.empty() ? QString() : doc.links.front();
    // Entries after the first are joined by single spaces: for A, B and C the second line reads "B
    // C". With one entry or none it stays empty.
    QString links2;
    for (std::size_t i = 1; i < doc.links.size(); ++i)
        links2 += (links2.isEmpty() ? QString() : QStringLiteral(" ")) + doc.links[i];
    // Cuts to the 150 characters that the field's picture `@s150` allows.
    links2 = links2.left(150);
    ReportWriter writer(specialReportLayout(doc, copy, links1, links2, cur, headerLine), storage);

    // Each PRAZNA band is 2 mm high, so emptyLines = 3 moves the invoice down by 6 mm; zero or a
    // negative number prints none.
    for (int i = 0; i < doc.emptyLines; ++i)
        writer.print(u"PRAZNA");
    // The logo header is an ordinary body band and pushes the rest down by its 34 mm, unlike the
    // text header, which lies in the page header and takes no room here.
    if (doc.logoHeader)
        writer.print(u"GLAVALOGOTIP");
    writer.print(u"LEVOOKNO");
    writer.print(u"OPISPOZICIJ");
    cur.firstPage = false;  // a page the bands below begin is a later one
    // The cursor's own member is the loop counter, so each DETAIL and DETAIL1 reads the line of
    // the current pass without further copying.
    for (cur.line = 0; cur.line < doc.lines.size(); ++cur.line) {
        writer.print(u"DETAIL");
        if (doc.productLines)
            writer.print(u"DETAIL1");
    }
    // The loop leaves the index one past the end: with 3 lines it stands at 3 and is put back to
    // 2, a valid line.
    if (!doc.lines.empty())
        cur.line = doc.lines.size() - 1;  // the bands below read no line
    writer.print(u"VSOTA1");
    // One row per VAT group, none when there are no groups. The index ends past the last group,
    // which is harmless as long as no band printed afterwards reads a group.
    for (cur.group = 0; cur.group < doc.amounts.groups.size(); ++cur.group)
        writer.print(u"DDVSKUPAJ");
    // Exactly one of the two total bands is printed. The alphabetical variant changes only SKUPAJ;
    // a fiscal invoice gets the same SKUPAJ:2 in both variants.
    writer.print(doc.fiscal ? u"SKUPAJ:2" : u"SKUPAJ");
    writer.print(u"SEZNAMDOBAVNIC");
    // The fixed remark and the first remark alone decide whether the band appears; when both are
    // empty it is skipped and takes no height.
    if (!doc.remarks[0].isEmpty() || !doc.fixedRemark.isEmpty())
        writer.print(u"OPOMBEDOK");
    // The first note line stands for the whole note: if it is empty, none of the five lines is
    // printed.
    if (!doc.noteLines[0].isEmpty())
        writer.print(u"ZAKLJUCEK1");
    // A credit note closing replaces the payment block, so it prints neither due date nor
    // signature. Otherwise the short block goes to a fiscal invoice that is not alphabetical, and
    // the full one to all others.
    if (doc.creditNoteClosing)
        writer.print(u"DOBROPIS");
    else
        writer.print(doc.fiscal && !doc.alphabetical ? u"PODATKIPLACILA:2" : u"PODATKIPLACILA");
    // The order matters: the pages are taken after the writer has finished, and numbering runs
    // over the complete set.
    writer.finish();
    PageModel pages = writer.takePages();
    // Header and footer numbers use different markers, hence two passes; the second passes an
    // empty word, so the footer number stands without one.
    pages.renumber(kPageMarker.toString(), kPageWord.toString());
    pages.renumber(kPlainPageMarker.toString(), QString());
    return pages;
}

// Describes this layout to the shared print pipeline: its procedure name, its variant and the
// function that turns a document into pages.
PipelineLayout specialLayout(const InvoicePrintJob& job)
{
    PipelineLayout l;
    l.procedure = kVele1;
    l.variant = LayoutVariant::Special;
    // Copied out of the job so that the callback below owns its value; the job itself is moved
    // away before the callback is needed.
    const bool headerLine = job.settings.racunCrta;
    l.lay = [headerLine](const InvoiceDocument& doc, std::uint16_t copy, PageStorage storage) {
        return laySpecialInvoice(doc, copy, storage, headerLine);
    };
    l.linesRequired = true;
    l.readErrorText = QStringLiteral(" Napaka pri čitanju računa ");
    return l;
}

void printSpecialInvoice(WindowContext& context, InvoicePrintJob job, PrintDone done)
{
    // Built in a statement of its own, because the next one moves the job. Inside a single call
    // the order of the arguments is not fixed, and the layout could be made from an emptied job.
    const PipelineLayout layout = specialLayout(job);
    runPreview(context, std::move(job), layout, std::move(done));
}

// Common frame for a layout procedure: finds the job, runs the given print function and turns its
// result into a window response. `done` may be empty.
void runLayoutProcedure(WindowContext& context, const Continuation& done, const LayoutPrint& print)
{
    // A job handed over by the caller is used as it is, with its own options and settings; the
    // invoice call is looked at only when there is none.
    std::optional<InvoicePrintJob> job = takeJob(context.values);
    if (!job) {
        const std::optional<invoices::PrintCall> call = invoices::PrintCall::from(context.values);
        // With neither a job nor a call there is nothing to print, and the caller is answered at
        // once.
        if (!call) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // Started with an invoice call alone, the procedure assembles the job itself from the last
        // print options and the global settings.
        job.emplace();
        job->invoice = call->invoice;
        job->options = lastPrintOptions();
        job->settings = PrintSettings::fromGlobals(specialDataFolder(context));
        // Zero means that the call names no particular copy, and the job's own list stays as it
        // was made; a call with copy 3 prints the list {3}.
        if (call->copyNumber != 0)
            job->copyNumbers = {call->copyNumber};
    }
    // The result may arrive through a callback, which keeps this pointer, so the context has to
    // live until the print has reported back.
    WindowContext* ctx = &context;
    print(context, std::move(*job), [ctx, done](const PrintResult& r) {
        // Printed is the one outcome that counts as Completed; whatever else comes back is
        // reported as Cancelled.
        const Response response = r.outcome == PrintOutcome::Printed ? Response::Completed : Response::Cancelled;
        // Stored before `done` runs, so a continuation that reads the context already finds the
        // new response.
        ctx->odzivOkna = response;
        if (done)
            done(response);
    });
}

// The request is ignored; what to print comes entirely from the context's values.
void IzpisRacunaVele1(WindowContext& context, Request, Continuation done)
{
    runLayoutProcedure(context, done, printSpecialInvoice);
}

// Registers under kVele1, the same name that specialLayout gives as its procedure. The print
// window finds layouts by name, so this has to run before the layout can be chosen there.
void installSpecialInvoice() { shell::installWindowProcedure(kVele1, IzpisRacunaVele1); }

}  // namespace invoiceprint
