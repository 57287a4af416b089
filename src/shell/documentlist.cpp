/*
 * Keeps a document list open together with the files its rows look values up in, and supplies the
 * pieces from which such lists are declared: columns, filters, sort orders, buttons, look-ups and
 * a row of figures. KeptList opens the related files before it makes and opens the list, and
 * closes them after the list. The declaring functions mostly return plain values or closures that
 * run later, when a row is shown or a button is pressed. Those closures find windows by name at
 * the moment of use and read related records through a RelatedRecords they hold by reference, so
 * that object must outlive the declaration.
 */
#include "shell/documentlist.h"

#include <QBoxLayout>
#include <QWidget>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listfocus.h"

namespace shell {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Value;
using namespace platform::ui;

// Only remembers the names; no file is touched until open().
KeptList::KeptList(platform::ui::WindowContext& context, QStringList relatedFiles)
    : context_(context), files_(std::move(relatedFiles))
{
}

// Harmless when the list never opened or was closed before, since close() then returns at once.
KeptList::~KeptList() { close(); }

bool KeptList::open(const platform::ui::ListDeclaration& declaration,
                    const std::function<void(platform::ui::ListController&)>& prepare)
{
    // A second open leaves the running list as it is, ignores the new declaration and returns
    // false.
    if (open_)
        return false;
    // The files come first because the list's first read may already look values up in them. A
    // name the data context does not know is skipped.
    for (const QString& file : files_)
        if (FileAccess* f = context_.data().file(file))
            (void)f->open(Report::Quiet);  // a file that cannot be opened shows nothing in its columns
    // After close() the old controller is still here; opening again replaces it, so a reference
    // kept from the earlier opening is no longer valid.
    list_ = std::make_unique<platform::ui::ListController>(context_, declaration, context_.settings);
    if (prepare)
        prepare(*list_);
    if (!list_->open()) {
        // `open_` is still false here, so close() would return without doing anything; the files
        // have to be closed directly.
        closeFiles();
        list_.reset();
        return false;
    }
    open_ = true;
    return true;
}

bool KeptList::openAtEnd(const platform::ui::ListDeclaration& declaration)
{
    if (!open(declaration))
        return false;
    list_->end();
    return true;
}

void KeptList::close()
{
    // The flag pairs one closing of the files with one successful open(), however often close() is
    // called.
    if (!open_)
        return;
    // Cleared before the list closes, so a close() reached again from within that call does
    // nothing.
    open_ = false;
    list_->close();
    closeFiles();
}

// Does nothing while a form of the list is open or the list is closed. `forget` has to run before
// the refresh, or the lists under it would show figures kept from the earlier read.
void KeptList::readChildrenAgain(const std::function<void()>& forget)
{
    if (!idle())
        return;
    if (forget)
        forget();
    for (auto& child : list_->children())
        child->refresh();
}

// A missing filter value converts to 0 and so means all documents. With the filter at 1 and the
// number at 1250 the result is 1250; with the filter at 1 and no number it is 0, not nothing.
std::optional<std::int32_t> oneDocumentOf(const QVariantMap& values)
{
    if (values.value(kFilterDokumenta).toInt() != 1)
        return std::nullopt;
    return static_cast<std::int32_t>(values.value(kStevilkaDokumenta).toInt());
}

void KeptList::closeFiles()
{
    for (const QString& file : files_)
        if (FileAccess* f = context_.data().file(file))
            (void)f->close(Report::Quiet);
}

// --- declaring a document list -----------------------------------------------------------------

int listCharacters(int units)
{
    // Four units make one character, rounded up and never below 1: 40 units give 43 / 4 = 10, 41
    // give 44 / 4 = 11, and 0 gives 3 / 4 = 0, raised to 1.
    return std::max(1, (units + 3) / 4);
}

ListColumn charColumn(const char* heading, const char* field, const char* picture, int characters)
{
    // A null `field` becomes an empty name, for a column whose value is related or computed.
    return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(), QString::fromUtf8(picture),
                  characters);
}

ListColumn unitColumn(const char* heading, const char* field, const char* picture, int units)
{
    return charColumn(heading, field, picture, listCharacters(units));
}

ListColumn sortedBy(ListColumn c, bool on, const char* key)
{
    // When off, a sort key the column already has stays; sortedByValue differs in writing its flag
    // either way.
    if (on)
        c.sortKey = QString::fromUtf8(key);
    return c;
}

ListColumn sortedByValue(ListColumn c, bool on)
{
    c.sortsByValue = on;
    return c;
}

