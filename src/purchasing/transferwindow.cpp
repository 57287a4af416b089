/*
 * Carries a purchase receipt over into a new document: a delivery note, a mirror in another
 * warehouse, or a pair of files on a USB key that is later read back as a new receipt. For the
 * first two, a procedure finds the receipt, TransferStart takes what is needed from its header,
 * TransferWindow holds the values without any widgets, and TransferView shows them and hands typed
 * input back to its setters. Setters change the state, redo the lookups that depend on it and then
 * call notify. make() packs the state into a TransferOrder. The two key procedures open no window
 * and run through message boxes.
 */
#include "purchasing/transferwindow.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/noterecords.h"
#include "delivery/openwindows.h"
#include "partners/partnerlist.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/lookup.h"
#include "platform/ui/pickerhandback.h"
#include "purchasing/receiptlist.h"
#include "purchasing/transferfiles.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/makingtexts.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace purchasing {

using platform::DayNumber;
using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// Shows a message whose answer is not used. An empty button text passes an empty button list,
// which leaves the choice of button to showMessage.
void warnTransfer(const QString& title, const QString& text, QWidget* window,
                  platform::MessageIcon icon = platform::MessageIcon::Exclamation, const QString& button = {})
{
    platform::showMessage(title, text, icon, button.isEmpty() ? QStringList{} : QStringList{button}, 1, window);
}

}  // namespace

// --- the start ----------------------------------------------------------------------------------

std::optional<TransferStart> TransferStart::of(platform::data::DataContext& data, const stock::DocumentId& receipt,
                                               DayNumber today)
{
    // The whole document id goes into the key, so exactly this receipt's header is meant. Without
    // a header there is no start at all, and openTransferWindow answers Cancelled instead of
    // opening a window on empty data.
    const auto header = shell::readAside(*data.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&receipt](Record& r) { receipt.setInto(r); });
    if (!header)
        return std::nullopt;
    TransferStart s;
    s.source = receipt;
    s.sourceDate = header->day(u"DATUMDOKUMENTA");
    // The codes are narrowed from the record's integer to the width the window and the order use.
    s.referent = static_cast<std::uint16_t>(header->integer(u"REFERENT"));
    s.partner = static_cast<std::uint32_t>(header->integer(u"PARTNER"));
    // Today is passed in rather than read here, so the proposed document date and the fallback
    // delivery date in deliveryDateFocused come from the same day, even if the window stays open
    // past midnight.
    s.today = today;
    return s;
}

// --- the window without its widgets -------------------------------------------------------------

TransferWindow::TransferWindow(WindowContext& context, TransferWay way, TransferStart start)
    : MakingWindow(context), way_(way), start_(std::move(start))
{
}

QString TransferWindow::title() const
{
    return way_ == TransferWay::Issue ? receipttransfer::kIssueTitle : receipttransfer::kWarehouseTitle;
}

// The mark is part of the key in lookUpKind, goes into the number proposal and is handed to the
// frame for the kind picker. An issue becomes a delivery note whatever the receipt was; the mirror
// keeps the receipt's own mark. All three uses must agree, so take the mark from here rather than
// from start_.
QString TransferWindow::mark() const
{
    return way_ == TransferWay::Issue ? shell::marks::kDeliveryNote : start_.source.oznakaDokumenta;
}

// Sets the starting values and opens the frame. Returns false, leaving the state and the stored
// callback untouched, when the window is already open. The object must be owned by a shared_ptr,
// since shared_from_this is called on the way.
bool TransferWindow::open(std::function<void(std::optional<stock::DocumentId>)> done)
{
    if (frame_.isOpen())
        return false;
    done_ = std::move(done);
    if (way_ == TransferWay::Issue) {
        // The issue starts with the kind set for it in the settings, and with the delivery note's
        // usual kind when there are no settings or no entry. The user can still change it through
        // setKind or pickKind.
        kind_ = context_.settings ? context_.settings->readWhole<std::uint16_t>(
                                        QStringLiteral("PRODAJAVP"), QStringLiteral("VrstaPromeIzdajaVP"),
                                        shell::kinds::text(shell::kinds::kDeliveryNote))
                                  : shell::kinds::kDeliveryNote;
        // Goods are issued from the warehouse the receipt went into, so that one is proposed.
        warehouse_ = start_.source.enota;
    } else {
        // The mirror keeps the receipt's kind but starts without a warehouse: 0 means none chosen,
        // because the target has to be named by the user.
        kind_ = start_.source.vrstaPrometa;
        warehouse_ = 0;
    }
    date_ = start_.today;
    // The receipt's own date stands in as delivery date. In the issue window the user may change
    // it, and referentFocused compares the document date with it.
    deliveryDate_ = start_.sourceDate;
    referent_.set(start_.referent);
    // Fills the name and place for the proposed warehouse. With warehouse 0 it only clears them.
    lookUpWarehouse();
    // The kind picker offers the kinds of the new document's mark.
    frame_.open(mark(), [this] { cancel(); });
    // Registers the window among the open ones, which needs the shared pointer mentioned at
    // open().
    delivery::OpenWindows<TransferWindow>::add(shared_from_this());
    // Only the issue reports a kind that cannot be read, because its kind comes from the settings
    // and not from an existing document.
    lookUpKind(way_ == TransferWay::Issue);
    notify();
    return true;
}

