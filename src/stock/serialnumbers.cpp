/*
 * Runs the lists of serial numbers in three kinds: those of one document, those of one product,
 * and the whole register. SerialNumberList builds its declaration from the kind, takes the handed
 * line when it opens, and uses that line both for the range it shows and for the inserts it
 * allows. A list called from a window lives in a modal dialog, one called without a window is kept
 * in a shared vector until it has closed, and the register starts as an MDI child. Closing
 * releases the files of the names first and then tells the caller through the finished callback.
 */
#include "stock/serialnumbers.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/services/qtmessageservice.h"
#include "platform/ui/listview.h"
#include "platform/ui/placement.h"
#include "shell/documentmarks.h"
#include "shell/procedures.h"
#include "stock/serialforms.h"

namespace stock {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;

namespace {

// The files of the row's names: open while a list is, so that a row only reads.
const QString kNameFiles[] = {QStringLiteral("SFENOTE"), QStringLiteral("ARTIKLI"), QStringLiteral("SFVRPROM")};

// The orders of the serial numbers by the names their columns show, each read through the
// key its name is (serialforms.cpp).
RelatedField kindOrder()
{
    // The linking fields are the ones by which serialKindDescription finds its record, so the
    // column sorts by the same description it shows. A change of key there has to be repeated
    // here.
    return {QStringLiteral("SFVRPROM"),
            QStringLiteral("SFVRPROM:PRIMARYKEY"),
            {QStringLiteral("SNSTEV:VRSTAPRODAJE"), QStringLiteral("SNSTEV:OZNAKADOKUMENTA"),
             QStringLiteral("SNSTEV:VRSTAPROMETA")},
            QStringLiteral("SFVRPROM:OPISPROMETA")};
}

// The column shows NAZIV but is sorted by KRATEKNAZIV, so products that agree in the latter count
// as equal for the order.
RelatedField productOrder()
{
    // The name's first part, as the product's name key orders it.
    return {QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"), {QStringLiteral("SNSTEV:EAN")},
            QStringLiteral("ARTIKLI:KRATEKNAZIV")};
}

RelatedField warehouseOrder()
{
    return {QStringLiteral("SFENOTE"), QStringLiteral("SFENOTE:ENOTAKLJUC"), {QStringLiteral("SNSTEV:ENOTA")},
            QStringLiteral("SFENOTE:NAZIV")};
}

ListColumn serialNamedColumn(const char* heading, QString (*name)(DataContext&, const Record&), RelatedField order,
                             const char* picture, int width)
{
    // The use stays empty because the value is no field of SNSTEV: it is worked out from the row's
    // record through the name function. The lookup needs the files in kNameFiles, which open()
    // keeps open for as long as the list is.
    return column(QString::fromUtf8(heading), {}, QString::fromUtf8(picture), width)
        .relatedBy([name](DataContext& data, const Record& serial) { return Value(name(data, serial)); })
        .sortedByRelated(std::move(order));
}

ListColumn serialFieldColumn(const char* heading, const char* use, const char* picture, int width)
{
    return column(QString::fromUtf8(heading), QString::fromUtf8(use), QString::fromUtf8(picture), width);
}

// The document list that shows a number's document, by its mark; empty: none.
QString documentListOf(const Record& serial)
{
    // Two marks lead to a document list. A number with another mark gets an empty name, which
    // canOpenDocument takes as no document to show.
    const QString mark = serial.text(u"OZNAKADOKUMENTA").trimmed();
    if (mark == shell::marks::kDeliveryNote)
        return seriallist::kNoteList;
    if (mark == shell::marks::kReceipt)
        return seriallist::kReceiptList;
    return {};
}

// The lists open without a window, until they close.
std::vector<std::shared_ptr<SerialNumberList>>& headlessLists()
{
    // The vector owns these lists: without a window there is no widget to hold them, and they
    // would be destroyed as soon as openSerialList returned.
    static std::vector<std::shared_ptr<SerialNumberList>> lists;
    return lists;
}

void forgetClosedHeadless()
{
    // Closed lists are dropped here, on the next opening or lookup, and not from their own closed
    // handler, which would destroy an object whose code is still running.
    std::erase_if(headlessLists(), [](const auto& l) { return l->list().isClosed(); });
}

// A line handed the old way: the document header in the DOKUMENT buffer, the line in
// the DOKPROME buffer.
std::optional<SerialNumberLine> lineOfBuffers(WindowContext& context)
{
    FileAccess* header = context.data().file(u"DOKUMENT");
    FileAccess* lines = context.data().file(u"DOKPROME");
    // A blank EAN means that the line buffer holds no line, so the list opens without one and
    // refuses inserts.
    if (!header || !lines || lines->record().text(u"EAN").trimmed().isEmpty())
        return std::nullopt;
    const Record& h = header->record();
    SerialNumberLine line = SerialNumberLine::ofLine(lines->record(), h.day(u"DATUMDOKUMENTA"));
    // The document's identity comes from the header and replaces what ofLine read from the line
    // buffer; product, quantity and line number remain those of the line.
    line.vrstaProdaje = h.text(u"VRSTAPRODAJE");
    line.oznakaDokumenta = h.text(u"OZNAKADOKUMENTA");
    line.vrstaPrometa = static_cast<std::uint16_t>(h.integer(u"VRSTAPROMETA"));
    line.stevilkaDokumenta = static_cast<std::uint32_t>(h.integer(u"STEVILKADOKUMENTA"));
    line.enota = static_cast<std::uint16_t>(h.integer(u"ENOTA"));
    return line;
}

}  // namespace

// --- the list ------------------------------------------------------------------------------

SerialNumberList::SerialNumberList(WindowContext& context, SerialListKind kind) : context_(context), kind_(kind)
{
    // Has to come before the controller, which is built from decl_. The handlers declared there
    // capture this, so the object must stay at its address for as long as the list lives.
    declare();
    list_ = std::make_unique<ListController>(context_, decl_, context_.settings);
}

// A list destroyed while still open is closed first, while the members its handlers use still
// exist.
SerialNumberList::~SerialNumberList() { close(); }

SerialNumberList* SerialNumberList::topmost(const WindowContext& context)
{
    // Closed lists go first, so that the search below cannot return one of them.
    forgetClosedHeadless();
    const auto& lists = headlessLists();
    // Searched from the end, so the list opened last in this context is found first. Contexts are
    // compared by address, and a list shown in a dialog is not in this vector.
    for (auto it = lists.rbegin(); it != lists.rend(); ++it)
        if (&(*it)->context_ == &context)
            return it->get();
    return nullptr;
}

// The common part comes first, then the columns, range and buttons of the kind. This runs in the
// constructor, before a line or product is known, so whatever depends on them is declared as a
// function and not as a value.
void SerialNumberList::declare()
{
    ListDeclaration& d = decl_;
    d.file = QStringLiteral("SNSTEV");
    d.buttons.select.clear();  // shown disabled below: nothing picks from these lists
    d.buttons.insert.clear();  // "&Dodaj" below: the line's own insert
    d.buttons.close = QStringLiteral("ZAPRI");
    // The list's own form calls go through callForm, which adds the line the list holds; without
    // that detour an insert would be refused as having no line.
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        callForm(context, request, std::move(done));
    };
    // The name files are released before finished runs, because the caller's continuation may go
    // on to use them or to open another window.
    d.closed = [this](ListController& list) {
        closeNames();
        if (finished)
            finished(list.response());
    };
    d.keepsPosition = true;
    const auto disabledSelect = [](const char* caption) {
        return ListExtraButton{.caption = QString::fromUtf8(caption), .enabled = [](const ListController&) { return false; }};
    };
    // Calls insert() of this class, which besides opening the form also ends a product list once
    // the form has answered.
    const ListExtraButton add{.caption = QStringLiteral("&Dodaj"),
                              .action = [this](ListController&) { insert(); },
                              .key = Qt::Key_Insert};
    // The button uses the same test that openDocument repeats, so F8 on a row without a reachable
    // document does nothing and shows no message.
    const auto document = [this](const char* caption) {
        return ListExtraButton{.caption = QString::fromUtf8(caption),
                               .enabled = [this](const ListController&) { return canOpenDocument(); },
                               .action = [this](ListController&) { (void)openDocument(); },
                               .key = Qt::Key_F8};
    };

