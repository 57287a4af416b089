/*
 * Shows the stock movements of one product in one warehouse, with its stock record and totals, and
 * acts on them: printing, deleting the product, opening a row's serial numbers, choosing a receipt
 * for a return. StockCard holds the logic and can work without widgets; open() reads the
 * handed-over values' product through a ListController, and close() gives the shared file buffers
 * back. CardPanel shows the figures, CardView joins list and panel, and CardDialog or CardChild
 * hosts that view as a called window or an MDI child. Buttons that call other windows end in
 * refill(), which reads everything again. All reading goes through buffers shared in the context's
 * data.
 */
#include "stock/stockcard.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/datefield.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "platform/ui/windowconventions.h"
#include "shell/documentmarks.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/serialhandover.h"
#include "stock/stockcardreport.h"

namespace stock {

using platform::Decimal;
using platform::DayNumber;
using platform::MessageIcon;
using platform::Picture;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;

namespace {

const QString kWarningTitle = QStringLiteral(" OPOZORILO");
const QString kCardNoticeTitle = QStringLiteral(" OBVESTILO");
const QString kClose = QStringLiteral("ZAPRI");

// The files whose buffers the card uses: a caller's context gets them back as they were.
const char16_t* const kKeptFiles[] = {u"DOKPROME", u"DOKUMENT", u"ARTIKLI", u"ZALOGA", u"SFPARTN", u"SFVRPROM"};

const QColor kReceiptBackground(190, 227, 172);
const QColor kReceiptSelected(0, 128, 64);
// Covers columns 0 to 10, up to the sale price; the last two, kind of movement and warehouse, stay
// uncoloured. It indexes the columns declared in the constructor, so it has to change when a
// column is added or moved there.
constexpr int kGreenColumns = 11;

void warn(const QString& text, QWidget* parent)
{
    platform::showMessage(kWarningTitle, text, MessageIcon::Warning, {kClose}, 1, parent);
}

QString errorPart(const platform::data::FileError& e)
{
    return QStringLiteral("|| Oznaka: ") + QString::number(e.code) + QStringLiteral(" - ") + e.errorText();
}

}  // namespace

namespace {

// The slots of the fields the row values read, found once per layout: a list computes
// its rows' values cell by cell.
struct LineSlots {
    // The layout these slots were looked up in. The slots mean nothing for a record of another
    // layout, so the row values compare this pointer before they use them.
    const platform::data::FileLayout* layout = nullptr;
    int sign = -1;
    int quantity = -1;
    int purchasePrice = -1;
    int salePrice = -1;
    int discount = -1;
};

// The initialisers follow the order of LineSlots' members, and five of them are plain ints: a
// member moved there without the same move here would read another field without a compile error.
LineSlots lineSlots(const Record& line)
{
    return {&line.layout(), line.slotOf(u"PROMETNAZALOGO"), line.slotOf(u"KOLICINA"), line.slotOf(u"NABAVNACENA"),
            line.slotOf(u"PRODAJNACENABREZDDV"), line.slotOf(u"POPUSTIRABATI")};
}

// Reads the number straight from its slot when the value is held as a Decimal, and otherwise goes
// by the field's name through the record's own conversion. A negative slot, a field not found,
// counts as zero.
Decimal decimalAt(const Record& line, int slot)
{
    if (slot < 0)
        return {};
    if (const Decimal* d = std::get_if<Decimal>(&line.at(slot)))
        return *d;
    return line.decimal(line.layout().slotList()[std::size_t(slot)].name);
}

// One of the row's values: a list column computes only its own.
Decimal columnValue(const Record& line, const LineSlots& s, Decimal CardRowValues::*member)
{
    // The sign decides which side of the card the line belongs to. A value that is not text leaves
    // the sign blank, and then neither side is filled.
    const QString* text = s.sign >= 0 ? std::get_if<QString>(&line.at(s.sign)) : nullptr;
    const QStringView sign = text ? QStringView(*text).trimmed() : QStringView();
    if (sign == shell::signs::kIn) {
        if (member == &CardRowValues::kolicinaNabava)
            return decimalAt(line, s.quantity);
        // The purchase price is shown after the line's discount. The issue side below shows the
        // same PURCHASE field without the discount, as the price at which stock is unloaded.
        if (member == &CardRowValues::nabavnaCena)
            return netOfDiscount(decimalAt(line, s.purchasePrice), decimalAt(line, s.discount)).rounded(4);
    } else if (sign == shell::signs::kOut) {
        if (member == &CardRowValues::kolicinaIzdaja)
            return decimalAt(line, s.quantity);
        if (member == &CardRowValues::razbremenitevSklCena)
            return decimalAt(line, s.purchasePrice).rounded(4);
        if (member == &CardRowValues::prodajnaCena)
            return netOfDiscount(decimalAt(line, s.salePrice), decimalAt(line, s.discount)).rounded(4);
    }
    // A line fills only its own side. For a receipt, the three issue values come through here as
    // zero, and for an issue the two receipt values do.
    return {};
}

}  // namespace

// Fills all five values through the same function the list columns use, so a caller of this and
// the card's rows cannot come to different figures. It looks the slots up on each call, which the
// list avoids by keeping them.
CardRowValues cardRowValues(const Record& line)
{
    const LineSlots s = lineSlots(line);
    CardRowValues v;
    for (Decimal CardRowValues::*member :
         {&CardRowValues::kolicinaNabava, &CardRowValues::nabavnaCena, &CardRowValues::kolicinaIzdaja,
          &CardRowValues::razbremenitevSklCena, &CardRowValues::prodajnaCena})
        v.*member = columnValue(line, s, member);
    return v;
}

// --- the card --------------------------------------------------------------------------------

struct StockCard::Kept {
    // One shared file with the buffer and position it had before the card opened. The pointer is
    // not owned: the files belong to the context's data.
    struct File {
        FileAccess* file;
        FileAccess::SavedBuffer buffer;
        FileAccess::SavedPosition position;
    };
    std::vector<File> files;
};

// Takes the product and warehouse once from the context's values, so later changes to those values
// do not move an open card. The declaration built here holds callbacks that capture this object's
// address, so the card has to stay where it was constructed for as long as the list lives.
StockCard::StockCard(WindowContext& context) : context_(context)
{
    product_ = platform::clipped(context_.values.value(cardkey::ODEAN).toString());
    // A value that was not handed over converts to 0, and the card then looks for warehouse 0.
    warehouse_ = static_cast<std::uint16_t>(context_.values.value(cardkey::EnotaVnos).toUInt());

    ListDeclaration& d = decl_;
    d.procedure = kBrowseKarticaArtikla;
    d.title = kTitle;
    d.file = QStringLiteral("DOKPROME");
    ListSortOrder order;
    order.key = QStringLiteral("DOKPROME:ARTIKELDATUM");
    // The range fixes the first two components of the key, warehouse then product, which leaves
    // the date as the next one for the locator. The two callbacks must stay in the key's order.
    order.range = {[this] { return Value(std::int64_t{warehouse_}); }, [this] { return Value(product_); }};
    // A step locator on the date (a day number), the key's first component after the range.
    order.locator = LocatorKind::Step;
    order.locatesDate = true;  // the date located is shown as a date
    d.sortOrders = {order};
    // A card without a product lists nothing.
    d.filter = [this](const Record&) { return !product_.isEmpty(); };
    // Each line finds its document header by the five fields that identify a document. A line
    // whose header is not found has no joined record, which is why the code below tests for it
    // before reading.
    d.join = ListJoin{QStringLiteral("DOKUMENT"),
                      QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
                      {QStringLiteral("DOKPROME:VRSTAPRODAJE"), QStringLiteral("DOKPROME:ENOTA"),
                       QStringLiteral("DOKPROME:OZNAKADOKUMENTA"), QStringLiteral("DOKPROME:VRSTAPROMETA"),
                       QStringLiteral("DOKPROME:STEVILKADOKUMENTA")}};
    // Both lookups start from fields of the joined header, not from the line, so they depend on
    // the join above having been made first.
    d.lookups = {ListLookup{QStringLiteral("SFVRPROM"),
                            QStringLiteral("SFVRPROM:PRIMARYKEY"),
                            {QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:OZNAKADOKUMENTA"),
                             QStringLiteral("DOK:VRSTAPROMETA")}},
                 ListLookup{QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                            {QStringLiteral("DOK:PARTNER")}}};
    const auto right = Qt::AlignRight;
    // One set of slots is shared by the five computed columns. The first cell computed fills it,
    // and it is looked up again only when a record with a different layout arrives.
    const auto found = std::make_shared<LineSlots>();
    const auto rowValue = [found](Decimal CardRowValues::*member) {
        return [member, found](const Record& line) {
            if (found->layout != &line.layout())
                *found = lineSlots(line);
            return Value(columnValue(line, *found, member));
        };
    };
    d.columns = {
        column({}, QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("@s1"), 1),
        column({}, QStringLiteral("DOK:OZNAKADOKUMENTA"), QStringLiteral("@s1"), 1),
        column({}, QStringLiteral("SFVRPROM:OPISPROMETA"), QStringLiteral("@s40"), 24),
        column(QStringLiteral("Štev.dok."), QStringLiteral("DOKPROME:STEVILKADOKUMENTA"), QStringLiteral("@n_8"), 8)
            .aligned(right, right),
        column(QStringLiteral("Datum"), QStringLiteral("DOK:DATUMDOKUMENTA"), QStringLiteral("@d06.b"), 10),
        column(QStringLiteral("EM"), QStringLiteral("DOKPROME:NAZIVEM"), QStringLiteral("@s20"), 6),
        column(QStringLiteral("Količina"), {}, QStringLiteral("@n-13`3B"), 13)
            .computedBy(rowValue(&CardRowValues::kolicinaNabava))
            .aligned(right, right),
        column(QStringLiteral("Nab.cena"), {}, QStringLiteral("@N-15`4B"), 15)
            .computedBy(rowValue(&CardRowValues::nabavnaCena))
            .aligned(right, right),
        column(QStringLiteral("Količina"), {}, QStringLiteral("@n-13`3B"), 13)
            .computedBy(rowValue(&CardRowValues::kolicinaIzdaja))
            .aligned(right, right),
        column(QStringLiteral("Razbrem.cena"), {}, QStringLiteral("@N-15`4B"), 15)
            .computedBy(rowValue(&CardRowValues::razbremenitevSklCena))
            .aligned(right, right),
        column(QStringLiteral("P.cena brez DDV"), {}, QStringLiteral("@N-15`4B"), 15)
            .computedBy(rowValue(&CardRowValues::prodajnaCena))
            .aligned(right, right),
        column(QStringLiteral("Vrsta Prometa"), QStringLiteral("DOK:VRSTAPROMETA"), QStringLiteral("@n2"), 2)
            .aligned(right, right),
        column(QStringLiteral("Skladišče"), QStringLiteral("DOK:ENOTA"), QStringLiteral("@n6"), 6).aligned(right, right),
    };
    // Receipts and returns to suppliers (mark N) green in the first eleven columns.
    for (int c = 0; c < kGreenColumns; ++c)
        d.columns[std::size_t(c)].rowColours = [](const ListRow& row) {
            CellColours colours;
            if (row.joined && row.joined->text(u"OZNAKADOKUMENTA").trimmed() == shell::marks::kReceipt) {
                colours.background = kReceiptBackground;
                colours.selectedBackground = kReceiptSelected;
            }
            return colours;
        };
    // Each group gives its first column and how many it spans: purchase covers columns 6 and 7,
    // issue covers 8 to 10. The positions have to follow any change in the column list.
    d.columnGroups = {{QStringLiteral("Vrsta prodaje"), 0, 3},
                      {QStringLiteral("NABAVA"), 6, 2},
                      {QStringLiteral("IZDAJA"), 8, 3}};
    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("&ZAPRI");
    d.keepsPosition = false;
    // Turns a test and an action on the card into the callbacks the list expects, which are handed
    // the controller instead. The card is captured as a plain pointer; that holds because the card
    // owns the list that calls them.
    const auto button = [](QString caption, int key, std::function<bool(StockCard&)> enabled,
                           std::function<void(StockCard&)> action, StockCard* card) {
        ListExtraButton b;
        b.caption = std::move(caption);
        b.key = key;
        b.enabled = [card, enabled](const ListController&) { return enabled(*card); };
        b.action = [card, action](ListController&) { action(*card); };
        return b;
    };
    // The order matters beyond the screen: the check set below is attached to index 1, the delete
    // button. A button put in front of it would receive the check instead.
    d.extraButtons = {
        button(QStringLiteral(" IZPIS  [F5]"), Qt::Key_F5, &StockCard::canPrint,
               [](StockCard& c) { c.print(); }, this),
        button(QStringLiteral("BRIŠI"), 0, &StockCard::canDelete, [](StockCard& c) { c.deleteProduct(); }, this),
        button(QStringLiteral("Ser.št.  [F7]"), Qt::Key_F7, &StockCard::canOpenSerialNumbers,
               [](StockCard& c) { c.openSerialNumbers(); }, this),
        button(QStringLiteral("-> V vračilo"), 0, &StockCard::canTakeForReturn,
               [](StockCard& c) { c.takeForReturn(); }, this),
    };
    // A product with movement or stock is refused as "BRIŠI" receives the focus; the
    // delete tests it again.
    d.extraButtons[1].check = [this](ListController&) {
        // The tests stand in this order because refusesDelete() reads files and shows a warning.
        // It may run only on an open card whose product can be deleted at all; otherwise moving
        // the focus would bring up a message for nothing.
        return opened_ && canDelete() && refusesDelete() ? ButtonCheck::Refused : ButtonCheck::Passes;
    };
}

StockCard::~StockCard() { close(); }

// Opens the product and stock files, then the list, and undoes the earlier openings when a later
// one fails. A second call on an open card changes nothing and answers true.
bool StockCard::open()
{
    if (opened_)
        return true;
    // The buffers are saved before the first file is opened or read, since everything after this
    // may overwrite them. A file the data does not have is left out.
    kept_ = std::make_unique<Kept>();
    for (const char16_t* label : kKeptFiles)
        if (FileAccess* f = context_.data().file(QStringView(label)))
            kept_->files.push_back({f, f->saveBuffer(), f->savePosition()});
    // The product and its stock record are read beside the list (which opens its own
    // files); the product's relations are opened by the delete that needs them.
    FileAccess* products = context_.data().file(u"ARTIKLI");
    FileAccess* stock = context_.data().file(u"ZALOGA");
    if (!products || !stock || products->open() != Status::Ok)
        return false;
    if (stock->open() != Status::Ok) {
        (void)products->close();  // only opened
        return false;
    }
    // The controller is created here and not in the constructor, so list_ is null until the card
    // opens and again after it closes. That is why the methods test opened_ before they touch it.
    list_ = std::make_unique<ListController>(context_, decl_, context_.settings);
    // Only lines that move stock: the store tests the sign, from the first page on.
    (void)list_->setConditions({ListCondition{QStringLiteral("DOKPROME:PROMETNAZALOGO"),
                                              platform::data::ConditionOp::OneOf,
                                              {},
                                              {Value(shell::signs::kIn), Value(shell::signs::kOut)}}});
    if (!list_->open()) {
        list_.reset();
        (void)stock->close();
        (void)products->close();
        return false;
    }
    // The three reads follow the opening of the list because readTotals() goes through DOKPROME,
    // which the card does not open itself. They also give stock_ its first value, which the panel
    // needs.
    opened_ = true;
    readProduct();
    readStock();
    readTotals();
    return true;
}

// Closes the list if it is still open, then the two files, and last puts the buffers back. It does
// nothing on a card that never opened or is already closed, so the destructor can call it after an
// explicit close.
void StockCard::close()
{
    if (!opened_)
        return;
    // Cleared before the list closes, so that a callback running during that close finds the card
    // no longer open and refill() returns at once.
    opened_ = false;
    // The list may have closed already, by its own button or by takeForReturn(), while the card
    // itself was still open.
    if (!list_->isClosed())
        list_->close();
    list_.reset();
    (void)context_.data().file(u"ZALOGA")->close();    // only read
    (void)context_.data().file(u"ARTIKLI")->close();   // only read
    // Restored only after the list is gone and the files are closed, so that nothing the card
    // still does can overwrite what the caller gets back.
    for (const Kept::File& f : kept_->files) {
        f.file->restoreBuffer(f.buffer);
        f.file->restorePosition(f.position);
    }
    kept_.reset();
}

// Valid only once open() has succeeded, because readStock() is what gives stock_ a value. From
// then on it always has one, blank when there is no stock record.
const Record& StockCard::stockRecord() const { return *stock_; }

// Finds the name by the product code. An empty code is not looked up, and a product not found,
// such as one just deleted, leaves the name empty.
void StockCard::readProduct()
{
    FileAccess& products = *context_.data().file(u"ARTIKLI");
    const std::optional<Record> product =
        product_.isEmpty() ? std::nullopt
                           : shell::readAside(products, u"ARTIKLI:SIFRAKLJUC",
                                              [this](Record& r) { r.set(u"EAN", product_); });
    productName_ = product ? product->text(u"NAZIV") : QString();
}

void StockCard::readStock()
{
    // The stock record is the one for this product in this warehouse only. Stock elsewhere does
    // not show on the card, so deleteProduct() looks through the other warehouses itself.
    FileAccess& stock = *context_.data().file(u"ZALOGA");
    stock_ = shell::readAside(stock, u"ZALOGA:SIFRAKLJUC", [this](Record& r) {
        r.set(u"EAN", product_);
        r.setInteger(u"ENOTA", warehouse_);
    });
    if (!stock_ || product_.isEmpty()) {
        // Without a stock record, or without a product, a copy of the file's record is taken for
        // its layout and cleared. The panel can then read the stock fields as usual and shows zero
        // figures, and the file's own buffer is untouched.
        stock_ = stock.record();
        stock_->clear();
    }
}

void StockCard::readTotals()
{
    ++passes_;
    totals_ = {};
    if (product_.isEmpty())
        return;
    FileAccess& lines = *context_.data().file(u"DOKPROME");
    // The list works on the same DOKPROME file, so its buffer is saved before the range values are
    // written into it and put back after the pass.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    lines.record().clear();
    lines.record().setInteger(u"ENOTA", warehouse_);
    lines.record().set(u"EAN", product_);
    Decimal nabava;
    Decimal izdaja;
    // Only the sign and the quantity of each line are read.
    (void)lines.readRange(u"DOKPROME:ARTIKELDATUM", 2, {u"PROMETNAZALOGO", u"KOLICINA"},
                          [&](const std::vector<Value>& line) {
                              // The values arrive in the order of the field names passed to
                              // readRange: sign first, quantity second. A line where either has
                              // another type is left out of both the sums and the count.
                              const QString* sign = std::get_if<QString>(&line[0]);
                              const Decimal* quantity = std::get_if<Decimal>(&line[1]);
                              if (!sign || !quantity)
                                  return;
                              const QStringView s = QStringView(*sign).trimmed();
                              // Quantities are added with their own sign, so a negative receipt
                              // lowers nabava and does not count as an issue.
                              if (s == shell::signs::kIn)
                                  nabava += *quantity;
                              else if (s == shell::signs::kOut)
                                  izdaja += *quantity;
                              else
                                  return;
                              // Reached only by lines that were added to one of the sums, so the
                              // count agrees with the rows the list's sign condition admits. The
                              // printout is given this count.
                              ++totals_.lines;
                          });
    lines.restoreBuffer(buffer);
    // Rounded once, after adding up. Two quantities of 1.0004 give 2.0008 and so 2.001, where
    // rounding each first would have given 2.000. The balance is taken from the rounded totals, so
    // the three figures shown agree with each other.
    totals_.nabava = nabava.rounded(3);
    totals_.izdaja = izdaja.rounded(3);
    totals_.saldo = (totals_.nabava - totals_.izdaja).rounded(3);
}

// Reads the product, the stock and the totals again and refreshes the rows, because a window
// called from the card may have changed them. The list may have closed meanwhile while the card is
// open; then only the figures are renewed.
void StockCard::refill()
{
    if (!opened_)
        return;
    readProduct();
    readStock();
    readTotals();
    if (!list_->isClosed())
        list_->refresh();
}

// Moves the list to a day by handing the date to the list's locator as text, as if typed. Answers
// false on a closed card, when the locator does not accept the text, and when the list has no
// rows.
bool StockCard::locateDate(DayNumber day)
{
    // The locator shows the date as it is typed, day.month.year.
    if (!opened_ || !list_->locateText(Picture::parse(u"@D06.").format(static_cast<long long>(day)).trimmed()))
        return false;
    return !list_->isEmpty();
}

// Null when the card is closed, when no row is highlighted, and when the highlighted line has no
// document header. Callers have to test the result before reading from it.
const Record* StockCard::highlightedHeaderRecord() const
{
    if (!opened_ || list_->highlighted() < 0)
        return nullptr;
    return list_->joinedRecord(list_->highlighted());
}

// Collects what the panel shows of the highlighted row. Without a header, the fields keep their
// default values, so the panel does not go on showing the previous row. The partner's name comes
// from the row's lookup, the rest from the header.
CardRowHeader StockCard::highlightedHeader() const
{
    CardRowHeader h;
    const Record* header = highlightedHeaderRecord();
    if (!header)
        return h;
    h.stevilkaDobavnice = platform::clipped(header->text(u"STEVILKADOBAVNICE"));
    h.datumDobavnice = header->day(u"DATUMDOBAVNICE");
    h.prevzel = platform::clipped(header->text(u"PREVZEL"));
    h.izdal = platform::clipped(header->text(u"IZDAL"));
    h.partner = platform::clipped(platform::data::valueText(list_->row(list_->highlighted()).value(u"SFPARTN:NAZIV")));
    return h;
}

// --- the buttons ---------------------------------------------------------------------------

void StockCard::print(Continuation done)
{
    // A refused printout still answers the caller, with Cancelled, so that whoever waits for the
    // continuation is not left waiting.
    if (!canPrint()) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The printout may finish after the card has been destroyed. life_ goes with the card, so an
    // expired pointer means the object must not be touched; the caller's continuation runs in
    // either case.
    std::weak_ptr<int> alive = life_;
    IzpisKarticaArtikla(context_, {warehouse_, product_, totals_.lines}, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired())
            refill();
        if (done)
            done(r);
    });
}

