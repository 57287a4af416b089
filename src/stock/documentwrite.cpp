/*
 * Frames the writing of a whole document. DocumentWriteFiles must be opened first and outlive the
 * work, since its destructor gives the callers their buffers back; the writing then runs inside
 * writeInOneTransaction, and showAfterWrite follows once that has returned. documentLines and
 * copyAllValues work on records in between.
 */
#include "stock/documentwrite.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace stock {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Status;

DocumentWriteFiles::DocumentWriteFiles(DataContext& data, Keep keep)
    : posting_(data), headers_(*data.file(u"DOKUMENT")), lines_(*data.file(u"DOKPROME")), keep_(keep)
{
}

DocumentWriteFiles::~DocumentWriteFiles()
{
    // open_ is set only after both opens succeeded, so past this check the two saved buffers are
    // there to dereference; the positions exist only when they were asked for.
    if (!open_)
        return;
    headers_.restoreBuffer(*headerBuffer_);
    if (headerPosition_)
        headers_.restorePosition(*headerPosition_);
    lines_.restoreBuffer(*lineBuffer_);
    if (linePosition_)
        lines_.restorePosition(*linePosition_);
    (void)headers_.close(platform::data::Report::Quiet);
}

std::optional<FileError> DocumentWriteFiles::open()
{
    if (headers_.open(platform::data::Report::Quiet) != Status::Ok)
        return headers_.lastError();
    if (!posting_.open()) {
        const FileError error = lines_.lastError();
        (void)headers_.close(platform::data::Report::Quiet);
        return error;
    }
    open_ = true;
    headerBuffer_ = headers_.saveBuffer();
    lineBuffer_ = lines_.saveBuffer();
    if (keep_ == Keep::BuffersAndPositions) {
        headerPosition_ = headers_.savePosition();
        linePosition_ = lines_.savePosition();
    }
    return std::nullopt;
}

bool writeInOneTransaction(DataContext& data, const std::function<bool()>& write,
                           const std::function<void(const FileError&)>& failed)
{
    DataContext::Transaction tx(data);
    if (!tx.ok()) {
        failed(tx.error());
        return false;
    }
    // `failed` hears only of begin and commit errors, so a `write` that returns false has to
    // report its own reason.
    if (!write()) {
        tx.rollback();
        return false;
    }
    if (tx.commit())
        return true;
    failed(tx.error());
    return false;
}

std::vector<Record> documentLines(FileAccess& lines, QStringView key, const DocumentId& id,
                                  std::optional<FileError>* error)
{
    std::vector<Record> out;
    // The range is taken from the record's buffer, so whatever `lines` held is overwritten here.
    // NotFound from next() is the normal end, also for a document without lines; any other status
    // falls through to the error.
    lines.record().clear();
    id.setInto(lines.record());
    Status s = lines.setRange(key, 5);
    if (s == Status::Ok) {
        while ((s = lines.next(platform::data::Report::Quiet)) == Status::Ok)
            out.push_back(lines.record());
        if (s == Status::NotFound)
            return out;
    }
    if (error)
        *error = lines.lastError();
    return out;
}

void copyAllValues(Record& to, const Record& from)
{
    // Values go across by slot number, not by name, so both records need the same columns;
    // Q_ASSERT checks this in debug builds only.
    Q_ASSERT(to.layout().sameColumns(from.layout()));
    const int n = int(from.layout().slotList().size());
    for (int i = 0; i < n; ++i)
        to.setAt(i, from.at(i));
}

bool showAfterWrite(const platform::DeferredMessages& held, const QString& title, const QString& text,
                    platform::MessageIcon icon, QWidget* window)
{
    if (held.run())
        return true;
    if (!text.isEmpty())
        (void)platform::showMessage(title, text, icon, {}, 1, window);
    return false;
}

PostingContext postingContextOf(const DocumentId& id, const QString& sign, QWidget* window)
{
    PostingContext context;
    context.vrstaProdaje = id.vrstaProdaje;
    context.oznakaDokumenta = id.oznakaDokumenta;
    context.vrstaPrometa = id.vrstaPrometa;
    context.enota = id.enota;
    context.prometNaZalogo = sign;
    context.window = window;
    return context;
}

}  // namespace stock