    switch (kind_) {
    case SerialListKind::Document:
        d.procedure = serialprocedure::BrowseSNSTEVDokument;
        d.title = seriallist::kDocumentTitle;
        // The functions are evaluated after open() has set line_. They fix the document's four
        // fields and leave out the warehouse and product that countSerialNumbers adds, so the list
        // shows the numbers of the whole document. For example, a document with two products shows
        // the numbers of both, while an insert counts those of the handed line's product.
        d.sortOrders = {{.key = QStringLiteral("SNSTEV:DOKUMENTKLJUC"),
                         .locator = LocatorKind::Incremental,
                         .range = {[this] { return Value(line_ ? line_->vrstaProdaje : QString()); },
                                   [this] { return Value(line_ ? line_->oznakaDokumenta : QString()); },
                                   [this] { return Value(std::int64_t{line_ ? line_->vrstaPrometa : 0}); },
                                   [this] { return Value(std::int64_t{line_ ? line_->stevilkaDokumenta : 0}); }}}};
        d.sortsColumnsByValue = true;
        d.columns = {
            serialFieldColumn("Dokument", "SNSTEV:STEVILKADOKUMENTA", "@n_7", 8).aligned(Qt::AlignRight),
            serialNamedColumn("Opis prometa", serialKindDescription, kindOrder(), "@s40", 30),
            serialFieldColumn("Koda (EAN)", "SNSTEV:EAN", "@S13B", 14).sortedBy(QStringLiteral("SNSTEV:SIFRAKLJUC")),
            serialNamedColumn("Naziv izdelka", serialProductName, productOrder(), "@s60", 35),
            serialFieldColumn("SERIJSKA ŠTEVILKA", "SNSTEV:SN", "@s20", 20).sortedBy(QStringLiteral("SNSTEV:SNKLJUC")),
            serialFieldColumn("Oznaka", "SNSTEV:OZNAKADOKUMENTA", "@s1", 3).aligned(Qt::AlignCenter, Qt::AlignCenter),
            serialFieldColumn("Šifra", "SNSTEV:ENOTA", "@n3B", 5)
                .aligned(Qt::AlignRight)
                .sortedBy(QStringLiteral("SNSTEV:DOKUMENTKLJUC")),
            serialNamedColumn("in naziv skladišča", serialWarehouseName, warehouseOrder(), "@s60", 30),
        };
        d.buttons.close = QStringLiteral("Zapri");
        d.extraButtons = {disabledSelect("&Izberi"), add};
        break;
    case SerialListKind::Product:
        d.procedure = serialprocedure::BrowseSNSTEVenArtikel;
        d.title = seriallist::kTitle;
        // product_ is set in open(), from the handed line or else from the ARTIKLI buffer, before
        // the list reads its range.
        d.sortOrders = {{.key = QStringLiteral("SNSTEV:SIFRAKLJUC"),
                         .locator = LocatorKind::Incremental,
                         .range = {[this] { return Value(product_); }}}};
        d.sortsColumnsByValue = true;
        d.columns = {
            serialFieldColumn("SERIJSKA ŠTEVILKA", "SNSTEV:SN", "@s20", 20)
                .sortedBy(QStringLiteral("SNSTEV:SIFRAKLJUC")),
            serialFieldColumn("ŠT.DOK.", "SNSTEV:STEVILKADOKUMENTA", "@n_7", 8).aligned(Qt::AlignRight),
            serialNamedColumn("OPIS", serialKindDescription, kindOrder(), "@s40", 30),
            serialFieldColumn("VD", "SNSTEV:OZNAKADOKUMENTA", "@s1", 3).aligned(Qt::AlignCenter, Qt::AlignCenter),
            serialFieldColumn("EAN", "SNSTEV:EAN", "@S13B", 14),
            serialNamedColumn("Naziv izdelka", serialProductName, productOrder(), "@s60", 35),
            serialFieldColumn("Šifra", "SNSTEV:ENOTA", "@n3B", 5).aligned(Qt::AlignRight),
            serialNamedColumn("in naziv skladišča", serialWarehouseName, warehouseOrder(), "@s60", 30),
        };
        d.extraButtons = {disabledSelect(" &IZBERI "), add, document(" VPOGLED   [F8]")};
        break;
    case SerialListKind::Register:
        d.procedure = serialprocedure::BrowseSNSTEV;
        d.title = seriallist::kTitle;
        // No range here: the register runs over the serial numbers of all products and documents.
        d.sortOrders = {{.key = QStringLiteral("SNSTEV:SIFRAKLJUC"), .locator = LocatorKind::Incremental}};
        d.sortsColumnsByValue = true;
        d.columns = {
            serialFieldColumn("ŠTEV.", "SNSTEV:STEVILKADOKUMENTA", "@n_7", 8).aligned(Qt::AlignRight),
            serialNamedColumn("OPIS DOKUMENTA", serialKindDescription, kindOrder(), "@s40", 30),
            serialFieldColumn("KODA  (EAN)", "SNSTEV:EAN", "@S13B", 14).sortedBy(QStringLiteral("SNSTEV:SIFRAKLJUC")),
            serialNamedColumn("NAZIV IZDELKA", serialProductName, productOrder(), "@s60", 35),
            serialFieldColumn("SERIJSKA ŠTEVILKA", "SNSTEV:SN", "@s20", 20).sortedBy(QStringLiteral("SNSTEV:SNKLJUC")),
            serialFieldColumn("Šifra", "SNSTEV:ENOTA", "@n3B", 5).aligned(Qt::AlignRight),
            serialNamedColumn("in naziv skladišča", serialWarehouseName, warehouseOrder(), "@s60", 30),
            serialFieldColumn("Oznaka dokumenta", "SNSTEV:OZNAKADOKUMENTA", "@s1", 3)
                .aligned(Qt::AlignCenter, Qt::AlignCenter),
        };
        d.extraButtons = {disabledSelect("&IZBERI"), add, document("  VPOGLED    [F8]")};
        break;
    }
}

