#pragma once
// Windows of other parts that the product windows call by name, and what goes with
// each call. The windows are installed by the parts that build them (shell::
// installWindowProcedure for a window called in the caller's context,
// shell::installEntryProcedure for one started on its own); while one is not
// installed the button that calls it stays disabled and a call does nothing.
//
// What a call hands over goes with it, in the called window's context values under
// the old globals' names, never through a global that another window could change
// between the caller's setting and the callee's reading:
// - the stock card BrowseKarticaArtikla: the warehouse ("GLO:EnotaVnos" and
//   "GLO:Enota"), the product code ("GLO:ODEAN") and, when started on its own, the
//   document mark ("GLO:OznakaDokumenta", "GLO:OznakaSfvrpromDokumenta");
// - the shelf labels OknoIzpisNalepk: the number of labels ("GLO:STEVEC") and the
//   label text ("GLO:TEKST") of the highlighted row when the button was pressed.

#include <cstdint>

#include <QString>
#include <QStringView>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace products {

namespace callkey = shell::handover;

namespace procedure {
inline const QString BrowseKarticaArtikla = QStringLiteral("BrowseKarticaArtikla");
inline const QString OknoIzpisNalepk = QStringLiteral("OknoIzpisNalepk");
inline const QString OknoIzpisArtikli = QStringLiteral("OknoIzpisArtikli");
inline const QString IzpisArtiklovIzbranih = QStringLiteral("IzpisArtiklovIzbranih");
inline const QString IzpisNalepkIzbranihIzdelkov = QStringLiteral("IzpisNalepkIzbranihIzdelkov");
inline const QString IzpisNalepkIzbranihIzdelkovManjse = QStringLiteral("IzpisNalepkIzbranihIzdelkovManjse");
}  // namespace procedure

// Whether a window called in the caller's context is installed.
bool isCallable(QStringView name);
// Whether a window started on its own is installed.
bool isStartable(QStringView name);

// The stock card of `code` in `warehouse`, called in the caller's context (the
// caller reads its list again afterwards: the card may delete the product). Not
// installed: `done` gets Cancelled at once.
void callStockCard(platform::ui::WindowContext& context, std::uint16_t warehouse, const QString& code,
                   platform::ui::Continuation done);
// The stock card started as a window of its own; false when it is not installed.
bool startStockCard(std::uint16_t warehouse, const QString& code, const QString& mark);

// The labels proposed for a row's stock: the whole part of it; nothing for a negative
// stock (never a count that wraps round).
std::uint32_t labelCount(const platform::Decimal& stock);
// The label text of a product: its code without leading blanks, one blank, its name.
QString labelText(const platform::data::Record& product);

// Shelf labels of one product, called in the caller's context with the count and
// text; not installed: `done` gets Cancelled at once.
void callShelfLabels(platform::ui::WindowContext& context, std::uint32_t count, const QString& text,
                     platform::ui::Continuation done);

// A window of another part called by name in the caller's context with no values of
// its own (a report's option window); not installed: `done` gets Cancelled at once.
void callByName(platform::ui::WindowContext& context, QStringView name, platform::ui::Continuation done);

}  // namespace products
