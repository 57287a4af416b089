/*
 * Prints product labels and runs the windows that ask for their settings. A label window edits a
 * LabelWindowValues; its print step turns those values into a run, the run becomes a
 * ReportProcedure whose print closure owns it, and runReport carries that out through
 * printProductLabels or printMarkedLabels. Both passes open the tables through LabelFiles, look a
 * product up by key, build its label from the record buffers and feed a LabelSheet. The windows
 * share two choices that outlive them: the price check box and the cash discount. Values must be
 * taken from the fields before they are kept or handed to a run.
 */
#include "products/labels.h"

#include <algorithm>
#include <map>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/barcode.h"
#include "platform/services/errorreporter.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::report;
using platform::Decimal;
using platform::Picture;
using platform::data::FileAccess;
using platform::data::FileRelations;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kProductWindow = QStringLiteral("OknoIzpisNalepk");
const QString kMarkedWindow = QStringLiteral("OknoIzpisNalepkIzbranih");
const QString kPrinterTitle = QStringLiteral("Izberi tiskalnik");
const QString kProductLabelsTitle = QStringLiteral(" IZPIS NALEPK");
const QString kMarkedLabelsTitle = QStringLiteral(" IZPIS NALEPK za izbrane izdelke");
const QString kSheetsWarning = QStringLiteral("Več kot   1  list  !");
const QString kPreviewPicture = QStringLiteral("BarcodePredogled.gif");

// Each picture works both ways: showValues formats a value with it, and the typed text is read
// back with the same one, so a change here alters what is shown and what is accepted. The field
// lengths given in the LabelWindow constructor have to go on fitting them.
const Picture kCountPicture = Picture::parse(u"@n3B");
const Picture kRowPicture = Picture::parse(u"@n2B");
const Picture kColumnPicture = Picture::parse(u"@n1B");
const Picture kDiscountPicture = Picture::parse(u"@n-7`2~%~");

// "Izpis brez cene" as last chosen in a label window (a proposal for the next one).
bool& lastWithoutPrice()
{
    // A single value for the whole program, false until a window keeps a choice. It is returned by
    // reference because keepChoices and OknoIzpisNalepkIzbranih assign through it.
    static bool last = false;
    return last;
}

// The name of the unit of measure of the product in the ARTIKLI buffer; blank when
// SFEM has no such unit.
QString labelUnitName(FileAccess& units, const FileAccess& product)
{
    // The buffer is cleared before the key field is set, so nothing of the previously read unit
    // stays in it. After a failed fetch it still holds the code just set, hence the second clear.
    // A read error gives a blank name just as a missing unit does: a label is printed without its
    // unit rather than not at all.
    units.record().clear();
    units.record().setInteger(u"SIFRAEM", product.record().integer(u"MERSKAENOTA"));
    if (units.fetch(u"SFEM:SIFRAKLJUC", Report::Quiet) != Status::Ok)
        units.record().clear();
    return units.record().text(u"NAZIVEM");
}

// The files a label report reads, opened for the pass and closed with it (only read).
class LabelFiles {
public:
    explicit LabelFiles(platform::data::DataContext& data)
        : relations_(*data.relations(u"ARTIKLI")),
          products(*data.file(u"ARTIKLI")),
          stock(*data.file(u"ZALOGA")),
          units(*data.file(u"SFEM"))
    {
        // Each open is tried only when the one before it succeeded, so a later flag being true
        // implies the earlier ones. If SFEM fails to open, ZALOGA is not tried, and the destructor
        // closes just the relations of ARTIKLI.
        opened_ = relations_.open() == Status::Ok;
        unitsOpened_ = opened_ && units.open() == Status::Ok;
        stockOpened_ = unitsOpened_ && stock.open() == Status::Ok;
    }
    // Closes in the reverse order of opening, and only what this object opened itself. It runs on
    // every return of a pass, so the passes can leave early without closing anything.
    ~LabelFiles()
    {
        if (stockOpened_)
            (void)stock.close(Report::Quiet);
        if (unitsOpened_)
            (void)units.close(Report::Quiet);
        if (opened_)
            (void)relations_.close();
    }
    // A copy would carry the same flags and close the same files a second time.
    LabelFiles(const LabelFiles&) = delete;
    LabelFiles& operator=(const LabelFiles&) = delete;

