#pragma once
// The query line's language: a typed query read once into terms, then tested on the
// text of the query column's cells (trailing blanks cut). Nothing of it reaches SQL.
//
// A query is alternatives joined by "|" (or the word OR), each alternative terms joined
// by "&" (or AND); "&" binds closer than "|". A term is an optional "~" (NOT), a match
// sign (or its word followed by a blank), an optional "@" (DATE) and the text:
//
//   *  CONTAINS     the cell holds the text          -  WITHOUT    it does not
//   ^  STARTSWITH   the cell starts with it          .  ENDSWITH   it ends with it
//   =  EQUAL(S)     the cell is the text             <> NOT EQUAL  it is not
//   ?  SOUNDEX      a word of the cell sounds like each word of the text
//   >  OVER   <  UNDER   >= OVEREQUAL   <= UNDEREQUAL   the cell compared with the text
//   !  RANGE        "low..high", both ends included; an end left out is open
//
// A term without a sign matches as the list's mode says (starts with or contains).
// Texts match without regard to case. Comparisons (and "=" "<>" "!") compare numbers
// on a column with a number picture, days on a column with a date picture or after
// "@", and other texts in the Slovenian order without regard to case. A number is read
// as the column shows it; a day is typed day.month.year ("1.3.2026", "1.3.26"), and a day
// without a sign is that day. A text in double quotes is taken as it stands,
// signs and "&" "|" included (a quote inside is doubled). An empty term is no condition.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "platform/ui/list.h"

namespace platform::ui {

enum class QueryMatch : std::uint8_t {
    Contains,
    Without,
    StartsWith,
    EndsWith,
    Equal,
    NotEqual,
    SoundsLike,
    Over,
    Under,
    OverOrEqual,
    UnderOrEqual,
    Range,
};

struct QueryTerm {
    QueryMatch match = QueryMatch::Contains;
    bool negated = false;  // "~"
    bool date = false;     // "@": the text and the cell are days
    QString text;
    QString upTo;  // Range: the upper end ("" open); `text` the lower one
};

class ListQuery {
public:
    // The query read with `mode` for terms without a sign.
    static ListQuery parse(QStringView query, QueryMode mode);

    bool isEmpty() const { return alternatives_.empty(); }
    // One plain term that starts the cells with its text as typed: a key can find it.
    bool isPlainStartsWith() const;
    // Whether a cell's text passes; `picture` is the column's display picture (how its
    // numbers and days are read back).
    bool matches(QStringView cell, QStringView picture) const;

    const std::vector<std::vector<QueryTerm>>& alternatives() const { return alternatives_; }

private:
    std::vector<std::vector<QueryTerm>> alternatives_;
    bool plain_ = false;
};

// The four-character sound code of a word (letters with their marks taken off).
QString soundexCode(QStringView word);

}  // namespace platform::ui
