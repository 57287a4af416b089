#include "shell/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <span>
#include <thread>

#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"

namespace shell {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kProgramTitle = QStringLiteral(" ZADAVER ED EVUZIV");
const QString kSalesSection = QStringLiteral("PRODAJAVP");
// Section of the program's own configuration (zadaver.conf) naming outside programs
// by their absolute paths: keys "Backup" and "Installer".
const QString kProgramsSection = QStringLiteral("Programs");

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// " ... ||" + "35 - Record Not Found": a failed read as the frame reports it.
QString withError(const QString& text, const FileError& error)
{
    return text + QString::number(error.code) + QStringLiteral(" - ") + error.text;
}

QString programPathProblem(platform::ProgramPathCheck check)
{
    using platform::ProgramPathCheck;
    switch (check) {
    case ProgramPathCheck::Ok: return {};
    case ProgramPathCheck::Empty: return u8("pot ni nastavljena");
    case ProgramPathCheck::NotAbsolute: return u8("pot ni absolutna");
    case ProgramPathCheck::Missing: return u8("datoteka ne obstaja");
    case ProgramPathCheck::NotAFile: return u8("pot ne vodi do datoteke");
    case ProgramPathCheck::NotExecutable: return u8("datoteke ni mogoče zagnati");
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------
// OwnEInvoiceWork

namespace {

const QString kOwnWorkSection = QStringLiteral("eRACUNI");

struct WorkingFile {
    const char16_t* label;
    const char16_t* key;
};
constexpr WorkingFile kWorkingFiles[] = {
    {u"eRACUNI", u"ERACUNI:IDENTKLJUC"},
    {u"eRACUNIP", u"ERACUNIP:IDENTKLJUC"},
    {u"eRACPRIL", u"ERACPRIL:IDENTKLJUC"},
};

// Deletes the records of the identities from one working file in one transaction.
FileError removeIdentities(FileAccess& file, QStringView key, const std::vector<std::uint32_t>& identities)
{
    if (file.open(Report::Quiet) != Status::Ok)
        return file.lastError();
    FileError error;
    {
        DataContext::Transaction transaction(file.context());
        if (!transaction.ok()) {
            error = transaction.error();
        } else {
            for (std::uint32_t identity : identities) {
                file.record().clear();
                file.record().setInteger(u"IDENTRACUN", identity);
                Status s = file.setRange(key, 1);
                while (s == Status::Ok) {
                    s = file.next(Report::Quiet);
                    if (s == Status::Ok && file.erase() != Status::Ok)
                        s = Status::Refused;
                }
                if (s != Status::NotFound) {
                    error = file.lastError();
                    break;
                }
            }
            if (!error && !transaction.commit())
                error = transaction.error();
        }
    }
    file.close();
    return error;
}

}  // namespace

OwnEInvoiceWork::OwnEInvoiceWork(QString registerFile) : file_(std::move(registerFile)) {}

QString OwnEInvoiceWork::defaultRegisterFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("lastni-eracuni.ini"));
}

bool OwnEInvoiceWork::noteWritten(const QString& workingFile, std::uint32_t identity)
{
    std::vector<std::uint32_t> own = identities(workingFile);
    if (std::find(own.begin(), own.end(), identity) != own.end())
        return true;
    own.push_back(identity);
    return store(workingFile, own);
}

std::vector<std::uint32_t> OwnEInvoiceWork::identities(const QString& workingFile) const
{
    std::vector<std::uint32_t> own;
    const auto text = platform::sharedIniFile(file_)->value(kOwnWorkSection, workingFile);
    for (const QString& item : text.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const std::uint32_t identity = item.trimmed().toUInt(&ok);
        if (ok)
            own.push_back(identity);
    }
    return own;
}

bool OwnEInvoiceWork::store(const QString& workingFile, const std::vector<std::uint32_t>& identities)
{
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QStringList items;
    for (std::uint32_t identity : identities)
        items.push_back(QString::number(identity));
    return platform::sharedIniFile(file_)->setValue(kOwnWorkSection, workingFile, items.join(QLatin1Char(',')));
}

void OwnEInvoiceWork::removeOwn(DataContext& context, QWidget* parent)
{
    const platform::data::FileDef* header = context.dictionary().find(kWorkingFiles[0].label);
    if (!header)
        return;
    const QString workingFile = context.environment().resolvedName(*header);
    const std::vector<std::uint32_t> own = identities(workingFile);
    if (own.empty())
        return;

    bool allRemoved = true;
    for (const WorkingFile& working : kWorkingFiles) {
        FileAccess* file = context.file(working.label);
        const FileError error = file ? removeIdentities(*file, working.key, own)
                                     : platform::data::makeFileError(platform::data::FileNotFound);
        if (!error || error.code == platform::data::FileNotFound || error.code == platform::data::PathNotFound)
            continue;
        allRemoved = false;
        platform::showMessage(QStringLiteral(" BRISANJE ") + QString::fromUtf16(working.label),
                              QStringLiteral(" Napaka : ") + QString::number(error.code) + QStringLiteral(" - ") +
                                  error.text + QStringLiteral(" || Verjetno nekdo uporablja ta program."),
                              MessageIcon::Warning, {}, 1, parent);
    }
    if (allRemoved)
        store(workingFile, {});
}

// ---------------------------------------------------------------------------------
// ProcedureWindow

ProcedureWindow::ProcedureWindow(QString procedure, std::unique_ptr<platform::ui::WindowContext> context)
    : procedure_(std::move(procedure)), context_(std::move(context))
{
    setAttribute(Qt::WA_DeleteOnClose);
    context_->window = this;
}

ProcedureWindow::~ProcedureWindow()
{
    // The content may use the context while it goes away.
    delete widget();
}

void ProcedureWindow::setContent(QWidget* content)
{
    setWidget(content);
    setWindowTitle(content->windowTitle().isEmpty() ? procedure_ : content->windowTitle());
    content->installEventFilter(this);
}

bool ProcedureWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The procedure closed its window (its content hid itself): the MDI child goes
    // with it. Checked once the close has run, since the content may refuse it.
    if (watched == widget() && event->type() == QEvent::Close && !closing_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!closing_ && widget() && widget()->isHidden())
                    close();
            },
            Qt::QueuedConnection);
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void ProcedureWindow::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    QMdiSubWindow::closeEvent(event);
    closing_ = event->isAccepted();
}