    // The last flag of the chain stands for all three opens.
    bool ok() const { return stockOpened_; }

private:
    FileRelations& relations_;

public:
    FileAccess& products;
    FileAccess& stock;
    FileAccess& units;

private:
    bool opened_ = false;
    bool unitsOpened_ = false;
    bool stockOpened_ = false;
};

// Prints one product as a single row of run.count labels. A code that is not in ARTIKLI is no
// failure: the pass completes without adding a label, while any other read error ends it as
// Failed.
PassOutcome printProductLabels(ReportControl& control, const ProductLabelRun& run)
{
    LabelFiles files(control.data());
    if (!files.ok())
        return PassOutcome::Failed;
    // The start position becomes a number of empty places here, once; from then on the sheet
    // itself keeps track of where the next label goes.
    LabelSheet sheet(control, run.options.sheet, enteredBlanks(run.options.sheet, run.start.row, run.start.column));
    files.products.record().clear();
    files.products.record().setText(u"EAN", run.ean);
    const Status read = files.products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet);
    if (read != Status::Ok && read != Status::NotFound)
        return PassOutcome::Failed;
    if (read == Status::Ok) {
        // labelOf reads the ARTIKLI buffer, so the label has to be built while the fetched product
        // is still in it. The unit name is looked up from the same buffer.
        const LabelContent label =
            labelOf(files.products.record(), labelUnitName(files.units, files.products), run.options);
        // A false from add is taken as the user having cancelled, not as an error.
        if (!sheet.add(label, run.count))
            return PassOutcome::Cancelled;
    }
    control.progress(1, 1);
    // finish is reached only when the pass completes; the Failed and Cancelled returns leave the
    // sheet without it.
    sheet.finish();
    return PassOutcome::Completed;
}

// The marked codes once each (a product's code in any case is the same product), in
// the order of the product-code key.
QStringList inKeyOrder(const QStringList& codes)
{
    // The map sorts and removes duplicates in one go, since codes that differ only in case get the
    // same key. emplace does not replace an existing entry, so the first spelling stays: "b2",
    // "A1", "a1" come out as "A1", "b2". Codes that are blank after clipping are dropped.
    std::map<QByteArray, QString> ordered;
    for (const QString& code : codes) {
        const QString clippedCode = platform::clipped(code);
        if (!clippedCode.isEmpty())
            ordered.emplace(platform::sortKeySlovenianNoCase(clippedCode), clippedCode);
    }
    QStringList out;
    for (const auto& [key, code] : ordered)
        out << code;
    return out;
}

// Goes through the marked products in key order and, within each, through its stock records. A
// product deleted since it was marked is skipped; any other read error ends the whole pass,
// because going on would leave out labels unnoticed.
PassOutcome printMarkedLabels(ReportControl& control, const MarkedLabelRun& run)
{
    LabelFiles files(control.data());
    if (!files.ok())
        return PassOutcome::Failed;
    LabelSheet sheet(control, run.options.sheet, enteredBlanks(run.options.sheet, run.start.row, run.start.column));
    const QStringList codes = inKeyOrder(run.codes);
    qint64 done = 0;
    for (const QString& code : codes) {
        // Cancelling is noticed here between products and inside a product through the result of
        // add, so products that are skipped as missing can be interrupted too.
        if (control.cancelled())
            return PassOutcome::Cancelled;
        // Reports the products finished before this one: with five codes the first turn shows 0 of
        // 5 and the call after the loop 5 of 5. Skipped products are counted as well, otherwise
        // the end would not be reached.
        control.progress(done++, codes.size());
        files.products.record().clear();
        files.products.record().setText(u"EAN", code);
        const Status read = files.products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet);
        if (read == Status::NotFound)
            continue;
        if (read != Status::Ok)
            return PassOutcome::Failed;
        // Built once for each product and used for all its stock records, which differ only in the
        // number of labels.
        const LabelContent label =
            labelOf(files.products.record(), labelUnitName(files.units, files.products), run.options);

        // One row per stock record, in warehouse order; a product without any has one.
        files.stock.record().clear();
        // The range takes the code as the product record holds it, not as it was marked, since the
        // marked spelling may differ in case.
        files.stock.record().setText(u"EAN", files.products.record().text(u"EAN"));
        if (files.stock.setRange(u"ZALOGA:SIFRAKLJUC", 1) != Status::Ok)
            return PassOutcome::Failed;
        int rows = 0;
        Status step;
        // step is kept after the loop because it tells how the loop ended: NotFound means there
        // are no more records, anything else is a read error.
        while ((step = files.stock.next()) == Status::Ok) {
            ++rows;
            // A negative stock gives 0 labels but still counts as a row. A product whose only
            // stock record is negative therefore does not fall into the case below and prints
            // nothing.
            if (!sheet.add(label, labelsForStock(files.stock.record().decimal(u"ZALOGA"), run.oneEach)))
                return PassOutcome::Cancelled;
        }
        if (step != Status::NotFound)
            return PassOutcome::Failed;
        // Without a stock record the stock is taken as zero, which gives one label whether or not
        // one each is chosen.
        if (rows == 0 && !sheet.add(label, labelsForStock(Decimal(), run.oneEach)))
            return PassOutcome::Cancelled;
    }
    control.progress(done, codes.size());
    sheet.finish();
    return PassOutcome::Completed;
}

