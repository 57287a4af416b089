/*
 * Shows the stored orders in a list with the highlighted order's lines below it, and starts by
 * name the forms and windows that work on them. open() takes the context from the window's values,
 * builds the declaration from it and then opens the list; the buttons declared there lead to
 * runForm(), handOver() or the marking by hand. Those two put the order into the shared
 * ctx_.values, start the window and take the order out again when it answers. Totals and related
 * names are kept between reads, so they are forgotten once such a window returns. Marking and the
 * transfer check read the stored order afresh.
 */
#include "orders/orderlist.h"

#include <QHBoxLayout>
#include <QLabel>

#include "orders/orderrules.h"
#include "orders/orderselection.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "shell/documentstrip.h"
#include "stock/stockcard.h"

namespace orders {

using namespace platform::data;
using namespace platform::ui;
using platform::Picture;

namespace {

// A transferred order: orange text, white on orange while highlighted; the legend's box.
const QColor kTransferredText(230, 141, 94);
const QColor kLegend(244, 222, 196);
// A line taken into another document, also while highlighted.
const QColor kTakenLine(211, 233, 233);

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Null while no window is registered under the name: buttons then stay disabled, and runForm() and
// handOver() answer Cancelled.
const WindowProcedure* installed(const QString& name)
{
    return shell::windowProcedure(name);
}

// Trimmed before the comparison, so a blank-padded "Z " counts as "Z"; a small "z" does not.
bool transferred(const Record& order)
{
    return order.text(u"STATUS").trimmed() == u"Z";
}

using shell::charColumn;

// The stored order, read by its key into `file`'s buffer (watched, for a write back).
Status readListedOrder(FileAccess& file, const OrderId& order)
{
    // Cleared first, so no field of an earlier record is left beside the key.
    file.record().clear();
    order.setInto(file.record());
    // Quiet, because the callers decide what to tell the user about a failure.
    return file.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
}

}  // namespace

// Counts and sums the order's lines from the file, not from the rows on screen. Without lines, or
// when the file cannot be opened, the default totals or the sum of an empty set come back and
// nothing is reported.
OrderTotals storedOrderTotals(DataContext& data, const OrderId& order)
{
    OrderTotals t;
    FileAccess& lines = *data.file(u"ADOKPROME");
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return t;
    // The file object is shared through the data context. Buffer and position are saved before
    // clear() and put back after the loop, so another reader of the lines can go on where it was.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    Record& r = lines.record();
    r.clear();
    order.setInto(r);
    std::vector<OrderLineFigures> figures;
    // The range fixes the first five key fields, as many as the order's id has, and leaves the
    // line number free, so the loop walks the lines of this one order.
    if (lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            figures.push_back(OrderLineFigures::of(r));
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    if (opened)
        (void)lines.close(Report::Quiet);
    t.lines = int(figures.size());
    // listTotal() gets the lines together, not one by one, which is why the loop collects them
    // first.
    t.sum = listTotal(figures);
    return t;
}

// Nothing is opened and no context is read here; open() does both, so values put into the context
// until then still count.
OrderList::OrderList(WindowContext& context, OrderListKind kind)
    : ctx_(context),
      kind_(kind),
      // Kept open besides the orders: the suppliers, the authors, the lines' products,
      // units and VAT rates, the warehouses and kinds.
      orders_(context,
              {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("ARTIKLI"), QStringLiteral("SFEM"),
               QStringLiteral("SFDDV"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM")})
{
}

// Continuations of windows still open hold life_ weakly, so after the destruction they pass the
// answer on without touching the list.
OrderList::~OrderList()
{
    close();
}

// To be called after context_ and oneOrder_ are set. The sort order gets the address of context_
// and the lambdas hold this, so the declaration must not outlive this object.
void OrderList::declare()
{
    // Within this method the two kinds differ in the procedure name and in what the sort helpers
    // are told; columns and buttons are the same.
    const bool selection = kind_ == OrderListKind::Selection;
    ListDeclaration& d = decl_;
    d.procedure = selection ? orderlist::kSelectionProcedure : orderlist::kToolbarProcedure;
    d.title = orderlist::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    d.sortOrders = {shell::documentGroupOrder(&context_)};
    // Evaluated when the list asks for its filter, with oneOrder_ as it stands then.
    d.storeFilter = [this] { return shell::oneDocumentFilter(oneOrder_); };
    auto coloured = [](ListColumn c) {
        c.colours = [](const Record& order) {
            // The four colours are text and background, then the same pair for the highlighted
            // row; {} sets no colour of its own.
            return transferred(order) ? CellColours{kTransferredText, {}, Qt::white, kTransferredText} : CellColours{};
        };
        return c;
    };
    // Columns backed by a key of the file sort by that key; the note and the status, which are
    // given none, sort by their value.
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    auto byValue = [selection](ListColumn c) { return shell::sortedByValue(std::move(c), selection); };
    // clang-format off
    d.columns = {
        sorted(coloured(charColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 8).aligned(kRight)), "DOK:ENOTASTEVILKAKLJUC"),
        sorted(coloured(charColumn("Datum", "DOK:DATUMDOKUMENTA", "@d06.b", 10)), "DOK:DATUMKLJUC"),
        coloured(charColumn("Dobavitelj", nullptr, "@s40", 30).relatedBy(shell::partnerName(related_)).sortedByRelated(shell::partnerNameOrder("DOK"), selection)),
        coloured(charColumn("Izdelal(a)", nullptr, "@s30", 20).relatedBy(shell::authorName(related_)).sortedByRelated(shell::authorNameOrder("DOK"), selection)),
        byValue(coloured(charColumn("Opombe dokumenta", "DOK:OPOMBEDOKUMENTA1", "@s80", 40).computedBy([](const Record& order) {
            // Cut to the 80 characters that the picture @s80 shows.
            return Value{order.text(u"OPOMBEDOKUMENTA1").left(80)};
        }))),
        byValue(charColumn("Status", "DOK:STATUS", "@s1", 6)),
    };
    // clang-format on
    // Never opened to pick an order.
    shell::setFormButtons(d, {}, [] { return orderlist::kHeaderForm; });
    d.primesInsert = false;  // the form numbers and adds the new order itself
    d.form = [this](WindowContext&, Request request, Continuation done) {
        runForm(orderlist::kHeaderForm, request, false, std::move(done));
    };
    // Builds the condition for buttons that start another window: a row must be highlighted and
    // the window registered. The name is captured by value, since the condition is asked long
    // after declare() has returned.
    auto needs = [](const QString& procedure) {
        return [procedure](const ListController& list) { return list.highlighted() >= 0 && installed(procedure); };
    };
    // Marking by hand starts no other window, so its button asks for a highlighted row alone.
    d.extraButtons = {
        {.caption = orderlist::kManualButton,
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController&) { (void)markTransferredByHand(); },
         .tip = QStringLiteral("Ročna označitev naročila\nza 'preneseno' v prevzem.")},
        {.caption = QStringLiteral("TERMINAL   [F10]"),
         .enabled = needs(orderlist::kTerminal),
         .action = [this](ListController&) { handOver(orderlist::kTerminal, false); },
         .key = Qt::Key_F10,
         .tip = QStringLiteral("Uvoz zajetih podatkov naročila - seznam artiklov\niz ročnega terminala")},
        {.caption = QStringLiteral(" &Tiskanje   [F5]"),
         .enabled = needs(orderlist::kPrint),
         .action = [this](ListController&) { handOver(orderlist::kPrint, false); },
         .key = Qt::Key_F5,
         .tip = QStringLiteral("Izpis prevzemnega lista")},
        {.caption = orderlist::kTransferButton,
         .enabled = needs(orderlist::kTransfer),
         .action = [this](ListController&) { transfer(); },
         .key = Qt::Key_F8,
         // A wholly transferred order is told as the button receives the focus.
         .check = [this](ListController&) { return refusesTransfer() ? ButtonCheck::Refused : ButtonCheck::Passes; }},
        {.caption = QStringLiteral("&VPOGLED"),
         .enabled = needs(orderlist::kHeaderForm),
         .action = [this](ListController&) { view(); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")},
    };
    d.children = {declareLines()};
    d.childrenBelow = true;
}

// Reads decl_.procedure, so declare() has to set the name before it calls this.
ListDeclaration OrderList::declareLines()
{
    ListDeclaration d = shell::documentLinesList(decl_.procedure);
    // The kinds differ in three column widths: name, catalogue mark and unit take 40, 14 and 6
    // characters in the selection, 38, 16 and 8 in the other list.
    const bool selection = kind_ == OrderListKind::Selection;
    // clang-format off
    d.columns = {
        charColumn("Post.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 5).aligned(kRight),
        charColumn("Naziv izdelka", "DOKPROME:NAZIV", "@s60", selection ? 40 : 38),
        charColumn("Koda izdelka", "DOKPROME:EAN", "@S13B", 13),
        charColumn("Kataloška ozn.", nullptr, "@s30", selection ? 14 : 16).relatedBy(shell::productField(related_, "KATALOG")),
        charColumn("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 11).aligned(kRight),
        charColumn("EM", nullptr, "@s20", selection ? 6 : 8).relatedBy(shell::productUnitName(related_)),
        charColumn("Nabavna cena", "DOKPROME:NABAVNACENA", "@n-15`4", 14).aligned(kRight),
        charColumn("Popust", "DOKPROME:POPUSTIRABATI", "@n-8`2~ %~", 9).aligned(kRight),
        charColumn("DDV", nullptr, "@n8`2~ %~", 8).aligned(kRight).relatedBy(shell::vatRate(related_)),
    };
    // clang-format on
    for (ListColumn& c : d.columns)
        c.colours = [](const Record& line) {
            // The light background stays while the line is highlighted, so the highlighted text is
            // set to black to remain readable on it.
            return line.integer(u"PRENOSNADRUGDOKUMENT") == 1 ? CellColours{{}, kTakenLine, Qt::black, kTakenLine}
                                                              : CellColours{};
        };
    // The last condition ties the line buttons to the upper list: without a highlighted order
    // there is nothing a line could belong to.
    shell::setLineFormButtons(
        d, {.close = QString()}, [] { return orderlist::kLineForm; },
        [this] { return highlightedOrder().has_value(); });
    d.primesInsert = false;  // the form numbers and adds the new line itself
    d.form = [this](WindowContext&, Request request, Continuation done) {
        runForm(orderlist::kLineForm, request, true, std::move(done));
    };
    d.extraButtons = {{.caption = QStringLiteral("KARTICA izdelka   [F9]"),
                       .enabled =
                           [](const ListController& list) {
                               return list.highlighted() >= 0 && installed(stock::kBrowseKarticaArtikla);
                           },
                       .action = [this](ListController&) { stockCard(); },
                       .key = Qt::Key_F9,
                       .tip = QStringLiteral("Kartica označenega izdelka")}};
    // Under the lines: the legend, the count and "Skupaj :".
    d.panel.make = [](ListController&) {
        // Created without a parent and handed to the caller; layout, legend and display fields
        // hang on it and go with it.
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        auto* legend = new QLabel(orderlist::kLegend, widget);
        // A label does not paint its own background by default; without this the palette colour
        // set below would not show.
        legend->setAutoFillBackground(true);
        QPalette palette = legend->palette();
        palette.setColor(QPalette::Window, kLegend);
        legend->setPalette(palette);
        legend->setFrameShape(QFrame::Box);
        row->addWidget(legend);
        // The names "postavk" and "skupaj" are the keys by which refresh fills the fields; change
        // them in both places.
        addDisplayRow(widget, *row,
                      {{.characters = 6,
                        .field = {.name = QStringLiteral("postavk"),
                                  .tip = QStringLiteral("Število postavk dokumenta"),
                                  .align = DisplayAlign::Right},
                        .place = RowPlace::Right},
                       {.prompt = QStringLiteral("Skupaj :"),
                        .characters = 15,
                        .field = {.name = QStringLiteral("skupaj"),
                                  .tip = QStringLiteral("Seštevek prav vsega (z DDV)"),
                                  .align = DisplayAlign::Right}}});
        return widget;
    };
    // The pictures are parsed once, when the declaration is built, and kept in the lambda for
    // later refreshes.
    d.panel.refresh = [this, count = Picture::parse(QStringLiteral("@n_6b")),
                       money = Picture::parse(QStringLiteral("@n-15`2"))](QWidget* widget, ListController&) {
        // The reference points into the kept totals, so it is used at once and not held past a
        // forget().
        const OrderTotals& t = totals();
        showDisplayTexts(widget, {{QStringLiteral("postavk"), count.format(static_cast<long long>(t.lines)).trimmed()},
                                  {QStringLiteral("skupaj"), money.format(t.sum).trimmed()}});
    };
    return d;
}

// Answers false and changes nothing when the list is already open. The order matters: the strip
// and the declaration both depend on context_.
bool OrderList::open()
{
    if (orders_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    // Set before the strip is read, so strip, filter order and new orders see the same mark when
    // the caller gave none.
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = kOrderMark;
    strip_ = codelists::DocumentStripTexts::read(ctx_.data(), context_, context_.enota);
    oneOrder_ = shell::oneDocumentOf(ctx_.values);
    declare();
    return orders_.openAtEnd(decl_);
}

void OrderList::close()
{
    orders_.close();
}

// Empty while the list is closed or has no highlighted row; the other methods rely on this instead
// of testing the list themselves.
std::optional<OrderId> OrderList::highlightedOrder() const
{
    if (!orders_ || orders_->highlighted() < 0)
        return std::nullopt;
    return OrderId::of(orders_->rowRecord(orders_->highlighted()));
}

// The panel asks at each refresh; the lines are read again when totals_ holds nothing for this
// order, as after forget().
const OrderTotals& OrderList::totals()
{
    return totals_.of(highlightedOrder(), [this](const OrderId& id) { return storedOrderTotals(ctx_.data(), id); });
}

// Builds the values handed to another window, from the rows as shown. Empty without a highlighted
// order.
std::optional<OrderCall> OrderList::call(bool withLine) const
{
    const auto id = highlightedOrder();
    if (!id)
        return std::nullopt;
    OrderCall c;
    c.order = *id;
    c.context = context_;
    c.datum = platform::DayNumber(orders_->rowRecord(orders_->highlighted()).integer(u"DATUMDOKUMENTA"));
    if (withLine) {
        // The lines are the one child list declared, hence front().
        ListController& l = *orders_->children().front();
        // With no line highlighted postavka keeps its default, and the call still goes out with
        // the order alone.
        if (l.highlighted() >= 0)
            c.postavka = static_cast<std::uint16_t>(l.rowRecord(l.highlighted()).integer(u"POSTAVKADOKUMENTA"));
    }
    return c;
}

// Runs the order's or the line's form for the list that asked. done is answered on each path, also
// when nothing could be started, so the calling list is not left waiting.
void OrderList::runForm(const QString& procedure, Request request, bool line, Continuation done)
{
    const WindowProcedure* form = installed(procedure);
    std::optional<OrderCall> handed;
    if (form) {
        // A new order has no number yet, so its id is built from the context with number 0. No row
        // is needed, which lets the first order be added to an empty list.
        if (!line && request == Request::Insert) {
            handed = OrderCall{
                {context_.vrstaProdaje, context_.enota, context_.oznakaDokumenta, context_.vrstaPrometa, 0}, context_};
        } else {
            handed = call(line && request != Request::Insert);
        }
    }
    if (!handed) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    handed->copyInto(ctx_.values);
    // The list may be destroyed while the form is open; the weak pointer tells the continuation so
    // before it touches a member.
    std::weak_ptr<int> alive = life_;
    (*form)(ctx_, request, [this, alive, line, done = std::move(done)](Response r) {
        if (!alive.expired()) {
            OrderCall::forget(ctx_.values);
            // Forgotten before done() is called, because the list reads itself again there and
            // would otherwise show old totals and names.
            totals_.forget();
            related_.forget();
        }
        if (done)
            done(r);  // the list that called reads itself again
        // Tested a second time, since done() may have destroyed the list. After a line's form the
        // line list has already read itself; after an order's form the lines below still have to
        // be read.
        if (!alive.expired() && !line)
            readAgain();
    });
}

void OrderList::view(Continuation done)
{
    runForm(orderlist::kHeaderForm, Request::View, false, std::move(done));
}

// Starts a window that is not a form of the list. No list reads itself again in done() here, so
// the continuation refreshes the orders and then their lines.
void OrderList::handOver(const QString& procedure, bool withLine, Continuation done)
{
    const WindowProcedure* window = installed(procedure);
    const auto handed = window ? call(withLine) : std::nullopt;
    if (!handed) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    handed->copyInto(ctx_.values);
    std::weak_ptr<int> alive = life_;
    (*window)(ctx_, Request::None, [this, alive, procedure, done = std::move(done)](Response r) {
        if (!alive.expired()) {
            OrderCall::forget(ctx_.values);
            // Put there by stockCard(); for the other windows the key is absent and the removal
            // does nothing.
            ctx_.values.remove(callkey::kODEAN);
            if (orders_.idle()) {
                // Names first, then the orders, then the lines: the refresh needs fresh names, and
                // the lines belong to the order highlighted after it.
                related_.forget();
                orders_->refresh();
                readAgain();
            }
            // The focus back: the stock card's to the line list, the terminal import's and
            // the transfer's to the document list; the print leaves it.
            if (procedure == stock::kBrowseKarticaArtikla)
                platform::ui::focusRows(lines());
            else if (procedure != orderlist::kPrint)
                platform::ui::focusRows(*orders_);
        }
        if (done)
            done(r);
    });
}

void OrderList::stockCard(Continuation done)
{
    ListController& l = lines();
    // Tested before the product code is inserted, because handOver() removes the code in its
    // continuation and not when it refuses.
    if (l.highlighted() < 0 || !installed(stock::kBrowseKarticaArtikla)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    ctx_.values.insert(callkey::kODEAN, platform::clipped(l.rowRecord(l.highlighted()).text(u"EAN")));
    handOver(stock::kBrowseKarticaArtikla, true, std::move(done));
}

// True when the "Z" has been stored. A failed read, an order already transferred, the answer "No"
// and a refused write all give false.
bool OrderList::markTransferredByHand()
{
    const auto id = highlightedOrder();
    if (!id)
        return false;
    FileAccess& file = *ctx_.data().file(u"ADOKUMENT");
    // Closed again at the end if it was opened here; a file found open is left open for its other
    // users.
    const bool opened = !file.isOpen();
    if (opened && file.open(Report::Show) != Status::Ok)
        return false;
    bool marked = false;
    // Read again: the row shown may be older than the stored order.
    if (readListedOrder(file, *id) != Status::Ok) {
        (void)platform::showMessage(orderlist::kMarkFailedTitle,
                                    orderlist::kMarkFailed + delivery::fileErrorCodeAndText(file.lastError()),
                                    platform::MessageIcon::Exclamation, {}, 1, ctx_.window);
    } else if (transferred(file.record())) {
        (void)platform::showMessage(orderlist::kInfoTitle, orderlist::kAlreadyTransferred,
                                    platform::MessageIcon::Information, {}, 1, ctx_.window);
    } else if (!platform::askYesNo(orderlist::kInfoTitle, orderlist::kMarkQuestion, {}, 1, ctx_.window)) {
        platform::ui::focusRows(*orders_);  // "No": back to the document list
    } else {
        // The status alone changes in the record just read, so the other fields go back as stored.
        // The read came before the question, so a change made while the user was deciding is
        // noticed too.
        file.record().setText(u"STATUS", QStringLiteral("Z"));
        // Written back with the version read: a change by another station meanwhile is
        // refused with the data layer's message.
        if (file.update(platform::data::OnChanged::KeepBuffer, Report::Show) == Status::Ok)
            marked = true;
        else if (file.lastError().code != 0)
            (void)platform::showMessage(orderlist::kMarkFailedTitle,
                                        orderlist::kMarkFailed + delivery::fileErrorCodeAndText(file.lastError()),
                                        platform::MessageIcon::Exclamation, {}, 1, ctx_.window);
    }
    if (opened)
        (void)file.close(Report::Quiet);
    // Done after a refusal or failure as well, so the row shows the order as it is stored now.
    if (orders_.idle()) {
        related_.forget();
        orders_->refresh();
    }
    return marked;
}

// True, after a message, when the order is already transferred. An order that cannot be opened or
// read gives false without a message.
bool OrderList::refusesTransfer()
{
    const auto id = highlightedOrder();
    if (!id)
        return false;
    // The status as stored now, not as the row was last read.
    FileAccess& file = *ctx_.data().file(u"ADOKUMENT");
    const bool opened = !file.isOpen();
    bool isTransferred = false;
    if (!opened || file.open(Report::Quiet) == Status::Ok) {
        // The status is looked at after a successful read; otherwise the buffer would hold just
        // the key.
        isTransferred = readListedOrder(file, *id) == Status::Ok && transferred(file.record());
        // Closed before the message, so the file is not held open while the user reads it.
        if (opened)
            (void)file.close(Report::Quiet);
    }
    if (isTransferred)
        (void)platform::showMessage(orderlist::kTransferredTitle, orderlist::kTransferredText,
                                    platform::MessageIcon::Exclamation, {}, 1, ctx_.window);
    return isTransferred;
}

void OrderList::transfer(Continuation done)
{
    // Asked again although the button's check asks as it gets the focus: another station may have
    // transferred the order since.
    if (refusesTransfer()) {
        platform::ui::focusRows(*orders_);
        if (done)
            done(Response::Cancelled);
        return;
    }
    handOver(orderlist::kTransfer, false, std::move(done));
}

// Reads the lines under the highlighted order again. The totals are dropped along with it, so the
// panel counts and sums the lines anew.
void OrderList::readAgain()
{
    orders_.readChildrenAgain([this] { totals_.forget(); });
}

// --- the window -----------------------------------------------------------------------------------

shell::DocumentListWindow OrderList::listWindow() const
{
    return {.title = orderlist::kTitle,
            .strip = shell::wordedStrip(24, 20),
            .namePrompt = QStringLiteral("Naziv dokumenta:"),
            .nameWidth = 16};
}

namespace {

// BrowseDOKUMENTNarocilo is started by name on one order too.
const shell::TwinListWindows<OrderListView, OrderListKind> kLists{
    orderlist::kSelectionProcedure, OrderListKind::Selection, orderlist::kToolbarProcedure, OrderListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTNarocilo(const QVariantMap& values)
{
    return kLists.start(values);
}

// The two list names go in with their kinds from kLists, and the order selection is registered in
// the same call under its own name.
void installOrderLists()
{
    kLists.install(OrderSelection::kProcedure, &startIzborDokumSkladiscaNarocila);
}

}  // namespace orders