namespace {

// Whether any record of `file` names the product in the first component of `key`; the
// file's buffer and position stay. Nothing on a read error.
std::optional<bool> namesProduct(FileAccess& file, QStringView key, const QString& product)
{
    const FileAccess::SavedBuffer buffer = file.saveBuffer();
    const FileAccess::SavedPosition position = file.savePosition();
    file.record().clear();
    file.record().set(u"EAN", product);
    // Three answers are possible: true, false, or empty when the range or the read failed. The
    // delete takes empty as a yes.
    std::optional<bool> named;
    // One record is enough to decide, so the range is read only up to its first record. The
    // product must be the key's first component, since only that one is fixed.
    if (file.setRange(key, 1) == Status::Ok) {
        const Status s = file.next(platform::data::Report::Quiet);
        if (s == Status::Ok)
            named = true;
        else if (s == Status::NotFound)
            named = false;
    }
    file.restoreBuffer(buffer);
    file.restorePosition(position);
    return named;
}

}  // namespace

// Shows the warning itself and answers true when the product has to stay. Both the button's check
// and deleteProduct() call it.
bool StockCard::refusesDelete()
{
    // The card's figures as they stand now, not as they were at the last refill.
    readStock();
    readTotals();
    // All four figures have to be zero, not just the balance: 5 received and 5 issued leave a
    // saldo of 0, but nabava is 5 and the product is refused. A receipt of 5 and one of -5 do pass
    // here; the search for movements in deleteProduct() finds those lines.
    if (totals_.nabava.isZero() && totals_.izdaja.isZero() && totals_.saldo.isZero() &&
        stock_->decimal(u"ZALOGA").isZero())
        return false;
    warn(kRefused, context_.window);
    return true;
}

