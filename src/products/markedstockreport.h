#pragma once
// The printed stock of the products marked in a marker list (the product search by
// content): each marked product with its prices and its stock in one warehouse.
//
// The marker list hands the marked codes by value: either directly,
//     IzpisArtiklovIzbranih(context, {"0012345", "AB-77"}, [](Response r) { ... });
// or through the procedure installed under the name "IzpisArtiklovIzbranih", which
// takes them from the caller's own values (productreportkey::OznaceniZapisi, a
// QStringList of ARTIKLI:EAN) as they are when it is called.
//
// The small window OknoZaSkladisce "Izberi skladišče" asks first for the warehouse
// (proposed: the lowest warehouse code; none at all: a notice and 1). "Potrdi" starts
// the report IzpisArtiklovIzbranih over the marked products, read by their codes and
// printed in the order of their short names, each with the stock of the chosen
// warehouse (blank without a stock record); "Prekliči" ends without output, and so
// does a call without marked codes. The preview opens at the page's width.

#include <QStringList>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

// Key of WindowContext::values for the warehouse chosen in OknoZaSkladisce.
namespace productreportkey {
inline const QString IzbranoSkladisce = QStringLiteral("GLO:IZBRANOSKLADISCE");
}

class OknoZaSkladisceWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoZaSkladisceWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The window on its own: `done` gets Completed with the chosen warehouse in the
// context's values (productreportkey::IzbranoSkladisce), Cancelled after "Prekliči".
void OknoZaSkladisce(platform::ui::WindowContext& context, platform::ui::Continuation done);

// The report over the marked products in the chosen warehouse.
platform::report::ReportProcedure izpisArtiklovIzbranih(QStringList markedCodes, std::uint16_t warehouse);

void IzpisArtiklovIzbranih(platform::ui::WindowContext& context, QStringList markedCodes,
                           platform::ui::Continuation done);
// The procedure installed by name: the marked codes from the caller's values.
void IzpisArtiklovIzbranihProcedure(platform::ui::WindowContext& context, platform::ui::Request request,
                                    platform::ui::Continuation done);

}  // namespace products
