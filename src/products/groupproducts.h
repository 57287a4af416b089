#pragma once
// The two-step product picker of the document line forms: OknoGrupeArtikli
// " PREGLED IZDELKOV - SKUPINA" asks for a product group, "&Pregled" then lists that
// group's products with their stock per warehouse in BrowseARTIKLISkupine
// " ŠIFRANT IZDELKOV ZA IZBRANO SKUPINO", where "  &IZBERI" takes one of them.
//
// The chosen product comes back with the answer, never through a global another
// window could change meanwhile: the window procedure answers Completed with the
// chosen product in the caller's ARTIKLI record buffer and its code in the caller's
// value "GLO:ODEAN" (and in the answer of pickFromGroup); "ZAPRI" in the list or
// "Prekliči" in the group window answer Cancelled and leave the caller's buffer and
// value as they were:
//
//     shell::windowProcedure(u"OknoGrupeArtikli")(context, Request::None, [&](Response r) {
//         if (r == Response::Completed) line.setText(u"EAN", context.values.value(kChosenCode).toString()); });
//
// The group listed last is proposed on the next call (the one proposal shared
// between windows, shell::Globals::OdSkupine), its name read again. A code typed into
// the code field is listed as it is (group 0: the products without a group), while
// the name field keeps its text. A name typed into the code field is looked up as the
// name; a name that several groups' names start with takes the first and opens the
// picker on it, one that none starts with stays shown with no group.
//
// The list shows one row per stock record of a product (one row without stock for a
// product without any), coloured by that stock; its add, change and delete buttons
// call the view-only product form UpdateARTIKLISkupine, which refuses them; F5 calls
// the shelf labels of the highlighted row with its proposed count and text.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace products {

// The group window without its widgets.
class OknoGrupeArtikli {
public:
    static inline const QString kProcedure = QStringLiteral("OknoGrupeArtikli");
    static inline const QString kTitle = QStringLiteral(" PREGLED IZDELKOV - SKUPINA");

    explicit OknoGrupeArtikli(platform::ui::WindowContext& context);
    ~OknoGrupeArtikli();
    OknoGrupeArtikli(const OknoGrupeArtikli&) = delete;
    OknoGrupeArtikli& operator=(const OknoGrupeArtikli&) = delete;

    // Opens SFGRUPE and proposes the group listed last; false when it cannot be opened.
    bool open();
    void close();

    std::uint16_t group() const { return group_; }
    // The name field (LOC:ODSKUPINENAZIV).
    const QString& nameText() const { return name_; }
    platform::ui::LookupField& lookup() { return *lookup_; }
    // A name typed, a step or a pick of the lookup ended: the name field shows the
    // group found (a code without a group: empty; a name that matched none: as typed).
    void looked();
    // A code typed into the code field: used as it is; the name field keeps its text.
    void setGroup(std::uint16_t group);

    // "&Pregled": the group becomes the next call's proposal; the group to list.
    std::uint16_t review();

private:
    platform::ui::WindowContext& context_;
    platform::ui::LookupDeclaration decl_;
    std::unique_ptr<platform::ui::LookupField> lookup_;
    std::uint16_t group_ = 0;
    QString name_;
    bool opened_ = false;
};

// The declaration of the products of `group` (built for each call).
platform::ui::ListDeclaration browseARTIKLISkupineList(std::uint16_t group);

// The products of `group` over the caller's window, in the caller's context: `done`
// gets the chosen product's code (its records left in the ARTIKLI and ZALOGA buffers),
// or nothing when the list was closed without a choice (the buffers given back).
void BrowseARTIKLISkupine(platform::ui::WindowContext& context, std::uint16_t group,
                          std::function<void(std::optional<QString> code)> done);

// Both steps: the group window, then the list of its products.
void pickFromGroup(platform::ui::WindowContext& context, std::function<void(std::optional<QString> code)> done);

// Where the window procedure leaves the chosen code in the caller's values.
inline const QString& kChosenCode = shell::handover::ODEAN;

// The window procedure the line forms call by name ("OknoGrupeArtikli").
void OknoGrupeArtikliProcedure(platform::ui::WindowContext& context, platform::ui::Request request,
                               platform::ui::Continuation done);

}  // namespace products