// Goes from the cheapest test to the widest: this warehouse's figures, then stock in every
// warehouse, then any line naming the product, and only then the question and the removal. True
// only when the product was really deleted.
bool StockCard::deleteProduct()
{
    if (!opened_ || !canDelete())
        return false;
    QWidget* parent = context_.window;
    if (refusesDelete()) {
        platform::ui::focusRows(*list_);  // nothing deleted: the focus back on the list
        return false;
    }
    // The files that name the product, open for as long as the delete takes.
    platform::data::FileRelations& relations = *context_.data().relations(u"ARTIKLI");
    if (relations.open() != Status::Ok)
        return false;  // shown by the file layer
    // Closes the related files on each of the returns below. It is created only after they opened
    // successfully, so a failed opening is not closed here.
    const struct Closing {
        platform::data::FileRelations& relations;
        ~Closing() { (void)relations.close(); }  // a deletion committed before
    } closing{relations};
    const QString code = product_;
    FileAccess& products = *context_.data().file(u"ARTIKLI");
    // The removal further down is given no product code, so the record fetched here has to remain
    // the current one in ARTIKLI. The checks between therefore work on other files.
    products.record().clear();
    products.record().set(u"EAN", code);
    if (products.fetch(u"ARTIKLI:SIFRAKLJUC", platform::data::Report::Quiet) != Status::Ok) {
        warn(QStringLiteral(" Napaka branja izdelka ") + code + errorPart(products.lastError()) +
                 QStringLiteral("|| Brisanje ni mogoče."),
             parent);
        return false;
    }
    // Stock in any warehouse.
    FileAccess& stock = *context_.data().file(u"ZALOGA");
    {
        // Fixes only the product, the first key component, so the range runs over its records in
        // all warehouses and stops at the first one with stock. With 0 in one warehouse and 3 in
        // another, the delete is refused. A negative stock counts as stock too.
        const FileAccess::SavedBuffer buffer = stock.saveBuffer();
        const FileAccess::SavedPosition position = stock.savePosition();
        stock.record().clear();
        stock.record().set(u"EAN", code);
        bool held = false;
        if (stock.setRange(u"ZALOGA:SIFRAKLJUC", 1) == Status::Ok)
            while (!held && stock.next() == Status::Ok)
                held = !stock.record().decimal(u"ZALOGA").isZero();
        // Put back before the message is shown, since the card and its caller share this buffer
        // and position.
        stock.restoreBuffer(buffer);
        stock.restorePosition(position);
        if (held) {
            warn(QStringLiteral(" Brisanje izdelka ") + code.trimmed() +
                     QStringLiteral(" ni mogoče, ker ima zalogo na vsaj enem skladišču !"),
                 parent);
            return false;
        }
    }
    // Movements anywhere: document, invoice and stock-taking lines keep the product.
    const std::pair<const char16_t*, const char16_t*> movements[] = {
        {u"DOKPROME", u"DOKPROME:ARTIKELKLJUC"}, {u"RACPROME", u"RACPROME:ARTIKELKLJUC"}, {u"INVENDET", u"INVENDET:ARTKLJUC"}};
    // Looks for any line at all, in any warehouse and with any sign, whereas the card's totals
    // count only lines of this warehouse that move stock.
    for (const auto& [label, key] : movements) {
        const std::optional<bool> named = namesProduct(*context_.data().file(QStringView(label)), key, code);
        // A file that could not be read counts as naming the product: without a certain no,
        // nothing is deleted.
        if (named.value_or(true)) {
            warn(kRefused, parent);
            platform::ui::focusRows(*list_);
            return false;
        }
    }
    // Taken from the record just fetched, not from the card's own name, so the question names the
    // product as it is stored now.
    const QString name = platform::clipped(products.record().text(u"NAZIV"));
    // Asked before the removal starts, so that its transaction does not stay open while the user
    // decides.
    if (!platform::askYesNo(kWarningTitle,
                            QStringLiteral(" Ali res želite pobrisati izdelek ") + code + QStringLiteral(" : ") + name +
                                QStringLiteral(" iz šifranta ?"),
                            {QStringLiteral("DA"), QStringLiteral("NE")}, 1, parent))
        return false;
    // The product with its dependants, in one transaction; the relations refuse it while
    // a line names the product (another station may have added one meanwhile).
    const Status removed = relations.remove(platform::data::Confirm::No, platform::data::OnDeleteFailure::Return);
    // An outright failure gets its message here, with the error of the product file. The card is
    // refilled after every outcome, since the data may have changed even when nothing was deleted.
    if (removed == Status::Failed) {
        warn(QStringLiteral(" Napaka pri brisanju izdelka ") + code + errorPart(products.lastError()) +
                 QStringLiteral("|| Brisanje neuspešno !"),
             parent);
        refill();
        return false;
    }
    if (removed != Status::Ok) {  // refused or changed meanwhile: shown by the file layer
        refill();
        return false;
    }
    platform::showMessage(
        kCardNoticeTitle,
        QStringLiteral("Brisanje izdelka ") + code.leftJustified(13, u' ') + QStringLiteral(" je končano."),
        MessageIcon::Information, {QStringLiteral("Zapri")}, 1, parent);
    // The card stays open on the deleted code: product_ is unchanged, but readProduct() no longer
    // finds it, so the name goes empty.
    refill();
    return true;
}

