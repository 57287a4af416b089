#pragma once
// A document header's new date carried to its lines (DOKPROME or an alias of it), inside
// the transaction that writes the header: the header forms of delivery notes, goods
// receipts, orders and pro-forma invoices carry it so, each family in its own way.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrors.h"

namespace shell {

namespace headerform {
// The title of the message naming a line that could not take the header's new date.
inline const QString kLineDateTitle = QStringLiteral(" NE GRE VSE VEDNO GLADKO");
}  // namespace headerform

// A line that could not take the header's new date (line 0: reading the lines failed).
struct LineDateFailure {
    std::int64_t line = 0;
    QString ean;
    QString name;
    platform::data::FileError error;

    // " Spremenili ste datum dokumenta. ..." naming the line, its product and the error.
    QString text() const;
};

// How a family carries the date.
struct LineDateWay {
    bool keepsBuffer = false;  // the lines' buffer and position as they were afterwards
    bool clipsNames = false;   // product and name without trailing blanks only (else both ends)
};

// Every line of the document `setDocument` names (the five leading fields of the lines'
// ENOTASTEVILKAKLJUC) takes `date` in `lines` (open; DOKPROME or an alias of it), inside
// the caller's transaction; the first line that fails is returned (the caller rolls back).
std::optional<LineDateFailure> carryDateToLines(platform::data::FileAccess& lines,
                                                const std::function<void(platform::data::Record&)>& setDocument,
                                                platform::DayNumber date, LineDateWay way = {});

}  // namespace shell
