#pragma once
// The file a handheld barcode terminal leaves behind (INVASCI): one reading a line,
// two fields, the product code and the quantity, separated by ';' and written
// between double quotes (a quote inside a value doubled), Windows-1250 text with
// CR LF line ends (a bare LF is read too). Each field holds at most 32 characters.
//
// The whole file is read and checked before anything uses it: a caller gets either
// every reading or the list of the lines that are wrong (their line number and why),
// never a part of the file. A line is read up to its first fault (a third field is
// one), and no line costs more memory than a right one. A reading is right when it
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

#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/fileerrors.h"

namespace platform::data {

struct TerminalReading {
    int line = 0;      // line of the file, from 1
    QString code;      // the product code as read, blanks around it dropped
    Decimal quantity;  // above 0
};

struct TerminalLineFault {
    int line = 0;
    QString reason;  // what is wrong, for the user (Slovenian)
    friend bool operator==(const TerminalLineFault&, const TerminalLineFault&) = default;
};

struct TerminalLimits {
    int codeLength = 13;     // the product code's field (ARTIKLI:EAN)
    int quantityDigits = 9;  // digits of the quantity field in all ...
    int quantityPlaces = 3;  // ... and after the point
};

struct TerminalFileContent {
    FileError error;                          // the file could not be read (FileNotFound ...)
    std::vector<TerminalReading> readings;    // in file order; empty when there are faults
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

// Checks the content of a file (tests, the benchmark).
TerminalFileContent parseTerminalFile(const QByteArray& content, const TerminalLimits& limits = {});

}  // namespace platform::data
