/*
 * Takes the user from choosing a warehouse to the FIFO card on screen and its prints.
 * startIzborEnoteFIFO hosts the option window, whose choices startFifoCard completes and hands to
 * a FifoRun. The run fills FifoTmp with procesFIFO, and passEnded then opens the list over the
 * same context, where two buttons start the reports. The choices travel in one map of values under
 * the fifokey and fifowindowkey names, so a name has to match wherever it is set and read.
 */
#include "stock/fifocardwindow.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/report/reportrun.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/reportnames.h"
#include "stock/fifocard.h"
#include "stock/fiforeport.h"

namespace stock {

using namespace shell::reportnames;

FifoRun* startFifoCard(WindowContext& caller)
{
    // A copy, so the sales type added below does not show up in the caller's own values.
    QVariantMap values = caller.values;
    const auto w = warehouseRecord(caller.data(), values.value(fifokey::Enota).toLongLong());
    // The user is not asked for the type: it comes from the warehouse's record. It stays blank
    // when there is no record, and fifoTakesSalesType then leaves no line out.
    values.insert(fifokey::VrstaProdaje, w ? platform::clipped(w->text(u"TIP")) : QString());
    auto* run = new FifoRun(caller, values);
    run->start();
    return run;
}

OptionWindowDeclaration izborEnoteFifoOptions(WindowContext& context)
{
    // The main warehouse, 0 when it has no record.
    const std::uint16_t main = shell::globals().OSNOVNAENOTA;
    const OptionField warehouse = warehouseField(fifokey::Enota, warehouseRecord(context.data(), main) ? int(main) : 0);
    // The period and the title do not limit the card: the pass reads only the warehouse and the
    // sales type. They go through printOf to the two reports.
    OptionField from = platform::report::dateField(fifowindowkey::OdDatuma, QStringLiteral("Obdobje od:"),
                                                   QStringLiteral("@D06.B"), QStringLiteral("Začetni datum"));
    OptionField to = platform::report::dateField(fifowindowkey::DoDatuma, QStringLiteral("Obdobje do:"),
                                                 QStringLiteral("@D06.B"), QStringLiteral("Končni datum"));
    OptionField title = platform::report::textField(fifowindowkey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                                    QStringLiteral(" Zaloga po FIFO metodi "), OptionOpening::Initial,
                                                    QStringLiteral("Spodnja vrstica izpisa 1"));
    // `instead` starts the card and lets go of the run; the hosted start in startIzborEnoteFIFO
    // also listens for the run's end.
    return {
        .procedure = kIzborEnoteFIFO,
        .title = QStringLiteral("  KARTICA FIFO"),
        .fields = {warehouse, from, to, title},
        .startCaption = QStringLiteral("V redu"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = platform::report::OptionRun::AfterClosing,
        .instead = [](WindowContext& caller) { (void)startFifoCard(caller); },
    };
}

IzborEnoteFIFOWindow::IzborEnoteFIFOWindow(WindowContext& context, QWidget* parent)
    : WarehouseChoiceWindow(context, izborEnoteFifoOptions(context), fifokey::Enota, Unknown::ClearsType, parent)
{
}

// --- the card's list ---------------------------------------------------------------------

platform::ui::ListDeclaration browseFifoList(WindowContext& card, const FifoPrint& print)
{
    using platform::ui::CellColours;
    using platform::ui::column;
    platform::ui::ListDeclaration d = shownRowsList(
        kBrowseFifo, QStringLiteral(" Pregled kartice FIFO"), QStringLiteral("FifoTmp"),
        {QStringLiteral(" Podatki"), QStringLiteral("FIF:KLJUCRAZKNJIZBA"), platform::ui::LocatorKind::Step, {}},
        QStringLiteral("Izhod - prekliči"));
    const auto right = Qt::AlignRight;
    // The order matters: the column group below refers to these columns by position.
    d.columns = {
        column(QStringLiteral("Skladišče"), QStringLiteral("FIF:ENOTA"), QStringLiteral("@n_3"), 8)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Koda izdelka"), QStringLiteral("FIF:EAN"), QStringLiteral("@S13B"), 13)
            .aligned(right, Qt::AlignCenter),
        productColumn(QStringLiteral("Naziv izdelka"), QStringLiteral("@s60"), 36, u"NAZIV")
            .aligned(Qt::AlignLeft, Qt::AlignCenter),
        column(QStringLiteral("Datum"), QStringLiteral("FIF:DATUM"), QStringLiteral("@D06.B"), 10)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Količina"), QStringLiteral("FIF:KOLICINAPREJEM"), QStringLiteral("@n-12`3B"), 12)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Cena"), QStringLiteral("FIF:CENAPREJEM"), QStringLiteral("@N-13.`2B"), 12)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Količina"), QStringLiteral("FIF:KOLICINAIZDAJA"), QStringLiteral("@n-12`3B"), 12)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Zaloga"), QStringLiteral("FIF:ZALOGA"), QStringLiteral("@n-12`3B"), 12)
            .aligned(right, Qt::AlignCenter),
        column(QStringLiteral("Vrednost zaloge"), QStringLiteral("FIF:VREDNOSTZALOGE"), QStringLiteral("@N-15`2"), 14)
            .aligned(right, Qt::AlignCenter),
        column({}, QStringLiteral("FIF:STATUSRAZKNJIZBE"), QStringLiteral("@n1"), 2).aligned(right, Qt::AlignCenter),
    };
    // A shortfall (an issue no layer covered) in red.
    for (platform::ui::ListColumn& c : d.columns)
        c.colours = [](const Record& row) {
            // Set for the selected row as well, so a shortfall stays red under the selection bar;
            // other rows return the colours untouched.
            CellColours colours;
            if (row.integer(u"STATUSRAZKNJIZBE") == kShortfall) {
                colours.foreground = Qt::red;
                colours.selectedForeground = Qt::red;
            }
            return colours;
        };
    // Counted from 0, columns 4 and 5 are the received quantity and its price. The heading tells
    // that quantity from the issued one, which has the same caption. A column added or moved ahead
    // of them means changing these numbers.
    d.columnGroups = {{QStringLiteral("PREJEM"), 4, 2}};
    // Each print a run of its own over this card, the list usable meanwhile.
    const auto button = [&card, print](QString caption, int key,
                                       platform::report::ReportProcedure (*report)(const FifoPrint&)) {
        platform::ui::ListExtraButton b;
        b.caption = std::move(caption);
        b.key = key;
        // `print` is copied into the action, but `card` is held by reference, so the context must
        // live as long as the list and its buttons. The reports read the rows this context holds,
        // which is why the run passes in its own and not the caller's.
        b.action = [&card, print, report](platform::ui::ListController&) {
            platform::report::runReport(card, {}, report(print), {}, card.settings);
        };
        return b;
    };
    d.extraButtons = {button(QStringLiteral("Tiskaj zbirno [F5]"), Qt::Key_F5, &izpisFIFOZbirno),
                      button(QStringLiteral("Tiskaj analitično [F6]"), Qt::Key_F6, &izpisFIFOAnaliticno)};
    return d;
}

