/*
 * Shows the product groups with their subgroups beside them and adds one supplier, as a subgroup,
 * to the marked groups in a single pass. GroupSuppliers holds the state and the actions without
 * widgets, GroupSuppliersWindow puts the list and buttons over it, and addSupplierToGroups makes
 * the work a PassController runs. add() checks marks and supplier and starts the pass with its own
 * copies of both; passEnded() then reports the count, which the two sides share through an atomic,
 * and refreshes the lists. open() has to come before anything that uses the list. Callbacks that
 * may arrive late check a weak token before touching the object.
 */
#include "products/groupsuppliers.h"
#include "products/productlist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "partners/partnerform.h"
#include "partners/partnerlist.h"
#include "platform/core/text.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/listview.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/windowconventions.h"
#include "products/groups.h"
#include "products/servicepicker.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;
using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::report::PassControl;
using platform::report::PassController;
using platform::report::PassOutcome;

namespace {

const QString kGroupSuppliersProcedure = QStringLiteral("IzbiraSFgrupeDobav");
const QString& kSupplierCode = shell::handover::SifraIzbranegaPartnerja;
const QString& kSupplierName = shell::handover::NazivIzbranegaPartnerja;
// The largest value that 16 bits hold: add() lets a supplier with code 65535 through and refuses
// 65536.
constexpr std::uint32_t kHighestSubgroup = 65535;

// Reads the switch at the moment of the call. The window asks once, in its constructor, so its
// captions stay the same while it is open.
bool groupSuppliersMode()
{
    return shell::globals().PodgrupaDobavitelj != 0;
}

ListDeclaration groupsDeclaration(bool suppliers)
{
    ListDeclaration d;
    d.procedure = kGroupSuppliersProcedure;
    d.title = suppliers ? QStringLiteral("SKUPINE in DOBAVITELJI") : QStringLiteral("SKUPINE in PODSKUPINE");
    d.heading = QStringLiteral("SKUPINE");
    d.file = QStringLiteral("SFGRUPE");
    d.sortOrders = {{.key = QStringLiteral("SFGRUPE:NAZIVKLJUC"), .locator = LocatorKind::Incremental}};
    d.columns = {
        column("Šifra", "SFGRUPE:SIFRA", "@n4B", 4).aligned(Qt::AlignRight).sortedBy("SFGRUPE:SIFRAKLJUC"),
        column("Naziv skupine", "SFGRUPE:NAZIV", "@s20", 20).sortedBy("SFGRUPE:NAZIVKLJUC"),
    };
    // Turns on the marking of rows; add() takes its groups from these marks and not from the
    // highlighted row.
    d.marker = true;
    d.buttons.select = {};
    d.buttons.remove = {};  // groups are not deleted here
    d.buttons.close = {};   // the window's "ZAPRI"
    d.form = UpdateSFGRUPE;
    // The caption gives the subgroup list a delete button, so a supplier can be taken off a group
    // here although the group itself cannot be deleted.
    d.children = {groupSubgroupsList(suppliers, QStringLiteral("&BRISANJE"))};
    return d;
}

// `window` may be null: the pass reports its failed adds without a parent widget.
void warnGroupSuppliers(QWidget* window, const QString& title, const QString& text, const QString& button)
{
    platform::showMessage(title, text, MessageIcon::Exclamation, {button}, 1, window);
}

// One marked group: the supplier added under the group as this transaction reads it.
// 1 when added, 0 when the group is gone or has the supplier, -1 when the add failed
// (reported).
int addToGroup(DataContext& data, const FileAccess::SavedBuffer& group, const Supplier& supplier,
               QWidget* window)
{
    FileAccess& groups = *data.file(u"SFGRUPE");
    FileAccess& subgroups = *data.file(u"SFPODGRU");
    // Reports the error and yields the -1 that addToGroup returns, so that a failing step can
    // report and leave in one statement.
    auto failed = [&](const platform::data::FileError& e) {
        warnGroupSuppliers(window, QStringLiteral(" DODAJANJE DOBAVITELJA IZBRANIM SKUPINAM"),
                           QStringLiteral(" Napaka: %1 - %2| %3  %4")
                               .arg(e.code)
                               .arg(e.errorText())
                               .arg(supplier.code)
                               .arg(platform::clipped(supplier.name)),
                           QStringLiteral("Zapri"));
        return -1;
    };
    // The lookup and the add share one transaction, and it covers one group: a failure here does
    // not undo the groups done before. The returns ahead of commit() leave without committing.
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return failed(tx.error());
    // The saved buffer tells which row to read again. The code is taken after that read, so a
    // group renumbered from 12 to 15 since the pass met it gets its subgroup under 15.
    groups.restoreBuffer(group);
    if (groups.reget(Report::Quiet) != Status::Ok)
        return 0;  // deleted meanwhile
    const std::int64_t code = groups.record().integer(u"SIFRA");
    subgroups.record().clear();
    subgroups.record().setInteger(u"SIFRA", code);
    subgroups.record().setInteger(u"PODSIFRA", supplier.code);
    // Both key fields are filled, so Ok means that this group already has this supplier. Any other
    // status goes on to the add, which reports its own failure.
    if (subgroups.fetch(u"SFPODGRU:SKUPINAKLJUC", Report::Quiet) == Status::Ok)
        return 0;
    // The lookup used this buffer, so the new record starts from a cleared one and carries nothing
    // over beyond the three fields set here.
    subgroups.record().clear();
    subgroups.record().setInteger(u"SIFRA", code);
    subgroups.record().setInteger(u"PODSIFRA", supplier.code);
    subgroups.record().set(u"NAZIV", supplier.name.left(30));
    if (subgroups.add() != Status::Ok)
        return failed(subgroups.lastError());
    if (!tx.commit())
        return failed(tx.error());
    return 1;
}

}  // namespace

