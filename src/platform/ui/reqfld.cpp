/*
 * Collects a window's required controls, then finds the first one left empty and reports it. Init
 * takes a snapshot of the window's controls and fills items_, which stays sorted by control number
 * because every lookup is a binary search; AddItem refines entries and AddText adds messages that
 * replace the template. Check walks items_ against the live control state, and ShowMessage builds
 * its message from the entry that current_ names. Until Init has run, and again after Kill, Check
 * answers 0 and ShowMessage does nothing.
 */
#include "platform/ui/reqfld.h"

#include "platform/core/decimal.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"

#include <algorithm>

namespace platform::ui {

namespace {

// A prompt as the message shows it: without hot-key markers and colons.
QString plainPrompt(QString prompt, qsizetype width)
{
    // Markers go before the cut, so they use up none of the width: "&Naziv banke:" becomes "Naziv
    // banke".
    prompt.remove(u'&').remove(u':');
    return prompt.left(width);
}

QString quoted(const QString& text)
{
    return u'"' + clipped(text) + u'"';
}

bool isRequirable(ReqFldControlKind kind)
{
    switch (kind) {
    case ReqFldControlKind::Entry:
    case ReqFldControlKind::Combo:
    case ReqFldControlKind::Spin:
    case ReqFldControlKind::DropCombo:
    case ReqFldControlKind::OptionGroup:
    case ReqFldControlKind::MultiLineText:
        return true;
    case ReqFldControlKind::Prompt:
    case ReqFldControlKind::Other:
        return false;
    }
    return false;
}

// True for an empty text as well, which is how isEmpty recognises a control with no contents.
bool onlyCharacters(const QString& text, QStringView allowed)
{
    return std::all_of(text.begin(), text.end(), [allowed](QChar c) { return allowed.contains(c); });
}

}  // namespace

QString ZamenjajOznako(const QString& text, QStringView token, QStringView replacement, qsizetype length)
{
    QString result = text.left(length);
    // An empty token matches at every position; with an empty replacement the loop below would
    // never advance.
    if (token.isEmpty())
        return result;
    for (qsizetype at = 0; (at = result.indexOf(token, at, Qt::CaseInsensitive)) >= 0;) {
        result.replace(at, token.size(), replacement.data(), replacement.size());
        result.truncate(length);
        // Continues behind the inserted text: in "a@MSGb" with "xyz" the match at 1 gives "axyzb"
        // and the search resumes at 4. If the cut left `at` past the end, indexOf finds nothing
        // and the loop stops.
        at += replacement.size();
    }
    return result;
}

void ReqFldClass::Init(const QString& title, const QString& text, ReqFldValidate validate)
{
    initialized_ = true;
    items_.clear();
    texts_.clear();
    title_ = title.left(kTitleWidth);
    text_ = text.left(kTextWidth);
    validateOnFieldAccept_ = validate == ReqFldValidate::OnFieldAccept;
    current_ = 0;
    controls_ = window_.controls();

    QString prompt;  // the last prompt before the control
    for (const ReqFldControl& control : controls_) {
        if (control.kind == ReqFldControlKind::Prompt) {
            // Kept until the next prompt, so several controls behind one caption share its text.
            prompt = plainPrompt(control.text, kInitPromptWidth);
        } else if (isRequirable(control.kind) && window_.state(control.feq).required) {
            const Item item{control.feq, prompt, control.msg.left(kMsgWidth), control.tip.left(kTipWidth),
                            control.use.left(kFieldNameWidth)};
            // A number already present is overwritten, keeping one entry per control.
            const auto at = find(control.feq);
            if (at != items_.end() && at->feq == control.feq)
                *at = item;
            else
                items_.insert(at, item);
        }
    }
}

// Gives the entry for `feq` or the place to insert it, so callers must compare the number: with 2,
// 5 and 9 stored, 6 yields the entry for 9.
std::vector<ReqFldClass::Item>::iterator ReqFldClass::find(int feq)
{
    return std::lower_bound(items_.begin(), items_.end(), feq,
                            [](const Item& item, int wanted) { return item.feq < wanted; });
}

void ReqFldClass::AddItem(int feq, const QString& prompt, const QString& msg, const QString& tip,
                          const QString& fieldName, ReqFldMissing missing)
{
    if (!initialized_) {
        showMessage(QStringLiteral("Error"), QStringLiteral("ReqFldClass not initialized."),
                    MessageIcon::Information, {}, 1, window_.messageParent());
        return;
    }
    // The whole entry is replaced, so a msg, tip or field name left out here also drops what Init
    // had collected.
    const Item item{feq, plainPrompt(prompt, kPromptWidth), msg.left(kMsgWidth), tip.left(kTipWidth),
                    fieldName.left(kFieldNameWidth)};
    const auto at = find(feq);
    if (at != items_.end() && at->feq == feq)
        *at = item;
    else if (missing == ReqFldMissing::Add)
        items_.insert(at, item);
    else
        return;
    current_ = feq;
}

// Init empties texts_, so these messages must be added after it.
void ReqFldClass::AddText(int feq, const QString& title, const QString& text)
{
    const Text entry{feq, title.left(kTitleWidth), text.left(kTextWidth)};
    const auto at = std::find_if(texts_.begin(), texts_.end(), [feq](const Text& t) { return t.feq == feq; });
    if (at != texts_.end())
        *at = entry;
    else
        texts_.push_back(entry);
}

ReqFldControl ReqFldClass::described(int feq) const
{
    const auto at = std::find_if(controls_.begin(), controls_.end(), [feq](const ReqFldControl& c) { return c.feq == feq; });
    if (at != controls_.end())
        return *at;
    // A control that the window did not describe (added by AddItem) counts as an entry.
    ReqFldControl entry;
    entry.feq = feq;
    entry.kind = ReqFldControlKind::Entry;
    return entry;
}

bool ReqFldClass::isEmpty(const ReqFldControl& control) const
{
    const QString contents = window_.contents(control.feq);
    if (control.kind == ReqFldControlKind::MultiLineText)
        return onlyCharacters(contents, u" \r\n");
    // A required number holding zero counts as not filled in.
    if (control.numeric)
        return Decimal::numericValue(contents.toStdString()).isZero();
    return onlyCharacters(contents, u" ");
}

int ReqFldClass::Check(ReqFldExamine examine)
{
    if (!initialized_)
        return 0;
    // Must come first, since contents() reads the variables and not what is on screen.
    window_.updateValues();
    for (const Item& item : items_) {
        const ReqFldControl control = described(item.feq);
        const bool multiLine = control.kind == ReqFldControlKind::MultiLineText;
        const ReqFldControlState state = window_.state(item.feq);
        // The state is read afresh, so a control disabled, hidden or no longer required since Init
        // is passed over; a multi-line text is examined even when not marked required.
        if (!state.enabled || state.hidden || (examine == ReqFldExamine::VisibleOnly && !state.visible) ||
            (!state.required && !multiLine))
            continue;
        current_ = item.feq;
        if (!isEmpty(control))
            continue;
        // Drops the spaces and line breaks that made the text look filled.
        if (multiLine)
            window_.clear(item.feq);
        window_.select(item.feq);
        ShowMessage();
        return item.feq;
    }
    return 0;
}

void ReqFldClass::ShowMessage()
{
    const auto item = find(current_);
    if (!initialized_ || current_ == 0 || item == items_.end() || item->feq != current_)
        return;
    QString title = title_;
    QString text;
    const auto own = std::find_if(texts_.begin(), texts_.end(), [this](const Text& t) { return t.feq == current_; });
    // A control's own message is shown as written, with no tokens replaced.
    if (own != texts_.end()) {
        title = own->title;
        text = own->text;
    } else {
        text = ZamenjajOznako(text_, u"@PROMPT", quoted(item->prompt), kTextWidth);
        text = ZamenjajOznako(text, u"@MSG", clipped(item->msg), kTextWidth);
        text = ZamenjajOznako(text, u"@TIP", clipped(item->tip), kTextWidth);
        text = ZamenjajOznako(text, u"@FIELD", quoted(item->fldName), kTextWidth);
    }
    showMessage(title, text, MessageIcon::Information, {QStringLiteral("&OK")}, 1, window_.messageParent());
}

void ReqFldClass::Kill()
{
    initialized_ = false;
    items_.clear();
    texts_.clear();
    controls_.clear();
    current_ = 0;
}

}  // namespace platform::ui