bool SerialNumberList::open()
{
    // Never a pick: the caller's request goes.
    context_.zahtevaOkna = Request::None;
    // Taken before list_->open(), because the ranges read line_ and product_. The member keeps the
    // line for later inserts, since the context's values no longer hold it.
    line_ = SerialNumberLine::take(context_.values);
    if (!line_ && kind_ == SerialListKind::Document)
        line_ = lineOfBuffers(context_);
    // Without a line the product comes from the ARTIKLI buffer. That gives the list its range, but
    // line_ stays empty, so inserts are still refused.
    if (kind_ == SerialListKind::Product) {
        if (line_)
            product_ = line_->ean;
        else if (FileAccess* products = context_.data().file(u"ARTIKLI"))
            product_ = products->record().text(u"EAN");
    }
    // Opened before the list, so that the first rows already find their names.
    for (const QString& file : kNameFiles)
        if (FileAccess* f = context_.data().file(file))
            (void)f->open(Report::Quiet);  // one that cannot be opened shows no names
    if (!list_->open()) {
        // namesOpen_ is still false here, so closeNames() would do nothing and the files have to
        // be closed directly.
        for (const QString& file : kNameFiles)
            if (FileAccess* f = context_.data().file(file))
                (void)f->close(Report::Quiet);
        return false;
    }
    // Hands the closing of the name files over to closeNames(), which the closed handler calls.
    namesOpen_ = true;
    return true;
}

