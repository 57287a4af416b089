#pragma once
// Product groups (SFGRUPE) with their subgroups (SFPODGRU): the group list
// BrowseSFGRUPE, which is the product-group picker of the program, and the group form
// UpdateSFGRUPE with the list of the group's subgroups.
//
// A caller picks a group in its own context with the select request; the list starts
// on the group the caller left in the SFGRUPE record buffer, when it exists:
//     BrowseSFGRUPE(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen group is in the context's SFGRUPE record buffer; a
// cancelled pick gives the buffer back as it was.
//
// With "PodgrupaDobavitelj" not 0 the subgroups of a group are its suppliers (their
// code the partner's); only the texts of the windows change.
//
// The group form writes the group with its subgroups in one transaction: a deleted
// group takes its subgroups with it, a changed code is carried into them, and the
// subgroups added to a new group under its reserved number follow the code it is
// saved with (or go with it when it is cancelled). Products keep their group and
// subgroup codes whatever happens to the groups.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

namespace products {

// The declarations; the texts follow the supplier switch ("PodgrupaDobavitelj").
const platform::ui::ListDeclaration& browseSFGRUPEList(bool suppliers);
const platform::ui::FormDeclaration& updateSFGRUPEForm();

// The subgroups of the group highlighted in a list of groups of the same context,
// shown beside it; `remove` is the caption of its delete button (empty: no buttons).
platform::ui::ListDeclaration groupSubgroupsList(bool suppliers, QString remove = {});

// Window procedures, called in the caller's context.
void BrowseSFGRUPE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateSFGRUPE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

// The group code field of another window paired with the group list: the chosen
// group's code goes into `target` ("ARTIKLI:SKUPINA"), its name shows beside it.
platform::ui::LookupDeclaration groupLookup(QString target);

// The caption over a group's subgroups: "DOBAVITELJI" or `otherwise`.
QString subgroupsCaption(bool suppliers, const QString& otherwise);

}  // namespace products
