#pragma once
// The stock of one supplier's products in a warehouse (main menu "Pregled in izpis zalog
// za izbranega dobavitelja").
//
// OknoZalogaIzbraniDobavitelj " PREGLEDI IN IZPISI PROMETA - PARTNER": the warehouse and
// the supplier by name or picker, and the period of the supplier's documents. It opens on
// the main warehouse, no supplier, and the last period used (1 January of this year to
// today at first); while product codes name their supplier (Glo:PodgrupaDobavitelj) the
// period plays no part and stays blank and disabled. "Priprava na izpis  [F5]" without a
// warehouse beeps and puts the focus back on it; otherwise it prepares the rows in a work
// scope of their own on a worker and lists them; the window stays open for another choice.
//
// The preparation writes one WZALOGA row per product of the supplier that has stock in
// the warehouse, copied from the stock record:
// - ProcesDobaviteljPriprava: the products on lines of the supplier's documents of the
//   warehouse, dated in the period (a blank end is open), of kinds 10 to 30; the row's
//   ENOTA is the warehouse, and the number of the first document met (headers by
//   DOK:PARTNERKLJUC, so the newest of a kind first) goes to the row's ZALOGAOTVORITEV,
//   whole;
// - ProcesDobaviteljMerkotnijaPriprava: the products whose code holds the supplier's
//   code in characters 3 to 5 (three digits); ENOTA is the group of characters 1 and 2.
// A product with quantity 0 has no row. A product without a stock record in the warehouse
// has no row and is told by its code (" BRANJE ZALOGE"); a document line's product that is
// not in the catalogue is told by its code and the document (" BRANJE IZDELKA"); each
// product once, the walk going on. A store error is shown once and ends the pass; a
// cancel ends it and nothing is listed.
//
// BrowseZalogaPartner "PROMET ZA IZBRANEGA PARTNERJA" lists the rows with the supplier,
// the period, the warehouse and the number of rows; " Izpis zaloge   [F5]" prints them
// (IzpisZalogeDobavitelja, or IzpisZalogeMerkotinjaDobavitelja by product codes).

#include <cstdint>
#include <optional>

#include <QObject>
#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "stock/supplierstockreport.h"
#include "stock/workrun.h"

class QLabel;

namespace stock {

namespace supplierkey {
inline const QString& EnotaVnos = shell::handover::EnotaVnos;
inline const QString& OdSifreStranke = shell::handover::OdSifreStranke;
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString PodgrupaDobavitelj = QStringLiteral("Glo:PodgrupaDobavitelj");  // not 0: by product codes
}  // namespace supplierkey

// The supplier a product code names in its characters 3 to 5: three digits, or none.
std::optional<std::uint32_t> supplierOfProductCode(const QString& code);
// The group a product code names in its characters 1 and 2; 0 unless both are digits.
std::uint16_t groupOfProductCode(const QString& code);

// The preparations over the warehouse, supplier and period in their values (supplierkey).
inline const QString kProcesDobaviteljPriprava = QStringLiteral("ProcesDobaviteljPriprava");
platform::report::ProcessProcedure procesDobaviteljPriprava();
inline const QString kProcesDobaviteljMerkotnijaPriprava = QStringLiteral("ProcesDobaviteljMerkotnijaPriprava");
platform::report::ProcessProcedure procesDobaviteljMerkotnijaPriprava();

inline const QString kOknoZalogaIzbraniDobavitelj = QStringLiteral("OknoZalogaIzbraniDobavitelj");
platform::report::OptionWindowDeclaration oknoZalogaIzbraniDobaviteljOptions(platform::ui::WindowContext& context);

class OknoZalogaIzbraniDobaviteljWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoZalogaIzbraniDobaviteljWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    // "Priprava na izpis  [F5]": without a warehouse the focus goes back to its name.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasWarehouse();
    void backToWarehouse();
};

// The list over the run's WZALOGA (`rows`: the run's context), printed with `print`.
inline const QString kBrowseZalogaPartner = QStringLiteral("BrowseZalogaPartner");
platform::ui::ListDeclaration browseZalogaPartnerList(platform::ui::WindowContext& rows, const SupplierPrint& print);

// One preparation and its list in a work scope of their own; it deletes itself once the
// list closed or the preparation ended without one.
class SupplierStockRun : public WorkRun {
    Q_OBJECT

public:
    SupplierStockRun(platform::ui::WindowContext& caller, const QVariantMap& values);

private:
    void passEnded() override;
};

QWidget* startOknoZalogaIzbraniDobavitelj(platform::ui::WindowContext& context);
void installSupplierStock();

}  // namespace stock
