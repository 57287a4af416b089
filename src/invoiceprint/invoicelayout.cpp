/*
 * Turns one InvoiceDocument into numbered A4 pages in two steps. invoiceLayout describes the bands
 * as items holding closures over the document, the copy line and a shared Cursor. layInvoice then
 * prints those bands by name in document order, moving the Cursor so that the same items yield the
 * next invoice line, VAT group or delivery note. The closures keep references, so document, copy
 * text and Cursor must outlive the writer. joinedPages works on finished page models and only
 * merges them.
 */
#include "invoiceprint/invoicelayout.h"

#include "platform/report/layout.h"

namespace invoiceprint {

using namespace platform::report;
using platform::data::Value;

QString copyLine(std::uint16_t copyNumber)
{
    // The text is read by one field of the SKUPAJ:2 band, which layInvoice prints when doc.fiscal
    // is set. Returning an empty string for 0 lets that field stay in the layout without a
    // condition of its own.
    return copyNumber == 0 ? QString() : QStringLiteral("KOPIJA RAČUNA št.: %1").arg(copyNumber);
}

namespace {

// What the bands read while they print: the line, VAT group and delivery-note line
// being printed.
struct Cursor {
    // Zero-based index into doc.lines. The closures index without a bounds check, so a band that
    // reads it may print only while it is below doc.lines.size().
    std::size_t line = 0;
    // Index into doc.amounts.groups under the same rule; the DDVSKUPAJ band reads it.
    std::size_t group = 0;
    // Index into doc.links under the same rule; the SEZNAMDOBAVNIC band reads it.
    std::size_t link = 0;
};

// The totals block (SKUPAJ), shared by the fiscal variant (SKUPAJ:2).
std::vector<ReportItem> totalItems(const InvoiceDocument& doc)
{
    // Items give x, y, width and height in millimetres within the band, while a line gives its two
    // end points. The amount column starts at 145 and is 45 wide, so it ends at 190, level with
    // the rule above the sum to pay.
    const ReportFont bold{.points = 8, .bold = true};
    // One condition serves both the label and the amount of the sum to pay, so the two appear or
    // vanish together. It holds doc by reference, like the values do.
    auto shownToPay = [&doc] { return !doc.hideToPay; };
    return {
        text(0, 1, 25, 5, QStringLiteral("Predplačilo:")),
        field(25, 1, 25, 5, numberOf(doc.prepayment), QStringLiteral("@n-14`2")).right(),
        field(100, 1, 45, 5, textOf(doc.labelTotal), QStringLiteral("@s20")),
        field(145, 1, 45, 5, numberOf(doc.amounts.gross), QStringLiteral("@N-15`2B")).right(),
        text(0, 6, 25, 5, QStringLiteral("Zamudne obresti:")),
        field(25, 6, 25, 5, numberOf(doc.interest), QStringLiteral("@n-14`2")).right(),
        field(100, 6, 45, 5, textOf(doc.labelRounding), QStringLiteral("@s20")),
        field(0, 11, 95, 5, textOf(doc.reverseNote1), QStringLiteral("@s200")),
        line(100, 11.5, 190, 11.5),
        field(100, 12, 45, 5, textOf(doc.labelToPay), QStringLiteral("@s20")).inFont(bold).when(shownToPay),
        field(145, 12, 45, 5, numberOf(doc.toPay), QStringLiteral("@N-15.`2")).right().inFont(bold).when(shownToPay),
        field(0, 16, 95, 5, textOf(doc.reverseNote2), QStringLiteral("@s200")),
    };
}

// The totals block of the alphabetical variant, arranged 20 mm high.
std::vector<ReportItem> alphabeticalTotalItems(const InvoiceDocument& doc)
{
    // The last row starts at 15 and is 4 high, ending at 19, which fits the 20 mm SKUPAJ band and
    // also stays above the fiscal rows that start at 22 in SKUPAJ:2.
    const ReportFont bold{.points = 8, .bold = true};
    return {
        text(44, 1, 17, 4, QStringLiteral("Predplačilo:")),
        field(61, 1, 22, 4, numberOf(doc.prepayment), QStringLiteral("@n-14`2")).right(),
        field(84, 1, 36, 4, textOf(doc.labelTotal), QStringLiteral("@s20")).right(),
        field(158, 1, 22, 4, numberOf(doc.amounts.gross), QStringLiteral("@N-15`2B")).right(),
        text(38, 5, 23, 4, QStringLiteral("Zamudne obresti:")),
        field(61, 5, 22, 4, numberOf(doc.interest), QStringLiteral("@n-14`2")).right(),
        field(84, 5, 36, 4, textOf(doc.labelRounding), QStringLiteral("@s20")).right(),
        line(1, 10, 182, 10),
        field(84, 11, 36, 4, textOf(doc.labelToPay), QStringLiteral("@s20")).right().inFont(bold),
        field(158, 11, 22, 4, numberOf(doc.toPay), QStringLiteral("@N-15.`2")).right().inFont(bold),
        field(1, 11, 73, 4, textOf(doc.reverseNote1), QStringLiteral("@s200")),
        field(1, 15, 79, 4, textOf(doc.reverseNote2), QStringLiteral("@s200")),
    };
}

// Only describes the bands. Texts and amounts are read later through closures, but the flags and
// the tests for empty pictures are settled here, so doc must not change between this call and the
// end of printing. The closures refer to the caller's copy and cur, so neither may be a temporary.
ReportLayout invoiceLayout(const InvoiceDocument& doc, const QString& copy, const Cursor& cur)
{
    const ReportFont small{.points = 7};
    const ReportFont bold{.points = 8, .bold = true};
    const ReportFont title{.points = 11, .bold = true};
    const bool range = doc.variant == LayoutVariant::Range;
    // IzpisRacunaVele2ABC: places of its own, zero rates and bases blank, the page
    // field "n od m" in its footer.
    const bool abc = doc.alphabetical;
    // The two pictures differ in the closing B, which blanks a zero. The rate of an invoice line
    // and the rate of a VAT group share this choice, so 0 % looks the same in both places.
    const QString ratePicture = abc ? QStringLiteral("@N8.`2~ %~B") : QStringLiteral("@N8.`2~ %~");
    const QString notePicture = range ? QStringLiteral("@s100") : QStringLiteral("@s140");
    // Makes a closure for one text member of the current line. The member pointer is captured by
    // value because it is a parameter that ends with this call, while doc and cur are captured by
    // reference so the value is looked up at print time. With cur.line at 2,
    // lineText(&PrintedLine::ean) gives the ean of the third line.
    auto lineText = [&doc, &cur](QString PrintedLine::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].*member); };
    };
    auto lineNumber = [&doc, &cur](Decimal PrintedLine::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].*member); };
    };
    // Goes one level deeper than lineNumber, into the line's computed values, hence the different
    // member pointer type.
    auto lineValue = [&doc, &cur](Decimal invoices::LineValues::*member) {
        return [&doc, &cur, member] { return Value(doc.lines[cur.line].values.*member); };
    };
    // Takes a callable instead of a member pointer because some group figures come from methods,
    // such as shownRate(), and others from plain fields.
    auto group = [&doc, &cur](auto get) {
        return [&doc, &cur, get] { return Value(get(doc.amounts.groups[cur.group])); };
    };

    ReportLayout l;
    l.page = PageSetup::a4();
    l.font = ReportFont{.points = 8};
    if (abc)
        l.page.footer = QPointF(15, 267);

    // Both this header and the logo header are built for every document; layInvoice picks one by
    // doc.logoHeader. The alphabetical rows start lower and end at 32 + 5 = 37, which is why their
    // band is 38 high, while the ordinary rows end at 28 in a band of 31.
    std::vector<ReportItem> textHeader = abc ? std::vector<ReportItem>{
        field(8, 9, 150, 7, textOf(doc.firmName), QStringLiteral("@s120")).inFont({.points = 12, .bold = true}),
        field(8, 16, 150, 5, textOf(doc.glava1), QStringLiteral("@s120")),
        field(8, 21, 150, 5, textOf(doc.glava2), QStringLiteral("@s120")),
        field(8, 26, 150, 5, textOf(doc.glava3), QStringLiteral("@s120")),
        field(8, 32, 150, 5, textOf(doc.glava4), QStringLiteral("@s120")),
    } : std::vector<ReportItem>{
        field(0, 0, 150, 7, textOf(doc.firmName), QStringLiteral("@s120")).inFont({.points = 12, .bold = true}),
        field(0, 8, 150, 5, textOf(doc.glava1), QStringLiteral("@s120")),
        field(0, 13, 150, 5, textOf(doc.glava2), QStringLiteral("@s120")),
        field(0, 18, 150, 5, textOf(doc.glava3), QStringLiteral("@s120")),
        field(0, 23, 150, 5, textOf(doc.glava4), QStringLiteral("@s120")),
    };
    // An image item is added only when there is a picture. In the ordinary layout it starts at
    // 160, to the right of the text rows that end at 150.
    if (!doc.logoStamp.isEmpty())
        textHeader.push_back(abc ? image(7, 17, 24, 15, doc.logoStamp) : image(160, 0, 30, 28, doc.logoStamp));
    std::vector<ReportItem> logoHeader = {abc ? image(11, 1, 70, 35, doc.logo1) : image(0, 0, 95, 28, doc.logo1)};
    // The second logo stands beside the first and must not overlap it: ordinarily the first ends
    // at 95 and this starts at 100, alphabetically the first ends at 11 + 70 = 81 and this starts
    // at 103.
    if (!doc.logo2.isEmpty())
        logoHeader.push_back(abc ? image(103, 1, 70, 35, doc.logo2) : image(100, 0, 90, 28, doc.logo2));

    // These two rows are the common start for the range and ordinary prints, which append to them.
    // The alphabetical print replaces the whole list.
    std::vector<ReportItem> payment = {
        field(0, 1, 190, 5, textOf(doc.kakoPlacilo), QStringLiteral("@s120")),
        field(0, 6, 190, 5, textOf(doc.orderText), QStringLiteral("@s100")),
    };
    // Range is tested before the alphabetical flag, so it wins here if both are set. This branch
    // prints a fixed purpose code in place of doc.kodaNamena and has no seller or signature
    // picture.
    if (range) {
        payment.push_back(text(0, 11, 35, 5, QStringLiteral("Koda namena plačila :")));
        payment.push_back(text(35, 11, 20, 5, QStringLiteral("GDSV")));
        payment.push_back(field(120, 18, 70, 5, textOf(doc.signatoryTitle), QStringLiteral("@s20")));
        payment.push_back(field(120, 36, 70, 5, textOf(doc.signatory), QStringLiteral("@s40")));
    } else if (abc) {
        // An assignment, not an append: the order text moves from row 6 to row 19 and
        // doc.kodaNamena takes its place, so keeping the common rows would print the order text
        // twice.
        payment = {
            field(0, 1, 190, 5, textOf(doc.kakoPlacilo), QStringLiteral("@s120")),
            field(0, 6, 190, 5, textOf(doc.kodaNamena), QStringLiteral("@s120")),
            field(1, 19, 76, 5, textOf(doc.orderText), QStringLiteral("@s100")),
            text(10, 28, 20, 5, QStringLiteral("Fakturiral-a:")).right(),
            field(30, 28, 50, 5, textOf(doc.seller), QStringLiteral("@s30")),
            field(131, 28, 50, 5, textOf(doc.signatoryTitle), QStringLiteral("@s20")),
            field(131, 33, 53, 5, textOf(doc.signatory), QStringLiteral("@s40")),
        };
        // The picture spans 88 to 124, between the seller, who ends at 80, and the signatory, who
        // starts at 131.
        if (!doc.signature.isEmpty())
            payment.push_back(image(88, 17, 36, 27, doc.signature));
    } else {
        payment.push_back(field(0, 11, 190, 5, textOf(doc.kodaNamena), QStringLiteral("@s120")));
        payment.push_back(field(120, 18, 70, 5, textOf(doc.signatoryTitle), QStringLiteral("@s20")));
        // The picture fills the gap between the title row, ending at 18 + 5 = 23, and the
        // signatory's name at 36. The name keeps its place when there is no picture, leaving room
        // to sign by hand.
        if (!doc.signature.isEmpty())
            payment.push_back(image(120, 23, 50, 13, doc.signature));
        payment.push_back(text(0, 18, 25, 5, QStringLiteral("Fakturiral-a:")));
        payment.push_back(field(25, 18, 60, 5, textOf(doc.seller), QStringLiteral("@s30")));
        payment.push_back(field(120, 36, 70, 5, textOf(doc.signatory), QStringLiteral("@s40")));
    }

    // The fiscal band repeats the totals of the plain one, so layInvoice must print either SKUPAJ
    // or SKUPAJ:2, not both. The items are built anew here because the plain band needs its own
    // set.
    std::vector<ReportItem> fiscalTotals = abc ? alphabeticalTotalItems(doc) : totalItems(doc);
    // The added rows start at 22, below both totals blocks, which end at 21 and 19. The last one
    // ends at 42 + 5 = 47, inside the band's 48; a further row needs a higher band.
    fiscalTotals.insert(fiscalTotals.end(), {
        text(0, 22, 25, 5, QStringLiteral("Prodajalec:")),
        field(25, 22, 70, 5, textOf(doc.seller), QStringLiteral("@s30")),
        field(0, 27, 130, 5, textOf(doc.zoi), QStringLiteral("@s80")),
        text(0, 32, 25, 5, QStringLiteral("Način plačila:")),
        field(25, 32, 70, 5, textOf(doc.paymentDescription), QStringLiteral("@s30")),
        field(0, 37, 130, 5, textOf(copy), QStringLiteral("@s80")).inFont(bold),
        field(0, 42, 130, 5, textOf(doc.eor), QStringLiteral("@s80")),
    });
    // Placed from 155 to 190, clear of the text rows that end at 130, and ending at 47 like the
    // last of them.
    if (!doc.fiscalPicture.isEmpty())
        fiscalTotals.push_back(image(155, 22, 35, 25, doc.fiscalPicture));

    // The line headings: the product's code and name in the layout's order, then the same
    // figures' headings in both.
    // clang-format off
    std::vector<ReportItem> lineHeadings = abc ? std::vector<ReportItem>{
        text(6, 1, 20, 6, QStringLiteral("EAN koda")),
        text(26, 1, 48, 6, QStringLiteral("Naziv izdelka")),
    } : std::vector<ReportItem>{
        text(0, 1, 8, 6, QStringLiteral("Poz.")),
        text(8, 1, 46, 6, QStringLiteral("Naziv izdelka")),
        text(54, 1, 20, 6, QStringLiteral("EAN koda")),
    };
    // The temporary vector lives until the loop ends, so its items can be moved out one by one.
    // The columns must keep the same x and width as the fields of the DETAIL band, or headings and
    // figures drift apart.
    for (ReportItem& item : std::vector<ReportItem>{
            text(79, 1, 14, 6, QStringLiteral("Količina")).right(),
            text(94, 1, 7, 6, QStringLiteral("EM")),
            text(101, 1, 19, 6, QStringLiteral("Cena brez DDV")).right(),
            text(120, 1, 10, 6, QStringLiteral("DDV %")).right(),
            text(130, 1, 10, 6, QStringLiteral("Pop. %")).right(),
            text(140, 1, 16, 6, QStringLiteral("Cena s pop.")).right(),
            text(156, 1, 19, 6, QStringLiteral("Vred.brez DDV")).right(),
            text(175, 1, 15, 6, QStringLiteral("Znes.pop.")).right(),
            line(0, 8, 190, 8),
        })
        lineHeadings.push_back(std::move(item));
    // clang-format on

    l.details = {
        band(QStringLiteral("PRAZNA"), 4, {}),
        band(QStringLiteral("GLAVAIZPIS"), abc ? 38 : 31, std::move(textHeader)),
        band(QStringLiteral("GLAVALOGOTIP"), abc ? 37 : 31, std::move(logoHeader)),
        band(QStringLiteral("LEVOOKNO"), 47, {
            field(0, 2, 90, 5, textOf(doc.partnerName), QStringLiteral("@s40")).inFont({.points = 9, .bold = true}),
            field(0, 7, 90, 5, textOf(doc.partnerName2), QStringLiteral("@s40")),
            field(0, 12, 90, 5, textOf(doc.partnerName3), QStringLiteral("@s40")),
            field(0, 17, 90, 5, textOf(doc.partnerStreet), QStringLiteral("@s40")),
            field(0, 22, 90, 5, textOf(doc.partnerPlace), QStringLiteral("@s60")),
            field(0, 27, 90, 5, textOf(doc.partnerCountry), QStringLiteral("@s60")),
            field(0, 34, 90, 5, textOf(doc.customerTax), QStringLiteral("@s50")),
            field(0, 39, 90, 5, textOf(doc.customerCode), QStringLiteral("@s32")),
            field(100, 0, 90, 7, textOf(doc.title), QStringLiteral("@s36")).inFont(title),
            field(100, 8, 90, 4, textOf(doc.pe), QStringLiteral("@s50")).inFont(small),
            field(100, 12, 90, 4, textOf(doc.peTelEmail), QStringLiteral("@s50")).inFont(small),
            field(100, 17, 90, 5, textOf(doc.placeDate), QStringLiteral("@s30")),
            field(100, 22, 90, 5, textOf(doc.serviceDate), QStringLiteral("@s48")),
            field(100, 27, 90, 5, textOf(doc.dueDate), QStringLiteral("@s30")),
            field(100, 32, 90, 5, textOf(doc.deliveryText), QStringLiteral("@s80")),
        }),
        band(QStringLiteral("OPISPOZICIJ"), 9, std::move(lineHeadings)).inFont(small),
        band(QStringLiteral("DETAIL"), 4.5, {
            field(0, 0, abc ? 6 : 8, 4.5, [&doc, &cur] { return Value(doc.lines[cur.line].position); },
                  QStringLiteral("@n_5~.~")),
            field(abc ? 26 : 8, 0, abc ? 48 : 46, 4.5, lineText(&PrintedLine::name),
                  range ? QStringLiteral("@s60") : QStringLiteral("@s180")),
            field(abc ? 6 : 54, 0, 20, 4.5, lineText(&PrintedLine::ean), QStringLiteral("@s13")),
            field(74, 0, 5, 4.5, [&doc, &cur] {
                // Marks a line that has a reverse-charge rate; other lines get an empty string.
                // The mark uses the 5 mm column from 74 to 79, left free between the product
                // columns and the quantity in both arrangements.
                return Value(doc.lines[cur.line].reverseRate.isZero() ? QString() : QStringLiteral("###"));
            }, QStringLiteral("@s3")),
            field(79, 0, 14, 4.5, lineNumber(&PrintedLine::quantity), QStringLiteral("@n-12`3B")).right(),
            field(94, 0, 7, 4.5, lineText(&PrintedLine::unitName), QStringLiteral("@s8")),
            field(101, 0, 19, 4.5, lineNumber(&PrintedLine::price), QStringLiteral("@N-15`4B")).right(),
            field(120, 0, 10, 4.5, lineNumber(&PrintedLine::shownRate), ratePicture).right(),
            field(130, 0, 10, 4.5, lineNumber(&PrintedLine::discount),
                  range ? QStringLiteral("@N-8.`2~ %~B") : QStringLiteral("@N-9.`2~ %~B")).right(),
            field(140, 0, 16, 4.5, lineNumber(&PrintedLine::netPrice),
                  range ? QStringLiteral("@N-15.`2B") : QStringLiteral("@N-14.`2B")).right(),
            field(156, 0, 19, 4.5, lineValue(&invoices::LineValues::net),
                  range ? QStringLiteral("@N-15`4B") : QStringLiteral("@N-15`4")).right(),
            field(175, 0, 15, 4.5, lineValue(&invoices::LineValues::discount), QStringLiteral("@N-15.`4B")).right(),
        }).inFont(small),
        band(QStringLiteral("DETAIL1"), 4, {
            field(8, 0, 12, 4, lineText(&PrintedLine::origin), QStringLiteral("@s5")),
            field(20, 0, 60, 4, lineText(&PrintedLine::catalogue), QStringLiteral("@s30")),
        }).inFont(small),
        band(QStringLiteral("VSOTA1"), 12, {
            line(0, 0.5, 190, 0.5),
            text(100, 1, 45, 5, QStringLiteral("Skupaj brez DDV :")),
            field(145, 1, 45, 5, numberOf(doc.amounts.beforeDiscount),
                  range ? QStringLiteral("@N-15.`2B") : QStringLiteral("@N-15.`2")).right(),
            text(100, 6, 45, 5, QStringLiteral("Znesek popustov :")),
            field(145, 6, 45, 5, numberOf(doc.amounts.discount), QStringLiteral("@N-15`2B")).right(),
        }),
        band(QStringLiteral("DDVSKUPAJ"), 5, {
            field(0, 0, 25, 5, group([](const invoices::VatGroup& g) {
                // The label appears for a reverse-charge group only. The three figures after it
                // use pictures ending in B, so they go blank when zero and the row then shows just
                // the base and VAT on the right.
                return g.isReverseCharge() ? QStringLiteral("Obr. dav. obv. :") : QString();
            })),
            field(25, 0, 15, 5, group([](const invoices::VatGroup& g) { return g.reverseRate; }),
                  QStringLiteral("@N8.`2~ %~B")).right(),
            field(40, 0, 22, 5, group([](const invoices::VatGroup& g) { return g.reverseBase; }),
                  QStringLiteral("@n-13`2B")).right(),
            field(62, 0, 22, 5, group([](const invoices::VatGroup& g) { return g.reverseVat; }),
                  QStringLiteral("@n-13`2B")).right(),
            text(92, 0, 38, 5, QStringLiteral("Osnova  in  znesek DDV")),
            field(130, 0, 15, 5, group([](const invoices::VatGroup& g) { return g.shownRate(); }), ratePicture)
                .right(),
            field(145, 0, 22, 5, group([](const invoices::VatGroup& g) { return g.shownBase(); }),
                  abc ? QStringLiteral("@N-13`2B") : QStringLiteral("@N-13`2")).right(),
            field(167, 0, 23, 5, group([](const invoices::VatGroup& g) { return g.vat; }),
                  QStringLiteral("@N-15`2B")).right(),
        }),
        abc ? band(QStringLiteral("SKUPAJ"), 20, alphabeticalTotalItems(doc)) : band(QStringLiteral("SKUPAJ"), 22, totalItems(doc)),
        band(QStringLiteral("SKUPAJ:2"), 48, std::move(fiscalTotals)),
        band(QStringLiteral("SEZNAMDOBAVNIC"), 4.5, {
            field(0, 0, 190, 4.5, [&doc, &cur] { return Value(doc.links[cur.link]); }, QStringLiteral("@s150")),
        }),
        band(QStringLiteral("KRAJSTORITVE"), 4.5, {
            field(0, 0, 190, 4.5, textOf(doc.servicePlace), QStringLiteral("@s100")),
        }),
        band(QStringLiteral("OPOMBEDOK"), 19, {
            field(0, 1, 190, 4.5, textOf(doc.fixedRemark), range ? QStringLiteral("@s120") : QStringLiteral("@s140")),
            field(0, 5.5, 190, 4.5, textOf(doc.remarks[0]), range ? QStringLiteral("@s100") : QStringLiteral("@s140")),
            field(0, 10, 190, 4.5, textOf(doc.remarks[1]), range ? QStringLiteral("@s100") : QStringLiteral("@s140")),
            field(0, 14.5, 190, 4.5, textOf(doc.remarks[2]), range ? QStringLiteral("@s100") : QStringLiteral("@s140")),
        }).inFont(small),
        // The range print: five note lines of 100 characters.
        band(QStringLiteral("ZAKLJUCEK1"), 27, {
            field(0, 0, 190, 4.5, textOf(doc.noteLines[0]), notePicture),
            field(0, 4.5, 190, 4.5, textOf(doc.noteLines[1]), notePicture),
            field(0, 9, 190, 4.5, textOf(doc.noteLines[2]), notePicture),
            field(0, 13.5, 190, 4.5, textOf(doc.noteLines[3]), notePicture),
            field(0, 18, 190, 4.5, textOf(doc.noteLines[4]), notePicture),
            field(0, 22.5, 190, 4.5, textOf(doc.noteLines[5]), notePicture),
        }).inFont(small),
        band(QStringLiteral("PODATKIPLACILA"), abc ? 45 : 42, std::move(payment)),
        band(QStringLiteral("DOBROPIS"), 10, {
            text(abc ? 10 : 0, abc ? 3 : 2, 180, 5,
                 QStringLiteral("Skladno z določili 39. člena ZDDV-1 vas obveščamo, da za izkazan znesek DDV na "
                                "dobropisu nimate pravice do odbitka DDV.")),
        }).inFont(small),
    };
    // Both variants carry the same two footer texts and differ in the place of the page number:
    // the alphabetical one has it near the middle, from 89, and the other right-aligned to the
    // edge at 172 + 18 = 190.
    l.pageFooter = abc ? band(QStringLiteral("NOGA"), 20, {
        line(0, 0.5, 185, 0.5),
        field(0, 1, 165, 4, textOf(doc.footer1), QStringLiteral("@s120")),
        field(0, 5, 165, 4, textOf(doc.footer2), QStringLiteral("@s120")),
        text(79, 12, 10, 4, QStringLiteral("Stran:")),
        pageNumber(89, 12, 20, 4),
    }).inFont(small) : band(QStringLiteral("NOGA"), 14, {
        line(0, 0.5, 190, 0.5),
        field(0, 1, 165, 4, textOf(doc.footer1), QStringLiteral("@s120")),
        field(0, 5, 165, 4, textOf(doc.footer2), QStringLiteral("@s120")),
        text(160, 9, 12, 4, QStringLiteral("Stran:")),
        pageNumber(172, 9, 18, 4).right(),
    }).inFont(small);
    return l;
}

}  // namespace

