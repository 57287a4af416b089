#pragma once
// KalkulacijaMP " KALKULACIJA - MALOPRODAJNE CENE IZDELKA": the retail price of the
// product being edited, worked out from a current purchase price, the VAT rate and a
// new margin, or a margin from a price. The product form opens it from its button
// " KALKULACIJA CENE" and hands it the product's values; the window writes no data
// file and answers its caller with the results of this call.
//
// KalkulacijaMP is the window without its widgets (tests drive it directly);
// KalkulacijaMPDialog shows it; openKalkulacijaMP opens the dialog for a window
// context and hands the answer to its continuation when the window closes.
//
// The purchase price, the prices and the margin are the price calculations' shared
// values (shell::Globals): the window starts from them, works on its own copies while
// it is open and leaves them in the shared values when it closes, also after
// "PREKLIČI". Whether the caller takes the results is the answer of this call alone:
// true only when a row was worked out in this window and it was not cancelled.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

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

namespace products {

// What the product form hands over: its current values of the product.
struct RetailCalcProduct {
    QString ean;                  // ARTIKLI:EAN
    QString naziv;                // ARTIKLI:NAZIV
    std::uint16_t davek = 0;      // ARTIKLI:DAVEK, the VAT code
    Decimal cenaBrezDdv;          // ARTIKLI:CENABREZDDV
    Decimal cenaZDdv;             // ARTIKLI:CENAZDDV
    Decimal marzaNaDrobno;        // ARTIKLI:MARZANADROBNO, shown as "Stara marža:"

    // From a product record (ARTIKLI).
    static RetailCalcProduct from(const platform::data::Record& artikli);
};

// The answer of one call.
struct RetailCalcResult {
    bool taken = false;   // the caller takes the values below
    Decimal cenaBrezDdv;  // 4 places
    Decimal cenaZDdv;     // 4 places
    Decimal marza;        // 2 places

    // What the product form does with a taken result: CENABREZDDV and MPCENABREZDDV
    // := the price without VAT, CENAZDDV and MPCENA := the price with VAT, MARZANADEBELO
    // and MARZANADROBNO := the margin. Nothing when not taken; true when applied.
    bool applyTo(platform::data::Record& artikli) const;
};

class KalkulacijaMP {
public:
    static inline const QString kProcedure = QStringLiteral("KalkulacijaMP");
    static inline const QString kTitle = QStringLiteral(" KALKULACIJA - MALOPRODAJNE CENE IZDELKA");

    // The four value fields, in their tab order.
    enum class Field { Trenutna, NovaMarza, CenaBrezDdv, CenaZDdv };

    // Opens: the VAT rate of the product's code, the stock and last purchase price of
    // unit 1 (else of the next unit that holds the product), the prices to 4 places.
    // `data` is the caller's data context (its SFDDV and ZALOGA buffers are given back
    // as they were); `shared` the price calculations' shared values.
    KalkulacijaMP(platform::data::DataContext& data, RetailCalcProduct product, shell::Globals& shared);

    const RetailCalcProduct& product() const { return product_; }
    // The VAT code shown (0 when the product's code has no rate) and the rate used.
    std::uint16_t vatCode() const { return vatCode_; }
    const Decimal& vatRate() const { return row_.rate; }
    // The product's VAT code has no SFDDV record: the window says so and works at 0 %.
    bool vatMissing() const { return vatMissing_; }
    QString vatMissingText() const;
    const Decimal& stock() const { return stock_; }              // "Zaloga:"
    const Decimal& lastPurchase() const { return lastPurchase_; }  // "Zadnja-stara :"
    const Decimal& value(Field field) const;
    const Decimal& rezultat() const { return rezultat_; }        // "Izračun:"

    // The user enters a field: entering a price marks it changed; entering
    // "Trenutna :" or "Nova marža :" marks "Nova marža :" changed.
    void enter(Field field);
    // A typed value (kept to the field's places); it marks the field changed.
    void type(Field field, const Decimal& value);
    // The user leaves a field: its row runs when the field was changed and its guard
    // holds. True when it ran.
    bool leave(Field field);
    // "[F8]": the calculator's value kept in "Izračun:" (4 places).
    void setRezultat(const Decimal& value);

    // A row ran in this window.
    bool rowRan() const { return rowRan_; }
    // "POTRDI", or the window closed in any other way: the answer, taken when a row ran.
    RetailCalcResult confirm();
    // "PREKLIČI": the answer, never taken.
    RetailCalcResult cancel();
    bool isClosed() const { return closed_; }

private:
    RetailCalcResult close(bool cancelled);

    shell::Globals& shared_;
    RetailCalcProduct product_;
    PriceRow row_;
    std::uint16_t vatCode_ = 0;
    bool vatMissing_ = false;
    Decimal stock_;
    Decimal lastPurchase_;
    Decimal rezultat_;
    bool changed_[4] = {false, false, false, false};
    bool rowRan_ = false;
    bool closed_ = false;
};

class KalkulacijaMPDialog : public calc::CalculationDialog {
    Q_OBJECT
public:
    KalkulacijaMPDialog(platform::ui::WindowContext& context, RetailCalcProduct product, QWidget* parent = nullptr);
    ~KalkulacijaMPDialog() override;

    platform::ui::WindowContext& context() const { return context_; }
    KalkulacijaMP& calculation() { return calc_; }
    const RetailCalcResult& result() const { return result_; }

    void pressPotrdi();
    void pressPreklici();

    // The dialog open for `context` (the one opened last), nullptr when none.
    static KalkulacijaMPDialog* openFor(const platform::ui::WindowContext& context);

protected:
    void closeEvent(QCloseEvent* event) override;
    void takeScreenValues() override;
    void showValues() override;
    void takeResult(const Decimal& value) override;

private:
    platform::ui::WindowContext& context_;
    KalkulacijaMP calc_;
    RetailCalcResult result_;
    calc::NumberEntry* entries_[4] = {};
    QLineEdit* rezultat_ = nullptr;
};

// Opens the window for the product form's window context (blocking only that window)
// and returns at once; `done` gets the answer when the window closes (cancelled when
// the form's window goes away first).
void openKalkulacijaMP(platform::ui::WindowContext& context, const RetailCalcProduct& product,
                       std::function<void(const RetailCalcResult&)> done);

}  // namespace products
