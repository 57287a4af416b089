#pragma once
// The parts a document line form (DOKPROME: delivery notes, receipts, supplier returns,
// orders, pro-forma and advance invoices) is built of, each family's form declaring only
// its differences over them:
// - the code records it shows beside its line, read into the form's buffers: the product
//   (ARTIKLI) and its unit of measure (SFEM), the VAT code (SFDDV), the line's warehouse
//   (SFENOTE) and kind (SFVRPROM);
// - the product taken by its code, from the product picker (BrowseARTIKLI) or from the
//   products of a group (OknoGrupeArtikli);
// - the serial-number button shown for a product with serial numbers;
// - a new line primed for its document, and the answer of a call that opens no form.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QString>
#include <QVariantMap>

#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/formcalls.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentformnames.h"
#include "shell/handover.h"

namespace shell {

// The windows every line form calls by name, and what they answer with.
namespace lineform {
inline const QString kProductPicker = QStringLiteral("BrowseARTIKLI");
inline const QString kGroupPicker = QStringLiteral("OknoGrupeArtikli");
inline const QString kSerialNumbers = QStringLiteral("BrowseSNSTEVenArtikel");
// The products of a group answer with the chosen product's code.
inline const QString& kGroupAnswer = shell::handover::ODEAN;
// The stock figures a delivery note's or a receipt's line form shows.
inline const QString& kZadnjaNabCena = shell::handover::ZADNJANABCENA;
inline const QString& kTrenutnaZaloga = shell::handover::TRENUTNAZALOGAIZDELKA;
inline const QString& kNarocenaZaloga = shell::handover::TRENUTNANAROCENAZALOGA;
// The figures a line form shows beside its line, kept among its values: the warehouse's
// type, the sale prices without and with VAT, the net sale value and the margin (a sale
// line), the net purchase price and value and the margin before and after (a purchase
// line), and the contract's notice.
inline const QString kTipSkladisca = QStringLiteral("LOC:TIPSKLADISCA");
inline const QString kCenaBrezDDV = QStringLiteral("LOC:CENABREZDDV");
inline const QString kCenaZDDV = QStringLiteral("LOC:CENAZDDV");
inline const QString kNetoProdVrednost = QStringLiteral("LOC:NETOPRODVREDNOST");
inline const QString kMarza = QStringLiteral("LOC:MARZA");
inline const QString kNetoNabavnaCena = QStringLiteral("LOC:NETONABAVNACENA");
inline const QString kNetoNabVrednost = QStringLiteral("LOC:NETONABVREDNOST");
inline const QString kSedanjaMarza = QStringLiteral("LOC:SEDANJAMARZA");
inline const QString kNovaMarza = QStringLiteral("LOC:NOVAMARZA");
inline const QString kPogodba = QStringLiteral("LOC:POGODBA");
// The title of a line form opened to delete its line (receipts, returns, orders).
inline const QString kDeleteTitle = QStringLiteral(" BRISANJE POSTAVKE DOKUMENTA - potrdite z gumbom *V redu* ");
}  // namespace lineform

// --- the form ---------------------------------------------------------------------------

// The line in the form's own buffer.
platform::data::Record& formLine(platform::ui::FormController& form);
// The stock figures (lineform::kZadnjaNabCena, kTrenutnaZaloga, kNarocenaZaloga) set to 0
// until the product's stock is read.
void zeroStockFigures(platform::ui::FormController& form);
// A new line (the insert request).
bool isNewLine(const platform::ui::FormController& form);
// A figure the form keeps among its values ("LOC:...", "GLO:..."), 0 when it holds none.
platform::Decimal formDecimal(platform::ui::FormController& form, const QString& name);

// --- the code records ---------------------------------------------------------------

// The reads of the code records (platform::ui::lookUp): Found, NotFound or Failed, the
// buffer cleared unless Found. A failed read is told unless `report` is Quiet (a record
// only shown, as the form opens).

// The product of code `ean` (ARTIKLI:SIFRAKLJUC); an empty code is NotFound.
platform::ui::Lookup readFormProduct(platform::ui::FormController& form, const QString& ean,
                                     platform::data::Report report = platform::data::Report::Show);

// The unit of measure (SFEM) of the product in the ARTIKLI buffer.
platform::ui::Lookup readFormProductUnit(platform::ui::FormController& form,
                                         platform::data::Report report = platform::data::Report::Show);

// The VAT code `code` (SFDDV:SIFRADDVKLJUC).
platform::ui::Lookup readFormVat(platform::ui::FormController& form, std::int64_t code,
                                 platform::data::Report report = platform::data::Report::Show);

// The warehouse (SFENOTE) and the kind (SFVRPROM) of the line in the form's own buffer;
// a buffer is cleared where there is no record. The warehouse's type goes to the form's
// value "LOC:TIPSKLADISCA".
void readFormWarehouseAndKind(platform::ui::FormController& form);

// What a customer's terms propose for a new line of the product in the ARTIKLI buffer:
// the discount of the customer's contract (SFPARPOG: for goods or for services) and its
// VAT code (ZNESEK4, 0 for none), the customer's own discount on the product (KUPARTPO)
// winning over the contract's. No discount when neither holds one. A read that fails is
// told and counted among the form's failed lookups (platform::ui::lookupFailures); nothing
// is proposed then.
struct CustomerTerms {
    std::optional<platform::Decimal> discount;
    std::int64_t vatCode = 0;
};
CustomerTerms customerTerms(platform::ui::FormController& form, std::int64_t partner);

// A product with serial numbers (ARTIKLI:SNVNOS "D") in the ARTIKLI buffer.
bool hasSerialNumbers(platform::ui::FormController& form);
// The button of `caption` shown only for a product with serial numbers.
void showSerialButton(platform::ui::FormController& form, const QString& caption);

// --- the product of the line ------------------------------------------------------------

// What a form does with a product found for its line (in the ARTIKLI buffer).
using ProductTaken = std::function<void(platform::ui::FormController&)>;

// The code of the line (DOKPROME:EAN) left: an empty code passes (the required check
// names it), a known one is handed to `found`, an unknown one opens the picker (`pick`,
// true when it answered with a product at once) unless OK checks every field. A read
// that fails (the product's or one of `found`'s lookups) is told and keeps the focus on
// the code.
bool productCodeAccepted(platform::ui::FormController& form, const ProductTaken& found,
                         const std::function<bool(platform::ui::FormController&)>& pick);

// As productCodeAccepted, a known code's product going to `chosen` only on a new line and
// not while OK checks every field: a stored line keeps what it was written with.
bool newLineCodeAccepted(platform::ui::FormController& form, const ProductTaken& chosen,
                         const std::function<bool(platform::ui::FormController&)>& pick);

// The product picker `picker` (BrowseARTIKLI) called to select: its choice, left in the
// ARTIKLI buffer, goes to `chosen`; a cancel to `cancelled`, else the focus goes back to
// the code. Without the picker the focus goes to the code. True when the picker answered
// with a product at once.
bool pickFormProduct(platform::ui::FormController& form, const QString& picker, const ProductTaken& chosen,
                     const ProductTaken& cancelled = {});

// A name typed where the line's code goes (DOKPROME:EAN with a letter, no product's
// code): the product picker called next opens on the first product whose name is at or
// after it in name order (ARTIKLI:NAZIVKLJUC), not at its start. The ARTIKLI buffer holds
// that product meanwhile; the result restores it as it was (for a cancelled pick). Empty
// (nothing changed) when the code holds no letter or no name follows it.
std::optional<platform::data::FileAccess::SavedBuffer> locateProductAtTypedName(platform::ui::FormController& form);

// A family's way with the products of a group (OknoGrupeArtikli).
struct GroupPick {
    QString picker;                // the window called to select
    QString answer;                // the value its choice answers with, the product's code
    bool bufferWhenNoCode = true;  // no code answered: the product in the ARTIKLI buffer
    QString focusOnAnswer;         // the field focused as soon as it answers (empty: none)
    QString focusOnChoice;         // the field focused after a product was taken (empty: none)
    QString focusAtEnd;            // the field focused last, whatever the answer (empty: none)
};
// The picker called when it is installed and `allowed`: the product chosen, read by its
// code, goes to `chosen`. Only this pick's answer counts.
void pickFromGroup(platform::ui::FormController& form, const GroupPick& pick, bool allowed, const ProductTaken& chosen);

// --- the call -----------------------------------------------------------------------------

// A value of a line form's call, by value in the context's values under the family's
// prefix ("Dobavnica:", "Nabava:"): the prefix and `name`.
QString callKey(const QString& prefix, QStringView name);

// The document of the call (`Id` holds vrstaProdaje, enota, oznakaDokumenta, vrstaPrometa
// and the number `number`) under "VrstaProdaje", "Enota", "OznakaDokumenta",
// "VrstaPrometa" and "StevilkaDokumenta".
template <class Id>
void putCalledDocument(QVariantMap& values, const QString& prefix, const Id& id, std::int32_t Id::*number)
{
    values[callKey(prefix, u"VrstaProdaje")] = id.vrstaProdaje;
    values[callKey(prefix, u"Enota")] = uint{id.enota};
    values[callKey(prefix, u"OznakaDokumenta")] = id.oznakaDokumenta;
    values[callKey(prefix, u"VrstaPrometa")] = uint{id.vrstaPrometa};
    values[callKey(prefix, u"StevilkaDokumenta")] = id.*number;
}

// The document of the call; nothing when the values hold no number.
template <class Id>
std::optional<Id> calledDocument(const QVariantMap& values, const QString& prefix, std::int32_t Id::*number)
{
    if (!values.contains(callKey(prefix, u"StevilkaDokumenta")))
        return std::nullopt;
    Id id;
    id.vrstaProdaje = values.value(callKey(prefix, u"VrstaProdaje")).toString();
    id.enota = static_cast<std::uint16_t>(values.value(callKey(prefix, u"Enota")).toUInt());
    id.oznakaDokumenta = values.value(callKey(prefix, u"OznakaDokumenta")).toString();
    id.vrstaPrometa = static_cast<std::uint16_t>(values.value(callKey(prefix, u"VrstaPrometa")).toUInt());
    id.*number = values.value(callKey(prefix, u"StevilkaDokumenta")).toInt();
    return id;
}

// The values of the call removed again, the document's and the family's own (`more`):
// they hold for one call.
void forgetCall(QVariantMap& values, const QString& prefix, std::initializer_list<QStringView> more);

// A new line of a document in the lines file `lines` (DOKPROME): when `reservedIsOurs`
// is given and says the line the caller reserved is the document's, that line; else a
// reserved line is given back and a new one primed (its number reserved) from the
// cleared buffer `setDocument` fills. False when it could not be primed.
bool primeDocumentLine(platform::data::DataContext& data, QStringView lines,
                       const std::function<void(platform::data::Record&)>& setDocument,
                       const std::function<bool(const platform::data::Record&)>& reservedIsOurs = {});

// For an insert, the new line primed by `prime`, which says in `opened` whether it opened
// the lines file (DOKPROME) to do so; a lines file it opened is closed again when the line
// could not be primed. Other requests pass. False when the form cannot open.
bool newLinePrimed(platform::data::DataContext& data, platform::ui::Request request, bool& opened,
                   const std::function<bool(bool& opened)>& prime);

// The session (of a stock::LineFormSessions) of a line form about to open in `context`:
// its call, the document's header as read and whether the procedure opened the lines file.
template <class Sessions, class Call>
auto& startLineSession(Sessions& sessions, const platform::ui::WindowContext& context, const Call& call,
                       const std::optional<platform::data::Record>& header, bool openedLines)
{
    auto& s = sessions.start(context);
    s.openedLines = openedLines;
    s.call = call;
    s.header = header;
    return s;
}

// A line form's declaration `d` finished: `write` writes the line (with what goes with
// it, as its serial numbers) and the form's session in `sessions` (a static of the
// form's source, begun by startLineSession) ends with the form.
template <class Sessions>
platform::ui::FormDeclaration lineFormWithSessions(platform::ui::FormDeclaration d, Sessions& sessions,
                                                   decltype(platform::ui::FormDeclaration::writing) write)
{
    d.writing = std::move(write);
    d.closing = [&sessions](platform::ui::FormController& f) { sessions.close(f); };
    return d;
}

// The line a caller reserved in `lines` given back (a new line whose form does not open).
void giveBackReserved(platform::data::DataContext& data, QStringView lines);

// A new line's product fields blank: no VAT code or rate, no names, goods ("B"), and the
// time it was begun.
void blankNewLine(platform::data::Record& line);

// The answer of a line form's call that opens no form (or after it): the request ends.
void answerCall(platform::ui::WindowContext& context, const platform::ui::Continuation& done,
                platform::ui::Response response);

}  // namespace shell
