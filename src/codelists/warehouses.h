#pragma once
// Warehouses and business units (SFENOTE): the list BrowseSFENOTE, which is the
// warehouse picker of the whole program, and the form UpdateSFENOTE.
//
// A caller picks a unit in its own context: it sets nothing but the request,
//     BrowseSFENOTE(context, Request::Select, [&](Response r) { ... });
// and after Completed the chosen unit is in the context's SFENOTE record buffer
// (ENOTA, NAZIV, TIP, PROMETZAKLJUCENDODATUMA ...). Units are added, changed and
// deleted from the picker too.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

class QWidget;

namespace codelists {

const platform::ui::ListDeclaration& browseSFENOTEList();
const platform::ui::FormDeclaration& updateSFENOTEForm();

// Window procedures: the list and the form called in the caller's context.
void BrowseSFENOTE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateSFENOTE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
// The warehouse of an option window, looked up by name (SFENOTE:NAZIVKLJUC) with
// BrowseSFENOTE as its picker, its code in the window's own `code` (which must
// outlive the declaration's use).
platform::ui::LookupDeclaration warehouseLookup(std::uint16_t& code);
// The date up to which the unit's turnover is closed (SFENOTE:PROMETZAKLJUCENDODATUMA),
// read from the stored unit in `data` (inside its transaction when one is open) without
// disturbing the SFENOTE buffer; no date when the unit does not exist or cannot be read.
platform::DayNumber closedToDate(platform::data::DataContext& data, std::uint16_t unit);
// The same read through `units` (an SFENOTE file); `status` (when given) tells whether
// the unit was found, is missing or could not be read.
platform::DayNumber closedToDate(platform::data::FileAccess& units, std::uint16_t unit,
                                 platform::data::Status* status = nullptr);

// The closed-period rule: a document dated `date` lies in the closed period of a unit
// whose turnover is closed up to `closedTo` when it is dated and falls on or before that
// date (no closing date closes nothing). Such a document is not changed.
constexpr bool inClosedPeriod(platform::DayNumber date, platform::DayNumber closedTo)
{
    return date > 0 && date <= closedTo;
}
// The same for the stored unit `unit` of `data` (closedToDate).
bool inClosedPeriod(platform::data::DataContext& data, std::uint16_t unit, platform::DayNumber date);

// The warehouse type (SFENOTE:TIP "M", "V", "R", "K") in words as the document lists
// show it ("MALOPRODAJA" ...; another type shows nothing). The selection windows have
// their own words (shell::DocumentSelection::warehouseTypeText).
QString listWarehouseType(const QString& tip);
// The same in the words of the order, return and pro-forma transfer windows: a retail
// warehouse is "PRODAJA NA DROBNO".
QString warehouseTypeInFull(const QString& tip);

// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseSFENOTE(platform::ui::WindowContext& context);

}  // namespace codelists