// ---------------------------------------------------------------------------------
// The menu and the toolbar

namespace frame {

enum class Kind : std::uint8_t { Menu, Submenu, Item, Button };

enum class Act : std::uint8_t {
    None,        // does nothing
    Start,       // starts its procedure
    Document,    // works out its document context, then starts its procedure
    Exit,        // closes the frame, which ends the program
    NewVersion,  // hands over to the installer
    Ftp,         // starts its procedure when the FTP settings are complete
    Backup,      // runs the backup program
    Unbuilt,     // a command of a part not built yet: shown disabled
};

struct Item {
    int equate;
    Kind kind;
    const char* caption;          // for a toolbar button: the text under it
    Act act = Act::None;
    const char* procedure = nullptr;
    const char* tip = nullptr;    // menu: status-bar message; toolbar: tool tip
};

struct DocumentButton {
    int equate;
    const QString& markGlobal;    // the context keys of the mark and kind it sets
    const QString& kindGlobal;
    const char* markKey;          // key of section "PRODAJAVP"; nullptr: the mark is fixed
    const char* mark;             // the fixed mark, or the key's default
    const char* kindKey;
    const char* kind;
    bool proformaWording = false;     // the pro-forma button's reading messages
    bool addsAdvanceKind = false;     // a missing kind is added first
    bool removesEInvoiceWork = false;
    bool startsOnFailure = false;     // a failed read is reported and the procedure starts anyway
};

}  // namespace frame