// Reads the description, document name and sign of the current kind. A kind of 0 is not looked up.
// Whenever no record is found all three texts become empty, so texts of an earlier kind never stay
// beside a new number. With tell set, the failure is also shown.
void TransferWindow::lookUpKind(bool tell)
{
    platform::data::Status s = platform::data::Status::NotFound;
    const auto kind = kind_ == 0 ? std::nullopt
                                 : shell::readAside(
                                       *context_.data().file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY",
                                       [&](Record& r) {
                                           // The key has three parts: sales type, mark and kind
                                           // number. The same number under another mark is another
                                           // record, so kind 5 of a delivery note and kind 5 of a
                                           // receipt can have different descriptions.
                                           r.setText(u"VRSTAPRODAJE", start_.source.vrstaProdaje);
                                           r.setText(u"OZNAKADOKUMENTA", mark());
                                           r.setInteger(u"VRSTAPROMETA", kind_);
                                       },
                                       &s);
    kindDescription_ = kind ? kind->text(u"OPISPROMETA") : QString();
    documentName_ = kind ? kind->text(u"NAZIVDOKUMENTA") : QString();
    kindSign_ = kind ? kind->text(u"PROMETNAZALOGO").trimmed() : QString();
    if (!kind && tell)
        warnTransfer(receipttransfer::kWarningTitle,
                     QStringLiteral(" Težave z branjem SFVRPROM :( ... ||") +
                         delivery::fileErrorCodeAndText(context_.data().file(u"SFVRPROM")->lastError()),
                     context_.window, platform::MessageIcon::Exclamation, QStringLiteral("Zapri"));
}

// Reads name and place of the current warehouse and empties both when the code is 0 or unknown.
// setWarehouse relies on this: it takes an empty name to mean that the code was not found.
void TransferWindow::lookUpWarehouse()
{
    const auto unit = warehouse_ == 0 ? std::nullopt
                                      : shell::readAside(*context_.data().file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                                         [this](Record& r) { r.setInteger(u"ENOTA", warehouse_); });
    warehouseName_ = unit ? unit->text(u"NAZIV") : QString();
    warehousePlace_ = unit ? unit->text(u"KRAJENOTE") : QString();
}

// Rebuilds the customer's texts from customer_. They are cleared first, so each early return
// leaves them empty and never shows one partner's address under another's code.
void TransferWindow::lookUpCustomer()
{
    customerName_.clear();
    customerVat_.clear();
    customerAddress_.clear();
    customerPlace_.clear();
    if (customer_ == 0)
        return;
    const auto partner = shell::readAside(*context_.data().file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                          [this](Record& r) { r.setInteger(u"SIFRA", customer_); });
    if (!partner) {
        // An unknown code is dropped, so after this call customer_ is either 0 or the code of a
        // partner that was read. The order made later cannot carry a code that has no name beside
        // it.
        customer_ = 0;
        return;
    }
    customerName_ = partner->text(u"NAZIV");
    customerVat_ = partner->text(u"DDV").trimmed();
    customerAddress_ = partner->text(u"NASLOV");
    // The place name comes from the postal table, keyed by country and postal number together,
    // since the same number can occur in more than one country. When no entry matches, only the
    // place stays empty and the customer is kept.
    const auto post = shell::readAside(*context_.data().file(u"SFPTT"), u"SFPTT:STEVILKAKLJUC", [&](Record& r) {
        r.set(u"OZNAKADRZAVE", partner->value(u"DRZAVA"));
        r.set(u"POSTNASTEVILKA", partner->value(u"POSTNASTEVILKA"));
    });
    customerPlace_ = post ? post->text(u"NAZIVPOSTE") : QString();
}

// Asks for a document number for the present sales type, warehouse, mark and kind; the 0 stands
// where the number would be. The result depends on warehouse_, so it has to be called again after
// the warehouse changes.
void TransferWindow::propose()
{
    const delivery::NumberProposal p = delivery::proposeDocumentNumber(
        context_.data(), delivery::NoteId{start_.source.vrstaProdaje, warehouse_, mark(), kind_, 0}, context_.window);
    // When no number comes back the earlier proposal is kept, so a failed attempt does not empty
    // it.
    if (p.number)
        proposed_ = p.number;
}

// Writes the remark that names the source document and the target warehouse, replacing whatever
// remark stood there. Call it after lookUpWarehouse, because it uses warehouseName_; called
// earlier it would name the warehouse chosen before.
void TransferWindow::setRemark()
{
    // Cut to 80 characters at the end, so only the warehouse name can suffer. The fixed words take
    // 34 characters; with document number 1234 that makes 38 and leaves 42 for the name.
    opombe_ = (QStringLiteral("PRENOS DOKUMENTA ŠT. ") + QString::number(start_.source.stevilka) +
               QStringLiteral(" V SKLADIŠČE ") + platform::clipped(warehouseName_))
                  .left(80);
}

// Takes a typed kind. An unknown number is kept and only shows empty descriptions, with no
// message, so the user can go on correcting it.
void TransferWindow::setKind(std::uint16_t kind)
{
    kind_ = kind;
    lookUpKind(false);
    notify();
}

