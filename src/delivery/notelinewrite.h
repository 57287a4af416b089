#pragma once
// The write of one delivery-note line with its stock, apart from the line form: run
// inside the caller's write transaction, it posts the line in the DOKPROME buffer of
// the data context (stock::KnjizenjeZaloge: the line, its stock and the buy-back
// register). Nothing is shown while the transaction holds the data: what is to be shown
// comes back in the result, for the caller to show once the transaction has ended.
//
//     NoteLineWrite write(data, posting);
//     const NoteLineWrite::Result r = write.write(stock::PostingRequest::Add, context);
//     ... commit when r.status is Ok, else roll back; then r.afterTransaction.run()

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/deferredmessages.h"
#include "stock/postingcontext.h"
#include "stock/stockposting.h"

namespace delivery {

class NoteLineWrite {
public:
    struct Result {
        platform::data::Status status = platform::data::Status::Ok;
        // Run once the transaction has ended (the posting's failures and notices); the
        // caller runs them whether it committed or rolled back.
        platform::DeferredMessages afterTransaction;
        // A change refused because another station changed the line meanwhile: the
        // stored line is no longer the one shown (the buffer still holds what was shown).
        bool changedMeanwhile = false;
    };

    // `posting` holds its messages back (KnjizenjeZaloge::holdMessages).
    NoteLineWrite(platform::data::DataContext& data, stock::KnjizenjeZaloge& posting);

    Result write(stock::PostingRequest request, const stock::PostingContext& context);

private:
    platform::data::DataContext& data_;
    stock::KnjizenjeZaloge& posting_;
};

}  // namespace delivery
