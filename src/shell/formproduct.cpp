/*
 * Fills a form's product buffer from a code, then the unit buffer from that product's MERSKAENOTA,
 * so the product read must come first.
 */
#include "shell/formproduct.h"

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
    // A blank code skips the read, leaving just EAN set.
    return !ean.trimmed().isEmpty() && readOrClear(form, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC");
}

bool readFormProductUnit(platform::ui::FormController& form)
{
    Record& r = form.record(u"SFEM");
    r.clear();
    r.setInteger(u"SIFRAEM", form.record(u"ARTIKLI").integer(u"MERSKAENOTA"));
    return readOrClear(form, u"SFEM", u"SFEM:SIFRAKLJUC");
}

}  // namespace shell
