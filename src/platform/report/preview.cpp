/*
 * Lets the user page through a finished report, zoom it, print it and write it as PDF.
 * PreviewController holds the state: the pages, the current page, the zoom or fit, and whether an
 * output succeeded. PreviewWindow turns buttons, keys and tool bar inputs into calls on the
 * controller, then redraws through refresh(), which reads page and zoom back from it. Printing and
 * saving ask the user through the message service, and both propose the same folder and file name.
 */
#include "platform/report/preview.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/report/render.h"
#include "platform/services/messages.h"
#include "platform/services/printermodule.h"
#include "platform/ui/placement.h"

namespace platform::report {

namespace {

// Must stay in ascending order, as zoomIn() and zoomOut() search it by bisection. Its ends equal
// kMinZoom and kMaxZoom, and the window's zoom list is filled from it.
constexpr std::array kZoomSteps{25.0, 50.0, 75.0, 100.0, 125.0, 150.0, 200.0, 300.0, 400.0};
constexpr qsizetype kPreviewSectionLength = 30;

void showFailure(const QString& reason, QWidget* parent)
{
    showMessage(kFailureTitle.toString(), u'|' + reason + u'|', MessageIcon::Warning,
                {QStringLiteral("OK")}, 1, parent);
}

// The static inside the function is built at the first call, so the source can be set at any point
// of the program's start. It is empty until then, which pdfFolder() tests.
std::function<QString()>& pdfPrintsFolder()
{
    static std::function<QString()> source;
    return source;
}

}  // namespace

void setPdfPrintsFolder(std::function<QString()> source)
{
    pdfPrintsFolder() = std::move(source);
}

PreviewController::PreviewController(PageModel pages, PreviewOptions options)
    : pages_(std::move(pages)),
      options_(std::move(options)),
      fit_(options_.startZoom == PreviewZoom::PageWidth ? Fit::Width : Fit::Page)
{
}

bool PreviewController::goTo(int page)
{
    // The current page is refused too, so callers redraw only after a real move. With no pages
    // every number is refused and page_ stays 1.
    if (page < 1 || page > pageCount() || page == page_)
        return false;
    page_ = page;
    return true;
}

void PreviewController::setZoom(double percent)
{
    // Choosing a percent ends fitting, otherwise dpiFor() would go on ignoring zoom_.
    zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    fit_ = Fit::None;
}

// Leaves zoom_ as it was: after 100 % and a fit, zoomIn() goes to 125 %, whatever size the fitted
// page had.
void PreviewController::setFit(Fit fit) { fit_ = fit; }

void PreviewController::zoomIn()
{
    // Finds the first step strictly above the zoom: 100 and 110 both give 125. At 400 there is
    // none, and the zoom stays at kMaxZoom.
    const auto step = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom_);
    setZoom(step == kZoomSteps.end() ? kMaxZoom : *step);
}

void PreviewController::zoomOut()
{
    // Finds the first step not below the zoom and takes the one before it: 100 gives 75, 110 gives
    // 100. At 25 nothing lies before it, and the zoom stays at kMinZoom.
    const auto step = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom_);
    setZoom(step == kZoomSteps.begin() ? kMinZoom : *(step - 1));
}

double PreviewController::dpiFor(QSizeF viewport, double screenDpi) const
{
    // Pixels divided by inches give the resolution. An A4 sheet is about 8.27 by 11.69 inches, so
    // a viewport of 827 by 935 pixels gives 100 by width and 80 by height; a whole page takes the
    // smaller, 80, so that both sides fit.
    const QSizeF sheet = pages_.paper() / kMillimetresPerInch;  // inches
    switch (fit_) {
    case Fit::Page: return std::min(viewport.width() / sheet.width(), viewport.height() / sheet.height());
    case Fit::Width: return viewport.width() / sheet.width();
    case Fit::None: break;
    }
    // 150 % on a 96 dpi screen draws at 144 dpi.
    return screenDpi * zoom_ / 100;
}

bool PreviewController::print(QWidget* parent)
{
    if (options_.output) {
        // The call stands left of the ||, so the pages are handed over again even when an earlier
        // output has already set done_.
        done_ = options_.output(pages_, parent) || done_;
        return done_;
    }
    PrinterRequest request{options_.printerTitle, programPrinter(), options_.copies, pageCount(), parent};
    // Printed into a file, the pages go where "Shrani kot PDF" would write them.
    request.fileFolder = pdfFolder();
    request.fileName = options_.pdfFileName();
    const std::optional<PrinterChoice> choice = MessageService::current().choosePrinter(request);
    // A dismissed dialog is no failure: nothing is shown, and done_ keeps what an earlier output
    // set.
    if (!choice)
        return false;
    // Copies and page range come from the user's choice; options_ is not changed, so the next
    // print proposes the report's own values again.
    const PrintJob job{options_.procedure, choice->printerName, choice->copies, choice->fromPage, choice->toPage,
                       choice->outputFile};
    QString error;
    if (!printPages(pages_, job, &error)) {
        showFailure(error, parent);
        return false;
    }
    done_ = true;
    return true;
}