// Lets the user choose the kind from a list. Any answer other than Completed leaves the present
// kind as it was.
void TransferWindow::pickKind(Continuation done)
{
    frame_.pick(
        delivery::procedureOr(QStringLiteral("IzborVRPROMEFilter"), codelists::IzborVRPROMEFilter),
        [this](Response r) {
            if (r != Response::Completed)
                return;
            // The picker hands its choice back through the current record of SFVRPROM, so the
            // number must be taken from there before anything else moves that record.
            kind_ = static_cast<std::uint16_t>(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"));
            lookUpKind(false);
            notify();
        },
        std::move(done));
}

// Takes a typed warehouse code. A known code is accepted at once and done is answered here; an
// unknown code, 0 or a warehouse without a name leads into the picker, which then answers done
// itself.
void TransferWindow::setWarehouse(std::uint16_t warehouse, Continuation done)
{
    warehouse_ = warehouse;
    propose();
    lookUpWarehouse();
    if (warehouse_ != 0 && !warehouseName_.isEmpty()) {
        // Safe only at this point in the order: the name was looked up just above and is known not
        // to be empty.
        setRemark();
        notify();
        if (done)
            done(Response::Completed);
        return;
    }
    pickWarehouse(std::move(done));
}

// Opens the list of warehouses and takes over the chosen one. Number, name and remark all follow
// from the code, so they are renewed together after a choice.
void TransferWindow::pickWarehouse(Continuation done)
{
    if (!frame_.isOpen())
        return;
    propose();
    platform::data::FileAccess& units = *context_.data().file(u"SFENOTE");
    // The present code is put into a cleared record before the list opens, and the chosen code is
    // read from the same record afterwards.
    units.record().clear();
    units.record().setInteger(u"ENOTA", warehouse_);
    frame_.pick(
        delivery::procedureOr(QStringLiteral("BrowseSFENOTE"), codelists::BrowseSFENOTE),
        [this](Response r) {
            if (r == Response::Completed) {
                // Order matters here: the code first, then the number and the name that depend on
                // it, and the remark last because it contains the name.
                warehouse_ = static_cast<std::uint16_t>(context_.data().file(u"SFENOTE")->record().integer(u"ENOTA"));
                propose();
                lookUpWarehouse();
                setRemark();
            } else if (focus) {
                // After a cancel the user is put back on the warehouse field. The callback is
                // tested first because the window can exist without a view that sets it.
                focus(Focus::Warehouse);
            }
            notify();
        },
        std::move(done));
}

void TransferWindow::dateFocused()
{
    // The issue window proposes its number as the date takes the focus; the warehouse
    // window numbers its document only when it is made.
    if (way_ != TransferWay::Issue)
        return;
    // A missing number and 0 both count as not yet proposed. Once a number stands, coming back to
    // the date does not ask for another one.
    if (!proposed_ || *proposed_ == 0) {
        propose();
        notify();
    }
}

// Picking is left to the referent object; notify runs through the callback so that the view shows
// the new name.
void TransferWindow::pickReferent(Continuation done)
{
    referent_.pick(
        frame_, {}, [this] { notify(); }, std::move(done));
}

// Warns when the document would be dated before the goods arrived. It is only a hint: nothing is
// changed and make() does not ask again.
void TransferWindow::referentFocused()
{
    // Against the delivery date as it stands in the window (the issue); the mirror into
    // another warehouse has none and takes the receipt's.
    const DayNumber against = way_ == TransferWay::Issue ? deliveryDate_ : start_.sourceDate;
    // An empty date (0 or less) gives no warning, and neither does an equal one. Against day 1000,
    // day 999 warns while day 1000 does not. An empty date to compare with never warns, since a
    // date above 0 cannot be below it.
    if (date_ > 0 && date_ < against)
        warnTransfer(receipttransfer::kWarningTitle, receipttransfer::kEarlierDate, context_.window);
}

// The single way in for a customer code, whether typed by name or picked, so the address texts
// always follow the code.
void TransferWindow::setCustomer(std::uint32_t code)
{
    customer_ = code;
    lookUpCustomer();
    notify();
}

// Finds a customer by typed name through the shared lookup and returns whether one was found. Any
// other outcome sets customer 0, which clears the texts of the earlier customer.
bool TransferWindow::typeCustomerName(const QString& text)
{
    platform::ui::LookupDeclaration byName{.codeField = QStringLiteral("SFPARTN:SIFRA"),
                                           .nameField = QStringLiteral("SFPARTN:NAZIV"),
                                           .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                                           .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                                           .picker = partners::BrowseSFPARTN};
    std::uint32_t code = 0;
    // The lookup reads the present code and writes the found one through these two functions. The
    // found code goes into the local variable and not straight into customer_, so that setCustomer
    // stays the place where the code and its texts change. The reference to the local is sound
    // because the lookup object lives only within the typeName statement.
    byName.targetGet = [this] { return platform::data::Value{std::int64_t{customer_}}; };
    byName.targetSet = [&code](const platform::data::Value& v) {
        const auto* c = std::get_if<std::int64_t>(&v);
        code = c ? static_cast<std::uint32_t>(*c) : 0;
    };
    const platform::ui::TypedName typed = platform::ui::LookupField(byName, context_).typeName(text);
    setCustomer(typed == platform::ui::TypedName::Found ? code : 0);
    return typed == platform::ui::TypedName::Found;
}

// Takes the chosen partner from the current record of SFPARTN. A cancel leaves the present
// customer standing, unlike a typed name that is not found.
void TransferWindow::pickCustomer(Continuation done)
{
    frame_.pick(
        delivery::procedureOr(QStringLiteral("BrowseSFPARTN"), partners::BrowseSFPARTN),
        [this](Response r) {
            if (r == Response::Completed)
                setCustomer(static_cast<std::uint32_t>(context_.data().file(u"SFPARTN")->record().integer(u"SIFRA")));
        },
        std::move(done));
}

// Fills in today only when the field is empty, that is when the receipt had no date or the user
// cleared it. A date already there is left alone.
void TransferWindow::deliveryDateFocused()
{
    if (deliveryDate_ <= 0) {
        deliveryDate_ = start_.today;
        notify();
    }
}

// Compares the receipt's lines with the stock of the chosen warehouse and tells the user the
// outcome. It is advice only: nothing is stored, and make() neither requires it nor looks at its
// result.
void TransferWindow::checkStock()
{
    if (!frame_.isOpen())
        return;
    const StockCheck check = checkTransferStock(context_.data(), start_.source, warehouse_);
    // A read error of the check as a whole is told first, before any findings on single articles.
    if (check.readError)
        warnTransfer(QStringLiteral(" OPOZORILO - PREVERITE ROČNO"),
                     QStringLiteral(" Napaka pri branju zaloge !|| ") +
                         delivery::fileErrorCodeAndText(*check.readError) +
                         QStringLiteral("|| Kontrola zalog ni možna !"),
                     context_.window, platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
    const platform::Picture quantity = platform::Picture::parse(QStringLiteral("@N-15`2"));
    for (const StockShortage& s : check.shortages) {
        // An entry in the shortages can also mean that the stock of this one article could not be
        // read. It then gets its own wording asking for a check by hand, since s.stock says
        // nothing in that case.
        if (s.readError)
            warnTransfer(QStringLiteral(" OPOZORILO - PREVERITE ROČNO"),
                         QStringLiteral(" Napaka pri branju zaloge !|| ") +
                             delivery::fileErrorCodeAndText(*s.readError) +
                             QStringLiteral("|| Kontrola zalog za izdelek ") + platform::clipped(s.naziv) +
                             QStringLiteral(" ni možna !"),
                         context_.window, platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        else
            warnTransfer(receipttransfer::kWarningTitle,
                         QStringLiteral("Zaloga izdelka ") + platform::clipped(s.ean) + QStringLiteral(" - ") +
                             platform::clipped(s.naziv) + QStringLiteral(": ") + quantity.format(s.stock).trimmed() +
                             QStringLiteral("| ne zadošča za prenos v izdajo."),
                         context_.window, platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
    }
    // One closing message sums up. Enough stock is claimed only when no shortage was found and
    // everything could be checked; if part of the check failed without a shortage, neither message
    // appears and the error messages above stand alone.
    if (check.shortageFound())
        warnTransfer(receipttransfer::kWarningTitle, receipttransfer::kStockNotAdvised, context_.window,
                     platform::MessageIcon::Exclamation, QStringLiteral("Zapri"));
    else if (check.checkedAll())
        warnTransfer(receipttransfer::kStockEnoughTitle, receipttransfer::kStockEnough, context_.window,
                     platform::MessageIcon::Information, QStringLiteral("Zapri"));
}

// Collects the window's values into an order, has the document made and closes with the result.
// Does nothing once the frame is closed, so a late click cannot make a second document.
void TransferWindow::make()
{
    if (!frame_.isOpen())
        return;
    TransferOrder order;
    order.way = way_;
    // The source id travels along, so the lines can be taken from the receipt itself; the window
    // holds only header values.
    order.source = start_.source;
    order.vrstaProdaje = start_.source.vrstaProdaje;
    order.kind = kind_;
    order.warehouse = warehouse_;
    order.date = date_;
    // The time is taken at the moment of making, while the date is the one standing in the window.
    order.now = platform::clockNow();
    order.referent = referent_.code();
    order.referentName = referent_.name();
    order.referentTaxNumber = referent_.taxNumber();
    order.customer = customer_;
    order.customerVat = customerVat_;
    order.customerName = customerName_;
    // The place is that of the chosen warehouse, not of the customer.
    order.place = warehousePlace_;
    order.deliveryDate = deliveryDate_;
    order.partner = start_.partner;
    order.sourceDate = start_.sourceDate;
    order.opombe = opombe_;
    order.marks = delivery::FiscalMarks::of(shell::globals());
    order.window = context_.window;
    const TransferResult result = makeReceiptTransfer(context_.data(), order);
    if (!result.ok) {
        // The result explains its own failure; madeNothing then ends the attempt without a
        // document id.
        result.show(context_.window);
        return madeNothing();
    }
    warnTransfer(receipttransfer::kDoneTitle, receipttransfer::kDone, context_.window,
                 platform::MessageIcon::Information, QStringLiteral("ZAPRI"));
    // Comes after the message, so the user has read the confirmation before the caller gets the
    // new document's id and goes on.
    finish(result.made);
}

// --- the view -----------------------------------------------------------------------------------

TransferView::TransferView(std::shared_ptr<TransferWindow> window, QWidget* parent)
    : MakingView(std::move(window), parent)
{
    // The raw pointer is captured by the handlers below. It stays valid as long as they can run,
    // because the view holds the window through window_.
    TransferWindow* w = window_.get();
    const bool issue = w->way() == TransferWay::Issue;
    setObjectName(issue ? receipttransfer::kIssueProcedure : receipttransfer::kWarehouseProcedure);
    keepsPlace_ = !issue;  // the transfer into an issue keeps no place
    setWindowTitle(w->title());
    auto* grid = new QGridLayout;
    // The helpers move the row on, so the order of the calls below is the order of the rows on the
    // screen.
    int row = 0;
    kindDescription_ = platform::ui::displayField(this, 30);
    kind_ = new QLineEdit(this);
    kind_->setMaxLength(5);
    kind_->setToolTip(QStringLiteral("Vrsta prometa - transakcije v trgovini"));
    auto* kindButton = delivery::pickerButton(this);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(kindDescription_);
    kindRow->addWidget(kind_);
    kindRow->addWidget(kindButton);
    delivery::addLabelledRow(this, grid, row, QStringLiteral("Opis dokumenta:"), kindRow);
    documentName_ = delivery::addDocumentNameRow(this, grid, row);
    warehouse_ = new QLineEdit(this);
    warehouse_->setMaxLength(5);
    warehouse_->setToolTip(QStringLiteral("Šifra skladišča, v katerem so izdelki"));
    auto* warehouseButton = new QPushButton(QStringLiteral("..."), this);
    warehouseName_ = platform::ui::displayField(this, 30);
    auto* warehouseRow = new QHBoxLayout;
    warehouseRow->addWidget(warehouse_);
    warehouseRow->addWidget(warehouseButton);
    warehouseRow->addWidget(warehouseName_);
    delivery::addLabelledRow(this, grid, row, QStringLiteral("V skladišče:"), warehouseRow);
    newDocument_.add(this, grid, row, QStringLiteral("Štev. in datum novega dokumenta:"));
    newDocument_.salesType->setToolTip(QStringLiteral("Prodaja na drobno ali prodaja na debelo (M / V)"));
    referentName_ = delivery::nameEntry(this, 30);
    auto* referentButton = delivery::pickerButton(this);
    auto* referentRow = new QHBoxLayout;
    referentRow->addWidget(referentName_);
    referentRow->addWidget(referentButton);
    delivery::addLabelledRow(this, grid, row,
                             issue ? QStringLiteral("Dokument izdelal-a:") : QStringLiteral("Dokument izdelal:"),
                             referentRow);
    // The customer widgets and the delivery date are created for the issue only. In the warehouse
    // window their pointers stay null, which refresh() and eventFilter() count on.
    QToolButton* customerButton = nullptr;
    if (issue) {
        customerName_ = delivery::nameEntry(this, 40);
        customerButton = delivery::pickerButton(this);
        auto* customerRow = new QHBoxLayout;
        customerRow->addWidget(customerName_);
        customerRow->addWidget(customerButton);
        delivery::addLabelledRow(this, grid, row, QStringLiteral("Kupec:"), customerRow);
        customerAddress_ = platform::ui::displayField(this, 35);
        delivery::addLabelledRow(this, grid, row, QStringLiteral("Naslov:"), customerAddress_);
        customerPlace_ = platform::ui::displayField(this, 35);
        delivery::addLabelledRow(this, grid, row, QStringLiteral("Kraj:"), customerPlace_);
        deliveryDate_ = new QLineEdit(this);
        deliveryDate_->setMaxLength(10);
        delivery::addLabelledRow(this, grid, row, QStringLiteral("Datum dobave:"), deliveryDate_);
    }
    remark_ = delivery::addRemarkRow(this, grid, row);

    auto* buttons = new QHBoxLayout;
    QPushButton* check = nullptr;
    if (issue) {
        check = new QPushButton(QStringLiteral(" Kontrola zalog ?"), this);
        check->setToolTip(
            QStringLiteral("Kontrola zadostnih zalog za prenos vseh izdelkov iz prevzema v dobavnico - "
                           "priporočljivo, sicer gredo lahko zaloge v minus !"));
        // Added before the making buttons, so it stands to their left.
        buttons->addWidget(check);
    }
    const delivery::MakingButtons making = delivery::addMakingButtons(buttons, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // A pick or a cancel gives the focus back to the field picked for.
    connect(kindButton, &QToolButton::clicked, this, [this, w] {
        platform::ui::callPicker(*kind_, {}, [w](platform::ui::Continuation back) { w->pickKind(std::move(back)); },
                                 {});
    });
    // editingFinished also comes when the field is merely left. Acting only on a modified field
    // keeps a pass through it from repeating the lookup. Text that is no number becomes 0, which
    // means no kind.
    connect(kind_, &QLineEdit::editingFinished, this, [this, w] {
        if (kind_->isModified())
            w->setKind(static_cast<std::uint16_t>(kind_->text().trimmed().toUInt()));
        kind_->setModified(false);
    });
    // The same rule matters more here, since setWarehouse opens the list for an unknown code or 0:
    // without the test, tabbing through an empty choice would bring up the picker each time.
    connect(warehouse_, &QLineEdit::editingFinished, this, [this, w] {
        if (warehouse_->isModified())
            w->setWarehouse(static_cast<std::uint16_t>(warehouse_->text().trimmed().toUInt()));
        warehouse_->setModified(false);
    });
    connect(warehouseButton, &QPushButton::clicked, this, [this, w] {
        platform::ui::callPicker(*warehouse_, {},
                                 [w](platform::ui::Continuation back) { w->pickWarehouse(std::move(back)); }, {});
    });
    connect(referentButton, &QToolButton::clicked, this, [this, w] {
        platform::ui::callPicker(*referentName_, {},
                                 [w](platform::ui::Continuation back) { w->pickReferent(std::move(back)); }, {});
    });
    if (issue) {
        // The last function redraws the view, which puts the field back in line with the window's
        // customer after typing.
        delivery::onNameTyped(
            customerName_, [w] { return w->customerName(); }, [w](const QString& text) { w->typeCustomerName(text); },
            [this] { refresh(); });
        connect(customerButton, &QToolButton::clicked, this, [this, w] {
            platform::ui::callPicker(*customerName_, {},
                                     [w](platform::ui::Continuation back) { w->pickCustomer(std::move(back)); }, {});
        });
        delivery::onDateTyped(
            deliveryDate_, [w] { return w->deliveryDate(); }, [w](DayNumber day) { w->setDeliveryDate(day); });
        connect(check, &QPushButton::clicked, this, [w] { w->checkStock(); });
    }
    // Gives the base view the making buttons and the two fields that the window may ask to focus.
    // The kind and warehouse callbacks of the window address them by these names. The loops that
    // follow must stay behind the creation of the last widget, because a child added later would
    // get neither the key handling nor the focus checks.
    follow(making, {{TransferFocus::Kind, kind_}, {TransferFocus::Warehouse, warehouse_}});
    // Enter moves on as Tab does and presses the button that has the focus (none is the
    // dialog's default); F6 on a date opens the calendar.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    // Push buttons in a dialog are auto-default by themselves, and Enter in a field could then
    // press one of them, for example the one that makes the document.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    refresh();
}

// Sees the keys and focus changes of the child widgets before they do. Handled keys are swallowed
// by returning true; focus events are acted on and then passed along, so the widgets still get
// them.
bool TransferView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // In the warehouse window deliveryDate_ is null; the test of watched keeps a null object
        // from matching it.
        if (key->key() == Qt::Key_F6 && key->modifiers() == Qt::NoModifier && watched &&
            (watched == newDocument_.date || watched == deliveryDate_)) {
            if (watched == newDocument_.date)
                pickDate(newDocument_.date, &TransferWindow::setDate);
            else
                pickDate(deliveryDate_, &TransferWindow::setDeliveryDate);
            return true;
        }
        // Enter on the numeric keypad carries the keypad modifier, so that one is masked out.
        // Enter with Shift, Ctrl or Alt is not taken and goes its usual way.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Covers push buttons and tool buttons alike. In other fields the focus moves with
            // Qt's tab reason, so a move by Enter also passes the test in moved() below and
            // triggers the same proposals and warnings.
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->click();
            else
                focusNextChild();
            return true;
        }
    }
    // Only a move within the window counts, not the focus coming back when a message
    // box or a picker closes (the date warning would show again and again).
    const auto moved = [event] {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
               reason == Qt::ShortcutFocusReason;
    };
    // The type is tested before moved() is called, because the cast inside it is valid only for a
    // focus event.
    if (event->type() == QEvent::FocusIn && moved()) {
        if (watched == newDocument_.date)
            window_->dateFocused();
        else if (watched == referentName_)
            window_->referentFocused();
        else if (watched == deliveryDate_)
            window_->deliveryDateFocused();
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the window's values into the widgets and can be called at any time. It never writes back
// to the window.
void TransferView::refresh()
{
    const TransferWindow& w = *window_;
    kindDescription_->setText(platform::clipped(w.kindDescription()));
    // A field that has the focus is left alone, so a refresh does not overwrite what is being
    // typed. Setting text also clears the modified flag, so values shown here do not look typed
    // when the field is left. Kind 0 shows as empty.
    if (!kind_->hasFocus())
        kind_->setText(w.kind() ? QString::number(w.kind()) : QString());
    if (!warehouse_->hasFocus())
        warehouse_->setText(QString::number(w.warehouse()));
    warehouseName_->setText(w.warehouseName());
    showNewDocument();
    // Stands for all the issue-only widgets, which are created together.
    if (customerName_) {
        delivery::showName(customerName_, w.customerName());
        customerAddress_->setText(w.customerAddress());
        customerPlace_->setText(w.customerPlace());
        delivery::showDate(deliveryDate_, w.deliveryDate());
    }
}

// --- the procedures -----------------------------------------------------------------------------

namespace {

// Opens the window for either way and turns its ending into the caller's answer: Completed when a
// document was made, Cancelled otherwise.
void openTransferWindow(WindowContext& context, TransferWay way, const stock::DocumentId& receipt, Continuation done)
{
    const auto start = TransferStart::of(context.data(), receipt, platform::today());
    // Holds its own copy of the continuation, since the window ends long after this function has
    // returned, and copes with an empty one.
    const auto answer = [done](Response r) {
        if (done)
            done(r);
    };
    if (!start) {
        warnTransfer(shell::making::kWarningTitle, receiptlist::kNoDocuments, context.window,
                     platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        return answer(Response::Cancelled);
    }
    delivery::openMakingWindow<TransferView>(
        std::make_shared<TransferWindow>(context, way, *start),
        [answer](std::optional<stock::DocumentId> made) { answer(made ? Response::Completed : Response::Cancelled); });
}

// Starts the issue from the receipt named in the context's values. Without one, it says so and
// answers Cancelled.
void NastavZaPrenosNabavevIzdajo(WindowContext& context, platform::ui::Request, Continuation done)
{
    const auto receipt = receiptInValues(context);
    if (!receipt) {
        warnTransfer(receiptlist::kAgainTitle, receiptlist::kNoDocuments, context.window,
                     platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        if (done)
            done(Response::Cancelled);
        return;
    }
    openTransferWindow(context, TransferWay::Issue, *receipt, std::move(done));
}

// The list's questions, then the window.
void NastavZaPrenosMedSkladisci(WindowContext& context, platform::ui::Request, Continuation done)
{
    // Refers to done instead of copying it, so it may be used only before done is moved into
    // openTransferWindow at the end.
    const auto stop = [&done] {
        if (done)
            done(Response::Cancelled);
    };
    const auto handed = handedReceipt(context);
    if (!handed) {
        warnTransfer(receiptlist::kTransferTitle, receiptlist::kNoDocuments, context.window,
                     platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        return stop();
    }
    const QString number = QString::number(handed->id.stevilka);
    const QStringList yesNo{QStringLiteral("Da"), QStringLiteral("Ne")};
    // A receipt whose status is Z has been carried over before. A repeat is allowed, but only
    // after an extra question; any answer except the first button stops here.
    if (handed->header.text(u"STATUS").trimmed() == u"Z" &&
        platform::showMessage(receiptlist::kTransferTitle,
                              QStringLiteral(" Dokument št. ") + number +
                                  QStringLiteral(" je že prenesen !| Ali želite vseeno nadaljevati s prenosom  ?"),
                              platform::MessageIcon::Question, yesNo, 2, context.window) != 1)
        return stop();
    // Asked in every case, also after the question above, because the whole document goes over and
    // not a selection of lines.
    if (platform::showMessage(
            QStringLiteral(" OBVESTILO - PRENOS MED SKLADIŠČI"),
            QStringLiteral(" Podatki dokumenta št. ") + number +
                QStringLiteral(" bodo v CELOTI| preneseni na nov dokument (prevzem) v drugo skladišče.") +
                QStringLiteral("||             Želite nadaljevati ?"),
            platform::MessageIcon::Question, yesNo, 2, context.window) != 1)
        return stop();
    openTransferWindow(context, TransferWay::Warehouse, handed->id, std::move(done));
}

// "   PRENOS NA KLJUČ": the drive, the question, the pair, the count, the mark.
void PrenosNabaveNaKljuc(WindowContext& context, platform::ui::Request, Continuation done)
{
    // Everything below happens within this call, so a reference to done is enough.
    const auto finish = [&done](Response r) {
        if (done)
            done(r);
    };
    const auto handed = handedReceipt(context);
    if (!handed) {
        warnTransfer(transferfiles::kWarningTitle, receiptlist::kNoDocuments, context.window,
                     platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        return finish(Response::Cancelled);
    }
    // The drive is checked before any question is asked, so the user does not confirm a transfer
    // that has nowhere to go.
    const TransferDrive drive = transferDrive(*platform::currentPathMap(), shell::globals().POGONUSB);
    if (!drive.ready()) {
        warnTransfer(transferfiles::kWarningTitle, drive.message, context.window, platform::MessageIcon::Exclamation,
                     QStringLiteral("ZAPRI"));
        return finish(Response::Cancelled);
    }
    // Status Z chooses the wording: a document already closed is questioned with the second button
    // passed as the default, a fresh one with the first. In both cases only answer 1 goes on.
    const bool again = handed->header.text(u"STATUS").trimmed() == u"Z";
    const int answer =
        again ? platform::showMessage(transferfiles::kWarningTitle,
                                      QStringLiteral(" Dokument je že zaključen ... | Ali ga želite vseeno prenesti na "
                                                     "ključek ?"),
                                      platform::MessageIcon::Question, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2,
                                      context.window)
              : platform::showMessage(transferfiles::kConfirmTitle,
                                      QStringLiteral(" Podatki dokumenta prenosa med skladišči štev. ") +
                                          QString::number(handed->id.stevilka) +
                                          QStringLiteral("| bodo preneseni na USB ključ. ") + QString(drive.letter) +
                                          QStringLiteral(":\\ || Pred tem bodo pobrisani prejšnji podatki prenosa na "
                                                         "ključku."),
                                      platform::MessageIcon::Question,
                                      {QStringLiteral("Nadaljuj"), QStringLiteral("Prekliči")}, 1, context.window);
    if (answer != 1)
        return finish(Response::Cancelled);
    // Writes the pair of files into the key's folder. On failure the receipt is not marked, so it
    // still counts as not transferred.
    const ExportResult written = exportReceipt(context.data(), handed->id, keyPaths(drive.folder));
    if (!written.ok) {
        warnTransfer(transferfiles::kWarningTitle, written.text, context.window, platform::MessageIcon::Exclamation,
                     QStringLiteral("ZAPRI"));
        return finish(Response::Cancelled);
    }
    warnTransfer(transferfiles::kDoneTitle,
                 QStringLiteral(" Število postavk dokumenta: ") + QString::number(written.lines) +
                     QStringLiteral("|| USB ključ lahko odstranite."),
                 context.window, platform::MessageIcon::Information, QStringLiteral("ZAPRI"));
    // Marked only after the files are written, and only when there was at least one line; an empty
    // document keeps its status. If marking fails the user is warned, yet the answer stays
    // Completed because the data is already on the key.
    if (written.lines > 0 && !markTransferred(context.data(), handed->id))
        warnTransfer(transferfiles::kWarningTitle,
                     QStringLiteral(" Dokumenta št. ") + QString::number(handed->id.stevilka) +
                         QStringLiteral(" ni bilo mogoče označiti kot prenesenega !"),
                     context.window);
    finish(Response::Completed);
}

// " PREVZEM - KLJUČ": the drive, the pair's date, the pair read, the receipt made.
void PrevzemPrenosaSKljuca(WindowContext& context, platform::ui::Request, Continuation done)
{
    const auto finish = [&done](Response r) {
        if (done)
            done(r);
    };
    // Unlike the other procedures this one needs no receipt chosen in the list; its source is the
    // key alone.
    const TransferDrive drive = transferDrive(*platform::currentPathMap(), shell::globals().POGONUSB);
    if (!drive.ready()) {
        warnTransfer(transferfiles::kWarningTitle, drive.message, context.window, platform::MessageIcon::Exclamation,
                     QStringLiteral("ZAPRI"));
        return finish(Response::Cancelled);
    }
    const TransferPaths paths = keyPaths(drive.folder);
    // Tested ahead of reading, so a wrong drive setting gets a message that points to the settings
    // instead of a bare read error.
    if (!QFileInfo::exists(paths.lines)) {
        warnTransfer(
            transferfiles::kWarningTitle,
            QStringLiteral(" Datoteke prenosa izdelkov med skladišči *WDOKRPOME.TPS* NI na USB ključu v enoti ") +
                QString(drive.letter) + QStringLiteral(" ! || Preverite ime enote v nastavitvah programa."),
            context.window, platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI"));
        return finish(Response::Cancelled);
    }
    platform::data::FileError error;
    // Both files are read before the question, since the question names the date and the receiving
    // step works from the pair in memory. The error is filled for the message when nothing comes
    // back.
    const auto pair = readTransferPair(context.data(), paths, &error);
    if (!pair) {
        warnTransfer(transferfiles::kReceiveErrorTitle,
                     QStringLiteral(" Oznaka napake: ") + QString::number(error.code) +
                         QStringLiteral("| Opis napake: ") + error.text +
                         QStringLiteral("|| BRANJE GLAVE DOKUMENTA PRENOSA na USB ključku !"),
                     context.window, platform::MessageIcon::Exclamation, QStringLiteral("Zapri"));
        return finish(Response::Cancelled);
    }
    // The stored time is in milliseconds since 1970 and is turned into a date in this computer's
    // time zone. A pair written near midnight can therefore show a neighbouring day on a machine
    // set to another zone.
    const QDate written = QDateTime::fromMSecsSinceEpoch(pair->document.writtenMs).date();
    const DayNumber day = platform::dayFromCivil(written.year(), written.month(), written.day());
    if (platform::showMessage(transferfiles::kReceiveTitle,
                              QStringLiteral(" Podatki dokumenta prenosa med skladišči z dne ") +
                                  delivery::makingDatePicture().format(qlonglong{day}).trimmed() +
                                  QStringLiteral("| bodo preneseni v nov dokument nabave, zaloge pa dopolnjene."),
                              platform::MessageIcon::Question, {QStringLiteral("NADALJUJ"), QStringLiteral("PREKLIČI")},
                              2, context.window) != 1)
        return finish(Response::Cancelled);
    ReceiveOrder order;
    // The list's context comes along from the values, while the source document comes from the
    // pair.
    order.list = shell::DocumentContext::from(context.values);
    order.medium = TransferMedium::Key;
    order.today = platform::today();
    order.now = platform::clockNow();
    order.marks = delivery::FiscalMarks::of(shell::globals());
    order.window = context.window;
    const ReceiveResult result = receiveTransfer(context.data(), *pair, order);
    // Shown for each outcome, good or bad; only Made counts as Completed, so the caller does not
    // take a refused transfer for a new receipt.
    result.show(context.window);
    finish(result.outcome == ReceiveResult::Outcome::Made ? Response::Completed : Response::Cancelled);
}

}  // namespace

// Registers the four procedures under their names. They are local to this file, so this is how the
// rest of the program reaches them, and it has to run before any of them is called by name. The
// first two names also serve as the object names of the view.
void installReceiptTransfers()
{
    shell::installWindowProcedure(receipttransfer::kIssueProcedure, NastavZaPrenosNabavevIzdajo);
    shell::installWindowProcedure(receipttransfer::kWarehouseProcedure, NastavZaPrenosMedSkladisci);
    shell::installWindowProcedure(transferfiles::kToKeyProcedure, PrenosNabaveNaKljuc);
    shell::installWindowProcedure(transferfiles::kFromKeyProcedure, PrevzemPrenosaSKljuca);
}

}  // namespace purchasing
