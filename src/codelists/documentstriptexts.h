#pragma once
// What a document list shows of the warehouse and the transaction kind it lists, read
// from the code lists (SFENOTE, SFVRPROM) when it opens, beside whatever a window holds
// in them; a record that cannot be read shows nothing.

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/data/context.h"
#include "platform/data/record.h"

namespace codelists {

// The transaction kind of a sales type and a document mark (SFVRPROM:PRIMARYKEY).
std::optional<platform::data::Record> readKind(platform::data::DataContext& data, const QString& vrstaProdaje,
                                               const QString& oznakaDokumenta, std::uint16_t vrstaPrometa);

struct DocumentStripTexts {
    QString warehouseName;  // SFENOTE:NAZIV
    QString warehouseType;  // SFENOTE:TIP in words (listWarehouseType)
    QString warehouseTip;   // SFENOTE:TIP itself
    QString kindDescription;  // SFVRPROM:OPISPROMETA
    std::optional<platform::data::Record> kind;  // for what else a list shows of it

    // Of warehouse `enota` and the kind of `document` (anything with vrstaProdaje,
    // oznakaDokumenta and vrstaPrometa).
    template <class Document>
    static DocumentStripTexts read(platform::data::DataContext& data, const Document& document, std::uint16_t enota)
    {
        return read(data, document.vrstaProdaje, document.oznakaDokumenta, document.vrstaPrometa, enota);
    }
    static DocumentStripTexts read(platform::data::DataContext& data, const QString& vrstaProdaje,
                                   const QString& oznakaDokumenta, std::uint16_t vrstaPrometa, std::uint16_t enota);
};

}  // namespace codelists
