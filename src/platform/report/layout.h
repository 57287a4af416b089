#pragma once
// The declaration of a report's layout: the sheet, the bands and their items,
// all in millimetres. A report is a layout plus the code that reads its data
// and prints its detail bands through ReportWriter (writer.h).
//
//     ReportLayout l;
//     l.page = PageSetup::a4();
//     l.pageHeader = band("Glava", 22, {
//         field(0, 0, 80, 5, [&] { return firmName; }, "@s40"),
//         text(150, 0, 14, 5, "Stran:"), pageNumber(164, 0, 26, 5),
//         line(0, 20, 190, 20)});
//     l.details = {band("Vrstica", 5, {
//         field(0, 0, 12, 5, fieldOf(rec, "SIFRA"), "@n3B").right(),
//         field(15, 0, 60, 5, fieldOf(rec, "IME"))})};
//     l.groups = {group("Skupina", fieldOf(rec, "SKUPINA"))
//                     .withFooter(band("Vsota", 6, {lastValue(0, 0, 20, 5, fieldOf(rec, "SKUPINA")),
//                                                   total(120, 0, 30, 5, fieldOf(rec, "ZNESEK"), "@n15`2").right()}))};
//
// Item places are relative to their band's top left corner. Values are read when
// the band prints (a field shows the value at that moment, a total adds it on every
// detail band that feeds it). Totals are exact decimals.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "platform/data/record.h"
#include "platform/report/pagemodel.h"

namespace platform::report {

// A value read when its band prints: a field of a record buffer, a local, a global.
using ItemValue = std::function<data::Value()>;

// The field of a record buffer ("IME", "SFPRODAJ:IME") as it is when the band prints;
// the buffer must outlive the report's bands.
ItemValue fieldOf(const data::Record& record, QString name);

// A value fixed when the band is declared.
inline ItemValue constantValue(data::Value value)
{
    return [value = std::move(value)] { return value; };
}

// The text of the page-number marker, rewritten as "n od m" when the report ends.
inline constexpr QStringView kPageMarker = u"StevilkaStrani";
inline constexpr QStringView kPageWord = u"od";
// The text of a page number without the number of pages, rewritten as "n".
inline constexpr QStringView kPlainPageMarker = u"PageNumber##";

enum class ItemKind : std::uint8_t { Text, Field, Total, Line, Box, Image, Barcode };
enum class TotalKind : std::uint8_t {
    Sum,    // the sum of the value
    Count,  // how many detail bands fed it
    Last,   // the value at the last detail band that fed it: a group footer shows its
            // group's values with it (the footer prints when the next group's first
            // record is already in the buffer)
};
// When a total starts again from zero.
enum class TotalReset : std::uint8_t {
    ByPlace,  // a group header or footer: with its group; page header or footer: every page; elsewhere: never
    Page,     // at the end of every page
    Never,    // runs over the whole report
};

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF place;    // mm from the band's top left; a line runs from topLeft() to bottomRight()
    QString text;    // Text: the constant text; Image: the picture's file when no value is given
    ItemValue value; // Field, Barcode: the value shown; Total: the value added; Image: the file name
    QString picture; // display picture of a Field or Total ("@n12`2", "@D06.B"); empty: plain text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<ReportFont> font;  // empty: the band's font
    double pen = 0.2;                // Line, Box: width in mm
    bool filled = false;             // Box: filled black
    BarcodeType barcode = BarcodeType::Code39;
    double module = 0;               // Barcode: the narrowest bar at most so wide (mm); 0: stretched over the place
    TotalKind total = TotalKind::Sum;
    TotalReset reset = TotalReset::ByPlace;
    QStringList tally;               // Total: detail bands that feed it; empty: every detail band
    std::function<bool()> shownWhen; // empty: always shown

    // Chained on the makers below.
    ReportItem&& aligned(Qt::Alignment a) && { alignment = a; return std::move(*this); }
    ReportItem&& right() && { alignment = Qt::AlignRight | Qt::AlignVCenter; return std::move(*this); }
    ReportItem&& centred() && { alignment = Qt::AlignHCenter | Qt::AlignVCenter; return std::move(*this); }
    ReportItem&& inFont(ReportFont f) && { font = std::move(f); return std::move(*this); }
    ReportItem&& withPen(double mm) && { pen = mm; return std::move(*this); }
    ReportItem&& asFilled() && { filled = true; return std::move(*this); }
    ReportItem&& resetOn(TotalReset r) && { reset = r; return std::move(*this); }
    ReportItem&& tallying(QStringList detailBands) && { tally = std::move(detailBands); return std::move(*this); }
    ReportItem&& when(std::function<bool()> shown) && { shownWhen = std::move(shown); return std::move(*this); }
    ReportItem&& withModule(double mm) && { module = mm; return std::move(*this); }
};

