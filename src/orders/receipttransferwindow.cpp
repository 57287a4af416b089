/*
 * Asks how an order is to be turned into a receipt and starts the transfer with the answers.
 * ReceiptTransferSettings keeps the choices and the rules without widgets; ReceiptTransferView
 * shows them and passes typed entries back, and the settings call it for redrawing and for moving
 * the focus. Typed entries must be taken over before the choices are checked or redrawn. For an
 * existing receipt a picker lists the supplier's receipts with their lines and totals.
 * NastavZaPrenosvPrevzem joins the parts and gives the finished choices to runReceiptTransfer,
 * while lastUsed() carries some of them from one window to the next.
 */
#include "orders/receipttransferwindow.h"

#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "orders/orderrules.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptrecords.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using namespace platform::ui;
using platform::DayNumber;
using platform::Decimal;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// What the next transfer of this run of the program proposes: the last choices.
struct LastUsed {
    std::uint16_t kind = receipttransfer::kDefaultKind;
    TransferMode mode = TransferMode::NewReceipt;
    PriceSource source = PriceSource::Order;
    // 0 means that no author is chosen, which a new receipt does not accept.
    std::uint16_t author = 0;
};
LastUsed& lastUsed()
{
    // One object for the whole program, made at the first call and gone when the program ends.
    // Callers get a reference, so open() reads and closing() writes the same values.
    static LastUsed last;
    return last;
}

std::optional<Record> receiptKindRecord(DataContext& data, const QString& sales, std::uint16_t kind)
{
    return shell::transferKind(data, sales, purchasing::receipts::kMark, kind);
}

// Shared by partners and warehouses, whose files differ in the name of the code field; the caller
// therefore names file, key and both fields.
QString nameOf(DataContext& data, const char16_t* file, const char16_t* key, const char16_t* codeField,
               std::int64_t code, const char16_t* nameField)
{
    // Code 0 stands for nothing chosen and gives an empty name without a read.
    if (code == 0)
        return {};
    const auto r = shell::readAside(*data.file(QStringView(file)), QStringView(key),
                                    [&](Record& k) { k.setInteger(QStringView(codeField), code); });
    // A code without a record also gives an empty name, so the window still opens when a partner
    // has been deleted.
    return r ? platform::clipped(r->text(QStringView(nameField))) : QString();
}

}  // namespace

// --- the picker's totals -----------------------------------------------------------------------

