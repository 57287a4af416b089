#include "orders/orderlist.h"

#include <QHBoxLayout>
#include <QLabel>

#include "orders/orderrules.h"
#include "orders/orderselection.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "shell/documentstrip.h"

namespace orders {

using namespace platform::ui;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// A transferred order: orange text, white on orange while highlighted; the legend's box.
const QColor kTransferredText(230, 141, 94);
const QColor kLegend(244, 222, 196);
// A line taken into another document, also while highlighted.
const QColor kTakenLine(211, 233, 233);

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const WindowProcedure* installed(const QString& name)
{
    return shell::windowProcedure(name);
}

bool transferred(const Record& order)
{
    return order.text(u"STATUS").trimmed() == u"Z";
}

ListColumn col(const char* heading, const char* field, const char* picture, int width)
{
    return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(), QString::fromUtf8(picture),
                  width);
}

// The stored order, read by its key into `file`'s buffer (watched, for a write back).
Status readListedOrder(FileAccess& file, const OrderId& order)
{
    file.record().clear();
    order.setInto(file.record());
    return file.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
}

}  // namespace

OrderTotals storedOrderTotals(DataContext& data, const OrderId& order)
{
    OrderTotals t;
    FileAccess& lines = *data.file(u"ADOKPROME");
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return t;
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    Record& r = lines.record();
    r.clear();
    order.setInto(r);
    std::vector<OrderLineFigures> figures;
    if (lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            figures.push_back(OrderLineFigures::of(r));
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    if (opened)
        (void)lines.close(Report::Quiet);
    t.lines = int(figures.size());
    t.sum = listTotal(figures);
    return t;
}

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

OrderList::~OrderList()
{
    close();
}

void OrderList::declare()
{
    const bool selection = kind_ == OrderListKind::Selection;
    ListDeclaration& d = decl_;
    d.procedure = selection ? orderlist::kSelectionProcedure : orderlist::kToolbarProcedure;
    d.title = orderlist::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    const shell::DocumentContext* c = &context_;
    d.sortOrders = {
        {.key = QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
         .locator = LocatorKind::Incremental,
         .range = {[c] { return Value{c->vrstaProdaje}; }, [c] { return Value{std::int64_t{c->enota}}; },
                   [c] { return Value{c->oznakaDokumenta}; }, [c] { return Value{std::int64_t{c->vrstaPrometa}}; }}}};
    d.storeFilter = [this]() -> std::vector<std::pair<QString, Value>> {
        if (oneOrder_)
            return {{QStringLiteral("DOK:STEVILKADOKUMENTA"), std::int64_t{*oneOrder_}}};
        return {};
    };
    auto coloured = [](ListColumn c) {
        c.colours = [](const Record& order) {
            return transferred(order) ? CellColours{kTransferredText, {}, Qt::white, kTransferredText} : CellColours{};
        };
        return c;
    };
    auto sorted = [selection](ListColumn c, const char* key) {
        if (selection)
            c.sortKey = QString::fromUtf8(key);
        return c;
    };
    auto related = [this](const char* file, const char* key, const char* field, const char* from, const char* shown) {
        return [this, file, key, field, from, shown](DataContext&, const Record& order) -> Value {
            const auto r = related_.read(ctx_.data(), QString::fromUtf8(file), QString::fromUtf8(key),
                                         {{QString::fromUtf8(field), order.value(QString::fromUtf8(from))}});
            return r ? r->value(QString::fromUtf8(shown)) : Value{};
        };
    };
    d.columns = {
        sorted(coloured(col("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 8).aligned(kRight)), "DOK:ENOTASTEVILKAKLJUC"),
        sorted(coloured(col("Datum", "DOK:DATUMDOKUMENTA", "@d06.b", 10)), "DOK:DATUMKLJUC"),
        sorted(coloured(col("Dobavitelj", nullptr, "@s40", 30)
                            .relatedBy(related("SFPARTN", "SFPARTN:SIFRAKLJUC", "SIFRA", "PARTNER", "NAZIV"))),
               "DOK:PARTNERKLJUC"),
        coloured(col("Izdelal(a)", nullptr, "@s30", 20)
                     .relatedBy(related("SFPRODAJ", "SFPRODAJ:SIFRAKLJUC", "SIFRA", "REFERENT", "IME"))),
        coloured(col("Opombe dokumenta", nullptr, "@s80", 40).computedBy([](const Record& order) {
            return Value{order.text(u"OPOMBEDOKUMENTA1").left(80)};
        })),
        col("Status", "DOK:STATUS", "@s1", 6),
    };
    d.buttons.select = QString();  // never opened to pick an order
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QStringLiteral("ZAPRI");
    d.buttons.insertAllowed = [](const ListController&) { return installed(orderlist::kHeaderForm) != nullptr; };
    d.buttons.changeAllowed = [](const Record&) { return installed(orderlist::kHeaderForm) != nullptr; };
    d.buttons.deleteAllowed = [](const Record&) { return installed(orderlist::kHeaderForm) != nullptr; };
    d.primesInsert = false;  // the form numbers and adds the new order itself
    d.form = [this](WindowContext&, Request request, Continuation done) {
        runForm(orderlist::kHeaderForm, request, false, std::move(done));
    };
    auto needs = [](const QString& procedure) {
        return [procedure](const ListController& list) { return list.highlighted() >= 0 && installed(procedure); };
    };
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
         .key = Qt::Key_F8},
        {.caption = QStringLiteral("&VPOGLED"),
         .enabled = needs(orderlist::kHeaderForm),
         .action = [this](ListController&) { view(); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")},
    };
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration OrderList::declareLines()
{
    ListDeclaration d;
    d.procedure = decl_.procedure;
    d.file = QStringLiteral("DOKPROME");
    d.listControl = 2;
    d.keepsPosition = false;
    d.embedded = true;
    d.sortOrders = {{.key = QStringLiteral("DOKPROME:ENOTASTEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .rangeFrom = {QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:ENOTA"),
                                   QStringLiteral("DOK:OZNAKADOKUMENTA"), QStringLiteral("DOK:VRSTAPROMETA"),
                                   QStringLiteral("DOK:STEVILKADOKUMENTA")}}};
    auto product = [this](const Record& line) {
        return related_.read(ctx_.data(), QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                             {{QStringLiteral("EAN"), line.value(u"EAN")}});
    };
    const bool selection = kind_ == OrderListKind::Selection;
    d.columns = {
        col("Post.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 5).aligned(kRight),
        col("Naziv izdelka", "DOKPROME:NAZIV", "@s60", selection ? 40 : 38),
        col("Koda izdelka", "DOKPROME:EAN", "@S13B", 13),
        col("Kataloška ozn.", nullptr, "@s30", selection ? 14 : 16)
            .relatedBy([product](DataContext&, const Record& line) {
                const auto p = product(line);
                return p ? p->value(u"KATALOG") : Value{};
            }),
        col("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 11).aligned(kRight),
        col("EM", nullptr, "@s20", selection ? 6 : 8).relatedBy([this, product](DataContext&, const Record& line) {
            const auto p = product(line);
            if (!p)
                return Value{};
            const auto unit = related_.read(ctx_.data(), QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                            {{QStringLiteral("SIFRAEM"), p->value(u"MERSKAENOTA")}});
            return unit ? unit->value(u"NAZIVEM") : Value{};
        }),
        col("Nabavna cena", "DOKPROME:NABAVNACENA", "@n-15`4", 14).aligned(kRight),
        col("Popust", "DOKPROME:POPUSTIRABATI", "@n-8`2~ %~", 9).aligned(kRight),
        col("DDV", nullptr, "@n8`2~ %~", 8).aligned(kRight).relatedBy([this](DataContext&, const Record& line) {
            const auto rate = related_.read(ctx_.data(), QStringLiteral("SFDDV"), QStringLiteral("SFDDV:SIFRADDVKLJUC"),
                                            {{QStringLiteral("SIFRADDV"), line.value(u"SIFRADDV")}});
            return rate ? rate->value(u"STOPNJADDV") : Value{};
        }),
    };
    for (ListColumn& c : d.columns)
        c.colours = [](const Record& line) {
            return line.integer(u"PRENOSNADRUGDOKUMENT") == 1 ? CellColours{{}, kTakenLine, Qt::black, kTakenLine}
                                                              : CellColours{};
        };
    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QString();
    d.buttons.insertAllowed = [this](const ListController&) {
        return installed(orderlist::kLineForm) && highlightedOrder();
    };
    d.buttons.changeAllowed = [](const Record&) { return installed(orderlist::kLineForm) != nullptr; };
    d.buttons.deleteAllowed = [](const Record&) { return installed(orderlist::kLineForm) != nullptr; };
    d.primesInsert = false;  // the form numbers and adds the new line itself
    d.form = [this](WindowContext&, Request request, Continuation done) {
        runForm(orderlist::kLineForm, request, true, std::move(done));
    };
    d.extraButtons = {
        {.caption = QStringLiteral("KARTICA izdelka   [F9]"),
         .enabled =
             [](const ListController& list) { return list.highlighted() >= 0 && installed(orderlist::kStockCard); },
         .action = [this](ListController&) { stockCard(); },
         .key = Qt::Key_F9,
         .tip = QStringLiteral("Kartica označenega izdelka")}};
    // Under the lines: the legend, the count and "Skupaj :".
    d.panel.make = [](ListController&) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        auto* legend = new QLabel(orderlist::kLegend, widget);
        legend->setAutoFillBackground(true);
        QPalette palette = legend->palette();
        palette.setColor(QPalette::Window, kLegend);
        legend->setPalette(palette);
        legend->setFrameShape(QFrame::Box);
        row->addWidget(legend);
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
    d.panel.refresh = [this, count = Picture::parse(QStringLiteral("@n_6b")),
                       money = Picture::parse(QStringLiteral("@n-15`2"))](QWidget* widget, ListController&) {
        const OrderTotals& t = totals();
        showDisplayTexts(widget, {{QStringLiteral("postavk"), count.format(static_cast<long long>(t.lines)).trimmed()},
                                  {QStringLiteral("skupaj"), money.format(t.sum).trimmed()}});
    };
    return d;
}

bool OrderList::open()
{
    if (orders_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = kOrderMark;
    strip_ = codelists::DocumentStripTexts::read(ctx_.data(), context_, context_.enota);
    oneOrder_ = shell::oneDocumentOf(ctx_.values);
    declare();
    if (!orders_.open(decl_))
        return false;
    orders_->end();
    return true;
}

void OrderList::close()
{
    orders_.close();
}

std::optional<OrderId> OrderList::highlightedOrder() const
{
    if (!orders_ || orders_->highlighted() < 0)
        return std::nullopt;
    return OrderId::of(orders_->rowRecord(orders_->highlighted()));
}

const OrderTotals& OrderList::totals()
{
    return totals_.of(highlightedOrder(), [this](const OrderId& id) { return storedOrderTotals(ctx_.data(), id); });
}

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
        ListController& l = *orders_->children().front();
        if (l.highlighted() >= 0)
            c.postavka = static_cast<std::uint16_t>(l.rowRecord(l.highlighted()).integer(u"POSTAVKADOKUMENTA"));
    }
    return c;
}

void OrderList::runForm(const QString& procedure, Request request, bool line, Continuation done)
{
    const WindowProcedure* form = installed(procedure);
    std::optional<OrderCall> handed;
    if (form) {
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
    std::weak_ptr<int> alive = life_;
    (*form)(ctx_, request, [this, alive, line, done = std::move(done)](Response r) {
        if (!alive.expired()) {
            OrderCall::forget(ctx_.values);
            totals_.forget();
            related_.forget();
        }
        if (done)
            done(r);  // the list that called reads itself again
        if (!alive.expired() && !line)
            readAgain();
    });
}

void OrderList::view(Continuation done)
{
    runForm(orderlist::kHeaderForm, Request::View, false, std::move(done));
}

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
    (*window)(ctx_, Request::None, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired()) {
            OrderCall::forget(ctx_.values);
            ctx_.values.remove(callkey::kODEAN);
            if (orders_.idle()) {
                related_.forget();
                orders_->refresh();
                readAgain();
            }
        }
        if (done)
            done(r);
    });
}

void OrderList::stockCard(Continuation done)
{
    ListController& l = lines();
    if (l.highlighted() < 0 || !installed(orderlist::kStockCard)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    ctx_.values.insert(callkey::kODEAN, platform::clipped(l.rowRecord(l.highlighted()).text(u"EAN")));
    handOver(orderlist::kStockCard, true, std::move(done));
}

bool OrderList::markTransferredByHand()
{
    const auto id = highlightedOrder();
    if (!id)
        return false;
    FileAccess& file = *ctx_.data().file(u"ADOKUMENT");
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
    } else if (platform::askYesNo(orderlist::kInfoTitle, orderlist::kMarkQuestion, {}, 1, ctx_.window)) {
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
    if (orders_.idle()) {
        related_.forget();
        orders_->refresh();
    }
    return marked;
}

void OrderList::transfer(Continuation done)
{
    const auto id = highlightedOrder();
    if (id) {
        // The status as stored now, not as the row was last read.
        FileAccess& file = *ctx_.data().file(u"ADOKUMENT");
        const bool opened = !file.isOpen();
        bool isTransferred = false;
        if (!opened || file.open(Report::Quiet) == Status::Ok) {
            isTransferred = readListedOrder(file, *id) == Status::Ok && transferred(file.record());
            if (opened)
                (void)file.close(Report::Quiet);
        }
        if (isTransferred) {
            (void)platform::showMessage(orderlist::kTransferredTitle, orderlist::kTransferredText,
                                        platform::MessageIcon::Exclamation, {}, 1, ctx_.window);
            if (done)
                done(Response::Cancelled);
            return;
        }
    }
    handOver(orderlist::kTransfer, false, std::move(done));
}

void OrderList::readAgain()
{
    if (!orders_.idle())
        return;
    totals_.forget();
    for (auto& child : orders_->children())
        child->refresh();
}

// --- the window -----------------------------------------------------------------------------------

OrderListView::OrderListView(WindowContext& context, OrderListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<OrderList>(context, kind)))
{
    OrderList& l = *list_;
    build({
        .title = orderlist::kTitle,
        .open = [&l] { return l.open(); },
        .list = [&l]() -> ListController& { return l.orders(); },
        .strip =
            [&l] {
                auto strip = shell::documentStrip(l, {.typePrompt = QStringLiteral("Vrsta skladišča:"),
                                                      .kindPrompt = QStringLiteral("Vrsta prometa:")});
                strip.push_back(
                    {.prompt = QStringLiteral("Naziv dokumenta:"), .characters = 16, .field = {.text = l.kindTitle()}});
                return strip;
            },
        .close = [&l] { l.close(); },
    });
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

void installOrderLists()
{
    kLists.install(OrderSelection::kProcedure, &startIzborDokumSkladiscaNarocila);
}

}  // namespace orders