// A constant text.
ReportItem text(double x, double y, double width, double height, QString text);
// A value through a display picture.
ReportItem field(double x, double y, double width, double height, ItemValue value, QString picture = {});
// The sum of a value over the detail bands that feed it.
ReportItem total(double x, double y, double width, double height, ItemValue value, QString picture = {});
// How many detail bands fed it.
ReportItem count(double x, double y, double width, double height, QString picture = {});
// The value as it was at the last detail band that fed it.
ReportItem lastValue(double x, double y, double width, double height, ItemValue value, QString picture = {});
// The page-number marker "StevilkaStrani", printed as "n od m".
ReportItem pageNumber(double x, double y, double width, double height);
// The page's number alone ("PageNumber##", printed as "n").
ReportItem plainPageNumber(double x, double y, double width, double height);
ReportItem line(double x1, double y1, double x2, double y2);
ReportItem box(double x, double y, double width, double height);
// A picture file (logo, signature), scaled into the place with its proportions kept;
// a name from the settings ("C:\SLIKE\LOGO.BMP") is mapped to this system's path. A
// file that cannot be read prints nothing.
ReportItem image(double x, double y, double width, double height, QString file);
ReportItem image(double x, double y, double width, double height, ItemValue file);
// A bar code with its digits below, drawn by the bar-code library; data the
// symbology refuses prints nothing. It fills its place unless withModule() limits the
// width of its bars (then aligned in the place as the item says).
ReportItem barcode(double x, double y, double width, double height, BarcodeType type, ItemValue data);

struct Band {
    QString name;
    double height = 0;  // mm
    std::vector<ReportItem> items;
    std::optional<ReportFont> font;  // empty: the report's font
    bool hidden = false;             // prints nothing; its values still feed totals and breaks
    bool pageBefore = false;         // starts on a new page
    bool pageAfter = false;          // the next band starts on a new page

    Band&& inFont(ReportFont f) && { font = std::move(f); return std::move(*this); }
    Band&& asHidden() && { hidden = true; return std::move(*this); }
    Band&& newPageBefore() && { pageBefore = true; return std::move(*this); }
    Band&& newPageAfter() && { pageAfter = true; return std::move(*this); }
};

Band band(QString name, double height, std::vector<ReportItem> items);

// A group of consecutive detail bands with an equal break value: its header prints
// before the first of them, its footer after the last.
struct GroupBreak {
    QString name;
    ItemValue on;
    std::optional<Band> header;
    std::optional<Band> footer;

    GroupBreak&& withHeader(Band b) && { header = std::move(b); return std::move(*this); }
    GroupBreak&& withFooter(Band b) && { footer = std::move(b); return std::move(*this); }
};

GroupBreak group(QString name, ItemValue on);

struct PageSetup {
    QSizeF paper{210, 297};  // mm, the sheet upright (A4)
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};  // mm
    // Forms printed onto fixed places of a sheet (window envelopes, preprinted
    // forms) place their bands themselves, in mm from the sheet's top left corner;
    // each one given replaces the flow from the margins.
    std::optional<QPointF> header;  // the page header's top left
    std::optional<QRectF> body;     // where the other bands flow
    std::optional<QPointF> footer;  // the page footer's top left

    // The sheet as printed.
    QSizeF sheet() const { return landscape ? paper.transposed() : paper; }

    static PageSetup a4(PageOrientation orientation = PageOrientation::Portrait, QMarginsF margins = {10, 10, 10, 10});
};

struct ReportLayout {
    // The report's title as it prints it ("Promet za partnerja 1 - ..."): the preview's
    // title and the name "Shrani kot PDF" proposes, where the report names none before
    // its pass (ReportProcedure::title).
    QString title;
    PageSetup page;
    ReportFont font;
    // At the top and bottom of every page (by default within the margins).
    std::optional<Band> pageHeader;
    std::optional<Band> pageFooter;
    std::vector<GroupBreak> groups;  // outermost first
    std::vector<Band> details;       // printed by name, record by record
    std::vector<Band> closing;       // printed once at the end, after the last group footers
};

}  // namespace platform::report
