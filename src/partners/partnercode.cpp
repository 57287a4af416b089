/*
 * Sets, moves and deletes the partner code carried by records in other files. The two loops use
 * the file's own record buffer and leave it changed.
 */
#include "partners/partnercode.h"

#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"

namespace partners {

using namespace platform::data;

void primeOwner(platform::ui::FormController& form, QStringView codeField)
{
    Record& record = form.file().record();
    if (record.integer(codeField) != 0)
        return;
    if (FileAccess* partner = form.file(u"SFPARTN"))
        record.setInteger(codeField, partner->record().integer(u"SIFRA"));
}

bool moveOwner(FileAccess& file, QStringView codeField, std::uint32_t from, std::uint32_t to)
{
    if (from == 0 || from == to)
        return true;  // code 0 is no partner's
    // The search starts afresh in each round, because a written record no longer matches. With
    // three records of code 7 going to 12, three rounds write and the fourth finds none and
    // returns true.
    for (;;) {
        file.record().clear();
        file.record().setInteger(codeField, from);
        const Status found = file.fetchFirstWith(codeField, Report::Quiet);
        if (found == Status::NotFound)
            return true;
        if (found != Status::Ok)
            return false;
        file.record().setInteger(codeField, to);
        if (file.put() != Status::Ok)
            return false;
    }
}

bool removeOwned(FileAccess& file, QStringView codeField, std::uint32_t code)
{
    // Records with code 0 have no owner and must not be swept away as if they shared one.
    if (code == 0)
        return true;
    for (;;) {
        file.record().clear();
        file.record().setInteger(codeField, code);
        const Status found = file.fetchFirstWith(codeField, Report::Quiet);
        if (found == Status::NotFound)
            return true;
        if (found != Status::Ok || file.erase() != Status::Ok)
            return false;
    }
}

}  // namespace partners
