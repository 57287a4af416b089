#pragma once
// The header form's checks of a pro-forma's or an advance invoice's dates, as plain
// functions: the header form and the conversion into an advance invoice refuse the same
// dates with the same messages.

#include <QString>

#include "platform/core/dates.h"
#include "proforma/proformaheaderform.h"

namespace proforma {

// The refusal of a document date, empty when accepted: after `today`, or on or before
// the last monthly closing `closing` (0: none made).
inline QString documentDateRefusal(platform::DayNumber date, platform::DayNumber today, platform::DayNumber closing,
                                   bool advance)
{
    if (date > today)
        return headerform::kFutureDate;
    if (date > 0 && closing > 0 && date <= closing)
        return advance ? headerform::kAdvanceClosedDate : headerform::kClosedDate;
    return {};
}

// The refusal of a prepayment date, empty when accepted: after `today`.
inline QString prepaymentDateRefusal(platform::DayNumber date, platform::DayNumber today)
{
    return date > today ? headerform::kWrongPrepaymentDate : QString();
}

}  // namespace proforma