// The work owns copies of the supplier and the marks and a share of the counter, so it needs
// nothing from the window while it runs. It walks the whole of SFGRUPE and picks out the marked
// rows, which means that a mark whose row is gone is simply not met.
platform::report::PassWork addSupplierToGroups(Supplier supplier, ListController::Marks marks,
                                               std::shared_ptr<std::atomic<int>> added)
{
    return [supplier = std::move(supplier), marks = std::move(marks), added](PassControl& control) {
        DataContext& data = control.data();
        FileAccess& groups = *data.file(u"SFGRUPE");
        FileAccess& subgroups = *data.file(u"SFPODGRU");
        if (groups.open() != Status::Ok)
            return PassOutcome::Failed;
        // From here on both files are open, so the loop is left with break and not with return;
        // the closing calls at the end then run in any case.
        if (subgroups.open() != Status::Ok) {
            (void)groups.close();
            return PassOutcome::Failed;
        }
        const qint64 total = groups.records().value_or(0);
        qint64 done = 0;
        PassOutcome outcome = PassOutcome::Completed;
        Status read = groups.setToStart();
        while (read == Status::Ok) {
            if (control.cancelled()) {
                outcome = PassOutcome::Cancelled;
                break;
            }
            read = groups.next(Report::Quiet);
            if (read != Status::Ok)
                break;
            // Progress counts the rows read, not the marked ones: with 3 marks among 200 groups it
            // still runs to 200.
            control.progress(++done, total);
            if (!marks.contains(groups.rowId()))
                continue;
            // addToGroup reads through the same SFGRUPE access and so moves it. Buffer and
            // position are saved before and put back after, otherwise next() could not be relied
            // on to go on from this row.
            const auto group = groups.saveBuffer();
            const auto position = groups.savePosition();
            // Results 0 and -1 leave the count alone, and neither stops the pass or changes its
            // outcome.
            if (addToGroup(data, group, supplier, nullptr) > 0)
                ++*added;
            groups.restoreBuffer(group);
            groups.restorePosition(position);
        }
        // NotFound is the regular end of the file. A cancelled walk ends with `read` still Ok and
        // must keep its own outcome.
        if (outcome == PassOutcome::Completed && read != Status::NotFound)
            outcome = PassOutcome::Failed;
        (void)subgroups.close();
        (void)groups.close();
        return outcome;
    };
}

// --- the window, headless ---------------------------------------------------------------

GroupSuppliers::GroupSuppliers(WindowContext& context)
    : context_(context), decl_(groupsDeclaration(groupSuppliersMode()))
{
    // A value that is missing or not a number gives 0, which stands for no supplier throughout
    // this class. Whether the supplier button shows is settled here; a later pick does not change
    // it.
    supplier_.code = context_.values.value(kSupplierCode).toUInt();
    supplier_.name = context_.values.value(kSupplierName).toString();
    suppliersShown_ = supplier_.code == 0;
}

GroupSuppliers::~GroupSuppliers()
{
    pass_.reset();  // cancelled and waited for
    close();
}

bool GroupSuppliers::open()
{
    // Done before the list controller is built on the same context, so that it does not meet a
    // request left over from the caller.
    context_.zahtevaOkna = Request::None;
    groups_ = std::make_unique<ListController>(context_, decl_, context_.settings);
    return groups_->open();
}

