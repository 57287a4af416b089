#include "purchasing/receiptlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "codelists/warehouses.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptdiscount.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptrecords.h"
#include "purchasing/receiptselection.h"
#include "shell/discountchoice.h"
#include "shell/documentselection.h"
#include "shell/frameicons.h"
#include "shell/documentstrip.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Decimal;
using platform::Picture;

namespace {

// The lists' widths are in the old window units; the engine counts characters.
int characters(int units)
{
    return std::max(1, (units + 3) / 4);
}

const WindowProcedure* installed(const QString& name)
{
    return shell::windowProcedure(name);
}

QString listDayText(platform::DayNumber day)
{
    return Picture::parse(u"@d6.").format(qlonglong{day});
}

// Line colours by the sign of the quantity, as each list has them.
struct LineColours {
    QColor negative, negativeSelected, negativeSelectedText, zero, otherSelected;
};
LineColours lineColours(ReceiptListKind kind)
{
    if (kind == ReceiptListKind::Selection)
        return {QColor(244, 237, 230), QColor(227, 180, 140), QColor(Qt::black), QColor(220, 238, 215), QColor()};
    return {QColor(244, 202, 176), QColor(220, 69, 37), QColor(), QColor(220, 238, 215), QColor(191, 215, 179)};
}

}  // namespace

struct ReceiptList::Related : shell::RelatedRecords {};

ReceiptList::ReceiptList(WindowContext& context, ReceiptListKind kind)
    : ctx_(context),
      kind_(kind),
      receipts_(context, {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("ARTIKLI"),
                          QStringLiteral("SFEM"), QStringLiteral("SFDDV"), QStringLiteral("SFENOTE"),
                          QStringLiteral("SFVRPROM"), QStringLiteral("ADOKUMENT"), QStringLiteral("ADOKPROME")}),
      related_(std::make_unique<Related>())
{
}

ReceiptList::~ReceiptList()
{
    close();
}

// --- the declarations ---------------------------------------------------------------------------

ListExtraButton ReceiptList::handOver(QString caption, QString procedure, QString tip, int key,
                                      std::function<bool(ListController&)> prepare)
{
    ListExtraButton b;
    b.caption = std::move(caption);
    b.tip = std::move(tip);
    b.key = key;
    b.enabled = [procedure](const ListController& list) { return list.highlighted() >= 0 && installed(procedure); };
    b.action = [this, procedure, prepare = std::move(prepare)](ListController& list) {
        const WindowProcedure* call = installed(procedure);
        if (!call || list.highlighted() < 0 || (prepare && !prepare(list)))
            return;
        std::weak_ptr<int> alive = list.lifetime();
        (*call)(list.context(), Request::None, [this, &list, alive](Response) {
            if (alive.expired() || list.isClosed())
                return;
            related_->forget();
            amountsOf_.reset();
            list.refresh();
        });
    };
    return b;
}

