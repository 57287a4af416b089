#pragma once
// The pro-forma (or advance invoice) mailed as a PDF file: " IZPIS v PDF (in e-mail)" of
// the pro-forma lists and the advance-invoice list, and the link under the buttons that
// opens the list's last mail again.
//
// The mail (mailProformaPdf):
// 1. no PDF printer named in the settings ("PDF tiskalnik"): the message, nothing else;
// 2. the document's date and the buyer's address are read when it starts;
// 3. the detailed layout in PDF mode whatever "IzpisPredracunaPodrobno" says (an advance
//    invoice in its own layout, into "AVANSNI_RAČUN_" + number + ".PDF"); its preview
//    writes the file when printed from, or the file "Shrani kot PDF" names;
// 4. no file written by this run (preview closed unprinted, write failed): the warning,
//    no mail;
// 5. a buyer's address that is blank, or lacks "@" or ".": the warning, the mail goes on;
// 6. the subject names the document and the file, whole; the address and subject are
//    kept in the list's values for the link;
// 7. the question; on Yes the desktop opens an encoded mailto: address; when no program
//    takes it (no launcher, or the launcher fails), the user is told so, with the name
//    of the PDF file that was written.
// The run takes the document and the options by value: nothing another window sets
// meanwhile reaches it, and no other window's print goes to PDF because of it.

#include <cstdint>
#include <functional>

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"
#include "proforma/proformaprint.h"

class QWidget;

namespace proforma {

namespace mailtexts {
inline const QString kNoPrinterTitle = QStringLiteral(" OPOZORILO");
inline const QString kNoPrinterText = QStringLiteral(
    " V nastavitvah programa najprej določite #PDF tiskalnik# !|| Datoteka - Nastavitve programa - Zavihek IZPISI "
    "DOKUMENTOV");
inline const QString kNotWrittenTitle = QStringLiteral(" OPOZORILO");
inline const QString kNotWrittenText = QStringLiteral(" PDF datoteka ni bila shranjena, e-pošta ni pripravljena.");
inline const QString kAddressTitle = QStringLiteral("OPOZORILO");
inline const QString kAddressText = QStringLiteral(" Kupec nima (pravilnega) e-naslova !||e-naslov: ");
inline const QString kQuestionTitle = QStringLiteral("Send this message now?");
inline const QString kQuestion =
    QStringLiteral("Ali želite stranki poslati predračun v PDF obliki po elektronski pošti ?");
inline const QString kAdvanceQuestion =
    QStringLiteral("Ali želite stranki poslati avansni račun v PDF obliki po elektronski pošti ?");
inline const QString kNoMailTitle = QStringLiteral(" OPOZORILO");
inline const QString kNoMailText = QStringLiteral(" Programa za e-pošto ni bilo mogoče odpreti.");
inline const QString kNoMailFile = QStringLiteral("|| PDF datoteka je shranjena: ");
inline const QString kNoMailFileEnd = QStringLiteral("|| Pošljite jo kupcu s svojim programom za e-pošto.");
inline const QString kLink = QStringLiteral("PDF v e-mail");
inline const QString kTwinLink = QStringLiteral("PDF e-mail");
}  // namespace mailtexts

// The list's last mail, kept in the list's own values while its window is open.
namespace mailkey {
inline const QString Address = QStringLiteral("LOC:PdfEmailNaslov");
inline const QString Subject = QStringLiteral("LOC:PdfEmailZadeva");
}  // namespace mailkey

// "Predračun št. 57 z dne 05.03.2026     -    PRIPNITE DATOTEKO: <file>" (an advance
// invoice: "Avansni račun št. ..."), never cut.
QString mailSubject(bool advance, std::int32_t number, platform::DayNumber date, const QString& file);
// Not blank, with an "@" and a ".".
bool usableMailAddress(const QString& address);
// mailto: with the address (trailing blanks dropped) and the subject, each encoded.
QUrl mailTarget(const QString& address, const QString& subject);
// How a mailto: address reaches the mail program; `opened` is told (on the caller's
// thread, never after `receiver` went) whether a program took it.
using MailLauncher =
    std::function<void(const QUrl& target, QObject* receiver, std::function<void(bool opened)> opened)>;
// The desktop's launcher `program` ("xdg-open") started with the address, no shell: it
// took the address unless it could not start or ended with an error within a few
// seconds (it may stay with the mail program it started, which then counts as taken).
MailLauncher processMailLauncher(const QString& program);
// What opens the mails: by default the desktop's launcher when there is one, else Qt's
// desktop services. An empty launcher puts the default back (tests put their own).
void setMailLauncher(MailLauncher launcher);

enum class MailOpening : std::uint8_t { Opened, Declined, Failed };
// With a question, asks it (No: Declined); then the mail program is asked to open the
// address. `done` gets how it went; a failure is not shown here.
void openMail(const QUrl& target, const QString& question, QWidget* parent, std::function<void(MailOpening)> done);

// The mail of `options.document` (a pro-forma, or an advance invoice with
// options.advance) as above; the address and subject go into `context.values`
// (mailkey) once the file is written. `done` gets Completed when the mail was opened.
void mailProformaPdf(platform::ui::WindowContext& context, ProformaPrintOptions options,
                     platform::ui::Continuation done = {});
// The link: the last mail of `values` (none yet: no address, no subject), at once; a
// mail program that cannot be opened is told. `done` gets whether it opened.
void openLastMail(const QVariantMap& values, QWidget* parent, std::function<void(bool opened)> done = {});

// The window procedures the lists' buttons call by name (proforma::names::kPdfMail and
// kAdvancePdfMail) with the highlighted document handed by value.
void IzpisPredracunaVPdf(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);
void IzpisAvansnegaRacunaVPdf(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

}  // namespace proforma