// Needs a highlighted row, and also the list of serial numbers to be installed under its name;
// without that procedure there is nothing to call. opened_ is tested first because list_ is null
// on a closed card.
bool StockCard::canOpenSerialNumbers() const
{
    return opened_ && !product_.isEmpty() && list_->highlighted() >= 0 &&
           shell::windowProcedure(kBrowseSNSTEVDokument) != nullptr;
}

void StockCard::openSerialNumbers(Continuation done)
{
    const Record* header = highlightedHeaderRecord();
    // A row can be highlighted and still have no document header, and the date handed over comes
    // from that header. Such a row is answered with Cancelled like any other refusal.
    if (!canOpenSerialNumbers() || !header) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The row's line goes with the call; the caller's own values stay as they are.
    SerialNumberLine line = SerialNumberLine::ofLine(list_->rowRecord(list_->highlighted()), header->day(u"DATUMDOKUMENTA"));
    // The text fields are clipped here so that the called list compares them without trailing
    // blanks.
    line.vrstaProdaje = platform::clipped(line.vrstaProdaje);
    line.oznakaDokumenta = platform::clipped(line.oznakaDokumenta);
    line.ean = platform::clipped(line.ean);
    std::weak_ptr<int> alive = life_;
    // Serial numbers may have been entered or changed meanwhile, so the card is read again,
    // provided it still exists when the called window closes.
    callSerialNumbers(context_, kBrowseSNSTEVDokument, line, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired())
            refill();
        if (done)
            done(r);
    });
}