// --- the run ----------------------------------------------------------------------------

FifoPrint printOf(const QVariantMap& values)
{
    // A value missing from the map is no error here: QVariant turns it into 0 or an empty title.
    FifoPrint p;
    p.enota = std::uint16_t(values.value(fifokey::Enota).toUInt());
    p.title = values.value(fifowindowkey::NazivIzpisa).toString();
    p.from = platform::DayNumber(values.value(fifowindowkey::OdDatuma).toLongLong());
    p.to = platform::DayNumber(values.value(fifowindowkey::DoDatuma).toLongLong());
    return p;
}

// The constructor only prepares the run. startFifoCard calls start() afterwards, so the pass has
// to be set by then.
FifoRun::FifoRun(WindowContext& caller, const QVariantMap& values) : WorkRun(caller, values, kBrowseFifo)
{
    // A context of the run's own: its FifoTmp is this card's alone.
    setPass(procesFIFO());
}

void FifoRun::passEnded()
{
    // A cancelled or failed pass has no card to show, so the run finishes without opening the
    // list. After a completed one the run stays on, since the list works in its context.
    if (!completed(platform::MessageIcon::Warning)) {
        finish();
        return;
    }
    openList(browseFifoList(*work_, printOf(values_)));
}

QWidget* startIzborEnoteFIFO(WindowContext& context)
{
    // The card's run closes the window when it ends.
    return platform::report::hostOptionWindow<IzborEnoteFIFOWindow>(
        context, [](WindowContext& caller, OptionHost& host) {
            // `host` is also the connection's context object: if it is destroyed before the run
            // ends, Qt drops the connection and the captured reference is not used.
            QObject::connect(startFifoCard(caller), &FifoRun::ended, &host, [&host] { host.closeSoon(); });
        });
}

void installFifoCard()
{
    // Makes the card reachable under its procedure name; nothing else here opens the option
    // window.
    shell::installEntryProcedure(kIzborEnoteFIFO, &startIzborEnoteFIFO);
}

}  // namespace stock