StoreFilter documentGroupFilter(const DocumentContext& c, std::optional<std::int32_t> one)
{
    // The group's values are taken now. A later change in the context does not reach this filter,
    // whereas the range of documentGroupOrder asks the context each time.
    StoreFilter f{{QStringLiteral("DOK:VRSTAPRODAJE"), Value{c.vrstaProdaje}},
                  {QStringLiteral("DOK:ENOTA"), Value{std::int64_t{c.enota}}},
                  {QStringLiteral("DOK:OZNAKADOKUMENTA"), Value{c.oznakaDokumenta}},
                  {QStringLiteral("DOK:VRSTAPROMETA"), Value{std::int64_t{c.vrstaPrometa}}}};
    if (one)
        f.emplace_back(QStringLiteral("DOK:STEVILKADOKUMENTA"), std::int64_t{*one});
    return f;
}

StoreFilter oneDocumentFilter(std::optional<std::int32_t> one)
{
    if (one)
        return {{QStringLiteral("DOK:STEVILKADOKUMENTA"), std::int64_t{*one}}};
    return {};
}

ListDeclaration documentLinesList(const QString& procedure)
{
    // The four group fields that documentGroupFilter tests, then the number: together they tie the
    // lines to one header.
    const QStringList header{QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:ENOTA"),
                             QStringLiteral("DOK:OZNAKADOKUMENTA"), QStringLiteral("DOK:VRSTAPROMETA"),
                             QStringLiteral("DOK:STEVILKADOKUMENTA")};
    return {.procedure = procedure,
            .file = QStringLiteral("DOKPROME"),
            .sortOrders = {{.key = QStringLiteral("DOKPROME:ENOTASTEVILKAKLJUC"),
                            .locator = LocatorKind::Incremental,
                            .rangeFrom = {header.begin(), header.end()}}},
            .embedded = true,
            .listControl = 2,
            .keepsPosition = false};
}

namespace {

void setCaptions(ListButtons& b, const FormButtonCaptions& captions)
{
    b.select = captions.select;
    b.insert = captions.insert;
    b.change = captions.change;
    b.remove = captions.remove;
    b.close = captions.close;
}

}  // namespace

// `form` is a function, so both the name and the installation are looked up at each test; a form
// installed after the declaration was made still enables the buttons.
void setFormButtons(ListDeclaration& d, const FormButtonCaptions& captions, std::function<QString()> form)
{
    setCaptions(d.buttons, captions);
    d.buttons.insertAllowed = [form](const ListController&) { return windowProcedure(form()) != nullptr; };
    d.buttons.changeAllowed = [form](const Record&) { return windowProcedure(form()) != nullptr; };
    d.buttons.deleteAllowed = [form](const Record&) { return windowProcedure(form()) != nullptr; };
}

void setLineFormButtons(ListDeclaration& d, const FormButtonCaptions& captions, std::function<QString()> form,
                        std::function<bool()> hasHeader)
{
    // This must come first: it sets an insert test of its own, which the next statement replaces
    // with one that also wants a header. Change and delete keep the plain test.
    setFormButtons(d, captions, form);
    d.buttons.insertAllowed = [form, hasHeader = std::move(hasHeader)](const ListController&) {
        return windowProcedure(form()) != nullptr && hasHeader();
    };
}

RelatedValue relatedValue(RelatedRecords& related, const char* file, const char* key, const char* field,
                          const char* from, const char* shown)
{
    // The closure keeps the pointers, not copies of the text, so the names must live as long as it
    // does; string literals do. A row without a match gives an empty value.
    return [&related, file, key, field, from, shown](DataContext& data, const Record& r) -> Value {
        const auto found = related.read(data, QString::fromUtf8(file), QString::fromUtf8(key),
                                        {{QString::fromUtf8(field), r.value(QString::fromUtf8(from))}});
        return found ? found->value(QString::fromUtf8(shown)) : Value{};
    };
}

RelatedValue partnerName(RelatedRecords& related)
{
    return relatedValue(related, "SFPARTN", "SFPARTN:SIFRAKLJUC", "SIFRA", "PARTNER", "NAZIV");
}

RelatedValue authorName(RelatedRecords& related)
{
    return relatedValue(related, "SFPRODAJ", "SFPRODAJ:SIFRAKLJUC", "SIFRA", "REFERENT", "IME");
}

platform::ui::RelatedField partnerNameOrder(const char* prefix)
{
    return partnerFieldOrder(prefix, "NAZIV");
}

// With prefix "DOK" and field "NAZIV" the row's DOK:PARTNER leads to the partner, and
// SFPARTN:NAZIV gives the order.
platform::ui::RelatedField partnerFieldOrder(const char* prefix, const char* field)
{
    return {QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
            {QString::fromUtf8(prefix) + QStringLiteral(":PARTNER")},
            QStringLiteral("SFPARTN:") + QString::fromUtf8(field)};
}

platform::ui::RelatedField authorNameOrder(const char* prefix)
{
    return {QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
            {QString::fromUtf8(prefix) + QStringLiteral(":REFERENT")}, QStringLiteral("SFPRODAJ:IME")};
}

RelatedValue vatRate(RelatedRecords& related)
{
    return relatedValue(related, "SFDDV", "SFDDV:SIFRADDVKLJUC", "SIFRADDV", "SIFRADDV", "STOPNJADDV");
}

