#pragma once
// The main frame "Main": the program's one main window, with its menu bar, its
// toolbar and the MDI area in which every started procedure opens its window.
//
// runMainFrame() is what the program's main calls once the start-up has filled the
// globals: it shows the frame and returns when the frame has closed. MainFrame is the
// window itself; tests build it directly and press its actions.
//
// A menu item or toolbar button (mainframemenu.h) starts its procedure (see
// procedures.h) as a new MDI child (procedurewindow.h) with a fresh WindowContext.
// The document buttons first work out the document context (documentbuttons.h:
// sales type, mark, kind, stock sign, main warehouse) and copy it into the new
// window's values; they change no shared global, so the settings globals keep the
// values of the settings file whatever button was pressed last.

#include <QBrush>
#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/config/settings.h"
#include "platform/services/process.h"
#include "platform/services/worker.h"
#include "shell/documentbuttons.h"
#include "shell/procedures.h"
#include "shell/procedurewindow.h"

class QAction;
class QCloseEvent;
class QMdiArea;
class QToolBar;

namespace platform {
class PathMap;
}
namespace platform::data {
class DataContext;
class DataEnvironment;
}  // namespace platform::data
namespace platform::ui {
class WindowContext;
}

namespace shell {

struct Globals;
class MainFrame;

namespace frame {
struct Item;            // a menu item or toolbar button (mainframemenu.h)
struct DocumentButton;  // how a document button works out its context (documentbuttons.h)
}  // namespace frame

struct MainFrameSetup {
    platform::data::DataEnvironment& data;
    Globals& globals;
    // The data folder and its drive map (required): ".\KAL.INI", the wallpapers and the
    // program's own configuration "zadaver.conf" are found through it. Section
    // "Programs" of the configuration names the backup program (key "Backup") and the
    // installer of new versions (key "Installer") by absolute paths.
    std::shared_ptr<const platform::PathMap> paths;
    ProcedureRegistry procedures = ProcedureRegistry::entryProcedures();
    // Called once the frame's window has first been painted (the start-up checks: the
    // past-year wallpaper, the one-time fixes).
    std::function<void(MainFrame&)> opened;
    // Called at each press of the invoices button before the e-invoice working data is
    // removed: reads the working-file names again from the settings, as at start-up.
    std::function<void()> refreshEInvoiceNames;
    // The invoice rules of the document buttons (installed by the program).
    InvoiceHooks invoiceHooks = installedInvoiceHooks();
};

// Shows the main frame and runs the program's event loop until the frame closes.
// Returns the program's exit code (0).
int runMainFrame(MainFrameSetup setup);

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Items of the menu and buttons of the toolbar by their old field numbers.
    enum Equate : int {
        MenuNastavitevPrograma = -3,
        MenuNastavitevTiskalnika = -4,
        MenuIzhod = -6,
        MenuPlacaniNeplacani = -27,
        MenuOProgramu = -54,
        MenuNovaVerzija = -55,
        ButtonIzhod = -57,
        ButtonNarocilo = -58,
        ButtonNabava = -60,
        ButtonVracilo = -62,
        ButtonIzdaja = -64,
        ButtonRacuni = -66,
        ButtonPredracuni = -68,
        ButtonStoritve = -70,
        ButtonAvansni = -71,
        ButtonKalkulacija = -72,
        ButtonFtp = -77,
        ButtonSkupine = -78,
        ButtonKopije = -79,
        ButtonKontrolaCen = -90,
    };

    static QString captionBeforeFirm();  // " ZADAVER ED EVUZIV"
    static QString caption(const Globals& firm);

    explicit MainFrame(MainFrameSetup setup, QWidget* parent = nullptr);
    ~MainFrame() override;

    // The caption with the firm's name and town, once the firm globals are read.
    void showFirm();
    // The wallpaper: "PretekloLeto.JPG" when the firm's last document is from an
    // earlier year, "bgposv.jpg" otherwise, found in the data folder and drawn tiled.
    // Without the image file the background is plain.
    void setPastYear(bool pastYear);
    // The wallpaper file in use; empty when the background is plain.
    const QString& wallpaperFile() const { return wallpaper_; }

    // The menu item, submenu or toolbar button of an equate; nullptr for an unknown
    // one. The small "..." buttons have their own equates (-59, -61 ... -69).
    QAction* action(int equate) const;
    QMdiArea* mdiArea() const { return mdi_; }

    // Starts a procedure with the values handed over; nullptr when it is not built or
    // made no window.
    ProcedureWindow* start(QStringView procedure, const QVariantMap& values = {});
    // A window that another window starts on its own (startWindow), built by `make`.
    ProcedureWindow* startBuilt(QStringView procedure, const QVariantMap& values, const ProcedureFactory& make);
    QList<ProcedureWindow*> procedureWindows() const;

    // The frame's place: it keeps its position and size (or that it was maximised) in
    // section "Main" of the program's settings file when it closes, and takes them
    // back when it opens. At the first start (or when the stored place lies off every
    // screen) it opens at a size that shows every toolbar button within `available`
    // (the screen's free area): the toolbar in one row when that fits, else in two
    // (the document buttons, then the rest from "IZDELKI"), maximised when not even
    // two rows fit.
    void placeAtFirstStart(const QRect& available);
    // Whether the toolbar stands in two rows.
    bool toolBarInTwoRows() const;

    // The backup program of the "KOPIJE" button runs on a worker; meanwhile the
    // frame's menu and toolbar are disabled and the frame does not close.
    bool backupRunning() const { return backupRunning_; }

signals:
    void backupFinished(const platform::ProcessResult& result);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* makeAction(const frame::Item& item, QObject* owner);
    void buildMenus();
    void buildToolBar();
    void restorePlace();
    std::optional<platform::Settings> placeSettings() const;
    void trigger(const frame::Item& item);
    void startDocumentList(const frame::DocumentButton& button, const QString& procedure);
    void pressFtp(const QString& procedure);
    void pressBackup();
    void backupEnded(const platform::ProcessResult& result);
    void newVersion();
    void setCommandsEnabled(bool enabled);
    std::optional<QString> configuredProgram(const QString& key);
    void reportProgramPath(const QString& what, const QString& key, const QString& path,
                           platform::ProgramPathCheck check);

    MainFrameSetup setup_;
    std::unique_ptr<platform::data::DataContext> data_;  // the frame's own files
    QMdiArea* mdi_ = nullptr;
    QBrush plainBackground_;
    std::map<int, QPointer<QAction>> actions_;
    QToolBar* documentBar_ = nullptr;  // the document buttons
    QToolBar* restBar_ = nullptr;      // the buttons from "IZDELKI" on
    QString wallpaper_;
    bool backupRunning_ = false;
    platform::WorkerJob backup_;
};

}  // namespace shell
