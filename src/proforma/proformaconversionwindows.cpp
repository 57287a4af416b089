/*
 * Lets the user turn a pro-forma into a delivery note, an order or an advance invoice, and look at
 * its lines against stock. The window procedures take the pro-forma's identity from the context's
 * values and answer Cancelled when none is there. The dialogs collect and check the user's
 * choices; the conversion itself is done by the functions they hand those choices to. Stock
 * counts, notes and orders run as passes on a worker, with the outcome carried back in a shared
 * object, while the advance invoice is made directly from its dialog. Registering the procedures
 * by name at the end lets the shell open them.
 */
#include "proforma/proformaconversionwindows.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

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
#include "codelists/salesreps.h"
#include "codelists/warehouses.h"
#include "delivery/noteselection.h"
#include "partners/partnerlist.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "platform/ui/lookupentries.h"
#include "proforma/proformaconversion.h"
#include "proforma/proformalist.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "shell/documentlist.h"
#include "shell/datepicker.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace proforma {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Value;
using namespace platform::ui;

namespace {

// The windows' widths are in the old window units.
using shell::unitColumn;

const QColor kMaroon(128, 0, 0);
const QColor kWarningSelected(233, 233, 233);

// The check of one pro-forma as its rows read it: read again when a page is read (a
// moment after the last read), so that a refresh shows the stock of that moment.
class CheckCache {
public:
    explicit CheckCache(DocumentId id) : id_(std::move(id)) {}
    // Gives the checked line at an item position, or null when the check has none there. The
    // pointer leads into byPosition_, so it holds only until a later call reads the check again
    // and clears the map; use it at once and do not keep it.
    const CheckedLine* line(DataContext& data, std::int64_t position)
    {
        // The age is in milliseconds and counts from the last read, not from the last call. With a
        // read at 0, calls at 40 and 300 use it and a call at 301 reads again, so the computed
        // cells of a page share one stock check.
        if (!read_.isValid() || read_.elapsed() > 300) {
            // Cleared before the new check, so that a check that fails leaves no lines and the
            // cells fall back to empty values instead of showing old stock.
            byPosition_.clear();
            // The lines are keyed by their position in the document. The key is taken from the
            // line before emplace moves the line into the map, and if a position came twice the
            // first line would stay.
            if (auto check = checkStock(data, id_))
                for (CheckedLine& l : check->lines)
                    byPosition_.emplace(l.line.integer(u"POSTAVKADOKUMENTA"), std::move(l));
            // Started after a failed check too, so a failure is not retried for every cell of the
            // page but only once the 300 ms have passed.
            read_.start();
        }
        const auto it = byPosition_.find(position);
        return it == byPosition_.end() ? nullptr : &it->second;
    }

private:
    // A copy, because the cache lives in the list's column closures and outlasts the reference
    // that stockCheckList was given.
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
    // Here `finished` has already run when the function returns, and the work gets an empty
    // progress object. Callers must therefore have everything that `finished` uses ready before
    // they call.
    if (!context.window) {
        finished(work(context.data(), {}));
        return;
    }
    platform::report::runWithProgress(
        context, {.procedure = procedure, .texts = platform::report::ProgressTexts::process(text)},
        [work](platform::report::PassControl& control) {
            // The work runs first and the cancel flag is read afterwards, so a cancel pressed
            // while it was running still counts in the outcome.
            const bool done = work(control.data(), control.steps());
            return platform::report::passOutcome(control.cancelled(), done);
        },
        [finished = std::move(finished)](platform::report::PassOutcome outcome) {
            // A cancelled and a failed pass both arrive as false. Callers that need to tell them
            // apart, or have a message to show, look into the result object they share with the
            // work.
            finished(outcome == platform::report::PassOutcome::Completed);
        });
}

}  // namespace

// --- KontrolaPredracuna ---------------------------------------------------------------------