// The labels print no title of their own: their preview is titled as the window that
// prints them.
ReportProcedure labelReport(QString procedure, QString printerTitle, QString title)
{
    // Fills in what both label reports have in common. The caller still has to set progress and
    // print, without which the report has no pass to run.
    ReportProcedure report;
    report.procedure = std::move(procedure);
    report.title = std::move(title);
    report.printerTitle = std::move(printerTitle);
    report.noticeIcon = platform::MessageIcon::Information;
    report.reads = PassReads::OneState;
    report.opens = {QStringLiteral("ARTIKLI"), QStringLiteral("ZALOGA"), QStringLiteral("SFEM")};
    return report;
}

}  // namespace

std::int64_t labelsForStock(const Decimal& stock, bool oneEach)
{
    // The order of the tests decides the result. One each comes first, so a stock of -3 still
    // gives one label then. The sign is tested before rounding, because -0.4 would round to 0 and
    // so give one label instead of none. Otherwise 0.3 rounds to 0 and gives 1, and 2.6 gives 3.
    if (oneEach)
        return 1;
    if (stock.isNegative())
        return 0;
    const std::int64_t whole = stock.rounded(0).toInt64();
    return whole == 0 ? 1 : whole;
}

ReportProcedure izpisNalepkIzdelka(ProductLabelRun run)
{
    // Read before run is moved into the print closure below; afterwards run no longer holds the
    // options.
    const bool small = run.options.sheet == LabelSheetKind::Small;
    ReportProcedure report = labelReport(small ? QStringLiteral("IzpisNalepkIzdelkaManjse")
                                               : QStringLiteral("IzpisNalepkIzdelka"),
                                         kPrinterTitle, kProductLabelsTitle.trimmed());
    report.progress = ProgressTexts{.title = QStringLiteral("Progress...")};
    // The closure owns its run, so the report can be carried out after the window and the caller's
    // values are gone.
    report.print = [run = std::move(run)](ReportControl& control) { return printProductLabels(control, run); };
    return report;
}

ReportProcedure izpisNalepkIzbranihIzdelkov(MarkedLabelRun run)
{
    const bool small = run.options.sheet == LabelSheetKind::Small;
    ReportProcedure report = labelReport(small ? QStringLiteral("IzpisNalepkIzbranihIzdelkovManjse")
                                               : QStringLiteral("IzpisNalepkIzbranihIzdelkov"),
                                         QStringLiteral("Select Printer"), kMarkedLabelsTitle.trimmed());
    report.progress = ProgressTexts{.title = QStringLiteral("Progress...")};
    // As in izpisNalepkIzdelka, run moves into the closure and must not be used after this
    // statement.
    report.print = [run = std::move(run)](ReportControl& control) { return printMarkedLabels(control, run); };
    return report;
}

// --- the windows' values -------------------------------------------------------------

