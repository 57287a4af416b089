#pragma once
// The printed code list of sales representatives (SFPRODAJ).
//
// The option window OknoIzpisaReferentov is called from a window (the list of
// representatives) in that window's context. It shows the order and the title,
// and "&Tiskaj [F5]" puts them into the context's values under the names of the
// old globals ("GLO:SORT", "GLO:NAZIVIZPISA") and starts the report
// IzpisSifrantReferentov, which copies those values when it starts: the report
// runs on a worker of its own with a progress window and ends in the preview.
// The window answers Completed when it started the report, Cancelled otherwise.
//
//     OknoIzpisaReferentov(context, Request::None, [](Response r) { ... });

#include <QString>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace codelists {

// Keys of WindowContext::values for the options of a report.
namespace reportkey {
inline const QString& Sort = shell::handover::SORT;                // 1 by name, 2 by code
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;  // the report's title line
}  // namespace reportkey

// The option window "  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV": the order
// " Razvrščanje" ("GLO:SORT": 1 " Po nazivu", 2 " Po šifri"; the order chosen last in
// any report option window of the program, shell/optionglobals.h: another report's
// value other than 1 or 2 shows no choice) and "Naziv izpisa:" ("GLO:NAZIVIZPISA", 100
// characters, always the
// report's own title: a title typed for an earlier print is not kept).
platform::report::OptionWindowDeclaration oknoIzpisaReferentovOptions();

class OknoIzpisaReferentovWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    static constexpr int kByName = 1;
    static constexpr int kByCode = 2;

    explicit OknoIzpisaReferentovWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The option window as a window procedure (the request is not used).
void OknoIzpisaReferentov(platform::ui::WindowContext& context, platform::ui::Request request,
                          platform::ui::Continuation done);

// The report over every representative, in the order and with the title of the
// values it is started with, and the firm's name, address and today's date as the
// program's globals hold them now.
platform::report::ReportProcedure izpisSifrantReferentov();
// Starts the report for the context's window, which its progress and preview
// windows belong to.
void IzpisSifrantReferentov(platform::ui::WindowContext& context);

}  // namespace codelists
