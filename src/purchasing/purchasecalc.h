#pragma once
// The price calculations of a goods-receipt line: KalkulacijaMPpriNabavi
// " KALKULACIJA - PRODAJA NA DROBNO" for a retail warehouse and KalkulacijaVPpriNabavi
// " KALKULACIJA - ZADAVER ED EVUZIV" for a wholesale one. From the line's net purchase
// price, the product's VAT rate and the line's margin the user works out new sale
// prices: each group (retail; wholesale and dealer) has a margin, a price without VAT
// and a price with VAT, each worked out from the others (products::PriceCalc: prices
// 4 places, margins 2, a margin kept while the net purchase price is not above 0).
// The groups are independent.
//
// The line form hands everything over by value in a PurchaseCalcRequest (the VAT
// record read for this request, never a buffer another list positioned) and gets a
// PurchaseCalcAnswer when the window closes; the window writes no data file. The
// values the window ends with are also left in the price calculations' shared values
// (shell::Globals: NETONABAVNACENA, ZADNJANABCENA, the margins, CENABREZDDV, CENAZDDV)
// as the proposals last used; nobody takes a result from there.
//
// KalkulacijaMPpriNabavi and KalkulacijaVPpriNabavi are the windows without their
// widgets (tests drive them directly); the ...Dialog classes show them; the open...
// functions open a dialog for a window context (blocking only that window) and hand
// the answer to that caller's continuation alone.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/core/decimal.h"
#include "products/calcentries.h"
#include "products/pricecalc.h"

class QLineEdit;

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data
namespace platform::ui {
class WindowContext;
}
namespace shell {
struct Globals;
}

namespace purchasing {

using platform::Decimal;

// What the line form hands to a calculation.
struct PurchaseCalcRequest {
    QString ean;                 // ARTIKLI:EAN
    QString naziv;               // ARTIKLI:NAZIV
    std::uint16_t sifraDdv = 0;  // SFDDV:SIFRADDV of the product's VAT code
    Decimal stopnjaDdv;          // SFDDV:STOPNJADDV, percent
    bool vatMissing = false;     // the product's VAT code has no SFDDV record: worked at 0 %
    Decimal netoNabavnaCena;     // "Trenutna :": the line's net purchase price, 4 places
    Decimal zadnjaNabCena;       // "Zadnja-stara :": the last purchase price in the warehouse
    Decimal marza;               // the line's margin: the new margin proposed in every group
    // The product's current values: the old margins shown, the prices the window opens with.
    Decimal marzaNaDrobno;      // ARTIKLI:MARZANADROBNO
    Decimal marzaNaDebelo;      // ARTIKLI:MARZANADEBELO
    Decimal marzaDealer;        // ARTIKLI:MARZADEALER
    Decimal cenaBrezDdv;        // ARTIKLI:CENABREZDDV
    Decimal cenaZDdv;           // ARTIKLI:CENAZDDV
    Decimal dealerCenaBrezDdv;  // ARTIKLI:DEALERCENABREZDDV
    Decimal dealerCenaZDdv;     // ARTIKLI:DEALERCENAZDDV

    // The request for the product `artikli` (an ARTIKLI record): its values, and its VAT
    // record read now by ARTIKLI:DAVEK through `data` (the SFDDV buffer and position are
    // given back as they were). The line's values are filled in by the caller.
    static PurchaseCalcRequest forProduct(platform::data::DataContext& data, const platform::data::Record& artikli);

    // The warning shown when the VAT code has no record (title " OPOZORILO").
    QString vatMissingText() const;
};

// How a calculation ended, and its values.
struct PurchaseCalcAnswer {
    // A price or margin was worked out in this window and it was not cancelled: the
    // caller takes the values below (GLO:KalkulacijaOpravljena 1).
    bool confirmed = false;
    // Closed with "PREKLIČI" / "Prekliči": whatever an earlier calculation of the same
    // line gave is dropped too (GLO:KalkulacijaOpravljena 0). Closed otherwise without a
    // worked-out value, neither is set and an earlier answer stands.
    bool cancelled = false;
    Decimal cenaBrezDdv;        // the retail (MP) or wholesale (VP) price without VAT, 4 places
    Decimal cenaZDdv;           // ... with VAT, 4 places
    Decimal marza;              // the retail (MP) or wholesale (VP) margin, 2 places
    Decimal dealerCenaBrezDdv;  // VP: the dealer price without VAT, 4 places
    Decimal dealerCenaZDdv;     // VP: ... with VAT
    Decimal dealerMarza;        // VP: the dealer margin, 2 places
};

// The window without its widgets: the groups of a calculation and their rows.
class PurchaseCalculation {
public:
    // The groups: the retail window has NaDrobno, the wholesale one NaDebelo and
    // Distribucija.
    enum class Group { NaDrobno, NaDebelo, Distribucija };
    // The entries of a group, in their tab order.
    enum class Field { NovaMarza, CenaBrezDdv, CenaZDdv };

