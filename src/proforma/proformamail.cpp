/*
 * Mails a pro-forma or an advance invoice by writing its PDF first and then handing a prefilled
 * mailto: address to the desktop's mail program. A run goes through the printer check, the reading
 * of date and buyer, the print with its preview, the warnings and the question, and each step that
 * stops it answers its continuation with Cancelled. The address and subject stay in the calling
 * list's values, from which the link opens the same mail again. The launcher that takes the
 * address is one replaceable object for the whole program, and its answer may come seconds after
 * the call.
 */
#include "proforma/proformamail.h"

#include <memory>
#include <optional>

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/wordoutput.h"
#include "platform/services/messages.h"
#include "proforma/proformalist.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using platform::clipped;
using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

QString mailSubject(bool advance, std::int32_t number, platform::DayNumber date, const QString& file)
{
    // A date of zero or less gives no text, so the subject then has nothing after "z dne".
    const QString day = date > 0 ? platform::Picture::parse(u"@D06.").format(static_cast<long long>(date)) : QString();
    return (advance ? QStringLiteral("Avansni račun št. ") : QStringLiteral("Predračun št. ")) +
           QString::number(number) + QStringLiteral(" z dne ") + day + QStringLiteral("     -    PRIPNITE DATOTEKO: ") +
           clipped(file);
}

bool usableMailAddress(const QString& address)
{
    // The place of the two characters does not matter, because the result only decides whether
    // mailProformaPdf shows its warning.
    const QString a = clipped(address).trimmed();
    return !a.isEmpty() && a.contains(u'@') && a.contains(u'.');
}

QUrl mailTarget(const QString& address, const QString& subject)
{
    // Every character of the address but "@" that is not plain is encoded ("&", "?", "#"
    // and blanks would end or split it), the subject likewise (UTF-8).
    const QByteArray to = QUrl::toPercentEncoding(clipped(address).trimmed(), "@");
    // Both parts are already percent-encoded, so they are parsed as they stand: "Predračun št. 57"
    // travels as "Predra%C4%8Dun%20%C5%A1t.%2057".
    return QUrl::fromEncoded("mailto:" + to + "?Subject=" + QUrl::toPercentEncoding(subject), QUrl::StrictMode);
}

namespace {

// How long a launcher that has not ended yet may still fail the opening: after that it
// stays with the mail program it started.
constexpr int kLauncherWatchMs = 5000;

MailLauncher& installedLauncher()
{
    // Created empty at the first use; the reference returned is what setMailLauncher assigns to
    // and openMail copies from.
    static MailLauncher launcher;
    return launcher;
}

void desktopLauncher(const QUrl& target, QObject* receiver, std::function<void(bool)> opened)
{
    // Looked up for every mail. Without the program the desktop services answer at once, so
    // `opened` runs before this function returns and the receiver is not needed.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        opened(platform::report::OdpriDatoteko(target.toString(QUrl::FullyEncoded)));
        return;
    }
    processMailLauncher(program)(target, receiver, std::move(opened));
}

}  // namespace

