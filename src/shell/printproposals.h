#pragma once
// What the print-option windows of documents propose from their last use: how many
// copies. (Whether lines print their catalogue number and their origin is the program's
// document print boxes, Globals::DocumentPrintBoxes, shell/optionglobals.h.)
//
// These are proposals only. A print window reads them when it opens, hands the
// choices it prints with to its report by value, and leaves them here when it prints;
// a report never reads them. The GUI thread uses them, as every window.

#include <cstdint>

namespace shell {

struct PrintProposals {
    // GLO:STEVKOPIJ: copies last printed (1..99); 0 before the first print since the
    // program started, which proposes kFirstCopies.
    std::uint8_t copies = 0;

    static constexpr int kFirstCopies = 2;
    static constexpr int kMaxCopies = 99;

    // The copies to propose now: the last number used, kFirstCopies before any.
    int proposedCopies() const { return copies == 0 ? kFirstCopies : copies; }
    // Keeps the number printed (held within 1..kMaxCopies).
    void keepCopies(int printed)
    {
        copies = static_cast<std::uint8_t>(printed < 1 ? 1 : printed > kMaxCopies ? kMaxCopies : printed);
    }
};

// The program's one set of proposals.
PrintProposals& printProposals();

}  // namespace shell
