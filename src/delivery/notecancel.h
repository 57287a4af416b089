#pragma once
// The cancelling delivery note: "STORNO" of the note lists and its window
// NastavZaStornoDobavnice "  IZDELAVA STORNO DOBAVNICE".
//
// The list refuses with no note highlighted or with a note deleted since it showed it
// (" Dobavnice št. n ni več !"), asks before cancelling a transferred or a
// closed ("Z") note (No preselected) and asks to go on ("Da|Ne"); then the window opens
// with what it starts from handed by value (CancelStart: the note, its customer and
// customer status, payment way, date and representative, the list's context).
//
// The window proposes the note's kind, the next number of that kind, today's date, the
// note's representative and payment way and the remark "STORNO DOBAVNICE ŠT. n". The
// kind may be changed (IzborVRPROMEFilter over the kinds of mark "I"): it must pass the
// kind check of the selection window (an issue kind that lowers stock, one of 31, 32,
// 34, 36 to 39), else "IZDELAJ" shows its message and the window stays open. A date
// earlier than the cancelled note's (the proposed one too) is warned about when the focus
// reaches "Dokument izdelal:"; a date on or before the warehouse's closed-to date or the
// last monthly closing is refused.
//
// "IZDELAJ" writes the header (numbered by the data layer: the number shown may move
// on), the cancelled note's lines negated in its line order, numbered 1, 2, 3 ... and
// keeping their own dates, and their stock (stock::PostingVariant::CancellingNote), in
// one transaction: a failure (the cancelled note deleted meanwhile among them) shows its
// message, leaves nothing written and keeps the window open. The chosen payment way is
// written to DOK:NACINPLACILA. After " Konec izdelave storno dobavnice." the window
// closes answering the new note; the list then shows the new note's kind.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "delivery/documentcontext.h"
#include "delivery/makingwindow.h"
#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "platform/core/dates.h"
#include "platform/services/deferredmessages.h"
#include "platform/ui/windowcontext.h"
#include "shell/makingtexts.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace delivery {

class NoteList;

namespace cancel {
inline const QString kButton = QStringLiteral("STORNO");
inline const QString kProcedure = QStringLiteral("NastavZaStornoDobavnice");
inline const QString kTitle = QStringLiteral("  IZDELAVA STORNO DOBAVNICE");
inline const QString kListTitle = QStringLiteral(" OPOZORILO - STORNO DOBAVNICE");
inline const QString kQuestionTitle = QStringLiteral(" OBVESTILO - STORNO DOBAVNICE");
inline const QString kNoNotes = QStringLiteral(" Ni dokumentov !");
inline const QString kDone = QStringLiteral(" Konec izdelave storno dobavnice.");
using shell::making::kWarningTitle, shell::making::kDoneTitle, shell::making::kEarlierDate, shell::making::kRetry;
QString invoicedQuestion(std::int32_t number);
QString bookedQuestion(std::int32_t number);
QString goOnQuestion(std::int32_t number);
// The note to cancel was deleted (by another station) since the list showed it.
QString gone(std::int32_t number);
}  // namespace cancel

// What the window starts from, handed by the list.
struct CancelStart {
    NoteId note;
    NoteContext context;  // the list's
    std::uint32_t partner = 0;
    QString statusPartnerja;
    QString nacinPlacila = QStringLiteral("B");
    platform::DayNumber date = platform::kNoDate;  // the cancelled note's
    std::uint16_t referent = 0;
    platform::DayNumber today = platform::kNoDate;
    FiscalMarks marks;

    // From the note as stored; nothing when it cannot be read.
    static std::optional<CancelStart> of(platform::data::DataContext& data, const NoteId& note,
                                         const NoteContext& context, platform::DayNumber today,
                                         const FiscalMarks& marks);
};

// What "IZDELAJ" writes.
struct CancelOrder {
    CancelStart start;
    QString vrstaProdaje;  // of the chosen kind
    std::uint16_t kind = 0;
    platform::DayNumber date = platform::kNoDate;
    std::uint16_t referent = 0;
    QString referentName;
    QString nacinPlacila;
    QString opombe;
    QWidget* window = nullptr;
};