void ReceiptList::declare()
{
    const bool selection = kind_ == ReceiptListKind::Selection;
    ListDeclaration& d = decl_;
    d.procedure = selection ? receiptlist::kSelectionProcedure : receiptlist::kToolbarProcedure;
    d.title = receiptlist::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    const shell::DocumentContext* c = &context_;
    d.sortOrders = {
        {.key = QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
         .locator = LocatorKind::Incremental,
         .range = {[c] { return Value{c->vrstaProdaje}; }, [c] { return Value{std::int64_t{c->enota}}; },
                   [c] { return Value{c->oznakaDokumenta}; }, [c] { return Value{std::int64_t{c->vrstaPrometa}}; }}}};
    d.storeFilter = [this]() -> std::vector<std::pair<QString, Value>> {
        std::vector<std::pair<QString, Value>> f{
            {QStringLiteral("DOK:VRSTAPRODAJE"), Value{context_.vrstaProdaje}},
            {QStringLiteral("DOK:ENOTA"), Value{std::int64_t{context_.enota}}},
            {QStringLiteral("DOK:OZNAKADOKUMENTA"), Value{context_.oznakaDokumenta}},
            {QStringLiteral("DOK:VRSTAPROMETA"), Value{std::int64_t{context_.vrstaPrometa}}}};
        if (oneReceipt_)
            f.emplace_back(QStringLiteral("DOK:STEVILKADOKUMENTA"), std::int64_t{*oneReceipt_});
        return f;
    };
    if (!selection)
        d.selectedColour = QColor(97, 121, 235);

    auto partnerName = [this](DataContext& data, const Record& r) -> Value {
        const auto partner = related_->read(data, QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                                            {{QStringLiteral("SIFRA"), r.value(u"PARTNER")}});
        return partner ? partner->value(u"NAZIV") : Value{};
    };
    auto representative = [this](DataContext& data, const Record& r) -> Value {
        const auto rep = related_->read(data, QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                                        {{QStringLiteral("SIFRA"), r.value(u"REFERENT")}});
        return rep ? rep->value(u"IME") : Value{};
    };
    auto col = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(),
                      QString::fromUtf8(picture), characters(width));
    };
    // The menu's list shows dates as its columns' pictures say, the toolbar's in full.
    const char* date = selection ? "@d05.B" : "@d06.B";
    auto sorted = [selection](ListColumn c, const char* key) {
        if (selection)
            c.sortKey = QString::fromUtf8(key);
        return c;
    };
    auto byValue = [selection](ListColumn c) {
        c.sortsByValue = selection;
        return c;
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(
        sorted(col("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight), "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(col("Datum", "DOK:DATUMDOKUMENTA", date, 45), "DOK:DATUMKLJUC"));
    if (selection)
        cols.push_back(col("Status", "DOK:STATUS", "@s1", 20));
    cols.push_back(
        col(selection ? "Dobavitelj / skladišče" : "Dobavitelj", nullptr, "@s40", 160).relatedBy(partnerName));
    cols.push_back(col(selection ? "Oznaka dok." : "Oznaka dobavn.", "DOK:STEVILKADOBAVNICE", "@s20", 70));
    cols.push_back(byValue(col("Datum", "DOK:DATUMDOBAVNICE", date, 45)));
    cols.push_back(col("Prevzel", "DOK:PREVZEL", "@s20", 70));
    cols.push_back(col(selection ? "Številka računa" : "Štev. računa", "DOK:STEVILKAPREJETEGARACUNA", "@s20", 70));
    cols.push_back(byValue(col("Datum", "DOK:DATUMPREJETEGARACUNA", date, 45)));
    cols.push_back(byValue(col("Valuta", "DOK:DATUMVALUTEPREJETEGARACUNA", date, 45)));
    cols.push_back(col("Izdelal(a)", nullptr, "@s30", 100).relatedBy(representative));
    cols.push_back(col("Opombe Dokumenta 2", "DOK:OPOMBEDOKUMENTA2", "@s80", 160));
    cols.push_back(col("Opombe Dokumenta 3", "DOK:OPOMBEDOKUMENTA3", "@s80", 160));
    cols.push_back(sorted(col("Partner", "DOK:PARTNER", "@N_8B", 36).aligned(Qt::AlignRight), "DOK:PARTNERKLJUC"));
    if (selection)
        cols.push_back(byValue(col("Skladišče", "DOK:ENOTA", "@n6", 24).aligned(Qt::AlignRight)));

    d.buttons.select = selection ? QString() : QStringLiteral("&Izberi");
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = selection ? QStringLiteral("ZAPRI") : QStringLiteral(" ZAPRI");
    d.buttons.insertAllowed = [this](const ListController&) { return headerFormInstalled(); };
    d.buttons.changeAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.buttons.deleteAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = installed(receiptlist::kHeaderForm);
        if (!form) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        std::optional<stock::DocumentId> receipt;
        if (request != Request::Insert) {
            receipt = highlightedReceipt();
            if (receipt)
                context.values.insert(receiptheader::StevilkaDokumenta, receipt->stevilka);
        }
        context_.copyInto(context.values);
        std::weak_ptr<int> alive = receipts_->lifetime();
        (*form)(context, request, [this, &context, request, receipt, alive, done = std::move(done)](Response r) {
            if (alive.expired()) {
                if (done)
                    done(r);
                return;
            }
            afterHeaderForm(context, request, r, receipt, std::move(done));
        });
    };

    const auto printPrepare = [this](ListController& list) {
        const stock::DocumentId id = receiptOf(list.rowRecord(list.highlighted()));
        const invoices::PurchaseAmounts& a = amounts();
        QVariantMap& v = list.context().values;
        context_.copyInto(v);
        v.insert(QStringLiteral("GLO:Enota"), id.enota);
        v.insert(QStringLiteral("GLO:VrstaPrometa"), id.vrstaPrometa);
        v.insert(receiptlist::kVrsPromZaPrenos, id.vrstaPrometa);
        v.insert(receiptlist::kStDokumZaPrenos, id.stevilka);
        v.insert(receiptlist::kPostavkaDokumenta, a.count);
        // The sum of the quantities, whole, for the labels.
        v.insert(receiptlist::kStevec, static_cast<qlonglong>(a.quantity.truncated(0).toInt64()));
        return true;
    };
    std::vector<ListExtraButton>& x = d.extraButtons;
    x.push_back(
        {.caption = QStringLiteral("&VPOGLED"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
         .action = [this](ListController&) { callHeaderForm(Request::View); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")});
    x.push_back({.caption = QStringLiteral("Briši glavo"),
                 .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
                 .action = [this](ListController&) { removeHighlightedHeader(); },
                 .tip = receiptlist::kBinTip,
                 .icon = [] { return shell::frame::themeIcon(QStringLiteral("places/user-trash")); }});
    x.push_back(handOver(selection ? QStringLiteral("  IZPIS     [F5]") : QStringLiteral("  IZPIS  [F5]"),
                         receiptlist::kPrint, QStringLiteral("Izpis prevzemnega lista"), Qt::Key_F5, printPrepare));
    x.push_back({.caption = selection ? QStringLiteral("  PRENOS V IZDAJO") : QStringLiteral(" PRENOS V IZDAJO"),
                 .enabled = [](const ListController&) { return installed(receiptlist::kToIssue) != nullptr; },
                 .action = [this](ListController&) { transferToIssue(); },
                 .tip = QStringLiteral("Prenos celotne nabave v izdajo")});
    ListExtraButton reports =
        handOver(selection ? QStringLiteral("  &OSTALI  IZPISI       [F7]") : QStringLiteral(" &Ostali izpisi   [F7]"),
                 receiptlist::kReports, {}, Qt::Key_F7, [this](ListController& list) {
                     context_.copyInto(list.context().values);  // the menu's reports are of this context
                     return true;
                 });
    reports.enabled = [](const ListController&) { return installed(receiptlist::kReports) != nullptr; };
    x.push_back(std::move(reports));
    if (selection) {
        const auto receiptHandOver = [this](ListController& list) {
            context_.copyInto(list.context().values);
            list.context().values.insert(QStringLiteral("GLO:StevilkaDokumenta"),
                                         receiptOf(list.rowRecord(list.highlighted())).stevilka);
            return true;
        };
        x.push_back(handOver(QStringLiteral("  PRENOS V SKLADIŠČE"), receiptlist::kToWarehouse,
                             QStringLiteral("Prenos označenega dokumenta (vsi izdelki) na drugo skladišče (enoto) ..."),
                             0, receiptHandOver));
        x.push_back(handOver(QStringLiteral("   PRENOS NA KLJUČ"), receiptlist::kToKey,
                             QStringLiteral("Prenos podatkov prevzema na USB ključ"), 0, receiptHandOver));
        x.push_back(handOver(QStringLiteral("    PRENOS V OBLAK"), receiptlist::kToCloud,
                             QStringLiteral("Prenos podatkov prevzema v oblak ..."), 0, receiptHandOver));
    } else {
        const auto contextHandOver = [this](ListController& list) {
            context_.copyInto(list.context().values);
            return true;
        };
        for (const auto& [caption, procedure, tip] :
             {std::tuple{QStringLiteral(" PREVZEM - KLJUČ"), receiptlist::kFromKey,
                         QStringLiteral("Prenos podatkov dokumenta prenosa med skladišči z USB ključa v prevzem "
                                        "(dokument nabave) .")},
              std::tuple{QStringLiteral(" PREVZEM - OBLAK"), receiptlist::kFromCloud,
                         QStringLiteral("Prenos podatkov dokumenta prenosa med skladišči iz OBLAKA v prevzem "
                                        "(dokument nabave) .")}}) {
            ListExtraButton b = handOver(caption, procedure, tip, 0, contextHandOver);
            b.enabled = [procedure](const ListController&) { return installed(procedure) != nullptr; };
            // A transfer is received into an empty list too.
            b.action = [this, procedure, contextHandOver](ListController& list) {
                const WindowProcedure* call = installed(procedure);
                if (!call || !contextHandOver(list))
                    return;
                std::weak_ptr<int> alive = list.lifetime();
                (*call)(list.context(), Request::None, [this, &list, alive](Response) {
                    if (alive.expired() || list.isClosed())
                        return;
                    related_->forget();
                    amountsOf_.reset();
                    list.refresh();
                    list.end();
                });
            };
            x.push_back(std::move(b));
        }
    }

    d.panel.make = [](ListController&) {
        auto* panel = new QWidget;
        auto* grid = new QHBoxLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        auto add = [&](const QString& prompt, const QString& name, int width, DisplayAlign align) {
            grid->addWidget(new QLabel(prompt, panel));
            grid->addWidget(displayField(panel, width, {.name = name, .align = align}));
        };
        add(QStringLiteral("Opombe dokumenta:"), QStringLiteral("opombe"), 30, DisplayAlign::Left);
        add(QStringLiteral("Znesek in % popusta :"), QStringLiteral("popustZnesek"), 12, DisplayAlign::Right);
        grid->addWidget(
            displayField(panel, 7, {.name = QStringLiteral("popustOdstotek"), .align = DisplayAlign::Right}));
        add(QStringLiteral("Dodatni stroski (I):"), QStringLiteral("stroski"), 12, DisplayAlign::Right);
        add(QStringLiteral("Pojasnila dodatnih stroškov:"), QStringLiteral("pojasnila"), 30, DisplayAlign::Left);
        grid->addStretch(1);
        return panel;
    };
    d.panel.refresh = [](QWidget* panel, ListController& list) {
        const Record* r = list.highlighted() >= 0 ? &list.rowRecord(list.highlighted()) : nullptr;
        auto set = [panel](const char* name, const QString& text) {
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setText(text);
        };
        auto money = [r](const char* picture, const char16_t* field) {
            return r ? Picture::parse(QString::fromUtf8(picture)).format(r->decimal(field)).trimmed() : QString();
        };
        set("opombe", r ? platform::clipped(r->text(u"OPOMBEDOKUMENTA1")) : QString());
        set("popustZnesek", money("@n-13`2B", u"POPUSTZNESEK"));
        set("popustOdstotek", money("@n-7`2B", u"POPUSTODSTOTEK"));
        set("stroski", money("@n-14`2B", u"STROSKI1"));
        set("pojasnila", r ? platform::clipped(r->text(u"POJASNILASTROSKOV")) : QString());
    };
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration ReceiptList::declareLines()
{
    const bool selection = kind_ == ReceiptListKind::Selection;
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
    const LineColours colours = lineColours(kind_);
    const auto byQuantity = [colours](const Record& line) -> CellColours {
        const int sign = line.decimal(u"KOLICINA").sign();
        if (sign < 0)
            return {{}, colours.negative, colours.negativeSelectedText, colours.negativeSelected};
        if (sign == 0)
            return {{}, colours.zero, {}, {}};
        return {{}, {}, colours.otherSelected.isValid() ? QColor(Qt::black) : QColor(), colours.otherSelected};
    };
    auto line = [&byQuantity](const char* heading, const char* field, const char* picture, int width) {
        ListColumn c = column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(),
                              QString::fromUtf8(picture), characters(width));
        c.colours = byQuantity;
        return c;
    };
    auto related = [this, &byQuantity](ListColumn c) {
        c.colours = byQuantity;
        return c;
    };
    auto product = [this](DataContext& data, const Record& l) {
        return related_->read(data, QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                              {{QStringLiteral("EAN"), l.value(u"EAN")}});
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(line("Post.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 26).aligned(Qt::AlignRight));
    cols.push_back(line("Naziv izdelka", "DOKPROME:NAZIV", "@s60", 136));
    cols.push_back(line("Koda izdelka", "DOKPROME:EAN", "@S13B", 56));
    cols.push_back(line("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 40).aligned(Qt::AlignRight));
    cols.push_back(
        related(line("ME", nullptr, "@s20", 24).relatedBy([this, product](DataContext& data, const Record& l) {
            const auto p = product(data, l);
            if (!p)
                return Value{};
            const auto unit = related_->read(data, QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                             {{QStringLiteral("SIFRAEM"), p->value(u"MERSKAENOTA")}});
            return unit ? unit->value(u"NAZIVEM") : Value{};
        })));
    cols.push_back(
        line(selection ? "Nabavna cena" : "Nabav.cena", "DOKPROME:NABAVNACENA", "@N-15`4", 50).aligned(Qt::AlignRight));
    cols.push_back(line("Popust", "DOKPROME:POPUSTIRABATI", "@N-9`2~ %~", 34).aligned(Qt::AlignRight));
    cols.push_back(line(selection ? "Nab. vrednost" : "Nab. vredn.", nullptr, "@n-15`4", 50)
                       .aligned(Qt::AlignRight)
                       .computedBy([](const Record& l) {  // Loc:NabavnaVrednost
                           return Value{invoices::lineValues(invoices::PurchaseLine::fromRecord(l)).net};
                       }));
    cols.push_back(
        line(selection ? "Prodajna cena brez DDV" : "Prod. cena", "DOKPROME:PRODAJNACENABREZDDV", "@N-15`4", 50)
            .aligned(Qt::AlignRight));
    cols.push_back(line("DDV", nullptr, "@n8`2~ %~", 32)
                       .aligned(Qt::AlignRight)
                       .relatedBy([this](DataContext& data, const Record& l) {
                           const auto rate =
                               related_->read(data, QStringLiteral("SFDDV"), QStringLiteral("SFDDV:SIFRADDVKLJUC"),
                                              {{QStringLiteral("SIFRADDV"), l.value(u"SIFRADDV")}});
                           return rate ? rate->value(u"STOPNJADDV") : Value{};
                       }));
    cols.push_back(
        line("Kataloška oznaka", nullptr, "@s30", 100).relatedBy([product](DataContext& data, const Record& l) {
            const auto p = product(data, l);
            return p ? p->value(u"KATALOG") : Value{};
        }));

    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QString();
    const auto lineFormThere = [] { return installed(receiptline::kProcedure) != nullptr; };
    d.buttons.insertAllowed = [this, lineFormThere](const ListController&) {
        return lineFormThere() && receipts_->highlighted() >= 0;
    };
    d.buttons.changeAllowed = [lineFormThere](const Record&) { return lineFormThere(); };
    d.buttons.deleteAllowed = [lineFormThere](const Record&) { return lineFormThere(); };
    d.primesInsert = false;  // the line form primes the line of the receipt it is handed
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = installed(receiptline::kProcedure);
        const std::optional<ReceiptLineCall> call = form ? lineFormCall() : std::nullopt;
        if (!call) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // A receipt of the closed period takes no new line.
        if (request == Request::Insert) {
            const auto header = shell::readAside(*ctx_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                                 [&call](Record& r) { setReceiptInto(r, call->receipt); });
            if (header && inClosedPeriod(header->day(u"DATUMDOKUMENTA"), closedTo())) {
                platform::showMessage(QString(), receiptlist::kClosed, platform::MessageIcon::Exclamation, {}, 1,
                                      ctx_.window);
                if (done)
                    done(Response::Cancelled);
                return;
            }
        }
        call->copyInto(context.values);
        (*form)(context, request, [this, done = std::move(done)](Response r) {
            amountsOf_.reset();
            if (receipts_ && receipts_->changed)
                receipts_->changed();
            if (done)
                done(r);
        });
    };
    d.extraButtons = {handOver(QStringLiteral("  KARTICA  izdelka   [F9]"), receiptlist::kStockCard,
                               QStringLiteral("Kartica označenega izdelka"), Qt::Key_F9, [](ListController& list) {
                                   list.context().values.insert(
                                       receiptlist::kOdEan,
                                       platform::clipped(list.rowRecord(list.highlighted()).text(u"EAN")));
                                   return true;
                               })};
    d.panel.make = [](ListController&) {
        auto* panel = new QWidget;
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto add = [&](const QString& prompt, const QString& name, int width, const QString& tip = {}) {
            if (!prompt.isEmpty())
                row->addWidget(new QLabel(prompt, panel));
            row->addWidget(displayField(panel, width, {.name = name, .tip = tip, .align = DisplayAlign::Right}));
        };
        add({}, QStringLiteral("postavk"), 5, QStringLiteral("Število postavk dokumenta"));
        add(QStringLiteral("Nab.vredn.:"), QStringLiteral("nabavna"), 13);
        add(QStringLiteral("z  DDV:"), QStringLiteral("zDDV"), 15);
        add(QStringLiteral("Prod. vredn.:"), QStringLiteral("prodajna"), 13);
        add(QStringLiteral("SKUPAJ :"), QStringLiteral("skupaj"), 15, QStringLiteral("Seštevek prav vsega (z DDV)"));
        row->addStretch(1);
        return panel;
    };
    d.panel.refresh = [this](QWidget* panel, ListController&) {
        const invoices::PurchaseAmounts& a = amounts();
        auto set = [panel](const char* name, const QString& text) {
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setText(text);
        };
        set("postavk", Picture::parse(u"@n4.B").format(qlonglong{a.count}).trimmed());
        set("nabavna", Picture::parse(u"@n-13`2").format(a.withCosts).trimmed());
        set("zDDV", Picture::parse(u"@n-15`2").format(a.withVat).trimmed());
        set("prodajna", Picture::parse(u"@n-13`2").format(a.saleValue).trimmed());
        set("skupaj", Picture::parse(u"@n-15`2").format(a.total).trimmed());
    };
    return d;
}

// --- opening and closing ------------------------------------------------------------------------

bool ReceiptList::open()
{
    if (receipts_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = receipts::kMark;
    DataContext& data = ctx_.data();
    strip_ = codelists::DocumentStripTexts::read(data, context_, context_.enota);
    // The stock sign the line form posts by: the kind's, as stored when the list opens.
    if (strip_.kind)
        context_.prometNaZalogo = strip_.kind->text(u"PROMETNAZALOGO").trimmed();
    const auto unit = shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                       [this](Record& r) { r.setInteger(u"ENOTA", context_.enota); });
    warehouseType_ = ReceiptSelection::receiptWarehouseType(unit ? unit->text(u"TIP").trimmed() : QString());
    oneReceipt_ = shell::oneDocumentOf(ctx_.values);
    declare();
    if (!receipts_.open(decl_))
        return false;
    receipts_->end();
    return true;
}

void ReceiptList::close()
{
    if (!receipts_.isOpen())
        return;
    receipts_.close();
}

// --- what the window shows ---------------------------------------------------------------------

QString ReceiptList::kindTitle() const
{
    return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA") : QString();
}

bool ReceiptList::transferKind() const
{
    const int transfer = ctx_.settings
                             ? ctx_.settings->readWhole<int>(QStringLiteral("SPLOŠNO"),
                                                             QStringLiteral("VrstaPrometaPrenos"), QStringLiteral("16"))
                             : 16;
    return context_.vrstaPrometa == transfer;
}

platform::DayNumber ReceiptList::closedTo()
{
    return codelists::closedToDate(ctx_.data(), context_.enota);
}

std::optional<stock::DocumentId> ReceiptList::highlightedReceipt() const
{
    if (!receipts_ || receipts_->highlighted() < 0)
        return std::nullopt;
    return receiptOf(receipts_->rowRecord(receipts_->highlighted()));
}

const invoices::PurchaseAmounts& ReceiptList::amounts()
{
    const std::optional<stock::DocumentId> id = highlightedReceipt();
    if (!id) {
        amountsOf_.reset();
        amounts_ = {};
        return amounts_;
    }
    const auto same = [](const stock::DocumentId& a, const stock::DocumentId& b) {
        return a.vrstaProdaje == b.vrstaProdaje && a.enota == b.enota && a.oznakaDokumenta == b.oznakaDokumenta &&
               a.vrstaPrometa == b.vrstaPrometa && a.stevilka == b.stevilka;
    };
    if (!amountsOf_ || !same(*amountsOf_, *id)) {
        amounts_ = receiptAmounts(ctx_.data(), *id,
                                  invoices::PurchaseHeader::fromRecord(receipts_->rowRecord(receipts_->highlighted())));
        amountsOf_ = id;
    }
    return amounts_;
}

// --- actions ------------------------------------------------------------------------------------------

bool ReceiptList::headerFormInstalled() const
{
    return installed(receiptlist::kHeaderForm) != nullptr;
}

void ReceiptList::callHeaderForm(Request request, Continuation done)
{
    receipts_->callForm(request, std::move(done));
}

void ReceiptList::callLineForm(Request request, Continuation done)
{
    lines().callForm(request, std::move(done));
}

std::optional<ReceiptLineCall> ReceiptList::lineFormCall() const
{
    const std::optional<stock::DocumentId> id = highlightedReceipt();
    if (!id)
        return std::nullopt;
    ReceiptLineCall call;
    call.receipt = *id;
    call.prometNaZalogo = context_.prometNaZalogo;
    if (shell::globals().PodgrupaDobavitelj != 0)
        call.dobavitelj =
            static_cast<std::uint32_t>(receipts_->rowRecord(receipts_->highlighted()).integer(u"PARTNER"));
    return call;
}

stock::PostingContext ReceiptList::posting() const
{
    stock::PostingContext p;
    p.vrstaProdaje = context_.vrstaProdaje;
    p.oznakaDokumenta = context_.oznakaDokumenta;
    p.vrstaPrometa = context_.vrstaPrometa;
    p.enota = context_.enota;
    p.prometNaZalogo = context_.prometNaZalogo;
    p.kaloSifra = shell::globals().KALOSIFRA;
    p.vrstaPrometaLP = shell::globals().VRSTAPROMETALP;
    p.window = ctx_.window;
    return p;
}

void ReceiptList::removeHighlightedHeader()
{
    const std::optional<stock::DocumentId> id = highlightedReceipt();
    if (!id)
        return;
    const bool selection = kind_ == ReceiptListKind::Selection;
    const QString number = QString::number(id->stevilka);
    const QString close = QStringLiteral("Zapri");
    if (hasLines(ctx_.data(), *id)) {
        platform::showMessage(receiptlist::kWarningTitle,
                              (selection ? QStringLiteral(" Dokument št. ") : QStringLiteral(" Dokument nabave št. ")) +
                                  number +
                                  QStringLiteral(" ima tudi postavke, zato brisanje glave dokumenta ni dovoljeno !"),
                              platform::MessageIcon::Exclamation, {close}, 1, ctx_.window);
        return;
    }
    const platform::DayNumber date = receipts_->rowRecord(receipts_->highlighted()).day(u"DATUMDOKUMENTA");
    const QString question =
        (selection ? QStringLiteral("Glava dokumenta ") : QStringLiteral("Glava prevzemnega dokumenta ")) + number +
        QStringLiteral(" z dne ") + listDayText(date) + QStringLiteral(" bo pobrisana.") +
        QStringLiteral("|| Želite nadaljevati ?");
    if (platform::showMessage(receiptlist::kWarningTitle, question, platform::MessageIcon::Question,
                              {QStringLiteral("DA"), QStringLiteral("NE")}, selection ? 1 : 2, ctx_.window) != 1)
        return;
    const HeaderRemovalResult result = removeLinelessHeader(ctx_.data(), *id);
    switch (result.outcome) {
    case HeaderRemoval::HasLines:
        // A line was added meanwhile (another station): the header stays.
        platform::showMessage(receiptlist::kWarningTitle,
                              (selection ? QStringLiteral(" Dokument št. ") : QStringLiteral(" Dokument nabave št. ")) +
                                  number +
                                  QStringLiteral(" ima tudi postavke, zato brisanje glave dokumenta ni dovoljeno !"),
                              platform::MessageIcon::Exclamation, {close}, 1, ctx_.window);
        break;
    case HeaderRemoval::Failed:
        platform::showMessage(receiptlist::kWarningTitle,
                              QStringLiteral(" Napaka pri brisanju glave dokumenta ") + number + QStringLiteral(" !") +
                                  QStringLiteral("|| Oznaka napake: ") + QString::number(result.error.code) +
                                  QStringLiteral(" - ") + result.error.text,
                              platform::MessageIcon::Exclamation, {close}, 1, ctx_.window);
        break;
    case HeaderRemoval::Removed:
    case HeaderRemoval::Missing: break;
    }
    related_->forget();
    amountsOf_.reset();
    receipts_->end();
}

void ReceiptList::transferToIssue()
{
    const WindowProcedure* call = installed(receiptlist::kToIssue);
    if (!call)
        return;
    const std::optional<stock::DocumentId> id = highlightedReceipt();
    if (!id) {
        platform::showMessage(receiptlist::kAgainTitle, receiptlist::kNoDocuments, platform::MessageIcon::Exclamation,
                              {QStringLiteral("ZAPRI")}, 1, ctx_.window);
        return;
    }
    const Record header = receipts_->rowRecord(receipts_->highlighted());
    const QString number = QString::number(id->stevilka);
    const bool again = header.text(u"STATUS").trimmed() == u"Z";
    const QString title = again ? receiptlist::kAgainTitle : receiptlist::kIssueTitle;
    const QString text = again ? QStringLiteral(" Dokument št. ") + number +
                                     QStringLiteral(" je že prenesen !| Ali želite vseeno nadaljevati s prenosom  ?")
                               : QStringLiteral(" Podatki dokumenta št. ") + number +
                                     QStringLiteral(" bodo v CELOTI| preneseni na nov dokument - IZDAJA.") +
                                     QStringLiteral("||             Želite nadaljevati ?");
    if (platform::showMessage(title, text, platform::MessageIcon::Question,
                              {QStringLiteral("Da"), QStringLiteral("Ne")}, 2, ctx_.window) != 1)
        return;
    QVariantMap& v = receipts_->context().values;
    context_.copyInto(v);
    v.insert(QStringLiteral("GLO:StevilkaDokumenta"), id->stevilka);
    v.insert(receiptlist::kDatum, qlonglong{header.day(u"DATUMDOKUMENTA")});
    v.insert(receiptlist::kOznakaSfvrprom, QStringLiteral("I"));
    v.insert(receiptlist::kEnotaPrenos, id->enota);
    std::weak_ptr<int> alive = receipts_->lifetime();
    // The transfer marks the receipt ("Z") in the transaction that makes the issue; the
    // list writes nothing.
    (*call)(receipts_->context(), Request::None, [this, alive](Response) {
        if (alive.expired() || receipts_->isClosed())
            return;
        related_->forget();
        amountsOf_.reset();
        receipts_->refresh();
    });
}

// After the header form: a saved insert or change whose total discount differs from
// the one the form opened with spreads it over the lines.
void ReceiptList::afterHeaderForm(WindowContext& context, Request request, Response response,
                                  std::optional<stock::DocumentId> receipt, Continuation done)
{
    related_->forget();
    amountsOf_.reset();
    const auto finish = [done](Response r) {
        if (done)
            done(r);
    };
    const QVariant before = context.values.take(receiptheader::PopustOdstotekPrej);
    if (request == Request::Insert && context.values.contains(receiptheader::StevilkaNovegaPrevzema))
        receipt = receiptIn(context_, context.values.take(receiptheader::StevilkaNovegaPrevzema).toInt());
    if (response != Response::Completed || !receipt || (request != Request::Insert && request != Request::Change) ||
        !before.isValid()) {
        finish(response);
        return;
    }
    const auto header = shell::readAside(*ctx_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&receipt](Record& r) { setReceiptInto(r, *receipt); });
    const Decimal opened = Decimal::parse(before.toString().toStdString()).value_or(Decimal());
    if (!header || header->integer(u"PRENOSNARACUN") != 0 || header->decimal(u"POPUSTODSTOTEK") == opened ||
        !hasLines(ctx_.data(), *receipt)) {
        finish(response);
        return;
    }
    const Decimal total = header->decimal(u"POPUSTODSTOTEK");
    std::weak_ptr<int> alive = receipts_->lifetime();
    shell::openIzborNacinPopust(
        context, [this, alive, receipt = *receipt, total, response, finish](shell::DiscountCombination how) {
            if (alive.expired()) {
                finish(response);
                return;
            }
            const SpreadResult result = spreadReceiptDiscount(ctx_.data(), receipt, total, how, posting());
            (void)result.show(ctx_.window);
            amountsOf_.reset();
            if (receipts_ && !receipts_->isClosed())
                receipts_->refresh();
            finish(response);
        });
}

// --- the window ----------------------------------------------------------------------------------

ReceiptListView::ReceiptListView(WindowContext& context, ReceiptListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<ReceiptList>(context, kind)))
{
    ReceiptList& l = *list_;
    ListView* view = build({
        .title = receiptlist::kTitle,
        .open = [&l] { return l.open(); },
        .list = [&l]() -> ListController& { return l.receipts(); },
        .strip =
            [&l] {
                std::vector<DisplayRowItem> items = shell::documentStrip(l, {.typePrompt = QStringLiteral("Tip:"),
                                                                             .kindPrompt = QStringLiteral("VP:"),
                                                                             .nameWidth = 30,
                                                                             .descriptionWidth = 25});
                items.push_back(
                    {.prompt = QStringLiteral("Dok.:"), .characters = 20, .field = {.text = l.kindTitle()}});
                return items;
            },
        .close = [&l] { l.close(); },
    });
    if (!view)
        return;
    // The transfer buttons only for the transfer kind.
    const auto& extras = l.receiptDeclaration().extraButtons;
    for (std::size_t i = 0; i < extras.size(); ++i) {
        const QString& p = extras[i].caption;
        if (p.contains(QStringLiteral("SKLADIŠČE")) || p.contains(QStringLiteral("NA KLJUČ")) ||
            p.contains(QStringLiteral("V OBLAK")))
            view->extraButtons()[i]->setVisible(l.transferKind());
    }
}

// --- starting --------------------------------------------------------------------------------------

namespace {

const shell::TwinListWindows<ReceiptListView, ReceiptListKind> kLists{
    receiptlist::kSelectionProcedure, ReceiptListKind::Selection, receiptlist::kToolbarProcedure,
    ReceiptListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTNabave1(const QVariantMap& values)
{
    return kLists.start(values);
}

void installEntryProcedures()
{
    kLists.install(ReceiptSelection::kProcedure, &startIzborDokumSkladiscaNabave);
}

}  // namespace purchasing
