/*
 * Adds a new note header with its number, or estimates the next numbers without adding anything.
 * primeNoteHeader fills the buffer and leaves numbering and adding to the data layer.
 * proposeDocumentNumber looks up the last record under two keys, then puts the file back as it
 * found it, so its answer reserves nothing.
 */
#include "delivery/numbering.h"

#include <limits>

#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

namespace delivery {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

void reportReadFailure(const platform::data::FileError& error, QWidget* parent)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral(" Napaka pri branju zadnjega dokumenta dobavnic !| Oznaka: ") +
                              QString::number(error.code) + QStringLiteral(" - ") + error.text,
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, parent);
}

}  // namespace

FiscalMarks FiscalMarks::of(const shell::Globals& settings)
{
    return {settings.Stevilcenje, settings.Prostor, settings.Naprava};
}

Status primeNoteHeader(FileAccess& dok, const NoteContext& context, const FiscalMarks& marks, platform::ClockValue now)
{
    platform::data::Record& r = dok.record();
    r.clear();
    // The number stays 0 here, since it is given when the header is added. The four other fields
    // must be set before prime, because they name the group the number is counted in.
    NoteId{context.vrstaProdaje, context.enota, context.oznakaDokumenta, context.vrstaPrometa, 0}.setInto(r);
    r.setDecimal(u"TECAJVALUTE", platform::Decimal());
    r.setInteger(u"URAZAPISA", now);
    r.setText(u"NACINDODELJEVANJASTEVILK", marks.stevilcenje);
    r.setText(u"OZNAKAPOSLOVNIPROSTOR", marks.prostor);
    r.setText(u"OZNAKANAPRAVE", marks.naprava);
    // KeepBuffer matters: the fields set above have to survive the dictionary's priming.
    return dok.prime(platform::data::Priming::KeepBuffer);
}

NumberProposal proposeDocumentNumber(platform::data::DataContext& data, const NoteId& identity, QWidget* parent)
{
    FileAccess& dok = *data.file(u"DOKUMENT");
    NumberProposal proposal;
    // Remembers who opened the file, so that a file already open for the caller is not closed at
    // the end.
    const bool opened = !dok.isOpen();
    if (opened && dok.open(Report::Quiet) != Status::Ok) {
        reportReadFailure(dok.lastError(), parent);
        return proposal;
    }
    const FileAccess::SavedBuffer buffer = dok.saveBuffer();
    const FileAccess::SavedPosition position = dok.savePosition();
    bool reported = false;
    // The record at or before the highest value of the key's last component; NotFound
    // when there is none; a failed read is reported once.
    const auto lastBefore = [&](QStringView key) {
        Status s = dok.setPosition(key);
        if (s == Status::Ok)
            s = dok.previous(Report::Quiet);
        // An empty group is a normal answer and not an error. The flag is shared by both lookups,
        // so two failures show one message.
        if (s != Status::Ok && s != Status::NotFound && !reported) {
            reported = true;
            reportReadFailure(dok.lastError(), parent);
        }
        return s;
    };

    NoteId last = identity;
    // The largest possible number places the search behind the last note of the group; stepping
    // back once then reaches its highest number.
    last.stevilkaDokumenta = std::numeric_limits<std::int32_t>::max();
    dok.record().clear();
    last.setInto(dok.record());
    if (const Status s = lastBefore(u"DOK:ENOTASTEVILKAKLJUC"); s == Status::NotFound) {
        proposal.number = 1;
    } else if (s == Status::Ok) {
        NoteId found = NoteId::of(dok.record());
        const std::int32_t number = found.stevilkaDokumenta;
        // Stepping back from an empty group can land in a neighbouring one. With the number made
        // equal, the comparison covers only the four group fields: a last note 41 in the same
        // group proposes 42, a record of another group proposes 1.
        found.stevilkaDokumenta = identity.stevilkaDokumenta;
        proposal.number = found == identity ? number + 1 : 1;
    }

    dok.record().clear();
    dok.record().setInteger(u"ID", std::numeric_limits<std::uint32_t>::max());
    if (const Status s = lastBefore(u"DOK:IDKLJUC"); s == Status::NotFound)
        proposal.id = 1;
    else if (s == Status::Ok)
        proposal.id = static_cast<std::uint32_t>(dok.record().integer(u"ID")) + 1;

    dok.restoreBuffer(buffer);
    dok.restorePosition(position);
    if (opened)
        (void)dok.close(Report::Quiet);  // only read
    return proposal;
}

}  // namespace delivery
