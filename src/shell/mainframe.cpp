#include "shell/mainframe.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "platform/services/worker.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"
#include "shell/documentprint.h"
#include "shell/frameicons.h"
#include "shell/mainframemenu.h"
#include "shell/printersetup.h"
#include "shell/programsettings.h"

namespace shell {

using platform::MessageIcon;
using platform::data::DataContext;
using frame::Act;
using frame::DocumentButton;
using frame::Item;

namespace {

const QString kProgramTitle = QStringLiteral(" ZADAVER ED EVUZIV");
// Section of the program's own configuration (zadaver.conf) naming outside programs
// by their absolute paths: keys "Backup" and "Installer".
const QString kProgramsSection = QStringLiteral("Programs");
const QString kInstallerKey = QStringLiteral("Installer");
// The download of the installer, when there is none yet.
const QString kDownloadProcedure = QStringLiteral("PrenosNV");
// Section of the program's settings file in which the frame keeps its place.
const QString kPlaceSection = QStringLiteral("Main");
// At the first start, unless the toolbar needs more width.
constexpr QSize kFirstStartSize(1024, 700);

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The windows of the area side by side in a grid that fills it. Unlike the area's own
// tiling, which grows the frame until every window has its minimum size, this never
// resizes the frame: a window that cannot be as small as its cell stays within the
// area.
void tileWithin(QMdiArea& area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.push_back(window);
    if (windows.isEmpty())
        return;
    const int count = int(windows.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const QSize space = area.viewport()->size();
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;  // the last row fills its width
        const int column = i % columns;
        const QRect cell(QPoint(column * space.width() / inRow, row * space.height() / rows),
                         QPoint((column + 1) * space.width() / inRow - 1, (row + 1) * space.height() / rows - 1));
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(cell);
        platform::ui::keepWithin(*window, space);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// MainFrame

QString MainFrame::captionBeforeFirm()
{
    return kProgramTitle;
}

QString MainFrame::caption(const Globals& firm)
{
    return kProgramTitle + QStringLiteral(" - ") + firm.NAZIVFIRME.clipped() + QStringLiteral(", ") +
           firm.POSTAKRAJ.text();
}

MainFrame::MainFrame(MainFrameSetup setup, QWidget* parent)
    : QMainWindow(parent), setup_(std::move(setup)), data_(std::make_unique<DataContext>(setup_.data))
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(captionBeforeFirm());
    mdi_ = new QMdiArea(this);
    // A window closed gives way to the one used last, not to the next one made.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A window taller or wider than the frame's area can be scrolled to its buttons.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    plainBackground_ = mdi_->background();
    setCentralWidget(mdi_);
    buildMenus();
    buildToolBar();
    setPastYear(false);
    // The first text measured (the status bar's height) waits for the fonts still being
    // read at a start: what needs none comes before it.
    statusBar();
    if (QAction* groups = action(ButtonSkupine))
        groups->setVisible(setup_.globals.PodgrupaDobavitelj != 0);
    // The settings window's account lists open as windows of their own, and its
    // supplier-subgroup switch shows or hides "SKUPINE" at once.
    programSettingsWindows().start = [frame = QPointer<MainFrame>(this)](const QString& procedure) {
        if (frame)
            frame->start(procedure, {});
    };
    programSettingsWindows().changed = [frame = QPointer<MainFrame>(this)](const QString& name) {
        if (frame && name == u"PodgrupaDobavitelj")
            if (QAction* groups = frame->action(ButtonSkupine))
                groups->setVisible(frame->setup_.globals.PodgrupaDobavitelj != 0);
    };
    restorePlace();
    installWindowStarter([this](const QString& procedure, const QVariantMap& values, ProcedureFactory make) {
        return startBuilt(procedure, values, make) != nullptr;
    });
}

MainFrame::~MainFrame()
{
    installWindowStarter({});
    backup_.wait();
}

void MainFrame::showFirm()
{
    setWindowTitle(caption(setup_.globals));
}

void MainFrame::setPastYear(bool pastYear)
{
    const QString name = pastYear ? QStringLiteral("PretekloLeto.JPG") : QStringLiteral("bgposv.jpg");
    const QString file = setup_.paths->toLocal(name);
    const QPixmap image(file);
    if (image.isNull()) {
        wallpaper_.clear();
        mdi_->setBackground(plainBackground_);
        return;
    }
    wallpaper_ = file;
    mdi_->setBackground(QBrush(image));  // a pixmap brush is drawn tiled
}

QAction* MainFrame::action(int equate) const
{
    const auto it = actions_.find(equate);
    return it == actions_.end() ? nullptr : it->second.data();
}

ProcedureWindow* MainFrame::start(QStringView procedure, const QVariantMap& values)
{
    const ProcedureFactory* make = setup_.procedures.factory(procedure);
    if (!make)
        return nullptr;
    return startBuilt(procedure, values, *make);
}

ProcedureWindow* MainFrame::startBuilt(QStringView procedure, const QVariantMap& values, const ProcedureFactory& make)
{
    auto context = std::make_unique<platform::ui::WindowContext>(setup_.data, procedure.toString());
    context->values = values;
    context->settings = platform::Settings::open(*setup_.paths, u"KAL.INI");
    auto* window = new ProcedureWindow(procedure.toString(), std::move(context));
    QWidget* content = make(window->context());
    if (!content) {
        delete window;
        return nullptr;
    }
    window->setContent(content);
    // The window started from another (a list's preview, or any window the user was in
    // when choosing a menu item) gives the focus back to it when it closes.
    window->setOpener(mdi_->currentSubWindow());
    mdi_->addSubWindow(window);
    window->show();
    return window;
}

QList<ProcedureWindow*> MainFrame::procedureWindows() const
{
    QList<ProcedureWindow*> out;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* window = qobject_cast<ProcedureWindow*>(sub))
            out.push_back(window);
    }
    return out;
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    // The frame waits for the backup program, as it did when it ran it in place.
    if (backupRunning_)
        event->ignore();
    else
        QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        if (auto settings = placeSettings())
            platform::ui::storeWindowPlacement(*this, *settings, kPlaceSection, platform::ui::Sizing::Resizable);
    }
}

