#pragma once
// Contracts of a partner for goods and services (SFPARPOG, one per partner): the list
// BrowseSFPARPOG, started on its own by the partner form's "POGODBA   [F7]", and the
// form UpdateSFPARPOG.
//
// The list shows the contract of the partner handed to it when it started (the value
// "GLO:SifraStranke" of its context's values); a later change of the shared global
// does not reach it. A partner gets a contract only while it has none: the insert
// button and Ins follow that, and the insert checks it again inside its transaction,
// as it checks that the partner still exists.

#include <cstdint>

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "shell/handover.h"

class QWidget;

namespace partners {

// The key of the partner's code in the values of the list's context.
inline const QString& kContractPartnerKey = shell::handover::SifraStranke;

platform::ui::ListDeclaration browseSFPARPOGList(std::uint32_t partner);
const platform::ui::FormDeclaration& updateSFPARPOGForm();

// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseSFPARPOG(platform::ui::WindowContext& context);
void UpdateSFPARPOG(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

// The contract texts that the partner form shows beside its button: "Ima pogodbo za
// blago" and "Ima pogodbo za storitev" for a contract with the flag "D", else empty.
struct ContractTexts {
    QString goods;
    QString services;
};
ContractTexts contractTexts(platform::data::DataContext& context, std::uint32_t partner);

}  // namespace partners