LabelSheetKind productLabelSheet()
{
    // Only the value 1 chooses the small sheet; any other setting means the normal one.
    return shell::globals().ManjseNalepke == 1 ? LabelSheetKind::Small : LabelSheetKind::Normal;
}

// The proposed count comes from a stock and may be negative, so it is raised to at least 0: a
// stock of -4 proposes 0. The shared choices are copied, and changes stay in this object until
// keepChoices writes them back.
LabelWindowValues::LabelWindowValues(LabelSheetKind sheet, LabelCall call)
    : tekst(std::move(call.tekst)),
      stevec(std::max<std::int64_t>(call.stevec, 0)),
      withoutPrice(lastWithoutPrice()),
      discount(shell::globals().POPUSTZAGOTOVINO),
      sheet_(sheet),
      ean_(std::move(call.ean))
{
}

bool LabelWindowValues::setRow(int row)
{
    // Only the lower end is limited; -2 becomes 0 and returns true, while 0 is accepted as typed.
    row_ = std::max(row, 0);
    return row_ != row;
}

bool LabelWindowValues::setColumn(int column)
{
    // The upper limit is the number of labels across the chosen sheet. With three across, 5
    // becomes 3 and returns true, while 0 stays 0.
    column_ = std::clamp(column, 0, labelSheetGeometry(sheet_).across);
    return column_ != column;
}

LabelOptions LabelWindowValues::options() const
{
    // The supplier setting is read at the moment of the call, so a run keeps the state it had when
    // the print was started.
    return {.sheet = sheet_,
            .withoutPrice = withoutPrice,
            .discount = discount,
            .supplierMode = shell::globals().PodgrupaDobavitelj != 0};
}

void LabelWindowValues::keepChoices() const
{
    // Can be const because it writes to the shared choices and not to this object. The discount is
    // brought to two decimals only in the shared value; the window goes on with its own.
    lastWithoutPrice() = withoutPrice;
    shell::globals().POPUSTZAGOTOVINO = discount.withScale(2);
}

void LabelWindowValues::printed()
{
    // Start position, discount and check box stay as they are, so a further print needs only a new
    // count and text.
    stevec = 0;
    tekst.clear();
}

// --- the window ----------------------------------------------------------------------

QPixmap barcodePreviewPicture()
{
    const double scale = 4;  // pixels per mm
    const QRectF label(0, 0, 35, 18);
    // One pixel is added each way so that the right and bottom border lines fall inside the image:
    // 35 mm at 4 pixels is 140, and the line drawn at x = 140 needs a width of 141.
    QImage image(qRound(label.width() * scale) + 1, qRound(label.height() * scale) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(QRectF(0, 0, label.width() * scale, label.height() * scale));
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 6));
    painter.drawText(QRectF(2 * scale, 1 * scale, 31 * scale, 3 * scale), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Izdelek"));
    // The bars are laid out in mm, like all positions here, and scaled to pixels one by one as
    // they are filled.
    const PageBarcode code = makeBarcode(BarcodeType::Code39, QStringLiteral("123"), QRectF(2, 5, 31, 8), 0.4,
                                         Qt::AlignHCenter);
    for (const QRectF& bar : code.bars)
        painter.fillRect(QRectF(bar.x() * scale, bar.y() * scale, bar.width() * scale, bar.height() * scale),
                         Qt::black);
    QFont bold(QStringLiteral("Liberation Sans"), 7);
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRectF(2 * scale, 13.5 * scale, 31 * scale, 4 * scale), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("12,50 €"));
    // Painting has to end before the image is converted, as the painter is still active on it
    // until then.
    painter.end();
    return QPixmap::fromImage(image);
}

