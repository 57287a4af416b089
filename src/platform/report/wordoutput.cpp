/*
 * Writes report pages into a PDF document and opens it with a configured program or the desktop's
 * own. WordReportOutput() reads the margins from the settings, lets documentFile() choose the
 * file, has writeDocument() fill it through paintPage(), and then hands it over unless the options
 * say otherwise. The file has to be complete before openWithProgram() is called, because another
 * process reads it. OdpriDatoteko() is the way through the desktop and also takes web and mail
 * addresses.
 */
#include "platform/report/wordoutput.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/report/render.h"
#include "platform/services/messages.h"
#include "platform/services/process.h"

namespace platform::report {

namespace {

const QString kPreviewSection = QStringLiteral("WinwordPreview");
const QString kDefaultProgram = QStringLiteral("WINWORD.EXE");

// Gives a margin in millimetres, the unit writeDocument() works in. A negative setting counts as
// zero: -5 would otherwise push the page off the sheet.
double marginSetting(const QString& key)
{
    const QString text = PreberiAliZapisiINI(kPreviewSection, key, QStringLiteral("0"), QString(), IniDefault::Write,
                                             IniFileChoice::ProgramDefault);
    return std::max(0.0, settingNumber(text).toDouble());
}

// Why a program could not be started, as the word-processor output reports it.
struct StartError {
    int code;
    QString text;
};

// Turns the result of the path check into the number and text of the message. Ok leads to code 11,
// since this is asked after a failure: the path was fine, but the program did not take the
// document.
StartError startError(ProgramPathCheck check)
{
    switch (check) {
    case ProgramPathCheck::Missing: return {2, QStringLiteral("File was not found.")};
    case ProgramPathCheck::Empty:
    case ProgramPathCheck::NotAbsolute:
    case ProgramPathCheck::NotAFile: return {3, QStringLiteral("Path was not found.")};
    case ProgramPathCheck::NotExecutable:
        return {5, QStringLiteral("Attempt was made to dynamically link to a task, or there was a sharing or "
                                  "network-protection error.")};
    case ProgramPathCheck::Ok: break;
    }
    return {11, QStringLiteral("Executable file was invalid. Either it was not a Windows application or there was "
                               "an error in the .EXE image.")};
}

bool openWithProgram(const QString& document, QWidget* window)
{
    const QString named =
        PreberiAliZapisiINI(QStringLiteral("DravinReportBuilder"), QStringLiteral("WinwordPath"), kDefaultProgram,
                            QString(), IniDefault::ReadOnly, IniFileChoice::ProgramDefault)
            .trimmed();
    // An empty setting or the bare default name, in upper or lower case, names no particular
    // program, so the desktop picks one.
    if (named.isEmpty() || named.compare(kDefaultProgram, Qt::CaseInsensitive) == 0)
        return OdpriDatoteko(document);

    const QString program = currentPathMap()->toLocal(named);
    ProgramPathCheck check = checkProgramPath(program);
    // The document is handed over just when the path has passed its check. A failed check and a
    // failed hand-over both end in the one message below, such as "Run WINWORD.EXE error (2)" for
    // a missing file.
    if (check == ProgramPathCheck::Ok && handOverToProcess({program, {document}, {}, {}}).outcome ==
                                             ProcessOutcome::HandedOver)
        return true;
    const StartError error = startError(check);
    showMessage(QStringLiteral("Run WINWORD.EXE error (%1)").arg(error.code),
                program + QStringLiteral(" - ") + error.text, MessageIcon::Error, {QStringLiteral("OK")}, 1, window);
    return false;
}

// Where the document goes: the named file for "SAVE", else a new temporary file.
QString documentFile(const QString& fileName, bool save, bool append)
{
    const QString named = fileName.trimmed().isEmpty() ? QString() : currentPathMap()->toLocal(fileName);
    // The named file is used just with SAVE. When APPEND is given too and that file exists, a
    // temporary file is written instead and the existing one is left as it is.
    if (save && !named.isEmpty() && !(append && QFileInfo::exists(named))) {
        const QFileInfo info(named);
        // The last extension gives way to .pdf, as that is what gets written: "stanje.maj.doc"
        // becomes "stanje.maj.pdf" in the same folder.
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zadaver-izpis-XXXXXX.pdf"));
    file.setAutoRemove(false);  // the word processor reads it after this call
    // Opening creates the file under a unique name, and it stays, closed, when this object goes.
    // An empty result tells the caller that no file could be made.
    return file.open() ? file.fileName() : QString();
}

}  // namespace

// Fits each page into the area inside the margins. The sheet of the document follows
// `orientation`, which may differ from that of the pages; these are then shrunk and not turned.
bool writeDocument(const PageModel& pages, PageOrientation orientation, const QMarginsF& margins, const QString& file)
{
    const QSizeF sheet = pages.paper();
    const QSizeF upright(std::min(sheet.width(), sheet.height()), std::max(sheet.width(), sheet.height()));
    const QSizeF document = orientation == PageOrientation::Landscape ? upright.transposed() : upright;
    QPdfWriter writer(file);
    writer.setResolution(600);
    // The page layout itself has no margins. They are made by moving the painter below, so that
    // they are not counted twice.
    writer.setPageLayout(
        QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(), QPageLayout::Millimeter));
    const QSizeF area(document.width() - margins.left() - margins.right(),
                      document.height() - margins.top() - margins.bottom());
    // Margins that use up the sheet leave nothing to scale into: 110 mm left and right on a width
    // of 210 mm leave -10.
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    // One factor for both directions keeps the proportions, and the 1.0 keeps pages from being
    // enlarged. Pages of 297 x 210 mm on an upright sheet with margins of 10 mm have 190 x 277 mm
    // to fit, so the factor is min(1, 0.64, 1.32) = 0.64.
    const double scale = std::min({1.0, area.width() / sheet.width(), area.height() / sheet.height()});
    const double dotsPerMillimetre = writer.resolution() / kMillimetresPerInch;

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 1; page <= pages.pageCount(); ++page) {
        if (page > 1)
            writer.newPage();
        // Saved and restored for each page; otherwise shift and scale would add up from page to
        // page.
        painter.save();
        // Shifted before scaling, so that the margin keeps its full size: 10 mm is 236.2 dots at
        // 600 dpi whatever the factor. The other way round it would shrink with the page.
        painter.translate(margins.left() * dotsPerMillimetre, margins.top() * dotsPerMillimetre);
        painter.scale(scale, scale);
        paintPage(painter, pages, page);
        painter.restore();
    }
    return painter.end();
}

