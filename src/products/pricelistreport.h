#pragma once
// The printed price list: the products of a range of groups, grouped by group, each
// with its wholesale and retail price without and with VAT.
//
// The option window OknoIzpisCenik "  IZPIS CENIKA IZDELKOV" is called from the
// product list's "     CENIK" in the list's context. Each opening proposes the title
// "CENIK IZDELKOV"; the group range is the calling window's last choice. "& IZPIS
// [F7]" starts IzpisArtikliCenik, which copies the choices when it starts.
//
// The report reads the products by group, subgroup and name within the range (0 as
// the upper bound is no upper bound; a start above the end holds nothing), with a
// header before each group. The page header carries the firm's stamp logo
// (APPINS:LOGOTIPZIG, a path of the firm's settings mapped to this system) when the
// firm's record names one and it can be read.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

platform::report::OptionWindowDeclaration oknoIzpisCenikOptions();

class OknoIzpisCenikWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisCenikWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The option window as a window procedure (the request is not used).
void OknoIzpisCenik(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

platform::report::ReportProcedure izpisArtikliCenik();

}  // namespace products