    const PurchaseCalcRequest& request() const { return request_; }
    bool hasGroup(Group group) const;
    const Decimal& value(Group group, Field field) const;
    const Decimal& rezultat() const { return rezultat_; }  // "Izračun:" / "Rezultat:"

    // The user enters a field (it will be accepted when left).
    void enter(Group group, Field field);
    // A typed value, kept to the field's places; the field will be accepted when left.
    void type(Group group, Field field, const Decimal& value);
    // The user leaves a field: when it was entered or typed, its row runs if its guard
    // holds (the value above 0). True when the row ran.
    bool leave(Group group, Field field);
    // "[F8]": the calculator's value kept in the result field (4 places).
    void setRezultat(const Decimal& value);

    // A row ran in this window.
    bool rowRan() const { return rowRan_; }
    // "POTRDI" / "V redu", or the window closed any other way: the fields as they stand
    // (nothing recomputed), confirmed when a row ran.
    PurchaseCalcAnswer confirm();
    // "PREKLIČI" / "Prekliči".
    PurchaseCalcAnswer cancel();
    bool isClosed() const { return closed_; }
    // The answer given when the window closed.
    const PurchaseCalcAnswer& answer() const { return answer_; }

    // Leaves the values the window ended with in the shared values as the proposals
    // last used.
    void leaveProposals(shell::Globals& shared) const;

protected:
    PurchaseCalculation(PurchaseCalcRequest request, std::initializer_list<Group> groups);

private:
    struct GroupState {
        Group group;
        products::PriceRow row;
        bool changed[3] = {false, false, false};
    };
    GroupState& state(Group group);
    const GroupState& state(Group group) const;
    PurchaseCalcAnswer close(bool cancelled);

    PurchaseCalcRequest request_;
    GroupState groups_[2];
    int groupCount_ = 0;
    Decimal rezultat_;
    bool rowRan_ = false;
    bool closed_ = false;
    PurchaseCalcAnswer answer_;
};

class KalkulacijaMPpriNabavi : public PurchaseCalculation {
public:
    static inline const QString kProcedure = QStringLiteral("KalkulacijaMPpriNabavi");
    static inline const QString kTitle = QStringLiteral(" KALKULACIJA - PRODAJA NA DROBNO");

    // Opens with the product's wholesale prices (to 4 places) and the line's margin.
    explicit KalkulacijaMPpriNabavi(PurchaseCalcRequest request);
};

class KalkulacijaVPpriNabavi : public PurchaseCalculation {
public:
    static inline const QString kProcedure = QStringLiteral("KalkulacijaVPpriNabavi");
    static inline const QString kTitle = QStringLiteral(" KALKULACIJA - ZADAVER ED EVUZIV");

    // Opens with the product's wholesale and dealer prices (to 4 places) and the line's
    // margin in both groups.
    explicit KalkulacijaVPpriNabavi(PurchaseCalcRequest request);
};

// The window of either calculation.
class PurchaseCalcDialog : public products::calc::CalculationDialog {
    Q_OBJECT
public:
    // Retail: the KalkulacijaMPpriNabavi window, else KalkulacijaVPpriNabavi's.
    enum class Kind { Retail, Wholesale };

    PurchaseCalcDialog(platform::ui::WindowContext& context, Kind kind, PurchaseCalcRequest request,
                       QWidget* parent = nullptr);
    ~PurchaseCalcDialog() override;

    platform::ui::WindowContext& context() const { return context_; }
    Kind kind() const { return kind_; }
    const QString& procedure() const;
    PurchaseCalculation& calculation() { return *calc_; }
    const PurchaseCalcAnswer& answer() const { return calc_->answer(); }

    // The entry of a group's field (nullptr when the window has no such group).
    products::calc::NumberEntry* entry(PurchaseCalculation::Group group, PurchaseCalculation::Field field) const;

    void pressConfirm();  // "POTRDI" / "V redu"
    void pressCancel();   // "PREKLIČI" / "Prekliči"

    // The calculation dialog open for `context` (the one opened last), nullptr when none.
    static PurchaseCalcDialog* openFor(const platform::ui::WindowContext& context);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Stored as typed: nothing is worked out while the window takes its fields.
    void takeScreenValues() override;
    void showValues() override;
    void takeResult(const Decimal& value) override;

private:
    platform::ui::WindowContext& context_;
    Kind kind_;
    std::unique_ptr<PurchaseCalculation> calc_;
    products::calc::NumberEntry* entries_[3][3] = {};  // by group, then field
    QLineEdit* rezultat_ = nullptr;
};

// Open the calculation for the line form's window context (blocking only that window)
// and return at once; `done` gets this window's answer when it closes (cancelled when
// the form's window goes away first). A request whose VAT code has no record shows the
// warning first.
void openKalkulacijaMPpriNabavi(platform::ui::WindowContext& context, const PurchaseCalcRequest& request,
                                std::function<void(const PurchaseCalcAnswer&)> done);
void openKalkulacijaVPpriNabavi(platform::ui::WindowContext& context, const PurchaseCalcRequest& request,
                                std::function<void(const PurchaseCalcAnswer&)> done);

}  // namespace purchasing
