#include "delivery/noteselection.h"

#include <algorithm>
#include <array>
#include <optional>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

namespace delivery {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kSelectionNoteMark = QStringLiteral("I");

// The issue kinds a delivery note may have.
constexpr std::array<std::uint16_t, 7> kIssueKinds{31, 32, 34, 36, 37, 38, 39};

}  // namespace

NoteSelection::NoteSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, kSelectionNoteMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

std::uint16_t NoteSelection::proposedOnOpening() const { return shell::globals().VrstaPrometa; }

void NoteSelection::kindTaken() { shell::globals().VrstaPrometa = kind_; }

bool issueKindAccepted(const QString& sign, std::uint16_t kind)
{
    return sign.trimmed() == u"-" && std::find(kIssueKinds.begin(), kIssueKinds.end(), kind) != kIssueKinds.end();
}

bool NoteSelection::kindAccepted() const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    return issueKindAccepted(record.text(u"PROMETNAZALOGO"),
                             static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA")));
}

bool NoteSelection::warehouseFocused()
{
    if (kindAccepted())
        return true;
    platform::showMessage(kWrongKindTitle, kWrongKindText, platform::MessageIcon::Warning, {}, 1, context_.window);
    if (focus)
        focus(Focus::Kind);
    return false;
}

void NoteSelection::completeChoice(shell::DocumentContext& context) const
{
    context.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
}

NoteSelection::Outcome NoteSelection::proceed()
{
    if (!warehouseFocused())
        return Outcome::WrongKind;
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    shell::globals().VrstaPrometa = kind_;
    startBrowseDOBAVNICE(choice());
    close();
    return Outcome::Started;
}

// --- the window ----------------------------------------------------------------------------

NoteSelectionView::NoteSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, NoteSelection::kTitle, QStringLiteral("▼"), parent)
{
}

QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<NoteSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace delivery
