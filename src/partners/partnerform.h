#pragma once
// The partner form UpdateSFPARTN (SFPARTN), called by the partner list and the
// partner search with insert, change, delete and view. Above its five tabs the code
// and name; the tabs hold the partner's own fields, its bank accounts (UpdateSFPARRA)
// and its contact persons (UpdateSFPAROS); below them the contract button, which
// starts the contract list on its own, and the product-groups button.
//
// Each write of the partner is one transaction with what belongs to it: the contacts,
// accounts and contract that a new partner got under its reserved number follow a
// changed code, an existing partner's contract follows its new code, a cancelled new
// partner's contract goes with its reserved record, and with "PartnerjiFIN" "D" the
// partner's mirror in the accounting partner file (partnermirror.h) is written or
// deleted with it.

#include <cstdint>

#include <QStringList>

#include "platform/ui/form.h"
#include "shell/procedures.h"

namespace partners {

const platform::ui::FormDeclaration& updateSFPARTNForm();
void UpdateSFPARTN(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

// The window of product groups with their suppliers that the groups button starts; the
// button stays disabled while none is installed. The started window's values carry
// "GLO:SifraIzbranegaPartnerja" and "GLO:NazivIzbranegaPartnerja" (the shared globals
// are set too).
void installPartnerGroupsProcedure(shell::ProcedureFactory factory);

// PomocSifraPartnerja: which codes are meant for suppliers and customers, and the
// last code of each kind in use.
QStringList numberingHelpLines(std::uint32_t lastSupplier, std::uint32_t lastCustomer);
void PomocSifraPartnerja(platform::ui::WindowContext& context);

}  // namespace partners