// Only a goods receipt's row (mark "N", a quantity received) names a delivery note a
// return can refer to.
bool StockCard::canTakeForReturn() const
{
    if (!opened_ || list_->highlighted() < 0)
        return false;
    const Record& row = list_->rowRecord(list_->highlighted());
    // A return to a supplier carries the same mark as a receipt, so the mark alone is not enough.
    // The quantity must be above zero: a row of 5 passes, one of 0 or -5 does not.
    return platform::clipped(row.text(u"OZNAKADOKUMENTA")) == shell::marks::kReceipt &&
           row.decimal(u"KOLICINA") > Decimal();
}

bool StockCard::takeForReturn()
{
    const Record* header = highlightedHeaderRecord();
    if (!canTakeForReturn() || !header)
        return false;
    // The answer travels through the context's values, where the caller finds the delivery note's
    // number and its date, the date as a day number. They are written before the list closes,
    // since closing is what tells the caller to read them.
    context_.values.insert(cardkey::DobavnicaZaVracilo, platform::clipped(header->text(u"STEVILKADOBAVNICE")));
    context_.values.insert(cardkey::DatumDobavniceZaVracilo, qlonglong{header->day(u"DATUMDOBAVNICE")});
    // Set before the list closes: CardView asks the card at that moment whether a receipt was
    // taken, and set any later the caller would be told Cancelled although the values are there.
    returned_ = true;
    list_->close();
    return true;
}

