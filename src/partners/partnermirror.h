#pragma once
// The partner repeated in the partner file of the outside accounting program
// (SFPARTFIN), when the setting "PartnerjiFIN" is "D": every partner added, changed or
// deleted through the partner form, in the same transaction as the partner.

#include <cstdint>

#include <QString>

class QWidget;

namespace platform::data {
class DataContext;
}

namespace partners {

enum class MirrorWrite : std::uint8_t { Insert, Change, Delete };

// Fills the SFPARTFIN buffer's mapped fields from the SFPARTN buffer and the partner's
// first bank account (lowest account code; SFPARRA's buffer is kept).
void fillMirror(platform::data::DataContext& context);

// Writes the mirror of the partner in the SFPARTN buffer: the record of `codeAtOpening`
// (a change may give it a new code) is changed or deleted, or a new one added. False,
// after its message, when the write failed (the caller rolls the partner back); a
// record missing for a change or delete is reported and answers true.
bool writeMirror(platform::data::DataContext& context, MirrorWrite what, std::uint32_t codeAtOpening,
                 QWidget* parent);

}  // namespace partners
