#pragma once
// The goods-receipt line form UpdateDOKPROMENabave1 "  AŽURIRANJE POSTAVKE DOKUMENTA
// NABAVE": one line of a receipt (document mark "N") added, changed, viewed or deleted.
// The user picks the product (typed, or BrowseARTIKLI, also with "F4"), enters quantity,
// purchase price and discount; the form shows the product's stock, its last purchase
// price, the net price and value and, with PrikazMarzePriVnosu, the margins. "Kalkulacija
// [F10]" works out new sale prices from the net price (KalkulacijaMPpriNabavi in a retail
// warehouse, KalkulacijaVPpriNabavi in a wholesale one), "Vnos SN  [F7]" opens the serial
// numbers of the line's product (BrowseSNSTEVenArtikel). Answers Completed when the line
// was written or deleted, Cancelled otherwise.
//
// "V redu" writes, in one transaction: the line and its stock (stock::KnjizenjeZaloge,
// the receipt's rule), the product's new prices and margins when a calculation was
// confirmed (the product read again inside it, only those fields written), the
// price-change log record (ZapisSpremembeCen) and the buy-back record. Any failure
// rolls all of it back, shows why and keeps the form open; notices (the calculated
// price taken, a buy-back record that already exists) come after the commit. Deleting
// the last line of a product on the receipt removes the receipt's buy-back record of
// that product. The warehouse's closed-to date and the receipt are read again inside
// that transaction: a receipt closed meanwhile is refused.
//
// The call. The receipt list calls the form in its own context by name
// (shell::windowProcedure(u"UpdateDOKPROMENabave1")) with the request and, by value in
// the context's values (ReceiptLineCall), the receipt, the list's stock sign and, in the
// supplier mode, the receipt's supplier (what the product picker offers). The values hold
// for one call: the form removes them. Without them a change, view or delete takes the
// receipt of the line in the DOKPROME buffer and the sign of its transaction kind; a new
// line without a receipt handed is not opened.
//
// Nothing the form needs comes from a global another window may change: the stock
// figures, the calculation's results, the closed-to date and the supplier belong to the
// form. Only the settings (and the supplier the product picker reads, set just before
// it is called) are shared.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "platform/core/decimal.h"
#include "platform/ui/form.h"
#include "shell/lineformrecords.h"
#include "shell/linewarnings.h"
#include "stock/stockposting.h"

namespace purchasing {

namespace receiptline {
inline const QString kProcedure = QStringLiteral("UpdateDOKPROMENabave1");
inline const QString kTitle = QStringLiteral("  AŽURIRANJE POSTAVKE DOKUMENTA NABAVE");
using namespace shell::lineform;
inline const QString kCalculationButton = QStringLiteral("Kalkulacija  [F10]");
inline const QString kSerialButton = QStringLiteral("Vnos SN  [F7]");

inline const QString kClosedTitle = QStringLiteral("PREPOVEDANO");
inline const QString kClosed = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !");
inline const QString kWarningTitle = shell::linewarning::kTitle;
inline const QString kTransferQuantity =
    QStringLiteral(" Verjetno je podatek o količini prevelik - trenutna zaloga je namreč manjša !?");
inline const QString kNegativePrice = shell::linewarning::kNegativePrice;
inline const QString kDiscountOver100 = QStringLiteral("Popust ne more biti večji od 100 % !");
inline const QString kReturnDate = QStringLiteral(" Ali ste prepričani, da je datum vračila pravilen ? ");
inline const QString kRetailWithStock = QStringLiteral(
    " Kalkulacije za izračun cen v prodaji na drobno| ne morete uporabiti, ker ima ta izdelek zalogo !|| "
    "Cene lahko spreminjate samo z zapisnikom o spremembi cen !");
inline const QString kBuyBackDuplicate = QStringLiteral(" Izdelek tega dokumenta že obstaja v evidenci BB !");
inline const QString kInfoTitle = QStringLiteral(" INFORMACIJA");
inline const QString kSeriousTitle = QStringLiteral(" UHH ... - RESNA NAPAKA");
}  // namespace receiptline

// The return line form UpdateDOKPROMEVracilo " AŽURIRANJE POSTAVKE DOKUMENTA VRAČILA
// DOBAVITELJU" is this form for one line of a return to a supplier (kind 13, stock sign
// "+"), called by the return lists the same way. Its differences:
// - the quantity the user types is the amount returned: it is stored negated (5 stores
//   -5, -5 stores 5) each time the user changes it, never in the pass at "V redu"; a
//   warning (checkReturnQuantity) when what the change adds exceeds a stock above 0;
// - the line is posted by stock::PostingVariant::Return (the net price becomes the last
//   purchase price only of a stock record the line creates), goods only, in the same
//   transaction as the line and a confirmed price rewrite; no price-change record and
//   no buy-back record. A service is not posted, as its receipt does not post it: its
//   return would otherwise leave it a negative stock it never had, and a change of a
//   return line stored earlier would take back a posting that was never made;
// - "Kalkulacija  [F8]"; in a retail warehouse refused while the product has stock;
// - no margin limit warning; serial numbers (F7) get the returned amounts, positive;
// - a return within its warehouse's closed period opens for viewing.
namespace returnline {
using namespace shell::lineform;
inline const QString kProcedure = QStringLiteral("UpdateDOKPROMEVracilo");
inline const QString kGroupButton = QStringLiteral("Izdelki po skupini   [F9]");
}  // namespace returnline

// What the receipt list hands the form (see above).
struct ReceiptLineCall {
    stock::DocumentId receipt;     // sales type, warehouse, mark "N", kind, number
    QString prometNaZalogo;        // the list's stock sign: "+", "-" or other
    std::uint32_t dobavitelj = 0;  // the receipt's supplier for the product picker (supplier mode), else 0

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no receipt.
    static std::optional<ReceiptLineCall> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

// --- the rules of the form, apart from its window ------------------------------------

// The quantity as stored and the warning (title, text) of a quantity accepted: on the
// transfer kind the sign turns and a quantity above the stock (while it is above 0)
// warns; on any other kind a doubtful quantity (shell::quantityDoubtful) warns.
struct QuantityCheck {
    platform::Decimal quantity;
    QString title;  // empty: no warning
    QString text;
};
QuantityCheck checkQuantity(const platform::Decimal& entered, const platform::Decimal& stock, bool transferKind);
// A return line's quantity typed (the amount returned) as stored, negated, and the
// warning when what it adds to the amount the line returned before (`returnedBefore`,
// positive; 0 for a new line) exceeds `stock`, a stock above 0 only.
QuantityCheck checkReturnQuantity(const platform::Decimal& typed, const platform::Decimal& stock,
                                  const platform::Decimal& returnedBefore);

// --- the window procedure ------------------------------------------------------------

const platform::ui::FormDeclaration& updateDOKPROMENabave1Form();
const platform::ui::FormDeclaration& updateDOKPROMEVraciloForm();

void UpdateDOKPROMENabave1(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

void UpdateDOKPROMEVracilo(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Install the forms by their names (shell::installWindowProcedure).
void installReceiptLineForm();
void installReturnLineForm();

}  // namespace purchasing