// --- the window ------------------------------------------------------------------------------

namespace {

QString pictured(const QString& picture, const Decimal& value) { return Picture::parse(picture).format(value).trimmed(); }

// The fields under the list: the product, its stock record, the highlighted row's
// header, the totals, and the date locator.
class CardPanel : public QWidget {
public:
    // Only lays out the fields; they stay empty until sync() fills them. The object names are
    // those of the data fields shown, so a field can be found by the name of its data.
    explicit CardPanel(StockCard& card) : card_(card)
    {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        const auto right = DisplayAlign::Right;
        name_ = displayField(this, 40, {.name = QStringLiteral("LOC:ARTIKLINAZIV")});
        code_ = displayField(this, 13, {.name = shell::handover::ODEAN});
        stockValue_ = displayField(this, 14, {.name = QStringLiteral("ZALOGA:VREDNOSTZALOGE"), .align = right});
        stock_ = displayField(this, 12, {.name = QStringLiteral("ZALOGA:ZALOGA"), .align = right});
        note_ = displayField(this, 16, {.name = QStringLiteral("DOK:STEVILKADOBAVNICE")});
        noteDate_ = displayField(this, 10, {.name = QStringLiteral("DOK:DATUMDOBAVNICE")});
        prevzel_ = displayField(this, 16, {.name = QStringLiteral("DOK:PREVZEL")});
        izdal_ = displayField(this, 16, {.name = QStringLiteral("DOK:IZDAL")});
        partner_ = displayField(this, 30, {.name = QStringLiteral("SFPARTN:NAZIV")});
        nabava_ = displayField(this, 14, {.name = QStringLiteral("LOC:NABAVASKUPAJ"), .align = right});
        izdaja_ = displayField(this, 14, {.name = QStringLiteral("LOC:IZDAJASKUPAJ"), .align = right});
        saldo_ = displayField(this, 13, {.name = QStringLiteral("LOC:KOLICINASALDO"), .align = right});
        date_ = new QLineEdit(this);
        date_->setObjectName(QStringLiteral("LOC:DATUM"));
        date_->setToolTip(QStringLiteral("Na prvo postavko na ali po datumu"));
        date_->setMaximumWidth(12 * date_->fontMetrics().averageCharWidth() + 12);
        // A date typed (or chosen from the calendar that F6 opens) moves the list to it.
        platform::ui::DateField::attach(*date_, Picture::parse(u"@d06.b"));
        QObject::connect(date_, &QLineEdit::editingFinished, this, [this] {
            // This signal also comes when the field merely loses the focus. Without the test,
            // tabbing through it would move the list back to an old date.
            if (!date_->isModified())
                return;
            // Cleared before the list moves, so that Enter followed by leaving the field does not
            // locate the same date twice.
            date_->setModified(false);
            // Text that is not a date is ignored and the list stays where it is.
            if (const auto day = Picture::parse(u"@d06.b").deformatDate(date_->text()))
                card_.locateDate(*day);
        });
        int r = 0;
        grid->addWidget(new QLabel(QStringLiteral("Naziv:"), this), r, 0);
        grid->addWidget(name_, r, 1, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Koda izdelka (EAN):"), this), r, 4);
        grid->addWidget(code_, r, 5);
        ++r;
        grid->addWidget(new QLabel(QStringLiteral("Dejanska količina in vrednost zaloge:"), this), r, 0);
        grid->addWidget(stockValue_, r, 1);
        grid->addWidget(stock_, r, 2);
        grid->addWidget(new QLabel(QStringLiteral("Datum:"), this), r, 4);
        grid->addWidget(date_, r, 5);
        ++r;
        grid->addWidget(new QLabel(QStringLiteral("Oznaka in datum prejete dobavnice:"), this), r, 0);
        grid->addWidget(note_, r, 1);
        grid->addWidget(noteDate_, r, 2);
        grid->addWidget(new QLabel(QStringLiteral("Prevzel:"), this), r, 3);
        grid->addWidget(prevzel_, r, 4);
        grid->addWidget(new QLabel(QStringLiteral("Izdal:"), this), r, 5);
        grid->addWidget(izdal_, r, 6);
        ++r;
        grid->addWidget(new QLabel(QStringLiteral("Naziv partnerja:"), this), r, 0);
        grid->addWidget(partner_, r, 1, 1, 3);
        ++r;
        auto* totals = new QHBoxLayout;
        totals->addStretch(1);
        totals->addWidget(new QLabel(QStringLiteral("NABAVA "), this));
        totals->addWidget(nabava_);
        totals->addWidget(new QLabel(QStringLiteral("IZDAJA          ="), this));
        totals->addWidget(izdaja_);
        totals->addWidget(new QLabel(QStringLiteral("ZALOGA"), this));
        totals->addWidget(saldo_);
        grid->addLayout(totals, r, 0, 1, 7);
    }

    // Writes the card's present figures into the fields, called by the list through the panel
    // callbacks. It reads no files, except what the card already holds. The date field is left
    // alone, so a date typed by the user stays.
    void sync()
    {
        name_->setText(platform::clipped(card_.productName()));
        code_->setText(card_.product());
        stockValue_->setText(pictured(QStringLiteral("@n-17`2B"), card_.stockRecord().decimal(u"VREDNOSTZALOGE")));
        stock_->setText(pictured(QStringLiteral("@n-12`3"), card_.stockRecord().decimal(u"ZALOGA")));
        const CardRowHeader h = card_.highlightedHeader();
        note_->setText(h.stevilkaDobavnice);
        noteDate_->setText(Picture::parse(u"@d06.b").format(static_cast<long long>(h.datumDobavnice)).trimmed());
        prevzel_->setText(h.prevzel);
        izdal_->setText(h.izdal);
        partner_->setText(h.partner);
        nabava_->setText(pictured(QStringLiteral("@n-14`3"), card_.totals().nabava));
        izdaja_->setText(pictured(QStringLiteral("@n-14`3"), card_.totals().izdaja));
        saldo_->setText(pictured(QStringLiteral("@n-13`3"), card_.totals().saldo));
    }

private:
    StockCard& card_;
    QLabel* name_;
    QLabel* code_;
    QLabel* stockValue_;
    QLabel* stock_;
    QLabel* note_;
    QLabel* noteDate_;
    QLabel* prevzel_;
    QLabel* izdal_;
    QLabel* partner_;
    QLabel* nabava_;
    QLabel* izdaja_;
    QLabel* saldo_;
    QLineEdit* date_;
};

// The card's window content: the list with its panel. `finished` runs when the list
// closed.
class CardView : public QWidget {
public:
    CardView(WindowContext& context, QWidget* parent) : QWidget(parent), card_(std::make_unique<StockCard>(context))
    {
        StockCard& card = *card_;
        // Handed over before open(), which builds the controller from the card's declaration. The
        // lambda keeps a reference to the card; the view deletes the panel's list view before the
        // card, so the reference outlasts its use.
        card.setPanel({[&card](ListController&) -> QWidget* { return new CardPanel(card); },
                       [](QWidget* panel, ListController&) { static_cast<CardPanel*>(panel)->sync(); }});
        setWindowTitle(StockCard::kTitle);
        opened_ = card.open();
        // A card that did not open has no list to show. The widget stays empty, view_ stays null,
        // and the owner has to ask opened().
        if (!opened_)
            return;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new ListView(card.list(), this);
        // The list's own response is not passed on, as nothing is picked from it. Completed means
        // a receipt was taken for a return, Cancelled any other way of closing.
        view_->finished = [this](Response) {
            if (finished)
                finished(card_->tookForReturn() ? Response::Completed : Response::Cancelled);
        };
        layout->addWidget(view_);
    }
    ~CardView() override
    {
        // As a child widget it would otherwise be deleted by QWidget's destructor, which runs
        // after the members, when card_ and its controller are already gone.
        delete view_;  // before the list it shows
        card_.reset();
    }

