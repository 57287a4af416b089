#pragma once
// What the document selection windows (IzborDokumSkladisca...) share without widgets:
// the transaction kind of one document mark and sales type, and the warehouse, each by
// code with its picker, and the choice as the started list receives it in its values.
//
// The window works on its own values: it opens on the main warehouse with the kind its
// subclass proposes, with the sales type read from "VrstaProdajeVP" of section
// "PRODAJAVP" (default "V"). The choice reaches the list in the list's own values
// (shell::DocumentContext), never through a shared global: a later selection window
// cannot change a list already open. A kind is known only under the window's sales type
// and mark and when it is not hidden; the kind picker offers just those.
//
// A subclass gives the kind proposed on opening and its own "NAPREJ" (proceed()); it may
// add to the choice, follow the kinds taken and step through the codes with Up and Down.
// SelectionView (selectionview.h) shows it.
//
// Most windows take the kind by its description and the warehouse by its name
// (SelectionEntry::ByName): each is a lookup field (kindLookup(), warehouseLookup()) as
// every typed name of the program is; the codes beside them are shown only. A window that
// takes the codes themselves says so in its kEntry.
//
// StockKindSelection is the selection of the stock documents (delivery notes, goods
// receipts, supplier returns): a kind check on the way to the warehouse and at "NAPREJ",
// the kind used last proposed and remembered, the stock sign handed to the list. A
// family declares its differences in a StockKindDeclaration.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "platform/services/messages.h"
#include "platform/ui/lookup.h"
#include "platform/ui/windowcontext.h"
#include "shell/procedures.h"
#include "shell/selectionview.h"

class QWidget;

namespace shell {

class DocumentSelection {
public:
    enum class Focus : std::uint8_t { Kind, Warehouse };
    static constexpr SelectionEntry kEntry = SelectionEntry::ByName;

    // `mark`: the document mark of the kinds offered ("I", "F" ...); the pickers are the
    // kind picker and the warehouse picker the window calls (tests replace them).
    DocumentSelection(platform::ui::WindowContext& context, QString mark, platform::ui::WindowProcedure kindPicker,
                      platform::ui::WindowProcedure warehousePicker);
    virtual ~DocumentSelection();
    DocumentSelection(const DocumentSelection&) = delete;
    DocumentSelection& operator=(const DocumentSelection&) = delete;

    // Opens the files of the kinds and warehouses and shows the main warehouse with the
    // kind proposed. False when the files cannot be opened.
    bool open();
    void close();

    const QString& salesType() const { return salesType_; }
    const QString& mark() const { return mark_; }
    std::uint16_t kind() const { return kind_; }
    QString kindDescription() const;  // SFVRPROM:OPISPROMETA; empty when unknown
    QString kindTitle() const;        // SFVRPROM:NAZIVDOKUMENTA
    std::uint16_t warehouse() const { return warehouse_; }
    QString warehouseName() const;    // SFENOTE:NAZIV; empty when unknown
    const QString& warehouseType() const { return warehouseType_; }

    // The kind code received the focus: the kind picker opens; a choice becomes the kind.
    // `done` runs when the picker closed.
    void kindFocused(platform::ui::Continuation done = {});
    // A typed code (0: none) is looked up; an unknown one blanks the description.
    void typeKind(std::uint16_t code);
    void typeWarehouse(std::uint16_t code);
    // The warehouse picker (Alt+Down or the button beside the code).
    void pickWarehouse(platform::ui::Continuation done = {});
    // The kind by its description among the kinds offered (the window's sales type and
    // mark, not hidden), the warehouse by its name; from open() on (they keep their code
    // lists open until the selection goes, so a name left as the window closes is
    // still looked up harmlessly).
    platform::ui::LookupField& kindLookup() { return *kindLookup_; }
    platform::ui::LookupField& warehouseLookup() { return *warehouseLookup_; }
    bool isOpen() const { return open_; }
    // "PREKLIČI": closes and starts nothing.
    void cancel() { close(); }
    // "NAPREJ" received the focus from the user (Tab, Enter, a click, its key): the checks
    // of its press are made now, a refusal told (a beep, the kind check's message) and
    // the focus moved to its field. False when one refused; the press that may follow (a
    // click or a key gives the button the focus first) is then refused without telling it
    // again (pressAfterFocus).
    virtual bool proceedFocused();
    // Runs a press of "NAPREJ" (the window's proceed()): when the focus's checks refused
    // just before, its refusal is neither told nor moves the focus again.
    void pressAfterFocus(const std::function<void()>& press);

    // The choice as the list receives it in its values.
    QVariantMap choice() const;

    // The warehouse type (SFENOTE:TIP "M", "V", "R", "K") in words as the selection
    // windows show it ("PRODAJA NA DROBNO" ...); another type keeps `before`.
    static QString warehouseTypeText(const QString& tip, const QString& before);

    platform::ui::WindowProcedure kindPicker;
    platform::ui::WindowProcedure warehousePicker;

    // The view follows through these; a beep is the system's by default.
    std::function<void()> changed;
    std::function<void(Focus)> focus;
    std::function<void()> closed;
    std::function<void()> beep;

protected:
    // The kind shown when the window opens.
    virtual std::uint16_t proposedOnOpening() const = 0;
    // A kind was typed or picked (also a picker left without a choice).
    virtual void kindTaken() {}
    // The warehouse type in this window's words (warehouseTypeText unless a subclass
    // words it otherwise).
    virtual QString typeText(const QString& tip, const QString& before) const { return warehouseTypeText(tip, before); }
    // What the subclass adds to the context handed to the list.
    virtual void completeChoice(DocumentContext& context) const { (void)context; }