void SerialNumberList::close()
{
    list_->close();  // nothing when it closed already
}

void SerialNumberList::closeNames()
{
    // Reads and clears the flag in one step, so a second call does nothing. Otherwise it would
    // close files that have been opened again by another window in the meantime.
    if (!std::exchange(namesOpen_, false))
        return;
    for (const QString& file : kNameFiles)
        if (FileAccess* f = context_.data().file(file); f && f->isOpen())
            (void)f->close(Report::Quiet);
}

void SerialNumberList::callForm(WindowContext& context, Request request, Continuation done)
{
    // The two forms differ in their title; the product list and the register share one of them.
    // The register without a line passes an empty line_, with which callSerialNumberForm refuses
    // the insert.
    const FormDeclaration& form = kind_ == SerialListKind::Document ? updateSNSTEVSvojaForm() : updateSNSTEVForm();
    callSerialNumberForm(form, context, request, line_, std::move(done));
}

void SerialNumberList::insert(Continuation done)
{
    // The answer can arrive after this object is gone. The weak pointer expires together with
    // life_, and it has to be tested before a member is touched.
    std::weak_ptr<int> alive = life_;
    // A product list ends as soon as its insert has answered, after a cancelled form as well,
    // while the other kinds stay open. The caller's done runs in either case, even when the list
    // no longer exists.
    list_->callForm(Request::Insert, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && kind_ == SerialListKind::Product && !list_->isClosed())
            list_->end();
        if (done)
            done(r);
    });
}