MailLauncher processMailLauncher(const QString& program)
{
    return [program](const QUrl& target, QObject* receiver, std::function<void(bool)> opened) {
        // Told once: the first of its failure, its end and the end of the watch.
        auto tell = std::make_shared<std::function<void(bool)>>(std::move(opened));
        QPointer<QObject> alive(receiver);
        // `watched` tells a caller that passed no receiver, who is always answered, from one whose
        // receiver has since been destroyed, who must not be called any more.
        const auto once = [tell, alive, watched = receiver != nullptr](bool ok) {
            if (!*tell)
                return;
            // The callback is taken out and emptied before it runs, so a second signal, even one
            // arriving during the call, finds nothing left to tell.
            const auto f = std::move(*tell);
            *tell = {};
            if (!watched || alive)
                f(ok);
        };
        // Not owned by the window: the mail program the launcher starts may outlive it.
        auto* process = new QProcess;
        // The address is passed as one argument of its own, so no shell can split it or interpret
        // its characters.
        process->setProgram(program);
        process->setArguments({target.toString(QUrl::FullyEncoded)});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process, [process, once](int code, QProcess::ExitStatus status) {
            once(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
        // Only a failed start is handled here, since QProcess sends no finished() after it. A
        // crash sends both signals and is left to the handler above, which also deletes the
        // process.
        QObject::connect(process, &QProcess::errorOccurred, process, [process, once](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            once(false);
            process->deleteLater();
        });
        // The process is the timer's context, so a process deleted earlier takes the timer with
        // it. A launcher ending with code 3 after two seconds reports a failure; one still running
        // after five seconds is reported as opened, and its object lives on until it ends.
        QTimer::singleShot(kLauncherWatchMs, process, [once] { once(true); });
        process->start();
    };
}

void setMailLauncher(MailLauncher launcher)
{
    installedLauncher() = std::move(launcher);
}

void openMail(const QUrl& target, const QString& question, QWidget* parent, std::function<void(MailOpening)> done)
{
    // Holds `done` by reference, so it may be used only before `done` is moved into the launcher's
    // callback below.
    const auto tell = [&done](MailOpening how) {
        if (done)
            done(how);
    };
    if (!question.isEmpty() && !platform::askYesNo(mailtexts::kQuestionTitle, question, {}, 1, parent))
        return tell(MailOpening::Declined);
    // A copy is called, so replacing the launcher while a mail is being opened does not touch the
    // running call.
    const MailLauncher launcher = installedLauncher() ? installedLauncher() : MailLauncher(desktopLauncher);
    launcher(target, parent, [done = std::move(done)](bool opened) {
        if (done)
            done(opened ? MailOpening::Opened : MailOpening::Failed);
    });
}

void openLastMail(const QVariantMap& values, QWidget* parent, std::function<void(bool)> done)
{
    // The launcher can answer seconds later, so the window is followed by a QPointer and not by
    // the bare pointer.
    QPointer<QWidget> window(parent);
    openMail(mailTarget(values.value(mailkey::Address).toString(), values.value(mailkey::Subject).toString()),
             QString(), parent, [window, done = std::move(done)](MailOpening how) {
                 if (how == MailOpening::Failed)
                     platform::showMessage(mailtexts::kNoMailTitle, mailtexts::kNoMailText,
                                           platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1,
                                           window.data());
                 if (done)
                     done(how == MailOpening::Opened);
             });
}

namespace {

struct MailDocument {
    platform::DayNumber date = 0;
    QString address;
};

// The document's date and its buyer's address, as they are when the mail starts.
std::optional<MailDocument> readMailDocument(platform::data::DataContext& data, const DocumentId& id)
{
    platform::data::FileAccess* headers = data.file(u"DOKUMENT");
    platform::data::FileAccess* partners = data.file(u"SFPARTN");
    if (!headers || !partners)
        return std::nullopt;
    // A missing header stops the mail, while a missing partner only leaves the address empty and
    // leads to the address warning later.
    const std::optional<Record> header =
        shell::readAside(*headers, u"DOK:ENOTASTEVILKAKLJUC", [&id](Record& k) { id.setInto(k); });
    if (!header)
        return std::nullopt;
    MailDocument m;
    m.date = header->day(u"DATUMDOKUMENTA");
    const std::optional<Record> partner = shell::readAside(*partners, u"SFPARTN:SIFRAKLJUC", [&header](Record& k) {
        k.setInteger(u"SIFRA", header->integer(u"PARTNER"));
    });
    if (partner)
        m.address = clipped(partner->text(u"EMAIL"));
    return m;
}

void finish(const Continuation& done, Response r)
{
    if (done)
        done(r);
}

void mailHanded(WindowContext& context, bool advance, Continuation done)
{
    // The handed values do not say which kind of document this is, so the calling procedure
    // supplies it.
    ProformaPrintOptions options = ProformaPrintOptions::from(context.values);
    options.advance = advance;
    if (!handedDocument(context.values)) {
        finish(done, Response::Cancelled);
        return;
    }
    mailProformaPdf(context, options, std::move(done));
}

}  // namespace

void mailProformaPdf(WindowContext& context, ProformaPrintOptions options, Continuation done)
{
    // Checked before anything is read or printed, so a missing setting costs the user no preview.
    if (clipped(QString(shell::globals().PDFTISKALNIK)).trimmed().isEmpty()) {
        platform::showMessage(mailtexts::kNoPrinterTitle, mailtexts::kNoPrinterText, platform::MessageIcon::Exclamation,
                              {QStringLiteral("Zapri")}, 1, context.window);
        finish(done, Response::Cancelled);
        return;
    }
    const std::optional<MailDocument> document = readMailDocument(context.data(), options.document);
    if (!document) {
        finish(done, Response::Cancelled);
        return;
    }
    // Copied out first, because the call below moves `options` away and the order in which its
    // arguments are evaluated is not fixed.
    const bool advance = options.advance;
    const std::int32_t number = options.document.stevilkaDokumenta;
    printProformaPdf(
        context, std::move(options),
        [&context, advance, number, m = *document, done = std::move(done)](const QString& file) {
            // An empty name means that no existing file came out of the preview.
            if (file.isEmpty()) {
                platform::showMessage(mailtexts::kNotWrittenTitle, mailtexts::kNotWrittenText,
                                      platform::MessageIcon::Warning, {QStringLiteral("Zapri")}, 1, context.window);
                finish(done, Response::Cancelled);
                return;
            }
            if (!usableMailAddress(m.address))
                platform::showMessage(mailtexts::kAddressTitle, mailtexts::kAddressText + m.address,
                                      platform::MessageIcon::Exclamation, {}, 1, context.window);
            const QString subject = mailSubject(advance, number, m.date, file);
            // Stored before the question, so the link can open this mail even after a No or a
            // failed launch.
            context.values.insert(mailkey::Address, m.address);
            context.values.insert(mailkey::Subject, subject);
            // The callback uses `context` by reference, so the context must live until the
            // launcher answers. The window goes along as the receiver, which keeps a late answer
            // from reaching a closed window.
            openMail(mailTarget(m.address, subject), advance ? mailtexts::kAdvanceQuestion : mailtexts::kQuestion,
                     context.window, [&context, file, done](MailOpening how) {
                         // No program took the mail: the file is there, to be sent some other way.
                         if (how == MailOpening::Failed)
                             platform::showMessage(
                                 mailtexts::kNoMailTitle,
                                 mailtexts::kNoMailText + mailtexts::kNoMailFile + file + mailtexts::kNoMailFileEnd,
                                 platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, context.window);
                         // A declined question and a failed launch look the same to the caller:
                         // both are Cancelled.
                         finish(done, how == MailOpening::Opened ? Response::Completed : Response::Cancelled);
                     });
        });
}

void IzpisPredracunaVPdf(WindowContext& context, Request, Continuation done)
{
    mailHanded(context, false, std::move(done));
}

void IzpisAvansnegaRacunaVPdf(WindowContext& context, Request, Continuation done)
{
    mailHanded(context, true, std::move(done));
}

void installProformaMail()
{
    // The lists look these procedures up by name, so the names must be the ones their buttons use.
    shell::installWindowProcedure(names::kPdfMail, IzpisPredracunaVPdf);
    shell::installWindowProcedure(names::kAdvancePdfMail, IzpisAvansnegaRacunaVPdf);
}

}  // namespace proforma
