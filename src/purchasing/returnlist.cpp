#include "purchasing/returnlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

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
#include "purchasing/returnselection.h"
#include "shell/discountchoice.h"
#include "shell/documentstrip.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Decimal;
using platform::Picture;

namespace returnlistdetail {

// The lists' widths are in the old window units; the engine counts characters.
int characters(int units)
{
    return std::max(1, (units + 3) / 4);
}

const WindowProcedure* installed(const QString& name)
{
    return shell::windowProcedure(name);
}

bool sameDocument(const stock::DocumentId& a, const stock::DocumentId& b)
{
    return a.vrstaProdaje == b.vrstaProdaje && a.enota == b.enota && a.oznakaDokumenta == b.oznakaDokumenta &&
           a.vrstaPrometa == b.vrstaPrometa && a.stevilka == b.stevilka;
}

QString pictured(const char* picture, const Decimal& value)
{
    return Picture::parse(QString::fromUtf8(picture)).format(value).trimmed();
}

}  // namespace returnlistdetail

namespace retl = returnlistdetail;

struct ReturnList::Related : shell::RelatedRecords {};

ReturnList::ReturnList(WindowContext& context, ReturnListKind kind)
    : ctx_(context),
      kind_(kind),
      returns_(context, {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("ARTIKLI"),
                         QStringLiteral("SFEM"), QStringLiteral("SFDDV"), QStringLiteral("SFENOTE"),
                         QStringLiteral("SFVRPROM"), QStringLiteral("ADOKUMENT"), QStringLiteral("ADOKPROME")}),
      related_(std::make_unique<Related>())
{
}

ReturnList::~ReturnList()
{
    close();
}

// --- the declarations ---------------------------------------------------------------------------