QString PreviewOptions::windowTitle() const
{
    const QString shown = title.trimmed();
    return shown.isEmpty() ? procedure : shown;
}

QString PreviewOptions::pdfFileName() const
{
    // A blank document name falls back to the title, and a blank title to `procedure`. "Račun
    // 1/2026" becomes "Račun 1-2026.pdf".
    QString name = documentName.trimmed().isEmpty() ? windowTitle() : documentName.trimmed();
    // Separators and the characters other systems refuse in a name become "-".
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c.unicode() < 0x20)
            c = u'-';
    return name + QStringLiteral(".pdf");
}

QString PreviewController::pdfFolder() const
{
    // The source is tested before the call because calling an empty std::function throws.
    if (options_.pdfFolder.isEmpty() && pdfPrintsFolder())
        return pdfPrintsFolder()();
    return options_.pdfFolder;
}

bool PreviewController::saveAsPdf(QWidget* parent)
{
    FileRequest request;
    request.title = QStringLiteral("Shrani kot PDF");
    request.folder = pdfFolder();
    request.fileName = options_.pdfFileName();
    request.filter = QStringLiteral("PDF (*.pdf)");
    request.save = true;
    request.parent = parent;
    const std::optional<QString> file = MessageService::current().chooseFile(request);
    if (!file)
        return false;
    QString error;
    if (!writePdf(pages_, *file, options_.windowTitle(), &error)) {
        showFailure(error, parent);
        return false;
    }
    // Set before the callback runs, so result() already answers completed when `saved` looks at
    // it.
    done_ = true;
    if (options_.saved)
        options_.saved(*file);
    return true;
}

// --- the window ---------------------------------------------------------------

PreviewWindow::PreviewWindow(PageModel pages, PreviewOptions options, QWidget* parent)
    : QDialog(parent),
      controller_(std::move(pages), std::move(options)),
      scroll_(new QScrollArea(this)),
      page_(new QLabel),
      pageNumber_(new QSpinBox(this)),
      pageCount_(new QLabel(this)),
      zoom_(new QComboBox(this))
{
    setWindowTitle(controller_.options().windowTitle());
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* tools = new QToolBar(this);
    const auto action = [this, tools](QStyle::StandardPixmap icon, const QString& tip, auto slot) {
        QAction* a = tools->addAction(style()->standardIcon(icon), tip);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tools->addAction(QStringLiteral("Tiskaj..."), this, [this] { controller_.print(this); });
    tools->addAction(QStringLiteral("Shrani kot PDF..."), this, [this] { controller_.saveAsPdf(this); });
    tools->addSeparator();
    action(QStyle::SP_MediaSkipBackward, QStringLiteral("Prva stran"), [this] { controller_.first(); refresh(); });
    action(QStyle::SP_MediaSeekBackward, QStringLiteral("Prejšnja stran"), [this] {
        controller_.previous();
        refresh();
    });
    // The lower bound of 1 keeps the range valid for a report without pages.
    pageNumber_->setRange(1, std::max(1, controller_.pageCount()));
    tools->addWidget(pageNumber_);
    pageCount_->setText(QStringLiteral(" od %1 ").arg(controller_.pageCount()));
    tools->addWidget(pageCount_);
    action(QStyle::SP_MediaSeekForward, QStringLiteral("Naslednja stran"), [this] { controller_.next(); refresh(); });
    action(QStyle::SP_MediaSkipForward, QStringLiteral("Zadnja stran"), [this] { controller_.last(); refresh(); });
    tools->addSeparator();
    // The two fits are marked by negative values, which no percent can equal. refresh() selects
    // them by position, so they must stay entries 0 and 1.
    zoom_->addItem(QStringLiteral("Cela stran"), -1);
    zoom_->addItem(QStringLiteral("Širina strani"), -2);
    for (double step : kZoomSteps)
        zoom_->addItem(QStringLiteral("%1 %").arg(step), step);
    tools->addWidget(zoom_);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Zapri"), this, &QDialog::accept);

    // Does nothing when the page is already current.
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int page) {
        if (controller_.goTo(page))
            refresh();
    });
    // activated comes only from the user's choice, not from setCurrentIndex(), so refresh() does
    // not lead back here.
    connect(zoom_, &QComboBox::activated, this, [this](int index) {
        const double value = zoom_->itemData(index).toDouble();
        if (value == -1)
            controller_.setFit(PreviewController::Fit::Page);
        else if (value == -2)
            controller_.setFit(PreviewController::Fit::Width);
        else
            controller_.setZoom(value);
        refresh();
    });

    page_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(page_);
    // The label fills the area when the page is smaller, and scrolls when it is larger.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(scroll_);

    // The default size follows the parent's screen: 1920 by 1080 available pixels give 1440 by
    // 972. A stored placement, restored below, comes after it and so wins.
    const QRect screen = (parent ? parent->screen() : this->screen())->availableGeometry();
    resize(screen.width() * 3 / 4, screen.height() * 9 / 10);
    // Named after its report, it stands where and as large as it was left, kept under the
    // report's name as the preview's settings hold it: its first 30 characters.
    setObjectName(controller_.options().procedure);
    const QString section = controller_.options().procedure.left(kPreviewSectionLength);
    if (std::optional<Settings> settings = controller_.options().settings; settings && !section.isEmpty()) {
        ui::restoreWindowPlacement(*this, *settings, section, ui::Sizing::Resizable);
        // The slot keeps its own copies of settings and section, as the constructor's locals are
        // gone by the time the window closes.
        connect(this, &QDialog::finished, this, [this, settings, section]() mutable {
            ui::storeWindowPlacement(*this, *settings, section, ui::Sizing::Resizable);
        });
    }
    refresh();
}