// Builds the fields for one of the two kinds. Those a kind does not have stay null, and the other
// methods test these pointers instead of the kind, so a new field used by one kind only needs the
// same test in takeEntries and showValues.
LabelWindow::LabelWindow(WindowContext& context, Kind kind, LabelWindowValues values, QWidget* parent)
    : QDialog(parent), context_(context), kind_(kind), values_(std::move(values))
{
    const QString& procedure = kind_ == Kind::Product ? kProductWindow : kMarkedWindow;
    platform::ProcedureScope scope(procedure, context_.window);
    setObjectName(procedure);
    setWindowTitle(kind_ == Kind::Product ? kProductLabelsTitle : kMarkedLabelsTitle);
    auto* layout = new QVBoxLayout(this);
    auto* entries = new QFormLayout;
    layout->addLayout(entries);
    auto entry = [this](int maxLength, const QString& tip = {}) {
        auto* e = new QLineEdit;
        e->setMaxLength(maxLength);
        e->setToolTip(tip);
        // The filter makes Enter move on to the next field; an entry without it would leave Enter
        // to the dialog.
        e->installEventFilter(this);
        return e;
    };
    if (kind_ == Kind::Product) {
        tekst_ = entry(255, QStringLiteral("Naziv izdelka"));
        tekst_->setMinimumWidth(tekst_->fontMetrics().averageCharWidth() * 40);
        entries->addRow(QStringLiteral("IZDELEK:"), tekst_);
        count_ = entry(3, QStringLiteral("Števec česarkoli ..."));
        entries->addRow(QStringLiteral("Število nalepk:"), count_);
    }
    row_ = entry(2);
    column_ = entry(1);
    auto* start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("vrstica")));
    start->addWidget(row_);
    start->addWidget(new QLabel(QStringLiteral("stolpec")));
    start->addWidget(column_);
    entries->addRow(QStringLiteral("Začetek pisanja"), start);

    auto* pictureRow = new QHBoxLayout;
    picture_ = new QLabel;
    picture_->setObjectName(kPreviewPicture);
    picture_->setPixmap(barcodePreviewPicture());
    if (kind_ == Kind::Product) {
        warning_ = new QLabel(kSheetsWarning);
        QFont bold = warning_->font();
        bold.setBold(true);
        warning_->setFont(bold);
        warning_->setStyleSheet(QStringLiteral("color: red"));
        pictureRow->addWidget(warning_);
    }
    pictureRow->addWidget(picture_);
    pictureRow->addStretch();
    layout->addLayout(pictureRow);

    withoutPrice_ = new QCheckBox(QStringLiteral("  Izpis brez cene"));
    withoutPrice_->installEventFilter(this);
    layout->addWidget(withoutPrice_);
    discount_ = entry(10, QStringLiteral("Višina popusta pri plačilu z gotovino"));
    auto* discountForm = new QFormLayout;
    discountForm->addRow(kind_ == Kind::Product ? QStringLiteral("Popust za gotovino:")
                                                : QStringLiteral("Popust pri plačilu\nz gotovino"),
                         discount_);
    layout->addLayout(discountForm);
    if (kind_ == Kind::Marked) {
        oneEach_ = new QCheckBox(QStringLiteral("  En izdelek -> ena nalepka"));
        oneEach_->installEventFilter(this);
        layout->addWidget(oneEach_);
    }

    print_ = new QPushButton(kind_ == Kind::Product ? QStringLiteral("IZPIS NALEPK   [F7]")
                                                    : QStringLiteral("   IZPIS NALEPK   [F7]"));
    print_->setToolTip(QStringLiteral("Izpis nalepk s črtno kodo in ceno izdelkov iz prevzema"));
    cancel_ = new QPushButton(kind_ == Kind::Product ? QStringLiteral(" Prekliči") : QStringLiteral(" PREKLIČI"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {print_, cancel_}) {
        // A push button in a QDialog is otherwise made auto-default and could be pressed by Enter
        // from another field. Here Enter on a button is handled in eventFilter.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(print_, &QPushButton::clicked, this, &LabelWindow::print);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // The marked-products window keeps what its screen shows also when cancelled: the
        // discount and "Izpis brez cene" stay for the next label window.
        if (kind_ == Kind::Marked) {
            // The fields are read first, since keepChoices writes values_ and not what is on the
            // screen. Leaving with Escape goes straight to reject and keeps nothing.
            takeEntries();
            values_.keepChoices();
        }
        reject();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F7), this), &QShortcut::activated, this, &LabelWindow::print);

    // Count and row: the warning again; the column: none above the third, the
    // focus kept on a value that had to change.
    if (count_) {
        // showValues rewrites the count in its picture and works out the warning anew, so text
        // that could not be read is replaced by the last good count.
        connect(count_, &QLineEdit::editingFinished, this, [this] {
            takeEntries();
            showValues();
        });
    }
    for (QLineEdit* position : {row_, column_}) {
        // Empty or unreadable text falls back to the current value and so counts as unchanged.
        // With 5 typed as the column, setColumn makes it 3 and returns true, showValues writes the
        // 3, and keepFocus_ tells eventFilter not to move on. keepFocus_ is a member because this
        // handler has no other way to answer the emit there.
        connect(position, &QLineEdit::editingFinished, this, [this, position] {
            const auto typed = (position == row_ ? kRowPicture : kColumnPicture).deformatNumber(position->text());
            const int value = typed ? int(typed->toInt64()) : (position == row_ ? values_.row() : values_.column());
            const bool changed = position == row_ ? values_.setRow(value) : values_.setColumn(value);
            takeEntries();
            showValues();
            keepFocus_ = changed;
            if (changed)
                position->setFocus();
        });
    }
    connect(discount_, &QLineEdit::editingFinished, this, [this] {
        takeEntries();
        showValues();
    });

    showValues();
    // Only the one-product window remembers its place; done stores it under the same name and
    // sizing, and the two calls must stay in step.
    if (kind_ == Kind::Product && context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, procedure, platform::ui::Sizing::Fixed);
    // Registers the window with the context together with a way to close it. The closure holds
    // this window, so the ticket must be given back before the window goes; 0 means there is none.
    ticket_ = context_.windowOpened([this] { QDialog::reject(); });
}