bool SerialNumberList::canOpenDocument() const
{
    const int row = list_->highlighted();
    // A negative row means that nothing is highlighted, as in an empty list.
    if (row < 0)
        return false;
    const QString name = documentListOf(list_->rowRecord(row));
    return !name.isEmpty() && shell::installedProcedure(name);
}

bool SerialNumberList::openDocument()
{
    // A list with a form open keeps its record for that form, so no document is started meanwhile.
    if (!canOpenDocument() || list_->formOpen())
        return false;
    FileAccess& file = list_->file();
    // The row may be older than the file, so the record is read again before its fields are used.
    // If that fails, the list is refreshed and no document opens.
    if (file.reget(Report::Quiet) != Status::Ok) {  // gone meanwhile
        list_->refresh();
        return false;
    }
    const Record& serial = file.record();
    // Worked out again from the record just read: its mark can have changed since the row was
    // shown, so the earlier test does not guarantee a factory here.
    const QString name = documentListOf(serial);
    const shell::ProcedureFactory* factory = shell::installedProcedure(name);
    if (!factory)
        return false;
    // Copies the document's identity out of the record buffer, so the started window does not
    // depend on what the buffer holds later.
    OneDocument one;
    one.document.vrstaProdaje = serial.text(u"VRSTAPRODAJE");
    one.document.oznakaDokumenta = serial.text(u"OZNAKADOKUMENTA");
    one.document.vrstaPrometa = static_cast<std::uint16_t>(serial.integer(u"VRSTAPROMETA"));
    one.document.enota = static_cast<std::uint16_t>(serial.integer(u"ENOTA"));
    one.stevilkaDokumenta = static_cast<std::uint32_t>(serial.integer(u"STEVILKADOKUMENTA"));
    const bool started = shell::startWindow(name, one.values(), *factory);
    // The list may have been closed while the document's window was being started, hence the test
    // before the refresh.
    if (!list_->isClosed())
        list_->refresh();
    return started;
}

// --- the windows -----------------------------------------------------------------------------

