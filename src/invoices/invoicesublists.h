#pragma once
// What the invoice lists show under the highlighted invoice: the key by which a list
// follows it, the delivery notes the invoice was made from (RACDOB) with the issuer of
// each note (DOKUMENT:IZDAL), read through the list's related records, the frame of the
// list of its lines (RACPROME) with the columns of a line's product, and the row of a
// document's line count and totals (the delivery-note list shows its notes' too).

#include <QString>

#include <functional>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/ui/list.h"
#include "shell/recordlookup.h"

class QHBoxLayout;
class QWidget;

namespace invoices {

// The line count and totals of an invoice (LOC:SKUPAJPOSTAVK, LOC:SUMAZNESEKPOZICIJE,
// LOC:SUMAZNESEKPOZICIJEZDDV): the document's amounts over all its lines.
struct InvoiceTotals {
    int lines = 0;
    platform::Decimal net;
    platform::Decimal gross;
    friend bool operator==(const InvoiceTotals&, const InvoiceTotals&) = default;
};

// The invoice's key fields in the parent list's buffer (sales type, mark, kind, number),
// for ListSortOrder::rangeFrom.
std::vector<QString> invoiceOfParent();

// The embedded list (list control 2) of the highlighted invoice's delivery notes, without
// buttons, in the settings section `procedure`; `related` must outlive the list.
platform::ui::ListDeclaration invoiceNotesList(const QString& procedure, shell::RelatedRecords& related,
                                               platform::ui::LocatorKind locator);

// The embedded list (list control `listControl`) of the highlighted invoice's lines in
// their order, without buttons, in the settings section `procedure`; its columns, buttons
// and panel are the caller's.
platform::ui::ListDeclaration invoiceLinesList(const QString& procedure, int listControl,
                                               platform::ui::LocatorKind locator);

// Columns of a document line's product (ARTIKLI by the line's EAN), read through
// `related`, which must outlive the list: "EM", the product's unit of measure
// (SFEM:NAZIVEM), and its catalogue mark (ARTIKLI:KATALOG) under `heading`.
platform::ui::ListColumn productUnitColumn(shell::RelatedRecords& related, int width);
platform::ui::ListColumn productCatalogueColumn(shell::RelatedRecords& related, const QString& heading, int width);

// The row under a list of a document's lines: the line count ("postavk"), at the row's
// right end, then the totals without ("brezDDV") and with VAT ("zDDV").
struct LineTotalsLayout {
    QString countPrompt;  // before the count; empty: none
    QString countTip;
    int countWidth = 6;
    QString countPicture;  // empty: the plain number
    QString netPrompt = QStringLiteral("SKUPAJ:");
    QString netTip;
    QString grossPrompt = QStringLiteral("z  DDV:");
    QString grossTip;
    int amountWidth = 14;
    QString moneyPicture = QStringLiteral("@n-15`2");
    // Widgets before the row (a legend), children of the panel.
    std::function<void(QWidget& panel, QHBoxLayout& row)> lead;
};
// The panel showing `totals` (of the highlighted document) after every change of the
// page or the highlight.
platform::ui::ListPanel lineTotalsPanel(LineTotalsLayout layout, std::function<InvoiceTotals()> totals);

}  // namespace invoices