ReceiptPickerTotals receiptPickerTotals(DataContext& data, const OrderId& receipt)
{
    // Starts at zero, and this is what the caller gets when the lines cannot be opened.
    ReceiptPickerTotals t;
    const auto header = shell::readAside(*data.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                         [&receipt](Record& r) { receipt.setInto(r); });
    FileAccess& lines = *data.file(u"ADOKPROME");
    // Remembers who opened the file: the list of lines may already be using it, and closing it
    // here would take it away from that list.
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return t;
    // The list under the picker browses this same file. Without saving buffer and position,
    // working out the totals would move it to another line.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    lines.record().clear();
    receipt.setInto(lines.record());
    std::vector<Record> read;
    // The five leading key fields are sales type, warehouse, mark, kind and number, so the range
    // holds the lines of one receipt. The lines are copied first and worked out after the file has
    // been put back.
    if (lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            read.push_back(lines.record());
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    if (opened)
        (void)lines.close(Report::Quiet);
    const Decimal hundred(100);
    for (const Record& l : read) {
        const OrderLineFigures f = OrderLineFigures::of(l);
        t.value += listValue(f);
        const auto vat = shell::readAside(*data.file(u"SFDDV"), u"SFDDV:SIFRADDVKLJUC",
                                          [&l](Record& r) { r.setInteger(u"SIFRADDV", l.integer(u"SIFRADDV")); });
        // A line whose tax code has no record is counted with a rate of 0.
        const Decimal rate = vat ? vat->decimal(u"STOPNJADDV") : Decimal();
        // Rounded line by line, so the sum can differ from tax on the whole: two lines of 10.03 at
        // 22 percent give 12.24 each, 24.48 together, while 20.06 taxed at once would give 24.47.
        t.valueWithVat += (netValue(f) * (hundred + rate) / hundred).rounded(2);
    }
    t.lines = int(read.size());
    // Stands as the total when the header cannot be read, since discounts and costs are stored
    // there.
    t.total = t.valueWithVat;
    if (header) {
        // The order of steps matters: the discount amount comes off first, then the percentage,
        // then the costs are added untouched by either. From 122.00 with 2.00 off, 10 percent off
        // and costs of 5.00: 120.00, 108.00, 113.00.
        t.total = ((t.valueWithVat - header->decimal(u"POPUSTZNESEK")) *
                       (hundred - header->decimal(u"POPUSTODSTOTEK")) / hundred +
                   header->decimal(u"STROSKI1") + header->decimal(u"STROSKI2") + header->decimal(u"STROSKI3"))
                      .rounded(2);
    }
    return t;
}

// --- the picker ---------------------------------------------------------------------------------

ListDeclaration browseNabavePartnerjaList(WindowContext& context, const QString& vrstaProdaje, std::uint16_t enota,
                                          std::uint16_t kind, std::uint32_t partner)
{
    // Builds two lists, the receipts and below them the lines of the highlighted one. Nothing is
    // shown here; the declaration is returned to be opened.
    DataContext& data = context.data();
    // clang-format off
    ListDeclaration d = shell::transferPickerList({.procedure = receiptpicker::kProcedure, .title = receiptpicker::kTitle,
                                                   .file = QStringLiteral("ADOKUMENT"),
                                                   .selectCaption = QStringLiteral("&IZBERI"), .closeCaption = QStringLiteral("ZAPRI")});
    // clang-format on
    const auto kindRecord = receiptKindRecord(data, vrstaProdaje, kind);
    const auto unit = shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                       [enota](Record& r) { r.setInteger(u"ENOTA", enota); });
    // A warehouse, kind or partner that is not found leaves its texts blank, while the codes still
    // appear.
    d.heading = QStringLiteral(
                    "Skladišče: %1 %2   Vrsta skladišča: %3   Vrsta prometa: %4 %5   Naziv dokumenta: %6   "
                    "Poslovni partner: %7 %8")
                    .arg(enota)
                    .arg(unit ? platform::clipped(unit->text(u"NAZIV")) : QString())
                    .arg(unit ? codelists::warehouseTypeInFull(unit->text(u"TIP").trimmed()) : QString())
                    .arg(kind)
                    .arg(kindRecord ? platform::clipped(kindRecord->text(u"OPISPROMETA")) : QString())
                    .arg(kindRecord ? platform::clipped(kindRecord->text(u"NAZIVDOKUMENTA")) : QString())
                    .arg(partner)
                    .arg(nameOf(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", partner, u"NAZIV"));
    // The supplier's receipts of the kind in the warehouse, newest first, located by the
    // date typed; the store keeps to them when another column's key sorts them.
    d.sortOrders = {
        {.key = QStringLiteral("ADOKUMENT:PARTNERKLJUC"),
         .locator = LocatorKind::Incremental,
         .range = {[partner] { return Value{std::int64_t{partner}}; }, [vrstaProdaje] { return Value{vrstaProdaje}; },
                   [] { return Value{purchasing::receipts::kMark}; }, [kind] { return Value{std::int64_t{kind}}; },
                   [enota] { return Value{std::int64_t{enota}}; }},
         .locatesDate = true}};
    // The values are captured by copy because this function is called while the list is in use,
    // long after the parameters are gone.
    d.storeFilter = [partner, vrstaProdaje, kind, enota]() -> std::vector<std::pair<QString, Value>> {
        return {{QStringLiteral("ADOKUMENT:PARTNER"), std::int64_t{partner}},
                {QStringLiteral("ADOKUMENT:VRSTAPRODAJE"), vrstaProdaje},
                {QStringLiteral("ADOKUMENT:OZNAKADOKUMENTA"), purchasing::receipts::kMark},
                {QStringLiteral("ADOKUMENT:VRSTAPROMETA"), std::int64_t{kind}},
                {QStringLiteral("ADOKUMENT:ENOTA"), std::int64_t{enota}}};
    };
    // Brings in the author's record through the receipt's REFERENT; the last column takes its name
    // from it.
    d.lookups = {
        {QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"), {QStringLiteral("ADOKUMENT:REFERENT")}}};
    const auto right = Qt::AlignRight;
    // Number and date are sorted by keys of the file. The columns without a key of their own are
    // sorted by their values, and the author by the name in the related record, not by the code.
    d.columns = {
        column(QStringLiteral("Številka"), QStringLiteral("ADOKUMENT:STEVILKADOKUMENTA"), QStringLiteral("@n_8"), 8)
            .aligned(right)
            .sortedBy(QStringLiteral("ADOKUMENT:ENOTASTEVILKAKLJUC")),
        column(QStringLiteral("Datum"), QStringLiteral("ADOKUMENT:DATUMDOKUMENTA"), QStringLiteral("@D06.B"), 10)
            .sortedBy(QStringLiteral("ADOKUMENT:ENOTADATUMKLJUC")),
        column(QStringLiteral("Oznaka dobavnice"), QStringLiteral("ADOKUMENT:STEVILKADOBAVNICE"),
               QStringLiteral("@s20"), 20)
            .sortedByValue(),
        column(QStringLiteral("Datum"), QStringLiteral("ADOKUMENT:DATUMDOBAVNICE"), QStringLiteral("@D06.B"), 10)
            .sortedByValue(),
        column(QStringLiteral("Prevzel"), QStringLiteral("ADOKUMENT:PREVZEL"), QStringLiteral("@s20"), 20)
            .sortedByValue(),
        column(QStringLiteral("Številka računa"), QStringLiteral("ADOKUMENT:STEVILKAPREJETEGARACUNA"),
               QStringLiteral("@s20"), 20)
            .sortedByValue(),
        column(QStringLiteral("Datum"), QStringLiteral("ADOKUMENT:DATUMPREJETEGARACUNA"), QStringLiteral("@D06.B"), 10)
            .sortedByValue(),
        column(QStringLiteral("Valuta"), QStringLiteral("ADOKUMENT:DATUMVALUTEPREJETEGARACUNA"),
               QStringLiteral("@D06.B"), 10)
            .sortedByValue(),
        column(QStringLiteral("Izdelal(a)"), QStringLiteral("SFPRODAJ:IME"), QStringLiteral("@s30"), 30)
            .sortedByRelated({QStringLiteral("SFPRODAJ"),
                              QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                              {QStringLiteral("ADOKUMENT:REFERENT")},
                              QStringLiteral("SFPRODAJ:IME")}),
    };
    d.selectedColour = QColor(97, 121, 235);

    // The lines of the highlighted receipt, with their count and sums; no buttons.
    ListDeclaration l = shell::transferPickerList({.procedure = d.procedure, .file = QStringLiteral("ADOKPROME")});
    l.listControl = 2;
    l.keepsPosition = false;
    l.embedded = true;
    // The range is taken from fields of the ADOKUMENT record, not from fixed values, so the lines
    // follow the highlighted receipt. The fields must stand in the order of the key.
    l.sortOrders = {
        {.key = QStringLiteral("ADOKPROME:ENOTASTEVILKAKLJUC"),
         .locator = LocatorKind::Incremental,
         .rangeFrom = {QStringLiteral("ADOKUMENT:VRSTAPRODAJE"), QStringLiteral("ADOKUMENT:ENOTA"),
                       QStringLiteral("ADOKUMENT:OZNAKADOKUMENTA"), QStringLiteral("ADOKUMENT:VRSTAPROMETA"),
                       QStringLiteral("ADOKUMENT:STEVILKADOKUMENTA")}}};
    // The unit of measure is found through the product's MERSKAENOTA, so the product has to be
    // looked up before it.
    l.lookups = {
        {QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"), {QStringLiteral("ADOKPROME:EAN")}},
        {QStringLiteral("SFDDV"), QStringLiteral("SFDDV:SIFRADDVKLJUC"), {QStringLiteral("ADOKPROME:SIFRADDV")}},
        {QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"), {QStringLiteral("ARTIKLI:MERSKAENOTA")}},
    };
    // No column names a sort order, so the lines stay in the order of the receipt's key.
    l.columns = {
        column(QStringLiteral("Zap.št."), QStringLiteral("ADOKPROME:POSTAVKADOKUMENTA"), QStringLiteral("@n_6"), 6)
            .aligned(right),
        column(QStringLiteral("Naziv izdelka"), QStringLiteral("ARTIKLI:KRATEKNAZIV"), QStringLiteral("@s20"), 20),
        column(QStringLiteral("Koda izdelka"), QStringLiteral("ADOKPROME:EAN"), QStringLiteral("@S13B"), 13),
        column(QStringLiteral("Količina"), QStringLiteral("ADOKPROME:KOLICINA"), QStringLiteral("@n-13`3B"), 13)
            .aligned(right),
        column(QStringLiteral("Mer.enota"), QStringLiteral("SFEM:NAZIVEM"), QStringLiteral("@s20"), 10),
        column(QStringLiteral("Nabavna cena"), QStringLiteral("ADOKPROME:NABAVNACENA"), QStringLiteral("@n-15`2"), 15)
            .aligned(right),
        column(QStringLiteral("Popust"), QStringLiteral("ADOKPROME:POPUSTIRABATI"), QStringLiteral("@n-8`2"), 8)
            .aligned(right),
        column(QStringLiteral("DDV"), QStringLiteral("SFDDV:STOPNJADDV"), QStringLiteral("@n8`2~ %~"), 8)
            .aligned(right),
    };
    l.selectedColour = QColor(191, 215, 179);
    // Makes the row of totals once. The field names given here are the link to the refresh
    // function below, so a name must be changed in both places.
    l.panel.make = [](ListController&) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        addDisplayRow(widget, *row,
                      {{.characters = 6,
                        .field = {.name = QStringLiteral("postavk"),
                                  .tip = QStringLiteral("Število postavk dokumenta"),
                                  .align = DisplayAlign::Right}},
                       {.prompt = QStringLiteral("Nabavna vrednost:"),
                        .characters = 15,
                        .field = {.name = QStringLiteral("vrednost"), .align = DisplayAlign::Right}},
                       {.prompt = QStringLiteral("z  DDV:"),
                        .characters = 15,
                        .field = {.name = QStringLiteral("zddv"), .align = DisplayAlign::Right}},
                       {.prompt = QStringLiteral("SKUPAJ:"),
                        .characters = 15,
                        .field = {.name = QStringLiteral("skupaj"),
                                  .tip = QStringLiteral("Seštevek prav vsega (z DDV)"),
                                  .align = DisplayAlign::Right}}});
        return widget;
    };
    // The refresh function keeps this pointer, so the context has to live as long as the list.
    WindowContext* ctx = &context;
    // The pictures are parsed once, when the function is made, and not again for each highlighted
    // receipt.
    l.panel.refresh = [ctx, count = Picture::parse(QStringLiteral("@n_6b")),
                       money = Picture::parse(QStringLiteral("@n-15`2"))](QWidget* widget, ListController&) {
        const Record& h = ctx->data().file(u"ADOKUMENT")->record();
        // Number 0 means that no receipt is highlighted, as in an empty list; zero totals are then
        // shown without reading.
        const ReceiptPickerTotals t = h.integer(u"STEVILKADOKUMENTA") != 0
                                          ? receiptPickerTotals(ctx->data(), OrderId::of(h))
                                          : ReceiptPickerTotals{};
        showDisplayTexts(widget, {{QStringLiteral("postavk"), count.format(static_cast<long long>(t.lines)).trimmed()},
                                  {QStringLiteral("vrednost"), money.format(t.value).trimmed()},
                                  {QStringLiteral("zddv"), money.format(t.valueWithVat).trimmed()},
                                  {QStringLiteral("skupaj"), money.format(t.total).trimmed()}});
    };
    // The lines' declaration is moved, so it must be complete by now; changes to it after this
    // would not reach the picker.
    d.children = {std::move(l)};
    d.childrenBelow = true;
    return d;
}

void BrowseNabavePartnerja(WindowContext& context, Request request, Continuation done)
{
    // The picker gets its input through the context: sales type and warehouse as for other
    // documents, kind and partner under two names of its own, which proceed() passes to
    // pickExisting().
    const shell::DocumentContext document = shell::DocumentContext::from(context.values);
    // A value that is missing or is not a number becomes 0, and the list then looks for kind or
    // partner 0.
    shell::openTransferPicker(
        browseNabavePartnerjaList(context, document.vrstaProdaje, document.enota,
                                  static_cast<std::uint16_t>(context.values.value(receiptpicker::kKindValue).toUInt()),
                                  context.values.value(receiptpicker::kPartnerValue).toUInt()),
        context, request, std::move(done));
}

// --- the window without widgets ----------------------------------------------------------------

ReceiptTransferSettings::ReceiptTransferSettings(WindowContext& context, OrderCall order)
    : TransferWindowOf(context,
                       {.mark = purchasing::receipts::kMark,
                        .markKey = codelists::contextkey::OznakaSfvrpromDokumenta,
                        .builtKindPicker = codelists::IzborVRPROMEFilter,
                        .files = {QStringLiteral("SFVRPROM"), QStringLiteral("SFENOTE"), QStringLiteral("SFPARTN"),
                                  QStringLiteral("SFPRODAJ"), QStringLiteral("ADOKUMENT")},
                        .clipsKindTexts = true}),
      order_(std::move(order))
{
}

bool ReceiptTransferSettings::open(Done done)
{
    // The preparation is handed over as a function because it reads files, which openWith() sees
    // to first.
    return openWith(std::move(done), [this] {
        DataContext& data = context_.data();
        // The order is read aside to learn its partner, which the call does not bring.
        const auto stored = shell::readAside(*data.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                             [this](Record& r) { order_.order.setInto(r); });
        // An order that is gone gives partner 0 and so an empty name; the run itself refuses such
        // an order.
        partner_ = stored ? std::uint32_t(stored->integer(u"PARTNER")) : 0;
        const LastUsed& last = lastUsed();
        // Everything is reset first, so a delivery number or receiver from an earlier opening does
        // not stay; just the four remembered choices are put back.
        choices_ = {};
        choices_.kind = last.kind != 0 ? last.kind : receipttransfer::kDefaultKind;
        choices_.mode = last.mode;
        choices_.source = last.source;
        choices_.referent = last.author;
        // An existing receipt has its own date, so none is proposed for it.
        choices_.date = choices_.mode == TransferMode::NewReceipt ? platform::today() : platform::kNoDate;
        partnerName_ = nameOf(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", partner_, u"NAZIV");
        warehouseName_ = nameOf(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", order_.order.enota, u"NAZIV");
        // The author's name starts empty; a code kept from the last transfer still counts.
        authorName_.clear();
        // Comes last, since it uses the kind set above.
        kindChanged();
    });
}

// To be called after the kind changes: its texts and the next number both depend on it.
void ReceiptTransferSettings::kindChanged()
{
    lookUpKind(order_.order.vrstaProdaje, choices_.kind);
    propose();
}

void ReceiptTransferSettings::propose()
{
    // For display: with 17 as the last number, 18 is shown. The stored number is given at the
    // insert and may be higher if another station was faster.
    proposed_ = lastReceiptNumber(context_.data(), order_.order.vrstaProdaje, order_.order.enota, choices_.kind) + 1;
}

void ReceiptTransferSettings::moveFocus(Focus f)
{
    // The view sets this function; used without a view, the settings simply leave the focus alone.
    if (focus)
        focus(f);
}

void ReceiptTransferSettings::setMode(TransferMode mode)
{
    choices_.mode = mode;
    // Going back to a new receipt sets today's date, replacing one typed before. The other mode
    // leaves the date as it is.
    if (mode == TransferMode::NewReceipt)
        choices_.date = platform::today();
    propose();
    notify();
}

void ReceiptTransferSettings::receiptDateFocused()
{
    // Entering the date field proposes today each time, even when another date stood there.
    choices_.date = platform::today();
    notify();
}

bool ReceiptTransferSettings::deliveryDateChecked()
{
    // Today is still accepted and tomorrow is not. A date left empty is not the concern here;
    // missingForNewReceipt() asks for it.
    if (choices_.deliveryDate <= platform::today())
        return true;
    QApplication::beep();
    moveFocus(Focus::DeliveryDate);
    return false;
}

// The answer says whether the name is settled: true for an empty name or one that was found, false
// when the view should offer the list of authors.
bool ReceiptTransferSettings::setAuthorName(const QString& name)
{
    const QString typed = name.trimmed();
    // Clearing the field drops the code as well; otherwise the old author would go into the
    // receipt unseen.
    if (typed.isEmpty()) {
        choices_.referent = 0;
        authorName_.clear();
        notify();
        return true;
    }
    const auto found = shell::readAside(*context_.data().file(u"SFPRODAJ"), u"SFPRODAJ:IMEKLJUC",
                                        [&typed](Record& r) { r.setText(u"IME", typed); });
    if (!found) {
        // The earlier author stays chosen, and the notification lets the view show that name
        // again.
        notify();
        return false;
    }
    choices_.referent = std::uint16_t(found->integer(u"SIFRA"));
    authorName_ = platform::clipped(found->text(u"IME"));
    notify();
    return true;
}

void ReceiptTransferSettings::pickAuthor(Continuation done)
{
    if (!isOpen())
        return;
    // The picker answers later, when this window may already be destroyed; the weak pointer tells
    // that without touching the object.
    std::weak_ptr<int> alive = this->alive();
    // A registered procedure takes precedence, and the built-in list is used when there is none.
    const WindowProcedure picker =
        shell::windowProcedureOr(QStringLiteral("BrowseSFPRODAJ"), codelists::BrowseSFPRODAJ);
    picker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        // The pointer is tested first, because isOpen() on a destroyed object would already be an
        // error.
        if (!alive.expired() && isOpen() && r == Response::Completed) {
            // The picker leaves the chosen record in the SFPRODAJ buffer, so it is read from there
            // at once.
            const Record& rep = context_.data().file(u"SFPRODAJ")->record();
            choices_.referent = std::uint16_t(rep.integer(u"SIFRA"));
            authorName_ = platform::clipped(rep.text(u"IME"));
            notify();
        }
        // Called in every case, even when this window is gone, because the caller is waiting for
        // an end.
        if (done)
            done(r);
    });
}

std::optional<ReceiptTransferSettings::Focus> ReceiptTransferSettings::missingForNewReceipt() const
{
    // What the window asks for a new receipt: the last one missing takes the focus.
    std::optional<Focus> missing;
    // The tests run upwards through the importance of the fields, and a later one overrides an
    // earlier: with author and delivery number both missing, the answer is the delivery number.
    if (choices_.referent == 0)
        missing = Focus::Author;
    if (choices_.deliveryDate <= 0)
        missing = Focus::DeliveryDate;
    if (choices_.deliveryNumber.trimmed().isEmpty())
        missing = Focus::DeliveryNumber;
    return missing;
}

// Called when the proceed button gets the focus, before a click counts. True means that something
// is missing and the focus was sent there.
bool ReceiptTransferSettings::proceedFocused()
{
    if (!isOpen() || choices_.mode != TransferMode::NewReceipt)
        return false;
    const std::optional<Focus> missing = missingForNewReceipt();
    if (missing)
        moveFocus(*missing);
    return missing.has_value();
}

void ReceiptTransferSettings::proceed()
{
    if (!isOpen())
        return;
    // An emptied kind is taken as the default one, and its texts are looked up so that the window
    // shows what will be used.
    if (choices_.kind == 0) {
        choices_.kind = receipttransfer::kDefaultKind;
        lookUpKind(order_.order.vrstaProdaje, choices_.kind);
    }
    DataContext& data = context_.data();
    // A kind that is missing, or that no receipt list would show: nothing runs.
    const ReceiptKindCheck kind = checkReceiptKind(data, order_.order.vrstaProdaje, choices_.kind);
    if (!kind.ok()) {
        platform::showMessage(receipttransfer::kWarningTitle, kind.refusal, platform::MessageIcon::Exclamation, {}, 1,
                              context_.window);
        notify();
        return;
    }
    if (choices_.mode == TransferMode::NewReceipt) {
        if (const std::optional<Focus> missing = missingForNewReceipt()) {
            QApplication::beep();
            moveFocus(*missing);
            return;
        }
        // These are the rules the run applies again. Here every refusal is shown, so the user can
        // mend them together, while the run reports the first.
        const auto refusals = newReceiptDateRefusals(choices_.date, choices_.deliveryDate, platform::today(),
                                                     shell::globals().DatumZakljuceneMesecneObdelave,
                                                     codelists::closedToDate(data, order_.order.enota));
        for (const DateRefusal& r : refusals)
            platform::showMessage(r.title, r.text, platform::MessageIcon::Exclamation, {}, 1, context_.window);
        if (!refusals.empty()) {
            moveFocus(Focus::DeliveryDate);
            return;
        }
        // Other stations may have added receipts while the window was open, so the shown number is
        // brought up to date before the run.
        propose();
        finish(choices_);
        return;
    }
    // A picker set on the object comes first, then a registered one, then the built-in one.
    const WindowProcedure picker =
        receiptPicker ? receiptPicker : shell::windowProcedureOr(receiptpicker::kProcedure, BrowseNabavePartnerja);
    // Returns before the user has chosen; what follows happens in the function passed here, which
    // either finishes or moves the focus.
    pickExisting(
        picker, receiptpicker::kPartnerValue, partner_, receiptpicker::kKindValue, choices_.kind, [this](Response r) {
            if (r == Response::Completed) {
                // The picked receipt as stored now: one transferred on or closed is refused.
                const OrderId picked = OrderId::of(context_.data().file(u"ADOKUMENT")->record());
                // Read again because the list may show an older state than the one stored. The run
                // repeats the test inside its transaction, as the receipt can still change after
                // this.
                const auto header =
                    shell::readAside(*context_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                     [&picked](Record& h) { picked.setInto(h); });
                if (header && (header->text(u"STATUS").trimmed() == u"Z" ||
                               codelists::inClosedPeriod(context_.data(), picked.enota,
                                                         header->day(u"DATUMDOKUMENTA")))) {
                    platform::showMessage(receipttransfer::kWarningTitle, receipttransfer::kClosed,
                                          platform::MessageIcon::Exclamation, {}, 1, context_.window);
                } else if (header) {
                    // The number is enough: the run completes the key with the order's sales type
                    // and warehouse and the chosen kind.
                    choices_.receipt = picked.stevilkaDokumenta;
                    finish(choices_);
                    return;
                }
            }
            // Reached when nothing was picked and when the picked receipt is closed or gone. The
            // window stays open with its choices.
            moveFocus(Focus::Cancel);
        });
}

void ReceiptTransferSettings::closing()
{
    // Kind, mode, price source and author are proposed next time, whether or not it ran.
    LastUsed& last = lastUsed();
    // Dates, delivery number and receiver are left out, since they belong to a single delivery.
    last.kind = choices_.kind;
    last.mode = choices_.mode;
    last.source = choices_.source;
    last.author = choices_.referent;
}

// --- its window --------------------------------------------------------------------------------

namespace {

// The window's texts; a click on a mode takes the typed dates and numbers first.
// clang-format off
const shell::TransferViewDeclaration kReceiptTransferView{
    .objectName = receipttransfer::kProcedure, .title = receipttransfer::kTitle,
    .partnerPrompt = QStringLiteral("Poslovni partner:"), .kindTip = QStringLiteral("Izbor vrste prometa prevzema"),
    .modeTitle = QStringLiteral(" Način prenosa "),
    .newCaption = QStringLiteral(" Nov prevzem"), .existingCaption = QStringLiteral(" Obstoječ  prevzem"),
    .proceedCaption = QStringLiteral(" Prenesi"), .cancelCaption = QStringLiteral("Prekliči - izhod"),
    .entriesBeforeMode = true};
// clang-format on

}  // namespace

// The rows are laid out from top to bottom through row_, so the order of the statements is the
// order on the screen. The first refresh() comes last, when the widgets it fills exist.
ReceiptTransferView::ReceiptTransferView(std::shared_ptr<ReceiptTransferSettings> settings, QWidget* parent)
    : TransferViewOf(std::move(settings), kReceiptTransferView, parent)
{
    auto* sourceGroup =
        addRadioRow(QStringLiteral(" Nabavne cene na prevzemu"),
                    {QStringLiteral(" Iz naročilnice"), QStringLiteral(" Zadnje nabavne"), QStringLiteral(" Povprečne nabavne")},
                    sources_, 0, QStringLiteral("Izbira treh možnosti (string ali num) - radio bottons"));
    connect(sourceGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // The button's id is its place in the captions above, so both lists must keep the same
        // order: id 1 is the second caption and gives PriceSource::Last.
        const PriceSource s[] = {PriceSource::Order, PriceSource::Last, PriceSource::Average};
        settings_.setSource(s[id]);
    });

    // The rows of a new receipt, hidden for an existing one.
    newRows_ = new QWidget(this);
    auto* rows = new QGridLayout(newRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    prompt(rows, QStringLiteral("Datum in štev. novega prevzema:"), r);
    // Run twice, in this order: index 0 becomes the receipt's date and index 1 that of the
    // delivery note. The rest of the class relies on these places.
    for (QPushButton*& calendar : calendars_)
        addDate(newRows_, calendar);
    rows->addWidget(dates_[0], r, 1);
    rows->addWidget(calendars_[0], r, 2);
    number_ = displayField(newRows_, 8,
                           {.tip = QStringLiteral("Samo za prikaz na ekranu, na kateri prevzem gre naročilnica")});
    rows->addWidget(number_, r++, 3);
    prompt(rows, QStringLiteral("Dokument izdelal(a):"), r);
    author_ = new QLineEdit(newRows_);
    author_->setMaxLength(20);
    // The view watches this field's events itself, as it does for the delivery number, the
    // receiver and the proceed button.
    author_->installEventFilter(this);
    authorButton_ = new QPushButton(QStringLiteral("..."), newRows_);
    authorButton_->setAutoDefault(false);
    rows->addWidget(author_, r, 1);
    rows->addWidget(authorButton_, r++, 2);
    connect(author_, &QLineEdit::editingFinished, this, [this] {
        // The signal also comes when the field is merely left, so a lookup needs a changed text.
        // The mark is cleared before the lookup, because an opening picker takes the focus and
        // would set off the signal again.
        if (!ending_ && author_->isModified()) {
            author_->setModified(false);
            if (!settings_.setAuthorName(author_->text()))
                settings_.pickAuthor();
        }
    });
    connect(authorButton_, &QPushButton::clicked, this, [this] { settings_.pickAuthor(); });
    prompt(rows, QStringLiteral("Datum in oznaka (štev.)  prejete dobavnice:"), r);
    rows->addWidget(dates_[1], r, 1);
    rows->addWidget(calendars_[1], r, 2);
    deliveryNumber_ = new QLineEdit(newRows_);
    deliveryNumber_->setMaxLength(20);
    deliveryNumber_->setToolTip(QStringLiteral("Številka (oznaka) prejete dobavnice"));
    deliveryNumber_->installEventFilter(this);
    rows->addWidget(deliveryNumber_, r++, 3);
    connect(deliveryNumber_, &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    // After the base's own connection has taken the typed date.
    connect(dates_[1], &QLineEdit::editingFinished, this, [this] {
        // The check is left out while the window is closing, when moving the focus back would hold
        // up the user for nothing.
        if (ending_ || settings_.deliveryDateChecked())
            return;
        // Leaving the date often means entering the delivery number, whose focus event would check
        // the same date and beep again. The mark suppresses that until the event loop has run once
        // more.
        dateJustRefused_ = true;
        QTimer::singleShot(0, this, [this] { dateJustRefused_ = false; });
    });
    prompt(rows, QStringLiteral("Blago prevzel(a):"), r);
    receivedBy_ = new QLineEdit(newRows_);
    receivedBy_->setMaxLength(40);
    receivedBy_->installEventFilter(this);
    rows->addWidget(receivedBy_, r++, 1, 1, 3);
    connect(receivedBy_, &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    grid_->addWidget(newRows_, row_++, 0, 1, 4);

    addButtons();
    // Must follow addButtons(), which creates the button.
    proceed_->installEventFilter(this);
    // The number is for reading, so the Tab key passes over it.
    number_->setFocusPolicy(Qt::NoFocus);
    // The settings name a place and the view picks the widget. A value not listed falls through to
    // the cancel button, so a new Focus value needs a branch here.
    settings_.focus = [this](ReceiptTransferSettings::Focus f) {
        using F = ReceiptTransferSettings::Focus;
        focusLater(f == F::Author           ? static_cast<QWidget*>(author_)
                   : f == F::DeliveryDate   ? static_cast<QWidget*>(dates_[1])
                   : f == F::DeliveryNumber ? static_cast<QWidget*>(deliveryNumber_)
                   : f == F::Mode           ? static_cast<QWidget*>(modes_[0])
                                            : static_cast<QWidget*>(cancel_));
    };
    refresh();
}

// Writes the settings into the widgets and reads nothing back. Text that was typed but not yet
// taken over is overwritten, which is why takeEntries() comes first.
void ReceiptTransferView::refresh()
{
    const ReceiptTransferSettings& s = settings_;
    const ReceiptTransfer& c = s.choices();
    showTop(s.partner(), s.partnerName(), c.kind ? QString::number(c.kind) : QString(), s.warehouse(),
            s.warehouseName());
    showMode(c.mode);
    // Setting a button this way does not send the click signal, so the choice does not come back
    // to the settings as a new one.
    sources_[0]->setChecked(c.source == PriceSource::Order);
    sources_[1]->setChecked(c.source == PriceSource::Last);
    sources_[2]->setChecked(c.source == PriceSource::Average);
    newRows_->setVisible(s.newRowsShown());
    newRows_->setEnabled(s.newRowsShown());
    const Picture& date = shell::transferDatePicture();
    dates_[0]->setText(date.format(static_cast<long long>(c.date)).trimmed());
    dates_[1]->setText(date.format(static_cast<long long>(c.deliveryDate)).trimmed());
    // Number 0 is shown as an empty field.
    number_->setText(s.proposedNumber() ? QString::number(s.proposedNumber()) : QString());
    // While the user is typing a name the field is left alone; a redraw would replace the
    // half-typed name and clear its changed mark.
    if (!author_->hasFocus())
        author_->setText(s.authorName());
    deliveryNumber_->setText(c.deliveryNumber);
    receivedBy_->setText(c.receivedBy);
}

bool ReceiptTransferView::eventFilter(QObject* watched, QEvent* event)
{
    // The steps below concern a new receipt, so they are skipped for an existing one and while the
    // window is closing.
    if (event->type() == QEvent::FocusIn && !ending_ && settings_.newRowsShown()) {
        if (watched == dates_[0])
            settings_.receiptDateFocused();
        else if (watched == deliveryNumber_ && !dateJustRefused_) {
            // The typed date is taken over first; otherwise the check would judge the previous
            // one.
            takeEntries();
            (void)settings_.deliveryDateChecked();
        } else if (watched == proceed_) {
            // Taken over before the test, so a value typed just before the button is reached
            // counts as present.
            takeEntries();
            (void)settings_.proceedFocused();
        }
    }
    // The base class gets the event in every case, so the focus still moves as usual.
    return TransferViewOf::eventFilter(watched, event);
}

void ReceiptTransferView::takeEntries()
{
    const Picture& date = shell::transferDatePicture();
    // Text that is not a date leaves the earlier date in force, and the refresh below then writes
    // that date back into the field.
    if (const auto d = date.deformatDate(dates_[0]->text()))
        settings_.setDate(*d);
    if (const auto d = date.deformatDate(dates_[1]->text()))
        settings_.setDeliveryDate(*d);
    settings_.setDeliveryNumber(deliveryNumber_->text());
    settings_.setReceivedBy(receivedBy_->text());
    // While the window is closing the values are still taken, but the widgets are no longer
    // redrawn.
    if (!ending_)
        refresh();
}

// --- the procedure --------------------------------------------------------------------------

namespace {

void runReceiptTransfer(WindowContext& context, const OrderCall& order, const ReceiptTransfer& choices,
                        const Continuation& done)
{
    WindowContext* ctx = &context;
    // Both ways of running end here. The messages are shown before the caller is answered, and a
    // refused, failed or stopped transfer is answered as Cancelled.
    const auto finished = [ctx, done](const TransferResult& result) {
        (void)result.show(ctx->window);
        if (done)
            done(result.ok() ? Response::Completed : Response::Cancelled);
    };
    // Without a window there is nothing to show progress on: the transfer runs at once and has
    // ended when this function returns.
    if (!context.window) {
        finished(transferOrderToReceipt(context.data(), order, choices));
        return;
    }
    // Shared by the function that does the work and the one that ends it, because the local
    // variables here may be gone by the time they run.
    auto result = std::make_shared<TransferResult>();
    // Order and choices are copied into the work for the same reason. The window is held by a
    // QPointer, which turns null if the window is destroyed meanwhile.
    platform::report::runWithProgress(
        context,
        {.procedure = receipttransfer::kProcessProcedure,
         .texts = platform::report::ProgressTexts::process(receipttransfer::kProgressText)},
        [order, choices, result, window = QPointer<QWidget>(context.window)](platform::report::PassControl& control) {
            *result = transferOrderToReceipt(control.data(), order, choices, control.steps(), window);
            // A stop by the user is told apart from a failure; the details stay in the shared
            // result.
            return platform::report::passOutcome(result->outcome == TransferResult::Outcome::Cancelled, result->ok());
        },
        [finished, result](platform::report::PassOutcome) { finished(*result); });
}

}  // namespace

void NastavZaPrenosvPrevzem(WindowContext& context, Request, Continuation done)
{
    const auto call = OrderCall::from(context.values);
    // Without an order in the context there is nothing to transfer, so the caller gets its answer
    // and no window opens.
    if (!call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    WindowContext* ctx = &context;
    // The settings do not start the run themselves. They deliver the choices to the function given
    // here, which adds the order and passes on what is to follow.
    shell::openTransferWindow<ReceiptTransferView>(
        context, std::make_shared<ReceiptTransferSettings>(context, *call),
        [ctx, order = *call](const ReceiptTransfer& choice, const Continuation& then) {
            runReceiptTransfer(*ctx, order, choice, then);
        },
        std::move(done));
}

void forgetReceiptTransferProposals()
{
    // The next window then starts from the defaults: default kind, new receipt, the order's prices
    // and no author.
    lastUsed() = {};
}

void installReceiptTransfer()
{
    // Registers the window and its picker under their names. Until this has run, a search by name
    // does not find them here, though proceed() still has the built-in picker to fall back on.
    shell::installWindowProcedure(receipttransfer::kProcedure, NastavZaPrenosvPrevzem);
    shell::installWindowProcedure(receiptpicker::kProcedure, BrowseNabavePartnerja);
}

}  // namespace orders
