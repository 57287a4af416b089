#pragma once
// UpdateDOKUMENTNabave1 "   AŽURIRANJE DOKUMENTA NABAVE": the header of one goods
// receipt, with the tabs "  &GLAVA DOKUMENTA  " and "  &OPOMBE DOKUMENTA  ". The
// receipt lists call it by name in their own context:
//
//     const auto* form = shell::windowProcedure(u"UpdateDOKUMENTNabave1");
//     (*form)(context, Request::Change, [&](Response r) { ... });
//
// What the call reads of the caller's context:
// - the request: Insert, Change or View; Delete is refused (a receipt with lines is
//   never deleted whole: its lines go one by one through the line form, each with its
//   stock, and the empty header through the list's waste bin);
// - the list's document context in its values (shell::DocumentContext::copyInto): a new
//   receipt takes its identity from it, the duplicate delivery-note check and the notes
//   picker work in it;
// - the receipt for change and view: values' "DOK:STEVILKADOKUMENTA" (within the list's
//   context) when given, else the header in the context's DOKUMENT buffer; read anew.
//   The value holds for one call: the form removes it;
// - for insert, the new header the list primed and the layer numbered and added.
// The closed-to date is never taken from the caller: each test reads the receipt's own
// warehouse's SFENOTE:PROMETZAKLJUCENDODATUMA when it runs.
//
// What it leaves in the caller's context:
// - the answer: Completed when the header was saved, Cancelled otherwise;
// - values' "GLO:PopustOdstotekPrej": the total discount as the form found it when it
//   opened (decimal text), which the list compares with the stored header's;
// - values' "GLO:StevilkaNovegaPrevzema" after a new receipt was saved: its number.
//
// "V redu" refuses a date in the closed period of the receipt's warehouse on insert and
// on change. A changed date reaches the receipt's lines in the transaction that writes
// the header: a line that cannot take it leaves header and lines as they were, names
// the line and keeps the form open. A cancelled insert removes its reserved header when
// it still has no line (checked and removed in one transaction); a header that another
// station gave a line meanwhile is kept.

#include <QString>

#include "platform/ui/form.h"
#include "shell/handover.h"

namespace platform::data {
class Record;
}
namespace shell {
struct DocumentContext;
}

namespace purchasing {

namespace receiptheader {
inline const QString kProcedure = QStringLiteral("UpdateDOKUMENTNabave1");
inline const QString kTitle = QStringLiteral("   AŽURIRANJE DOKUMENTA NABAVE");
inline const QString StevilkaDokumenta = QStringLiteral("DOK:STEVILKADOKUMENTA");
inline const QString& PopustOdstotekPrej = shell::handover::PopustOdstotekPrej;
inline const QString StevilkaNovegaPrevzema = QStringLiteral("GLO:StevilkaNovegaPrevzema");
inline const QString kClosed = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !");
inline const QString kDatesWrong = QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta ali datuma dobavnice !");
inline const QString kMonthly = QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !");
inline const QString kInvoiceDateWrong =
    QStringLiteral(" Verjetna napaka pri vnosu datuma dobavnice ali datuma prejetega računa !");
inline const QString kDueDateWrong =
    QStringLiteral(" Verjetna napaka pri vnosu datuma prejetega računa ali datuma roka plačila !");
}  // namespace receiptheader

// The return header form UpdateDOKUMENTVracila "   AŽURIRANJE DOKUMENTA VRAČILA
// DOBAVITELJU" is this form for a return to a supplier, called by the return lists the
// same way and leaving the same values. Its differences: the return's own fields (no
// fiscal marks, no supplier's invoice; "Blago izdal:"), only number, date and supplier
// required; a return within its warehouse's closed period opens for viewing only;
// no check of a delivery note booked before; "Iskanje  [ F9]" looks a goods receipt's
// delivery note up through the product list (BrowseARTIKLI, closing after its stock
// card) and the card's "-> V vračilo", whose answer comes back in the form's values.
namespace returnheader {
inline const QString kProcedure = QStringLiteral("UpdateDOKUMENTVracila");
inline const QString kTitle = QStringLiteral("   AŽURIRANJE DOKUMENTA VRAČILA DOBAVITELJU");
inline const QString kProductList = QStringLiteral("BrowseARTIKLI");
inline const QString& ZapriPoKartici = shell::handover::ZapriPoKartici;
inline const QString& DobavnicaZaVracilo = shell::handover::DobavnicaZaVracilo;
inline const QString& DatumDobavniceZaVracilo = shell::handover::DatumDobavniceZaVracilo;
}  // namespace returnheader

const platform::ui::FormDeclaration& updateDOKUMENTNabave1Form();
const platform::ui::FormDeclaration& updateDOKUMENTVracilaForm();

// What a new header is primed with over its identity: the identity of `list` once more,
// no exchange rate, the time of day and the fiscal marks, cut to the fields' widths.
void primeReceiptHeader(platform::data::Record& header, const shell::DocumentContext& list);

void UpdateDOKUMENTNabave1(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

void UpdateDOKUMENTVracila(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Install the forms under their names for the receipt and return lists.
void installReceiptHeaderForm();
void installReturnHeaderForm();

}  // namespace purchasing
