#pragma once
// The parts every writing of a whole document shares (a cancelling note, a receipt handed
// on to an issue or another warehouse, a transfer pair received, an order made into a
// receipt, a pro-forma made into a note): the files opened with what the caller's windows
// hold in them kept, one transaction for header, lines and stock, the lines of a stored
// document read in their order, a record copied whole into an alias of its file, and the
// posting context of the document written.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QStringView>

#include "platform/data/fileaccess.h"
#include "platform/data/fileerrors.h"
#include "platform/data/record.h"
#include "platform/services/deferredmessages.h"
#include "platform/services/messages.h"
#include "stock/postingcontext.h"
#include "stock/stockposting.h"

class QWidget;

namespace platform::data {
class DataContext;
}  // namespace platform::data

namespace stock {

// DOKUMENT opened and the posting's files with it; the buffers of DOKUMENT and DOKPROME
// (and their positions, where asked) are saved once open and given back, and DOKUMENT
// closed, when this ends.
class DocumentWriteFiles {
public:
    enum class Keep : std::uint8_t { Buffers, BuffersAndPositions };

    DocumentWriteFiles(platform::data::DataContext& data, Keep keep);
    ~DocumentWriteFiles();
    DocumentWriteFiles(const DocumentWriteFiles&) = delete;
    DocumentWriteFiles& operator=(const DocumentWriteFiles&) = delete;

    // Nothing when all are open; else the error of DOKUMENT, or of DOKPROME when the
    // posting's files could not be opened (nothing stays open then).
    std::optional<platform::data::FileError> open();

    KnjizenjeZaloge& posting() { return posting_; }
    platform::data::FileAccess& headers() { return headers_; }
    platform::data::FileAccess& lines() { return lines_; }

private:
    KnjizenjeZaloge posting_;
    platform::data::FileAccess& headers_;
    platform::data::FileAccess& lines_;
    Keep keep_;
    bool open_ = false;
    std::optional<platform::data::FileAccess::SavedBuffer> headerBuffer_, lineBuffer_;
    std::optional<platform::data::FileAccess::SavedPosition> headerPosition_, linePosition_;
};

// Runs `write` in one transaction: committed when it returns true, else rolled back.
// `failed` gets the error of a transaction that could not begin or not commit. True
// when committed.
bool writeInOneTransaction(platform::data::DataContext& data, const std::function<bool()>& write,
                           const std::function<void(const platform::data::FileError&)>& failed);

// The lines of document `id` in `lines` (DOKPROME or an alias) through `key`, whose first
// five components are the document's identity, in the key's order. A read that stopped
// on an error keeps the lines before it and puts the error into `error` (when given).
std::vector<platform::data::Record> documentLines(platform::data::FileAccess& lines, QStringView key,
                                                  const DocumentId& id,
                                                  std::optional<platform::data::FileError>* error = nullptr);

// Every value of `from` into `to`, a buffer of the same file or of an alias of it.
void copyAllValues(platform::data::Record& to, const platform::data::Record& from);

// What a write shows once its transaction has ended: the posting's held messages first
// (true, and nothing more, when the user chose to end the program at a stop prompt), then
// `text` when there is one.
bool showAfterWrite(const platform::DeferredMessages& held, const QString& title, const QString& text,
                    platform::MessageIcon icon, QWidget* window);

// The posting context of lines of document `id` (its number aside) whose kind has the
// stock sign `sign`; messages belong to `window`.
PostingContext postingContextOf(const DocumentId& id, const QString& sign, QWidget* window);

}  // namespace stock