struct CancelResult {
    bool ok = false;
    NoteId note;  // the cancelling note, its number as the layer gave it
    int lines = 0;
    QString title;
    QString text;
    platform::DeferredMessages postingMessages;
    void show(QWidget* parent = nullptr) const;
};

// The writing of "IZDELAJ", one transaction (no message shown; the result carries it).
CancelResult makeCancellingNote(platform::data::DataContext& data, const CancelOrder& order);

// Whether a kind may cancel: of mark "I", lowering stock and one of the issue kinds.
bool cancelKindAccepted(platform::data::DataContext& data, const QString& salesType, std::uint16_t kind);

// Where the window sends the focus.
enum class CancelFocus : std::uint8_t { Kind, Date, Cancel };

// NastavZaStornoDobavnice without its widgets.
class CancelNoteWindow : public MakingWindow<CancelNoteWindow, NoteId, CancelFocus> {
public:
    CancelNoteWindow(platform::ui::WindowContext& context, CancelStart start);

    // Reads what it shows; `done` gets the new note (nothing after "PREKLIČI").
    bool open(std::function<void(std::optional<NoteId>)> done);

    // --- shown ------------------------------------------------------------------------
    std::uint16_t kind() const { return kind_; }
    QString salesType() const { return salesType_; }
    QString mark() const { return start_.note.oznakaDokumenta; }
    QString kindDescription() const { return kindDescription_; }
    QString documentName() const { return documentName_; }
    std::uint16_t warehouse() const { return start_.note.enota; }
    QString warehouseName() const { return warehouseName_; }

    // --- entries ----------------------------------------------------------------------
    void setDate(platform::DayNumber day);
    // The focus reached "Dokument izdelal:": the warning when the date, entered or
    // proposed, lies before the cancelled note's.
    void reachReferent();
    // A representative typed by code: looked up (unknown: 0, no name).
    void setReferent(std::uint16_t code);
    QString nacinPlacila() const { return nacinPlacila_; }
    void setNacinPlacila(const QString& way) { nacinPlacila_ = way; }

    // The kind's and the representative's pickers; `done` runs when they closed.
    void pickKind(platform::ui::Continuation done = {});
    void pickReferent(platform::ui::Continuation done = {});
    // A kind typed by number (0: emptied).
    void setKind(std::uint16_t kind);
    // A kind typed by its description: the first kind of delivery notes of the note's
    // sales type whose description starts with the text (case ignored), in the order of
    // descriptions; none (or an empty text): the kind is emptied.
    bool typeKindDescription(const QString& text);

    // "IZDELAJ" ("PREKLIČI": cancel()).
    void make();

    // The pickers; empty: the one installed by name, else the one built here.
    platform::ui::WindowProcedure kindPicker;
    platform::ui::WindowProcedure referentPicker;

private:
    void lookUpKind();
    void propose() override;

    CancelStart start_;
    std::uint16_t kind_ = 0;
    QString salesType_;
    QString kindDescription_, documentName_, warehouseName_;
    QString nacinPlacila_;
};

// The window of a CancelNoteWindow.
class CancelNoteView : public MakingView<CancelNoteWindow> {
public:
    CancelNoteView(std::shared_ptr<CancelNoteWindow> window, QWidget* parent = nullptr);

protected:
    // The focus reaching the representative's name: the window checks the date.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh() override;
    QLabel* kind_ = nullptr;
    QLineEdit* kindName_ = nullptr;  // the kind typed by its description
    QLabel* warehouse_ = nullptr;
    QLabel* referent_ = nullptr;
    QButtonGroup* payment_ = nullptr;
};

// "STORNO" on the list's highlighted note: the list's tests and questions, then the
// window; `done` tells whether the window ran, and the new note when one was made.
void cancelHighlightedNote(NoteList& list, std::function<void(bool windowRan, std::optional<NoteId> made)> done);

}  // namespace delivery
