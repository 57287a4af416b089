#pragma once
// The identity of a document's line, in every kind of document whose lines are
// numbered by POSTAVKADOKUMENTA under their document's identity (delivery notes in
// DOKPROME, invoices in RACPROME): the document's identity and the line's number.

#include <cstdint>

#include "platform/data/record.h"

namespace shell {

// `DocumentId` reads its fields from a header or line (`of`) and writes them into one
// (`setInto`).
template <class DocumentId>
struct DocumentLineId {
    DocumentId document;
    std::uint16_t postavkaDokumenta = 0;

    static DocumentLineId of(const platform::data::Record& line)
    {
        return {DocumentId::of(line), static_cast<std::uint16_t>(line.integer(u"POSTAVKADOKUMENTA"))};
    }

    void setInto(platform::data::Record& line) const
    {
        document.setInto(line);
        line.setInteger(u"POSTAVKADOKUMENTA", postavkaDokumenta);
    }

    friend bool operator==(const DocumentLineId&, const DocumentLineId&) = default;
};

}  // namespace shell
