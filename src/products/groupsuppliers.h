#pragma once
// IzbiraSFgrupeDobav: the product groups beside the subgroups (or suppliers) of the
// highlighted group, where several groups are marked and one supplier is added to all
// of them at once (DodajDobavitSkupini). Started on its own from the menu item
// "Skupine izdelkov (dobavitelji)", the toolbar button "SKUPINE" and the partner
// form's " SKUPINE IZDELKOV - DOB." button.
//
// The supplier belongs to the window: the partner form hands its partner with the
// start (the window's values "GLO:SifraIzbranegaPartnerja" and
// "GLO:NazivIzbranegaPartnerja"), a completed pick of "DOBAVITELJI" sets it, and
// nothing else does: a cancelled pick, or a partner list closed in another window,
// leaves it as it was; a start from the menu or the toolbar begins without one. The
// shared chosen-partner code is still cleared when the window closes.
//
// The marked groups go to the pass as the window's own set. Each add is its own
// write, under the group as the add's transaction reads it: a group deleted meanwhile
// gets no subgroup. A supplier whose code does not fit a subgroup code (above 65535)
// is refused before the pass.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "platform/report/pass.h"
#include "platform/ui/listcontroller.h"

class QWidget;

namespace products {

// The supplier that the pass adds.
struct Supplier {
    std::uint32_t code = 0;
    QString name;
};

// DodajDobavitSkupini on a worker: adds `supplier` (its name cut to 30) to every group
// of SFGRUPE whose row is in `marks` and that lacks it; a failed add is reported and the
// pass goes on. `added` counts the adds made (also when cancelled).
platform::report::PassWork addSupplierToGroups(Supplier supplier, platform::ui::ListController::Marks marks,
                                               std::shared_ptr<std::atomic<int>> added);

// The window without its widgets: the marker list of groups (with the subgroups beside
// it), the supplier and the buttons' actions.
class GroupSuppliers {
public:
    // Takes the supplier handed with the start from the context's values.
    explicit GroupSuppliers(platform::ui::WindowContext& context);
    ~GroupSuppliers();
    GroupSuppliers(const GroupSuppliers&) = delete;
    GroupSuppliers& operator=(const GroupSuppliers&) = delete;

    bool open();
    void close();  // clears the shared chosen-partner code
    QString title() const;

    platform::ui::ListController& groups() { return *groups_; }
    platform::ui::WindowContext& context() { return context_; }
    const Supplier& supplier() const { return supplier_; }
    // "DOBAVITELJI" is hidden when the window was started with a supplier.
    bool suppliersShown() const { return suppliersShown_; }

    // "DOBAVITELJI": the partner picker; a completed pick makes the picked partner the
    // supplier. `done` gets the picker's response.
    void pickSupplier(platform::ui::Continuation done = {});

    // "DODAJANJE": what it did, for the window (and tests).
    enum class Adding : std::uint8_t {
        NoneMarked,   // the kit's message; nothing else
        NoSupplier,   // " Niste še izbrali ..."; the focus goes to "DOBAVITELJI"
        CodeTooLarge, // the supplier's code does not fit a subgroup code; nothing added
        Started,      // the pass runs (pass()); its end shows the count
    };
    // `finished` runs on this thread when a started pass has ended and its count was
    // reported.
    Adding add(std::function<void()> finished = {});
    // The pass "DODAJANJE" started last (nullptr before); it is started already.
    platform::report::PassController* pass() { return pass_.get(); }
    int lastCount() const { return added_ ? added_->load() : 0; }
    // The information button.
    void info();

    // Before add() starts its pass (tests cancel it there); nothing by default.
    std::function<void(platform::report::PassController&)> beforeStart;

private:
    void passEnded(const std::function<void()>& finished);

    platform::ui::WindowContext& context_;
    platform::ui::ListDeclaration decl_;
    std::unique_ptr<platform::ui::ListController> groups_;
    Supplier supplier_;
    bool suppliersShown_ = true;
    bool closed_ = false;
    std::unique_ptr<platform::report::PassController> pass_;
    std::shared_ptr<std::atomic<int>> added_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window procedure: the widget of its MDI child (nullptr when it cannot open).
QWidget* startIzbiraSFgrupeDobav(platform::ui::WindowContext& context);

// Installs the window for the menu, the toolbar and the partner form, and the product
// list (productlist.h) for the menu, the toolbar and its callers.
void installEntryProcedures();

}  // namespace products
