#pragma once
// The product list BrowseARTIKLI (" ŠIFRANT IZDELKOV"): every product with one row
// per stock record (ARTIKLI with ZALOGA, a product without stock once with an empty
// stock record), coloured by the row's stock, restricted by the stock choice and, in
// the supplier mode, to one supplier's products. The main frame starts it from the
// menu item "Izdelki" and the toolbar button "IZDELKI"; it is also the product picker
// of the document line forms:
//
//     context.file(u"ARTIKLI")->record() ... the caller's product, on which the list opens
//     shell::windowProcedure(u"BrowseARTIKLI")->operator()(context, Request::Select, done);
//
// After Completed the chosen product is in the ARTIKLI buffer and the chosen row's
// stock record in the ZALOGA buffer (empty for a product without stock); a cancelled
// pick gives both buffers back as they were. With the view request the list calls no
// form.
//
// What a caller hands the list and what the list hands the windows it calls go with
// the call, in the context's values under the names of the old globals (never through
// a shared global another window could change meanwhile):
// - to the list: "GLO:ZapriPoKartici" 1 closes the list once the stock card returns
//   (the return header's way to the stock card); the list takes it out when it uses it;
// - the label print OknoIzpisNalepk: "GLO:STEVEC" (labels proposed: the row's stock,
//   its fraction cut, 0 for a negative one) and "GLO:TEKST" (the code without leading
//   blanks, one blank, the name), both of the row highlighted when it is pressed;
// - the negative-stock report OknoIzpisNegativnihZalog: "GLO:Enota", the row's warehouse;
// - the stock card BrowseKarticaArtikla: "GLO:EnotaVnos" (the row's warehouse, 0 without
//   stock) and "GLO:ODEAN" (the code);
// - the stock reconstruction OknoRekonstrukcijaZalogIzdelka: "GLO:ARTIKEL" (the code);
// - the serial numbers BrowseSNSTEVenArtikel: the product in the ARTIKLI buffer.
// The content search BrowseARTIKLIVsebina (F8) is started as a window of its own
// (shell::installedProcedure), with nothing handed to it.
// Windows of other parts are called by name (shell::windowProcedure); their buttons
// stay disabled until they are installed.

#include "products/productcalls.h"
#include "products/productsearchentry.h"
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include "platform/core/decimal.h"
#include "platform/ui/list.h"
#include "shell/handover.h"

class QWidget;

namespace platform::ui {
class ListController;
}

namespace products {

inline constexpr QStringView kBrowseARTIKLI = u"BrowseARTIKLI";

// The names of the windows the list calls, and the values it hands them.
namespace productlistcall {
inline constexpr QStringView Form = u"UpdateARTIKLI";
inline constexpr QStringView ContentSearch = u"BrowseARTIKLIVsebina";
inline constexpr QStringView Catalogue = u"OknoIzpisArtikli";
inline constexpr QStringView PriceList = u"OknoIzpisCenik";
inline constexpr QStringView Labels = u"OknoIzpisNalepk";
inline constexpr QStringView NegativeStock = u"OknoIzpisNegativnihZalog";
inline constexpr QStringView StockCard = u"BrowseKarticaArtikla";
inline constexpr QStringView Reconstruction = u"OknoRekonstrukcijaZalogIzdelka";
inline constexpr QStringView SerialNumbers = u"BrowseSNSTEVenArtikel";
inline constexpr QStringView SupplierPicker = u"BrowseSFPARTN";
inline const QString& STEVEC = shell::handover::STEVEC;
inline const QString& TEKST = shell::handover::TEKST;
inline const QString& Enota = shell::handover::Enota;
inline const QString& EnotaVnos = shell::handover::EnotaVnos;
inline const QString& ODEAN = shell::handover::ODEAN;
inline const QString& ARTIKEL = shell::handover::ARTIKEL;
inline const QString& ZapriPoKartici = shell::handover::ZapriPoKartici;
}  // namespace productlistcall

// The stock choice (LOC:IZBOR).
enum class StockChoice : int { Without = 1, WithStock = 2, All = 3, Negative = 4 };


// The declaration of the list (the supplier mode decides whether the supplier term
// applies; it is read when a list opens).
const platform::ui::ListDeclaration& browseARTIKLIList();

// One open product list: its stock choice, supplier, search and what its buttons hand
// on. The window makes one when it opens; tests drive it directly.
class ProductList {
public:
    explicit ProductList(platform::ui::ListController& list);
    ~ProductList();
    ProductList(const ProductList&) = delete;
    ProductList& operator=(const ProductList&) = delete;

    // The one of a list (nullptr when it has none).
    static ProductList* of(const platform::ui::ListController& list);

    platform::ui::ListController& list() { return list_; }
    bool supplierMode() const { return supplierMode_; }
    StockChoice stockChoice() const { return choice_; }
    std::uint32_t supplier() const { return supplier_; }
    // The supplier whose products the list shows (empty while it shows all).
    const QString& supplierName() const { return supplierName_; }
    bool restrictedToSupplier() const { return restricted_; }

    // The stock choice accepted: the filter of the table, with the supplier term in the
    // supplier mode; the list is read again.
    void setStockChoice(StockChoice choice);
    // F12: the partner picker, then the list restricted to the chosen supplier with the
    // stock choice shown ("OPOZORILO - F12" when none was chosen). `done` runs when it
    // has finished.
    void chooseSupplier(std::function<void()> done = {});

    // The search entry accepted: the list located on the text in its sorted column,
    // then a 13-digit code looked up by ARTIKLI:SIFRAKLJUC: a product that exists is
    // highlighted, a missing one offered for adding ("Dodajanje izdelka", No the
    // default; Yes opens the form with that code). Returns the search text to show
    // (emptied after the offer).
    QString search(const QString& text);
    // The warning text under the search ("NI izdelka!" while the offer is asked).
    const QString& warning() const { return search_.warning(); }
    ProductSearchEntry& searchEntry() { return search_; }

    // The buttons: what they hand on and call.
    void openLabels();
    void openNegativeStock();
    void openStockCard();
    void openReconstruction();
    void openSerialNumbers();
    void openCatalogue();
    void openPriceList();
    void openContentSearch();
    // Whether a call's window exists (its button enabled).
    static bool callable(QStringView procedure);

    // Called when the list should be shown again after a change it made itself (the
    // view repaints and sets its radio and texts).
    std::function<void()> changed;

private:
    void applyFilter(bool withStockTerm);
    void callWith(QStringView procedure, const QVariantMap& values, bool refreshAfter);

    platform::ui::ListController& list_;
    bool supplierMode_ = false;
    StockChoice choice_ = StockChoice::All;
    std::uint32_t supplier_ = 0;
    bool restricted_ = false;
    QString supplierName_;
    ProductSearchEntry search_;
    bool closeAfterCard_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// Window procedure: the list in the caller's context (picker with Request::Select,
// without forms with Request::View, a way to the stock card without a request).
void BrowseARTIKLI(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
// The list started on its own: the content of its MDI child.
QWidget* startBrowseARTIKLI(platform::ui::WindowContext& context);

// Installs the list under its name: for the menu and toolbar, and for its callers.
void installProductList();

}  // namespace products
