#pragma once
// The pages of a finished report: every item with its place in millimetres from
// the sheet's top left corner. The preview, the printer, the PDF writer and the
// tests all read this one model.

#include <cstdint>
#include <memory>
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

    friend bool operator==(const PageText&, const PageText&) = default;
};

struct PageLine {
    QPointF from, to;  // mm
    double pen = 0.2;  // line width, mm

    friend bool operator==(const PageLine&, const PageLine&) = default;
};

struct PageBox {
    QRectF place;       // mm
    double pen = 0.2;   // frame width, mm; 0: no frame
    bool filled = false;  // filled black (a shaded field of a form)

    friend bool operator==(const PageBox&, const PageBox&) = default;
};

struct PageImage {
    QRectF place;   // mm; the image is scaled into it
    QString file;   // where it came from
    QImage image;   // shared between the pages that show it

    friend bool operator==(const PageImage&, const PageImage&) = default;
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

        friend bool operator==(const Text&, const Text&) = default;
    };
    std::vector<Text> texts;  // human-readable digits under the bars
    QString error;            // why nothing is drawn (data the symbology refuses)

    friend bool operator==(const PageBarcode&, const PageBarcode&) = default;
};

struct Page {
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
    std::vector<PageBox> boxes;
    std::vector<PageImage> images;
    std::vector<PageBarcode> barcodes;

    friend bool operator==(const Page&, const Page&) = default;
};

// A text with its page, for tests and searches.
struct PlacedText {
    int page = 0;  // 1-based
    QRectF place;
    QString text;
};

class PageSpool;

// The pages of a report. A model that keeps its pages holds them all in memory (the
// preview pages back and forth through them). A spooled model (spooled() below) is
// for output that reads its pages once, in order (a printer, a PDF file): each
// finished page goes into a temporary file of the model's own and is read back when
// asked for, so its memory does not grow with the number of pages.
class PageModel {
public:
    PageModel() = default;
    explicit PageModel(QSizeF paper) : paper_(paper) {}
    static PageModel spooled(QSizeF paper);

    // The sheet in mm, as printed (a landscape page is wider than high).
    QSizeF paper() const { return paper_; }
    bool landscape() const { return paper_.width() > paper_.height(); }

    bool isSpooled() const { return spooling_; }
    // The size of the temporary file of the spooled pages.
    qint64 spooledBytes() const;
    int pageCount() const { return spooledPages_ + int(pages_.size()); }
    bool isEmpty() const { return pageCount() == 0; }
    // The page (1-based). A spooled page is read back into the model's one page slot:
    // the reference holds until the next call of page() on this model, and a model is
    // read by one thread at a time.
    const Page& page(int number) const;

    // Building the pages (the report writer): a new page at the end, the page being
    // filled, and the end of filling it (a spooled model then writes it out and lets
    // it go; should the temporary file fail, the pages stay in memory).
    Page& addPage() { return pages_.emplace_back(); }
    Page& lastPage() { return pages_.back(); }
    void finishPage();
    void clear();

    const std::vector<ReportFont>& fonts() const { return fonts_; }
    // The index of the font, added on first use.
    std::uint16_t fontIndex(const ReportFont& font);

    // The second pass: every text that reads `marker` becomes "n <word> m" with its
    // page's number and the number of pages ("1 od 3"); without a word, the page's
    // number alone. Spooled pages get it as they are read back.
    void renumber(const QString& marker = QStringLiteral("StevilkaStrani"), const QString& word = QStringLiteral("od"));

    // Every text of every page, in page order and in the order printed.
    std::vector<PlacedText> texts() const;
    // The texts of one page (1-based), in the order printed.
    QStringList textsOf(int page) const;
    // The first text that reads `text` (surrounding blanks ignored), or nothing.
    std::optional<PlacedText> find(const QString& text) const;

private:
    struct Renumbering {
        QString marker, word;
        int pages = 0;
    };

    QSizeF paper_{210, 297};
    std::vector<ReportFont> fonts_;
    // Every page; in a spooled model the pages not (yet) written out, after those that are.
    std::vector<Page> pages_;
    bool spooling_ = false;
    bool spoolFailed_ = false;          // the pages from here on stay in memory
    std::shared_ptr<PageSpool> spool_;  // shared by the copies of the model
    int spooledPages_ = 0;              // the first pages, in spool_
    std::vector<Renumbering> renumberings_;  // applied to spooled pages as they are read
    mutable std::shared_ptr<Page> readBack_;  // the spooled page last read
    mutable int readBackNumber_ = 0;
};

}  // namespace platform::report
