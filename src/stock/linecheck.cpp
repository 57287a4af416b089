/*
 * Finds the faulty goods lines of one warehouse, repairs them and returns a row per case for the
 * caller to list. run() opens the files, lets faultyLines() copy the suspects inside a read scope,
 * then hands the copies to repair(), which refetches and retests them in a transaction before
 * checkLine() changes anything. The cases, their numbering and the write count gather in Check as
 * the repair goes. Errors travel back as a Failure holding finished text, so the message appears
 * after the rollback and after the files are closed.
 */
#include "stock/linecheck.h"

#include <optional>

#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "stock/stockposting.h"

namespace stock {

using platform::data::codeAndText;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileRelations;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// The check's own names, apart from those of the folder's other sources.
namespace linechecking {

// How often the reading moves the thermometer (lines read).
constexpr std::int64_t kLooksEvery = 200;

// The picture is parsed on the first call and shared from then on, by the case rows and the error
// details alike.
const platform::Picture& datePicture()
{
    static const platform::Picture date = platform::Picture::parse(u"@d6.B");
    return date;
}

// Extra message lines that identify the line at fault. Each part starts with "|", so the text can
// be appended directly behind an error text.
QString lineDetails(const Record& l)
{
    return QStringLiteral("|Štev. dok.: %1|Datum: %2|Vrsta prodaje: %3|Oznaka dokumenta: %4|Vrsta prometa: %5")
        .arg(l.integer(u"STEVILKADOKUMENTA"))
        .arg(datePicture().format(l.integer(u"DATUMDOKUMENTA")), l.text(u"VRSTAPRODAJE"), l.text(u"OZNAKADOKUMENTA"))
        .arg(l.integer(u"VRSTAPROMETA"));
}

// The sign counts as missing when it is neither of the two stock signs, so an empty text and a
// stray character are treated alike. Lines with other document marks may lack a sign without being
// a case.
bool unsignedMovement(const Record& l)
{
    const QString sign = l.text(u"PROMETNAZALOGO");
    const QString mark = l.text(u"OZNAKADOKUMENTA");
    return sign != shell::signs::kIn && sign != shell::signs::kOut &&
           (mark == shell::marks::kDeliveryNote || mark == shell::marks::kReceipt);
}

// Sales type, mark and kind must match together; the same kind under another sales type or mark is
// left alone.
bool retailWholesaleIssue(const Record& l)
{
    return l.text(u"VRSTAPRODAJE") == u"M" && l.text(u"OZNAKADOKUMENTA") == shell::marks::kDeliveryNote &&
           l.integer(u"VRSTAPROMETA") == shell::kinds::kWholesaleIssue;
}

// A goods line that gives at least one case.
bool faulty(const Record& l)
{
    // Used twice: on the lines as read, and again in repair() on the line as stored by then. A new
    // check in checkLine() needs its condition here too, or lines with that fault alone never
    // reach it. A day number below 1 counts as no date.
    return l.text(u"BLAGOALISTORITEV") == u"B" &&
           (l.day(u"DATUMDOKUMENTA") < 1 || unsignedMovement(l) || retailWholesaleIssue(l));
}

// A message to show once the transaction has ended.
struct Failure {
    QString title;
    QString text;
};

// The state of one run. The same lines are reached through two files: "reader" walks the range,
// while "lines" holds the record being repaired, so each has its own buffer. "lines" is opened and
// closed through its relations, because deletions go through them.
struct Check {
    DataContext& data;
    FileAccess& lines;  // DOKPROME: the lines written
    FileRelations& lineRelations;
    FileAccess& reader;   // ADOKPROME: the lines read
    FileAccess& headers;  // ADOKUMENT
    FileAccess& kinds;
    std::uint32_t caseCount = 0;
    std::vector<LineCheckCase> cases;
    std::int64_t linesWritten = 0;

    explicit Check(DataContext& d)
        : data(d),
          lines(*d.file(u"DOKPROME")),
          lineRelations(*d.relations(u"DOKPROME")),
          reader(*d.file(u"ADOKPROME")),
          headers(*d.file(u"ADOKUMENT")),
          kinds(*d.file(u"SFVRPROM"))
    {
    }

