#pragma once
// The lookup field: a code field of a window paired with the name of a code-list
// record and the code list's picker. The user types the name (it is looked up by
// the code list's name key and its code goes into the target), steps through the
// code list with Up and Down, or opens the picker with Alt+Down or the button
// beside the field; a picked record's code goes into the target. After each of
// these, and whenever the target itself is accepted, the code list's record is
// read again by the target's code, so that its name shows:
//
//     LookupDeclaration country{.codeField = "SFDRZ:OZNAKADRZAVE", .nameField = "SFDRZ:NAZIVDRZAVE",
//                               .target = "SFPTT:OZNAKADRZAVE", .codeKey = "SFDRZ:STEVILKAKLJUC",
//                               .nameKey = "SFDRZ:NAZIVKLJUC", .picker = browseSFDRZAVE};
//     LookupField lookup(country, context);
//     lookup.typeName("Slo");      // the target holds the mark of the first country "Slo..."
//     lookup.typeName("");         // the target is blank again (no country)
//
// The code list's record stays in its record buffer, from which the window shows
// the name. Fields are full names ("SFPTT:OZNAKADRZAVE") of files of the window's
// context.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/data/fileaccess.h"
#include "platform/ui/windowcontext.h"

namespace platform::ui {

struct LookupDeclaration {
    QString codeField;     // the code list's code: "SFDRZ:OZNAKADRZAVE"
    QString nameField;     // the name shown beside it: "SFDRZ:NAZIVDRZAVE"
    QString target;        // the window's own code field: "SFPTT:OZNAKADRZAVE"
    QString codeKey;       // the code list's key by code: "SFDRZ:STEVILKAKLJUC"
    QString nameKey;       // the code list's key by name: "SFDRZ:NAZIVKLJUC"
    WindowProcedure picker;  // the code list's picker, called with Request::Select
    // A code list whose codes count within a group (subgroups within their group): its
    // group field ("SFPODGRU:SIFRA") must equal the window's field `withinSource`
    // ("ARTIKLI:SKUPINA"). Names are looked up and stepped through among those records
    // only, and the code is read with the group field set from the window's.
    QString withinField;
    QString withinSource;
    // Instead of `withinSource`: the group's value as the window holds it (a sales type
    // the window was called with).
    std::function<data::Value()> withinValue;
    // Records of the code list that the window offers (none: all); names are looked up
    // and stepped through among them only.
    std::function<bool(const data::Record&)> offers;
    // Instead of `target`: a variable of the window's own (a code the window keeps, not
    // a field of a file), read and set through these; cleared, it gets the code field's
    // blank.
    std::function<data::Value()> targetGet;
    std::function<void(const data::Value&)> targetSet;
    // A name typed and left that no record's name starts with opens the picker, on the
    // record at or after it by the name key (LookupField::pickNearName). Without it the
    // name stays as typed, in the no-match colour, with no code.
    bool picksWhenNotFound = false;
};

// A field named in full ("SFPTT:OZNAKADRZAVE") and the buffer that holds it in a context.
struct FieldRef {
    data::FileAccess* file = nullptr;  // nullptr: no file of the context has the field
    QString name;

    // The file whose prefix the name carries (without regard to case).
    static FieldRef resolve(data::DataContext& context, const QString& fullName);
    explicit operator bool() const { return file && file->record().has(name); }
    data::Value value() const { return file ? file->record().value(name) : data::Value{}; }
    void set(const data::Value& v) const
    {
        if (file)
            file->record().set(name, v);
    }
    // The field's blank value (0 for a number).
    void clear() const
    {
        if (!file)
            return;
        const int slot = file->record().slotOf(name);
        if (slot >= 0)
            file->record().setAt(slot, file->record().layout().blank(slot));
    }
};

// What a typed name did to the target.
enum class TypedName : std::uint8_t {
    Found,    // the first record whose name starts with the text gave its code
    Cleared,  // nothing typed: the target is blank
    NoMatch,  // no name starts with the text: the target is blank, the text stays shown
    Several,  // more than one name starts with the text: the first gave its code
};

class LookupField {
public:
    // A name field's status text and tip, and its lookup button's tip.
    static inline const QString kNameTip = QStringLiteral("Up/Down/AltDown Look Up");
    static inline const QString kNameArrowsTip = QStringLiteral("Use Up, Down, AltDown Arrows");
    static inline const QString kButtonTip = QStringLiteral("Mouse Look Up Button");

