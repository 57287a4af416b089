#pragma once
// " KOPIJA" of the delivery-note lists: the highlighted note copied into a new note of
// the same sales type, warehouse, mark and kind, with all its lines.
//
// The new header carries the note's customer and customer status, today's date, the
// time of the copy and the fiscal marks of the settings; everything else (the sales
// representative, who issued and received, remarks, discounts, costs, status, transfer
// mark, payment way) starts empty. Its lines keep their numbers, products, quantities,
// prices, discounts and VAT; they take the new note's date and leave stock at the
// average cost of the day, which they carry (stock::PostingVariant::Copy).
//
// Header, lines and stock are written in one transaction, the numbers taken by the
// data layer in it: a failure at any step leaves nothing of the copy, and its message
// names the step. The list then opens the header form for change on the new note,
// handed by its number (whether or not the list was read again), with the copy's
// focus flag in the call's values.

#include <cstdint>
#include <functional>

#include <QString>

#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "platform/core/dates.h"
#include "platform/services/deferredmessages.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace delivery {

class NoteList;

namespace notecopy {
inline const QString kButton = QStringLiteral(" KOPIJA");
inline const QString kQuestionTitle = QStringLiteral(" OBVESTILO - KOPIJA DOBAVNICE");
inline const QString kEditTitle = QStringLiteral(" OBVESTILO");
inline const QString kEdit = QStringLiteral(" Dopolnite in uredite podatke v glavi nove dobavnice!");
inline const QString kHeaderTitle = QStringLiteral(" NAPAKA - DOKUMENT");
// The question before the copy of note `number`.
QString question(std::int32_t number);
}  // namespace notecopy

struct NoteCopyOrder {
    NoteId source;
    NoteContext context;  // the list's
    FiscalMarks marks;
    platform::DayNumber date = platform::kNoDate;  // the new note's date (today)
    platform::ClockValue now = platform::kNoTime;  // DOK:URAZAPISA
    QWidget* window = nullptr;                      // where the posting's messages belong
};

struct NoteCopyResult {
    bool ok = false;
    NoteId note;  // the new note, its number as the layer gave it
    int lines = 0;
    // The failure's message (empty after a copy), with what the stock posting had to say.
    QString title;
    QString text;
    platform::DeferredMessages postingMessages;

    void show(QWidget* parent = nullptr) const;
};

NoteCopyResult copyNote(platform::data::DataContext& data, const NoteCopyOrder& order);

// The button's action on the list's highlighted note: the question, the copy, the
// refresh (when "OsvezitevPoPrenosuDob" is on), the notice and the header form.
void copyHighlightedNote(NoteList& list);

}  // namespace delivery
