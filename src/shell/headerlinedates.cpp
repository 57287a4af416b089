/*
 * Writes a document's changed date onto its lines and gives back the first failure, or nothing on
 * success. carryDateToLines collects the lines through a key range, then fetches and updates them
 * one by one. A failure from the second pass also names the line and product, and text() turns it
 * into the user's message.
 */
#include "shell/headerlinedates.h"

#include <vector>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"

namespace shell {

using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

QString LineDateFailure::text() const
{
    return QStringLiteral(
               " Spremenili ste datum dokumenta.|| Program je skušal spremeniti datum| tudi na postavkah, "
               "a je naletel na težavo.|| Oznaka napake: ") +
           QString::number(error.code) + QStringLiteral(" - ") + error.text + QStringLiteral("|| Postavka: ") +
           QString::number(line) + QStringLiteral("| Izdelek: ") + ean + QStringLiteral(" - ") + name;
}

std::optional<LineDateFailure> carryDateToLines(FileAccess& lines, const std::function<void(Record&)>& setDocument,
                                                platform::DayNumber date, LineDateWay way)
{
    const QString key = lines.label() + QStringLiteral(":ENOTASTEVILKAKLJUC");
    std::optional<FileAccess::SavedBuffer> buffer;
    std::optional<FileAccess::SavedPosition> position;
    if (way.keepsBuffer) {
        buffer = lines.saveBuffer();
        position = lines.savePosition();
    }
    // Both exits after the range is set must run this; without keepsBuffer it does nothing.
    const auto restore = [&] {
        if (buffer)
            lines.restoreBuffer(*buffer);
        if (position)
            lines.restorePosition(*position);
    };
    // The lines first, then each read again and written on its own.
    std::vector<Record> all;
    lines.record().clear();
    setDocument(lines.record());
    Status s = lines.setRange(key, 5);
    while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
        all.push_back(lines.record());
    // NotFound is the normal end of the range, so a document without lines succeeds.
    if (s != Status::NotFound) {
        // The error is copied before restore() uses the file again.
        LineDateFailure failure{.error = lines.lastError()};
        restore();
        return failure;
    }
    // " A " becomes " A" when clipped, "A" when trimmed.
    const auto name = [&way](const QString& t) { return way.clipsNames ? platform::clipped(t) : t.trimmed(); };
    std::optional<LineDateFailure> failure;
    for (const Record& l : all) {
        Record& line = lines.record();
        if (way.keepsBuffer) {
            line = l;
        } else {
            line.clear();
            setDocument(line);
            line.setInteger(u"POSTAVKADOKUMENTA", l.integer(u"POSTAVKADOKUMENTA"));
        }
        Status w = lines.fetch(key, Report::Quiet);
        if (w == Status::Ok) {
            line.setDay(u"DATUMDOKUMENTA", date);
            w = lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
        }
        if (w != Status::Ok) {
            failure = LineDateFailure{l.integer(u"POSTAVKADOKUMENTA"), name(line.text(u"EAN")),
                                      name(line.text(u"NAZIV")), lines.lastError()};
            // Nothing here undoes earlier updates: if the third of five lines fails, two carry the
            // new date and the last two are not tried.
            break;
        }
    }
    restore();
    return failure;
}

}  // namespace shell
