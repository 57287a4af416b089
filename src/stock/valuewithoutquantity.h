#pragma once
// The stock records that hold a value without a quantity, in every warehouse.
//
// OknoIzpisZalogeVrednosti " IZPIS IZDELKOV BREZ KOLIČINSKE ZALOGE IN Z VREDNOSTJO",
// called by name with the caller's warehouse in its values ("GLO:Enota"): the order
// (" Po EAN" or " Po kataloški oznaki", which enables its own range), the ranges with
// the product picker SelectARTIKLI on the record at or after the typed value, and the
// title. " Izpis  [F5]" prints with the choices of that press; the window stays open.
//
// IzpisBrezZaloge copies the records of every warehouse (the caller's only names the
// title) with quantity 0 and a value other than 0 into the run's own WZALOGA and prints them in the chosen order and range
// with their last purchase price, value and the total, the criteria last. The title of
// each run is the window's title (or "Izdelki brez količinske zaloge :" when blank)
// followed by the warehouse and its name; nothing is written back into the options. A
// row that cannot be added is named with its error and left out; the preparation goes
// on with the next record.
//
// Bounds: from the lower to the upper bound as typed (a blank upper bound holds only a
// blank value); a start above the end holds nothing.

#include <cstdint>

#include "platform/data/fileaccess.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace stock {

inline const QString kOknoIzpisZalogeVrednosti = QStringLiteral("OknoIzpisZalogeVrednosti");

namespace valuekey {
inline const QString& Enota = shell::handover::Enota;
inline const QString& Sort = shell::handover::SORT;  // 1 by code, 2 by catalogue mark
inline const QString& OdEan = shell::handover::ODEAN;
inline const QString& DoEan = shell::handover::DOEAN;
inline const QString OdKataloske = QStringLiteral("GLO:ODKATALOSKESTEV");
inline const QString DoKataloske = QStringLiteral("GLO:DOKATALOSKESTEV");
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
}  // namespace valuekey

enum : int { kByCode = 1, kByCatalogue = 2 };

// Where a range field's lookup button stands in the order of the window's controls.
enum class LookupButtonStands : std::uint8_t { BeforeField, AfterField };

// A range field of product codes (byCode) or catalogue marks with a lookup button beside
// it that opens SelectARTIKLI on the product at or after the field's value; the button's
// object name is productRangeLookupName(key). A product picked goes into the field and the
// focus to the control after the button (the field itself when the button stands before
// it); a cancelled pick leaves the focus on the button.
platform::report::OptionField productRangeField(const QString& key, const QString& prompt, int length,
                                                const QString& tip, bool byCode, const QString& initial,
                                                platform::report::OptionOpening opening,
                                                LookupButtonStands stands = LookupButtonStands::AfterField);

// The range fields' lookup button.
QString productRangeLookupName(const QString& key);

// Makes the range fields of `window` (valuekey) follow its order: the chosen order's
// fields and their lookup buttons enabled, the other order's disabled.
void rangeFollowsOrder(platform::report::OptionWindow& window);

// The bounds of the chosen order's range. The stock report takes a blank upper bound as
// open; the report of the stock without a quantity takes it as typed (every value
// above it).
struct ProductBounds {
    enum class BlankEnd : std::uint8_t { Open, AsTyped };
    QString from;
    QString to;
    bool beforeStart(const QString& v) const;
    bool pastEnd(const QString& v, BlankEnd blank = BlankEnd::Open) const;
    // The product codes' range in `values` (valuekey) when byCode, else the catalogue marks'.
    static ProductBounds of(const QVariantMap& values, bool byCode);
};

// The settings band's lines of a range printed in order `sort` (kByCode, kByCatalogue,
// another: unranged).
struct RangeTexts {
    QString criterion1;
    QString criterion2;
    QString order;
    static RangeTexts of(int sort, const ProductBounds& range);
};

// The title of a run over the warehouse in `values` (valuekey): the window's title (or
// `blank` when it has none) followed by the warehouse and its name (read into `units`,
// SFENOTE), at most 100 characters.
QString warehouseReportTitle(platform::data::FileAccess& units, const QVariantMap& values, const QString& blank);

platform::report::OptionWindowDeclaration oknoIzpisZalogeVrednostiOptions();

class OknoIzpisZalogeVrednostiWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisZalogeVrednostiWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

void OknoIzpisZalogeVrednosti(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

platform::report::ProcessProcedure pripravaBrezZaloge();
platform::report::ReportProcedure izpisBrezZaloge();

// Registers the window under its procedure name for the stock overview.
void installValueWithoutQuantity();

}  // namespace stock
