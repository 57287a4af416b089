/*
 * Posts one delivery-note line through the stock posting and turns the answer into a status, the
 * messages to show later, and a flag for a change that lost against another station's write.
 */
#include "delivery/notelinewrite.h"

namespace delivery {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

NoteLineWrite::NoteLineWrite(platform::data::DataContext& data, stock::KnjizenjeZaloge& posting)
    : data_(data), posting_(posting)
{
}

NoteLineWrite::Result NoteLineWrite::write(stock::PostingRequest request, const stock::PostingContext& context)
{
    Result out;
    FileAccess& lines = *data_.file(u"DOKPROME");
    const FileAccess::SavedBuffer shown = lines.saveBuffer();
    const stock::PostingResult r = posting_.post(request, stock::PostingVariant::LineForm, context);
    out.afterTransaction = r.messages;
    if (r.ok())
        return out;
    if (request == stock::PostingRequest::Change && r.outcome == stock::PostingOutcome::Refused) {
        // Read inside the transaction: whether the stored line moved under the change.
        out.changedMeanwhile = lines.reget(Report::Quiet) == Status::Ok && lines.saveBuffer().version != shown.version;
        // The reget put the stored line into the buffer, so the values shown are put back for the
        // form.
        lines.restoreBuffer(shown);
    }
    out.status = Status::Refused;
    return out;
}

}  // namespace delivery
