#pragma once
// The file a handheld barcode terminal leaves behind (INVASCI): one reading a line,
// two fields, the product code and the quantity, separated by ';' and written
// between double quotes (a quote inside a value doubled), Windows-1250 text with
// CR LF line ends (a bare LF is read too). Each field holds at most 32 characters.
//
// The whole file is read and checked before anything uses it: a caller gets either
// every reading or the list of the lines that are wrong (their line number and why),
// never a part of the file. A line is read up to its first fault (a third field is
// one), and no line costs more memory than a right one: the readings of a checked file
// are made from its bytes, which the content keeps, as they are walked, so that a file
// of millions of short lines costs about its size. A reading is right when it
// has exactly two fields, every
// quote is closed, each field fits its 32 characters, the code has 1 to `codeLength`
// characters (blanks around it dropped) and the quantity is a number above 0 with at
// most `quantityPlaces` places after '.' or ',' and at most `quantityDigits` digits in
// all. Unquoted fields are read as well (terminal software differs), up to the
// separator. Blank lines are skipped and count as lines.
//
// The file is only read: a missing file is reported as such and nothing is created.
// Only a regular file of at most kTerminalFileLimit bytes is read (a device, a pipe or
// a larger file is refused with the reason), and of its wrong lines the first
// kTerminalFaultsKept are kept, with the count of all. A code holding a control
// character (a zero byte among them) is a wrong line.

#include <cstddef>
#include <iterator>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/fileerrors.h"

namespace platform::data {

struct TerminalFileContent;

struct TerminalReading {
    int line = 0;      // line of the file, from 1
    QString code;      // the product code as read, blanks around it dropped
    Decimal quantity;  // above 0
};

struct TerminalLimits {
    int codeLength = 13;     // the product code's field (ARTIKLI:EAN)
    int quantityDigits = 9;  // digits of the quantity field in all ...
    int quantityPlaces = 3;  // ... and after the point
};

// The readings of a checked file, in file order, each made when the walk reaches it
// (an iterator holds the one it is at).
class TerminalReadings {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TerminalReading;
        using difference_type = std::ptrdiff_t;
        using pointer = const TerminalReading*;
        using reference = const TerminalReading&;

        const_iterator() = default;
        reference operator*() const { return reading_; }
        pointer operator->() const { return &reading_; }
        const_iterator& operator++();
        const_iterator operator++(int);
        // Iterators of one walk; the end has no line.
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.reading_.line == b.reading_.line;
        }

    private:
        friend class TerminalReadings;
        const TerminalReadings* of_ = nullptr;
        qsizetype next_ = 0;  // where the line after this one starts
        TerminalReading reading_;
    };

    TerminalReadings() = default;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const_iterator begin() const;
    const_iterator end() const { return {}; }
    void clear() { *this = TerminalReadings(); }

private:
    friend TerminalFileContent parseTerminalFile(const QByteArray& content, const TerminalLimits& limits);
    QByteArray bytes_;  // the file, every line of it right
    TerminalLimits limits_;
    std::size_t count_ = 0;
};

struct TerminalLineFault {
    int line = 0;
    QString reason;  // what is wrong, for the user (Slovenian)
    friend bool operator==(const TerminalLineFault&, const TerminalLineFault&) = default;
};

struct TerminalFileContent {
    FileError error;                          // the file could not be read (FileNotFound ...)
    TerminalReadings readings;                // in file order; empty when there are faults
    std::vector<TerminalLineFault> faults;    // the first wrong lines, in file order
    int faultCount = 0;                       // every wrong line

    bool ok() const { return !error && faultCount == 0; }
};

// The largest terminal file read (10 MB): far above a day's readings.
inline constexpr qint64 kTerminalFileLimit = 10 * 1024 * 1024;
// The wrong lines a content keeps.
inline constexpr std::size_t kTerminalFaultsKept = 100;

// Field width of both fields of the file.
inline constexpr int kTerminalFieldWidth = 32;

// Reads and checks the file at `path`.
TerminalFileContent readTerminalFile(const QString& path, const TerminalLimits& limits = {});

// The bytes of the file at `path` as readTerminalFile takes them, unchecked: only a
// regular file of at most kTerminalFileLimit bytes, read through the one descriptor it
// was looked at on; `error` says why not (FileNotFound for a missing file).
struct TerminalFileBytes {
    FileError error;
    QByteArray bytes;
};
TerminalFileBytes readTerminalBytes(const QString& path);

// Checks the content of a file (tests, the benchmark).
TerminalFileContent parseTerminalFile(const QByteArray& content, const TerminalLimits& limits = {});

}  // namespace platform::data
