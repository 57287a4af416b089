#pragma once
// The pro-forma lists " PREGLED PREDRAČUNOV" and the advance-invoice list " PREGLED
// AVANSNIH RAČUNOV": the headers of one sales type, warehouse, mark "P" and kind in
// number order, opening on the last, and under them the lines of the highlighted
// document with their count and totals (invoices::documentAmounts, so that lists,
// prints and the advance proposal agree).
//
// Three lists of one design:
// - BrowseDOKUMENTpredracun, started by the selection window with its choice; its
//   header list sorts by a click on a heading;
// - BrowseDOKUMENTpredracunBrezHANDY, started by the toolbar with the context the frame
//   worked out from the settings, with the prepayment columns and " V AVANSNI RAČUN";
// - BrowseAvansniRACUNIbrezHandy, the advance invoices (kind 72) from the toolbar.
// Each takes its context (shell::DocumentContext) from its own values when it opens.
//
// The header buttons call the header form (UpdateDOKUMENTpredracun or
// UpdateDOKavansniRacun, by name); after a saved insert or change of a pro-forma whose
// total discount differs from the one the form answered it opened with, the lines are
// re-priced (repriceAfterHeaderForm). The line buttons call the line form
// (UpdateDOKPROMEpredracun or UpdateDOKPROMEavansni) with the highlighted header by
// value (handDocument). The pro-forma lines list is a marker list.
//
// The print, the PDF mail, the stock check, the conversions and the stock card call
// their windows by name (shell::windowProcedure) with the highlighted header by value
// (never a line: a pro-forma without lines has none), disabled until they are installed.
// The link under the header list ("PDF v e-mail", the twins "PDF e-mail") opens the
// list's last PDF mail again (proformamail.h).

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/documentstriptexts.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "proforma/proformarules.h"
#include "shell/documentlist.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace proforma {

enum class ListKind : std::uint8_t {
    Selection,  // BrowseDOKUMENTpredracun
    Toolbar,    // BrowseDOKUMENTpredracunBrezHANDY
    Advance,    // BrowseAvansniRACUNIbrezHandy
};

namespace names {
inline const QString kSelectionList = QStringLiteral("BrowseDOKUMENTpredracun");
inline const QString kToolbarList = QStringLiteral("BrowseDOKUMENTpredracunBrezHANDY");
inline const QString kAdvanceList = QStringLiteral("BrowseAvansniRACUNIbrezHandy");
inline const QString kHeaderForm = QStringLiteral("UpdateDOKUMENTpredracun");
inline const QString kAdvanceHeaderForm = QStringLiteral("UpdateDOKavansniRacun");
inline const QString kLineForm = QStringLiteral("UpdateDOKPROMEpredracun");
inline const QString kAdvanceLineForm = QStringLiteral("UpdateDOKPROMEavansni");
inline const QString kPrint = QStringLiteral("OknoIzpisPredracuna");
inline const QString kAdvancePrint = QStringLiteral("OknoIzpisAvansnegaRacuna");
inline const QString kPdfMail = QStringLiteral("IzpisPredracunaVPdf");
inline const QString kAdvancePdfMail = QStringLiteral("IzpisAvansnegaRacunaVPdf");
inline const QString kStockCheck = QStringLiteral("KontrolaPredracuna");
inline const QString kIntoNote = QStringLiteral("OknoIzdelavaDobavnice");
inline const QString kIntoOrder = QStringLiteral("OknoNarociloIzPredracuna");
inline const QString kIntoAdvance = QStringLiteral("OknoIzdelavaAvansiRacuna");
inline const QString kStockCard = QStringLiteral("BrowseKarticaArtikla");
}  // namespace names

namespace texts {
inline const QString kTitle = QStringLiteral(" PREGLED PREDRAČUNOV");
inline const QString kAdvanceTitle = QStringLiteral(" PREGLED AVANSNIH RAČUNOV");
inline const QString kLegend = QStringLiteral("Na dobavnici");
inline const QString kInfoTitle = QStringLiteral(" INFORMACIJA O PRENOSU");
inline const QString kInfoText = QStringLiteral(
    " Za prenos predračuna v naročilo dobavitelju morate najprej| izbrati želene izdelke v spodnjem pregledu.|| "
    "Lahko izberete vse naenkrat - gumb IZBERI VSE na dnu pregleda, lahko| pa označite samo želene izdelke tako, "
    "da držite tipko Ctrl na tipkovnici| in z miško \"poklikate\" posamezne izdelke - za enega dobavitelja.|");
}  // namespace texts