bool WordReportOutput(const PageModel& pages, PageOrientation orientation, KeepOrientation keep,
                      const QString& fileName, const QString& options, const QString& mode, QWidget* window)
{
    if (pages.isEmpty()) {
        QApplication::beep();
        return false;
    }
    // Yes overrides the orientation passed in. Landscape pages then go on an upright sheet, and
    // writeDocument() shrinks them to its width.
    if (keep == KeepOrientation::Yes)
        orientation = PageOrientation::Portrait;
    // The load time has no use when no program is waited for; it is read so that the
    // settings file holds every key of the output, as the old program left it.
    PreberiAliZapisiINI(kPreviewSection, QStringLiteral("WinwordLoadTime"), QStringLiteral("8"), QString(),
                        IniDefault::Write, IniFileChoice::ProgramDefault);
    // QMarginsF takes left, top, right and bottom in this order.
    const QMarginsF margins(marginSetting(QStringLiteral("WinwordLeftMargin")),
                            marginSetting(QStringLiteral("WinwordTopMargin")),
                            marginSetting(QStringLiteral("WinwordRightMargin")),
                            marginSetting(QStringLiteral("WinwordBottomMargin")));

    // The options are searched for words in any case, so "save,close" sets both.
    const QString wanted = options.toUpper();
    const QString file = documentFile(fileName, wanted.contains(u"SAVE"),
                                      mode.toUpper().contains(u"APPEND"));
    if (file.isEmpty() || !writeDocument(pages, orientation, margins, file))
        return false;
    // With CLOSE the written document is the whole result and no program is started.
    if (wanted.contains(u"CLOSE"))
        return true;
    return openWithProgram(file, window);
}

// Opens an address or a file with the desktop's program. Text with a scheme has to be a web
// address, a mail address or an existing local file; any other scheme is refused. Text without one
// is taken as a path.
bool OdpriDatoteko(const QString& text)
{
    QString target = clipped(text);
    if (target.trimmed().isEmpty())
        return false;
    // Without a scheme such an address would be looked up as a file below.
    if (target.startsWith(u"www.", Qt::CaseInsensitive))
        target.prepend(QStringLiteral("http://"));

    // "C:\..." is a path with a drive letter, not an address with the scheme "c".
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(target);
    QUrl url;
    if (match.hasMatch()) {
        url = QUrl(target, QUrl::StrictMode);
        const QString name = url.scheme().toLower();
        if (!url.isValid())
            return false;
        if (name == u"file") {
            if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).exists())
                return false;
        } else if (name == u"http" || name == u"https") {
            // An address such as "http:" may parse but names no server to go to.
            if (url.host().isEmpty())
                return false;
        } else if (name != u"mailto") {
            return false;
        }
    } else {
        // The path is mapped to this machine before the test, so that the file tested is the one
        // opened.
        const QString path = currentPathMap()->toLocal(target);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return false;
        url = QUrl::fromLocalFile(path);
    }
    // True means that the desktop took the request, not that a program has shown the document.
    return QDesktopServices::openUrl(url);
}

}  // namespace platform::report
