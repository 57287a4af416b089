#include "shell/lineformrecords.h"

#include "platform/data/record.h"
#include "platform/ui/formcalls.h"

namespace shell {

using platform::data::Record;
using platform::ui::readOrClear;

bool readFormProduct(platform::ui::FormController& form, const QString& ean)
{
    Record& p = form.record(u"ARTIKLI");
    p.clear();
    p.setText(u"EAN", ean);
    return !ean.trimmed().isEmpty() && readOrClear(form, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC");
}

bool readFormProductUnit(platform::ui::FormController& form)
{
    Record& r = form.record(u"SFEM");
    r.clear();
    r.setInteger(u"SIFRAEM", form.record(u"ARTIKLI").integer(u"MERSKAENOTA"));
    return readOrClear(form, u"SFEM", u"SFEM:SIFRAKLJUC");
}

void readFormWarehouseAndKind(platform::ui::FormController& form)
{
    const Record& l = form.file().record();
    Record& unit = form.record(u"SFENOTE");
    unit.clear();
    unit.setInteger(u"ENOTA", l.integer(u"ENOTA"));
    (void)readOrClear(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC");
    Record& kind = form.record(u"SFVRPROM");
    kind.clear();
    kind.setText(u"VRSTAPRODAJE", l.text(u"VRSTAPRODAJE"));
    kind.setText(u"OZNAKADOKUMENTA", l.text(u"OZNAKADOKUMENTA"));
    kind.setInteger(u"VRSTAPROMETA", l.integer(u"VRSTAPROMETA"));
    (void)readOrClear(form, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY");
}

}  // namespace shell
