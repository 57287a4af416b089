#pragma once
// The FIFO card's prints, from the card's list, each a run of its own over the card's
// work file with the warehouse, the title and the period handed over by value:
// IzpisFIFOZbirno, the layers that still hold stock, and IzpisFIFOAnaliticno, every
// layer with the write-offs taken from it. Both take the rows whose date lies in the
// period (a blank start is the beginning, a blank end is open) and print the
// shortfalls (issues no layer covered) in the layer band.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "platform/report/reportrun.h"

namespace stock {

inline const QString kIzpisFIFOZbirno = QStringLiteral("IzpisFIFOZbirno");
inline const QString kIzpisFIFOAnaliticno = QStringLiteral("IzpisFIFOAnaliticno");

struct FifoPrint {
    std::uint16_t enota = 0;
    QString title;  // GLO:NAZIVIZPISA of the card's window
    platform::DayNumber from = 0;
    platform::DayNumber to = 0;
    bool inPeriod(platform::DayNumber date) const { return (from == 0 || date >= from) && (to == 0 || date <= to); }
};

platform::report::ReportProcedure izpisFIFOZbirno(const FifoPrint& print);
platform::report::ReportProcedure izpisFIFOAnaliticno(const FifoPrint& print);

}  // namespace stock
