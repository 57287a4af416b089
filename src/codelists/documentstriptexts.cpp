/*
 * Collects the texts for a document list's strip in one pass, reading one record of SFVRPROM and
 * one of SFENOTE. The two reads are independent: if either finds nothing, its texts stay empty and
 * the other's are still filled.
 */
#include "codelists/documentstriptexts.h"

#include "codelists/warehouses.h"
#include "shell/recordlookup.h"

namespace codelists {

using platform::data::DataContext;
using platform::data::Record;

std::optional<Record> readKind(DataContext& data, const QString& vrstaProdaje, const QString& oznakaDokumenta,
                               std::uint16_t vrstaPrometa)
{
    // The lambda fills all three fields the key is searched by. The file is dereferenced directly,
    // so `data` has to know SFVRPROM.
    return shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", vrstaPrometa);
    });
}

DocumentStripTexts DocumentStripTexts::read(DataContext& data, const QString& vrstaProdaje,
                                            const QString& oznakaDokumenta, std::uint16_t vrstaPrometa,
                                            std::uint16_t enota)
{
    DocumentStripTexts texts;
    texts.kind = readKind(data, vrstaProdaje, oznakaDokumenta, vrstaPrometa);
    if (texts.kind)
        texts.kindDescription = texts.kind->text(u"OPISPROMETA");
    if (const auto unit = shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                           [enota](Record& r) { r.setInteger(u"ENOTA", enota); })) {
        texts.warehouseName = unit->text(u"NAZIV");
        texts.warehouseTip = unit->text(u"TIP").trimmed();
        // Works from the trimmed tip, so padding in the stored field does not affect the wording.
        texts.warehouseType = listWarehouseType(texts.warehouseTip);
    }
    return texts;
}

}  // namespace codelists
