#pragma once
// The printed list of products whose stock in one warehouse is below zero, for a
// range of groups, valued at the average purchase price and at the two wholesale
// prices, with totals per group and for the warehouse.
//
// The option window OknoIzpisNegativnihZalog "  IZPIS IZDELKOV Z NEGATIVNO ZALOGO" is
// called from the product list's "   NEG. ZALOGE" in the list's context, with the
// warehouse of the list's row in the context's values ("GLO:Enota"). Each opening
// proposes the range from the first to the last group and the title "Negativna zaloga
// izdelkov na skladišču". The window stays open: each press of "  &IZPIS   [F5]" starts
// one more report with the choices of that press, the title extended once by the group
// range.
//
// Each report first runs PripravaZaIzpisNegZalog, which fills the work table TmpWKF
// with one row per product with negative stock in the warehouse and range, in one
// transaction, in work files of that report's own (two reports of one window never
// share a row); a row that cannot be added ends the preparation with the error, and a
// cancelled preparation prints nothing. The report then prints the rows by warehouse,
// group (both in the order of their codes) and name.

#include <functional>

#include "platform/data/fileaccess.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

// The declaration, with the group range proposed from the first to the last group in
// `context`.
platform::report::OptionWindowDeclaration oknoIzpisNegativnihZalogOptions(platform::ui::WindowContext& context);

class OknoIzpisNegativnihZalogWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisNegativnihZalogWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr)
        : OptionWindow(context, oknoIzpisNegativnihZalogOptions(context), parent)
    {
    }
};

// The option window as a window procedure (the request is not used).
void OknoIzpisNegativnihZalog(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

// The title of a run: the window's title followed by the group range with the groups'
// names, at most 100 characters.
QString negativeStockTitle(const QString& title, std::uint16_t from, const QString& fromName, std::uint16_t to,
                           const QString& toName);

// Adds the work row in the TmpWKF buffer (tests put a failing one in its place).
using WorkRowAdd = std::function<platform::data::Status(platform::data::FileAccess& workFile)>;

// The preparation and the report of one press.
platform::report::ProcessProcedure pripravaZaIzpisNegZalog(WorkRowAdd add = {});
platform::report::ReportProcedure izpisZalogeArtikliNegativno();

}  // namespace products
