#pragma once
// The printed list of product groups (SFGRUPE), alone or each followed by its
// subgroups (SFPODGRU; the group's suppliers while subgroups serve as suppliers).
//
// The option window OknoIzpisaGrup "  IZPIS ŠIFRANTA SKUPIN IN PODSKUPIN" is called
// from the group list's "&Tiskaj   [F5]" in the list's context. Each opening proposes
// " Samo skupine" and the title "Šifrant skupin in podskupin"; the order is the one
// chosen last in any report option window of the program (shell/optionglobals.h): none
// is marked when that is another report's order of neither 1 nor 2, and the report then
// goes by name.
// "&Tiskaj [F5]" puts the choices into the context's values and starts the report
// IzpisSifrantGrup, which copies them when it starts.
//
//     OknoIzpisaGrup(context, Request::None, [](Response r) { ... });

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

struct GroupsReportOptions {
    enum Mode : int { GroupsOnly = 1, WithSubgroups = 2 };
    enum Order : int { ByName = 1, ByCode = 2 };
};

platform::report::OptionWindowDeclaration oknoIzpisaGrupOptions();

class OknoIzpisaGrupWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisaGrupWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The option window as a window procedure (the request is not used).
void OknoIzpisaGrup(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

// The report over every group with the options of the values it is started with, and
// the firm's name, address and today's date as the program's globals hold them now.
// A file without groups gives the empty-report notice.
platform::report::ReportProcedure izpisSifrantGrup();

}  // namespace products
