#pragma once
// The delivery-note line form UpdateDOKPROMEDobavnica " AŽURIRANJE POSTAVKE DOBAVNICE":
// one line of a note added, changed, viewed or deleted. It finds the product (typed,
// picked in BrowseARTIKLI or among the products of a group in OknoGrupeArtikli),
// proposes price, discount and VAT code from the product, the customer's contract and
// the note's kind, shows stock, margin and reverse-charge VAT, warns when stock is short
// or the price is below cost, and on "V redu" writes the line with its stock and
// buy-back booking in one transaction (stock::KnjizenjeZaloge). Answers Completed when
// the line was written or deleted, Cancelled otherwise.
//
// The call. The line list calls the form in its own context by name
// (shell::windowProcedure(u"UpdateDOKPROMEDobavnica")) with the request (insert,
// change, delete, view) and, by value in the context's values (LineFormCall):
// - the note: "Dobavnica:VrstaProdaje", "Dobavnica:Enota", "Dobavnica:OznakaDokumenta",
//   "Dobavnica:VrstaPrometa", "Dobavnica:StevilkaDokumenta";
// - the list's context: "Dobavnica:PrometNaZalogo" (stock sign), "Dobavnica:SifraKalo"
//   (the shrinkage kind), "Dobavnica:VrstaPrometaLP" (the own-consumption kind),
//   "Dobavnica:LastnaPoraba" (1: an own-use kind), "Dobavnica:ZakljucenoDoDatuma"
//   (the warehouse's closed-to date).
// The values hold for one call: the form removes them. A caller that hands none of these
// gives the note by its number "DOK:STEVILKADOKUMENTA" (removed too) within the document
// context of its values (shell::DocumentContext, as the header form is called), else
// (a change, view or delete) the form takes the note of the line in the DOKPROME buffer;
// the context is then the one its window was started with (the document context in its
// values, the settings and the stored kind and warehouse). A new line without a note
// handed is not opened (answer Cancelled): the DOKUMENT buffer may hold another note
// than the one the caller means.
// For a change, view or delete the line is current in the DOKPROME buffer; for a new
// line the caller may have primed and reserved it (its identity must be the note's),
// or the form primes it. Nothing the form needs comes from a global that another
// window may change: the new line's warehouse is the note's, the stock figures shown
// belong to the form.
//
// Windows the form calls by name, in the caller's context (their buttons disabled while
// they are not installed):
// - BrowseARTIKLI (select): a choice leaves the product in the ARTIKLI buffer;
// - OknoGrupeArtikli (products of a group, F9, new lines only): a choice answers
//   Completed with the product's code in the value "GLO:ODEAN" (else the ARTIKLI
//   buffer's); a cancel changes nothing;
// - BrowseSFDDV (select; the code list's own when not installed by name);
// - BrowseSNSTEVenArtikel (serial numbers, F7, products with ARTIKLI:SNVNOS "D"): gets
//   the line as it stands, the note's date and whether the line is new
//   (stock::SerialNumberLine, stock::callSerialNumbers); nothing of it stays in the
//   caller's values.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "platform/core/decimal.h"
#include "platform/ui/form.h"
#include "shell/lineformrecords.h"

namespace delivery {

namespace lineform {
inline const QString kProcedure = QStringLiteral("UpdateDOKPROMEDobavnica");
using namespace shell::lineform;
inline const QString kSerialButton = QStringLiteral("Vnos  SN    [F7]");
inline const QString kGroupButton = QStringLiteral("Izdeleki po skupini   [F9]");
inline const QString kReverseChargeTitle = QStringLiteral(" OBRNJENA DAVČNA OBVEZNOST");
inline const QString kReverseCharge =
    QStringLiteral(" Te davčne stopnje ne morete uporabiti, ker ne izdajate blaga za davčnega zavezanca.");
inline const QString kInvoiced = QStringLiteral("Ne moreš popravljati fakturirane dobavnice");
inline const QString kNoZeroRateTitle = QStringLiteral(" OPOZORILO");
// The group picker's answer.
inline const QString kODEAN = shell::lineform::kGroupAnswer;
}  // namespace lineform

// What the caller hands the form (see above).
struct LineFormCall {
    NoteId note;
    NoteContext context;

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no note.
    static std::optional<LineFormCall> from(const QVariantMap& values);
    // Removes them again: they hold for one call.
    static void forget(QVariantMap& values);
};

// --- the rules of the form, apart from its window ------------------------------------

// Where a below-cost warning is given.
enum class BelowCostPlace : std::uint8_t { Discount, Quantity, Ok };

// The kind of the note as the warnings see it.
enum class LineKind : std::uint8_t { Ordinary, Shrinkage, OwnConsumption };

struct BelowCostWarning {
    QString title;  // " 1.OPOZORILO" ... "10. OPOZORILO - SPREMENITE CENO"
    QString text;
};

// The below-cost warning of `place`, if any: `price` is the price compared (the price
// without VAT at the quantity, the net price after discount elsewhere), `cost` the
// line's cost price. The price shown is the one compared; amounts to 2 places, the
// discount as a whole number.
std::optional<BelowCostWarning> belowCostWarning(BelowCostPlace place, LineKind kind, const platform::Decimal& price,
                                                 const platform::Decimal& discount, const platform::Decimal& cost);

// The discount that gives away `share` percent of the margin between `price` and
// `cost` (LOC:POSEBENPOPUST), 2 places; 0 at price 0.
platform::Decimal specialDiscount(const platform::Decimal& price, const platform::Decimal& cost,
                                  const platform::Decimal& share);

// --- the window procedure ------------------------------------------------------------

const platform::ui::FormDeclaration& updateDOKPROMEDobavnicaForm();

void UpdateDOKPROMEDobavnica(platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done);

// Installs the form by its name (shell::installWindowProcedure).
void installLineForm();

}  // namespace delivery
