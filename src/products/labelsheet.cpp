/*
 * Turns products into shelf labels and lays them on A4 sheets through the report engine. The free
 * functions work out the sheet's measures, the start position and the text lines of one label;
 * labelOf combines those lines into a LabelContent. LabelSheet collects such contents in a row of
 * three places and prints one band whenever the row is full. The layout's items hold references
 * into that row, so filling, printing and clearing it must stay in this order, and finish() must
 * follow the last add().
 */
#include "products/labelsheet.h"

#include <algorithm>
#include <limits>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/record.h"

namespace products {

using namespace platform::report;
using platform::Decimal;
using platform::Picture;
using platform::data::Value;

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kA4Width = 210;

const QString kBand = QStringLiteral("Nalepke");

LabelSheetGeometry normalSheet()
{
    LabelSheetGeometry g;
    g.label = QSizeF(70, 36);
    g.across = 3;
    g.down = 8;
    // Three labels of 70 mm take the full 210 mm, so the left offset comes out as 0. Downwards, 3
    // + 8 x 36 = 291 mm stays within A4's 297 mm.
    g.origin = QPointF((kA4Width - 3 * 70) / 2, 3);
    return g;
}

LabelSheetGeometry smallSheet()
{
    LabelSheetGeometry g;
    // Inches become millimetres: a label is 69.85 x 25.4 mm. Three across take 209.55 mm, which
    // leaves 0.225 mm on either side.
    g.label = QSizeF(2.75 * kMillimetresPerInch, 1.0 * kMillimetresPerInch);
    g.across = 3;
    g.down = 11;
    // The sheet's printable width (8.271 inch) is a little wider than A4: the labels are
    // centred on the page instead, so that none runs over its edge.
    g.origin = QPointF((kA4Width - 3 * g.label.width()) / 2, 0.302 * kMillimetresPerInch);
    return g;
}

// The name over two lines of at most `width` characters, broken at a blank where one
// lies in the second half of the first line.
std::pair<QString, QString> nameLines(const QString& name, int width)
{
    const QString text = platform::clipped(name).trimmed();
    if (text.size() <= width)
        return {text, {}};
    // The search runs backwards from index `width`, so a blank right behind a full first line
    // still counts. With width 34, a blank at 20 cuts there; one at 10, or none at all (-1), is
    // below 17 and the name is cut hard at 34. What does not fit in the second line is dropped.
    int cut = int(text.lastIndexOf(u' ', width));
    if (cut < width / 2)
        cut = width;
    return {platform::clipped(text.left(cut)), text.mid(cut).trimmed().left(width)};
}

QString firstNameLine(const QString& name) { return nameLines(name, 34).first; }
QString secondNameLine(const QString& name) { return nameLines(name, 34).second; }

// The bar code's data: the code line without Code 39's start and stop characters,
// which the bar-code library adds itself.
QString barcodeData(const QString& codeLine)
{
    // Only a pair of asterisks is removed: "*383*" gives "383" and "**" gives an empty text, while
    // a lone "*" stays because of the size test.
    QString data = codeLine;
    if (data.startsWith(u'*') && data.endsWith(u'*') && data.size() >= 2)
        data = data.mid(1, data.size() - 2);
    return data;
}

}  // namespace

const LabelSheetGeometry& labelSheetGeometry(LabelSheetKind kind)
{
    // Both geometries are built once and returned by reference, so callers may keep the reference.
    static const LabelSheetGeometry normal = normalSheet();
    static const LabelSheetGeometry small = smallSheet();
    return kind == LabelSheetKind::Small ? small : normal;
}

int clampedRow(LabelSheetKind kind, int row) { return std::clamp(row, 1, labelSheetGeometry(kind).down); }

int clampedColumn(LabelSheetKind kind, int column) { return std::clamp(column, 1, labelSheetGeometry(kind).across); }

LabelStart clampedStart(LabelSheetKind kind, int row, int column)
{
    return {clampedRow(kind, row), clampedColumn(kind, column)};
}

int skippedLabels(LabelSheetKind kind, LabelStart start)
{
    // Clamping first keeps the result between 0 and one less than a full sheet. Row 2, column 3
    // gives 1 x 3 + 2 = 5 skipped places.
    const LabelStart s = clampedStart(kind, start.row, start.column);
    return (s.row - 1) * labelSheetGeometry(kind).across + (s.column - 1);
}

bool moreThanOneSheet(LabelSheetKind kind, std::int64_t count, LabelStart start)
{
    // Passing LabelBlanks picks the other overload, so both ways of giving a start share one
    // comparison.
    return moreThanOneSheet(kind, count, LabelBlanks{skippedLabels(kind, start)});
}

LabelBlanks enteredBlanks(LabelSheetKind kind, int row, int column)
{
    // Widened to 64 bits before subtracting and multiplying, so extreme entries cannot overflow;
    // the result is then brought back into int's range. Row 10, column 1 gives 27, more than a
    // normal sheet holds, and is kept.
    const std::int64_t blanks = (std::int64_t(row) - 1) * labelSheetGeometry(kind).across + (std::int64_t(column) - 1);
    return {int(std::clamp<std::int64_t>(blanks, 0, std::numeric_limits<int>::max()))};
}

