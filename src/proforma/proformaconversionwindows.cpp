#include "proforma/proformaconversionwindows.h"

#include <map>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "codelists/documentstriptexts.h"
#include "delivery/noteselection.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "proforma/proformaconversion.h"
#include "proforma/proformalist.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Value;
using namespace platform::ui;

namespace {

// The windows' widths are in the old window units; the engine counts characters.
ListColumn checkColumn(const char* heading, const char* field, const char* picture, int units)
{
    return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(), QString::fromUtf8(picture),
                  std::max(1, (units + 3) / 4));
}

const QColor kMaroon(128, 0, 0);
const QColor kWarningSelected(233, 233, 233);

// The check of one pro-forma as its rows read it: read again when a page is read (a
// moment after the last read), so that a refresh shows the stock of that moment.
class CheckCache {
public:
    explicit CheckCache(DocumentId id) : id_(std::move(id)) {}
    const CheckedLine* line(DataContext& data, std::int64_t position)
    {
        if (!read_.isValid() || read_.elapsed() > 300) {
            byPosition_.clear();
            if (auto check = checkStock(data, id_))
                for (CheckedLine& l : check->lines)
                    byPosition_.emplace(l.line.integer(u"POSTAVKADOKUMENTA"), std::move(l));
            read_.start();
        }
        const auto it = byPosition_.find(position);
        return it == byPosition_.end() ? nullptr : &it->second;
    }

private:
    DocumentId id_;
    QElapsedTimer read_;
    std::map<std::int64_t, CheckedLine> byPosition_;
};

// A pass of the conversion with its progress window ("Processing Records"): `work` on
// the worker's data context, `finished` on the window's thread. Headless, the work
// runs at once on the caller's data.
using PassWork = std::function<bool(DataContext& data, const ConversionProgress& progress)>;
void runConversionPass(WindowContext& context, const QString& procedure, const QString& text, PassWork work,
                       std::function<void(bool completed)> finished)
{
    if (!context.window) {
        finished(work(context.data(), {}));
        return;
    }
    auto texts = platform::report::ProgressTexts::process(text);
    texts.cancelCaption = QStringLiteral("Cancel");
    auto* pass = new platform::report::PassController(
        context.data(), procedure, texts,
        [work](platform::report::PassControl& control) {
            const bool done = work(control.data(), [&control](int lines, int total) {
                control.progress(lines, total);
                return !control.cancelled();
            });
            if (control.cancelled())
                return platform::report::PassOutcome::Cancelled;
            return done ? platform::report::PassOutcome::Completed : platform::report::PassOutcome::Failed;
        },
        {}, context.window, context.window);
    QObject::connect(pass, &platform::report::PassController::finished, context.window,
                     [pass, finished = std::move(finished)] {
                         pass->deleteLater();
                         finished(pass->outcome() == std::optional{platform::report::PassOutcome::Completed});
                     });
    platform::report::ProgressDialog::open(*pass, context.window, context.settings);
    pass->start();
}

}  // namespace

// --- KontrolaPredracuna ---------------------------------------------------------------------