void ReturnList::declare()
{
    const bool selection = kind_ == ReturnListKind::Selection;
    ListDeclaration& d = decl_;
    d.procedure = selection ? returnlist::kSelectionProcedure : returnlist::kToolbarProcedure;
    d.title = returnlist::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    const shell::DocumentContext* c = &context_;
    d.sortOrders = {
        {.key = QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
         .locator = LocatorKind::Incremental,
         .range = {[c] { return Value{c->vrstaProdaje}; }, [c] { return Value{std::int64_t{c->enota}}; },
                   [c] { return Value{c->oznakaDokumenta}; }, [c] { return Value{std::int64_t{c->vrstaPrometa}}; }}}};
    d.storeFilter = [this]() -> std::vector<std::pair<QString, Value>> {
        return {{QStringLiteral("DOK:VRSTAPRODAJE"), Value{context_.vrstaProdaje}},
                {QStringLiteral("DOK:ENOTA"), Value{std::int64_t{context_.enota}}},
                {QStringLiteral("DOK:OZNAKADOKUMENTA"), Value{context_.oznakaDokumenta}},
                {QStringLiteral("DOK:VRSTAPROMETA"), Value{std::int64_t{context_.vrstaPrometa}}}};
    };
    d.selectedColour = QColor(0x61, 0x79, 0xEB);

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
                      QString::fromUtf8(picture), retl::characters(width));
    };
    // The menu's list sorts three columns by a click, each by its key.
    auto sorted = [selection](ListColumn c, const char* key) {
        if (selection)
            c.sortKey = QString::fromUtf8(key);
        return c;
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(
        sorted(col("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight), "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(col("Datum", "DOK:DATUMDOKUMENTA", "@d06.B", 45), "DOK:DATUMKLJUC"));
    cols.push_back(sorted(col("Dobavitelj", nullptr, "@s40", 160).relatedBy(partnerName), "DOK:PARTNERKLJUC"));
    cols.push_back(col("Izdal", "DOK:IZDAL", "@s20", 70));
    cols.push_back(col("Izdelal(a)", nullptr, "@s30", 100).relatedBy(representative));
    cols.push_back(col("Opombe dokumenta", "DOK:OPOMBEDOKUMENTA1", "@s80", 160));
    cols.push_back(col("Opombe Dokumenta 2", "DOK:OPOMBEDOKUMENTA2", "@s80", 160));
    cols.push_back(col("Opombe Dokumenta 3", "DOK:OPOMBEDOKUMENTA3", "@s80", 160));

    const auto formThere = [] { return retl::installed(returnlist::kHeaderForm) != nullptr; };
    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QStringLiteral("ZAPRI");
    d.buttons.insertAllowed = [formThere](const ListController&) { return formThere(); };
    d.buttons.changeAllowed = [formThere](const Record&) { return formThere(); };
    d.buttons.deleteAllowed = [formThere](const Record&) { return formThere(); };
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = retl::installed(returnlist::kHeaderForm);
        if (!form) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        std::optional<stock::DocumentId> document;
        if (request != Request::Insert) {
            document = highlightedReturn();
            if (document)
                context.values.insert(receiptheader::StevilkaDokumenta, document->stevilka);
        }
        context_.copyInto(context.values);
        std::weak_ptr<int> alive = returns_->lifetime();
        (*form)(context, request, [this, &context, request, document, alive, done = std::move(done)](Response r) {
            if (alive.expired()) {
                if (done)
                    done(r);
                return;
            }
            afterHeaderForm(context, request, r, document, std::move(done));
        });
    };

    std::vector<ListExtraButton>& x = d.extraButtons;
    x.push_back({.caption = QStringLiteral("&VPOGLED"),
                 .enabled = [formThere](const ListController& list) { return list.highlighted() >= 0 && formThere(); },
                 .action = [this](ListController&) { callHeaderForm(Request::View); },
                 .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")});
    x.push_back({.caption = QStringLiteral(" &Tiskaj   [F5]"),
                 .enabled =
                     [](const ListController& list) {
                         return list.highlighted() >= 0 && retl::installed(returnlist::kPrint) != nullptr;
                     },
                 .action =
                     [this](ListController& list) {
                         const WindowProcedure* call = retl::installed(returnlist::kPrint);
                         const std::optional<stock::DocumentId> id = highlightedReturn();
                         if (!call || !id)
                             return;
                         // The return goes with the call: another list's print meanwhile
                         // changes nothing of it.
                         QVariantMap& v = list.context().values;
                         context_.copyInto(v);
                         v.insert(QStringLiteral("GLO:Enota"), id->enota);
                         v.insert(QStringLiteral("GLO:VrstaPrometa"), id->vrstaPrometa);
                         v.insert(returnlist::kVrsPromZaPrenos, id->vrstaPrometa);
                         v.insert(returnlist::kStDokumZaPrenos, id->stevilka);
                         std::weak_ptr<int> alive = list.lifetime();
                         (*call)(list.context(), Request::None, [this, &list, alive](Response) {
                             if (!alive.expired() && !list.isClosed())
                                 refreshAll();
                         });
                     },
                 .key = Qt::Key_F5,
                 .tip = QStringLiteral("Izpis dobavnice- vračila dobavitelju")});

    if (selection) {
        d.panel.make = [](ListController&) {
            auto* panel = new QWidget;
            auto* grid = new QGridLayout(panel);
            grid->setContentsMargins(0, 0, 0, 0);
            auto add = [&](int row, int column, const QString& prompt, const QString& name, int width,
                           DisplayAlign align) {
                grid->addWidget(new QLabel(prompt, panel), row, column);
                grid->addWidget(displayField(panel, width, {.name = name, .align = align}), row, column + 1);
            };
            add(0, 0, QStringLiteral("Znesek popusta:"), QStringLiteral("popustZnesek"), 12, DisplayAlign::Right);
            add(0, 2, QStringLiteral("% popusta:"), QStringLiteral("popustOdstotek"), 7, DisplayAlign::Right);
            add(0, 4, QStringLiteral("Pojasnila dodatnih stroškov:"), QStringLiteral("pojasnila"), 40,
                DisplayAlign::Left);
            add(1, 0, QStringLiteral("Dodatni stroski (I):"), QStringLiteral("stroski1"), 12, DisplayAlign::Right);
            add(1, 2, QStringLiteral("Dodatni stroski (II):"), QStringLiteral("stroski2"), 12, DisplayAlign::Right);
            add(1, 4, QStringLiteral("Dodatni stroski (III):"), QStringLiteral("stroski3"), 12, DisplayAlign::Right);
            grid->setColumnStretch(6, 1);
            return panel;
        };
        d.panel.refresh = [](QWidget* panel, ListController& list) {
            const Record* r = list.highlighted() >= 0 ? &list.rowRecord(list.highlighted()) : nullptr;
            auto set = [panel](const char* name, const QString& text) {
                panel->findChild<QLabel*>(QString::fromUtf8(name))->setText(text);
            };
            auto money = [r](const char* picture, const char16_t* field) {
                return r ? retl::pictured(picture, r->decimal(field)) : QString();
            };
            set("popustZnesek", money("@n-13`2B", u"POPUSTZNESEK"));
            set("popustOdstotek", money("@n-7`2B", u"POPUSTODSTOTEK"));
            set("stroski1", money("@n-14`2B", u"STROSKI1"));
            set("stroski2", money("@n-14`2B", u"STROSKI2"));
            set("stroski3", money("@n-14`2B", u"STROSKI3"));
            set("pojasnila", r ? platform::clipped(r->text(u"POJASNILASTROSKOV")) : QString());
        };
    }
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration ReturnList::declareLines()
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
    d.selectedColour = QColor(0xBF, 0xD7, 0xB3);
    auto line = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(),
                      QString::fromUtf8(picture), retl::characters(width));
    };
    auto product = [this](DataContext& data, const Record& l) {
        return related_->read(data, QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                              {{QStringLiteral("EAN"), l.value(u"EAN")}});
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(line("Zap.št.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 26).aligned(Qt::AlignRight));
    cols.push_back(line("Naziv izdelka", "DOKPROME:NAZIV", "@s60", 136));
    cols.push_back(line("Koda izdelka", "DOKPROME:EAN", "@s13", 56));
    cols.push_back(line("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 40).aligned(Qt::AlignRight));
    cols.push_back(line("Naziv EM", nullptr, "@s20", 40).relatedBy([this, product](DataContext& data, const Record& l) {
        const auto p = product(data, l);
        if (!p)
            return Value{};
        const auto unit = related_->read(data, QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                         {{QStringLiteral("SIFRAEM"), p->value(u"MERSKAENOTA")}});
        return unit ? unit->value(u"NAZIVEM") : Value{};
    }));
    cols.push_back(line("Nabavna cena", "DOKPROME:NABAVNACENA", "@n-15`4", 50).aligned(Qt::AlignRight));
    cols.push_back(line("Popust-rabat", "DOKPROME:POPUSTIRABATI", "@n-9`2~ %~", 34).aligned(Qt::AlignRight));
    cols.push_back(
        line("Kataloška oznaka", nullptr, "@s30", 100).relatedBy([product](DataContext& data, const Record& l) {
            const auto p = product(data, l);
            return p ? p->value(u"KATALOG") : Value{};
        }));
    cols.push_back(line("DDV", nullptr, "@n8`2~ %~", 32)
                       .aligned(Qt::AlignRight)
                       .relatedBy([this](DataContext& data, const Record& l) {
                           const auto rate =
                               related_->read(data, QStringLiteral("SFDDV"), QStringLiteral("SFDDV:SIFRADDVKLJUC"),
                                              {{QStringLiteral("SIFRADDV"), l.value(u"SIFRADDV")}});
                           return rate ? rate->value(u"STOPNJADDV") : Value{};
                       }));

    const auto lineFormThere = [] { return retl::installed(returnline::kProcedure) != nullptr; };
    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QString();
    d.buttons.insertAllowed = [this, lineFormThere](const ListController&) {
        return lineFormThere() && returns_->highlighted() >= 0;
    };
    d.buttons.changeAllowed = [lineFormThere](const Record&) { return lineFormThere(); };
    d.buttons.deleteAllowed = [lineFormThere](const Record&) { return lineFormThere(); };
    d.primesInsert = false;  // the line form primes and reserves the line of the return it is handed
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = retl::installed(returnline::kProcedure);
        const std::optional<ReceiptLineCall> call = form ? lineFormCall() : std::nullopt;
        if (!call) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        call->copyInto(context.values);
        (*form)(context, request, [this, done = std::move(done)](Response r) {
            amountsOf_.reset();
            if (returns_ && returns_->changed)
                returns_->changed();
            if (done)
                done(r);
        });
    };
    d.extraButtons = {{.caption = QStringLiteral("KARTICA izdelka    [F9]"),
                       .enabled =
                           [](const ListController& list) {
                               return list.highlighted() >= 0 && retl::installed(returnlist::kStockCard) != nullptr;
                           },
                       .action =
                           [this](ListController& list) {
                               const WindowProcedure* card = retl::installed(returnlist::kStockCard);
                               if (!card || list.highlighted() < 0)
                                   return;
                               // The line's product in the list's own warehouse, with the call.
                               QVariantMap& v = list.context().values;
                               v.insert(returnlist::kOdEan,
                                        platform::clipped(list.rowRecord(list.highlighted()).text(u"EAN")));
                               v.insert(QStringLiteral("GLO:EnotaVnos"), uint{context_.enota});
                               v.insert(QStringLiteral("GLO:Enota"), uint{context_.enota});
                               std::weak_ptr<int> alive = list.lifetime();
                               (*card)(list.context(), Request::None, [this, &list, alive](Response) {
                                   if (!alive.expired() && !list.isClosed())
                                       refreshAll();
                               });
                           },
                       .key = Qt::Key_F9,
                       .tip = QStringLiteral("Vpogled kartice nabave in izdaje označenega izdelka")}};
    d.panel.make = [](ListController&) {
        auto* panel = new QWidget;
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto add = [&](const QString& prompt, const QString& name, int width, const QString& tip = {}) {
            if (!prompt.isEmpty())
                row->addWidget(new QLabel(prompt, panel));
            row->addWidget(displayField(panel, width, {.name = name, .tip = tip, .align = DisplayAlign::Right}));
        };
        add({}, QStringLiteral("postavk"), 6, QStringLiteral("Število postavk dokumenta"));
        add(QStringLiteral("Nabav. vred.:"), QStringLiteral("nabavna"), 13);
        add(QStringLiteral("z  DDV:"), QStringLiteral("zDDV"), 13);
        add(QStringLiteral("Skupaj vračilo :"), QStringLiteral("skupaj"), 15,
            QStringLiteral("Seštevek prav vsega (z DDV)"));
        row->addStretch(1);
        return panel;
    };
    d.panel.refresh = [this](QWidget* panel, ListController&) {
        const invoices::PurchaseAmounts& a = amounts();
        auto set = [panel](const char* name, const QString& text) {
            panel->findChild<QLabel*>(QString::fromUtf8(name))->setText(text);
        };
        set("postavk", Picture::parse(u"@n6B").format(qlonglong{a.count}).trimmed());
        set("nabavna", retl::pictured("@n-13`2", a.withCosts));
        set("zDDV", retl::pictured("@n-13`2", a.withVat));
        set("skupaj", retl::pictured("@n-15`2", a.total));
    };
    return d;
}

// --- opening and closing ------------------------------------------------------------------------

bool ReturnList::open()
{
    if (returns_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = receipts::kMark;
    DataContext& data = ctx_.data();
    strip_ = codelists::DocumentStripTexts::read(data, context_, context_.enota);
    // The stock sign the line form posts by: the kind's as stored when the list opens,
    // and only the return kind's "+".
    context_.prometNaZalogo = strip_.kind ? strip_.kind->text(u"PROMETNAZALOGO").trimmed() : QString();
    if (!strip_.kind || !returnKindAccepted(context_.prometNaZalogo, context_.vrstaPrometa)) {
        platform::showMessage(returns::kWrongKindTitle, returns::kWrongKindText, platform::MessageIcon::Exclamation, {},
                              1, ctx_.window);
        return false;
    }
    declare();
    if (!returns_.open(decl_))
        return false;
    returns_->end();
    return true;
}

void ReturnList::close()
{
    if (!returns_.isOpen())
        return;
    returns_.close();
}

QString ReturnList::kindTitle() const
{
    return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA") : QString();
}

std::optional<stock::DocumentId> ReturnList::highlightedReturn() const
{
    if (!returns_ || returns_->highlighted() < 0)
        return std::nullopt;
    return receiptOf(returns_->rowRecord(returns_->highlighted()));
}

const invoices::PurchaseAmounts& ReturnList::amounts()
{
    const std::optional<stock::DocumentId> id = highlightedReturn();
    if (!id) {
        amountsOf_.reset();
        amounts_ = {};
        return amounts_;
    }
    if (!amountsOf_ || !retl::sameDocument(*amountsOf_, *id)) {
        amounts_ = receiptAmounts(ctx_.data(), *id,
                                  invoices::PurchaseHeader::fromRecord(returns_->rowRecord(returns_->highlighted())));
        amountsOf_ = id;
    }
    return amounts_;
}

void ReturnList::refreshAll()
{
    related_->forget();
    amountsOf_.reset();
    if (returns_ && !returns_->isClosed())
        returns_->refresh();
}

// --- actions ------------------------------------------------------------------------------------------

void ReturnList::callHeaderForm(Request request, Continuation done)
{
    returns_->callForm(request, std::move(done));
}

void ReturnList::callLineForm(Request request, Continuation done)
{
    lines().callForm(request, std::move(done));
}

std::optional<ReceiptLineCall> ReturnList::lineFormCall() const
{
    const std::optional<stock::DocumentId> id = highlightedReturn();
    if (!id)
        return std::nullopt;
    ReceiptLineCall call;
    call.receipt = *id;
    call.prometNaZalogo = context_.prometNaZalogo;
    return call;
}

stock::PostingContext ReturnList::posting() const
{
    stock::PostingContext p;
    p.vrstaProdaje = context_.vrstaProdaje;
    p.oznakaDokumenta = context_.oznakaDokumenta;
    p.vrstaPrometa = context_.vrstaPrometa;
    p.enota = context_.enota;
    p.prometNaZalogo = context_.prometNaZalogo;
    p.window = ctx_.window;
    return p;
}

// After the header form: a saved insert or change whose discount percent differs from
// the one the form opened with carries it into the lines.
void ReturnList::afterHeaderForm(WindowContext& context, Request request, Response response,
                                 std::optional<stock::DocumentId> document, Continuation done)
{
    related_->forget();
    amountsOf_.reset();
    const auto finish = [done](Response r) {
        if (done)
            done(r);
    };
    const QVariant before = context.values.take(receiptheader::PopustOdstotekPrej);
    if (request == Request::Insert && context.values.contains(receiptheader::StevilkaNovegaPrevzema))
        document = receiptIn(context_, context.values.take(receiptheader::StevilkaNovegaPrevzema).toInt());
    if (response != Response::Completed || !document || (request != Request::Insert && request != Request::Change) ||
        !before.isValid()) {
        finish(response);
        return;
    }
    const auto header = shell::readAside(*ctx_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&document](Record& r) { setReceiptInto(r, *document); });
    const Decimal opened = Decimal::parse(before.toString().toStdString()).value_or(Decimal());
    if (!header || header->integer(u"PRENOSNARACUN") != 0 || header->decimal(u"POPUSTODSTOTEK") == opened ||
        !hasLines(ctx_.data(), *document)) {
        finish(response);
        return;
    }
    const Decimal total = header->decimal(u"POPUSTODSTOTEK");
    std::weak_ptr<int> alive = returns_->lifetime();
    shell::openIzborNacinPopust(
        context, [this, alive, document = *document, total, response, finish](shell::DiscountCombination how) {
            if (alive.expired()) {
                finish(response);
                return;
            }
            const SpreadResult result =
                spreadReceiptDiscount(ctx_.data(), document, total, how, posting(), stock::PostingVariant::Return);
            (void)result.show(ctx_.window);
            refreshAll();
            finish(response);
        });
}

// --- the window ----------------------------------------------------------------------------------

ReturnListView::ReturnListView(WindowContext& context, ReturnListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<ReturnList>(context, kind)))
{
    ReturnList& l = *list_;
    (void)build({
        .title = returnlist::kTitle,
        .open = [&l] { return l.open(); },
        .list = [&l]() -> ListController& { return l.returns(); },
        .strip =
            [&l] {
                std::vector<DisplayRowItem> items =
                    shell::documentStrip(l, {.typePrompt = QStringLiteral("Vrsta skladišča:"),
                                             .kindPrompt = QStringLiteral("Vrsta prometa:"),
                                             .nameWidth = 30,
                                             .descriptionWidth = 25});
                items.push_back(
                    {.prompt = QStringLiteral("Naziv dokumenta:"), .characters = 20, .field = {.text = l.kindTitle()}});
                return items;
            },
        .close = [&l] { l.close(); },
    });
}

// --- starting --------------------------------------------------------------------------------------

namespace {

const shell::TwinListWindows<ReturnListView, ReturnListKind> kReturnLists{
    returnlist::kSelectionProcedure, ReturnListKind::Selection, returnlist::kToolbarProcedure, ReturnListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTVracila(const QVariantMap& values)
{
    return kReturnLists.start(values);
}

void installReturnEntryProcedures()
{
    kReturnLists.install(ReturnSelection::kProcedure, &startIzborDokumSkladiscaVraciloDob);
}

}  // namespace purchasing