namespace {

// Whether the list starts with the insert of a line being added.
bool startsWithInsert(const SerialNumberList& list)
{
    // Applies to a product list whose line is just being added. The document list and the register
    // open without a form, even when the line they were handed is new.
    return list.kind() == SerialListKind::Product && list.line() && list.line()->novaPostavka;
}

// A list called in its caller's context: a window over the caller's, blocking only it.
class SerialListWindow : public QDialog {
public:
    SerialListWindow(WindowContext& context, SerialListKind kind, QWidget* parent)
        : QDialog(parent), list_(context, kind)
    {
        setWindowTitle(list_.declaration().title);
        setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The list opens before its view is built on it. The result is kept, because a constructor
        // has no other way to report the failure.
        opened_ = list_.open();
        view_ = new ListView(list_.list(), this);
        view_->finished = [this](Response r) { done(r == Response::Completed ? Accepted : Rejected); };
        layout->addWidget(view_);
        // Settings are optional; without them the window keeps its default place and
        // storePlacement() saves nothing.
        if (auto& s = list_.list().settings(); s && list_.declaration().keepsPosition)
            restoreWindowPlacement(*this, *s, list_.declaration().procedure, Sizing::Resizable);
        // Rejecting at once would have no effect, since the dialog is not running yet. The queued
        // call arrives when the event loop runs and ends the dialog as cancelled.
        if (!opened_)
            QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
    ~SerialListWindow() override
    {
        storePlacement();
        // Set before the view goes, so that a finished signal from it can no longer lead into
        // done().
        finishing_ = true;
        // list_ is a member and is destroyed before QWidget deletes its children, so a view left
        // to its parent would outlive the list it refers to.
        delete view_;  // before the list it shows
    }

    Response response() const { return list_.list().response(); }

    void done(int result) override
    {
        // Esc and the title bar's button close as "ZAPRI" does: not while a form is open.
        if (finishing_ || (list_.list().formOpen() && !list_.list().isClosed()))
            return;
        finishing_ = true;
        // Stored while the window is still on the screen with its final size and position.
        storePlacement();
        // The list closes before the dialog ends, so response() holds the final answer when the
        // caller's continuation reads it.
        list_.close();
        QDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // A window can be shown more than once, for instance after being hidden, but the automatic
        // insert belongs to the first time.
        if (shown_ || !opened_)
            return;
        shown_ = true;
        // Deferred to the event loop, so that the list is visible behind the form. With the dialog
        // as the timer's context, the call is dropped if the dialog is destroyed before it runs.
        if (startsWithInsert(list_))
            QTimer::singleShot(0, this, [this] { list_.insert(); });
    }

private:
    void storePlacement()
    {
        auto& s = list_.list().settings();
        // Both done() and the destructor come through here; placed_ lets the first of them store
        // the placement. The destructor covers a dialog that goes away without done().
        if (placed_ || !s || !list_.declaration().keepsPosition)
            return;
        placed_ = true;
        storeWindowPlacement(*this, *s, list_.declaration().procedure, Sizing::Resizable);
    }

    SerialNumberList list_;
    ListView* view_ = nullptr;
    bool opened_ = false;
    bool shown_ = false;
    bool placed_ = false;
    bool finishing_ = false;
};

// Without a window the list is opened here directly and runs through its callbacks alone; with one
// it gets a dialog. In both ways a list that fails to open answers Cancelled.
void openSerialList(WindowContext& context, SerialListKind kind, Continuation done)
{
    if (!context.window) {
        forgetClosedHeadless();
        auto list = std::make_shared<SerialNumberList>(context, kind);
        if (!list->open()) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // Set after a successful open, so the failure above answers through done directly and the
        // caller is not answered twice.
        list->finished = [done = std::move(done)](Response r) {
            if (done)
                done(r);
        };
        // Stored before the insert starts, so topmost() finds the list while its first form is
        // being worked on.
        headlessLists().push_back(list);
        if (startsWithInsert(*list))
            list->insert();
        return;
    }
    // Both functions keep a reference to the context, which has to outlive the dialog.
    platform::openWindowDialog(
        context.window,
        [&context, kind](QWidget* parent) -> QDialog* { return new SerialListWindow(context, kind, parent); },
        [&context, done = std::move(done)](QDialog* dialog) {
            // The cast is valid because the function above creates no other kind of dialog; a null
            // dialog counts as cancelled.
            const Response response =
                dialog ? static_cast<SerialListWindow*>(dialog)->response() : Response::Cancelled;
            // Written before done runs, so a continuation that looks at the context finds this
            // window's answer there.
            context.odzivOkna = response;
            if (done)
                done(response);
        });
}

}  // namespace

// The request is not used: the list works out from its kind and the handed line what it may do.
void BrowseSNSTEVDokument(WindowContext& context, Request, Continuation done)
{
    openSerialList(context, SerialListKind::Document, std::move(done));
}

void BrowseSNSTEVenArtikel(WindowContext& context, Request, Continuation done)
{
    openSerialList(context, SerialListKind::Product, std::move(done));
}

// The register started on its own: the list engine's MDI child over the register's list.
QWidget* startBrowseSNSTEV(WindowContext& context)
{
    auto list = std::make_shared<SerialNumberList>(context, SerialListKind::Register);
    // The controller is part of the shared list, so the list itself is passed along as its owner.
    // The function that opens it holds a plain pointer, which is valid for as long as that owner
    // is kept.
    return platform::ui::openListChild(list->list(), list, [serials = list.get()] { return serials->open(); }, context);
}

// The first two are found by name from callSerialNumbers, which answers Cancelled for a name not
// installed, so this has to run before the first such call. The register is installed as an entry
// procedure instead, as it starts on its own and returns a widget.
void installSerialNumberWindows()
{
    shell::installWindowProcedure(serialprocedure::BrowseSNSTEVDokument, &BrowseSNSTEVDokument);
    shell::installWindowProcedure(serialprocedure::BrowseSNSTEVenArtikel, &BrowseSNSTEVenArtikel);
    shell::installEntryProcedure(serialprocedure::BrowseSNSTEV, &startBrowseSNSTEV);
}

}  // namespace stock