namespace {

using frame::Act;
using frame::DocumentButton;
using frame::Item;
using frame::Kind;

constexpr Item menu(int equate, const char* caption, const char* tip = nullptr)
{
    return {equate, Kind::Menu, caption, Act::None, nullptr, tip};
}
constexpr Item submenu(int equate, const char* caption)
{
    return {equate, Kind::Submenu, caption};
}
constexpr Item start(int equate, const char* caption, const char* procedure, const char* tip = nullptr)
{
    return {equate, Kind::Item, caption, Act::Start, procedure, tip};
}
constexpr Item command(int equate, const char* caption, Act act, const char* tip = nullptr,
                       const char* procedure = nullptr)
{
    return {equate, Kind::Item, caption, act, procedure, tip};
}

// The menu bar in its order. An item follows the menu or submenu before it; a
// submenu is always the last entry of its menu.
constexpr Item kMenu[] = {
    menu(-2, "&Datoteka"),
    start(-3, "Nastavitev programa", "NastavitvePrograma"),
    command(-4, "Nastavitev &tiskalnika ...", Act::Unbuilt, "Setup printer"),
    start(-5, "Nastavitve FTP strežnika za prenos izdelkov na poslovalnice", "NastavitveFTP"),
    command(-6, "I&zhod", Act::Exit, "Exit this application"),
    menu(-7, "Nabava"),
    start(-8, "Pregled in vnos dokumentov nabave", "IzborDokumSkladiscaNabave"),
    start(-9, "Vračilo blaga dobavitelju", "IzborDokumSkladiscaVraciloDob"),
    start(-10, "Enote - dobavitelji (prenos med skladišči)", "BrowseSFENPAR"),
    start(-11, "BuyBack sistem", "BuyBackPregled"),
    submenu(-12, "Izpisi"),
    start(-13, "Pregled naročanja", "BrowseNarocanje"),
    menu(-14, "Naročilo"),
    start(-15, "Pregled in vnos dokumentov naročila", "IzborDokumSkladiscaNarocila"),
    menu(-16, "Izdaja"),
    start(-17, "Pregled in vnos dobavnic", "IzborDokumSkladiscaDobavnica"),
    start(-18, "Prenos dobavnic v račune", "IzborPrenosDobavnicvRacune"),
    menu(-19, "Računi - Predračuni"),
    start(-20, "Evidenca računov", "IzborDokumSkladiscaRacun"),
    start(-21, "Evidenca kopij izpisov (FURS) računov", "EvidencaKopijFURSRacunov"),
    start(-22, "Evidenca računov - storitve", "IzborDokumSkladiscaRacunSAMOStoritve"),
    start(-23, "Evidenca predračunov", "IzborDokumSkladiscaPredracun"),
    start(-24, "Pregled računov za izbranega kupca", "OknoFaktureIzbraniPartner"),
    start(-25, "Nastavitve izpisa", "NastavitveRacuna"),
    submenu(-26, "Evidenca plačil računov"),
    command(-27, "Pregled plačani - neplačani računi", Act::Document, nullptr, "PregledPlacilRacunov"),
    menu(-28, "Ročni terminali"),
    command(-29, "Prenos iz ročnega terminala", Act::None),
    start(-30, "Pregled odčitkov", "BrowseVmesna"),
    start(-31, "Prenos odčitkov v dokument", "IzborVrsPromSklCitalec"),
    menu(-32, "Prenos v ZRT"),
    command(-33, "NORKAL d.o.o.", Act::None),
    start(-34, "Prenos v DK in DDV za Borvek", "OknoPrenosBorvekDkDvv"),
    menu(-35, "&Pregledi / izpisi"),
    start(-36, "Davčne stopnje", "BrowseSFDDV"),
    start(-37, "Izdelki", "BrowseARTIKLI"),
    start(-38, "Skupine izdelkov (dobavitelji)", "IzbiraSFgrupeDobav"),
    start(-39, "Pregled zalog", "IzborEnotePreglZalog"),
    start(-40, "Pregled in izpis zalog za izbranega dobavitelja", "OknoZalogaIzbraniDobavitelj"),
    start(-41, "Kartica izdelka", "IzborKarticaArtikla"),
    start(-42, "Serijske številke (nabava/izdaja)", "BrowseSNSTEV"),
    start(-43, "Banke", "BrowseSFBANKE"),
    start(-44, "Pregled in izpis prometa po izdelkih", "OknoPrometArtikli"),
    start(-45, "Pregled, izpis in EXCEL izvoz prometa (izdaje) za izbranega partnerja", "OknoPrometIzbraniPartner"),
    start(-46, "Pregled in izpis izdaje za izbrano STRM", "OknoPrometIzbraniSTRM"),
    start(-47, "Pregled in izpis prometa za VSE partnerje", "OknoPrometVsiPartnerji"),
    start(-48, "Pregled in izpis prometa PO KOMERCIALISTIH", "OknoPrometPoKomercialistih"),
    start(-49, "Zbir izdelkov po skupinah", "OknoZbirArtiklovPoSkupinah"),
    start(-50, "Kartica po FIFO metodi", "IzborEnoteFIFO"),
    menu(-51, "Servis"),
    start(-52, "File Manager", "UpravljanjeDatotek"),
    menu(-53, "P&omoč", "Windows Help"),
    start(-54, "&O programu", "VerzijaPrograma", "View the contents of the help file"),
    command(-55, "Nova verzija programa - prenos", Act::NewVersion, nullptr, "PrenosNV"),
};

constexpr Item button(int equate, const char* caption, Act act, const char* procedure, const char* tip)
{
    return {equate, Kind::Button, caption, act, procedure, tip};
}
constexpr Item more(int equate, const char* procedure)
{
    return {equate, Kind::Button, "...", Act::Start, procedure};
}

// The toolbar in its order. The document buttons show the labels that stand under
// them in the frame (-80 to -89).
constexpr Item kToolBar[] = {
    button(-57, "IZHOD", Act::Exit, nullptr, "IZHOD IZ PROGRAMA"),
    button(-58, "NAROČILO", Act::Document, "BrowseDOKUMENTNarociloBrezHANDY", "Vnos dokumentov naročila"),
    more(-59, "IzborDokumSkladiscaNarocila"),
    button(-60, "NABAVA", Act::Document, "BrowseDOKUMENTNabaveBrezHANDY", "Vnos dokumentov nabave"),
    more(-61, "IzborDokumSkladiscaNabave"),
    button(-62, "VRAČILO", Act::Document, "BrowseDOKUMENTVracilaBrezHANDY",
           "Vnos dokumentov vračila blaga dobavitelju"),
    more(-63, "IzborDokumSkladiscaVraciloDob"),
    button(-64, "IZDAJA", Act::Document, "BrowseDOBAVNICEBrezHANDY", "Vnos dokumentov izdaje"),
    more(-65, "IzborDokumSkladiscaDobavnica"),
    button(-66, "RAČUNI", Act::Document, "BrowseRACUNIBrezHANDY", "Evidenca rednih računov iz dobavnic"),
    more(-67, "IzborDokumSkladiscaRacun"),
    button(-68, "PREDRAČ.\nin KONČNI IZDELKI", Act::Document, "BrowseDOKUMENTpredracunBrezHANDY",
           "Evidenca in izpis predračunov"),
    more(-69, "IzborDokumSkladiscaPredracun"),
    button(-70, "RAČUNI STORITVE", Act::Start, "IzborDokumSkladiscaRacunSAMOStoritve",
           "Evidenca storitvenih računov"),
    button(-71, "AVANSNI R.", Act::Document, "BrowseAvansniRACUNIbrezHandy", "Evidenca storitvenih računov"),
    button(-72, "KALKULAC.", Act::Start, "KalkulacijaSplosna", "Izdelava splošne kalkulacije"),
    button(-73, "IZDELKI", Act::Start, "BrowseARTIKLI", "Evidenca izdelkov"),
    button(-74, "KARTICA", Act::Start, "IzborKarticaArtikla", "Kartica nabae in izdaje izdelkov"),
    button(-75, "NALEPKE", Act::Start, "BrowseARTIKLI_Izbira", "Izpis nalepk izbranih izdelkov"),
    button(-76, "PARTNERJI", Act::Start, "BrowseSFPARTN", "Evidenca poslovnih partnerjev"),
    button(-77, "IZDELKI KARTICE", Act::Ftp, "PrenosPodatkovNaFTPInfo",
           "Prenos podatkov izdelkov, zalog in kartic zvestobe na FTP strežnik, od koder jih lahko prevzamejo "
           "poslovalnice"),
    button(-78, "SKUPINE", Act::Start, "IzbiraSFgrupeDobav",
           "Evidenca skupin izdelkov - dodajanje dobaviteljev teh izdelkov"),
    button(-79, "KOPIJE", Act::Backup, nullptr, "Izdelava varnostnih kopij podatkov"),
    button(-90, "KONTROLA CEN", Act::Start, "KontrolaCen", nullptr),
};

std::span<const DocumentButton> documentButtons()
{
    namespace k = contextkey;
    static const DocumentButton buttons[] = {
        {-58, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, nullptr, "L", nullptr, "41"},
        {-60, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, "OznakaDokNabavaVP", "N", "VrstaPromeNabavaVP", "11"},
        {-62, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, nullptr, "N", nullptr, "13"},
        {-64, k::OZNAKADOKIZDAJAVP, k::VRSTAPROMEIZDAJAVP, "OznakaDokIzdajaVP", "I", "VrstaPromeIzdajaVP", "31"},
        {-66, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, "F", nullptr, "51", false, false, true},
        {-68, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, "P", nullptr, "71", true},
        {-71, k::OZNAKADOKRACUNVP, k::VrstaPromeAracunVP, nullptr, "P", nullptr, "72", false, true},
        // menu item "Pregled plačani - neplačani računi"
        {-27, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, "F", nullptr, "51", false, false, false, true},
    };
    return buttons;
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
    plainBackground_ = mdi_->background();
    setCentralWidget(mdi_);
    statusBar();
    buildMenus();
    buildToolBar();
    setPastYear(false);
    if (QAction* groups = action(ButtonSkupine))
        groups->setVisible(setup_.globals.PodgrupaDobavitelj != 0);
    resize(1024, 700);
}

MainFrame::~MainFrame()
{
    if (backup_.joinable())
        backup_.join();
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
    auto context = std::make_unique<platform::ui::WindowContext>(setup_.data, procedure.toString());
    context->values = values;
    context->settings = platform::Settings::open(*setup_.paths, u"KAL.INI");
    auto* window = new ProcedureWindow(procedure.toString(), std::move(context));
    QWidget* content = (*make)(window->context());
    if (!content) {
        delete window;
        return nullptr;
    }
    window->setContent(content);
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
}

QAction* MainFrame::makeAction(const Item& item, QObject* owner)
{
    auto* action = new QAction(u8(item.caption), owner);
    action->setIconText(action->text());  // the toolbar would drop a trailing "..."
    if (item.tip && item.kind == Kind::Button)
        action->setToolTip(u8(item.tip));
    else if (item.tip)
        action->setStatusTip(u8(item.tip));
    // The installer hand-over needs its download procedure only when there is no
    // installer yet.
    bool available = item.act != Act::Unbuilt;
    if (item.procedure && item.act != Act::NewVersion)
        available = setup_.procedures.isBuilt(QString::fromUtf8(item.procedure));
    action->setEnabled(available);
    connect(action, &QAction::triggered, this, [this, &item] { trigger(item); });
    actions_[item.equate] = action;
    return action;
}

void MainFrame::buildMenus()
{
    QMenu* top = nullptr;
    QMenu* current = nullptr;
    for (const Item& item : kMenu) {
        switch (item.kind) {
        case Kind::Menu:
            top = current = menuBar()->addMenu(u8(item.caption));
            if (item.tip)
                top->menuAction()->setStatusTip(u8(item.tip));
            actions_[item.equate] = top->menuAction();
            break;
        case Kind::Submenu:
            current = top->addMenu(u8(item.caption));
            actions_[item.equate] = current->menuAction();
            break;
        case Kind::Item:
        case Kind::Button:
            current->addAction(makeAction(item, current));
            break;
        }
    }

    // Arranging the procedures' windows.
    QMenu* windows = menuBar()->addMenu(u8("O&kna"));
    windows->addAction(u8("Razporedi &kaskadno"), mdi_, &QMdiArea::cascadeSubWindows);
    windows->addAction(u8("Razporedi &drugo ob drugem"), mdi_, &QMdiArea::tileSubWindows);
    windows->addAction(u8("&Naslednje okno"), QKeySequence::NextChild, mdi_, &QMdiArea::activateNextSubWindow);
    windows->addAction(u8("&Prejšnje okno"), QKeySequence::PreviousChild, mdi_,
                       &QMdiArea::activatePreviousSubWindow);
    windows->addAction(u8("&Zapri vsa okna"), mdi_, &QMdiArea::closeAllSubWindows);
}

void MainFrame::buildToolBar()
{
    auto* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("MainToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const Item& item : kToolBar)
        bar->addAction(makeAction(item, bar));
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
    case Act::Document: {
        const auto buttons = documentButtons();
        const auto it = std::find_if(buttons.begin(), buttons.end(),
                                     [&item](const DocumentButton& b) { return b.equate == item.equate; });
        if (it != buttons.end())
            startDocumentList(*it, QString::fromUtf8(item.procedure));
        return;
    }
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
    }
}

// ---------------------------------------------------------------------------------
// Document buttons

void MainFrame::startDocumentList(const DocumentButton& button, const QString& procedure)
{
    if (button.removesEInvoiceWork) {
        if (setup_.refreshEInvoiceNames)
            setup_.refreshEInvoiceNames();
        // In a context of its own, so that only the working files' database is locked.
        DataContext work(setup_.data);
        OwnEInvoiceWork(setup_.ownEInvoiceRegister.isEmpty() ? OwnEInvoiceWork::defaultRegisterFile()
                                                             : setup_.ownEInvoiceRegister)
            .removeOwn(work, this);
    }

    // The keys are read again at every press.
    platform::Settings settings = platform::Settings::open(*setup_.paths, u".\\KAL.INI");
    const QString salesType = settings.readText(kSalesSection, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"), 2);
    const QString mark = button.markKey ? settings.readText(kSalesSection, u8(button.markKey), u8(button.mark), 2)
                                        : u8(button.mark);
    const auto kind = platform::settingWhole<std::int32_t>(
        button.kindKey ? settings.readText(kSalesSection, u8(button.kindKey), u8(button.kind)) : u8(button.kind));

    QVariantMap values;
    values.insert(contextkey::VRSTAPRODAJEVP, salesType);
    values.insert(button.markGlobal, mark);
    values.insert(button.kindGlobal, kind);

    DocumentContext context;
    context.vrstaProdaje = salesType.left(1);
    context.oznakaDokumenta = mark.left(1);
    context.vrstaPrometa = static_cast<std::uint16_t>(kind);

    const bool complete = readDocumentContext(button, salesType, context);
    if (complete || button.startsOnFailure) {
        context.copyInto(values);
        start(procedure, values);
    }
}

bool MainFrame::readDocumentContext(const DocumentButton& button, const QString& salesType, DocumentContext& context)
{
    const auto warn = [this](const QString& text) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), text, MessageIcon::Information, {QStringLiteral("Zapri")},
                              1, this);
    };

    FileAccess& kinds = *data_->file(u"SFVRPROM");
    kinds.record().clear();
    kinds.record().setText(u"VRSTAPRODAJE", salesType);
    kinds.record().setText(u"OZNAKADOKUMENTA", context.oznakaDokumenta);
    kinds.record().setInteger(u"VRSTAPROMETA", context.vrstaPrometa);
    const Status kindRead = kinds.isOpen() || kinds.open(Report::Quiet) == Status::Ok
                                ? kinds.fetch(u"SFVRPROM:PRIMARYKEY", Report::Quiet)
                                : Status::Fatal;
    if (kindRead != Status::Ok) {
        const FileError error = kinds.lastError();
        if (!(button.addsAdvanceKind && error.code == platform::data::RecordNotFound)) {
            warn(withError(button.proformaWording ? u8(" Težave z branjem šifranta vrst prometa SFVRPROM :( ... ||")
                                                  : u8(" Težave z branjem SFVRPROM :( ... ||"),
                           error));
            return false;
        }
        if (!addAdvanceKind(kinds, salesType, context.vrstaPrometa))
            return false;
    }
    context.prometNaZalogo = kinds.record().text(u"PROMETNAZALOGO");

    FileAccess& units = *data_->file(u"SFENOTE");
    units.record().clear();
    units.record().setInteger(u"ENOTA", setup_.globals.OSNOVNAENOTA);
    const Status unitRead = units.isOpen() || units.open(Report::Quiet) == Status::Ok
                                ? units.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet)
                                : Status::Fatal;
    if (unitRead != Status::Ok) {
        warn(withError(button.proformaWording ? u8(" Težave z branjem šifranta enot SFENOTE :( ... ||")
                                              : u8(" Težave z branjem SFENOTE :( ... ||"),
                       units.lastError()));
        return false;
    }
    context.enota = static_cast<std::uint16_t>(units.record().integer(u"ENOTA"));
    return true;
}

