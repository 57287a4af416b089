#pragma once
// What the goods-receipt lists and the supplier-return lists share (both list the
// purchasing documents, mark "N", of one sales type, warehouse and kind, with the lines
// of the highlighted one under them): the context taken from the list's own values when
// it opens, the strip's texts, the highlighted document and its amounts, the header
// form by name with the discount spread after a saved header, the line form's call and
// the stock posting of the list's documents. A family gives its differences in a
// PurchaseFamily and declares its columns and buttons itself (receiptlist.h,
// returnlist.h).

#include <optional>

#include <QString>

#include "codelists/documentstriptexts.h"
#include "invoices/amounts.h"
#include "platform/ui/listcontroller.h"
#include "purchasing/receiptlineform.h"
#include "purchasing/receiptrecords.h"
#include "shell/documentlist.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/postingcontext.h"
#include "stock/stockposting.h"

namespace purchasing {

// A purchasing family's differences: its forms, called by name, and how its lines post.
// The receipts' posting also names the shrinkage code and the LP kind of the globals, and
// their line form the receipt's supplier in the supplier mode.
struct PurchaseFamily {
    QString headerForm;
    QString lineForm;
    stock::PostingVariant variant = stock::PostingVariant::Receipt;
};

// A figure of the amounts under the lines: its prompt, field name and width, and the
// picture of the amount it shows.
struct AmountFigure {
    const char* prompt;
    const char* name;
    int width;
    const char* picture;
    platform::Decimal invoices::PurchaseAmounts::*amount;
    const char* tip = nullptr;
};

class PurchaseList {
public:
    static inline const QString& kStDokumZaPrenos = shell::handover::STDOKUMZAPRENOS;
    static inline const QString& kVrsPromZaPrenos = shell::handover::VrsPromZaPrenos;

    PurchaseList(platform::ui::WindowContext& context, PurchaseFamily family, shell::TwinListKind kind);
    ~PurchaseList();
    PurchaseList(const PurchaseList&) = delete;
    PurchaseList& operator=(const PurchaseList&) = delete;

    void close();

    shell::TwinListKind kind() const { return kind_; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    const shell::DocumentContext& context() const { return context_; }
    platform::ui::ListController& lines() { return *headers_->children().front(); }

    QString warehouseName() const { return strip_.warehouseName; }
    QString kindDescription() const { return strip_.kindDescription; }
    QString kindTitle() const;
    // Count and totals of the highlighted document's lines, worked out again when another
    // document is highlighted and after every form.
    const invoices::PurchaseAmounts& amounts();

    bool headerFormInstalled() const;
    void callHeaderForm(platform::ui::Request request, platform::ui::Continuation done = {});
    void callLineForm(platform::ui::Request request, platform::ui::Continuation done = {});
    // What the line form is handed; nothing without a document.
    std::optional<ReceiptLineCall> lineFormCall() const;
    // What the stock posting of the list's documents takes.
    stock::PostingContext posting() const;

protected:
    // Unless the lists are open already: takes the context from the window's values (mark
    // "N" unless they name one, the stock sign the line form posts by the kind's as stored
    // now) and reads the strip's texts, then `declare` reads what else the family's list
    // shows and declares its lists (false: it does not open), which open at the last
    // document. False when they did not open.
    bool openAtEnd(const std::function<bool()>& declare);
    // The header list's parts every purchasing list has: its name, title, file, order
    // within the group, the header form and its buttons (`close` their close caption).
    void declareHeaders(const QString& procedure, const QString& title, const QString& close,
                        const QString& select = {});
    // The lines under it with their form and buttons, their first columns (the line's
    // number, the product's name, code and quantity, the unit's name) under the family's
    // headings and pictures.
    struct LeadColumns {
        const char* number;
        const char* codePicture;
        const char* unit;
        int unitWidth;
    };
    platform::ui::ListDeclaration declareLineList(const LeadColumns& lead);
    // Into the values of `list`'s context for a print: the list's context and the
    // highlighted document's warehouse, kind and number (the kind and the number also
    // under kVrsPromZaPrenos and kStDokumZaPrenos).
    void handPrint(platform::ui::ListController& list) const;
    // "&VPOGLED": the header form to view the highlighted document.
    platform::ui::ListExtraButton viewButton();
    // Under the lines: the line count (`countWidth`, `countPicture`), then `figures`.
    platform::ui::ListPanel amountsPanel(int countWidth, const char* countPicture, std::vector<AmountFigure> figures);
    // The figures both families show under the lines, each after its family's prompt: the
    // value with costs ("nabavna") and the total of all ("skupaj").
    static AmountFigure costsFigure(const char* prompt);
    static AmountFigure totalFigure(const char* prompt);
    std::optional<stock::DocumentId> highlighted() const;
    // Forgets the related records and the amounts and reads the header list again.
    void refreshAll();

    platform::ui::WindowContext& ctx_;
    PurchaseFamily family_;
    shell::TwinListKind kind_;
    shell::DocumentContext context_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList headers_;
    codelists::DocumentStripTexts strip_;
    mutable shell::RelatedRecords related_;
    shell::HighlightedFigures<stock::DocumentId, invoices::PurchaseAmounts> amounts_;
    SumRounding sumRounding_ = SumRounding::EachLine;  // of the sums under the lines
    LineRate lineRate_ = LineRate::Stored;             // of each line's value with VAT
    // Before the line form is called with a request, and as its button receives the focus;
    // false: it is not (told).
    std::function<bool(platform::ui::Request, const ReceiptLineCall&)> lineFormAllowed;

private:
    void afterHeaderForm(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Response response, std::optional<stock::DocumentId> document,
                         platform::ui::Continuation done);
};

}  // namespace purchasing
