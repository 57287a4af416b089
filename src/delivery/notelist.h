#pragma once
// The delivery-note lists " PREGLED DOBAVNIC": the notes of one sales type, warehouse,
// mark and issue kind in number order, opening on the last (newest) note, and under
// them the lines of the highlighted note with their count and totals.
//
// Two lists of one design:
// - BrowseDOBAVNICE, started by the selection window (IzborDokumSkladiscaDobavnica)
//   with the choice in its values; its note list sorts by a click on "Številka",
//   "Datum" or "Partner" (each by its key, within the list's range);
// - BrowseDOBAVNICEBrezHANDY, started by the toolbar's issue button with the context
//   the frame worked out from the settings; a plain note list, the line values to 4
//   places.
// Both take their context (shell::DocumentContext) from their own values when they
// open; nothing another window does later reaches it. The closed-to date is read from
// the list's own warehouse (SFENOTE:PROMETZAKLJUCENDODATUMA) each time a form is about
// to be called, so that a note closed meanwhile is refused whichever window chose what.
//
// "Izbor dobavnic :" shows every note, the transferred ones or the others; the store
// tests the choice (the transferred notes may be most of the file). The choice is kept
// under "PregledDobavnic" of section "SPLOŠNO" (default 3). Started on one note
// (values "GLO:FilterDokumenta" 1 and "GLO:StevilkaDokumenta"), the list shows that
// note only, whatever the choice, until a choice is made.
//
// The note buttons "&DODAJ", "&SPREMENI", "&Briši" and " &VPOGLED" call the header form
// UpdateDOKUMENTDobavnica (installed by name, shell::windowProcedure) after the
// closed-date test; the line buttons call UpdateDOKPROMEDobavnica after the tests of a
// closed and a transferred note, handing it the highlighted note and the list's context
// by value (LineFormCall); "  PRENOS V RAČUN" hands the same to NastavZaPrenosvRacune
// (invoicetransferwindow.h); every other action waits, disabled, for its procedure.
//
// NoteList is the window without widgets (tests and the benchmark drive it);
// NoteListView shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/documentstriptexts.h"
#include "delivery/documentcontext.h"
#include "delivery/notelineform.h"
#include "delivery/noterecords.h"
#include "invoices/amounts.h"
#include "platform/data/record.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "shell/documentlist.h"

class QLabel;
class QRadioButton;

namespace delivery {

enum class NoteListKind : std::uint8_t {
    Selection,  // BrowseDOBAVNICE
    Toolbar,    // BrowseDOBAVNICEBrezHANDY
};

// "Izbor dobavnic :"
enum class NoteChoice : std::uint8_t { All = 1, Transferred = 2, NotTransferred = 3 };

namespace notelist {
inline const QString kTitle = QStringLiteral(" PREGLED DOBAVNIC");
inline const QString kSelectionProcedure = QStringLiteral("BrowseDOBAVNICE");
inline const QString kToolbarProcedure = QStringLiteral("BrowseDOBAVNICEBrezHANDY");
inline const QString kHeaderForm = QStringLiteral("UpdateDOKUMENTDobavnica");
inline const QString kLineForm = QStringLiteral("UpdateDOKPROMEDobavnica");
inline const QString kSettingsSection = QStringLiteral("SPLOŠNO");
inline const QString kSettingsKey = QStringLiteral("PregledDobavnic");
// The values that open a list on one note.
inline const QString& kFilterDokumenta = shell::kFilterDokumenta;
inline const QString& kStevilkaDokumenta = shell::kStevilkaDokumenta;
// The refusals before the forms.
inline const QString kClosedTitle = QStringLiteral("OBVESTILO");
inline const QString kClosedFormText = QStringLiteral("Dokument je že zaključen, |zato postavk ne moreš popravljati !");
inline const QString kClosedLineText = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš spreminjati !");
inline const QString kTransferredLineText =
    QStringLiteral(" Dobavnica je že PRENESENA na račun,| zato je ne moreš več spreminjati !");
}  // namespace notelist

class NoteList {
public:
    NoteList(platform::ui::WindowContext& context, NoteListKind kind);
    ~NoteList();
    NoteList(const NoteList&) = delete;
    NoteList& operator=(const NoteList&) = delete;

    // Takes the context from the window's values, reads the kind and the warehouse, the
    // choice from the settings, opens both lists and moves to the last note. False when
    // the notes cannot be opened.
    bool open();
    // Writes the choice back and closes the lists.
    void close();

    NoteListKind kind() const { return kind_; }
    const NoteContext& context() const { return context_; }
    platform::ui::ListController& notes() { return *notes_; }
    platform::ui::ListController& lines() { return *notes_->children().front(); }
    const platform::ui::ListDeclaration& noteDeclaration() const { return noteDecl_; }