    // Stops at the first file that does not open and leaves the earlier ones open; run() calls
    // close() in that case as well.
    bool open()
    {
        if (lineRelations.open() != Status::Ok)
            return false;
        for (FileAccess* f : {&reader, &headers, &kinds})
            if (f->open() != Status::Ok)
                return false;
        return true;
    }

    void close()
    {
        for (FileAccess* f : {&reader, &headers, &kinds})
            (void)f->close(Report::Quiet);
        (void)lineRelations.close();
    }

    // Takes the error text from the file's last error, so call it before another operation on that
    // file or its closing.
    Failure readFailure(const FileAccess& f) const
    {
        return {QString(), QStringLiteral("Napaka pri branju %1|%2").arg(f.name(), codeAndText(f.lastError()))};
    }

    LineCheckCase caseOf(const Record& l, const QString& text, const QString& date)
    {
        LineCheckCase c;
        c.sifra1 = QStringLiteral("%1.").arg(++caseCount, 4, 10, QLatin1Char('0'));
        c.sifra2 = QString::number(l.integer(u"STEVILKADOKUMENTA"));
        c.sifra3 = date.isNull() ? datePicture().format(l.integer(u"DATUMDOKUMENTA")) : date;
        c.sifra4 = QString::number(l.integer(u"VRSTAPROMETA"));
        c.sifra5 = platform::clipped(l.text(u"EAN")).rightJustified(13, u' ');
        c.opis1 = text;
        c.opis2 = l.text(u"NAZIV").left(50);
        c.opis3 = QStringLiteral("OK");
        c.opis4 = l.text(u"OZNAKADOKUMENTA");
        return c;
    }

    // The goods lines of the warehouse that give a case, as one consistent read finds them;
    // nothing on a read failure. `cancelled` tells whether the reading stopped early.
    std::optional<std::vector<Record>> faultyLines(std::uint16_t enota, const LineCheckHooks& hooks, bool& cancelled)
    {
        std::vector<Record> found;
        // The scope ends with this method, so the read is over before repair() begins its
        // transaction.
        DataContext::ReadScope scope(data);
        // The count covers the whole file, not just this warehouse, and serves the progress
        // display alone; an unknown count becomes 0.
        const std::int64_t total = reader.records().value_or(0);
        if (hooks.progress)
            hooks.progress(0, total);
        reader.record().clear();
        reader.record().setInteger(u"ENOTA", enota);
        // The range is fixed on the first key part, the warehouse set just above, so all its
        // products and dates are walked.
        if (reader.setRange(u"ADOKPROME:ARTIKELDATUM", 1) != Status::Ok)
            return std::nullopt;
        Status s;
        std::int64_t read = 0;
        while ((s = reader.next(Report::Quiet)) == Status::Ok) {
            // The record is copied because the next read overwrites the reader's buffer.
            if (faulty(reader.record()))
                found.push_back(reader.record());
            if (++read % kLooksEvery == 0 && hooks.progress)
                hooks.progress(read, total);
            // Asked after every line, once that line has been tested, so a faulty line read just
            // before the cancel is still in the result.
            if (hooks.cancelled && hooks.cancelled()) {
                cancelled = true;
                return found;
            }
        }
        // NotFound is the normal end of the range; any other status means the list is incomplete,
        // and nothing is repaired from it.
        if (s != Status::NotFound)
            return std::nullopt;
        // Brings the display to its end, since the warehouse may hold far fewer lines than the
        // file: 450 lines read of 10000 would otherwise leave it at 400.
        if (hooks.progress)
            hooks.progress(total, total);
        return found;
    }