// The document a window is handed by value (the conversion identity's names).
namespace handkey {
inline const QString VrstaProdaje = QStringLiteral("GLO:PrenosVrstaProdaje");
inline const QString OznakaDokumenta = QStringLiteral("GLO:PrenosOznakaDokumenta");
inline const QString Enota = QStringLiteral("GLO:PRENOSENOTA");
inline const QString VrstaPrometa = QStringLiteral("GLO:PRENOSVRSTAPROMETA");
inline const QString StevilkaDokumenta = QStringLiteral("GLO:PRENOSSTEVILKADOKUMENTA");
// The total discount the header form found when it opened (decimal text), its answer.
inline const QString PopustDokumentaPrej = QStringLiteral("GLO:PopustDokumentaPrej");
// The advance proposal handed with " V AVANSNI RAČUN".
inline const QString& Datum = shell::handover::DATUM;
inline const QString Popust = QStringLiteral("GLO:POPUST");
inline const QString Znesek = QStringLiteral("GLO:ZNESEK");
inline const QString StopnjaAvansa = QStringLiteral("GLO:StopnjaAvansa");
inline const QString& ODEAN = shell::handover::ODEAN;
}  // namespace handkey

void handDocument(QVariantMap& values, const DocumentId& id);
std::optional<DocumentId> handedDocument(const QVariantMap& values);

// Colours of the lists.
namespace colours {
inline const QColor kSelectedHeader(97, 121, 235);
inline const QColor kTransferred(255, 79, 167);  // DOK:PRENOSNARACUN 1
inline const QColor kClosed(255, 0, 0);          // DOK:STATUS "Z"
inline const QColor kSelectedLine(191, 215, 179);
inline const QColor kCarriedLine(211, 233, 233);  // on a delivery note or an advance invoice
inline const QColor kLegendBorder(128, 128, 128);
}  // namespace colours

class ProformaList {
public:
    ProformaList(platform::ui::WindowContext& context, ListKind kind);
    ~ProformaList();
    ProformaList(const ProformaList&) = delete;
    ProformaList& operator=(const ProformaList&) = delete;

    bool open();
    void close();

    ListKind kind() const { return kind_; }
    bool isAdvance() const { return kind_ == ListKind::Advance; }
    const shell::DocumentContext& context() const { return context_; }
    platform::ui::ListController& headers() { return *headers_; }
    platform::ui::ListController& lines() { return *headers_->children().front(); }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }

    QString warehouseName() const { return strip_.warehouseName; }
    QString warehouseType() const { return strip_.warehouseType; }
    QString kindDescription() const { return strip_.kindDescription; }
    QString kindTitle() const;
    bool oneDocument() const { return oneDocument_.has_value(); }

    // The highlighted header's identity; nothing while the list is empty.
    std::optional<DocumentId> highlightedDocument() const;
    // Count and totals of the highlighted header's lines.
    const Totals& totals();
    // What " V AVANSNI RAČUN" hands over (the toolbar's twin).
    std::optional<AdvanceProposal> advanceProposalOfHighlighted();

    QString headerForm() const { return isAdvance() ? names::kAdvanceHeaderForm : names::kHeaderForm; }
    QString lineForm() const { return isAdvance() ? names::kAdvanceLineForm : names::kLineForm; }
    void callHeaderForm(platform::ui::Request request, platform::ui::Continuation done = {});
    void callLineForm(platform::ui::Request request, platform::ui::Continuation done = {});

    // A related record of a row, read once per row.
    struct Related;

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
    // focusesRows: the header list gets the focus back once the called window has closed.
    platform::ui::ListExtraButton handOver(QString caption, QString procedure, int key, QString tip,
                                           std::function<void(QVariantMap&)> more = {}, bool focusesRows = true);
    void runHeaderForm(platform::ui::WindowContext& context, platform::ui::Request request,
                       platform::ui::Continuation done);
    std::optional<platform::data::Record> partnerOf(const platform::data::Record& header) const;

    platform::ui::WindowContext& ctx_;
    ListKind kind_;
    shell::DocumentContext context_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList headers_;
    codelists::DocumentStripTexts strip_;
    std::optional<std::int32_t> oneDocument_;
    std::unique_ptr<Related> related_;
    shell::HighlightedFigures<DocumentId, Totals> totals_;
};

class ProformaListView : public platform::ui::ListWindow {
public:
    ProformaListView(platform::ui::WindowContext& context, ListKind kind, QWidget* parent = nullptr);
    ProformaList& list() { return *list_; }

private:
    ProformaList* list_;
};

// BrowseDOKUMENTpredracun as a window of its own with `values` (the selection window's
// choice); false when none started.
bool startBrowseDOKUMENTpredracun(const QVariantMap& values);

// Menu -23 and button -69 (the selection window), -68 (the twin) and -71 (advance
// invoices), BrowseDOKUMENTpredracun by its name, and the header and line forms the
// lists call by name.
void installEntryProcedures();

}  // namespace proforma