    // --- what the window shows above and between the lists -----------------------
    QString warehouseName() const { return strip_.warehouseName; }
    QString warehouseType() const { return strip_.warehouseType; }
    QString kindDescription() const { return strip_.kindDescription; }
    bool showsCostCentre() const { return costCentres_; }
    // An own-use kind: no transfer button, no invoice number, no total discount.
    bool ownUse() const { return context_.lastnaPoraba; }
    // The highlighted note's invoice number (RACDOB), 0 without a link or a note.
    std::int32_t invoiceNumber();
    QString costCentreName();
    // Count and totals of the highlighted note's lines (all of them), worked out again
    // when another note is highlighted and after every form.
    const invoices::ListTotals& totals();
    // The highlighted note's lines were written outside the line form (a terminal
    // import): its totals are worked out again and the note's panel shows them.
    void linesChanged();

    // --- "Izbor dobavnic :" -------------------------------------------------------
    NoteChoice choice() const { return choice_; }
    int choiceValue() const { return choiceValue_; }
    // Another choice: the list read again and moved to its last note. Ends the
    // one-note mode.
    void choose(NoteChoice choice);
    bool oneNote() const { return oneNote_.has_value(); }
    // The notes of another kind of the list's warehouse (a cancelling note made under
    // it): the list's context moves there; the caller reads the list again.
    void showKind(const QString& salesType, std::uint16_t kind);
    // The window follows another kind through this.
    std::function<void()> kindShown;

    // --- the forms ------------------------------------------------------------------
    // The closed-date test before a form: true when the form may be called (view and a
    // new note always; otherwise the highlighted note dated after its warehouse's
    // closed-to date as stored now, or not dated); else its message.
    bool mayCallForm(platform::ui::Request request);
    bool headerFormInstalled() const;
    bool lineFormInstalled() const;
    // The header form with a request (the buttons and Enter).
    void callHeaderForm(platform::ui::Request request, platform::ui::Continuation done = {});
    void callLineForm(platform::ui::Request request, platform::ui::Continuation done = {});
    // The header form on `note` of the list's context (handed by its number, with the
    // further `values`), after the closed-date test; the re-pricing follows a saved
    // change; the list is read again afterwards.
    void callHeaderFormOn(const NoteId& note, platform::ui::Request request, const QVariantMap& values,
                          platform::ui::Continuation done = {});
    // What the line form is handed by value: the highlighted note (the line list's
    // note, whatever the DOKUMENT buffer holds meanwhile) and the list's context with
    // the note's warehouse's closed-to date as stored now; nothing without a note.
    std::optional<LineFormCall> lineFormCall();

    // A related record of a row, read once per row (the partner of three columns ...).
    struct Related;

private:
    void declare();
    platform::ui::ListDeclaration declareLines() const;
    std::vector<std::pair<QString, platform::data::Value>> storeFilter() const;
    platform::ui::ListColumn noteColumn(const char* heading, const char* field, const char* picture, int width) const;
    std::optional<platform::data::Record> partnerOf(const platform::data::Record& note) const;
    std::optional<platform::data::Record> linkOf(const platform::data::Record& note) const;
    std::optional<platform::data::Record> representativeOf(const platform::data::Record& note) const;
    bool lineTests(platform::ui::Request request);
    void runHeaderForm(platform::ui::WindowContext& context, platform::ui::Request request,
                       std::optional<NoteId> note, platform::ui::Continuation done);
    platform::ui::ListExtraButton transferButton();
    // After "  PRENOS V RAČUN", done, cancelled or refused: the notes read again when the
    // setting "OsvezitevPoPrenosuDob" is on.
    void refreshAfterTransfer(platform::ui::ListController& list);
    platform::ui::ListExtraButton noteHandOver(QString caption, QString procedure, int key = 0);

    platform::ui::WindowContext& ctx_;
    NoteListKind kind_;
    NoteContext context_;
    platform::ui::ListDeclaration noteDecl_;
    shell::KeptList notes_;
    NoteChoice choice_ = NoteChoice::NotTransferred;
    int choiceValue_ = 3;  // as read; a value other than 1, 2, 3 shows every note
    std::optional<std::int32_t> oneNote_;
    bool costCentres_ = false;
    codelists::DocumentStripTexts strip_;
    std::unique_ptr<Related> related_;
    shell::HighlightedFigures<NoteId, invoices::ListTotals> totals_;
};

// The window of a NoteList.
class NoteListView : public platform::ui::ListWindow {
public:
    NoteListView(platform::ui::WindowContext& context, NoteListKind kind, QWidget* parent = nullptr);
    ~NoteListView() override;

    NoteList& list() { return *list_; }
    QRadioButton* choiceButton(NoteChoice choice) const;

private:
    NoteList* list_;
};

// Starts BrowseDOBAVNICE as a window of its own with these values (the selection
// window's choice); false when no window could be started.
bool startBrowseDOBAVNICE(const QVariantMap& values);

// The menu item, the toolbar's issue button and its "...", and BrowseDOBAVNICE by its
// name for the windows that start it on one note.
void installEntryProcedures();

}  // namespace delivery
