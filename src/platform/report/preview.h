#pragma once
// The preview of a finished report: paging, zoom, printing and saving as PDF.
// PreviewController is the headless half that tests drive; PreviewWindow shows it.
//
// Printing asks for the printer through the message service (its dialog is
// titled "Select Printer" unless the report says otherwise) and prints with a
// printer of its own: the choice is the job's, the next print or report starts
// again from the report's settings, and the system's default printer is never
// changed.

#include <functional>
#include <optional>

#include <QDialog>
#include <QPointer>
#include <QSizeF>

#include "platform/config/settings.h"
#include "platform/report/pagemodel.h"
#include "platform/ui/windowcontext.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace platform::report {

// The title of the report library's notices: an empty and a cancelled report.
inline constexpr QStringView kNoticeTitle = u"Please note...";
// The title of an output that failed (a PDF file that cannot be written, a printer that
// refused the pages): the program's own, as its other messages.
inline constexpr QStringView kFailureTitle = u" OPOZORILO";

// How the preview first fits the page into its window.
enum class PreviewZoom : std::uint8_t { WholePage, PageWidth };

struct PreviewOptions {
    QString procedure;     // the report's name: the window's title and the print job's
    QString printerTitle = QStringLiteral("Select Printer");
    int copies = 1;        // proposed in the printer dialog
    PreviewZoom startZoom = PreviewZoom::WholePage;
    // When set, printing from the preview hands the pages here instead of asking for a
    // printer (a print that goes into a file of its own); true when they were output.
    std::function<bool(const PageModel& pages, QWidget* parent)> output;
    QString title;         // what the window says ("Račun 1-1-2026"); empty: `procedure`
    QString documentName;  // the proposed PDF file's name without ".pdf"; empty: the title
    QString pdfFolder;     // where "Shrani kot PDF" starts; empty: the folder of PDF prints
    // Told the file "Shrani kot PDF" wrote, once it is complete.
    std::function<void(const QString& file)> saved;
    // Where the window keeps its place and size, in the section named by the first 30
    // characters of `procedure`; none: it opens at its default size and keeps nothing.
    std::optional<Settings> settings;

    // The window's title and the proposed PDF file name ("Račun 1-1-2026.pdf", no
    // character a file name cannot hold).
    QString windowTitle() const;
    QString pdfFileName() const;
};

// Where "Shrani kot PDF" starts in a preview that names no folder of its own: the
// program's folder of PDF prints, which the program sets up once. The source is asked at
// each save, as the settings may have changed the folder since. Without a source (or
// when it answers nothing) the file dialog starts where it will.
void setPdfPrintsFolder(std::function<QString()> source);

// Holds its own copy of the pages (their texts and images are shared, not
// duplicated): the preview window outlives the report run that made them.
class PreviewController {
public:
    enum class Fit : std::uint8_t { None, Page, Width };
    static constexpr double kMinZoom = 25;
    static constexpr double kMaxZoom = 400;

    PreviewController(PageModel pages, PreviewOptions options);

    const PageModel& pages() const { return pages_; }
    const PreviewOptions& options() const { return options_; }

    int page() const { return page_; }  // 1-based
    int pageCount() const { return pages_.pageCount(); }
    // Each moves within the pages; false when it did not move.
    bool first() { return goTo(1); }
    bool previous() { return goTo(page_ - 1); }
    bool next() { return goTo(page_ + 1); }
    bool last() { return goTo(pageCount()); }
    bool goTo(int page);

    // Zoom in percent of the real size, or fitted to the viewport.
    double zoom() const { return zoom_; }
    Fit fit() const { return fit_; }
    void setZoom(double percent);  // held within kMinZoom..kMaxZoom; ends fitting
    void setFit(Fit fit);
    void zoomIn();                 // the next of the usual steps
    void zoomOut();
    // The resolution at which to draw the page for a viewport (pixels) on a screen
    // of `screenDpi`.
    double dpiFor(QSizeF viewport, double screenDpi) const;

    // Asks for a printer and prints; true when the pages were printed. A failure is
    // shown under kFailureTitle. Printing into a file proposes the file "Shrani kot PDF"
    // proposes.
    bool print(QWidget* parent = nullptr);
    // Asks for a file name and writes the pages as PDF; true when written.
    bool saveAsPdf(QWidget* parent = nullptr);

    // The preview's result when it closes: completed once the pages were printed or
    // saved, cancelled otherwise.
    ui::Response result() const { return done_ ? ui::Response::Completed : ui::Response::Cancelled; }

private:
    QString pdfFolder() const;  // where a PDF of the pages is proposed

    PageModel pages_;
    PreviewOptions options_;
    int page_ = 1;
    double zoom_ = 100;
    Fit fit_ = Fit::Page;
    bool done_ = false;
};

class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    PreviewWindow(PageModel pages, PreviewOptions options, QWidget* parent = nullptr);

    PreviewController& controller() { return controller_; }
    ui::Response result() const { return controller_.result(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    PreviewController controller_;
    QScrollArea* scroll_;
    QLabel* page_;
    QSpinBox* pageNumber_;
    QLabel* pageCount_;
    QComboBox* zoom_;
};

}  // namespace platform::report