// Covers a window destroyed without having been closed. After done the ticket is already 0, so it
// is not given back twice.
LabelWindow::~LabelWindow()
{
    if (ticket_)
        context_.windowClosed(ticket_);
}

// Copies the fields into values_, except row and column, which come in only through their own
// editingFinished handlers. Text that cannot be read leaves the previous value standing.
void LabelWindow::takeEntries()
{
    if (tekst_)
        values_.tekst = tekst_->text();
    if (count_) {
        // A negative count is refused like unreadable text, which keeps stevec at 0 or above as
        // the constructor set it.
        if (const auto n = kCountPicture.deformatNumber(count_->text()); n && !n->isNegative())
            values_.stevec = n->toInt64();
    }
    if (const auto d = kDiscountPicture.deformatNumber(discount_->text()))
        values_.discount = *d;
    values_.withoutPrice = withoutPrice_->isChecked();
    if (oneEach_)
        values_.oneEach = oneEach_->isChecked();
}

// Writes values_ back into the fields. Setting a text from code does not emit editingFinished, so
// the handlers can call this without starting themselves again.
void LabelWindow::showValues()
{
    // The text is set only when it differs, because setText would move the cursor to the end.
    if (tekst_ && tekst_->text() != values_.tekst)
        tekst_->setText(values_.tekst);
    if (count_)
        count_->setText(kCountPicture.format(static_cast<long long>(values_.stevec)).trimmed());
    row_->setText(kRowPicture.format(static_cast<long long>(values_.row())).trimmed());
    column_->setText(kColumnPicture.format(static_cast<long long>(values_.column())).trimmed());
    discount_->setText(kDiscountPicture.format(values_.discount).trimmed());
    withoutPrice_->setChecked(values_.withoutPrice);
    if (oneEach_)
        oneEach_->setChecked(values_.oneEach);
    showWarning();
}

void LabelWindow::showWarning()
{
    // The marked-products window has no warning, so its picture is never hidden; in the
    // one-product window the picture comes and goes with the warning.
    if (!warning_)
        return;
    const bool shown = values_.warning();
    warning_->setVisible(shown);
    picture_->setVisible(shown);
}

// F7 reaches this even while the print button is disabled, so printing_ is what holds back a
// second print. F7 also leaves the focus in the field, which is why the focused entry's
// editingFinished is emitted by hand: a row or column just typed would otherwise be missed by
// takeEntries.
void LabelWindow::print()
{
    if (printing_)
        return;
    // A value typed and not yet left counts.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    takeEntries();
    // Kept before the printer is asked for, so the choices last even when no printer is chosen.
    values_.keepChoices();
    if (kind_ == Kind::Marked) {
        // Set before accept, because closing the window leads to the code in
        // OknoIzpisNalepkIzbranih that reads confirmed().
        confirmed_ = true;
        accept();
        return;
    }
    printProduct();
}