bool MainFrame::addAdvanceKind(FileAccess& kinds, const QString& salesType, std::uint16_t kind)
{
    auto& record = kinds.record();
    record.clear();
    record.setText(u"VRSTAPRODAJE", salesType);
    record.setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
    record.setInteger(u"VRSTAPROMETA", kind);
    record.setText(u"OPISPROMETA", u8("AVANSNI RAČUN"));
    record.setText(u"NAZIVDOKUMENTA", u8("Avansni račun"));
    record.setText(u"PROMETNAZALOGO", QStringLiteral("0"));
    // Added as it stands, so that the kind keeps its number.
    if (kinds.add() != Status::Ok) {
        platform::showMessage(QStringLiteral("OPOZORILO"),
                              withError(u8(" Napaka pri dodajanju zapisa za Avansni račun !|| Oznaka: "),
                                        kinds.lastError()),
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, this);
        return false;
    }
    platform::showMessage(QStringLiteral(" Obvestilo"),
                          QStringLiteral(" Vrsta prometa ") + QString::number(kind) +
                              u8(" za avansni račun uspešno dodana v šifrant."),
                          MessageIcon::None, {QStringLiteral("Zapri")}, 1, this);
    return true;
}

// ---------------------------------------------------------------------------------
// FTP, backup, new version

