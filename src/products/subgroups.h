#pragma once
// Product subgroups (SFPODGRU): the form UpdateSFPODGRU and the subgroup picker
// BrowseSFPODGRUPE, the subgroups of one group.
//
// The picker lists the group that the caller left in the SFPODGRU record buffer
// (SFPODGRU:SIFRA) when it opened; the group stays fixed while it is open, and a
// subgroup added there belongs to it. The product form calls it through
// subgroupLookup(), which takes the group from the caller's own record:
//     entryField(...).withLookup(subgroupLookup("ARTIKLI:SKUPINA", "ARTIKLI:PODSKUPINA"))
// After Completed the chosen subgroup is in the context's SFPODGRU record buffer;
// a cancelled pick gives the buffer back as it was.

#include <cstdint>

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

namespace products {

// The form; its texts follow the supplier switch ("PodgrupaDobavitelj").
const platform::ui::FormDeclaration& updateSFPODGRUForm(bool suppliers);
// The picker of one group's subgroups; `groupName` is shown in its heading.
const platform::ui::ListDeclaration& browseSFPODGRUPEList(std::uint16_t group, const QString& groupName);

void UpdateSFPODGRU(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void BrowseSFPODGRUPE(platform::ui::WindowContext& context, platform::ui::Request request,
                      platform::ui::Continuation done);

// The subgroup code of a window's record paired with the picker: the group is read
// from `groupField` of the caller's context when the picker opens, the chosen
// subgroup's code (SFPODGRU:PODSIFRA) goes into `target`.
platform::ui::LookupDeclaration subgroupLookup(QString groupField, QString target);

}  // namespace products