ListDeclaration stockCheckList(WindowContext& context, const DocumentId& id)
{
    ListDeclaration d;
    d.procedure = conversion::kStockCheckProcedure;
    d.title = conversion::kStockCheckTitle;
    d.file = QStringLiteral("DOKPROME");
    d.sortOrders = {{.caption = QStringLiteral(" PO ENOTAH "),
                     .key = QStringLiteral("DOKPROME:ENOTASTEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental}};
    d.storeFilter = [id] {
        return std::vector<std::pair<QString, Value>>{
            {QStringLiteral("DOKPROME:VRSTAPRODAJE"), id.vrstaProdaje},
            {QStringLiteral("DOKPROME:ENOTA"), std::int64_t{id.enota}},
            {QStringLiteral("DOKPROME:OZNAKADOKUMENTA"), id.oznakaDokumenta},
            {QStringLiteral("DOKPROME:VRSTAPROMETA"), std::int64_t{id.vrstaPrometa}},
            {QStringLiteral("DOKPROME:STEVILKADOKUMENTA"), std::int64_t{id.stevilkaDokumenta}}};
    };
    auto cache = std::make_shared<CheckCache>(id);
    const auto checked = [cache](DataContext& data, const Record& r) {
        return cache->line(data, r.integer(u"POSTAVKADOKUMENTA"));
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(checkColumn("Skl.", "DOKPROME:ENOTA", "@n4", 16).aligned(Qt::AlignRight));
    cols.push_back(checkColumn("Post.", "DOKPROME:POSTAVKADOKUMENTA", "@n_4", 20).aligned(Qt::AlignRight));
    cols.push_back(
        checkColumn("Koda izdelka", "DOKPROME:EAN", "@s13", 56).sortedBy(QStringLiteral("DOKPROME:ARTIKELKLJUC")));
    cols.push_back(checkColumn("Količina", "DOKPROME:KOLICINA", "@n-13`3B", 52).aligned(Qt::AlignRight));
    cols.push_back(
        checkColumn("Naziv izdelka", nullptr, "@s60", 200).relatedBy([checked](DataContext& data, const Record& r) {
            const CheckedLine* l = checked(data, r);
            return l ? Value{l->name} : Value{QString()};
        }));
    cols.push_back(checkColumn("Zaloga", nullptr, "@n-13`2", 52)
                       .aligned(Qt::AlignRight)
                       .relatedBy([checked](DataContext& data, const Record& r) {
                           const CheckedLine* l = checked(data, r);
                           return l ? Value{l->stock} : Value{Decimal()};
                       }));
    cols.push_back(checkColumn("EM", "DOKPROME:NAZIVEM", "@s20", 60));
    ListColumn warning =
        checkColumn("Opozorilo", nullptr, "@s20", 80).relatedBy([checked](DataContext& data, const Record& r) {
            const CheckedLine* l = checked(data, r);
            return l ? Value{l->warning()} : Value{QString()};
        });
    warning.colours = [](const Record&) {
        return CellColours{.foreground = kMaroon,
                           .background = Qt::white,
                           .selectedForeground = kMaroon,
                           .selectedBackground = kWarningSelected};
    };
    cols.push_back(std::move(warning));

    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("ZAPRI");

    // The header's fields, display only.
    DataContext* data = &context.data();
    const auto customer = std::make_shared<QString>();
    if (const auto header = shell::readAside(*data->file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                             [&id](Record& h) { id.setInto(h); }))
        if (const auto partner = shell::readAside(*data->file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC", [&](Record& p) {
                p.setInteger(u"SIFRA", header->integer(u"PARTNER"));
            }))
            *customer = partner->text(u"NAZIV").trimmed();
    d.panel = displayRowPanel(
        {{.prompt = QStringLiteral("Vrsta prodaje:"), .characters = 2, .field = {.name = QStringLiteral("vp")}},
         {.prompt = QStringLiteral("Oznaka dok.:"), .characters = 2, .field = {.name = QStringLiteral("ozn")}},
         {.prompt = QStringLiteral("Vrsta prometa:"), .characters = 3, .field = {.name = QStringLiteral("vrsta")}},
         {.prompt = QStringLiteral("Štev. predračuna:"), .characters = 8, .field = {.name = QStringLiteral("stev")}},
         {.prompt = QStringLiteral("Kupec:"), .characters = 40, .field = {.name = QStringLiteral("kupec")}}},
        [id, customer](ListController&) {
            return DisplayTexts{
                {QStringLiteral("vp"), id.vrstaProdaje},
                {QStringLiteral("ozn"), id.oznakaDokumenta},
                {QStringLiteral("vrsta"), id.vrstaPrometa ? QString::number(id.vrstaPrometa) : QString()},
                {QStringLiteral("stev"), QString::number(id.stevilkaDokumenta)},
                {QStringLiteral("kupec"), *customer}};
        });
    return d;
}

void KontrolaPredracuna(WindowContext& context, Request request, Continuation done)
{
    const std::optional<DocumentId> id = handedDocument(context.values);
    if (!id) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    auto declaration = std::make_shared<ListDeclaration>(stockCheckList(context, *id));
    openList(*declaration, context, request, [declaration, done = std::move(done)](Response r) {
        if (done)
            done(r);
    });
}

// --- IzborVrstPrometaPrenos --------------------------------------------------------------------

ListDeclaration kindPickerList(const QString& vrstaProdaje)
{
    ListDeclaration d;
    d.procedure = conversion::kKindPickerProcedure;
    d.title = conversion::kKindPickerTitle;
    d.file = QStringLiteral("SFVRPROM");
    d.sortOrders = {{.key = QString(), .locator = LocatorKind::Incremental}};
    d.storeFilter = [vrstaProdaje] {
        return std::vector<std::pair<QString, Value>>{
            {QStringLiteral("SFVRPROM:VRSTAPRODAJE"), vrstaProdaje},
            {QStringLiteral("SFVRPROM:OZNAKADOKUMENTA"), conversion::kNoteMark},
            {QStringLiteral("SFVRPROM:NEPOKAZI"), std::int64_t{0}}};
    };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(
        checkColumn("VP", "SFVRPROM:VRSTAPRODAJE", "@s1", 12).sortedBy(QStringLiteral("SFVRPROM:PRIMARYKEY")));
    cols.push_back(checkColumn("OZN.", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 16));
    cols.push_back(checkColumn("ŠTEV.", "SFVRPROM:VRSTAPROMETA", "@n2", 20).aligned(Qt::AlignRight));
    cols.push_back(checkColumn("OPIS", "SFVRPROM:OPISPROMETA", "@s40", 160));
    cols.push_back(checkColumn("DOKUMENT", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 120));
    cols.push_back(checkColumn("Tip zaloge", "SFVRPROM:PROMETNAZALOGO", "@s1", 40));
    cols.push_back(checkColumn("Zaklenjeno", "SFVRPROM:ZAPECENO", "@n1", 40));
    cols.push_back(checkColumn("Ne pokaži", "SFVRPROM:NEPOKAZI", "@n1", 40));
    d.buttons.select = QStringLiteral("&IZBERI");
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("PREKLIČI");
    return d;
}

// --- OknoIzdelavaDobavnice ---------------------------------------------------------------------

namespace {

// The window over the count's answer; it keeps the chosen kind.
class NoteWindow : public QDialog {
public:
    NoteWindow(WindowContext& context, const DocumentId& id, const StockCheck& check, QWidget* parent)
        : QDialog(parent), context_(context), id_(id), kind_(id.vrstaPrometa)
    {
        QVBoxLayout* column = dialogColumn(*this, conversion::kNoteProcedure, conversion::kNoteTitle);
        QString first;
        QString second;
        QStyle::StandardPixmap picture = QStyle::SP_CustomBase;
        switch (check.windowCase()) {
        case StockCheck::Case::SomeShort:
            first = conversion::kSomeShort1;
            second = conversion::kSomeShort2;
            break;
        case StockCheck::Case::AllCovered:
            first = conversion::kAllCovered1;
            second = conversion::kAllCovered2;
            picture = QStyle::SP_DialogApplyButton;
            break;
        case StockCheck::Case::NoneCovered:
            first = conversion::kNoneCovered1;
            second = conversion::kNoneCovered2;
            picture = QStyle::SP_MessageBoxCritical;
            break;
        }
        auto* messages = new QGridLayout;
        auto* icon = new QLabel(this);
        if (picture != QStyle::SP_CustomBase)
            icon->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
        messages->addWidget(icon, 0, 0, 2, 1);
        auto* line1 = new QLabel(first, this);
        auto* line2 = new QLabel(second, this);
        line1->setObjectName(QStringLiteral("sporocilo1"));
        line2->setObjectName(QStringLiteral("sporocilo2"));
        messages->addWidget(line1, 0, 1);
        messages->addWidget(line2, 1, 1);
        column->addLayout(messages);

        auto* grid = new QGridLayout;
        const auto shown = [this](const QString& name, const QString& text, int width) {
            auto* e = new QLineEdit(text, this);
            e->setObjectName(name);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * width);
            return e;
        };
        grid->addWidget(new QLabel(QStringLiteral("Število izdelkov s pozitivno zalogo:"), this), 0, 0);
        grid->addWidget(shown(QStringLiteral("kolicina"), QString::number(check.covered), 6), 0, 1);
        kindCode_ = shown(QStringLiteral("vrstaprometa"), {}, 2);
        description_ = new QLineEdit(this);
        description_->setObjectName(QStringLiteral("opisprometa"));
        description_->setReadOnly(true);
        description_->installEventFilter(this);
        grid->addWidget(kindCode_, 1, 0, Qt::AlignRight);
        grid->addWidget(description_, 1, 1);
        title_ = shown(QStringLiteral("nazivdokumenta"), {}, 30);
        addCaptioned(*grid, 2, QStringLiteral("Naziv dokumenta:"), title_);
        warehouse_ = shown(QStringLiteral("skladisce"), {}, 30);
        addCaptioned(*grid, 3, QStringLiteral("Skladišče:"), warehouse_);
        grid->addWidget(shown(QStringLiteral("enota"), QString::number(id.enota), 4), 3, 2);
        type_ = shown(QStringLiteral("tipskladisca"), {}, 20);
        addCaptioned(*grid, 4, QStringLiteral("Tip skladišča:"), type_);
        column->addLayout(grid);

        const ConfirmButtons buttons =
            addConfirmButtons(*this, *column, QStringLiteral("V redu"), QStringLiteral("Prekliči"));
        ok_ = buttons.confirm;
        const bool open = check.covered > 0;
        ok_->setEnabled(open);
        description_->setEnabled(open);
        connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
        connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
        showKind();
        if (open)
            QTimer::singleShot(0, description_, [this] { description_->setFocus(); });
        else
            buttons.cancel->setFocus();
    }

    std::uint16_t kind() const { return kind_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == description_ && event->type() == QEvent::FocusIn && !picking_)
            QTimer::singleShot(0, this, [this] { pick(); });
        return QDialog::eventFilter(watched, event);
    }

private:
    void showKind()
    {
        const auto strip = codelists::DocumentStripTexts::read(context_.data(), id_.vrstaProdaje, conversion::kNoteMark,
                                                               kind_, id_.enota);
        kindCode_->setText(QString::number(kind_));
        description_->setText(strip.kindDescription);
        title_->setText(strip.kind ? strip.kind->text(u"NAZIVDOKUMENTA").trimmed() : QString());
        warehouse_->setText(strip.warehouseName);
        type_->setText(strip.warehouseType);
    }

    void pick()
    {
        if (picking_)
            return;
        picking_ = true;
        declaration_ = std::make_shared<ListDeclaration>(kindPickerList(id_.vrstaProdaje));
        QPointer<NoteWindow> self(this);
        QWidget* before = context_.window;
        context_.window = this;
        openList(*declaration_, context_, Request::Select, [self, before, this](Response r) {
            context_.window = before;
            if (!self)
                return;
            if (r == Response::Completed)
                kind_ =
                    static_cast<std::uint16_t>(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"));
            showKind();
            ok_->setFocus();
            picking_ = false;
        });
    }

    void confirm()
    {
        const NoteKindCheck check = checkNoteKind(context_.data(), id_.vrstaProdaje, kind_);
        if (!check.ok()) {
            (void)platform::showMessage(delivery::NoteSelection::kWrongKindTitle, check.refusal,
                                        platform::MessageIcon::Exclamation, {}, 1, this);
            return;
        }
        accept();
    }

    WindowContext& context_;
    DocumentId id_;
    std::uint16_t kind_;
    bool picking_ = false;
    std::shared_ptr<ListDeclaration> declaration_;
    QLineEdit* kindCode_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* warehouse_ = nullptr;
    QLineEdit* type_ = nullptr;
    QPushButton* ok_ = nullptr;
};

void makeNote(WindowContext& context, const DocumentId& id, std::uint16_t kind, Continuation done)
{
    auto result = std::make_shared<ConversionResult>();
    QPointer<QWidget> window = context.window;
    WindowContext* ctx = &context;
    runConversionPass(
        context, conversion::kNoteRunProcedure, conversion::kNoteProgressText,
        [id, kind, result, window](DataContext& data, const ConversionProgress& progress) {
            *result = proformaIntoNote(data, id, kind, progress, window);
            return result->ok();
        },
        [ctx, result, done = std::move(done)](bool) {
            (void)result->show(ctx->window);
            if (done)
                done(result->ok() ? Response::Completed : Response::Cancelled);
        });
}

}  // namespace

void OknoIzdelavaDobavnice(WindowContext& context, Request, Continuation done)
{
    const std::optional<DocumentId> id = handedDocument(context.values);
    if (!id || !context.window) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    auto check = std::make_shared<std::optional<StockCheck>>();
    WindowContext* ctx = &context;
    const DocumentId proforma = *id;
    runConversionPass(
        context, conversion::kStockCountProcedure, conversion::kStockCountText,
        [check, proforma](DataContext& data, const ConversionProgress& progress) {
            *check = checkStock(data, proforma, progress);
            return check->has_value();
        },
        [ctx, check, proforma, done](bool completed) {
            if (!completed || !check->has_value()) {
                if (done)
                    done(Response::Cancelled);
                return;
            }
            const StockCheck counted = **check;
            openPlacedDialog(
                *ctx, conversion::kNoteProcedure,
                [ctx, proforma, counted](QWidget* parent) -> QDialog* {
                    return new NoteWindow(*ctx, proforma, counted, parent);
                },
                [ctx, proforma, done](QDialog* dialog) {
                    auto* window = static_cast<NoteWindow*>(dialog);
                    if (!window || window->result() != QDialog::Accepted) {
                        if (done)
                            done(Response::Cancelled);
                        return;
                    }
                    makeNote(*ctx, proforma, window->kind(), done);
                });
        });
}

void installConversionWindows()
{
    shell::installWindowProcedure(conversion::kStockCheckProcedure, KontrolaPredracuna);
    shell::installWindowProcedure(conversion::kNoteProcedure, OknoIzdelavaDobavnice);
    shell::installWindowProcedure(
        conversion::kKindPickerProcedure, [](WindowContext& context, Request request, Continuation done) {
            const QString vrstaProdaje = handedDocument(context.values)
                                             ? handedDocument(context.values)->vrstaProdaje
                                             : shell::DocumentContext::from(context.values).vrstaProdaje;
            auto declaration = std::make_shared<ListDeclaration>(kindPickerList(vrstaProdaje));
            openList(*declaration, context, request, [declaration, done = std::move(done)](Response r) {
                if (done)
                    done(r);
            });
        });
}

}  // namespace proforma
