#pragma once
// The write of one receipt line (or return line) with everything that belongs to it,
// apart from the line form: run inside the caller's write transaction, it checks the
// receipt and its warehouse's closed period again, posts the line with its stock
// (stock::KnjizenjeZaloge), rewrites the product's prices from a confirmed calculation,
// logs the change of the purchase price (ZapisSpremembeCen) and books the buy-back
// register; a deleted line takes its buy-back record with it. Nothing is shown while the
// transaction holds the data: what is to be shown comes back in the result, for the
// caller to show once the transaction has ended.
//
//     ReceiptLineWrite write(data, posting);
//     const ReceiptLineWrite::Result r = write.write(stock::PostingRequest::Add, input);
//     ... commit when r.status is Ok, else roll back; then r.afterTransaction.run(),
//     and r.notices.run() once the line stands

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/record.h"
#include "platform/services/deferredmessages.h"
#include "purchasing/purchasecalc.h"
#include "purchasing/receiptlineform.h"
#include "stock/stockposting.h"

class QWidget;

namespace purchasing {

class ReceiptLineWrite {
public:
    // What the line's form worked out beside the line record (DOKPROME buffer of `data`).
    struct Input {
        ReceiptLineCall call;
        bool vracilo = false;                                // a return line: no price log, no buy-back
        std::optional<platform::data::Record> openedHeader;  // the receipt as stored when the form opened
        std::optional<PurchaseCalcAnswer> calculation;       // a confirmed calculation
        bool calculatedRetail = false;                       // by the retail window
        QString calculatedFor;                               // the product it was worked out for
        QString chosenProduct;                               // the product chosen when the quantity was entered
        bool alsoRetail = false;                             // a calculation also writes the retail prices
        bool buyBack = false;                                // the buy-back box ticked
        std::int64_t datumVracilaBB = 0;                     // the buy-back return date
        platform::DayNumber danes = platform::kNoDate;       // today, for the posting
        QWidget* window = nullptr;                           // the messages' parent
    };

    struct Result {
        platform::data::Status status = platform::data::Status::Ok;
        // Run once the transaction has ended (failures, the posting's messages); the
        // caller runs them whether it committed or rolled back.
        platform::DeferredMessages afterTransaction;
        // Run once the line stands: the calculated price taken, a buy-back record that
        // existed already.
        platform::DeferredMessages notices;
        // A change refused because another station changed the line meanwhile: the
        // version of the line the form showed, for it to show the stored one.
        std::optional<std::int64_t> changedMeanwhile;
    };

    ReceiptLineWrite(platform::data::DataContext& data, stock::KnjizenjeZaloge& posting);

    Result write(stock::PostingRequest request, const Input& in);

private:
    struct Run;
    platform::data::DataContext& data_;
    stock::KnjizenjeZaloge& posting_;
};

// A line record's document and another identity name the same receipt (the text fields
// compared trimmed).
bool sameDocument(const stock::DocumentId& a, const stock::DocumentId& b);

}  // namespace purchasing