void LabelWindow::printProduct()
{
    const std::optional<platform::PrinterChoice> printer = platform::MessageService::current().choosePrinter(
        platform::PrinterRequest{kPrinterTitle, QString(), 1, 0, this});
    // The run is copied out before printed clears the values. With a count of 12 the run holds 12
    // while the window already shows its cleared count.
    const ProductLabelRun run{values_.ean(), values_.stevec, values_.start(), values_.options()};
    // The print takes the count and the text, also when no printer was chosen.
    values_.printed();
    showValues();
    if (!printer)
        return;
    ReportProcedure report = izpisNalepkIzdelka(run);
    report.copies = std::max(1, printer->copies);
    // Set before runReport so that the callback, however soon it comes, is what releases the
    // window again.
    printing_ = true;
    print_->setEnabled(false);
    // Counts prints started, not finished: OknoIzpisNalepk answers Completed even if the report
    // itself is cancelled or fails.
    ++prints_;
    // The window may be closed and deleted while the report runs, so the callback holds it by
    // QPointer and does nothing once it is gone.
    runReport(context_, {}, std::move(report),
              [window = QPointer<LabelWindow>(this)](Response) {
                  if (!window)
                      return;
                  window->printing_ = false;
                  window->print_->setEnabled(true);
              },
              context_.settings);
}

// Accepting, rejecting and closing by the context all pass through here. The placement is stored
// while the window still has it, and the ticket is set to 0 as it is given back so that the
// destructor leaves it alone.
void LabelWindow::done(int result)
{
    if (kind_ == Kind::Product && context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, kProductWindow, platform::ui::Sizing::Fixed);
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    QDialog::done(result);
}

// Handles Enter for the watched entries, check boxes and buttons; other events go on to QDialog.
bool LabelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                if (button->isEnabled())
                    button->click();
                // Swallowed for a disabled button too, so that Enter there neither prints nor
                // moves the focus.
                return true;
            }
            // Enter acts as Tab; a row or column that had to change keeps the focus.
            keepFocus_ = false;
            if (auto* entry = qobject_cast<QLineEdit*>(watched))
                emit entry->editingFinished();
            if (!keepFocus_)
                focusNextChild();
            // The key ends here, so neither the line edit nor the dialog acts on the same Enter as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- the procedures ------------------------------------------------------------------

void OknoIzpisNalepk(WindowContext& context, const LabelCall& call, Continuation done)
{
    // The function that creates the window holds call by reference and may use it only while this
    // call lasts. The closing function outlives it and therefore owns done.
    platform::openWindowDialog(
        context.window,
        [&context, &call](QWidget* parent) {
            return new LabelWindow(context, LabelWindow::Kind::Product, LabelWindowValues(productLabelSheet(), call),
                                   parent);
        },
        [done = context.answering(std::move(done))](QDialog* dialog) {
            // A missing dialog is answered as Cancelled, the same as a window closed without a
            // print.
            const auto* window = static_cast<LabelWindow*>(dialog);
            if (done)
                done(window && window->prints() > 0 ? Response::Completed : Response::Cancelled);
        });
}

void OknoIzpisNalepk(WindowContext& context, Request, Continuation done)
{
    LabelCall call;
    // What the context values lack is taken from the ARTIKLI buffer. The name comes from there
    // even when the code was handed over, so a caller that leaves out the text must have that same
    // product in the buffer.
    const FileAccess* products = context.data().file(u"ARTIKLI");
    call.ean = context.values.contains(labelkey::Ean) ? context.values.value(labelkey::Ean).toString()
                                                        : (products ? products->record().text(u"EAN") : QString());
    call.tekst = context.values.contains(labelkey::Tekst)
                     ? context.values.value(labelkey::Tekst).toString()
                     : platform::clipped(call.ean) + u' ' +
                           (products ? platform::clipped(products->record().text(u"NAZIV")) : QString());
    // A missing value converts to 0, so the window then opens without a proposed count.
    call.stevec = context.values.value(labelkey::Stevec).toLongLong();
    OknoIzpisNalepk(context, call, std::move(done));
}

