/*
 * Turns a typed query line into alternatives of terms and tests cell texts against them.
 * ListQuery::parse has pieces cut the line at separators outside quotes and termOf read each piece
 * into a QueryTerm; pieces without a text drop out on the way. ListQuery::matches then looks for
 * one alternative whose terms all hold, with passes choosing between a text test and compare,
 * which reads both sides as days, numbers or Slovenian text. The terms own their strings, so a
 * parsed query does not need the typed text to stay alive.
 */
#include "platform/ui/listquery.h"

#include <algorithm>
#include <optional>

#include "platform/core/picture.h"
#include "platform/core/text.h"

namespace platform::ui {

namespace {

// Match signs and words, longer ones before those they start with.
struct Sign {
    QStringView text;
    QueryMatch match;
};

constexpr Sign kSigns[] = {
    {u"<>", QueryMatch::NotEqual},  {u">=", QueryMatch::OverOrEqual}, {u"<=", QueryMatch::UnderOrEqual},
    {u"*", QueryMatch::Contains},   {u"-", QueryMatch::Without},      {u"^", QueryMatch::StartsWith},
    {u"?", QueryMatch::SoundsLike}, {u".", QueryMatch::EndsWith},     {u"=", QueryMatch::Equal},
    {u">", QueryMatch::Over},       {u"<", QueryMatch::Under},        {u"!", QueryMatch::Range},
};

// Each word ends in a blank and is compared with its case, so "contains x" or a lone "CONTAINS" is
// ordinary text to search for.
constexpr Sign kWords[] = {
    {u"NOT EQUAL ", QueryMatch::NotEqual},
    {u"CONTAINS ", QueryMatch::Contains},
    {u"WITHOUT ", QueryMatch::Without},
    {u"STARTSWITH ", QueryMatch::StartsWith},
    {u"SOUNDEX ", QueryMatch::SoundsLike},
    {u"ENDSWITH ", QueryMatch::EndsWith},
    {u"EQUALS ", QueryMatch::Equal},
    {u"EQUAL ", QueryMatch::Equal},
    {u"OVEREQUAL ", QueryMatch::OverOrEqual},
    {u"UNDEREQUAL ", QueryMatch::UnderOrEqual},
    {u"OVER ", QueryMatch::Over},
    {u"UNDER ", QueryMatch::Under},
    {u"RANGE ", QueryMatch::Range},
};

// Takes `prefix` off the front of `text` (then its leading blanks).
bool take(QStringView& text, QStringView prefix)
{
    if (!text.startsWith(prefix))
        return false;
    text = text.mid(prefix.size()).trimmed();
    return true;
}

// A text in double quotes as it stands ("" a quote); other text trimmed.
QString unquoted(QStringView text)
{
    text = text.trimmed();
    // Only a quote at the front opens quoted text; one further on stays as a character.
    if (!text.startsWith(u'"'))
        return text.toString();
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // A doubled quote yields one quote and skips its twin; a single one ends the text and
        // drops whatever follows, so "a""b" c gives a"b. With no closing quote the text runs to
        // the end.
        if (text[i] == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                out += u'"';
                ++i;
                continue;
            }
            break;
        }
        out += text[i];
    }
    return out;
}

// Where ".." splits a range, outside quotes; -1: nowhere.
qsizetype rangeSplit(QStringView text)
{
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (!quoted && text[i] == u'.' && text[i + 1] == u'.')
            return i;
    }
    return -1;
}

std::optional<QueryTerm> termOf(QStringView text, QueryMode mode)
{
    text = text.trimmed();
    QueryTerm t;
    t.match = mode == QueryMode::Contains ? QueryMatch::Contains : QueryMatch::StartsWith;
    // Negations toggle, so "~~x" is the same as "x". "NOT EQUAL " is left for the word table,
    // otherwise its NOT would be taken here and the rest read as a negated "EQUAL ".
    for (;;) {
        if (take(text, u"~"))
            t.negated = !t.negated;
        else if (!text.startsWith(u"NOT EQUAL ") && take(text, u"NOT "))
            t.negated = !t.negated;
        else
            break;
    }
    // Runs before and after the match sign, so "@>1.3.2026" and ">@1.3.2026" read alike. Once a
    // date mark is taken, the short circuit leaves any further "@" in the text.
    auto takeDate = [&] { t.date = t.date || take(text, u"@") || take(text, u"DATE "); };
    takeDate();
    bool signed_ = false;
    for (const Sign& s : kWords)
        if ((signed_ = take(text, s.text))) {
            t.match = s.match;
            break;
        }
    if (!signed_)
        for (const Sign& s : kSigns)
            if ((signed_ = take(text, s.text))) {
                t.match = s.match;
                break;
            }
    takeDate();
    if (t.date && !signed_)
        t.match = QueryMatch::Equal;  // a day alone: that day
    if (t.match == QueryMatch::Range) {
        // Without ".." the whole text is the lower end and the top stays open: "!5" means 5 and
        // over, "!..9" means up to 9. With both ends empty there is no condition.
        const qsizetype at = rangeSplit(text);
        t.text = unquoted(at < 0 ? text : text.first(at));
        t.upTo = at < 0 ? QString() : unquoted(text.mid(at + 2));
        if (t.text.isEmpty() && t.upTo.isEmpty())
            return std::nullopt;
        return t;
    }
    t.text = unquoted(text);
    if (t.text.isEmpty())
        return std::nullopt;
    return t;
}

