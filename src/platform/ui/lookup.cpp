#include "platform/ui/lookup.h"

#include <algorithm>

#include "platform/core/decimal.h"
#include "platform/core/text.h"
#include "platform/ui/list.h"

namespace platform::ui {

namespace {

char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// An ASCII prefix as a name gives it and a file's own (UTF-8), without regard to case.
bool sameAsciiPrefix(QStringView name, std::string_view own)
{
    if (std::size_t(name.size()) != own.size())
        return false;
    for (std::size_t i = 0; i < own.size(); ++i)
        if (asciiUpper(name[qsizetype(i)].unicode()) != asciiUpper(char16_t(static_cast<unsigned char>(own[i]))))
            return false;
    return true;
}

}  // namespace

FieldRef FieldRef::resolve(data::DataContext& context, const QString& fullName)
{
    const qsizetype colon = fullName.indexOf(u':');
    if (colon <= 0)
        return {};
    // Compared where they are, without a copy of each file's prefix: a list's child
    // resolves its parent's fields at every read.
    const QStringView prefix = QStringView(fullName).left(colon);
    const bool ascii = std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (const data::FileDef* def : context.dictionary().files()) {
        const std::string_view own = def->prefix;
        if (ascii ? sameAsciiPrefix(prefix, own)
                  : QAnyStringView::compare(prefix, QUtf8StringView(own.data(), qsizetype(own.size())),
                                            Qt::CaseInsensitive) == 0)
            return {context.file(*def), fullName};
    }
    return {};
}

LookupField::LookupField(const LookupDeclaration& declaration, WindowContext& context)
    : decl_(declaration),
      context_(context),
      contextLives_(context.lifetime()),
      code_(FieldRef::resolve(context.data(), declaration.codeField)),
      name_(FieldRef::resolve(context.data(), declaration.nameField)),
      target_(FieldRef::resolve(context.data(), declaration.target)),
      within_(FieldRef::resolve(context.data(), declaration.withinField)),
      withinSource_(FieldRef::resolve(context.data(), declaration.withinSource))
{
    opened_ = code_.file && code_.file->open() == data::Status::Ok;
}

LookupField::~LookupField()
{
    *alive_ = false;
    // A lookup outliving its window's context has nothing to close: the files went with it.
    if (opened_ && !contextLives_.expired())
        (void)code_.file->close();  // shows what the file could not complete
}

bool LookupField::hasTarget() const { return decl_.targetSet ? bool(decl_.targetGet) : bool(target_); }

data::Value LookupField::targetValue() const
{
    if (decl_.targetSet)
        return decl_.targetGet ? decl_.targetGet() : data::Value{};
    return target_.value();
}

void LookupField::setTarget(const data::Value& value)
{
    if (decl_.targetSet)
        decl_.targetSet(value);
    else
        target_.set(value);
}

void LookupField::clearTarget()
{
    if (!decl_.targetSet) {
        target_.clear();
        return;
    }
    const int slot = code_.file ? code_.file->record().slotOf(code_.name) : -1;
    decl_.targetSet(slot >= 0 ? code_.file->record().layout().blank(slot) : data::Value{});
}

bool LookupField::targetIsZero() const
{
    const data::Value v = targetValue();
    if (const auto* text = std::get_if<QString>(&v))
        return text->trimmed().isEmpty();
    return Decimal::numericValue(data::valueText(v).toStdString()).isZero();
}

data::Value LookupField::groupValue() const
{
    return decl_.withinValue ? decl_.withinValue() : withinSource_.value();
}

bool LookupField::inGroup() const
{
    if (hasGroup() && data::valueText(within_.value()) != data::valueText(groupValue()))
        return false;
    return !decl_.offers || decl_.offers(code_.file->record());
}

void LookupField::targetAccepted()
{
    if (!opened_ || !hasTarget() || targetIsZero())
        return;
    noMatch_ = false;
    code_.set(targetValue());
    if (hasGroup())
        within_.set(groupValue());
    if (code_.file->fetch(decl_.codeKey, data::Report::Quiet) != data::Status::Ok)
        code_.file->record().clear();
}

TypedName LookupField::typeName(const QString& text)
{
    if (!opened_ || !name_ || !takesNames())
        return TypedName::NoMatch;
    data::FileAccess& list = *code_.file;
    const QString typed = text.trimmed();
    // No record of the code list is current: only what was typed is in its buffer.
    list.record().clear();
    if (!typed.isEmpty())
        name_.set(text);
    // A name key within the group starts at the group's names.
    if (hasGroup())
        within_.set(groupValue());
    const data::FileAccess::SavedBuffer typedBuffer{list.record(), 0, 0};
    list.restoreBuffer(typedBuffer);
    clearTarget();
    if (typed.isEmpty()) {
        noMatch_ = false;
        return TypedName::Cleared;
    }
    // The first name in the name key that starts with the text, in any case, within the
    // window's group.
    if (!typed.isEmpty() && nameKeyCountsCase())
        name_.set(text.toLower());  // the first of the text's forms in that order
    if (list.setPosition(decl_.nameKey) == data::Status::Ok) {
        while (list.next(data::Report::Quiet) == data::Status::Ok && startsWithTyped(typed)) {
            if (data::valueText(name_.value()).startsWith(typed, Qt::CaseInsensitive) && inGroup()) {
                take();
                return TypedName::Found;
            }
        }
    }
    list.restoreBuffer(typedBuffer);
    noMatch_ = true;
    return TypedName::NoMatch;
}

bool LookupField::nameKeyCountsCase() const
{
    for (const data::KeyDef& key : code_.file->def().keys)
        if (QAnyStringView::compare(decl_.nameKey, QUtf8StringView(key.name.data(), qsizetype(key.name.size())),
                                    Qt::CaseInsensitive) == 0)
            return !key.noCase;
    return false;
}

// Whether the walk by the name key from the text's first form may still meet a name that
// starts with the text (the record read last is the one it stands on). A key without
// case has them next to one another; a key that counts case (small before capital,
// letter by letter) has them from the text in small letters up to the text in
// capitals, with other names between them, and within the window's group.
bool LookupField::startsWithTyped(const QString& typed) const
{
    const QString name = data::valueText(name_.value());
    if (name.startsWith(typed, Qt::CaseInsensitive))
        return true;
    if (!nameKeyCountsCase())
        return false;
    if (hasGroup() && data::valueText(within_.value()) != data::valueText(groupValue()))
        return false;
    const QString last = typed.toUpper();
    return compareSlovenian(QStringView(name).left(last.size()), last) <= 0;
}

TypedName LookupField::lookUpName(const QString& text)
{
    const TypedName typed = typeName(text);
    if (typed != TypedName::Found)
        return typed;
    // The names that start with the text counted again up to a second one, read aside:
    // the first stays current.
    data::FileAccess& list = *code_.file;
    const auto first = list.saveBuffer();
    const auto position = list.savePosition();
    list.record().clear();
    name_.set(nameKeyCountsCase() ? text.toLower() : text);
    if (hasGroup())
        within_.set(groupValue());
    const QString start = text.trimmed();
    int matches = 0;
    if (list.setPosition(decl_.nameKey) == data::Status::Ok) {
        while (matches < 2 && list.next(data::Report::Quiet) == data::Status::Ok && startsWithTyped(start))
            matches += data::valueText(name_.value()).startsWith(start, Qt::CaseInsensitive) && inGroup() ? 1 : 0;
    }
    list.restoreBuffer(first);
    list.restorePosition(position);
    const bool second = matches > 1;
    return second ? TypedName::Several : TypedName::Found;
}

void LookupField::lookUpName(const QString& text, std::function<void(TypedName)> done)
{
    const TypedName typed = lookUpName(text);
    if (typed != TypedName::Several || !decl_.picker) {
        if (done)
            done(typed);
        return;
    }
    // The picker opens on the first, which the code list's buffer holds.
    pickOnCurrent([done = std::move(done)](Response response) {
        if (done)
            done(response == Response::Completed ? TypedName::Found : TypedName::Several);
    });
}

bool LookupField::stepPrevious() { return step(true); }
bool LookupField::stepNext() { return step(false); }

// From the record in the buffer to its neighbour by the name key. Records with the
// same name follow one another in the key, so the walk passes the current record
// first; from an empty buffer it starts at either end.
bool LookupField::step(bool backward)
{
    if (!opened_ || !name_)
        return false;
    data::FileAccess& list = *code_.file;
    startFromOwnRecord();
    const auto saved = list.saveBuffer();
    const std::int64_t current = list.rowId();
    const bool fromEnd = current == 0;
    if ((fromEnd ? list.setToStart(decl_.nameKey) : list.setPosition(decl_.nameKey)) != data::Status::Ok)
        return false;
    bool passed = fromEnd;
    for (;;) {
        const data::Status s = backward ? list.previous(data::Report::Quiet) : list.next(data::Report::Quiet);
        if (s != data::Status::Ok) {
            list.restoreBuffer(saved);
            return false;
        }
        if (!passed) {
            passed = list.rowId() == current;
        } else if (inGroup()) {
            take();
            return true;
        }
    }
}

// Another lookup of the same code list (a range's two ends) may have read its own record
// into the buffer since: the walk starts from this field's record, or from an end while
// its target holds no code. A text typed that found nothing stays where it is.
void LookupField::startFromOwnRecord()
{
    if (!hasTarget() || noMatch_)
        return;
    data::FileAccess& list = *code_.file;
    if (targetIsZero()) {
        if (list.rowId() != 0) {
            list.record().clear();
            list.restoreBuffer({list.record(), 0, 0});
        }
        return;
    }
    if (list.rowId() != 0 && data::valueText(code_.value()) == data::valueText(targetValue()))
        return;
    code_.set(targetValue());
    if (hasGroup())
        within_.set(groupValue());
    if (list.fetch(decl_.codeKey, data::Report::Quiet) != data::Status::Ok) {
        list.record().clear();
        list.restoreBuffer({list.record(), 0, 0});
    }
}

void LookupField::pick(Continuation done)
{
    if (!decl_.picker) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    decl_.picker(context_, Request::Select, [this, alive = alive_, done = std::move(done)](Response response) {
        if (*alive && response == Response::Completed)
            take();
        if (done)
            done(response);
    });
}

void LookupField::pickOnCurrent(Continuation done)
{
    context_.values.insert(kPickerOpensOnCallersRecord, true);
    pick([context = &context_, alive = alive_, done = std::move(done)](Response response) {
        if (*alive)
            context->values.remove(kPickerOpensOnCallersRecord);  // a picker that is no list left it
        if (done)
            done(response);
    });
}

void LookupField::pickNearName(const QString& text, Continuation done)
{
    if (!opened_ || !name_ || !takesNames() || !decl_.picker) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    data::FileAccess& list = *code_.file;
    list.record().clear();
    name_.set(text);
    if (hasGroup())
        within_.set(groupValue());
    const data::FileAccess::SavedBuffer typed{list.record(), 0, 0};
    bool near = false;
    if (list.setPosition(decl_.nameKey) == data::Status::Ok) {
        while (!near && list.next(data::Report::Quiet) == data::Status::Ok)
            near = inGroup();
    }
    if (!near)
        list.restoreBuffer(typed);
    auto back = [this, alive = alive_, typed, done = std::move(done)](Response response) {
        // A cancelled picker gave back the record it opened on: the typed name again.
        if (*alive && response != Response::Completed && !contextLives_.expired()) {
            code_.file->restoreBuffer(typed);
            noMatch_ = true;
        }
        if (done)
            done(response);
    };
    if (near)
        pickOnCurrent(std::move(back));
    else
        pick(std::move(back));
}

void LookupField::take()
{
    noMatch_ = false;
    setTarget(code_.value());
    targetAccepted();
}

QString LookupField::name() const { return data::valueText(name_.value()); }

}  // namespace platform::ui
