#pragma once
// BrowseKarticaArtikla " KARTICA IZDELKA": the stock card of one product in one
// warehouse. Every document line of the product in the warehouse that moves stock
// (stock sign "+" or "-", tested by the store), in the order of DOKPROME:ARTIKELDATUM
// (date, transaction kind, then the order the lines were added), each with its
// document header and partner; the received and issued quantity and the prices of
// every row, the header of the highlighted row, the warehouse's stock record and the
// totals and balance of the card, all three computed together in one pass over the
// card's lines whenever the list is filled again (opening, after the print, the serial
// numbers or a deletion), never on a page move.
//
// How it is reached:
// - started on its own by the stock-card choice IzborKarticaArtikla (an MDI child with
//   a context of its own): shell::installEntryProcedure under kBrowseKarticaArtikla;
// - called in the caller's context by the product lists and the document lists:
//   shell::installWindowProcedure under the same name. The caller reads its list
//   again when the card returns (the card may have deleted the product).
// Either way the card takes its product ("GLO:ODEAN") and warehouse ("GLO:EnotaVnos")
// from the values handed with the call, when it opens, and keeps them.
//
// What the card hands on goes with the call, never through a shared global:
// - " IZPIS  [F5]": the print IzpisKarticaArtikla of the card's own product and
//   warehouse (stockcardreport.h);
// - "Ser.št.  [F7]": BrowseSNSTEVDokument, called by name in the card's context, gets
//   the highlighted row's line (stock::SerialNumberLine: its document, product and
//   quantity) with the call; the caller's own values (a document list's context) stay;
// - "-> V vračilo" (on a goods receipt's row: mark "N", a quantity above 0): the row's
//   supplier delivery-note number and date into the caller's
//   values "GLO:DobavnicaZaVracilo" and "GLO:DatumDobavniceZaVracilo"; the card closes
//   with Completed.
//
// "BRIŠI" deletes the product from the catalogue through its relation rules in one
// transaction (stock records, serial numbers, price changes and the other dependants
// with it, or nothing): refused while the card shows movements, stock or a balance,
// while any warehouse holds stock of it, and while any document line (DOKPROME),
// invoice line (RACPROME) or stock-taking line (INVENDET) names it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

class QWidget;

namespace platform::ui {
class ListController;
}

namespace stock {

inline const QString kBrowseKarticaArtikla = QStringLiteral("BrowseKarticaArtikla");
inline const QString kBrowseSNSTEVDokument = QStringLiteral("BrowseSNSTEVDokument");

// The values a call hands to the card and the card hands on.
namespace cardkey {
inline const QString& ODEAN = shell::handover::ODEAN;
inline const QString& EnotaVnos = shell::handover::EnotaVnos;
inline const QString& DobavnicaZaVracilo = shell::handover::DobavnicaZaVracilo;
inline const QString& DatumDobavniceZaVracilo = shell::handover::DatumDobavniceZaVracilo;
}  // namespace cardkey

// The values of one card row, from its DOKPROME line: a receipt ("+") its quantity and
// net purchase price, an issue ("-") its quantity, the cost at which it left stock and
// its net sale price; the prices to 4 places, half away from zero.
struct CardRowValues {
    platform::Decimal kolicinaNabava;        // Loc:KolicinaNabava
    platform::Decimal nabavnaCena;           // Loc:NabavnaCena
    platform::Decimal kolicinaIzdaja;        // Loc:KolicinaIzdaja
    platform::Decimal razbremenitevSklCena;  // Loc:RazbremenitevSklCena
    platform::Decimal prodajnaCena;          // Loc:ProdajnaCena
};
CardRowValues cardRowValues(const platform::data::Record& line);

// The totals of the card's lines: received, issued, and the balance of the two.
struct CardTotals {
    platform::Decimal nabava;  // LOC:NABAVASKUPAJ
    platform::Decimal izdaja;  // LOC:IZDAJASKUPAJ
    platform::Decimal saldo;   // LOC:KOLICINASALDO
    std::int64_t lines = 0;
};

// The header fields of the highlighted row, shown under the list.
struct CardRowHeader {
    QString stevilkaDobavnice;  // DOK:STEVILKADOBAVNICE
    platform::DayNumber datumDobavnice = platform::kNoDate;
    QString prevzel;
    QString izdal;
    QString partner;  // SFPARTN:NAZIV
};

class StockCard {
public:
    static inline const QString kTitle = QStringLiteral(" KARTICA IZDELKA");
    static inline const QString kRefused =
        QStringLiteral(" Izdelka ni dovoljeno brisati iz šifranta, ker je bil z njim opravljen promet ali pa ima "
                       "zalogo !");