// The query cut into alternatives of terms at "|", "&", " OR ", " AND " outside quotes.
std::vector<std::vector<QStringView>> pieces(QStringView query)
{
    // Starts with one open alternative, to which cut adds terms; "|" opens the next one. So a|b&c
    // becomes [a] and [b, c], which is how "&" binds closer.
    std::vector<std::vector<QStringView>> out(1);
    bool quoted = false;
    qsizetype start = 0;
    auto cut = [&](qsizetype end, qsizetype next, bool alternative) {
        out.back().push_back(query.mid(start, end - start));
        if (alternative)
            out.emplace_back();
        start = next;
    };
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query[i];
        if (c == u'"') {
            // A doubled quote toggles twice and leaves the state as it was. After an unclosed
            // quote, separators up to the end of the line count as text.
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'|' || c == u'&') {
            cut(i, i + 1, c == u'|');
        } else if (c == u' ' && query.mid(i).startsWith(u" OR ")) {
            cut(i, i + 4, true);
            i += 2;
        } else if (c == u' ' && query.mid(i).startsWith(u" AND ")) {
            cut(i, i + 5, false);
            i += 3;
        }
    }
    out.back().push_back(query.mid(start));
    return out;
}

const Picture& dayPicture()
{
    static const Picture p = Picture::parse(u"@D6.");
    return p;
}

// The cell against a text: <0, 0, >0; nothing when either cannot be read as the kind.
std::optional<int> compare(QStringView cell, const QString& text, const Picture& column, bool date)
{
    if (date || column.kind() == Picture::Kind::Date) {
        // The cell is read by the column's own date picture when it has one, but the typed day is
        // read by dayPicture whatever the column shows. Day number 0 counts as unreadable on
        // either side.
        const Picture& cellPicture = column.kind() == Picture::Kind::Date ? column : dayPicture();
        const std::optional<DayNumber> a = cellPicture.deformatDate(cell.trimmed());
        const std::optional<DayNumber> b = dayPicture().deformatDate(text.trimmed());
        if (!a || !b || *a == 0 || *b == 0)
            return std::nullopt;
        return *a < *b ? -1 : *a > *b ? 1 : 0;
    }
    if (column.kind() == Picture::Kind::Number) {
        const std::optional<Decimal> a = column.deformatNumber(cell.trimmed());
        const std::optional<Decimal> b = column.deformatNumber(text.trimmed());
        if (!a || !b)
            return std::nullopt;
        return *a < *b ? -1 : *b < *a ? 1 : 0;
    }
    return compareSlovenianNoCase(cell, text);
}

QStringList wordsOf(QStringView text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.push_back(word);
    return words;
}

bool soundsLike(QStringView cell, const QString& text)
{
    QStringList cellCodes;
    for (const QString& w : wordsOf(cell))
        cellCodes.push_back(soundexCode(w));
    const QStringList wanted = wordsOf(text);
    // Without this check all_of over no words would be true, and a text holding no letters would
    // match every cell.
    if (wanted.isEmpty())
        return false;
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const QString& w) { return cellCodes.contains(soundexCode(w)); });
}

