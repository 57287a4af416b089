/*
 * Prints the stock card of one product in one warehouse: a row for each stock movement, then a
 * closing band with the totals, the remaining quantity and its value. IzpisKarticaArtikla asks for
 * a printer and gives runReport the procedure built by izpisKarticaArtikla, whose print step is
 * printCard. That pass reads the document lines and their headers in batches and refills one
 * PrintState for each row. The layout's fields refer to that state and to the line file's record
 * buffer, so both must be filled before a band prints and must outlive the writer's use of them.
 */
#include "stock/stockcardreport.h"

#include <QPointer>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/viewaccess.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"

namespace stock {

using namespace platform::report;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::ReadDirection;
using platform::data::Value;
using platform::data::ViewAccess;
using platform::ui::Continuation;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kPrinterTitle = QStringLiteral("Izberi tiskalnik");
constexpr int kCodeLength = 13;
constexpr int kNameInTitle = 20;
constexpr int kBatch = 500;  // lines read at once

}  // namespace

// The discount is a percentage, since fromScaled(1, 2) is 0.01: a price of 200 with discount 15
// gives 200 - 200 * 15 * 0.01 = 170. The result is not rounded here; the callers round it to 2
// places.
Decimal netOfDiscount(const Decimal& price, const Decimal& discount)
{
    return price - price * discount * Decimal::fromScaled(1, 2);
}

// Fills either the receipt fields or the issue fields according to the stock sign; the other side
// keeps its defaults, which lets printCard add and subtract both sides without testing the sign
// again. A line with neither sign gives defaults throughout.
PrintLineValues printLineValues(const Record& line)
{
    PrintLineValues v;
    const QString sign = line.text(u"PROMETNAZALOGO").trimmed();
    const Decimal discount = line.decimal(u"POPUSTIRABATI");
    if (sign == shell::signs::kIn) {
        v.kolicinaNabava = line.decimal(u"KOLICINA").rounded(3);
        v.nabavnaCena = netOfDiscount(line.decimal(u"NABAVNACENA"), discount).rounded(2);
        // Multiplies the already rounded figures, so the printed value agrees with the printed
        // quantity and price. For 100 pieces at 10.99 less 5 %, the price 10.4405 becomes 10.44
        // and the value 1044.00, not 1044.05.
        v.nabavnaVrednost = (v.kolicinaNabava * v.nabavnaCena).rounded(2);
    } else if (sign == shell::signs::kOut) {
        v.kolicinaIzdaja = line.decimal(u"KOLICINA").rounded(3);
        v.prodajnaCena = netOfDiscount(line.decimal(u"PRODAJNACENABREZDDV"), discount).rounded(2);
        // The cost of an issue is taken without the discount, which applies only to the sale price
        // above; the stock value is reduced by this cost, never by the sale price.
        v.razbremenitevSklCena = line.decimal(u"NABAVNACENA").rounded(2);
        v.razbremenitevVrednost = (v.kolicinaIzdaja * v.razbremenitevSklCena).rounded(2);
    }
    return v;
}

// The code is padded or cut to exactly 13 characters, so the name starts at the same place in each
// title. With the name cut to 20 the title has at most 60 characters, well inside the final limit
// of 100.
QString stockCardTitle(const QString& code, const QString& name)
{
    return (QStringLiteral(" Kartica za izdelek:   ") + code.leftJustified(kCodeLength, u' ', true) +
            QStringLiteral(" -  ") + name.left(kNameInTitle))
        .left(100);
}

