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
//    writes the file when printed from;
// 4. no file written by this run (preview closed unprinted, write failed): the warning,
//    no mail;
// 5. a buyer's address that is blank, or lacks "@" or ".": the warning, the mail goes on;
// 6. the subject names the document and the file, whole; the address and subject are
//    kept in the list's values for the link;
// 7. the question; on Yes the desktop opens an encoded mailto: address.
// The run takes the document and the options by value: nothing another window sets
// meanwhile reaches it, and no other window's print goes to PDF because of it.

#include <cstdint>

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
// With a question, asks it (Yes goes on); then the desktop opens the mail. True when
// the mail program was asked to open.
bool openMail(const QUrl& target, const QString& question, QWidget* parent);

// The mail of `options.document` (a pro-forma, or an advance invoice with
// options.advance) as above; the address and subject go into `context.values`
// (mailkey) once the file is written. `done` gets Completed when the mail was opened.
void mailProformaPdf(platform::ui::WindowContext& context, ProformaPrintOptions options,
                     platform::ui::Continuation done = {});
// The link: the last mail of `values` (none yet: no address, no subject), at once.
bool openLastMail(const QVariantMap& values, QWidget* parent);

// The window procedures the lists' buttons call by name (proforma::names::kPdfMail and
// kAdvancePdfMail) with the highlighted document handed by value.
void IzpisPredracunaVPdf(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);
void IzpisAvansnegaRacunaVPdf(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

}  // namespace proforma