ListDeclaration stockCheckList(WindowContext& context, const DocumentId& id)
{
    // The rows are the pro-forma's own DOKPROME records. Name, stock and warning are not taken
    // from the record but from the stock check, matched by the item position.
    ListDeclaration d;
    d.procedure = conversion::kStockCheckProcedure;
    d.title = conversion::kStockCheckTitle;
    d.file = QStringLiteral("DOKPROME");
    d.sortOrders = {{.caption = QStringLiteral(" PO ENOTAH "),
                     .key = QStringLiteral("DOKPROME:ENOTASTEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental}};
    // The five fields together narrow the file to one document's lines. The identity is captured
    // by value, since the filter is called after this function has returned.
    d.storeFilter = [id] {
        return std::vector<std::pair<QString, Value>>{
            {QStringLiteral("DOKPROME:VRSTAPRODAJE"), id.vrstaProdaje},
            {QStringLiteral("DOKPROME:ENOTA"), std::int64_t{id.enota}},
            {QStringLiteral("DOKPROME:OZNAKADOKUMENTA"), id.oznakaDokumenta},
            {QStringLiteral("DOKPROME:VRSTAPROMETA"), std::int64_t{id.vrstaPrometa}},
            {QStringLiteral("DOKPROME:STEVILKADOKUMENTA"), std::int64_t{id.stevilkaDokumenta}}};
    };
    // One cache shared by the name, stock and warning columns: each closure below holds a copy of
    // the pointer, so the three of them cause one check per read and the cache lives as long as
    // the columns do.
    auto cache = std::make_shared<CheckCache>(id);
    const auto checked = [cache](DataContext& data, const Record& r) {
        return cache->line(data, r.integer(u"POSTAVKADOKUMENTA"));
    };
    d.sortsColumnsByValue = true;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("Skl.", "DOKPROME:ENOTA", "@n4", 16).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Post.", "DOKPROME:POSTAVKADOKUMENTA", "@n_4", 20).aligned(Qt::AlignRight));
    cols.push_back(
        unitColumn("Koda izdelka", "DOKPROME:EAN", "@s13", 56).sortedBy(QStringLiteral("DOKPROME:ARTIKELKLJUC")));
    cols.push_back(unitColumn("Količina", "DOKPROME:KOLICINA", "@n-13`3B", 52).aligned(Qt::AlignRight));
    // The product's name sorts by its first part, as the product's name key orders it.
    cols.push_back(
        unitColumn("Naziv izdelka", nullptr, "@s60", 200).relatedBy([checked](DataContext& data, const Record& r) {
            // A line the check does not know, or a check that failed, gives an empty name; the row
            // itself stays in the list.
            const CheckedLine* l = checked(data, r);
            return l ? Value{l->name} : Value{QString()};
        }).sortedByRelated({QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                            {QStringLiteral("DOKPROME:EAN")}, QStringLiteral("ARTIKLI:KRATEKNAZIV")}));
    // The cell shows the figure of the check, or 0 when the line is not in it. Sorting does not
    // use that figure: it goes by the ZALOGA record found from the line's product and warehouse.
    cols.push_back(unitColumn("Zaloga", nullptr, "@n-13`2", 52)
                       .aligned(Qt::AlignRight)
                       .relatedBy([checked](DataContext& data, const Record& r) {
                           const CheckedLine* l = checked(data, r);
                           return l ? Value{l->stock} : Value{Decimal()};
                       })
                       .sortedByRelated({QStringLiteral("ZALOGA"), QStringLiteral("ZALOGA:SIFRAKLJUC"),
                                         {QStringLiteral("DOKPROME:EAN"), QStringLiteral("DOKPROME:ENOTA")},
                                         QStringLiteral("ZALOGA:ZALOGA")}));
    cols.push_back(unitColumn("EM", "DOKPROME:NAZIVEM", "@s20", 60));
    // The warning exists only as computed text, with no field or related record behind it, so the
    // column has to be sorted by the computed text itself.
    ListColumn warning =
        unitColumn("Opozorilo", nullptr, "@s20", 80).relatedBy([checked](DataContext& data, const Record& r) {
            const CheckedLine* l = checked(data, r);
            return l ? Value{l->warning()} : Value{QString()};
        }).sortedByComputed(ComputedOrder::Text);
    // The record is not looked at, so the colours are the same in every row. The foreground is set
    // for the selected state as well, which keeps the text maroon on the selected row.
    warning.colours = [](const Record&) {
        return CellColours{.foreground = kMaroon,
                           .background = Qt::white,
                           .selectedForeground = kMaroon,
                           .selectedBackground = kWarningSelected};
    };
    cols.push_back(std::move(warning));

    // The list is for looking only, so just the closing button gets a caption.
    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("ZAPRI");

    // The header's fields, display only.
    DataContext* data = &context.data();
    // Read once, when the list is declared, and shared with the panel's closure, which outlives
    // this function. The customer takes two reads: the header by the document's identity, then the
    // partner by the header's PARTNER code. If either record is not found, the name stays empty
    // and the list opens all the same.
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
            // A kind of 0 is shown as blank: 0 gives an empty text, 12 gives "12". The pro-forma's
            // number has no such rule and would show 0.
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
    // Without a document there is nothing to filter by, so the caller is answered at once and no
    // list opens.
    if (!id) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // openList is given a reference, so the declaration is kept on the heap and held by the
    // answer's closure. As a local variable it would be gone when this function returns, while the
    // list may still be open.
    auto declaration = std::make_shared<ListDeclaration>(stockCheckList(context, *id));
    openList(*declaration, context, request, [declaration, done = std::move(done)](Response r) {
        if (done)
            done(r);
    });
}

// --- IzborVrstPrometaPrenos --------------------------------------------------------------------

ListDeclaration kindPickerList(const QString& vrstaProdaje)
{
    // The list of kinds a note can be made with. The choice is not returned: after a selection
    // NoteWindow::pick reads it from the current SFVRPROM record of the context.
    ListDeclaration d;
    d.procedure = conversion::kKindPickerProcedure;
    d.title = conversion::kKindPickerTitle;
    d.file = QStringLiteral("SFVRPROM");
    d.sortOrders = {{.key = QString(), .locator = LocatorKind::Incremental}};
    // Three conditions hold together: the pro-forma's sales type, the mark of notes, and NEPOKAZI
    // at 0. A kind of the same sales type with NEPOKAZI at 1 is left out.
    d.storeFilter = [vrstaProdaje] {
        return std::vector<std::pair<QString, Value>>{
            {QStringLiteral("SFVRPROM:VRSTAPRODAJE"), vrstaProdaje},
            {QStringLiteral("SFVRPROM:OZNAKADOKUMENTA"), conversion::kNoteMark},
            {QStringLiteral("SFVRPROM:NEPOKAZI"), std::int64_t{0}}};
    };
    d.sortsColumnsByValue = true;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(
        unitColumn("VP", "SFVRPROM:VRSTAPRODAJE", "@s1", 12).sortedBy(QStringLiteral("SFVRPROM:PRIMARYKEY")));
    cols.push_back(unitColumn("OZN.", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 16));
    cols.push_back(unitColumn("ŠTEV.", "SFVRPROM:VRSTAPROMETA", "@n2", 20).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("OPIS", "SFVRPROM:OPISPROMETA", "@s40", 160));
    cols.push_back(unitColumn("DOKUMENT", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 120));
    cols.push_back(unitColumn("Tip zaloge", "SFVRPROM:PROMETNAZALOGO", "@s1", 40));
    cols.push_back(unitColumn("Zaklenjeno", "SFVRPROM:ZAPECENO", "@n1", 40));
    cols.push_back(unitColumn("Ne pokaži", "SFVRPROM:NEPOKAZI", "@n1", 40));
    // Unlike the stock check list, this one is opened to choose from, so the selecting button has
    // a caption too.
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
    // The kind starts as the pro-forma's own and changes only when the user picks another one. The
    // widgets made here get the dialog as their parent or go into its layouts, so Qt deletes them
    // with it.
    NoteWindow(WindowContext& context, const DocumentId& id, const StockCheck& check, QWidget* parent)
        : QDialog(parent), context_(context), id_(id), kind_(id.vrstaPrometa)
    {
        QVBoxLayout* column = dialogColumn(*this, conversion::kNoteProcedure, conversion::kNoteTitle);
        QString first;
        QString second;
        // SP_CustomBase stands for "no picture". The SomeShort case leaves it so, and the icon
        // label then stays empty; the other two cases set a picture.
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
            // These fields only show values, so they are kept out of the Tab order; the focus
            // moves between the description and the buttons.
            e->setFocusPolicy(Qt::NoFocus);
            e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * width);
            return e;
        };
        grid->addWidget(new QLabel(QStringLiteral("Število izdelkov s pozitivno zalogo:"), this), 0, 0);
        grid->addWidget(shown(QStringLiteral("kolicina"), QString::number(check.covered), 6), 0, 1);
        // Made empty here, as are the description, document name, warehouse and warehouse type
        // below: showKind fills them at the end and again after each pick.
        kindCode_ = shown(QStringLiteral("vrstaprometa"), {}, 2);
        description_ = new QLineEdit(this);
        description_->setObjectName(QStringLiteral("opisprometa"));
        description_->setReadOnly(true);
        // The description cannot be typed into but does take the focus. The event filter turns
        // that focus into opening the kind list, so the field works as a button.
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
        grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        column->addLayout(grid);

        const ConfirmButtons buttons =
            addConfirmButtons(*this, *column, QStringLiteral("V redu"), QStringLiteral("Prekliči"));
        ok_ = buttons.confirm;
        // One covered line is enough to go on. With 0 covered, both the confirm button and the
        // description are disabled, so no kind can be picked and only cancelling is left.
        const bool open = check.covered > 0;
        ok_->setEnabled(open);
        description_->setEnabled(open);
        connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
        connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Has to come after the fields above are built, because it writes to them.
        showKind();
        // The focus is given from the event loop, after the constructor has returned. As the
        // description opens the kind list when it gets the focus, the user is led straight to
        // choosing a kind.
        if (open)
            QTimer::singleShot(0, description_, [this] { description_->setFocus(); });
        else
            buttons.cancel->setFocus();
        // It uses its opener's context: it ends with the context, as the context's other
        // windows do, and is never left up over a context that is gone.
        ticket_ = context_.windowOpened([this] { reject(); });
    }
    ~NoteWindow() override
    {
        // The ticket is still set here only when the dialog is destroyed without having gone
        // through done().
        if (ticket_)
            context_.windowClosed(ticket_);
    }
    NoteWindow(const NoteWindow&) = delete;
    NoteWindow& operator=(const NoteWindow&) = delete;

    std::uint16_t kind() const { return kind_; }

    // Both accept() and reject() end up here, so this is where the window leaves the context in
    // the normal course.
    void done(int result) override
    {
        // The ticket is set to 0 before windowClosed is called, so neither a second done() nor the
        // destructor gives the same ticket back again.
        if (ticket_)
            context_.windowClosed(std::exchange(ticket_, 0));
        QDialog::done(result);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The list is opened from the event loop, so that the focus change is finished first.
        // While a list is open, further focus events on the description are ignored.
        if (watched == description_ && event->type() == QEvent::FocusIn && !picking_)
            QTimer::singleShot(0, this, [this] { pick(); });
        return QDialog::eventFilter(watched, event);
    }

private:
    void showKind()
    {
        // The first reading asks for the code as a kind of note. `strip.kind` is empty when there
        // is none, which is what sends the code to the second reading under the pro-forma's own
        // mark.
        auto strip = codelists::DocumentStripTexts::read(context_.data(), id_.vrstaProdaje, conversion::kNoteMark,
                                                         kind_, id_.enota);
        // A code that is no issue kind (the pro-forma's own, before a kind was picked, or
        // when the stock covers nothing) shows the name it has, so that the user sees
        // which kind the conversion would refuse.
        if (!strip.kind)
            strip = codelists::DocumentStripTexts::read(context_.data(), id_.vrstaProdaje, id_.oznakaDokumenta, kind_,
                                                        id_.enota);
        kindCode_->setText(QString::number(kind_));
        description_->setText(strip.kindDescription);
        // Empty when neither reading found a kind, so no document name of a kind shown earlier
        // stays in the field.
        title_->setText(strip.kind ? strip.kind->text(u"NAZIVDOKUMENTA").trimmed() : QString());
        warehouse_->setText(strip.warehouseName);
        type_->setText(codelists::warehouseTypeInFull(strip.warehouseTip));
    }

    void pick()
    {
        // Checked again although the event filter has checked it: two focus events can each queue
        // a call before the first one runs, and the second call must not open another list.
        if (picking_)
            return;
        picking_ = true;
        // Kept in a member because the list works from a reference to it after this function has
        // returned.
        declaration_ = std::make_shared<ListDeclaration>(kindPickerList(id_.vrstaProdaje));
        QPointer<NoteWindow> self(this);
        QPointer<QWidget> before = context_.window;
        // The list opens over the context's window, so this dialog takes that place for the time
        // of the pick, and the former window is put back when the list answers.
        context_.window = this;
        openList(*declaration_, context_, Request::Select, [self, before, this](Response r) {
            context_.window = before;
            if (!self)
                return;
            // The list leaves the chosen record current in the context's SFVRPROM file, and the
            // kind is read from there. After any other answer the former kind stays.
            if (r == Response::Completed)
                kind_ =
                    static_cast<std::uint16_t>(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"));
            showKind();
            // The focus goes to the confirm button while picking_ is still set. If the description
            // gets the focus back as the list closes, the event filter ignores it and the list
            // does not open again.
            ok_->setFocus();
            picking_ = false;
        });
    }

    void confirm()
    {
        // The kind may still be the pro-forma's own, if the user closed the list without choosing.
        // A refused kind shows its reason and leaves the window open, so another can be picked.
        const NoteKindCheck check = checkNoteKind(context_.data(), id_.vrstaProdaje, kind_);
        if (!check.ok()) {
            (void)platform::showMessage(delivery::NoteSelection::kWrongKindTitle, check.refusal,
                                        platform::MessageIcon::Exclamation, {}, 1, this);
            return;
        }
        accept();
    }

    WindowContext& context_;
    int ticket_ = 0;  // its registration in the context until it closes
    DocumentId id_;
    std::uint16_t kind_;
    // Set from the opening of the kind list until its answer has been dealt with.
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
    // Written by the work on the worker and read afterwards by `finished`, so both closures share
    // it. The order's pass further down carries its result in the same way.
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
    done = context.answering(std::move(done));
    const std::optional<DocumentId> id = handedDocument(context.values);
    // The count could run without a window, but the kind has to be chosen in a dialog, so a
    // headless call is answered Cancelled.
    if (!id || !context.window) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // Empty until the count has run. It passes the stock check from the worker to the closure that
    // opens the dialog.
    auto check = std::make_shared<std::optional<StockCheck>>();
    WindowContext* ctx = &context;
    const DocumentId proforma = *id;
    // Two passes with a dialog between them: the stock is counted, the user picks a kind, and
    // makeNote then converts. `done` is answered once, at whichever of these steps the procedure
    // ends.
    runConversionPass(
        context, conversion::kStockCountProcedure, conversion::kStockCountText,
        [check, proforma](DataContext& data, const ConversionProgress& progress) {
            *check = checkStock(data, proforma, progress);
            return check->has_value();
        },
        [ctx, check, proforma, done](bool completed) {
            // Both are tested because a cancelled pass can still have stored a count, and that
            // must not open the dialog.
            if (!completed || !check->has_value()) {
                if (done)
                    done(Response::Cancelled);
                return;
            }
            // Copied out, so that the closure that builds the dialog has its own count.
            const StockCheck counted = **check;
            openPlacedDialog(
                *ctx, conversion::kNoteProcedure,
                [ctx, proforma, counted](QWidget* parent) -> QDialog* {
                    return new NoteWindow(*ctx, proforma, counted, parent);
                },
                [ctx, proforma, done](QDialog* dialog) {
                    // The pointer may be null, and the cast keeps it null, so it is tested before
                    // the result. The kind is read here, while the dialog still exists, and passed
                    // on by value.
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

// --- OknoNarociloIzPredracuna -------------------------------------------------------------------

namespace {

// The name under which the context's values hold the positions of the marked lines, as a list of
// whole numbers.
const QString kMarkedValue = QStringLiteral("Glo:OznaceniZapisi");

// The order window: the kind and warehouse shown, the supplier and representative by
// name or picker, the delivery date (today + 8 proposed), place and remarks.
class OrderWindow : public QDialog {
public:
    // `choices_` starts with the proposed values and is changed at two moments: the lookups write
    // the supplier's and representative's codes as soon as they are found, while date, place and
    // remarks are taken over in confirm().
    OrderWindow(WindowContext& context, OrderChoices choices, QWidget* parent)
        : QDialog(parent), context_(context), choices_(std::move(choices))
    {
        QVBoxLayout* column = dialogColumn(*this, orderconversion::kProcedure, orderconversion::kTitle);
        auto* grid = new QGridLayout;
        const auto shown = [this](const QString& name, const QString& text) {
            auto* e = new QLineEdit(text, this);
            e->setObjectName(name);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            return e;
        };
        const auto strip = codelists::DocumentStripTexts::read(
            context.data(), choices_.vrstaProdaje, orderconversion::kMark, orderconversion::kKind, choices_.enota);
        // `row` moves on with the last widget of a line. Where a caption is added without ++,
        // another widget follows in column 2 of the same line and does the step.
        int row = 0;
        addCaptioned(*grid, row, QStringLiteral("Vrsta prometa :"),
                     shown(QStringLiteral("opisprometa"), strip.kindDescription));
        grid->addWidget(shown(QStringLiteral("vrstaprometa"), QString::number(orderconversion::kKind)), row++, 2);
        addCaptioned(*grid, row++, QStringLiteral("Naziv dokumenta:"),
                     shown(QStringLiteral("nazivdokumenta"),
                           strip.kind ? strip.kind->text(u"NAZIVDOKUMENTA").trimmed() : QString()));
        addCaptioned(*grid, row, QStringLiteral("Skladišče:"), shown(QStringLiteral("skladisce"), strip.warehouseName));
        grid->addWidget(shown(QStringLiteral("enota"), QString::number(choices_.enota)), row++, 2);
        addCaptioned(*grid, row++, QStringLiteral("Tip skladišča:"),
                     shown(QStringLiteral("tipskladisca"), codelists::warehouseTypeInFull(strip.warehouseTip)));

        // The supplier and the representative by name: typed, stepped through with Up and
        // Down, or picked with Alt+Down or the button, as the document headers' partners.
        supplierLookup_ =
            LookupDeclaration{.codeField = QStringLiteral("SFPARTN:SIFRA"),
                              .nameField = QStringLiteral("SFPARTN:NAZIV"),
                              .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                              .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                              .picker = pickerHere(QStringLiteral("BrowseSFPARTN"), partners::BrowseSFPARTN)};
        // These two tie the lookup to choices_.supplier. A value whose text is not a whole number
        // becomes 0, which counts as no supplier here and is refused by confirm().
        supplierLookup_.targetGet = [this] { return Value{std::int64_t{choices_.supplier}}; };
        supplierLookup_.targetSet = [this](const Value& v) {
            choices_.supplier = static_cast<std::uint32_t>(platform::data::valueText(v).toUInt());
        };
        // Starts from the code list's own lookup, then gets a picker that opens over this dialog
        // and its target in choices_. This has to be complete before the lookups are opened below.
        referentLookup_ = codelists::salesRepLookup({});
        referentLookup_.picker = pickerHere(QStringLiteral("BrowseSFPRODAJ"), codelists::BrowseSFPRODAJ);
        referentLookup_.targetGet = [this] { return Value{std::int64_t{choices_.referent}}; };
        referentLookup_.targetSet = [this](const Value& v) {
            choices_.referent = static_cast<std::uint16_t>(platform::data::valueText(v).toUInt());
        };
        (void)lookups_.open({&supplierLookup_, &referentLookup_});
        auto* entries = new LookupEntries(*this, [this] { looked(); });
        // The index follows the order given to open(): 0 is the supplier, 1 the representative.
        // looked() and showSupplier() use the same numbers, so changing the order means changing
        // them too.
        const auto lookup = [this](std::size_t i) { return [this, i]() -> LookupField& { return lookups_[i]; }; };
        const auto pickable = [this] { return lookups_.isOpen(); };
        supplier_ = entries->addName(QStringLiteral("dobavitelj"), lookup(0), pickable, SeveralNames::OpenPicker);
        addCaptioned(*grid, row, QStringLiteral("Dobavitelj:"), supplier_);
        grid->addWidget(entries->addButton(supplier_), row++, 2);
        // The name serves twice: in capitals it is the partner record's field that showSupplier
        // reads, in small letters the widget's object name. "NASLOV" gives the field NASLOV and
        // the object "naslov".
        for (const auto& [caption, name] : {std::pair{"Naslov:", "NASLOV"}, std::pair{"Kraj:", "KRAJ"},
                                            std::pair{"Telefon:", "TELEFON"}, std::pair{"E-pošta:", "EMAIL"}}) {
            QLineEdit* e = shown(QString::fromUtf8(name).toLower(), {});
            addCaptioned(*grid, row++, QString::fromUtf8(caption), e);
            supplierFields_.push_back({QString::fromUtf8(name), e});
        }
        date_ = new QLineEdit(this);
        date_->setObjectName(QStringLiteral("datumdobave"));
        date_->installEventFilter(this);
        addCaptioned(*grid, row, QStringLiteral("Datum dobave:"), date_);
        // F6 opens the calendar pop-up; the button the month calendar, at today's month
        // whatever the field holds (Esc there gives today).
        auto* calendar = new QPushButton(QStringLiteral("Koledar"), this);
        // In a dialog, a push button is by default ready to be pressed by Enter. This is turned
        // off so that Enter in a field does not open the calendar.
        calendar->setAutoDefault(false);
        calendar->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(calendar, row++, 2);
        DateField::attach(*date_, kDate, calendar)->setButtonCalendar(shell::izbiraDatumaFromToday());
        place_ = new QLineEdit(choices_.place, this);
        place_->setObjectName(QStringLiteral("krajdostave"));
        place_->setMaxLength(255);
        addCaptioned(*grid, row++, QStringLiteral("Kraj dostave:"), place_);
        referent_ = entries->addName(QStringLiteral("referent"), lookup(1), pickable, SeveralNames::OpenPicker);
        addCaptioned(*grid, row, QStringLiteral("Referent - prodajalec(ka):"), referent_);
        grid->addWidget(entries->addButton(referent_), row++, 2);
        remarks_ = new QLineEdit(this);
        remarks_->setObjectName(QStringLiteral("opombe"));
        remarks_->setMaxLength(256);
        addCaptioned(*grid, row++, QStringLiteral("Opombe naročila:"), remarks_);
        grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        column->addLayout(grid);
        const ConfirmButtons buttons =
            addConfirmButtons(*this, *column, QStringLiteral("V redu"), QStringLiteral("Prekliči"));
        connect(buttons.confirm, &QPushButton::clicked, this, [this] { confirm(); });
        connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
        supplier_->setFocus();
    }
    // Closes the lookups while the dialog's members, the declarations among them, still exist.
    ~OrderWindow() override { lookups_.close(); }

    const OrderChoices& choices() const { return choices_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An empty delivery date is proposed as today + 8 when the field is entered.
        if (watched == date_ && event->type() == QEvent::FocusIn && date_->text().trimmed().isEmpty())
            date_->setText(kDate.format(qlonglong{platform::today() + 8}));
        return QDialog::eventFilter(watched, event);
    }

private:
    // The same picture writes the proposed date and reads the field back in confirm(), so the two
    // must stay one.
    inline static const platform::Picture kDate = platform::Picture::parse(u"@d6.");

    // After a name was typed, stepped to or picked: the supplier's and the
    // representative's records read again by their codes, and shown.
    void looked()
    {
        // Name entry can report when the lookups are not open; there are then no records to read.
        if (!lookups_.isOpen())
            return;
        if (choices_.supplier != 0)
            lookups_[0].targetAccepted();
        showSupplier();
        // With no representative, the SFPRODAJ record is cleared, so that it does not go on
        // holding the one chosen before.
        if (choices_.referent != 0)
            lookups_[1].targetAccepted();
        else
            context_.data().file(u"SFPRODAJ")->record().clear();
        // Three cases: with code 7 the field shows that representative's name; with code 0 after
        // an emptied field it becomes blank; with code 0 and a typed name that matches nothing,
        // the text stays for the user to correct.
        if (choices_.referent != 0 || !lookups_[1].noMatch())
            referent_->setText(choices_.referent != 0 ? lookups_.name(1) : QString());
    }
    void showSupplier()
    {
        // Read aside by the code, and only when there is one. Code 0 gives no partner without
        // touching the file.
        const auto partner = choices_.supplier
                                 ? shell::readAside(*context_.data().file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                                    [this](Record& p) { p.setInteger(u"SIFRA", choices_.supplier); })
                                 : std::nullopt;
        // A name typed that no partner's name starts with stays as typed.
        if (partner || !lookups_[0].noMatch())
            supplier_->setText(partner ? partner->text(u"NAZIV").trimmed() : QString());
        // Without a partner the address fields are blanked even if the typed name stays, so they
        // do not show the details of the supplier chosen before.
        for (const auto& [name, field] : supplierFields_)
            field->setText(partner ? partner->text(name).trimmed() : QString());
    }
    // The picker installed by `procedure`'s name, else the code list's own, over this
    // window.
    WindowProcedure pickerHere(const QString& procedure, WindowProcedure own)
    {
        return [this, procedure, own = std::move(own)](WindowContext& context, Request request, Continuation done) {
            // Looked up at each opening, not when the dialog is built, so a picker installed in
            // the meantime is used. It is copied, as is `own`, so the call does not depend on the
            // registry's entry.
            const WindowProcedure* installed = shell::windowProcedure(procedure);
            const WindowProcedure picker = installed ? *installed : own;
            QWidget* before = context.window;
            context.window = this;
            picker(context, request, [&context, before, done = std::move(done)](Response r) {
                // The former window is put back before `done` runs, so whatever `done` opens or
                // shows finds the context as it was before the pick.
                context.window = before;
                if (done)
                    done(r);
            });
        };
    }
    void confirm()
    {
        // The supplier is the one entry an order cannot do without. The representative may stay 0,
        // and the date, place and remarks may be empty.
        if (choices_.supplier == 0) {
            (void)platform::showMessage(orderconversion::kNoSupplierTitle, orderconversion::kNoSupplier,
                                        platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, this);
            supplier_->setFocus();
            return;
        }
        // Text that is not a date is not refused here: it becomes kNoDate, the same as an empty
        // field.
        choices_.deliveryDate = kDate.deformatDate(date_->text()).value_or(platform::kNoDate);
        choices_.place = place_->text();
        choices_.remarks = remarks_->text();
        accept();
    }

    WindowContext& context_;
    OrderChoices choices_;
    // Both declarations stand before lookups_, which is opened with pointers to them. Members are
    // destroyed in reverse order, so the declarations outlive it.
    LookupDeclaration supplierLookup_;
    LookupDeclaration referentLookup_;
    LookupSet lookups_{context_};
    QLineEdit* supplier_ = nullptr;
    // Partner field names with the widgets that show them, filled in the constructor and gone
    // through by showSupplier().
    std::vector<std::pair<QString, QLineEdit*>> supplierFields_;
    QLineEdit* date_ = nullptr;
    QLineEdit* place_ = nullptr;
    QLineEdit* referent_ = nullptr;
    QLineEdit* remarks_ = nullptr;
};

// The order's identity as the window opens: the sales type of "VrstaProdajeVP" of
// section "PRODAJAVP", read from the settings file at each opening, the main warehouse
// as found (0 and its message when not) and its place as the delivery place.
OrderChoices orderChoicesNow(WindowContext& context)
{
    const shell::Globals& g = shell::globals();
    OrderChoices c;
    // The settings are asked first, with "V" as their default; the global value is used only when
    // the context has no settings.
    const QString type = context.settings ? context.settings->readText(QStringLiteral("PRODAJAVP"),
                                                                       QStringLiteral("VrstaProdajeVP"),
                                                                       QStringLiteral("V"), 1)
                                          : g.VRSTAPRODAJEVP.clipped();
    // A setting that is there but blank also becomes "V": " " gives "V", while "M" stays "M".
    c.vrstaProdaje = type.trimmed().isEmpty() ? QStringLiteral("V") : type;
    c.stevilcenje = g.Stevilcenje.clipped();
    c.prostor = g.Prostor.clipped();
    c.naprava = g.Naprava.clipped();
    platform::data::Status status = platform::data::Status::Ok;
    // Joins the text, the error's code and its description: with code 35 the message ends in "35 -
    // " and that description. It only informs, and the window opens afterwards in either case.
    const auto readFailed = [&context](const QString& text, const platform::data::FileError& e) {
        (void)platform::showMessage(QStringLiteral(" OPOZORILO"),
                                    text + QString::number(e.code) + QStringLiteral(" - ") + e.text,
                                    platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, context.window);
    };
    // The order kind, for its description and document name; the window goes on without.
    const auto kind = shell::readAside(
        *context.data().file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY",
        [&c](Record& r) {
            r.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", orderconversion::kMark);
            r.setInteger(u"VRSTAPROMETA", orderconversion::kKind);
        },
        &status);
    if (!kind)
        readFailed(QStringLiteral(" Težave z branjem SFVRPROM :( ... ||"),
                   context.data().file(u"SFVRPROM")->lastError());
    const auto warehouse = shell::readAside(
        *context.data().file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
        [&g](Record& r) { r.setInteger(u"ENOTA", g.OSNOVNAENOTA); }, &status);
    if (warehouse) {
        c.enota = g.OSNOVNAENOTA;
        c.place = warehouse->text(u"KRAJENOTE").trimmed();
    } else {
        readFailed(QStringLiteral(" Težave z branjem SFENOTE :( ... ||"), context.data().file(u"SFENOTE")->lastError());
    }
    return c;
}

}  // namespace

void OknoNarociloIzPredracuna(WindowContext& context, Request, Continuation done)
{
    const std::optional<DocumentId> id = handedDocument(context.values);
    // When the value is not there, the list is simply empty. That is not refused here but after
    // the user has confirmed the window.
    std::vector<std::int64_t> marked;
    for (const QVariant& v : context.values.value(kMarkedValue).toList())
        marked.push_back(v.toLongLong());
    // Captures `done` by reference, so it may be called only before this function returns. The
    // closures below hold their own copy.
    const auto cancelled = [&done] {
        if (done)
            done(Response::Cancelled);
    };
    if (!id || !context.window)
        return cancelled();
    WindowContext* ctx = &context;
    const DocumentId proforma = *id;
    // Read before the dialog opens, so messages about a missing kind or warehouse appear first,
    // over the calling window.
    const OrderChoices proposed = orderChoicesNow(context);
    openPlacedDialog(
        context, orderconversion::kProcedure,
        [ctx, proposed](QWidget* parent) -> QDialog* { return new OrderWindow(*ctx, proposed, parent); },
        [ctx, proforma, marked, done](QDialog* dialog) {
            auto* window = static_cast<OrderWindow*>(dialog);
            if (!window || window->result() != QDialog::Accepted) {
                if (done)
                    done(Response::Cancelled);
                return;
            }
            // Confirmed with no line marked: the marking list's message, no order, and the
            // list closes as after every confirmed order window.
            if (marked.empty()) {
                (void)platform::showMessage(orderconversion::kNothingMarkedTitle, orderconversion::kNothingMarked,
                                            platform::MessageIcon::Exclamation, {}, 1, ctx->window);
                if (done)
                    done(Response::Cancelled);
                // Queued, so the window closes from the event loop after this closure has
                // returned, and not while the code called from it is still running.
                if (ctx->window)
                    QMetaObject::invokeMethod(ctx->window, "close", Qt::QueuedConnection);
                return;
            }
            // The choices are copied and the data folder is looked up on the window's thread,
            // before the pass starts. The worker then uses these copies and does not reach into
            // the dialog.
            const OrderChoices choices = window->choices();
            const QString folder = platform::currentPathMap()->dataFolder();
            auto result = std::make_shared<OrderResult>();
            runConversionPass(
                *ctx, orderconversion::kRunProcedure, QString(),
                [proforma, marked, choices, folder, result](DataContext& data, const ConversionProgress& progress) {
                    *result = proformaIntoOrder(data, proforma, marked, choices, folder, progress);
                    return result->ok();
                },
                [ctx, result, done](bool) {
                    // An empty text means there is nothing to tell, and no message box appears.
                    if (!result->text.isEmpty())
                        (void)platform::showMessage(result->title, result->text, result->icon,
                                                    {QStringLiteral("Zapri")}, 1, ctx->window);
                    // The caller is answered before the list is told to close. When no order was
                    // made, the list stays open and the user can try again.
                    if (done)
                        done(result->ok() ? Response::Completed : Response::Cancelled);
                    // The list closes after a made order.
                    if (result->ok() && ctx->window)
                        QMetaObject::invokeMethod(ctx->window, "close", Qt::QueuedConnection);
                });
        });
}

// --- OknoIzdelavaAvansiRacuna -----------------------------------------------------------------

namespace {

// The advance window: the pro-forma's number and total, the advance kind and warehouse
// shown; the invoice's date, the amount and date of the payment entered.
class AdvanceWindow : public QDialog {
public:
    AdvanceWindow(WindowContext& context, const DocumentId& id, const QVariantMap& values, QWidget* parent)
        : QDialog(parent), context_(context), id_(id)
    {
        // The handed values arrive as text. One that is missing or not a number becomes 0, for the
        // total as for the amount below.
        total_ = Decimal::parse(values.value(handkey::Znesek).toString().toStdString()).value_or(Decimal());
        choices_.date = platform::today();
        choices_.amount =
            Decimal::parse(values.value(handkey::Popust).toString().toStdString()).value_or(Decimal());
        // A missing date becomes 0, and the field below then starts empty, because only day
        // numbers above 0 are formatted.
        choices_.paymentDate = platform::DayNumber(values.value(handkey::Datum).toLongLong());
        const bool higher = values.value(handkey::StopnjaAvansa).toString() == u"V";
        const shell::Globals& g = shell::globals();
        // A rate of 0 in the globals counts as not set and is replaced: 22 for the higher, and 95
        // scaled by one place, that is 9.5, for the lower. The rate is only shown in this window;
        // it does not go into choices_.
        const Decimal rate = higher ? (g.VisjaStopnjaDDV.isZero() ? Decimal(22) : g.VisjaStopnjaDDV)
                                    : (g.NizjaStopnjaDDV.isZero() ? Decimal::fromScaled(95, 1) : g.NizjaStopnjaDDV);

        QVBoxLayout* column = dialogColumn(*this, advanceconversion::kProcedure, advanceconversion::kTitle);
        auto* grid = new QGridLayout;
        const auto shown = [this](const QString& name, const QString& text) {
            auto* e = new QLineEdit(text, this);
            e->setObjectName(name);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            return e;
        };
        const auto strip =
            codelists::DocumentStripTexts::read(context.data(), id.vrstaProdaje, kMark, choices_.kind, id.enota);
        int row = 0;
        addCaptioned(*grid, row, QStringLiteral("PREDRAČUN ŠT."),
                     shown(QStringLiteral("stevilka"), QString::number(id.stevilkaDokumenta)));
        grid->addWidget(shown(QStringLiteral("znesek"), kAmount.format(total_) + QStringLiteral(" EUR")), row++, 2);
        grid->addWidget(shown(QStringLiteral("opisprometa"), strip.kindDescription), row, 1);
        grid->addWidget(shown(QStringLiteral("vrstaprometa"), QString::number(choices_.kind)), row++, 2);
        addCaptioned(*grid, row++, QStringLiteral("Naziv dokumenta:"),
                     shown(QStringLiteral("nazivdokumenta"),
                           strip.kind ? strip.kind->text(u"NAZIVDOKUMENTA").trimmed() : QString()));
        addCaptioned(*grid, row, QStringLiteral("Skladišče-enota:"), shown(QStringLiteral("skladisce"), strip.warehouseName));
        grid->addWidget(shown(QStringLiteral("enota"), QString::number(id.enota)), row++, 2);
        addCaptioned(*grid, row++, QStringLiteral("Tip skladišča-enote:"),
                     shown(QStringLiteral("tipskladisca"), codelists::warehouseTypeInFull(strip.warehouseTip)));
        date_ = new QLineEdit(kDay.format(qlonglong{choices_.date}), this);
        date_->setObjectName(QStringLiteral("danes"));
        DateField::attach(*date_, kDay);
        addCaptioned(*grid, row++, QStringLiteral("Datum av. računa:"), date_);
        // An amount of 0 leaves the field empty, and entering the field then proposes the
        // pro-forma's total.
        amount_ = new QLineEdit(choices_.amount.isZero() ? QString() : kAmount.format(choices_.amount), this);
        amount_->setObjectName(QStringLiteral("popust"));
        amount_->installEventFilter(this);
        paymentDate_ = new QLineEdit(choices_.paymentDate > 0 ? kDay.format(qlonglong{choices_.paymentDate}) : QString(), this);
        paymentDate_->setObjectName(QStringLiteral("datum"));
        DateField::attach(*paymentDate_, kDay);
        addCaptioned(*grid, row, QStringLiteral("Znesek in datum plačila predračuna:"), amount_);
        grid->addWidget(paymentDate_, row++, 2);
        addCaptioned(*grid, row++, QStringLiteral("DDV:"),
                     shown(QStringLiteral("ddv"), kRate.format(rate) + QStringLiteral(" %")));
        grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        column->addLayout(grid);
        const ConfirmButtons buttons = addConfirmButtons(*this, *column, QStringLiteral("Naprej"), QStringLiteral("Prekliči"));
        next_ = buttons.confirm;
        // The button is watched for the focus, so that the event filter can send the user back to
        // an entry still missing.
        next_->installEventFilter(this);
        connect(next_, &QPushButton::clicked, this, [this] { proceed(); });
        connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
        date_->setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The fields are read at each watched focus change, so the tests below go by what is
            // typed now and not by what was read earlier.
            read();
            // An amount of 0 takes the pro-forma's total; "Naprej" is not reached by the
            // focus while the amount is 0 or the payment date empty.
            if (watched == amount_ && choices_.amount.isZero()) {
                // Only the text changes here; choices_.amount is still 0 until the next read().
                // With a total of 120, the field shows 120,  and the focus reaching the button
                // reads it as the amount, so the button keeps the focus if the payment date is
                // set.
                amount_->setText(kAmount.format(total_));
                // Selected once the focus has settled (a click would place the cursor
                // after it), so what the user types replaces the proposal.
                QTimer::singleShot(0, amount_, [this] { amount_->selectAll(); });
            }
            // The amount is asked for before the payment date. The focus is moved from the event
            // loop, because at this point the change to the button is still being carried out.
            if (watched == next_ && choices_.amount.isZero())
                QTimer::singleShot(0, amount_, [this] { amount_->setFocus(); });
            else if (watched == next_ && choices_.paymentDate <= 0)
                QTimer::singleShot(0, paymentDate_, [this] { paymentDate_->setFocus(); });
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    inline static const platform::Picture kDay = platform::Picture::parse(u"@d6.");
    inline static const platform::Picture kAmount = platform::Picture::parse(u"@n-15`2");
    inline static const platform::Picture kRate = platform::Picture::parse(u"@n6`2");

    void read()
    {
        // Text that cannot be read counts as not entered: kNoDate for the two dates, 0 for the
        // amount.
        choices_.date = kDay.deformatDate(date_->text()).value_or(platform::kNoDate);
        choices_.amount = kAmount.deformatNumber(amount_->text()).value_or(Decimal());
        choices_.paymentDate = kDay.deformatDate(paymentDate_->text()).value_or(platform::kNoDate);
    }
    void proceed()
    {
        // Read again, since the text can have changed after the last watched focus event.
        read();
        const auto [title, text] =
            advanceRefusal(choices_, platform::today(), shell::globals().DatumZakljuceneMesecneObdelave);
        // An empty text means no objection. Otherwise the reason is shown and the window stays
        // open with the entries as typed.
        if (!text.isEmpty()) {
            (void)platform::showMessage(title, text, platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1,
                                        this);
            return;
        }
        // Runs here on the window's thread with the context's own data, not as a pass with a
        // progress window, so the dialog waits until it is finished.
        const AdvanceResult r = proformaIntoAdvance(context_.data(), id_, choices_);
        (void)platform::showMessage(r.title, r.text, r.icon, {QString::fromUtf8(r.ok ? "Zapri" : "ZAPRI")}, 1, this);
        // A second message, shown after the result when the conversion also reports an
        // interruption.
        if (!r.interrupted.isEmpty())
            (void)platform::showMessage(advanceconversion::kWarningTitle, r.interrupted, platform::MessageIcon::Warning,
                                        {QStringLiteral("Zapri")}, 1, this);
        accept();
    }

    WindowContext& context_;
    DocumentId id_;
    AdvanceChoices choices_;
    // The pro-forma's total, shown at the top and proposed as the amount when that field is
    // entered empty.
    Decimal total_;
    QLineEdit* date_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* paymentDate_ = nullptr;
    QPushButton* next_ = nullptr;
};

}  // namespace

void OknoIzdelavaAvansiRacuna(WindowContext& context, Request, Continuation done)
{
    const std::optional<DocumentId> id = handedDocument(context.values);
    if (!id || !context.window) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    WindowContext* ctx = &context;
    const DocumentId proforma = *id;
    // A copy for the closure that builds the dialog, so the amounts and dates used are the ones
    // handed over at the call.
    const QVariantMap values = context.values;
    openPlacedDialog(
        context, advanceconversion::kProcedure,
        [ctx, proforma, values](QWidget* parent) -> QDialog* { return new AdvanceWindow(*ctx, proforma, values, parent); },
        [done](QDialog* dialog) {
            // Nothing is converted here: the advance window has done that before it closed, so
            // only the answer is left to give.
            if (done)
                done(dialog && dialog->result() == QDialog::Accepted ? Response::Completed : Response::Cancelled);
        });
}

void installConversionWindows()
{
    // The names are the only link between a caller and these functions, so this has to run before
    // any of the windows is opened by name.
    shell::installWindowProcedure(conversion::kStockCheckProcedure, KontrolaPredracuna);
    shell::installWindowProcedure(conversion::kNoteProcedure, OknoIzdelavaDobavnice);
    shell::installWindowProcedure(orderconversion::kProcedure, OknoNarociloIzPredracuna);
    shell::installWindowProcedure(advanceconversion::kProcedure, OknoIzdelavaAvansiRacuna);
    // The kind list opened by name, from outside the note window. NoteWindow builds its list
    // directly from kindPickerList and does not come through here.
    shell::installWindowProcedure(
        conversion::kKindPickerProcedure, [](WindowContext& context, Request request, Continuation done) {
            // The sales type comes from the handed pro-forma if there is one, otherwise from the
            // document context in the same values, so the list can also be opened without a
            // pro-forma.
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