namespace {

// What the bands print: the line, its header's date, the line values, the running and
// closing figures. The bands read them when they print.
struct PrintState {
    // Replaced as a whole for each row, so no figure of the previous row can remain in the band.
    PrintLineValues line;
    // Running balance, received less issued; the closing band shows what it holds after the last
    // row.
    Decimal kolicinaSaldo;   // LOC:KOLICINASALDO
    Decimal vrednostZaloge;  // LOC:VREDNOSTZALOGE
    Decimal sumNabava;
    Decimal sumNabavnaVrednost;
    Decimal sumIzdaja;
    Decimal sumRazbremenitev;
    // Taken from the document header, not from the line; 0 when the line has no header.
    std::int64_t datum = 0;
    QString warehouseName;
    std::int64_t warehouse = 0;
};

// A4 upright, 190 mm between the margins.
ReportLayout cardLayout(const shell::FirmHeader& firm, const QString& title, const Record& row, const PrintState& s)
{
    const ReportFont bold{.bold = true};
    // Makes a field source that keeps a reference to the Decimal and reads it only when the band
    // prints. Pass it members of the PrintState, never a temporary, which would be gone by then.
    const auto value = [](const Decimal& d) { return [&d] { return Value(d); }; };
    ReportLayout l;
    l.page = PageSetup::a4();
    l.font = ReportFont{.points = 7};
    std::vector<ReportItem> header = shell::firmHeaderItems(firm, title);
    header.insert(header.end(), {
        text(0, 24, 20, 5, QStringLiteral("Skladišče:")),
        field(20, 24, 8, 5, [&s] { return Value(s.warehouse); }, QStringLiteral("@n3")).right(),
        field(31, 24, 100, 5, [&s] { return Value(s.warehouseName); }, QStringLiteral("@s60")),
        text(48, 31, 56, 4, QStringLiteral("N  A  B  A  V  A")).centred().inFont(bold),
        text(106, 31, 84, 4, QStringLiteral("I  Z  D  A  J  A")).centred().inFont(bold),
        line(48, 35, 104, 35),
        line(106, 35, 190, 35),
        text(0, 36, 36, 4, QStringLiteral("Štev. / datum dok.")).inFont(bold),
        text(38, 36, 9, 4, QStringLiteral("EM")).inFont(bold),
        text(48, 36, 18, 4, QStringLiteral("Količina")).right().inFont(bold),
        text(67, 36, 37, 4, QStringLiteral("Nabavna cena in vrednost")).right().inFont(bold),
        text(106, 36, 18, 4, QStringLiteral("Količina")).right().inFont(bold),
        text(125, 36, 18, 4, QStringLiteral("Prodajna cena")).right().inFont(bold),
        text(153, 36, 37, 4, QStringLiteral("Sklad. cena in vrednost")).right().inFont(bold),
        line(0, 41, 190, 41),
    });
    l.pageHeader = band(QStringLiteral("Glava"), 43, std::move(header));
    // The name of this band is the one printCard passes to the writer for each row, so the two
    // must change together. Some fields read the record buffer directly, the others the figures
    // computed in PrintState.
    l.details = {band(QStringLiteral("Vrstica"), 4, {
        field(0, 0, 11, 4, fieldOf(row, QStringLiteral("STEVILKADOKUMENTA")), QStringLiteral("@n_6")).right(),
        field(12, 0, 3, 4, fieldOf(row, QStringLiteral("OZNAKADOKUMENTA")), QStringLiteral("@s1")),
        field(15, 0, 5, 4, fieldOf(row, QStringLiteral("VRSTAPROMETA")), QStringLiteral("@n2")).right(),
        field(22, 0, 15, 4, [&s] { return Value(s.datum); }, QStringLiteral("@d05.b")),
        field(38, 0, 9, 4, [&row] { return Value(row.text(u"NAZIVEM").left(5)); }, QStringLiteral("@s5")),
        field(48, 0, 18, 4, value(s.line.kolicinaNabava), QStringLiteral("@n-11`3B")).right(),
        field(67, 0, 18, 4, value(s.line.nabavnaCena), QStringLiteral("@N-11`2B")).right(),
        field(86, 0, 18, 4, value(s.line.nabavnaVrednost), QStringLiteral("@n-11`2B")).right(),
        field(106, 0, 18, 4, value(s.line.kolicinaIzdaja), QStringLiteral("@n-11`3B")).right(),
        field(125, 0, 18, 4, value(s.line.prodajnaCena), QStringLiteral("@N11`2B")).right(),
        field(153, 0, 18, 4, value(s.line.razbremenitevSklCena), QStringLiteral("@N-11`2B")).right(),
        field(172, 0, 18, 4, value(s.line.razbremenitevVrednost), QStringLiteral("@n-11`2B")).right(),
    })};
    l.closing = {band(QStringLiteral("Skupaj"), 22, {
        line(0, 1, 190, 1),
        text(0, 2, 30, 5, QStringLiteral("Skupaj promet :")).inFont(bold),
        field(43, 2, 23, 5, value(s.sumNabava), QStringLiteral("@n-13`3B")).right().inFont(bold),
        field(77, 2, 27, 5, value(s.sumNabavnaVrednost), QStringLiteral("@N-15`2B")).right().inFont(bold),
        field(101, 2, 23, 5, value(s.sumIzdaja), QStringLiteral("@n-13`3B")).right().inFont(bold),
        field(163, 2, 27, 5, value(s.sumRazbremenitev), QStringLiteral("@N-15`2B")).right().inFont(bold),
        text(0, 10, 40, 5, QStringLiteral("Z A L O G A :")).inFont(bold),
        field(40, 10, 26, 5, value(s.kolicinaSaldo), QStringLiteral("@n-15`3")).right().inFont(bold),
        text(100, 10, 40, 5, QStringLiteral("V R E D N O S T :")).inFont(bold),
        field(140, 10, 26, 5, value(s.vrednostZaloge), QStringLiteral("@N-15`2")).right().inFont(bold),
    })};
    l.title = title;
    return l;
}

PassOutcome printCard(ReportControl& control, const StockCardPrint& card, const shell::FirmHeader& firm)
{
    platform::data::DataContext& data = control.data();
    FileAccess& lines = *data.file(u"DOKPROME");
    FileAccess& headers = *data.file(u"DOKUMENT");
    FileAccess& products = *data.file(u"ARTIKLI");
    FileAccess& warehouses = *data.file(u"SFENOTE");
    for (FileAccess* f : {&lines, &headers, &products, &warehouses})
        if (f->open() != Status::Ok)
            return PassOutcome::Failed;
    // Each return below this point calls it first; a new way out must do the same.
    const auto closeAll = [&] {
        for (FileAccess* f : {&lines, &headers, &products, &warehouses})
            (void)f->close();  // only read
    };
    const std::optional<Record> product =
        card.product.isEmpty()
            ? std::nullopt
            : shell::readAside(products, u"ARTIKLI:SIFRAKLJUC", [&card](Record& r) { (void)r.set(u"EAN", card.product); });
    // A product not found in the catalogue still gets its card, only with a blank code and name in
    // the title; the movements are selected by the code in the request.
    const QString title = product ? stockCardTitle(product->text(u"EAN"), product->text(u"NAZIV"))
                                  : stockCardTitle(QString(), QString());
    PrintState s;
    s.warehouse = card.warehouse;
    if (const std::optional<Record> warehouse = shell::readAside(
            warehouses, u"SFENOTE:ENOTAKLJUC", [&card](Record& r) { (void)r.setInteger(u"ENOTA", card.warehouse); }))
        s.warehouseName = warehouse->text(u"NAZIV");
    // The layout binds to the line file's own buffer and to s, which is why s is declared before
    // it and both stay in place for the whole pass.
    ReportWriter& writer = control.begin(cardLayout(firm, title, lines.record(), s));
    if (card.product.isEmpty()) {
        closeAll();
        return PassOutcome::Completed;  // nothing to print
    }
    // The range is taken from the buffer, so the warehouse and product must be set before
    // setRange; the 2 fixes these first two key fields and leaves the rest of the key to order the
    // rows.
    lines.record().clear();
    (void)lines.record().setInteger(u"ENOTA", card.warehouse);
    (void)lines.record().set(u"EAN", card.product);
    if (lines.setRange(u"DOKPROME:ARTIKELDATUM", 2) != Status::Ok) {  // shown by the file layer
        closeAll();
        return PassOutcome::Failed;
    }
    // The lines that move stock with their headers, read together a batch at a time.
    ViewAccess view(lines, headers, u"DOK:ENOTASTEVILKAKLJUC",
                    {QStringLiteral("DOKPROME:VRSTAPRODAJE"), QStringLiteral("DOKPROME:ENOTA"),
                     QStringLiteral("DOKPROME:OZNAKADOKUMENTA"), QStringLiteral("DOKPROME:VRSTAPROMETA"),
                     QStringLiteral("DOKPROME:STEVILKADOKUMENTA")});
    (void)view.setConditions({{QStringLiteral("DOKPROME:PROMETNAZALOGO"),
                               platform::data::ConditionOp::OneOf,
                               {},
                               {Value(shell::signs::kIn), Value(shell::signs::kOut)}}});
    ViewAccess::Position from{lines.savePosition()};
    const int key = from.primary.key;
    // Copied because from is replaced after each full batch, while these starting values are
    // needed again for every later position.
    const std::vector<platform::data::StoredValue> range = from.primary.values;  // warehouse and product first
    std::vector<ViewAccess::Row> rows;
    std::int64_t done = 0;
    for (;;) {
        if (view.read(from, ReadDirection::Forward, kBatch, rows) != Status::Ok) {  // shown by the file layer
            closeAll();
            return PassOutcome::Failed;
        }
        for (const ViewAccess::Row& row : rows) {
            if (control.cancelled()) {
                closeAll();
                return PassOutcome::Cancelled;
            }
            // Puts the row into the file buffers. It must come before the values are computed and
            // the band is printed, as both read lines.record().
            view.show(row.primary, row.joined);
            const Record& line = lines.record();
            s.datum = row.joined ? row.joined->record.integer(u"DATUMDOKUMENTA") : 0;
            s.line = printLineValues(line);
            s.kolicinaSaldo += s.line.kolicinaNabava - s.line.kolicinaIzdaja;
            // Receipts add their purchase value and issues take off their cost: 10 received at
            // 5.00 and 4 issued at cost 5.00 leave a quantity of 6 and a value of 50.00 - 20.00 =
            // 30.00.
            s.vrednostZaloge += s.line.nabavnaVrednost - s.line.razbremenitevVrednost;
            s.sumNabava += s.line.kolicinaNabava;
            s.sumNabavnaVrednost += s.line.nabavnaVrednost;
            s.sumIzdaja += s.line.kolicinaIzdaja;
            s.sumRazbremenitev += s.line.razbremenitevVrednost;
            writer.print(u"Vrstica");
            control.progress(++done, std::max(card.expectedLines, done));
        }
        // A batch that is not full is the last. With exactly 1000 lines a third read returns no
        // rows and ends the loop here, so rows.back() below never meets an empty batch.
        if (int(rows.size()) < kBatch)
            break;
        const ViewAccess::Row& last = rows.back();
        // The next batch starts just after the last row read. The row id goes with the key values
        // because several lines may share the same key.
        FileAccess::SavedPosition past = from.primary;
        past.from = platform::data::SeekFrom::AfterRow;
        past.rowId = last.primary.rowId;
        past.values.clear();
        const platform::data::FileLayout& layout = last.primary.record.layout();
        const std::vector<int>& members = layout.keys()[std::size_t(key)].members;
        // Key fields fixed by the range keep the range's own values; the remaining ones come from
        // the last row, converted to their stored form, in the order of the key's members.
        for (std::size_t i = 0; i < members.size(); ++i)
            past.values.push_back(int(i) < past.fixed ? range[i] : layout.toStored(members[i], last.primary.record.at(members[i])));
        from = view.positionAfter(past, last.joined);
    }
    // A card without movements gets no closing band of zero totals, yet still counts as completed.
    if (done > 0)
        writer.finish();
    closeAll();
    return PassOutcome::Completed;
}

}  // namespace