    // The checks of one goods line, in the order they are met: its date (a line without a
    // product code is deleted and looked at no further), its stock sign, and a retail
    // delivery-note line of kind 33.
    std::optional<Failure> checkLine(Record l)
    {
        if (l.day(u"DATUMDOKUMENTA") < 1) {
            LineCheckCase c = caseOf(l, QStringLiteral("BREZ DATUMA PROMETA"), QStringLiteral("???"));
            // Loads the stored line into the buffer of "lines", which the deletion or the update
            // below works on.
            if (fetchStoredLine(lines, l) != Status::Ok) {
                c.opis3 = QStringLiteral("xx");
                cases.push_back(c);
                return readFailure(lines);
            }
            // Tested before the document is looked up: a line without a product is removed even if
            // its document could supply a date.
            if (platform::clipped(l.text(u"EAN")).isEmpty()) {
                if (lineRelations.remove(platform::data::Confirm::No, platform::data::OnDeleteFailure::Return) !=
                    Status::Ok) {
                    c.opis3 = QStringLiteral("xx");
                    cases.push_back(c);
                    return Failure{QStringLiteral(" OPOZORILO"),
                                   QStringLiteral("Napaka pri brisanju praznega zapisa DOKPROME|%1")
                                       .arg(codeAndText(lines.lastError()))};
                }
                ++linesWritten;
                cases.push_back(c);
                return std::nullopt;
            }
            // The header is found by the five fields that identify the document, copied from the
            // line.
            headers.record().clear();
            for (const char16_t* f :
                 {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA"})
                headers.record().set(f, l.value(f));
            const Status h = headers.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
            if (h != Status::Ok && h != Status::NotFound) {
                c.opis3 = QStringLiteral("xx");
                cases.push_back(c);
                return readFailure(headers);
            }
            // A missing header and a header without a date both end as 0, which marks the case
            // "xx" and leaves the line undated but is no store failure.
            const platform::DayNumber date = h == Status::Ok ? headers.record().day(u"DATUMDOKUMENTA") : 0;
            if (date > 0) {
                lines.record().setDay(u"DATUMDOKUMENTA", date);
                if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                    c.opis3 = QStringLiteral("xx");
                    cases.push_back(c);
                    return Failure{QStringLiteral(" OPOZORILO"),
                                   QStringLiteral("Napaka pri ažuriranju datuma prometa DOKPROME|%1")
                                       .arg(codeAndText(lines.lastError()))};
                }
                ++linesWritten;
                // Keeps the working copy in step with the store, so the rows of the later checks
                // show the new date.
                l.setDay(u"DATUMDOKUMENTA", date);
            } else {
                c.opis3 = QStringLiteral("xx");
            }
            cases.push_back(c);
        }
        if (unsignedMovement(l)) {
            LineCheckCase c = caseOf(l, QStringLiteral("NI *PROMET NA ZALOGO +/- *"), QString());
            kinds.record().clear();
            for (const char16_t* f : {u"VRSTAPRODAJE", u"OZNAKADOKUMENTA", u"VRSTAPROMETA"})
                kinds.record().set(f, l.value(f));
            // The kind is looked up by sales type, mark and kind number together. If none is found
            // the line keeps its state and the case becomes "xx", while a read error ends the
            // whole repair.
            const Status k = kinds.fetch(u"SFVRPROM:PRIMARYKEY", Report::Quiet);
            if (k != Status::Ok && k != Status::NotFound) {
                c.opis3 = QStringLiteral("xx");
                cases.push_back(c);
                return Failure{QStringLiteral(" OPOZORILO"),
                               QStringLiteral("Napaka pri branju vrste prometa SFVRPROM|%1%2")
                                   .arg(codeAndText(kinds.lastError()), lineDetails(l))};
            }
            if (k == Status::Ok) {
                // Fetched again, so that the update starts from the stored line, including a date
                // written by the check above.
                if (fetchStoredLine(lines, l) != Status::Ok) {
                    c.opis3 = QStringLiteral("xx");
                    cases.push_back(c);
                    return readFailure(lines);
                }
                lines.record().setText(u"PROMETNAZALOGO", kinds.record().text(u"PROMETNAZALOGO"));
                if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                    c.opis3 = QStringLiteral("xx");
                    cases.push_back(c);
                    return Failure{QStringLiteral(" OPOZORILO"),
                                   QStringLiteral("Napaka pri ažuriranju vrste prometa DOKPROME|%1%2")
                                       .arg(codeAndText(lines.lastError()), lineDetails(l))};
                }
                ++linesWritten;
            } else {
                c.opis3 = QStringLiteral("xx");
            }
            cases.push_back(c);
        }
        // Comes last because it deletes the line; the checks before it still need the line in the
        // store.
        if (retailWholesaleIssue(l)) {
            LineCheckCase c = caseOf(l, QStringLiteral("NAPAČNA OZNAKA DOKUMENTA - \"I\""), QString());
            if (fetchStoredLine(lines, l) != Status::Ok) {
                c.opis3 = QStringLiteral("xx");
                cases.push_back(c);
                return readFailure(lines);
            }
            if (lineRelations.remove(platform::data::Confirm::No, platform::data::OnDeleteFailure::Return) !=
                Status::Ok) {
                c.opis3 = QStringLiteral("xx");
                cases.push_back(c);
                return Failure{QStringLiteral(" OPOZORILO"),
                               QStringLiteral("Napaka pri brisanju zapisa z napačno ozanko dokumenta - DOKPROME|%1%2")
                                   .arg(codeAndText(lines.lastError()), lineDetails(l))};
            }
            ++linesWritten;
            cases.push_back(c);
        }
        return std::nullopt;
    }