void PreviewWindow::refresh()
{
    if (controller_.pageCount() == 0)
        return;
    // Eight pixels less each way keep a fitted page inside the area, so that it needs no scroll
    // bar in the fitted direction.
    const QSize viewport = scroll_->viewport()->size() - QSize(8, 8);
    const double dpi = controller_.dpiFor(QSizeF(viewport), logicalDpiX());
    const qreal ratio = devicePixelRatioF();
    // On a display with ratio 2, a page at 96 dpi is drawn at 192 and the pixmap marked with 2:
    // the same size on screen, with twice the detail.
    QPixmap pixmap = QPixmap::fromImage(pageImage(controller_.pages(), controller_.page(), dpi * ratio));
    pixmap.setDevicePixelRatio(ratio);
    page_->setPixmap(pixmap);

    // Without the blocker, setting the number would call the page slot from within the redraw.
    const QSignalBlocker blocker(pageNumber_);
    pageNumber_->setValue(controller_.page());
    const QSignalBlocker zoomBlocker(zoom_);
    switch (controller_.fit()) {
    case PreviewController::Fit::Page: zoom_->setCurrentIndex(0); break;
    case PreviewController::Fit::Width: zoom_->setCurrentIndex(1); break;
    case PreviewController::Fit::None: {
        // A zoom outside the list, such as 110 set through controller(), finds no entry, and the
        // box keeps the one it shows.
        const int index = zoom_->findData(controller_.zoom());
        if (index >= 0)
            zoom_->setCurrentIndex(index);
        break;
    }
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Stays true for the zoom keys, which redraw each time; a paging key at the first or last page
    // turns it false and saves the drawing.
    bool moved = true;
    switch (event->key()) {
    case Qt::Key_PageDown: moved = controller_.next(); break;
    case Qt::Key_PageUp: moved = controller_.previous(); break;
    case Qt::Key_Home: moved = controller_.first(); break;
    case Qt::Key_End: moved = controller_.last(); break;
    case Qt::Key_Plus: controller_.zoomIn(); break;
    case Qt::Key_Minus: controller_.zoomOut(); break;
    default:
        // Other keys keep their dialog meaning, such as Escape closing the window.
        QDialog::keyPressEvent(event);
        return;
    }
    if (moved)
        refresh();
}

// The page area has its size only once the window is shown: a fitted page is drawn
// again for it (drawn before, it would stay a thumbnail).
// The preview comes to the front when it opens: a window manager would otherwise leave
// it behind the window it was started from (a list that keeps the focus while the
// report's progress window comes and goes).
void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // only a show by the program raises the window. The zero timer waits until control is back in
    // the event loop.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
        });
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // At a fixed percent the drawing does not depend on the window's size.
    if (controller_.fit() != PreviewController::Fit::None)
        refresh();
}

}  // namespace platform::report