ReportProcedure izpisKarticaArtikla(const StockCardPrint& card)
{
    ReportProcedure report;
    report.procedure = kIzpisKarticaArtikla;
    report.printerTitle = kPrinterTitle;
    // The request and the firm header are captured by value when the procedure is built, so the
    // pass does not depend on the caller's objects or on later changes to the globals.
    report.print = [card, firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        return printCard(control, card, firm);
    };
    report.reads = PassReads::OneState;
    // The same four files that printCard opens; keep the two lists in step.
    report.opens = {QStringLiteral("DOKPROME"), QStringLiteral("DOKUMENT"), QStringLiteral("ARTIKLI"),
                    QStringLiteral("SFENOTE")};
    return report;
}

void IzpisKarticaArtikla(WindowContext& context, const StockCardPrint& card, Continuation done)
{
    const std::optional<platform::PrinterChoice> printer = platform::MessageService::current().choosePrinter(
        platform::PrinterRequest{kPrinterTitle, QString(), 1, 0, context.window});
    // Without a printer nothing is read or printed, but a caller that gave a continuation still
    // hears Cancelled. Otherwise done is handed on to runReport.
    if (!printer) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    ReportProcedure report = izpisKarticaArtikla(card);
    // At least one copy is requested, even if the choice comes back with 0.
    report.copies = std::max(1, printer->copies);
    runReport(context, {}, std::move(report), std::move(done), context.settings);
}

}  // namespace stock
