#pragma once
// The buy-back register (ARTBB): goods that the supplier takes back when they are not
// sold by an agreed date. The goods-receipt and delivery-note lines book the records
// (stock/stockposting.h); here the user looks at them, corrects them, adds or deletes
// one by hand and prints the two buy-back reports.
//
// BuyBackPregled " EVIDENCA  BB  SISTEMA", started from the menu item "BuyBack
// sistem", shows the records in five tabs:
//   " PO DATUMU NABAVE "                every record;
//   " PO DATUMU VRAČILA / IZDELKIH "     purchase records (a supplier above 0);
//   " PO DOBAVITELJU / DATUMU VRAČILA"   the records with a supplier's delivery-note
//                                        mark of the supplier chosen with F2 (every
//                                        supplier's before the first choice);
//   " PO DEJANSKEM VRAČILU "            the records returned to the supplier;
//   " PO DATUMU PRODAJE "               the records without a delivery-note mark (the
//                                        sales; the old "mark = 0" test, read as a
//                                        blank mark).
// A step locator on the unit in every tab. F2 picks the supplier of the supplier tab
// (a cancelled pick keeps the one chosen before); F7 and F5 print the sales and the
// purchases of a period (buybackreport.h).
//
// UpdateBB " AŽURIRANJE B B" is the form of one record: the mode in the title
// ("Adding a ARTBB Record" ...), the required fields with the checker's message, the
// supplier looked up by name or picked, the actual return date and the sale date of
// which only one can be entered, checked against today and the purchase date when left
// and again on "V redu", and a warning when more was sold than bought. A sale record
// (supplier 0) needs no purchase date, planned return or quantity bought, and gives no
// quantity warning. ARTBB has no numbered key: a new record is added by "V redu" in
// one write, and one that repeats the unique key gets "Duplicate Key Error".

#include <cstdint>
#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace products {

// The windows the register calls; the program's by default, tests put their own.
struct BuyBackCalls {
    platform::ui::WindowProcedure partnerPicker;  // BrowseSFPARTN as a picker
    std::function<void(platform::ui::WindowContext&)> salesReport;     // IzpisBBProdaje
    std::function<void(platform::ui::WindowContext&)> purchaseReport;  // IzpisBBNabave
};
BuyBackCalls& buyBackCalls();

// One register window's list: its declaration and the supplier of its supplier tab.
class BuyBackRegister {
public:
    static constexpr int kSupplierTab = 2;

    BuyBackRegister();
    BuyBackRegister(const BuyBackRegister&) = delete;
    BuyBackRegister& operator=(const BuyBackRegister&) = delete;

    const platform::ui::ListDeclaration& declaration() const { return *declaration_; }
    // The supplier chosen with F2 (0: none yet, every supplier is shown).
    std::uint32_t supplier() const { return state_->supplier; }
    // The list that shows the declaration (its tab decides what the filter lets through;
    // before it is attached, every record, as on the first tab).
    void attach(const platform::ui::ListController& list);
    // F2: the partner picker; a completed pick becomes the supplier tab's supplier.
    void chooseSupplier(platform::ui::ListController& list, platform::ui::Continuation done = {});

private:
    struct State {
        std::uint32_t supplier = 0;
        const platform::ui::ListController* list = nullptr;
    };
    std::shared_ptr<State> state_;
    std::unique_ptr<platform::ui::ListDeclaration> declaration_;
};

const platform::ui::FormDeclaration& updateBBForm();
void UpdateBB(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);

// The register as the menu starts it.
QWidget* startBuyBackPregled(platform::ui::WindowContext& context);
// "BuyBack sistem" in the menu.
void installBuyBackProcedures();

}  // namespace products
