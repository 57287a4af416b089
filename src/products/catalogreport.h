#pragma once
// The printed product catalogue (ARTIKLI): one line per product with its code, name,
// group and wholesale prices and, on request, a second line with its stock and stock
// value in one warehouse.
//
// The option window OknoIzpisArtikli "  IZPIS ŠIFRANTA IZDELKOV" is called from the
// product list, the product search by content and the service-product list in their
// contexts. Each opening proposes the first warehouse from 1 up and the title
// "Šifrant izdelkov"; the name and group ranges and the order are those chosen last in
// any report option window of the program, the stock boxes those chosen last in this
// window (shell/optionglobals.h). " VREDNOST ZALOGE " shows only while " Vrednost" is
// ticked, and ticking it proposes "Nabavna". Nothing reaches the program's shared
// warehouse (GLO:Enota of the stock card's print). "&Tiskaj [F5]" puts the choices into
// the caller's values and starts IzpisSifrantArtikli, which copies them when it starts.
//
// The report reads the products by name (order 1 and any order outside the window's
// choices), by group (2) or by code (3) within the ranges (a blank name or 0 group as
// the upper bound is no upper bound; a start above the end holds nothing); the stock
// line comes from the stock record of the warehouse (none, or one that cannot be read:
// the product's code with " - BRANJE ZALOGE" tells it, its stock counts as 0 and the
// report goes on), is left out for stock 0 and below when " Zaloga 0 in manjša" is
// ticked, and values the stock at the stored average purchase value ("Nabavna") or at
// the price without VAT ("Prodajna"). The closing block "Nastavitev izpisa:" always
// prints: a run that prints no product shows the page header and that block.
//
//     OknoIzpisArtikli(context, Request::None, [](Response r) { ... });

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

struct CatalogReportOptions {
    enum Order : int { ByName = 1, ByGroup = 2, ByCode = 3 };
    // GLO:NABAVNAPRODAJNAZALOGA as the window's choice holds it.
    static constexpr int kNabavna = 'N';
    static constexpr int kProdajna = 'P';
};

// The declaration, with the warehouse proposed as the first unit from 1 up in `context`.
platform::report::OptionWindowDeclaration oknoIzpisArtikliOptions(platform::ui::WindowContext& context);

class OknoIzpisArtikliWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisArtikliWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);

private:
    void valueTicked(bool ticked);
};

// The option window as a window procedure (the request is not used).
void OknoIzpisArtikli(platform::ui::WindowContext& context, platform::ui::Request request,
                      platform::ui::Continuation done);

platform::report::ReportProcedure izpisSifrantArtikli();

}  // namespace products