// Prints the bands in the order they stand on paper. Each name passed to print must match a band
// named in invoiceLayout, so renaming one means changing both places.
PageModel layInvoice(const InvoiceDocument& doc, std::uint16_t copyNumber, PageStorage storage)
{
    // Declared before the writer, as is copy, so both are destroyed after it; the layout inside
    // the writer refers to them.
    Cursor cur;
    const QString copy = copyLine(copyNumber);
    ReportWriter writer(invoiceLayout(doc, copy, cur), storage);

    // Each empty band is 4 mm high, so a value of 3 moves the header down by 12 mm. Zero or a
    // negative value prints none.
    for (int i = 0; i < doc.emptyLines; ++i)
        writer.print(u"PRAZNA");
    // One header or the other. In the ordinary layout both are 31 high, so the partner's address
    // lands at the same height with either, as a window envelope would need.
    writer.print(doc.logoHeader ? u"GLAVALOGOTIP" : u"GLAVAIZPIS");
    writer.print(u"LEVOOKNO");
    writer.print(u"OPISPOZICIJ");
    // The loop counter is the Cursor field itself, which is how the items learn which line to
    // read. DETAIL1 prints under the same index, before the step to the next line.
    for (cur.line = 0; cur.line < doc.lines.size(); ++cur.line) {
        writer.print(u"DETAIL");
        if (doc.productLines)
            writer.print(u"DETAIL1");
    }
    // The loop leaves cur.line at size(), for instance 3 with three lines, and this puts it back
    // on the last one, 2. The test for an empty list keeps the unsigned size() - 1 from wrapping
    // round.
    if (!doc.lines.empty())
        cur.line = doc.lines.size() - 1;  // the bands below read no line
    writer.print(u"VSOTA1");
    // Prints one row for each VAT group and none for an empty list. Afterwards cur.group is past
    // the end, so no later band may read a group; the same holds for cur.link after its loop.
    for (cur.group = 0; cur.group < doc.amounts.groups.size(); ++cur.group)
        writer.print(u"DDVSKUPAJ");
    writer.print(doc.fiscal ? u"SKUPAJ:2" : u"SKUPAJ");
    for (cur.link = 0; cur.link < doc.links.size(); ++cur.link)
        writer.print(u"SEZNAMDOBAVNIC");
    if (!doc.servicePlace.isEmpty())
        writer.print(u"KRAJSTORITVE");
    // Only the fixed remark and the first remark decide whether the band prints. Remarks must be
    // filled from index 0: with text in remarks[1] alone the whole band is left out.
    if (!doc.remarks[0].isEmpty() || !doc.fixedRemark.isEmpty())
        writer.print(u"OPOMBEDOK");
    // The first note line decides for all six, so the notes too must start at index 0.
    if (!doc.noteLines[0].isEmpty())
        writer.print(u"ZAKLJUCEK1");
    // The closing notice of a credit note takes the place of the payment band, so payment texts,
    // purpose code and signatory are not printed with it.
    writer.print(doc.creditNoteClosing ? u"DOBROPIS" : u"PODATKIPLACILA");
    writer.finish();
    PageModel pages = writer.takePages();
    // Comes after the last band because the "n od m" text needs the total number of pages, which
    // is known only once everything is laid.
    pages.renumber(kPageMarker.toString(), kPageWord.toString());
    return pages;
}

// The sources stay unchanged; each page is copied and the copy adapted to the joined model.
PageModel joinedPages(const std::vector<PageModel>& documents)
{
    // The first document sets the paper size for the whole result. An empty list gives an A4 model
    // without pages.
    PageModel out(documents.empty() ? QSizeF(210, 297) : documents.front().paper());
    for (const PageModel& doc : documents) {
        // Page numbers start at 1, so the last one is included.
        for (int n = 1; n <= doc.pageCount(); ++n) {
            Page page = doc.page(n);
            // A text's font is an index into its own model's font table, and two models may list
            // their fonts differently. Index 2 in one document may be index 0 in the result, so it
            // is translated through the font itself; copying the number would print in the wrong
            // font.
            for (PageText& t : page.texts)
                t.font = out.fontIndex(doc.fonts()[t.font]);
            out.addPage() = std::move(page);
            out.finishPage();
        }
    }
    return out;
}

}  // namespace invoiceprint