std::optional<platform::Settings> MainFrame::placeSettings() const
{
    if (!setup_.paths)
        return std::nullopt;
    return platform::Settings::open(*setup_.paths, u"KAL.INI");
}

void MainFrame::restorePlace()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const auto settings = placeSettings();
    const auto stored = settings ? platform::ui::readWindowPlacement(*settings, kPlaceSection) : std::nullopt;
    const platform::ui::WindowPlacement kept = stored.value_or(platform::ui::WindowPlacement{});
    // The screen that holds the kept place's top left corner.
    const QScreen* shownOn = nullptr;
    for (const QScreen* s : QGuiApplication::screens()) {
        if (stored && !shownOn && s->availableGeometry().intersects(QRect(kept.geometry.topLeft(), QSize(100, 50))))
            shownOn = s;
    }
    if (!shownOn) {
        placeAtFirstStart(available);
        return;
    }
    // A size kept from a larger screen (or grown past this one) is brought within it.
    const QRect room = shownOn->availableGeometry();
    const QSize size = (kept.geometry.size().isEmpty() ? this->size() : kept.geometry.size()).boundedTo(room.size());
    resize(size);
    move(std::clamp(kept.geometry.x(), room.left(), room.right() + 1 - size.width()),
         std::clamp(kept.geometry.y(), room.top(), room.bottom() + 1 - size.height()));
    if (kept.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool MainFrame::toolBarInTwoRows() const
{
    return toolBarBreak(restBar_);
}

void MainFrame::placeAtFirstStart(const QRect& available)
{
    const auto widthOf = [](const QToolBar* bar) { return bar->isHidden() ? 0 : bar->sizeHint().width(); };
    // The frame's own edges beside the toolbar.
    const int edges = 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth) + 8;
    const int oneRow = widthOf(documentBar_) + widthOf(restBar_) + edges;
    const int twoRows = std::max(widthOf(documentBar_), widthOf(restBar_)) + edges;
    const bool twoNeeded = oneRow > available.width();
    if (twoNeeded != toolBarInTwoRows()) {
        if (twoNeeded)
            insertToolBarBreak(restBar_);
        else
            removeToolBarBreak(restBar_);
    }
    if (twoNeeded && twoRows > available.width()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    const QSize size(std::min(available.width(), std::max(kFirstStartSize.width(), twoNeeded ? twoRows : oneRow)),
                     std::min(available.height(), kFirstStartSize.height()));
    resize(size);
    move(available.topLeft() + QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2));
}

QAction* MainFrame::makeAction(const Item& item, QObject* owner)
{
    auto* action = new QAction(u8(item.caption), owner);
    action->setIconText(action->text());  // the toolbar would drop a trailing "..."
    action->setIcon(frame::icon(item.equate));
    if (item.tip && item.kind == frame::Kind::Button)
        action->setToolTip(u8(item.tip));
    else if (item.tip)
        action->setStatusTip(u8(item.tip));
    // An item that does something: its procedure is installed, or it needs none.
    bool available = item.procedure ? setup_.procedures.isBuilt(QString::fromUtf8(item.procedure))
                                    : item.act == Act::Exit || item.act == Act::Backup || item.act == Act::PrinterSetup;
    // The new version: the hand-over to a configured installer works without its
    // download procedure.
    if (item.act == Act::NewVersion && !available)
        available = platform::checkProgramPath(configuredProgram(kInstallerKey).value_or(QString())) ==
                    platform::ProgramPathCheck::Ok;
    action->setEnabled(available);
    connect(action, &QAction::triggered, this, [this, &item] { trigger(item); });
    actions_[item.equate] = action;
    return action;
}

