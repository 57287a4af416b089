#pragma once
// The looked-up name fields of an option window (a warehouse, a partner or a product
// chosen by name), each a line edit with the lookup button beside it, working as a
// form's lookup fields do: a name typed and left is looked up, Up and Down step through
// the code list, Alt+Down or the button opens the picker (pickerhandback.h: the window
// takes no input until it closes, and the focus comes back to the name). A name that
// more than one record's name starts with takes the first, or (SeveralNames::OpenPicker)
// opens the picker on it as well: a pick goes on where the focus was going, a cancel
// comes back to the name. After each, `looked` runs: the window reads its records again
// and shows its values. The window
// places the fields and keeps its own captions, code fields, order and checks.
//
// LookupSet: the option window's lookups without widgets, opened together.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/ui/lookup.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::ui {

class LookupSet {
public:
    explicit LookupSet(WindowContext& context) : context_(context) {}
    ~LookupSet() { close(); }
    LookupSet(const LookupSet&) = delete;
    LookupSet& operator=(const LookupSet&) = delete;

    // A lookup field of each declaration (they outlive the set), in their order; false
    // (none kept) when a code list cannot be opened.
    bool open(std::initializer_list<const LookupDeclaration*> declarations);
    void close();
    bool isOpen() const { return !fields_.empty(); }

    LookupField& operator[](std::size_t i) { return *fields_[i]; }
    // The name the lookup shows, trailing blanks cut; empty while the set is closed.
    QString name(std::size_t i) const;
    // A field after lookup `i` is entered: true while the lookup shows a name; else a
    // beep (counted) and false.
    bool named(std::size_t i);
    int beeps() const { return beeps_; }

private:
    WindowContext& context_;
    std::vector<std::unique_ptr<LookupField>> fields_;
    int beeps_ = 0;
};

// What a name typed and left does when more than one record's name starts with it.
enum class SeveralNames : std::uint8_t {
    TakeFirst,   // the first one's code is taken
    OpenPicker,  // the first one's code is taken and the picker opens on it
};

class LookupEntries : public QObject {
public:
    // `window` owns the entries and the fields; `looked` runs after every lookup.
    LookupEntries(QWidget& window, std::function<void()> looked);

    // A name field named `objectName` for the lookup that `lookup` gives at the time;
    // `pickable` (none: always) says whether its picker can open.
    QLineEdit* addName(const QString& objectName, std::function<LookupField&()> lookup,
                       std::function<bool()> pickable = {}, SeveralNames several = SeveralNames::TakeFirst);
    // The lookup button of the name field `name` (it takes no focus).
    QPushButton* addButton(QLineEdit* name);
    // Enter in a name field runs `enter` instead (the window's move to the next field).
    void setEnter(std::function<void()> enter) { enter_ = std::move(enter); }
    // Enter in a name field moves the focus to the next control that Tab reaches.
    void setEnterMovesOn();
    // The code field `code` beside the name field `name` takes letters: a name typed
    // there goes to `name` when the code is left and is looked up there as if typed
    // there (NameTypedInCode).
    void takeNamesTypedIn(QLineEdit* code, QLineEdit* name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QLineEdit* name = nullptr;
        std::function<LookupField&()> lookup;
        std::function<bool()> pickable;
        SeveralNames several = SeveralNames::TakeFirst;
    };
    const Entry* entryOf(const QObject* name) const;
    // The picker; `onCurrent`: opening on the code list's record in the buffer.
    void pick(const Entry& entry, bool onCurrent = false);

    QWidget& window_;
    std::function<void()> looked_;
    std::function<void()> enter_;
    std::vector<Entry> entries_;
};

// A name typed where the code goes (the code field takes letters): when the code is left
// (Tab, Enter, the focus going), the code is cleared and the text handed to `lookUp`,
// which looks it up as a name, so nothing of the typed text is lost without a word.
class NameTypedInCode : public QObject {
public:
    NameTypedInCode(QLineEdit* code, std::function<void(const QString&)> lookUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* code_;
    std::function<void(const QString&)> lookUp_;
};

}  // namespace platform::ui