    bool opened() const { return opened_; }
    StockCard& card() { return *card_; }
    // Closes only the list; the window follows through the finished callback. Calling it again, or
    // on a card that did not open, does nothing.
    void end()
    {
        if (opened_ && !card_->list().isClosed())
            card_->list().close();
    }

    std::function<void(Response)> finished;

private:
    std::unique_ptr<StockCard> card_;
    ListView* view_ = nullptr;
    bool opened_ = false;
};

// The card called in a caller's context: a window over the caller's.
class CardDialog : public QDialog {
public:
    CardDialog(WindowContext& context, QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(StockCard::kTitle);
        setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new CardView(context, this);
        layout->addWidget(view_);
        view_->finished = [this](Response r) {
            response_ = r;
            // Queued, because this runs while the list is still closing and ending the dialog at
            // once could destroy the view in the middle of it. It goes to QDialog::done directly,
            // past the override below. The result is always Accepted; the real answer is in
            // response_.
            QMetaObject::invokeMethod(this, [this] { QDialog::done(Accepted); }, Qt::QueuedConnection);
        };
    }

    bool opened() const { return view_->opened(); }
    Response response() const { return response_; }

    void done(int result) override
    {
        // Esc and the title bar's button act as "&ZAPRI".
        if (view_->opened() && !view_->card().list().isClosed()) {
            // Only starts the closing: the list closes, its callback sets the response and queues
            // the end of the dialog. Ending the dialog here as well would skip that order.
            view_->end();
            return;
        }
        QDialog::done(result);
    }

private:
    CardView* view_ = nullptr;
    // Stands as the answer when the card could not open and no list ever closed.
    Response response_ = Response::Cancelled;
};

// The card started on its own: the content of its MDI child.
class CardChild : public QWidget {
public:
    explicit CardChild(WindowContext& context) : context_(context)
    {
        // A context without a window of its own takes this one, so that messages and called
        // windows have a parent. ownsWindow_ remembers it, because only then may the destructor
        // clear the pointer.
        if (!context_.window) {
            context_.window = this;
            ownsWindow_ = true;
        }
        setWindowTitle(StockCard::kTitle);
        platform::ui::declareOwnPlace(*this);  // its place and size are not kept
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new CardView(context, this);
        layout->addWidget(view_);
        view_->finished = [this](Response) {
            // During a close event the list is closed from there, and the window is already on its
            // way out, so no second close is queued.
            if (ending_)
                return;
            // Inside an MDI area the frame has to be closed, not just its content, or an empty
            // frame would be left. The call is queued so that the list can finish closing first.
            QWidget* w = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
            QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
        };
    }
    ~CardChild() override
    {
        if (ownsWindow_)
            context_.window = nullptr;
    }