RelatedValue productField(RelatedRecords& related, const char* shown)
{
    return relatedValue(related, "ARTIKLI", "ARTIKLI:SIFRAKLJUC", "EAN", "EAN", shown);
}

// Takes two look-ups, which relatedValue cannot do: the line holds the product's code, and only
// the product holds its unit's code. A miss in either leaves the value empty.
RelatedValue productUnitName(RelatedRecords& related)
{
    return [&related](DataContext& data, const Record& line) -> Value {
        const auto product = related.read(data, QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                                          {{QStringLiteral("EAN"), line.value(u"EAN")}});
        if (!product)
            return Value{};
        const auto unit = related.read(data, QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                       {{QStringLiteral("SIFRAEM"), product->value(u"MERSKAENOTA")}});
        return unit ? unit->value(u"NAZIVEM") : Value{};
    };
}

ListExtraButton handOverButton(const HandOver& to, std::function<bool(ListController&)> prepare,
                               std::function<void(ListController&)> after)
{
    ListExtraButton b;
    b.caption = to.caption;
    b.tip = to.tip;
    b.key = to.key;
    b.enabled = [procedure = to.procedure, needsRow = to.needsRow](const ListController& list) {
        return (!needsRow || list.highlighted() >= 0) && windowProcedure(procedure);
    };
    b.action = [procedure = to.procedure, needsRow = to.needsRow, focusesRows = to.focusesRows,
                prepare = std::move(prepare), after = std::move(after)](ListController& list) {
        const WindowProcedure* call = windowProcedure(procedure);
        // Tests again what `enabled` tested, as the action does not rely on the button's state.
        // `prepare` comes last, so it changes no values when the window is missing or a needed row
        // is not highlighted.
        if (!call || (needsRow && list.highlighted() < 0) || (prepare && !prepare(list)))
            return;
        // The list may be gone by the time the called window ends. The weak pointer is checked
        // before `list` is touched, because the reference alone cannot tell.
        std::weak_ptr<int> alive = list.lifetime();
        (*call)(list.context(), Request::None, [&list, alive, after, focusesRows](Response) {
            if (alive.expired() || list.isClosed())
                return;
            // `after` takes the place of the refresh; one that changes what the rows show has to
            // read the list again itself.
            if (after)
                after(list);
            else
                list.refresh();
            // `after` may have closed the list, hence the second test.
            if (focusesRows && !list.isClosed())
                platform::ui::focusRows(list);
        });
    };
    return b;
}

void callFormByName(const QString& procedure, WindowContext& context, Request request,
                    const std::function<bool(QVariantMap&)>& hand, std::function<void()> after, Continuation done)
{
    const WindowProcedure* form = windowProcedure(procedure);
    // `hand` is not asked when the form is not installed. On this path `after` does not run, since
    // no form was open, but `done` still hears of the cancellation.
    if (!form || !hand(context.values)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    (*form)(context, request, [after = std::move(after), done = std::move(done)](Response r) {
        // Runs whatever the response, a cancelled form included.
        if (after)
            after();
        if (done)
            done(r);
    });
}

void handLineProduct(ListController& lines)
{
    // The highlighted index is used untested, so a row must be highlighted; handOverButton sees to
    // that before `prepare` when `needsRow` is set.
    lines.context().values.insert(kOdEan, platform::clipped(lines.rowRecord(lines.highlighted()).text(u"EAN")));
}

DocumentStripLayout shortStrip(int nameWidth, int descriptionWidth)
{
    return {.typePrompt = QStringLiteral("Tip:"),
            .kindPrompt = QStringLiteral("VP:"),
            .nameWidth = nameWidth,
            .descriptionWidth = descriptionWidth};
}

DocumentStripLayout wordedStrip(int nameWidth, int descriptionWidth)
{
    return {.typePrompt = QStringLiteral("Vrsta skladišča:"),
            .kindPrompt = QStringLiteral("Vrsta prometa:"),
            .nameWidth = nameWidth,
            .descriptionWidth = descriptionWidth};
}

ListPanel figuresPanel(std::vector<DisplayRowItem> items, std::function<DisplayTexts(ListController&)> texts)
{
    ListPanel panel = displayRowPanel(std::move(items), std::move(texts));
    // The rest of the row stays empty.
    panel.make = [make = std::move(panel.make)](ListController& list) {
        QWidget* widget = make(list);
        // Relies on displayRowPanel giving its widget a box layout; the cast does not check it.
        static_cast<QBoxLayout*>(widget->layout())->addStretch(1);
        return widget;
    };
    return panel;
}

DisplayRowItem figure(QString prompt, QString name, int characters, QString tip, DisplayAlign align)
{
    // The item gets no text here; in a figuresPanel the `texts` function supplies it.
    return {.prompt = std::move(prompt),
            .characters = characters,
            .field = {.name = std::move(name), .tip = std::move(tip), .align = align}};
}

}  // namespace shell