void OknoIzpisNalepkIzbranih(WindowContext& context, LabelSheetKind sheet,
                             std::function<void(std::optional<LabelWindowValues>)> done)
{
    platform::openWindowDialog(
        context.window,
        [&context, sheet](QWidget* parent) {
            // The sheet is the caller's choice and not the ManjseNalepke setting. No product is
            // given, so code, text and count stay empty.
            LabelWindowValues values(sheet);
            // "Izpis brez cene" starts clear in this window, and so does the choice it shares.
            values.withoutPrice = false;
            // The constructor has already copied the last choice, so both the copy and the shared
            // value have to be cleared.
            lastWithoutPrice() = false;
            return new LabelWindow(context, LabelWindow::Kind::Marked, std::move(values), parent);
        },
        [done = context.answering(std::move(done))](QDialog* dialog) {
            const auto* window = static_cast<LabelWindow*>(dialog);
            if (window && window->confirmed())
                done(window->values());
            else
                done(std::nullopt);
        });
}

namespace {

void printMarkedSheet(WindowContext& context, LabelSheetKind sheet, const MarkedLabels& marked, Continuation done)
{
    // The window is shown even when no codes were handed over; that is tested only after it
    // closes. The codes are copied into the closure because marked may be gone by then.
    OknoIzpisNalepkIzbranih(
        context, sheet, [&context, codes = marked.codes, done = std::move(done)](std::optional<LabelWindowValues> v) {
            // Not confirmed, or nothing handed over: the print ends as cancelled, silently.
            if (!v || !codes) {
                if (done)
                    done(Response::Cancelled);
                return;
            }
            // An empty list differs from no list: it runs the report, which completes without a
            // label.
            MarkedLabelRun run{*codes, v->oneEach, v->start(), v->options()};
            runReport(context, {}, izpisNalepkIzbranihIzdelkov(std::move(run)), done, context.settings);
        });
}

MarkedLabels markedFromValues(const WindowContext& context)
{
    MarkedLabels marked;
    // A missing key leaves codes unset, whereas a key with an empty list gives an empty list;
    // printMarkedSheet treats the two differently.
    if (context.values.contains(labelkey::OznaceniZapisi))
        marked.codes = context.values.value(labelkey::OznaceniZapisi).toStringList();
    return marked;
}

}  // namespace

void IzpisNalepkIzbranihIzdelkov(WindowContext& context, const MarkedLabels& marked, Continuation done)
{
    printMarkedSheet(context, LabelSheetKind::Normal, marked, std::move(done));
}

void IzpisNalepkIzbranihIzdelkovManjse(WindowContext& context, const MarkedLabels& marked, Continuation done)
{
    printMarkedSheet(context, LabelSheetKind::Small, marked, std::move(done));
}

// The codes are read from the context now, before the window opens, so later changes to the
// context values do not affect this print.
void IzpisNalepkIzbranihIzdelkov(WindowContext& context, Request, Continuation done)
{
    printMarkedSheet(context, LabelSheetKind::Normal, markedFromValues(context), std::move(done));
}

void IzpisNalepkIzbranihIzdelkovManjse(WindowContext& context, Request, Continuation done)
{
    printMarkedSheet(context, LabelSheetKind::Small, markedFromValues(context), std::move(done));
}

void installLabelProcedures()
{
    // The procedures are overloaded, so a lambda picks the version that takes a Request; a bare
    // function name would be ambiguous.
    shell::installWindowProcedure(u"OknoIzpisNalepk",
                                  [](WindowContext& c, Request r, Continuation d) { OknoIzpisNalepk(c, r, std::move(d)); });
    shell::installWindowProcedure(u"IzpisNalepkIzbranihIzdelkov", [](WindowContext& c, Request r, Continuation d) {
        IzpisNalepkIzbranihIzdelkov(c, r, std::move(d));
    });
    shell::installWindowProcedure(u"IzpisNalepkIzbranihIzdelkovManjse",
                                  [](WindowContext& c, Request r, Continuation d) {
                                      IzpisNalepkIzbranihIzdelkovManjse(c, r, std::move(d));
                                  });
}

}  // namespace products
