#pragma once
// What the print-option windows of documents propose from their last use: whether
// lines print their catalogue number and their origin, and how many copies. One
// place for the delivery-note, invoice and supplier-return print options, so that a
// choice made in one is proposed in the others.
//
// These are proposals only. A print window reads them when it opens, hands the
// choices it prints with to its report by value, and leaves them here when it prints;
// a report never reads them. The GUI thread uses them, as every window.

#include <cstdint>

namespace shell {

struct PrintProposals {
    bool catalogue = false;  // GLO:CHECKBOX3: print each line's catalogue number
    bool origin = false;     // GLO:CHECKBOX4: print each line's origin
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
