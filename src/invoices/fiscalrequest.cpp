/*
 * Gathers the stored data of one invoice and sets it out as the numbered lines of a request.
 * readFiscalRequestInput collects the header, buyer, seller and item lines; makeFiscalRequest
 * works out the amounts from that input and builds the lines, and fiscalRequestBytes encodes them.
 * Building the lines reads no data file. It does not look for blank marks either, so the caller
 * has to ask missingFiscalMarks. A value is known by its line number alone, which is why one that
 * does not apply is written as an empty line and not left out.
 */
#include "invoices/fiscalrequest.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

constexpr int kLines = 22;

// Three lines of a rate group: the rate, the base and the VAT; empty when the base is 0.
void rateGroup(QStringList& out, const Decimal& rate, const Decimal& base, const Decimal& vat)
{
    // Three entries go out in both cases; with fewer, the lines after the group would move up and
    // be taken for other values.
    if (base.isZero()) {
        out << QString() << QString() << QString();
        return;
    }
    out << fiscalAmount(rate) << fiscalAmount(base) << fiscalAmount(vat);
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString fiscalAmount(const Decimal& value) { return QString::fromStdString(value.toString(2, ',')); }

QString fiscalDateTime(platform::DayNumber date, platform::ClockValue time)
{
    // A date or time that cannot be converted is written as zeros, so the text keeps its form: a
    // valid date without a time gives "2016-01-05T00:00:00".
    const auto civil = platform::civilFromDay(date);
    const auto clock = platform::timeFromClock(time);
    const QString day = civil ? QStringLiteral("%1-%2-%3")
                                    .arg(civil->year, 4, 10, QLatin1Char('0'))
                                    .arg(twoDigits(civil->month), twoDigits(civil->day))
                              : QStringLiteral("0000-00-00");
    const QString hour = clock ? twoDigits(clock->hour) + u':' + twoDigits(clock->minute) + u':' +
                                     twoDigits(clock->second)
                               : QStringLiteral("00:00:00");
    return day + u'T' + hour;
}

FiscalRequest makeFiscalRequest(const FiscalRequestInput& in)
{
    FiscalRequest out;
    const DocumentAmounts amounts = documentAmounts(in.lines);
    const SettingsGroups groups = settingsGroups(amounts, in.rates);
    // One line with unknown rates refuses the whole request, since its amounts would belong to no
    // rate group. The lines stay empty then, so refused() has to be asked before they are used.
    if (!groups.unmatched.empty()) {
        out.unmatched = groups.unmatched;
        return out;
    }
    // What the customer pays: net and normal VAT, never reverse-charge VAT.
    const QString total = fiscalAmount(amounts.gross);
    QStringList& l = out.lines;
    l << QString::number(in.firmTaxNumber);
    l << fiscalDateTime(in.date, in.time);
    l << platform::clipped(in.numbering) << platform::clipped(in.premises) << platform::clipped(in.device);
    l << QString::number(in.number);
    l << platform::clipped(in.buyerTaxNumber);
    l << total << total;
    rateGroup(l, in.rates.higher, groups.higherBase, groups.higherVat);
    rateGroup(l, in.rates.lower, groups.lowerBase, groups.lowerVat);
    l << (groups.zeroBase.isZero() ? QString() : fiscalAmount(groups.zeroBase));
    l << (groups.reverseBase().isZero() ? QString() : fiscalAmount(groups.reverseBase()));
    // The total appears here for a third time, but only for a firm that pays no VAT.
    l << (in.firmPaysVat ? QString() : total);
    l << QString() << QString();
    l << platform::clipped(in.sellerTaxNumber);
    l << QString();
    // 9 lines up to the totals, 6 for the two rate groups, 3 for the other amounts and 4 at the
    // end make 22. A line added or removed above shifts those after it.
    Q_ASSERT(l.size() == kLines);
    return out;
}

QByteArray fiscalRequestBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        // An empty line becomes a bare CR LF and the last line is ended too: "a" and "" give
        // "a\r\n\r\n".
        out += platform::toCp1250(line);
        out += "\r\n";
    }
    return out;
}

QString missingFiscalMarks(const FiscalRequestInput& in)
{
    QStringList missing;
    if (platform::clipped(in.premises).isEmpty())
        missing << QStringLiteral("oznaka poslovnega prostora");
    if (platform::clipped(in.device).isEmpty())
        missing << QStringLiteral("oznaka elektronske naprave");
    if (platform::clipped(in.numbering).isEmpty())
        missing << QStringLiteral("način dodeljevanja številk");
    return missing.join(QStringLiteral(", "));
}

// Gives nothing when the header is not found, or when the item lines cannot be opened or read to
// their end. A buyer or seller that is not found is no failure: that tax number stays empty, and
// so does its line in the request.
std::optional<FiscalRequestInput> readFiscalRequestInput(DataContext& data, const InvoiceId& id,
                                                         const shell::Globals& settings)
{
    const auto header =
        shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
    if (!header)
        return std::nullopt;
    FiscalRequestInput in;
    in.firmTaxNumber = settings.DAVCNASTEVILKA;
    in.firmPaysVat = settings.ZavezanecFirme.clipped() == u"D";
    in.date = header->day(u"DATUMDOKUMENTA");
    in.time = static_cast<platform::ClockValue>(header->integer(u"URADOKUMENTA"));
    in.numbering = header->text(u"NACINDODELJEVANJASTEVILK");
    in.premises = header->text(u"OZNAKAPOSLOVNIPROSTOR");
    in.device = header->text(u"OZNAKANAPRAVE");
    in.number = id.stevilkaDokumenta;
    // Filled by position: higher, lower, then the same two for reverse charge. Swapped values
    // would still compile but put amounts into the wrong group.
    in.rates = {settings.DDVVisja, settings.DDVNizja, settings.DDVObrVisja, settings.DDVObrNizja};
    if (platform::clipped(header->text(u"STATUSPARTNERJA")) == u"D") {
        const auto partner = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC", [&header](Record& r) {
            r.setInteger(u"SIFRA", header->integer(u"PARTNER"));
        });
        if (partner)
            in.buyerTaxNumber = partner->text(u"DAVCNASTEVILKA");
    }
    if (const auto seller = shell::readAside(*data.file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC", [&header](Record& r) {
            r.setInteger(u"SIFRA", header->integer(u"REFERENT"));
        }))
        in.sellerTaxNumber = seller->text(u"DAVCNASTEV");

    FileAccess& lines = *data.file(u"RACPROME");
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // The file may already be open and in use by a caller, so its buffer and position are saved
    // before clear() overwrites the record. From here on there is no early return: both are put
    // back on success and on failure.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    lines.record().clear();
    id.setInto(lines.record());
    bool read = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok;
    if (read) {
        Status s;
        while ((s = lines.next(Report::Quiet)) == Status::Ok)
            in.lines.push_back(AmountLine::fromRecord(lines.record()));
        // NotFound is the normal end of the lines. After another status some lines may be lacking,
        // and the total would be wrong, so the whole input is dropped below.
        read = s == Status::NotFound;
    }
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    // Closes the file only when it was opened here; a caller's open file stays open.
    if (opened)
        (void)lines.close(Report::Quiet);
    if (!read)
        return std::nullopt;
    return in;
}

}  // namespace invoices