bool passes(const QueryTerm& t, QStringView cell, const Picture& column)
{
    auto cmp = [&](const QString& text) { return compare(cell, text, column, t.date); };
    switch (t.match) {
    // Case is folded as the stores fold it, so a list finds what a store's search finds.
    case QueryMatch::Contains: return containsFolded(cell, t.text);
    case QueryMatch::Without: return !containsFolded(cell, t.text);
    case QueryMatch::StartsWith: return foldedCase(cell).startsWith(foldedCase(t.text));
    case QueryMatch::EndsWith: return foldedCase(cell).endsWith(foldedCase(t.text));
    case QueryMatch::SoundsLike: return soundsLike(cell, t.text);
    // A cell that cannot be read as the kind passes no comparison (and "<>" then).
    case QueryMatch::Equal: return cmp(t.text).value_or(1) == 0;
    // The value_or defaults settle what an unreadable side gives: 1 fails "=" but passes "<>", 0
    // fails both strict comparisons, -1 fails ">=" and 1 fails "<=".
    case QueryMatch::NotEqual: return cmp(t.text).value_or(1) != 0;
    case QueryMatch::Over: return cmp(t.text).value_or(0) > 0;
    case QueryMatch::Under: return cmp(t.text).value_or(0) < 0;
    case QueryMatch::OverOrEqual: return cmp(t.text).value_or(-1) >= 0;
    case QueryMatch::UnderOrEqual: return cmp(t.text).value_or(1) <= 0;
    case QueryMatch::Range: {
        // An open end counts as 0, which satisfies both tests, while an unreadable end or cell
        // gives nothing and fails the range. For cell 7 in "!5..9", low is 1 and high is -1, so it
        // passes.
        const std::optional<int> low = t.text.isEmpty() ? std::optional<int>(0) : cmp(t.text);
        const std::optional<int> high = t.upTo.isEmpty() ? std::optional<int>(0) : cmp(t.upTo);
        return low && high && *low >= 0 && *high <= 0;
    }
    }
    return false;
}

}  // namespace

ListQuery ListQuery::parse(QStringView query, QueryMode mode)
{
    ListQuery q;
    for (const std::vector<QStringView>& alternative : pieces(query)) {
        std::vector<QueryTerm> terms;
        for (QStringView piece : alternative)
            if (std::optional<QueryTerm> t = termOf(piece, mode))
                terms.push_back(std::move(*t));
        // An alternative without terms must not be kept: all_of over it would be true, so "a|"
        // would let every cell through instead of only those matching "a".
        if (!terms.empty())
            q.alternatives_.push_back(std::move(terms));
    }
    // Comparing the text with the trimmed query rules out anything that was stripped: "^abc" and
    // "abc&" also leave one StartsWith term "abc", but neither is plain.
    q.plain_ = q.alternatives_.size() == 1 && q.alternatives_.front().size() == 1 &&
               q.alternatives_.front().front().match == QueryMatch::StartsWith &&
               q.alternatives_.front().front().text == query.trimmed() && !q.alternatives_.front().front().negated &&
               !q.alternatives_.front().front().date;
    return q;
}

bool ListQuery::isPlainStartsWith() const
{
    return plain_;
}

bool ListQuery::matches(QStringView cell, QStringView picture) const
{
    if (alternatives_.empty())
        return true;
    std::optional<Picture> column;
    // The picture is parsed at most once per call, and only when a term that compares values is
    // reached; the text matches get an empty picture that they do not use.
    auto columnPicture = [&]() -> const Picture& {
        if (!column)
            column = Picture::parse(picture);
        return *column;
    };
    return std::any_of(alternatives_.begin(), alternatives_.end(), [&](const std::vector<QueryTerm>& terms) {
        return std::all_of(terms.begin(), terms.end(), [&](const QueryTerm& t) {
            const bool textual = t.match == QueryMatch::Contains || t.match == QueryMatch::Without ||
                                 t.match == QueryMatch::StartsWith || t.match == QueryMatch::EndsWith ||
                                 t.match == QueryMatch::SoundsLike;
            static const Picture none;
            // Negation flips the final result, so a cell that cannot be read as a number fails
            // ">5" but passes "~>5".
            return passes(t, cell, textual ? none : columnPicture()) != t.negated;
        });
    });
}

QString soundexCode(QStringView word)
{
    static constexpr char kCodes[] = "01230120022455012623010202";  // A..Z
    QString letters;
    // Decomposition splits a marked letter such as Č into C and its mark, and the mark is then
    // dropped. The letter đ has no decomposition, hence its own case. Only A to Z remain, which
    // keeps the kCodes index within the table.
    for (const QChar c : word.toString().normalized(QString::NormalizationForm_D)) {
        if (c == u'đ' || c == u'Đ')
            letters += u'D';
        else if (c.isLetter() && c.unicode() < 0x80)
            letters += c.toUpper();
    }
    if (letters.isEmpty())
        return {};
    QString code(1, letters.front());
    // The first letter's own digit counts as the last one, so in Pfister the f adds nothing after
    // P and the code is P236.
    char last = kCodes[letters.front().unicode() - u'A'];
    for (qsizetype i = 1; i < letters.size() && code.size() < 4; ++i) {
        const QChar c = letters[i];
        const char digit = kCodes[c.unicode() - u'A'];
        if (digit != '0' && digit != last)
            code += QChar(u'0' + (digit - '0'));
        // H and W leave the last digit standing, while vowels reset it. In Ashcraft the c after
        // "sh" repeats the 2 of s and is skipped, giving A261.
        if (c != u'H' && c != u'W')
            last = digit;
    }
    return code.leftJustified(4, u'0');
}

}  // namespace platform::ui
