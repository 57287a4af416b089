#pragma once
// KalkulacijaSplosna " KALKULACIJA - SPLOŠNA": a free wholesale price calculator tied
// to no product and no document, started from the frame's toolbar button "KALKULAC.".
// From a purchase price, a VAT rate, a supplier's discount and a wanted margin it
// works out the price without and with VAT, or from one of the prices the margin (over
// the discounted purchase price). Nothing is written to a data file.
//
// The purchase price, the margin (the wholesale margin, MarzaNaDebelo) and the two
// prices are the price calculations' shared values (shell::Globals): the window zeroes
// its copies when it opens and leaves them in the shared values when it closes, so the
// next price calculation shows them.
//
// KalkulacijaSplosna is the window without its widgets (tests drive it directly);
// startKalkulacijaSplosna builds its window for the frame.

#include <QString>

#include <cstdint>

#include "platform/core/decimal.h"
#include "products/pricecalc.h"

class QWidget;

namespace platform::data {
class DataContext;
}
namespace platform::ui {
class WindowContext;
}
namespace shell {
struct Globals;
}

namespace products {

class KalkulacijaSplosna {
public:
    static inline const QString kProcedure = QStringLiteral("KalkulacijaSplosna");
    static inline const QString kTitle = QStringLiteral(" KALKULACIJA - SPLOŠNA");

    // The fields in their tab order, and the buttons the focus can go to.
    enum class Field { NabavnaCena, StopnjaDdv, Rabat, ZelenaMarza, CenaBrezDdv, CenaZDdv, Zapri, None };

    // Opens: the VAT rate is the new higher rate of the settings ("NoviDDVvisji") when
    // it is not 0, else the rate of the code "NovaSifraVisja" in SFDDV, else 0; the
    // purchase price, discount, margin and both prices start at 0.
    KalkulacijaSplosna(platform::data::DataContext& data, shell::Globals& shared);

    const PriceRow& values() const { return row_; }
    const Decimal& value(Field field) const;
    const Decimal& rezultat() const { return rezultat_; }

    // A typed value (kept to the field's places); it marks the field changed.
    void type(Field field, const Decimal& value);
    // The user leaves a field: when it was changed and its guard holds, its row runs.
    // Answers where the focus goes then: "Cena z DDV" after the price without VAT,
    // "ZAPRI" after the price with VAT, Field::None for the next field as usual.
    Field leave(Field field);
    // "Počisti": purchase price, discount, margin and both prices to 0; the rate stays.
    // The focus goes to "Nabavna cena".
    Field pocisti();
    // "[F8]": the calculator's value kept in "Rezultat:" (4 places).
    void setRezultat(const Decimal& value);
    // "ZAPRI", or the window closed any way: the values go to the shared ones.
    void close();
    bool isClosed() const { return closed_; }

private:
    shell::Globals& shared_;
    PriceRow row_;
    Decimal rezultat_;
    bool changed_[6] = {};
    bool closed_ = false;
};

// The window for the frame's registry (ProcedureFactory).
QWidget* startKalkulacijaSplosna(platform::ui::WindowContext& context);

// Installs it as the entry procedure "KalkulacijaSplosna" (the toolbar's "KALKULAC.").
void installGeneralCalculatorProcedure();

}  // namespace products