    bool opened() const { return view_->opened(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!ending_) {
            // Set before anything is closed, for two reasons: the list's callback then leaves the
            // window alone, and a close event arriving meanwhile does not run these steps again.
            ending_ = true;
            context_.closeWindows();  // what the card called, then the card
            view_->end();
        }
        QWidget::closeEvent(event);
    }

private:
    WindowContext& context_;
    CardView* view_ = nullptr;
    bool ownsWindow_ = false;
    bool ending_ = false;
};

}  // namespace

QWidget* startBrowseKarticaArtikla(WindowContext& context)
{
    auto child = std::make_unique<CardChild>(context);
    // The caller receives the widget and owns it from then on. When the card could not open, the
    // unique_ptr deletes it here and the caller gets null.
    return child->opened() ? child.release() : nullptr;
}

// Opens the card over the caller's window and answers through the continuation, which runs when
// the dialog has ended. The context is captured by reference, so it has to outlive the dialog.
void BrowseKarticaArtikla(WindowContext& context, Request request, Continuation done)
{
    context.zahtevaOkna = request;
    platform::openWindowDialog(
        context.window,
        [&context](QWidget* parent) -> QDialog* {
            auto* window = new CardDialog(context, parent);
            if (!window->opened())
                QMetaObject::invokeMethod(window, [window] { window->reject(); }, Qt::QueuedConnection);
            return window;
        },
        [&context, done = std::move(done)](QDialog* dialog) {
            const auto* window = static_cast<CardDialog*>(dialog);
            // Without a dialog the answer is Cancelled. It is also stored in the context before
            // the continuation runs, so code there can read it from either place.
            const Response response = window ? window->response() : Response::Cancelled;
            context.odzivOkna = response;
            if (done)
                done(response);
        });
}

// Registers the same name twice, for the two ways of starting the card: on its own as an MDI
// child, and called from another window with an answer expected. Other windows reach it by that
// name, so this has to run before they ask for it.
void installStockCard()
{
    shell::installEntryProcedure(kBrowseKarticaArtikla, &startBrowseKarticaArtikla);
    shell::installWindowProcedure(kBrowseKarticaArtikla, &BrowseKarticaArtikla);
}

}  // namespace stock
