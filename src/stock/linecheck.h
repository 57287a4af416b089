#pragma once
// ProcesPrometTest: the check and repair of the goods lines (DOKPROME, goods only) of one
// warehouse, every product and date, that the stock reconstruction runs before it rebuilds
// stock from them. A line without a date takes its document's (one without a product code
// is deleted instead), an issue or receipt line without a stock sign takes its kind's, and
// a retail delivery-note line of kind 33 is deleted. Every case met is one row, "OK" when
// repaired and "xx" when not; the rows are numbered from "0001." on every run.
//
// The lines are read in DOKPROME:ARTIKELDATUM order in one consistent read that writes
// nothing; the lines found faulty are then repaired in one transaction, each looked at
// again as it is stored by then (a line another station mended or removed meanwhile
// gives no case). A store failure rolls every repair back, marks every case "xx" and is
// shown. A cancel stops the reading: the lines met before it are repaired and listed.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace platform::data {
class DataContext;
}

namespace stock {

// One case the line check met: a row of its work file (TmpPrint).
struct LineCheckCase {
    QString sifra1;  // the case number, "0001."
    QString sifra2;  // the document number
    QString sifra3;  // the line's date ("@d6.B"), "???" for a line without one
    QString sifra4;  // the transaction kind
    QString sifra5;  // the product code, right-justified in 13
    QString opis1;   // what was met
    QString opis2;   // the line's name (50)
    QString opis3;   // "OK" repaired, "xx" not
    QString opis4;   // the document mark
};

enum class LineCheckOutcome : std::uint8_t {
    Completed,
    Cancelled,  // stopped while reading; the lines met before were repaired
    Failed,     // a store failure, shown: nothing repaired
};

struct LineCheckResult {
    LineCheckOutcome outcome = LineCheckOutcome::Completed;
    std::vector<LineCheckCase> cases;
    std::int64_t linesWritten = 0;  // lines repaired or deleted
};

struct LineCheckHooks {
    std::function<bool()> cancelled;
    // Lines read, lines of the file.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

class ProcesPrometTest {
public:
    explicit ProcesPrometTest(platform::data::DataContext& data) : data_(data) {}
    LineCheckResult run(std::uint16_t enota, const LineCheckHooks& hooks = {});

private:
    platform::data::DataContext& data_;
};

}  // namespace stock