    // The faulty lines repaired in one transaction, each as it is stored now.
    std::optional<Failure> repair(const std::vector<Record>& faultyLines)
    {
        std::optional<Failure> failure;
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return Failure{QString(), QStringLiteral("Napaka pri začetku zapisovanja|%1").arg(codeAndText(tx.error()))};
        for (const Record& found : faultyLines) {
            // Time passes between the reading and this transaction, so the copy serves just to
            // find the line again.
            const Status s = fetchStoredLine(lines, found);
            if (s == Status::NotFound)
                continue;  // removed meanwhile
            if (s != Status::Ok) {
                failure = readFailure(lines);
                break;
            }
            // Copied out of the buffer, since checkLine() fetches into the same file.
            const Record stored = lines.record();
            if (!faulty(stored))
                continue;  // mended meanwhile
            if ((failure = checkLine(stored)))
                break;
        }
        // One failure undoes the lines already repaired in this run as well. The failure text was
        // built before the rollback, so it still names the original error.
        if (failure)
            tx.rollback();
        else if (!tx.commit())
            failure = Failure{QString(), QStringLiteral("Napaka pri zapisovanju|%1").arg(codeAndText(tx.error()))};
        return failure;
    }
};

}  // namespace linechecking

LineCheckResult ProcesPrometTest::run(std::uint16_t enota, const LineCheckHooks& hooks)
{
    LineCheckResult result;
    linechecking::Check check(data_);
    // Ends as Failed with no cases, and no message is shown from here.
    if (!check.open()) {
        check.close();
        result.outcome = LineCheckOutcome::Failed;
        return result;
    }
    bool cancelled = false;
    const std::optional<std::vector<Record>> found = check.faultyLines(enota, hooks, cancelled);
    std::optional<linechecking::Failure> failure;
    // The error text is taken before close(), while the reader still holds its last error. With no
    // faulty line found, no transaction is started.
    if (!found)
        failure = check.readFailure(check.reader);
    else if (!found->empty())
        failure = check.repair(*found);
    check.close();
    result.cases = std::move(check.cases);
    if (failure) {
        // The rollback also undid the cases that had gone well, so "OK" would be untrue for them.
        // The list ends at the case that failed, and linesWritten stays 0.
        for (LineCheckCase& c : result.cases)
            c.opis3 = QStringLiteral("xx");
        platform::showMessage(failure->title, failure->text, platform::MessageIcon::Warning);
        result.outcome = LineCheckOutcome::Failed;
        return result;
    }
    result.linesWritten = check.linesWritten;
    // A failed repair has already returned above, so Cancelled here means the lines found before
    // the cancel were committed.
    result.outcome = cancelled ? LineCheckOutcome::Cancelled : LineCheckOutcome::Completed;
    return result;
}

}  // namespace stock
