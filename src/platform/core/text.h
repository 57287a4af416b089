#pragma once
// Text at the program's edges: Windows-1250 bytes outside, Unicode inside,
// the Slovenian collating order used by keys and lists, and the small text
// helpers every layer shares (trims, the dictionary's UTF-8 names).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

namespace platform {

// The text without its trailing blanks (U+0020 only), as the old runtime's CLIP:
// stored text is padded with blanks. Tabs, line ends and other whitespace are part
// of the value and stay; leading blanks stay.
QString clipped(QString text);
// The text without any trailing whitespace (QChar::isSpace: blanks, tabs, line
// ends, no-break spaces). Only where whitespace in general is meant; stored and
// padded text is clipped().
QString trimmedRight(QString text);
// UTF-8 text of the definitions (names, labels, prefixes) as a QString.
QString qs(std::string_view utf8);

// The case folding of searches ("contains", "starts with"), the same in the program and
// in every store: A-Z and the capitals of Windows-1250 (the code page of the firm's
// texts) become small letters; every other character stays as it is. A store folds its
// column with the same table (kFoldedCapitals into kFoldedSmall, A-Z by plain ASCII).
QString foldedCase(QStringView text);
inline constexpr char16_t kFoldedCapitals[] = u"ŠŚŤŽŹŁĄŞŻĽŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢ";
inline constexpr char16_t kFoldedSmall[] = u"šśťžźłąşżľŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ";
// Whether `text` holds `part` when both are folded with foldedCase.
bool containsFolded(QStringView text, QStringView part);

// Windows-1250 bytes to Unicode. The five undefined bytes (0x81 0x83 0x88 0x90 0x98)
// map to U+FFFD.
QString fromCp1250(const QByteArray& bytes);
QString fromCp1250(const char* data, qsizetype size);
// Unicode to Windows-1250; characters outside the code page become '?'
// (a surrogate pair becomes one '?').
QByteArray toCp1250(QStringView text);
// True when every character of the text exists in Windows-1250.
bool fitsCp1250(QStringView text);

// The order "aAbBcCčČdDđĐeEfFgGhHiIjJkKlLmMnNoOpPqQrRsSšŠtTuUvVwWxXyYzZžŽ",
// character by character:
// - letters in the Slovenian alphabet order, each small letter just before its capital;
// - other accented Latin letters (ć, ü, á, ß ...) after the listed forms of their base
//   letter (ć and Ć after č and Č), small before capital;
// - digits, blanks and punctuation by code point, before every letter;
// - letters of other scripts after the Latin letters, by code point.
// Returns <0, 0, >0. Trailing blanks are ignored: the shorter text compares as if it
// were padded with blanks (stored text is blank-padded).
int compareSlovenian(QStringView a, QStringView b);
// The same with small and capital letters equal (case-insensitive keys); accented
// letters stay distinct from their base letter (č is not c).
int compareSlovenianNoCase(QStringView a, QStringView b);
// The same two orders over UTF-8 text (as SQLite hands it over). Malformed bytes
// count as U+FFFD.
int compareSlovenianUtf8(std::string_view a, std::string_view b);
int compareSlovenianNoCaseUtf8(std::string_view a, std::string_view b);

// Binary sort keys of the same two orders: two keys compared byte by byte (memcmp,
// shorter first when one is the start of the other) give the sign of compareSlovenian
// (compareSlovenianNoCase) of their texts, so any store orders and matches them with
// plain binary indexes. Equal keys mean equal texts in that order.
QByteArray sortKeySlovenian(QStringView text);
QByteArray sortKeySlovenianNoCase(QStringView text);

}  // namespace platform