void GroupSuppliers::close()
{
    // Runs once, although both the window's close event and the destructor call it. A repeated
    // clearing could wipe a partner that another window has put into the globals since. Without a
    // preceding open() there is no list and the globals stay untouched.
    if (!groups_ || std::exchange(closed_, true))
        return;
    if (!groups_->isClosed())
        groups_->close();
    shell::globals().SifraIzbranegaPartnerja = 0;
    shell::globals().IzbraniDobavitelj = 0;
}

QString GroupSuppliers::title() const { return decl_.title; }

void GroupSuppliers::pickSupplier(Continuation done)
{
    // The picker may answer after this object is gone. The lambda therefore touches `this` only
    // while the token lives, but calls `done` either way, so `done` has to guard what it uses
    // itself.
    std::weak_ptr<int> alive = life_;
    partners::BrowseSFPARTN(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && r == Response::Completed) {
            const auto& partner = context_.data().file(u"SFPARTN")->record();
            supplier_ = {static_cast<std::uint32_t>(partner.integer(u"SIFRA")), partner.text(u"NAZIV")};
        }
        if (done)
            done(r);
    });
}

GroupSuppliers::Adding GroupSuppliers::add(std::function<void()> finished)
{
    // The checks run before anything is changed, so a refused add leaves the previous pass and its
    // count in place. Marks come first: with neither marks nor supplier, the user hears about the
    // marks.
    if (groups_->marks().empty()) {
        warnGroupSuppliers(context_.window, QStringLiteral("Please try this again."),
                           QStringLiteral("No records are selected, click at least one record to select it."),
                           QStringLiteral("OK"));
        return Adding::NoneMarked;
    }
    if (supplier_.code == 0) {
        warnGroupSuppliers(context_.window, QStringLiteral(" OPOZORILO"),
                           QStringLiteral(" Niste še izbrali nobenega dobavitelja !"), QStringLiteral("V redu"));
        return Adding::NoSupplier;
    }
    if (supplier_.code > kHighestSubgroup) {
        warnGroupSuppliers(
            context_.window, QStringLiteral(" OPOZORILO"),
            QStringLiteral(" Dobavitelja s šifro %1 ni mogoče dodati skupinam: šifra podskupine je lahko največ %2 !")
                .arg(supplier_.code)
                .arg(kHighestSubgroup),
            QStringLiteral("V redu"));
        return Adding::CodeTooLarge;
    }
    // The earlier pass ends before its successor is made. The new counter starts at 0, and the old
    // work held its own share of the old one, so the two counts cannot mix.
    pass_.reset();
    added_ = std::make_shared<std::atomic<int>>(0);
    pass_ = std::make_unique<PassController>(
        context_.data(), QStringLiteral("DodajDobavitSkupini"),
        platform::report::ProgressTexts::process(QStringLiteral("Dodajanje dobavitelja izbranim skupinam")),
        addSupplierToGroups(supplier_, groups_->marks(), added_), context_.values, context_.window);
    std::weak_ptr<int> alive = life_;
    // Connected before start() so that the end of even a very short pass is not missed. With the
    // controller as the context object, the connection goes when the controller does.
    QObject::connect(pass_.get(), &PassController::finished, pass_.get(), [this, alive, finished] {
        if (!alive.expired())
            passEnded(finished);
    });
    if (beforeStart)
        beforeStart(*pass_);
    pass_->start();
    // Without a window the pass runs with no progress dialog.
    if (context_.window)
        platform::report::ProgressDialog::open(*pass_, context_.window);
    return Adding::Started;
}

// Reports the adds made, not the marks: with 5 groups marked, 2 of which had the supplier already,
// it says 3.
void GroupSuppliers::passEnded(const std::function<void()>& finished)
{
    platform::showMessage(QStringLiteral(" OBVESTILO"),
                          QStringLiteral(" Izbranim skupinam izdelkov (%1) je bil dodan dobavitelj %2")
                              .arg(lastCount())
                              .arg(platform::clipped(supplier_.name)),
                          MessageIcon::Information, {QStringLiteral("V redu")}, 1, context_.window);
    // The list may have been closed while the pass ran. The subgroup lists are refreshed on their
    // own, as the new rows are in them.
    if (!groups_->isClosed()) {
        groups_->refresh();
        for (auto& subgroups : groups_->children())
            subgroups->refresh();
    }
    if (finished)
        finished();
}