bool moreThanOneSheet(LabelSheetKind kind, std::int64_t count, LabelBlanks blanks)
{
    // With 5 blanks on a normal sheet 19 places remain: 19 labels fit, 20 need a second sheet.
    // Once the blanks fill the sheet, any positive count needs more than one.
    return count > std::int64_t(labelSheetGeometry(kind).perSheet()) - blanks.count;
}

bool code39Carries(QStringView text)
{
    static const QString kSigns = QStringLiteral("-.$/+% ");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Compares plain ranges instead of asking whether the character is a letter, which would
        // let Č through. The asterisk is refused too, so start and stop characters must be removed
        // beforehand. An empty text passes.
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || kSigns.contains(c)))
            return false;
    }
    return true;
}

QString labelCodeLine(const QString& ean, bool supplierMode)
{
    // "123456789" becomes "12  345  6789". Characters after the ninth are left out, and a shorter
    // code just leaves its later groups short or empty.
    if (supplierMode)
        return ean.mid(0, 2) + QStringLiteral("  ") + ean.mid(2, 3) + QStringLiteral("  ") + ean.mid(5, 4);
    return u'*' + platform::clipped(ean) + u'*';
}

QString labelPriceLine(const Decimal& priceWithVat, bool withoutPrice)
{
    if (withoutPrice)
        return {};
    static const Picture price = Picture::parse(u"@N_8`2B");
    return price.format(priceWithVat).trimmed() + QStringLiteral(" €");
}

QString labelDiscountLine(const Decimal& priceWithVat, const Decimal& percent, bool withoutPrice)
{
    if (withoutPrice || percent.isZero())
        return {};
    static const Picture percentPicture = Picture::parse(u"@N5`1~%~");
    static const Picture discounted = Picture::parse(u"@N9`2B");
    // The percentage is taken off the price with VAT: 3 % off 10 gives (1 - 0.03) x 10 = 9.70.
    const Decimal net = (Decimal(1) - percent / Decimal(100)) * priceWithVat;
    return QStringLiteral("gotovina -") + percentPicture.format(percent) + discounted.format(net) +
           QStringLiteral(" €");
}

LabelContent labelOf(const platform::data::Record& product, const QString& unitName, const LabelOptions& options)
{
    LabelContent label;
    label.name = platform::clipped(product.text(u"NAZIV"));
    label.code = labelCodeLine(product.text(u"EAN"), options.supplierMode);
    // The data is tested without its asterisks, since they would fail code39Carries. Emptiness
    // needs its own test because code39Carries accepts an empty text. When this is false on a
    // normal sheet, layout() shows the code as text instead.
    label.barcode = options.sheet == LabelSheetKind::Normal && !options.supplierMode &&
                    !barcodeData(label.code).isEmpty() && code39Carries(barcodeData(label.code));
    label.unit = platform::clipped(unitName);
    const Decimal price = product.decimal(u"CENAZDDV");
    label.price = labelPriceLine(price, options.withoutPrice);
    // The small sheet's layout has no item for the discount, so the line is left empty there.
    if (options.sheet == LabelSheetKind::Normal)
        label.discount = labelDiscountLine(price, options.discount, options.withoutPrice);
    return label;
}

// --- the sheet ---------------------------------------------------------------------