    // Up / Down on the codes: the neighbouring kind (of the sales type and mark, not
    // hidden) or warehouse; false at either end. A window that steps makes them public
    // (a using-declaration); SelectionView then steps with Up and Down.
    bool stepKind(bool backward);
    bool stepWarehouse(bool backward);

    // A kind (a warehouse) is chosen: its code is one the files hold (a name typed that
    // found none leaves the code blank, though the text stays shown).
    bool kindKnown() const { return kind_ != 0 && !kindDescription().trimmed().isEmpty(); }
    bool warehouseKnown() const { return warehouse_ != 0 && !warehouseName().trimmed().isEmpty(); }
    // The check every "NAPREJ" makes: a blank kind or warehouse (the kind first) is
    // refused with a beep and the focus on it; returns the field refused, none when both
    // are known.
    std::optional<Focus> refuseUnknown();
    void refuse(Focus where);
    // A refusal of the press is not told (see pressAfterFocus).
    bool quiet() const { return quiet_; }
    void lookUpKind();
    void lookUpWarehouse();
    void notify();

    platform::ui::WindowContext& context_;
    const QString mark_;
    QString salesType_;
    std::uint16_t kind_ = 0;
    std::uint16_t warehouse_ = 0;
    QString warehouseType_;
    bool open_ = false;
    bool toldOnFocus_ = false;  // the last focus of "NAPREJ" refused, told

private:
    void kindLookedUp(std::uint16_t code);
    void warehouseLookedUp(std::uint16_t code);

    int ticket_ = 0;
    platform::ui::LookupDeclaration kindNames_;
    platform::ui::LookupDeclaration warehouseNames_;
    std::unique_ptr<platform::ui::LookupField> kindLookup_;
    std::unique_ptr<platform::ui::LookupField> warehouseLookup_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
    bool quiet_ = false;
};

// What a stock document family's selection window declares.
struct StockKindDeclaration {
    QString mark;  // the document mark of the kinds offered
    // The kind check: the kind's stock sign (SFVRPROM:PROMETNAZALOGO) and its code.
    std::function<bool(const QString& sign, std::uint16_t kind)> accepted;
    // The check on the way to the warehouse, where it is stricter than at "NAPREJ"
    // (empty: the same check).
    std::function<bool(const QString& sign, std::uint16_t kind)> acceptedAtWarehouse;
    // The message of a kind the check refuses.
    QString wrongKindTitle = QStringLiteral(" OPOZORILO");
    QString wrongKindText;
    platform::MessageIcon wrongKindIcon = platform::MessageIcon::Warning;
    // At "NAPREJ", a blank kind beeps before the check (the check's message otherwise).
    bool blankKindFirst = false;
    // The kind used last: proposed on opening, told each kind taken and the kind started.
    std::function<std::uint16_t()> lastKind;
    std::function<void(std::uint16_t)> remember;
    // Starts the family's list with the choice.
    std::function<void(const QVariantMap& choice)> startList;
};

class StockKindSelection : public DocumentSelection {
public:
    static inline const QString kWrongKindTitle = QStringLiteral(" OPOZORILO");

    // What "NAPREJ" did.
    enum class Outcome : std::uint8_t {
        Started,           // the list was started, the window closes
        WrongKind,         // the kind check failed: its message, focus on the kind
        UnknownKind,       // no such kind: a beep, focus on the kind
        UnknownWarehouse,  // no such warehouse: a beep, focus on the warehouse
    };

    StockKindSelection(platform::ui::WindowContext& context, StockKindDeclaration declaration,
                       platform::ui::WindowProcedure kindPicker, platform::ui::WindowProcedure warehousePicker);

    // The warehouse code received the focus: the kind check (false: its message was
    // shown and the focus goes back to the kind).
    bool warehouseFocused();
    // "NAPREJ" received the focus: the checks of its press (a blank kind first where the
    // declaration says so, the kind check, then a blank kind or warehouse).
    bool proceedFocused() override;
    // "NAPREJ": the checks, then the list started with the choice and the window closed.
    Outcome proceed();

protected:
    std::uint16_t proposedOnOpening() const override;
    void kindTaken() override;
    // The kind's stock sign goes with the choice.
    void completeChoice(DocumentContext& context) const override;

private:
    bool kindAccepted(bool atWarehouse) const;
    // The kind check of the moment: false after its message, the focus sent to the kind.
    bool kindChecked(bool atWarehouse);

    StockKindDeclaration declaration_;
};

// A StockKindSelection whose codes step with Up and Down (SelectionView steps them).
class SteppingStockKindSelection : public StockKindSelection {
public:
    using StockKindSelection::StockKindSelection;
    using DocumentSelection::stepKind;
    using DocumentSelection::stepWarehouse;
};

// The window of a stock document family's selection: its title, "▼" on the lookup buttons.
template <class Selection>
class StockSelectionView : public SelectionView<Selection> {
public:
    explicit StockSelectionView(platform::ui::WindowContext& context, QWidget* parent = nullptr)
        : SelectionView<Selection>(context, Selection::kTitle, QStringLiteral("▼"), parent)
    {
    }
};

// A family's memory of the kind used last: a kind taken is kept in `last`, a blank one
// (0) keeps the one before.
inline std::function<void(std::uint16_t)> keptIn(std::atomic<std::uint16_t>& last)
{
    return [&last](std::uint16_t kind) {
        if (kind != 0)
            last.store(kind);
    };
}

// Opens a selection window `View` on `context`; nothing when its files cannot be opened.
template <class View>
QWidget* startSelectionView(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<View>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace shell
