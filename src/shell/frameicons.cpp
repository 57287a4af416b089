#include "shell/frameicons.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QStandardPaths>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace shell::frame {
namespace {

constexpr std::array kSizes{16, 22, 24, 32};

// Whether `root` holds the theme's folder, looked at once per root: most roots hold no
// theme at all, and a frame asks for a few dozen icons.
bool holdsTheme(const QString& root)
{
    static std::mutex mutex;
    static std::map<QString, bool> seen;
    const std::lock_guard lock(mutex);
    const auto [at, added] = seen.try_emplace(root, false);
    if (added)
        at->second = QFileInfo(root + QStringLiteral("/Tango")).isDir();
    return at->second;
}

}  // namespace

QList<std::pair<int, QString>> iconFiles(const QString& name)
{
    QList<std::pair<int, QString>> files;
    // The platform's icon folders, and the system's data folders' for a platform that
    // names none (offscreen).
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots.push_back(data + QStringLiteral("/icons"));
    const QString file = u'/' + name + QStringLiteral(".png");
    for (const QString& root : std::as_const(roots)) {
        if (!holdsTheme(root))
            continue;
        for (const int size : kSizes) {
            const QString side = QString::number(size);
            const QString path = root + QStringLiteral("/Tango/") + side + u'x' + side + file;
            if (QFileInfo::exists(path))
                files.push_back({size, path});
        }
        if (!files.isEmpty())
            break;
    }
    return files;
}

namespace {

// An icon whose files are looked for when its sizes are first asked for and read when
// it is first drawn; copies share what was found and read.
class ThemeFileEngine : public QIconEngine {
public:
    explicit ThemeFileEngine(QString name) : state_(std::make_shared<State>(std::move(name))) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    // The largest size the theme has that fits, without reading an image.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        int best = 0;
        for (const auto& [side, path] : files())
            if (side <= std::min(size.width(), size.height()) || best == 0)
                best = side;
        return best ? QSize(best, best) : QSize();
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& [side, path] : files())
            sizes.push_back(QSize(side, side));
        return sizes;
    }
    bool isNull() override { return files().isEmpty(); }
    QString key() const override { return QStringLiteral("zadaver.themefile"); }
    QIconEngine* clone() const override { return new ThemeFileEngine(*this); }

private:
    struct State {
        explicit State(QString n) : name(std::move(n)) {}
        QString name;
        std::optional<QList<std::pair<int, QString>>> files;
        std::optional<QIcon> icon;
    };

    const QList<std::pair<int, QString>>& files()
    {
        if (!state_->files)
            state_->files = iconFiles(state_->name);
        return *state_->files;
    }
    const QIcon& icon()
    {
        if (!state_->icon) {
            QIcon read;
            for (const auto& [side, path] : files())
                read.addFile(path, QSize(side, side));  // with its size given, read when drawn
            state_->icon = read;
        }
        return *state_->icon;
    }

    std::shared_ptr<State> state_;
};

struct Named {
    int equate;
    const char* name;
};

// By meaning: the toolbar (-57 to -90) and the menu items.
constexpr Named kIcons[] = {
    // toolbar
    {-57, "actions/system-log-out"},                  // IZHOD
    {-58, "actions/mail-message-new"},                // NAROČILO
    {-60, "actions/go-bottom"},                       // NABAVA: goods come in
    {-62, "actions/edit-undo"},                       // VRAČILO
    {-64, "actions/go-next"},                         // IZDAJA: goods go out
    {-66, "mimetypes/x-office-document"},             // RAČUNI
    {-68, "mimetypes/x-office-document-template"},    // PREDRAČ.
    {-70, "categories/preferences-system"},           // RAČUNI STORITVE
    {-71, "mimetypes/x-office-spreadsheet-template"}, // AVANSNI R.
    {-72, "apps/accessories-calculator"},             // KALKULAC.
    {-73, "mimetypes/package-x-generic"},             // IZDELKI
    {-74, "mimetypes/x-office-spreadsheet"},          // KARTICA
    {-75, "actions/bookmark-new"},                    // NALEPKE
    {-76, "apps/system-users"},                       // PARTNERJI
    {-77, "status/network-transmit-receive"},         // IZDELKI KARTICE
    {-78, "places/folder"},                           // SKUPINE
    {-79, "devices/media-floppy"},                    // KOPIJE
    {-90, "actions/system-search"},                   // KONTROLA CEN
    // the "..." buttons beside the document buttons: the choice of kind and warehouse
    {-59, "actions/document-open"},
    {-61, "actions/document-open"},
    {-63, "actions/document-open"},
    {-65, "actions/document-open"},
    {-67, "actions/document-open"},
    {-69, "actions/document-open"},
    // menu items
    {-3, "categories/applications-system"},
    {-4, "devices/printer"},
    {-5, "places/network-server"},
    {-6, "actions/system-log-out"},
    {-8, "actions/go-bottom"},
    {-9, "actions/edit-undo"},
    {-10, "actions/go-jump"},
    {-11, "actions/view-refresh"},
    {-13, "actions/system-search"},
    {-15, "actions/mail-message-new"},
    {-17, "actions/go-next"},
    {-18, "actions/go-jump"},
    {-20, "mimetypes/x-office-document"},
    {-21, "actions/document-print"},
    {-22, "categories/preferences-system"},
    {-23, "mimetypes/x-office-document-template"},
    {-24, "mimetypes/x-office-address-book"},
    {-25, "actions/document-properties"},
    {-27, "apps/office-calendar"},
    {-29, "devices/multimedia-player"},
    {-30, "actions/system-search"},
    {-31, "actions/go-jump"},
    {-33, "actions/go-jump"},
    {-34, "actions/go-jump"},
    {-36, "apps/accessories-calculator"},
    {-37, "mimetypes/package-x-generic"},
    {-38, "places/folder"},
    {-39, "apps/utilities-system-monitor"},
    {-40, "apps/utilities-system-monitor"},
    {-41, "mimetypes/x-office-spreadsheet"},
    {-42, "actions/bookmark-new"},
    {-43, "mimetypes/x-office-address-book"},
    {-44, "apps/utilities-system-monitor"},
    {-45, "apps/utilities-system-monitor"},
    {-46, "apps/utilities-system-monitor"},
    {-47, "apps/utilities-system-monitor"},
    {-48, "apps/utilities-system-monitor"},
    {-49, "apps/utilities-system-monitor"},
    {-50, "mimetypes/x-office-spreadsheet"},
    {-52, "devices/drive-harddisk"},
    {-54, "apps/help-browser"},
    {-55, "apps/system-software-update"},
};

}  // namespace

QString iconName(int equate)
{
    for (const Named& n : kIcons)
        if (n.equate == equate)
            return QString::fromLatin1(n.name);
    return {};
}

QIcon themeIcon(const QString& name)
{
    return QIcon(new ThemeFileEngine(name));
}

QIcon programIcon()
{
    return themeIcon(QStringLiteral("apps/system-file-manager"));  // the firm's records in a cabinet
}

QIcon icon(int equate)
{
    const QString name = iconName(equate);
    return name.isEmpty() ? QIcon() : themeIcon(name);
}

}  // namespace shell::frame