void MainFrame::buildMenus()
{
    QMenu* top = nullptr;
    QMenu* current = nullptr;
    for (const Item& item : frame::menuItems()) {
        switch (item.kind) {
        case frame::Kind::Menu:
            top = current = menuBar()->addMenu(u8(item.caption));
            if (item.tip)
                top->menuAction()->setStatusTip(u8(item.tip));
            actions_[item.equate] = top->menuAction();
            break;
        case frame::Kind::Submenu:
            current = top->addMenu(u8(item.caption));
            actions_[item.equate] = current->menuAction();
            break;
        case frame::Kind::Item:
        case frame::Kind::Button: current->addAction(makeAction(item, current)); break;
        }
    }
    // A submenu offers something only when one of its items does.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        if (qobject_cast<QMenu*>(menu->parentWidget()))
            menu->menuAction()->setEnabled(
                std::ranges::any_of(menu->actions(), [](const QAction* a) { return a->isEnabled(); }));
    }

    // Arranging the procedures' windows.
    QMenu* windows = menuBar()->addMenu(u8("O&kna"));
    windows->addAction(u8("Razporedi &kaskadno"), mdi_, &QMdiArea::cascadeSubWindows);
    windows->addAction(u8("Razporedi &drugo ob drugem"), mdi_, [this] { tileWithin(*mdi_); });
    windows->addAction(u8("&Naslednje okno"), QKeySequence::NextChild, mdi_, &QMdiArea::activateNextSubWindow);
    windows->addAction(u8("&Prejšnje okno"), QKeySequence::PreviousChild, mdi_,
                       &QMdiArea::activatePreviousSubWindow);
    windows->addAction(u8("&Zapri vsa okna"), mdi_, &QMdiArea::closeAllSubWindows);
}

void MainFrame::buildToolBar()
{
    const auto makeBar = [this](const QString& name) {
        auto* bar = addToolBar(QStringLiteral("Main"));
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(24, 24));
        return bar;
    };
    documentBar_ = makeBar(QStringLiteral("MainToolBar"));
    restBar_ = makeBar(QStringLiteral("MainToolBar2"));
    QToolBar* bar = documentBar_;
    for (const Item& item : frame::toolBarItems()) {
        if (item.equate == frame::kSecondToolBarRow)
            bar = restBar_;
        bar->addAction(makeAction(item, bar));
    }
}

void MainFrame::trigger(const Item& item)
{
    switch (item.act) {
    case Act::None:
    case Act::Unbuilt:
        return;
    case Act::Start:
        start(QString::fromUtf8(item.procedure));
        return;
    case Act::Document:
        if (const DocumentButton* button = frame::documentButton(item.equate))
            startDocumentList(*button, QString::fromUtf8(item.procedure));
        return;
    case Act::Exit:
        close();
        return;
    case Act::NewVersion:
        newVersion();
        return;
    case Act::Ftp:
        pressFtp(QString::fromUtf8(item.procedure));
        return;
    case Act::Backup:
        pressBackup();
        return;
    case Act::PrinterSetup: {
        platform::Settings settings = platform::Settings::open(*setup_.paths, u".\\KAL.INI");
        (void)setUpPrinter(settings, documentprint::pdfPrintsFolder(setup_.globals.IMENIKPDFIZPISOV, *setup_.paths),
                           this);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------
// Document buttons

void MainFrame::startDocumentList(const DocumentButton& button, const QString& procedure)
{
    const auto values = frame::documentContextOf(button, {.data = setup_.data,
                                                          .frameFiles = *data_,
                                                          .globals = setup_.globals,
                                                          .paths = *setup_.paths,
                                                          .invoices = setup_.invoiceHooks,
                                                          .refreshEInvoiceNames = setup_.refreshEInvoiceNames,
                                                          .parent = this});
    if (values)
        start(procedure, *values);
}

// ---------------------------------------------------------------------------------
// FTP, backup, new version

void MainFrame::pressFtp(const QString& procedure)
{
    const Globals& g = setup_.globals;
    if (g.STREZNIKFTP.isBlank() || g.RACUNFTP.isBlank() || g.GESLOFTP.isBlank()) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              u8(" Nastavitev za prenos podatkov izdelkov (in zalog) nimate določenih."),
                              MessageIcon::Exclamation, {QStringLiteral("ZAPRI")}, 1, this);
        return;
    }
    start(procedure);
}

std::optional<QString> MainFrame::configuredProgram(const QString& key)
{
    const auto value = platform::sharedIniFile(setup_.paths->configFile())->value(kProgramsSection, key);
    return value ? std::optional<QString>(value->trimmed()) : std::nullopt;
}

void MainFrame::reportProgramPath(const QString& what, const QString& key, const QString& path,
                                  platform::ProgramPathCheck check)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral(" ") + what + QStringLiteral(" ni mogoče zagnati: ") +
                              platform::programPathProblem(check) + QStringLiteral(".||") + path +
                              QStringLiteral("|| Program se nastavi s polno potjo v datoteki ") +
                              QFileInfo(setup_.paths->configFile()).fileName() + QStringLiteral(", razdelek [") +
                              kProgramsSection + QStringLiteral("], ključ ") + key + QStringLiteral("."),
                          MessageIcon::Information, {QStringLiteral("Zapri")}, 1, this);
}

