/*
 * Lets the user edit the FTP settings behind an access code, in one window of two stacked pages.
 * The code page passes its entry to GesloFTP, which compares it with today's date and the word
 * from readFtpAccessWord; a completed confirmation switches to the settings page. That page works
 * through FtpSettingsEdit on a copy of the globals, and a table of keys links each setting name to
 * its global for display, saving and sharing. The file is written before the shared globals
 * change, so a failed save leaves them as they were.
 */
#include "shell/ftpsettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowconventions.h"

namespace shell {

namespace {

const QString kPrenosFTP = QStringLiteral("PrenosFTP");

// One FTP setting: its key and its global.
struct FtpKey {
    // Both functions take the Globals to work on, so one entry serves the edited copy and, once
    // the save succeeds, the shared values.
    QString key;
    std::function<QString(const Globals&)> get;
    std::function<void(Globals&, const QString&)> set;
};

// The member pointer is a template argument, so the lambdas need no capture and one template
// covers the text settings whatever the type of each global, as long as it has text() and takes a
// QString.
template <auto Member>
FtpKey textKey(const char* key)
{
    return {QString::fromUtf8(key), [](const Globals& g) { return (g.*Member).text(); },
            [](Globals& g, const QString& v) { g.*Member = v; }};
}

const std::vector<FtpKey>& ftpKeys()
{
    using G = Globals;
    // The order here is the order of keys() and of the entries written by confirm(). The last key
    // is a number kept as text: " 1 " is trimmed and gives 1, while "2", "yes" or an empty text
    // gives 0.
    static const std::vector<FtpKey> keys = {
        textKey<&G::STREZNIKFTP>("StreznikFTP"),
        textKey<&G::RACUNFTP>("RacunFTP"),
        textKey<&G::GESLOFTP>("GesloFTP"),
        textKey<&G::FTPDIR>("FTPdir"),
        textKey<&G::ARTIKLIFTP>("ArtikliFTP"),
        textKey<&G::ZALOGEFTP>("ZalogeFTP"),
        textKey<&G::KARTICEFTP>("KarticeFTP"),
        textKey<&G::FTPDIRZALOGE0>("FTPdirZaloge0"),
        textKey<&G::FTPDIRZALOGE1>("FTPdirZaloge1"),
        textKey<&G::FTPDIRZALOGE2>("FTPdirZaloge2"),
        textKey<&G::LOKALNIDIR>("LokalniDir"),
        textKey<&G::LOKALNIIMENIKZALOGE1>("LokalniImenikZaloge1"),
        textKey<&G::LOKALNIIMENIKZALOGE2>("LokalniImenikZaloge2"),
        {QStringLiteral("CentralnaPoslovalnica"), [](const G& g) { return QString::number(g.CENTRALNAPOSLOVALNICA); },
         [](G& g, const QString& v) { g.CENTRALNAPOSLOVALNICA = v.trimmed() == QStringLiteral("1") ? 1 : 0; }},
    };
    return keys;
}

// Compares the key exactly, letter case included. The pointer stays valid because the table is
// static and is not changed after it is built; null means an unknown key, which callers have to
// check.
const FtpKey* findKey(const QString& key)
{
    for (const FtpKey& k : ftpKeys())
        if (k.key == key)
            return &k;
    return nullptr;
}

}  // namespace

// Chooses the word in three steps: a clear word that is not blank wins, even over a digest already
// stored; otherwise a digest that fromStored accepts is returned at once with nothing written;
// otherwise the default word is used. The last and the first case both go on to save a digest.
AccessPassword readFtpAccessWord(platform::Settings& kal)
{
    const std::optional<QString> inClear = kal.value(kPrenosFTP, QStringLiteral("DostopFTP"));
    const bool migrate = inClear && !platform::clipped(*inClear).isEmpty();
    if (!migrate)
        if (const auto hashed = kal.value(kPrenosFTP, kDostopFTPHashKey.toString()))
            if (auto stored = AccessPassword::fromStored(*hashed))
                return *stored;
    const QString word = migrate ? platform::clipped(*inClear) : kDostopFTPDefault.toString();
    AccessPassword access = AccessPassword::fromPassword(word);
    // The clear word goes in the same save that keeps its digest.
    std::vector<platform::IniFile::Entry> entries{{kPrenosFTP, kDostopFTPHashKey.toString(), access.stored()}};
    // Emptying the old key is what ends the migration: the next read finds it blank and goes to
    // the digest instead.
    if (migrate)
        entries.push_back({kPrenosFTP, QStringLiteral("DostopFTP"), QString()});
    (void)kal.writeAll(entries);
    return access;
}

// --- GesloFTP ------------------------------------------------------------------------

GesloFTP::GesloFTP(AccessPassword word, platform::DayNumber today) : word_(std::move(word)), date_(today) {}

QString GesloFTP::dateText() const
{
    // The zero padding is relied on by setEntry, which picks day and month out by position: 5
    // March 2024 must give "05.03.2024", not "5.3.2024".
    return QStringLiteral("%1.%2.%3")
        .arg(platform::dayOf(date_), 2, 10, QLatin1Char('0'))
        .arg(platform::monthOf(date_), 2, 10, QLatin1Char('0'))
        .arg(platform::yearOf(date_), 4, 10, QLatin1Char('0'));
}

// Recomputes the offer from scratch, so a wrong entry also takes back an earlier right one. On 5
// March the date part is "03" after "05", that is "0503"; an entry "0503abc" becomes "0503ABC",
// has the required 4 + 3 characters, and its last three, "ABC", go to the digest comparison.
void GesloFTP::setEntry(const QString& entry)
{
    const QString code = platform::clipped(entry.left(kEntryLength)).toUpper();
    const QString datePart = dateText().left(2) + dateText().mid(3, 2);
    offered_ = code.size() == 4 + kDostopFTPDefault.size() && code.startsWith(datePart) && word_.matches(code.mid(4));
}

void GesloFTP::withdraw() { offered_ = false; }

platform::ui::Response GesloFTP::confirm()
{
    // Without an offer the response stays as it was, None at first, so the caller has to test for
    // Completed and not merely for an answer.
    if (offered_)
        response_ = platform::ui::Response::Completed;
    return response_;
}

platform::ui::Response GesloFTP::cancel()
{
    response_ = platform::ui::Response::Cancelled;
    return response_;
}

// --- NastavitveFTP ---------------------------------------------------------------------

FtpSettingsEdit::FtpSettingsEdit(Globals& shared, platform::Settings file)
    : shared_(shared), file_(std::move(file)), copy_(shared)
{
}

const QStringList& FtpSettingsEdit::keys()
{
    static const QStringList names = [] {
        QStringList out;
        for (const FtpKey& k : ftpKeys())
            out.push_back(k.key);
        return out;
    }();
    return names;
}

QString FtpSettingsEdit::text(const QString& key) const
{
    const FtpKey* k = findKey(key);
    // An unknown key gives an empty text, the same as a setting that is empty; setText is the one
    // that tells them apart.
    return k ? k->get(copy_) : QString();
}

bool FtpSettingsEdit::setText(const QString& key, const QString& text)
{
    const FtpKey* k = findKey(key);
    // Both checks come before the assignment, so a refused text leaves the copy untouched and the
    // caller can show the old value again.
    if (!k || !platform::fitsCp1250(text))
        return false;
    k->set(copy_, text);
    return true;
}

bool FtpSettingsEdit::confirm()
{
    // Entries are built from the copy for the whole table, changed or not, so the file ends up
    // with every key of the section's table.
    std::vector<platform::IniFile::Entry> entries;
    for (const FtpKey& k : ftpKeys())
        entries.push_back({kPrenosFTP, k.key, k.get(copy_)});
    if (!file_.writeAll(entries))
        return false;
    // Reached only after a successful save. The other windows see the new values from here on, and
    // going through get and set key by key leaves the remaining globals alone.
    for (const FtpKey& k : ftpKeys())
        k.set(shared_, k.get(copy_));
    return true;
}

// --- the windows -----------------------------------------------------------------------

namespace {

// Page 0 asks for the code and page 1 holds the settings. The index decides which placement
// section is used and whether an entry is still accepted, so the pages must be added in this
// order.
class FtpWindow : public QStackedWidget {
public:
    // The access word is read through file_, which therefore has to be initialised before code_;
    // the order of the member declarations ensures it. The date is taken once here, so a window
    // left open past midnight still expects the code of the day it was opened.
    FtpWindow(platform::Settings file)
        : file_(file), code_(readFtpAccessWord(file_), platform::today()), edit_(globals(), file)
    {
        setWindowTitle(GesloFTP::kTitle);
        // The access code keeps its place under "GesloFTP", the settings theirs under
        // "NastavitveFTP" (not the size): the window keeps the place of the page it shows.
        platform::ui::declareOwnPlace(*this);
        addWidget(codePage());
        addWidget(settingsPage());
    }

private:
    QWidget* codePage()
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        auto* entry = new QLineEdit;
        entry->setMaxLength(GesloFTP::kEntryLength);
        entry->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral(" Geslo:"), entry);
        form->addRow(new QLabel(code_.dateText()));
        auto* ok = new QPushButton(QStringLiteral("POTRDI"));
        auto* cancel = new QPushButton(QStringLiteral("PREKLIČI"));
        ok->setVisible(false);
        ok->setEnabled(false);
        ok->setDefault(true);  // Enter presses it once it has the focus
        entry_ = entry;
        ok_ = ok;
        // The entry is compared when it is accepted (Enter, or leaving it); a change
        // takes POTRDI away until the entry is accepted again.
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::editingFinished, this, [this] { acceptEntry(); });
        // textEdited reports the user's typing and not setText calls. Withdrawing the offer as
        // well as hiding the button keeps confirm() from completing on an entry that has since
        // changed.
        connect(entry, &QLineEdit::textEdited, this, [this] {
            code_.withdraw();
            ok_->setVisible(false);
            ok_->setEnabled(false);
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            if (code_.confirm() == platform::ui::Response::Completed) {
                // The place is stored before the page changes and restored after it, because
                // placeSection() follows the current index. Switched first, the code page's
                // position would be saved under the settings' section.
                storePlace();
                setCurrentIndex(1);
                restorePlace();
                setWindowTitle(FtpSettingsEdit::kTitle);
                if (parentWidget())
                    parentWidget()->setWindowTitle(FtpSettingsEdit::kTitle);
            }
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            code_.cancel();
            end();
        });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        form->addRow(buttons);
        return page;
    }

    QWidget* settingsPage()
    {
        // Thirteen text settings; the fourteenth key is the check box above them. Each key must
        // exist in ftpKeys(), otherwise the field starts empty and its edits are refused. A
        // folderTitle puts the field in the local group with a "..." button, and null puts it in
        // the server group.
        static const struct {
            const char* prompt;
            const char* key;
            const char* folderTitle;
        } fields[] = {
            {"Naslov strežnika:", "StreznikFTP", nullptr},
            {"Ime računa:", "RacunFTP", nullptr},
            {"Geslo:", "GesloFTP", nullptr},
            {"Imenik s podatki izdelkov (centralna poslovalnica):", "FTPdir", nullptr},
            {"Ime datoteke ARTIKLI (centralna poslovalnica):", "ArtikliFTP", nullptr},
            {"Ime datoteke ZALOGE:", "ZalogeFTP", nullptr},
            {"Imenik s podatki zalog vaše poslovalnice:", "FTPdirZaloge0", nullptr},
            {"Imenik s podatki zalog 1. poslovalnice:", "FTPdirZaloge1", nullptr},
            {"Imenik s podatki zalog 2. poslovalnice:", "FTPdirZaloge2", nullptr},
            {"Ime datoteke KARTICE:", "KarticeFTP", nullptr},
            {"Imenik s podatki izdelkov centralne poslovalnice:", "LokalniDir",
             "Izberite imenik, kamor se bodo shranjevali podatki ARTIKLov iz osrednje poslovalnice:"},
            {"Imenik s podatki zalog 1. poslovalnice:", "LokalniImenikZaloge1",
             "Izberite imenik, kamor se bodo shranjevali podatki ZALOG iz 1. poslovalnice:"},
            {"Imenik s podatki zalog 2. poslovalnice:", "LokalniImenikZaloge2",
             "Izberite imenik, kamor se bodo shranjevali podatki ZALOG iz 2. poslovalnice:"},
        };
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* serverBox = new QGroupBox(QStringLiteral("  STREŽNIK FTP "));
        auto* server = new QFormLayout(serverBox);
        auto* localBox = new QGroupBox(QStringLiteral(" LOKALNI RAČUNALNIK "));
        auto* local = new QFormLayout(localBox);
        column->addWidget(serverBox);
        column->addWidget(localBox);
        auto* central = new QCheckBox(QStringLiteral(" Centralno skladišče"));
        central->setToolTip(
            QStringLiteral("Ali je enota (skladišče) osrednja poslovalnica, iz katere se prenašajo artikli na FTP za "
                           "ostale"));
        // Set before the signal is connected, so showing the stored state does not count as a
        // change by the user.
        central->setChecked(edit_.text(QStringLiteral("CentralnaPoslovalnica")) == QStringLiteral("1"));
        connect(central, &QCheckBox::toggled, this, [this](bool on) {
            edit_.setText(QStringLiteral("CentralnaPoslovalnica"), on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        auto* info = new QPushButton(QStringLiteral("?"));
        connect(info, &QPushButton::clicked, this, [this] {
            platform::showMessage(
                QStringLiteral(" INFORMACIJA"),
                QStringLiteral(" Ali je ta poslovna enota centralno skladišče, iz katerega se podatki artiklov| "
                               "prenašajo na FTP (splet) in so potem na voljo ostalim poslovalnicam ?"),
                platform::MessageIcon::Information, {QStringLiteral("ZAPRI")}, 1, this);
        });
        auto* centralRow = new QHBoxLayout;
        centralRow->addWidget(central);
        centralRow->addWidget(info);
        local->addRow(centralRow);
        for (const auto& f : fields) {
            const QString key = QString::fromUtf8(f.key);
            auto* entry = new QLineEdit(edit_.text(key));
            // Takes the first row of the table, so reordering the rows also changes where the
            // focus goes after a folder is chosen.
            if (!firstControl_)
                firstControl_ = entry;
            if (key == QStringLiteral("GesloFTP"))
                entry->setEchoMode(QLineEdit::Password);
            // Each field goes into the copy when it is left or Enter is pressed. A refused text,
            // such as one with characters outside Windows-1250, is replaced by the last accepted
            // value.
            connect(entry, &QLineEdit::editingFinished, this, [this, entry, key] {
                if (!edit_.setText(key, entry->text()))
                    entry->setText(edit_.text(key));
            });
            if (!f.folderTitle) {  // the server's
                server->addRow(QString::fromUtf8(f.prompt), entry);
                continue;
            }
            auto* row = new QHBoxLayout;
            row->addWidget(entry);
            auto* more = new QPushButton(QStringLiteral("..."));
            connect(more, &QPushButton::clicked, this, [this, entry, key, title = QString::fromUtf8(f.folderTitle)] {
                // The current folder belongs to the whole process and a folder dialog may change
                // it, so it is kept and put back for code that uses relative paths.
                const QString current = QDir::currentPath();
                const auto chosen = platform::MessageService::current().chooseFile(
                    {.title = title, .folder = {}, .fileName = {}, .filter = {}, .save = false, .parent = this,
                     .chooseFolder = true});
                QDir::setCurrent(current);
                // The field is filled from the copy and not from the chosen path, so it shows the
                // text as the setting holds it, after any cut to length.
                if (chosen && edit_.setText(key, QDir::toNativeSeparators(*chosen)))
                    entry->setText(edit_.text(key));
                // A choice sends the focus to the window's first control; a cancelled
                // dialog leaves it on the button.
                if (chosen && firstControl_)
                    firstControl_->setFocus(Qt::OtherFocusReason);
            });
            row->addWidget(more);
            local->addRow(QString::fromUtf8(f.prompt), row);
        }
        auto* ok = new QPushButton(QStringLiteral("POTRDI"));
        auto* cancel = new QPushButton(QStringLiteral("PREKLIČI"));
        // A failed save keeps the window open with the edits still in the copy, so the user can
        // try again or cancel.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (edit_.confirm())
                end();
            else
                platform::showMessage(QStringLiteral("OBVESTILO"),
                                      QStringLiteral("Nastavitev ni bilo mogoče shraniti v datoteko nastavitev."),
                                      platform::MessageIcon::Error, {}, 1, this);
        });
        connect(cancel, &QPushButton::clicked, this, [this] { end(); });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        column->addLayout(buttons);
        return page;
    }

    void showEvent(QShowEvent* event) override
    {
        QStackedWidget::showEvent(event);
        // Restored at the first show only, since later shows must not undo a move by the user. By
        // then the window has its parent, which placed() looks for.
        if (!std::exchange(placed_, true))
            restorePlace();
    }

    void closeEvent(QCloseEvent* event) override
    {
        QStackedWidget::closeEvent(event);
        // Stores once, and only for a close that was accepted after the window had been shown; a
        // window never shown has no position worth keeping.
        if (event->isAccepted() && placed_ && !std::exchange(stored_, true))
            storePlace();
    }

    // The window that stands in the frame: the frame's child holding this, or this.
    QWidget& placed()
    {
        // With no parent, or a parent of another kind, the cast gives null and the window itself
        // is placed.
        auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
        return child ? static_cast<QWidget&>(*child) : *this;
    }
    QString placeSection() const { return currentIndex() == 0 ? kGesloFTP : kNastavitveFTP; }
    void restorePlace()
    {
        QWidget& window = placed();
        platform::ui::restoreWindowPlacement(window, file_, placeSection(), platform::ui::Sizing::Fixed);
        // A stored position may lie outside a frame that is now smaller, so the child is brought
        // back into the visible area. A maximized child already fills it and is left alone.
        if (auto* child = qobject_cast<QMdiSubWindow*>(&window); child && child->mdiArea() && !child->isMaximized())
            platform::ui::keepWithin(*child, child->mdiArea()->viewport()->size());
    }
    void storePlace()
    {
        platform::ui::storeWindowPlacement(placed(), file_, placeSection(), platform::ui::Sizing::Fixed);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == entry_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                acceptEntry();
                // Swallowing the key also keeps the line edit from handling Enter itself, so
                // acceptEntry has to be called here.
                return true;  // not on to a default button: POTRDI takes the next Enter
            }
        }
        return QStackedWidget::eventFilter(watched, event);
    }

    // Right code: POTRDI shown, enabled and focused; else hidden and the focus back in
    // the entry.
    void acceptEntry()
    {
        // The entry can still report that it was left while the pages change; without this check a
        // late signal could pull the focus back to the hidden page.
        if (currentIndex() != 0)
            return;
        code_.setEntry(entry_->text());
        const bool right = code_.confirmOffered();
        // Enabling comes before the focus change because Qt does not give the focus to a disabled
        // widget.
        ok_->setVisible(right);
        ok_->setEnabled(right);
        if (right)
            ok_->setFocus();
        else
            entry_->setFocus();
    }

    void end()
    {
        // Closing the parent takes the surrounding frame away together with the content; only a
        // window without a parent closes itself.
        if (QWidget* child = parentWidget())
            child->close();
        else
            close();
    }

    static inline const QString kGesloFTP = QStringLiteral("GesloFTP");
    static inline const QString kNastavitveFTP = QStringLiteral("NastavitveFTP");

    platform::Settings file_;
    bool placed_ = false;
    bool stored_ = false;
    QLineEdit* entry_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLineEdit* firstControl_ = nullptr;  // the server's address, first of the settings page
    GesloFTP code_;
    FtpSettingsEdit edit_;
};

QPointer<QWidget>& openFtpWindow()
{
    // QPointer turns null when the window is destroyed, so the next start creates a new one
    // without any clearing here.
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

// Returns a window only when it has just created one. Null means that an open window was activated
// instead or that the context has no settings, so the caller must handle it. Nothing here shows or
// deletes the new window.
QWidget* startNastavitveFTP(platform::ui::WindowContext& context)
{
    // One FTP window at a time.
    if (QWidget* open = openFtpWindow()) {
        open->activateWindow();
        return nullptr;
    }
    if (!context.settings)
        return nullptr;
    auto* window = new FtpWindow(*context.settings);
    openFtpWindow() = window;
    return window;
}

}  // namespace shell