void GroupSuppliers::info()
{
    platform::showMessage(QStringLiteral(" INFORMACIJA"),
                          QStringLiteral(" Vsaki skupini izdelkov določite dobavitelja tako, da označite eno ali več "
                                         "skupin (Ctrl_Klik). | Nato povežete dobavitelja s skupino izdelkov s klikom "
                                         "na gumb DODAJANJE DOBAVITELJEV ."),
                          MessageIcon::Information, {QStringLiteral("V redu")}, 1, context_.window);
}

// --- the window --------------------------------------------------------------------------

namespace {

// The widgets over a GroupSuppliers: the buttons call its actions, and closing the widget closes
// it.
class GroupSuppliersWindow : public QWidget {
public:
    explicit GroupSuppliersWindow(WindowContext& context) : context_(context), window_(context)
    {
        // Becomes the parent for messages and the progress dialog only if the context has no
        // window yet; ownsWindow_ makes the destructor take back just what was set here.
        if (!context_.window) {
            context_.window = this;
            ownsWindow_ = true;
        }
        platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
        // Must come before the ListView is made, since open() creates the controller that groups()
        // returns. It does so even when opening fails, so the constructor can run to its end and
        // the caller asks opened().
        opened_ = window_.open();
        setWindowTitle(window_.title());
        auto* layout = new QVBoxLayout(this);
        view_ = new ListView(window_.groups(), this);
        view_->finished = [this](Response) { platform::ui::closeWindowOrChild(*this); };
        layout->addWidget(view_, 1);
        auto* row = new QHBoxLayout;
        suppliers_ = new QPushButton(QStringLiteral("DOBAVITELJI"), this);
        suppliers_->setVisible(window_.suppliersShown());
        auto* add = new QPushButton(QStringLiteral("DODAJANJE"), this);
        auto* info = new QPushButton(QStringLiteral("?"), this);
        info->setToolTip(QStringLiteral("Informacija"));
        auto* close = new QPushButton(QStringLiteral("ZAPRI"), this);
        for (QPushButton* b : {suppliers_, add, info, close}) {
            b->setAutoDefault(false);
            row->addWidget(b);
        }
        // Index 3 lies between the information button (2) and the close button, which moves to the
        // right edge.
        row->insertStretch(3, 1);
        layout->addLayout(row);
        connect(suppliers_, &QPushButton::clicked, this, [this] {
            // The window is disabled while the partner picker is up and enabled again on any
            // response. The QPointer covers a response that comes after the window is destroyed.
            setEnabled(false);
            window_.pickSupplier([view = QPointer<GroupSuppliersWindow>(this)](Response) {
                if (view) {
                    view->setEnabled(true);
                    view->window_.groups().refresh();
                }
            });
        });
        connect(add, &QPushButton::clicked, this, [this] {
            if (window_.add() == GroupSuppliers::Adding::NoSupplier && suppliers_->isVisible())
                suppliers_->setFocus();
        });
        connect(info, &QPushButton::clicked, this, [this] { window_.info(); });
        connect(close, &QPushButton::clicked, this, [this] { platform::ui::closeWindowOrChild(*this); });
    }
    ~GroupSuppliersWindow() override
    {
        if (ownsWindow_)
            context_.window = nullptr;
        // Left to the QWidget destructor, this child would be deleted after the member window_ and
        // the list controller in it.
        delete view_;  // before the list it shows
    }

    bool opened() const { return opened_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The flag is set before the work, so a close event raised during it goes straight to the
        // base class. Windows called from here are closed before the list whose context they
        // share.
        if (!ending_) {
            ending_ = true;
            context_.closeWindows();  // the forms and pickers it called
            window_.close();
        }
        QWidget::closeEvent(event);
    }

private:
    WindowContext& context_;
    GroupSuppliers window_;
    ListView* view_ = nullptr;
    QPushButton* suppliers_ = nullptr;
    bool opened_ = false;
    bool ownsWindow_ = false;
    bool ending_ = false;
};

}  // namespace

// On success the caller takes over the widget. If the list did not open, the widget is destroyed
// here, and its destructor also clears the shared partner code.
QWidget* startIzbiraSFgrupeDobav(WindowContext& context)
{
    auto window = std::make_unique<GroupSuppliersWindow>(context);
    return window->opened() ? window.release() : nullptr;
}

// The same start function is given to the shell under its name and to the partner form directly,
// so both open the window in the same way.
void installEntryProcedures()
{
    shell::installEntryProcedure(u"IzbiraSFgrupeDobav", &startIzbiraSFgrupeDobav);
    partners::installPartnerGroupsProcedure(&startIzbiraSFgrupeDobav);
    installProductList();
    installServicePicker();
}

}  // namespace products