void MainFrame::pressBackup()
{
    const QString key = QStringLiteral("Backup");
    const QString path = configuredProgram(key).value_or(QString());
    const auto check = platform::checkProgramPath(path);
    if (check != platform::ProgramPathCheck::Ok) {
        reportProgramPath(u8("Programa za varnostne kopije"), key, path, check);
        return;
    }
    backup_.wait();
    backupRunning_ = true;
    setCommandsEnabled(false);
    const platform::ProcessCommand command{path, {}, setup_.paths->dataFolder(), {}};
    backup_ = platform::runOnWorker(
        this, [command] { return platform::runProcess(command); },
        [this](const platform::ProcessResult& result) { backupEnded(result); });
}

void MainFrame::backupEnded(const platform::ProcessResult& result)
{
    backupRunning_ = false;
    setCommandsEnabled(true);
    if (!result.succeeded()) {
        const QString why = result.outcome == platform::ProcessOutcome::Finished
                                ? QStringLiteral("izhodna koda ") + QString::number(result.exitCode)
                                : result.errorText;
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              u8(" Izdelava varnostnih kopij ni uspela.|| ") + why, MessageIcon::Information,
                              {QStringLiteral("Zapri")}, 1, this);
    }
    emit backupFinished(result);
}

void MainFrame::setCommandsEnabled(bool enabled)
{
    menuBar()->setEnabled(enabled);
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setEnabled(enabled);
}

void MainFrame::newVersion()
{
    const QString& key = kInstallerKey;
    const QString path = configuredProgram(key).value_or(QString());
    const auto check = platform::checkProgramPath(path);
    const bool noInstaller = check == platform::ProgramPathCheck::Empty || check == platform::ProgramPathCheck::Missing;
    if (noInstaller && setup_.procedures.isBuilt(kDownloadProcedure)) {
        platform::showMessage(QStringLiteral(" OBVESTILO"),
                              u8(" Program za prenos in namestitev zadnjih verzij še ni aktiviran.|| Najprej se bo "
                                 "izvedel postopek namestitve tega modula ... "),
                              MessageIcon::None, {QStringLiteral("V REDU")}, 1, this);
        start(kDownloadProcedure);
        return;
    }
    if (check != platform::ProgramPathCheck::Ok) {
        reportProgramPath(u8("Programa za namestitev nove verzije"), key, path, check);
        return;
    }
    const platform::ProcessCommand command{
        path,
        {QStringLiteral("ImePrograma=") + QCoreApplication::applicationFilePath(),
         QStringLiteral("OpisPrograma=ZADAVER-ED-EVUZIV")},
        setup_.paths->dataFolder(),
        {}};
    const platform::ProcessResult result = platform::handOverToProcess(command);
    if (result.outcome != platform::ProcessOutcome::HandedOver) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              u8(" Programa za namestitev nove verzije ni mogoče zagnati.|| ") + result.errorText,
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, this);
        return;
    }
    // The installer replaces this program: the program ends.
    close();
}

// ---------------------------------------------------------------------------------

namespace {

// Calls `then` once, on the turn of the event loop after `window` was first painted:
// what it does (reading data, asking) waits until the user sees the window.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const auto then = std::move(then_);
                deleteLater();
                then();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

int runMainFrame(MainFrameSetup setup)
{
    const auto opened = setup.opened;
    // The frame reads its settings (places, toolbar, wallpaper) looking at each file once.
    std::optional<platform::IniReadBatch> reading(std::in_place);
    MainFrame frame(std::move(setup));
    const platform::ProcedureScope scope(QStringLiteral("Main"), &frame);
    frame.showFirm();
    // The start-up checks follow the frame's first paint, so that it shows at once.
    if (opened)
        new AfterFirstPaint(frame, [&frame, opened] { opened(frame); });
    frame.show();
    reading.reset();
    // For timing the start-up (bench/bench_startup.cpp): end the program as soon as the
    // frame has been shown, once the events of showing it have been handled.
    if (qEnvironmentVariableIntValue("ZV_EXIT_WHEN_SHOWN") == 1)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 0;
}

}  // namespace shell