    LookupField(const LookupDeclaration& declaration, WindowContext& context);
    ~LookupField();
    LookupField(const LookupField&) = delete;
    LookupField& operator=(const LookupField&) = delete;

    const LookupDeclaration& declaration() const { return decl_; }
    // The code list's file in the window's context; none once the context has gone.
    data::FileAccess* codeList() const { return contextLives_.expired() ? nullptr : code_.file; }

    // The target was accepted: the code list's record of the target's code is read by
    // the code key (the key's other components as the buffer holds them); when there is
    // none the code list's buffer is cleared. A target of 0 (or blank) reads nothing.
    void targetAccepted();
    // A name was typed: the first record by the name key whose name starts with the
    // text (without regard to case) gives its code to the target. An empty text (or
    // blanks) clears the target and the code list's record; a text that no name starts
    // with clears the target too (never a stale code) and stays in the name, which
    // noMatch() then reports until a code is taken again.
    // A lookup without a name key takes no names (its code is typed into the target
    // itself): nothing changes.
    TypedName typeName(const QString& text);
    bool takesNames() const { return !decl_.nameKey.isEmpty(); }
    // A name typed and left: as typeName(), and Several when a second record's name
    // starts with the text too (the first gave its code and stays in the code list's
    // buffer, read, so that a picker called next can open on it).
    TypedName lookUpName(const QString& text);
    // lookUpName(), and with several names the picker, opened on the first of them: a
    // completed pick puts the picked record's code into the target, a cancelled one
    // leaves the first. `done` gets what the name gave (Found after a pick).
    void lookUpName(const QString& text, std::function<void(TypedName)> done);
    bool noMatch() const { return noMatch_; }
    // Up / Down: the neighbouring record by the name key gives its code to the target;
    // false at either end (nothing changes).
    bool stepPrevious();
    bool stepNext();
    // Alt+Down or the button: the picker in select mode; a completed pick puts the
    // picked record's code into the target. `done` gets the picker's response.
    void pick(Continuation done = {});
    // pick(), the picker opening on the code list's record in the buffer (the first of
    // the names a typed text gave).
    void pickOnCurrent(Continuation done = {});
    // A name that no record's name starts with: the picker, opening on the first record
    // by the name key at or after the text (of the window's group and offer); a completed
    // pick puts the picked record's code into the target, a cancelled one leaves the
    // target blank and the text as typed (noMatch()). `done` gets the picker's response.
    void pickNearName(const QString& text, Continuation done = {});

    // The name shown beside the code: the code list buffer's name.
    QString name() const;

private:
    bool hasTarget() const;
    data::Value targetValue() const;
    void setTarget(const data::Value& value);
    void clearTarget();
    bool targetIsZero() const;
    bool hasGroup() const { return within_ && (withinSource_ || decl_.withinValue); }
    data::Value groupValue() const;
    // The code list's record belongs to the window's group (no group: always) and is
    // one the window offers.
    bool inGroup() const;
    bool step(bool backward);
    bool nameKeyCountsCase() const;
    bool startsWithTyped(const QString& typed) const;
    void startFromOwnRecord();
    void take();  // the code list buffer's code into the target, then read again

    const LookupDeclaration& decl_;
    WindowContext& context_;
    std::weak_ptr<const void> contextLives_;  // expired: the context and its files are gone
    FieldRef code_, name_, target_, within_, withinSource_;
    bool opened_ = false;
    bool noMatch_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // a pick's continuation checks it
};

}  // namespace platform::ui