ReportLayout LabelSheet::layout(LabelSheetKind kind, const Row& row)
{
    const LabelSheetGeometry& g = labelSheetGeometry(kind);
    const double w = g.label.width();
    const double inner = w - 4;  // 2 mm on either side
    const ReportFont priceFont{.points = 12, .bold = true};
    const ReportFont smallFont{.points = 7};

    ReportLayout l;
    l.page = PageSetup::a4(PageOrientation::Portrait, QMarginsF(0, 0, 0, 0));
    // The body is exactly as high as `down` bands, so one page takes 8 rows on the normal sheet
    // and 11 on the small one.
    l.page.body = QRectF(g.origin, QSizeF(g.across * w, g.down * g.label.height()));
    l.font = ReportFont{.points = 8};

    std::vector<ReportItem> items;
    for (int slot = 0; slot < g.across; ++slot) {
        // A reference into the caller's row, not a copy: the closures below read the slot when the
        // band is printed. The row must therefore outlive the report and stay at the same address.
        const Slot& s = row[std::size_t(slot)];
        const double x = slot * w + 2;
        // These helpers take a pointer to a LabelContent member and return a closure for one slot,
        // so one helper serves several lines of the label.
        auto shown = [&s](QString LabelContent::*line) {
            return [&s, line] { return s.used && !(s.label.*line).isEmpty(); };
        };
        auto valueOf = [&s](QString LabelContent::*line) {
            return [&s, line] { return Value(s.label.*line); };
        };
        auto nameLine = [&s](bool second) {
            return [&s, second] { return Value(second ? secondNameLine(s.label.name) : firstNameLine(s.label.name)); };
        };
        auto secondLineShown = [&s] { return s.used && !secondNameLine(s.label.name).isEmpty(); };
        if (kind == LabelSheetKind::Normal) {
            items.push_back(field(x, 1.5, inner, 4, nameLine(false)).when(shown(&LabelContent::name)));
            items.push_back(field(x, 5.5, inner, 4, nameLine(true)).when(secondLineShown));
            // Shares its area with the text item that follows. Their conditions on s.label.barcode
            // exclude each other, so a label never shows both; keep them opposite when changing
            // either.
            items.push_back(barcode(x, 10, inner, 10.5, BarcodeType::Code39,
                                    [&s] { return Value(barcodeData(s.label.code)); })
                                .withModule(0.33)
                                .centred()
                                .when([&s] { return s.used && s.label.barcode; }));
            items.push_back(field(x, 12, inner, 6, valueOf(&LabelContent::code))
                                .centred()
                                .inFont(ReportFont{.points = 11})
                                .when([&s] { return s.used && !s.label.barcode && !s.label.code.isEmpty(); }));
            items.push_back(field(x, 21, inner, 4, valueOf(&LabelContent::unit))
                                .inFont(smallFont)
                                .when(shown(&LabelContent::unit)));
            items.push_back(field(x, 25, inner, 6, valueOf(&LabelContent::price))
                                .inFont(priceFont)
                                .when(shown(&LabelContent::price)));
            items.push_back(field(x, 31, inner, 4, valueOf(&LabelContent::discount))
                                .when(shown(&LabelContent::discount)));
        } else {
            // Heights are measured from the band's top. The last item here ends at 23 mm of the
            // 25.4 mm label; on the normal sheet it ends at 35 of 36 mm.
            items.push_back(field(x, 1, inner, 4.5, valueOf(&LabelContent::code))
                                .inFont(ReportFont{.points = 9, .bold = true})
                                .when(shown(&LabelContent::code)));
            items.push_back(field(x, 5.5, inner, 3.5, nameLine(false)).when(shown(&LabelContent::name)));
            items.push_back(field(x, 9, inner, 3.5, nameLine(true)).when(secondLineShown));
            items.push_back(field(x, 12.8, inner, 4, valueOf(&LabelContent::unit))
                                .inFont(smallFont)
                                .when(shown(&LabelContent::unit)));
            items.push_back(field(x, 17, inner, 6, valueOf(&LabelContent::price))
                                .inFont(priceFont)
                                .when(shown(&LabelContent::price)));
        }
    }
    l.details = {band(kBand, g.label.height(), std::move(items))};
    return l;
}

LabelSheet::LabelSheet(ReportControl& control, LabelSheetKind kind, LabelStart start)
    : LabelSheet(control, kind, LabelBlanks{skippedLabels(kind, start)})
{
}

LabelSheet::LabelSheet(ReportControl& control, LabelSheetKind kind, LabelBlanks blanks)
    : control_(control), kind_(kind), blanks_(std::max(blanks.count, 0))
{
    // Binds the layout to this object's own row_, which is why the class cannot be copied. The
    // writer belongs to the control; only its address is kept.
    writer_ = &control_.begin(layout(kind_, row_));
}

bool LabelSheet::add(const LabelContent& label, std::int64_t count)
{
    // Leaves before the blanks are placed, so a product with count 0 does not use up the start
    // position.
    if (count <= 0)
        return !control_.cancelled();
    // labels_ counts real labels, not blanks, so it is still 0 until the first one is placed. The
    // blanks go through place() like labels and may fill whole rows or run onto another sheet.
    if (labels_ == 0) {
        for (int skipped = blanks_; skipped > 0; --skipped)
            place(nullptr);
    }
    for (std::int64_t n = 0; n < count; ++n) {
        // Asked before each copy, so a large count stops soon after a cancel; labels_ then holds
        // the number really placed.
        if (control_.cancelled())
            return false;
        place(&label);
        ++labels_;
    }
    return !control_.cancelled();
}

void LabelSheet::finish()
{
    // Only a row begun but not full is still waiting. A full one was printed by place(), and
    // printing again would add an empty band.
    if (filled_ > 0)
        flushRow();
    writer_->finish();
}

void LabelSheet::place(const LabelContent* label)
{
    // filled_ is always below `across` here, because the row is flushed and the count reset as
    // soon as it is full.
    Slot& slot = row_[std::size_t(filled_)];
    slot.used = label != nullptr;
    slot.label = label ? *label : LabelContent();
    if (++filled_ == labelSheetGeometry(kind_).across)
        flushRow();
}

void LabelSheet::flushRow()
{
    for (int s = filled_; s < int(row_.size()); ++s)
        row_[std::size_t(s)] = Slot();
    writer_->print(kBand);
    // Cleared only after the band was printed, since its items read these slots. Assigning in
    // place keeps the addresses the layout refers to.
    row_ = Row();
    filled_ = 0;
}

}  // namespace products
