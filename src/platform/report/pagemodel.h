#pragma once
// The pages of a finished report: every item with its place in millimetres from
// the sheet's top left corner. The preview, the printer, the PDF writer and the
// tests all read this one model.

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace platform::report {

enum class PageOrientation : std::uint8_t { Portrait, Landscape };

// A font of the report's texts. The layouts of the old program name "Arial CE";
// here every font is the metric-compatible "Liberation Sans" unless a layout names
// another family.
struct ReportFont {
    QString family = QStringLiteral("Liberation Sans");
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

struct PageText {
    QRectF place;            // mm
    QString text;            // as printed (after the picture)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::uint16_t font = 0;  // index into PageModel::fonts()
};

struct PageLine {
    QPointF from, to;  // mm
    double pen = 0.2;  // line width, mm
};

struct PageBox {
    QRectF place;       // mm
    double pen = 0.2;   // frame width, mm; 0: no frame
    bool filled = false;  // filled black (a shaded field of a form)
};

struct PageImage {
    QRectF place;   // mm; the image is scaled into it
    QString file;   // where it came from
    QImage image;   // shared between the pages that show it
};

enum class BarcodeType : std::uint8_t { Code39, Ean13 };

struct PageBarcode {
    QRectF place;  // mm
    BarcodeType type = BarcodeType::Code39;
    QString data;
    std::vector<QRectF> bars;  // mm from the sheet's top left
    struct Text {
        QPointF baseline;  // mm: the point of the baseline that `alignment` names
        Qt::Alignment alignment = Qt::AlignHCenter;  // centre, left end or right end
        double height = 0; // mm: the font's size
        QString text;
    };
    std::vector<Text> texts;  // human-readable digits under the bars
    QString error;            // why nothing is drawn (data the symbology refuses)
};

struct Page {
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
    std::vector<PageBox> boxes;
    std::vector<PageImage> images;
    std::vector<PageBarcode> barcodes;
};

// A text with its page, for tests and searches.
struct PlacedText {
    int page = 0;  // 1-based
    QRectF place;
    QString text;
};

class PageModel {
public:
    PageModel() = default;
    explicit PageModel(QSizeF paper) : paper_(paper) {}

    // The sheet in mm, as printed (a landscape page is wider than high).
    QSizeF paper() const { return paper_; }
    bool landscape() const { return paper_.width() > paper_.height(); }

    const std::vector<Page>& pages() const { return pages_; }
    int pageCount() const { return int(pages_.size()); }
    bool isEmpty() const { return pages_.empty(); }
    const Page& page(int number) const { return pages_[std::size_t(number - 1)]; }  // 1-based

    Page& addPage() { return pages_.emplace_back(); }
    Page& lastPage() { return pages_.back(); }
    void clear() { pages_.clear(); }

    const std::vector<ReportFont>& fonts() const { return fonts_; }
    // The index of the font, added on first use.
    std::uint16_t fontIndex(const ReportFont& font);

    // The second pass: every text that reads `marker` becomes "n <word> m" with its
    // page's number and the number of pages ("1 od 3"); without a word, the page's
    // number alone.
    void renumber(const QString& marker = QStringLiteral("StevilkaStrani"), const QString& word = QStringLiteral("od"));

    // Every text of every page, in page order and in the order printed.
    std::vector<PlacedText> texts() const;
    // The texts of one page (1-based), in the order printed.
    QStringList textsOf(int page) const;
    // The first text that reads `text` (surrounding blanks ignored), or nothing.
    std::optional<PlacedText> find(const QString& text) const;

private:
    QSizeF paper_{210, 297};
    std::vector<ReportFont> fonts_;
    std::vector<Page> pages_;
};

}  // namespace platform::report
