#pragma once
// Payment purpose codes of e-invoices (eRACNAM): the list PregledKodNamenov, which is
// the picker of the program settings and of the e-invoice parameters, and the form
// UpdateERACNAM. The file is where section "Eracuni" of the settings names it.
//
//     PregledKodNamenov(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen code is in the context's eRACNAM record buffer
// (ERACNAM:KODA).

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

namespace codelists {

const platform::ui::ListDeclaration& pregledKodNamenovList();
const platform::ui::FormDeclaration& updateERACNAMForm();
// The picker paired with a caller's purpose-code field (`target`); the description is
// shown beside the code, and a typed code is looked up by the key of codes.
platform::ui::LookupDeclaration purposeCodeLookup(QString target);

// Window procedures: the list and the form called in the caller's context.
void PregledKodNamenov(platform::ui::WindowContext& context, platform::ui::Request request,
                       platform::ui::Continuation done);
void UpdateERACNAM(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

}  // namespace codelists