    // The card of the context's values "GLO:ODEAN" and "GLO:EnotaVnos".
    explicit StockCard(platform::ui::WindowContext& context);
    ~StockCard();
    StockCard(const StockCard&) = delete;
    StockCard& operator=(const StockCard&) = delete;

    // Opens the files and the list, reads the product, the stock record and the totals.
    // False when a file cannot be opened (shown).
    bool open();
    // Closes the list and the files; the buffers of the caller's context are as they were.
    void close();

    platform::ui::ListController& list() { return *list_; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    platform::ui::WindowContext& context() { return context_; }
    // The widgets under the list (the window's; before open()).
    void setPanel(platform::ui::ListPanel panel) { decl_.panel = std::move(panel); }

    const QString& product() const { return product_; }
    std::uint16_t warehouse() const { return warehouse_; }
    const QString& productName() const { return productName_; }  // LOC:ARTIKLINAZIV
    const platform::data::Record& stockRecord() const;           // ZALOGA; cleared when none
    const CardTotals& totals() const { return totals_; }
    // How many times the totals pass ran.
    int totalsPasses() const { return passes_; }
    CardRowHeader highlightedHeader() const;

    // The list filled again from its view: the page, the stock record and the totals.
    void refill();
    // The first line on or after a day; false when the list has no line there.
    bool locateDate(platform::DayNumber day);

    // --- the buttons -------------------------------------------------------------------
    bool canPrint() const { return !product_.isEmpty(); }
    // The print of the card's product and warehouse; the list is filled again after it.
    void print(platform::ui::Continuation done = {});
    bool canDelete() const { return !product_.isEmpty(); }
    // "BRIŠI" with its checks, question and notices; true when the product was deleted.
    bool deleteProduct();
    // The product has movement or stock on the card as it stands now: told.
    bool refusesDelete();
    bool canOpenSerialNumbers() const;
    void openSerialNumbers(platform::ui::Continuation done = {});
    bool canTakeForReturn() const;
    // "-> V vračilo": the highlighted row's delivery note into the context's values; the
    // list closes. False when no row is highlighted.
    bool takeForReturn();
    // The card ended by "-> V vračilo".
    bool tookForReturn() const { return returned_; }

private:
    void readProduct();
    void readStock();
    void readTotals();
    const platform::data::Record* highlightedHeaderRecord() const;

    platform::ui::WindowContext& context_;
    platform::ui::ListDeclaration decl_;
    std::unique_ptr<platform::ui::ListController> list_;
    QString product_;
    std::uint16_t warehouse_ = 0;
    QString productName_;
    std::optional<platform::data::Record> stock_;
    CardTotals totals_;
    int passes_ = 0;
    bool opened_ = false;
    bool returned_ = false;
    struct Kept;
    std::unique_ptr<Kept> kept_;  // the caller's buffers and positions
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The card as the content of an MDI child (started on its own); nullptr when it
// cannot open.
QWidget* startBrowseKarticaArtikla(platform::ui::WindowContext& context);
// The card called in the caller's context: a window over the caller's, `done` with
// Completed after "-> V vračilo", else Cancelled.
void BrowseKarticaArtikla(platform::ui::WindowContext& context, platform::ui::Request request,
                          platform::ui::Continuation done);

// Installs the card under kBrowseKarticaArtikla as an entry procedure (the stock-card
// choice) and a window procedure (the product and document lists).
void installStockCard();

}  // namespace stock