void MainFrame::pressFtp(const QString& procedure)
{
    const Globals& g = setup_.globals;
    if (g.STREZNIKFTP.isBlank() || g.RACUNFTP.isBlank() || g.GESLOFTP.isBlank()) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              u8(" Nastavitev za prenos podatkov izdelkov (in zalog) nimate določenih."),
                              MessageIcon::Information, {QStringLiteral("ZAPRI")}, 1, this);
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
                              programPathProblem(check) + QStringLiteral(".||") + path +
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
    if (backup_.joinable())
        backup_.join();
    backupRunning_ = true;
    setCommandsEnabled(false);
    const platform::ProcessCommand command{path, {}, setup_.paths->dataFolder(), {}};
    backup_ = std::thread([this, command] {
        const platform::ProcessResult result = platform::runProcess(command);
        QMetaObject::invokeMethod(this, [this, result] { backupEnded(result); }, Qt::QueuedConnection);
    });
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
    // The download folder of the new version.
    QDir().mkpath(setup_.paths->toLocal(u"C:\\TMP\\NV\\"));

    const QString key = QStringLiteral("Installer");
    const QString path = configuredProgram(key).value_or(QString());
    const auto check = platform::checkProgramPath(path);
    if (check == platform::ProgramPathCheck::Empty || check == platform::ProgramPathCheck::Missing) {
        platform::showMessage(QStringLiteral(" OBVESTILO"),
                              u8(" Program za prenos in namestitev zadnjih verzij še ni aktiviran.|| Najprej se bo "
                                 "izvedel postopek namestitve tega modula ... "),
                              MessageIcon::None, {QStringLiteral("V REDU")}, 1, this);
        start(u"PrenosNV");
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

int runMainFrame(MainFrameSetup setup)
{
    const auto opened = setup.opened;
    MainFrame frame(std::move(setup));
    const platform::ProcedureScope scope(QStringLiteral("Main"), &frame);
    frame.showFirm();
    frame.show();
    if (opened)
        opened(frame);
    // For timing the start-up (bench/bench_startup.cpp): end the program as soon as the
    // frame has been shown, once the events of showing it have been handled.
    if (qEnvironmentVariableIntValue("ZV_EXIT_WHEN_SHOWN") == 1)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 0;
}

}  // namespace shell
