/*
 * Asks how one receipt is to be printed and then starts either its document or its labels. A
 * snapshot of the receipt's key, its line quantities and the program settings is taken once and
 * shared, read-only, by the window and the print step. Every change of a control runs a handler
 * that shows or hides rows, reformats a number or recounts the labels against the sheet. On start,
 * the values entered are turned into a print call together with the snapshot, and a flag in the
 * context's values tells labels from document. That flag has to be set before the start and is
 * taken out when it is read.
 */
#include "purchasing/receiptprintwindow.h"

#include <utility>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>

#include "codelists/notes.h"
#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/pickerhandback.h"
#include "products/labels.h"
#include "purchasing/purchasereports.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"

namespace purchasing {

using namespace platform::report;
using platform::Decimal;
using platform::Picture;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// Set by "   NALEPKE   [F7]" in the context's values: the window closed for the labels.
const QString kLabelsAction = QStringLiteral("LOC:IZPISNALEPK");

// Parsed once and kept for the whole run. The window's entry handlers hold references to this
// picture and the next one, so both have to stay static and not become temporaries.
const Picture& ratePicture()
{
    static const Picture p = Picture::parse(u"@n8`2");
    return p;
}
const Picture& discountPicture()
{
    static const Picture p = Picture::parse(u"@n-9`2");
    return p;
}

// The trimmed text is read as a number. The rate and the discount are text fields, so both pass
// through here whenever they are formatted or put into a call.
Decimal decimalOf(const QVariant& text) { return Decimal::numericValue(text.toString().trimmed().toStdString()); }

// The choices proposed at the next opening, as the window left them last.
QVariantMap& lastChoices()
{
    // The catalogue number, the origin, the supplier's note and the note code are the
    // program's (shell/optionglobals.h).
    static QVariantMap last{
        {printkey::DdvZaOdkup, QStringLiteral("0,00")}, {printkey::BrezCen, 0}, {printkey::StevPrevzema, 0}};
    return last;
}

void keepChoices(const QVariantMap& values)
{
    // The loop goes over the remembered keys, not over the window's values, so the initial map in
    // lastChoices alone decides what is remembered. A ticked BrezCen is kept, while a Kopije of 4
    // is passed over. A key missing from the values keeps its earlier choice.
    QVariantMap& last = lastChoices();
    for (auto it = last.begin(); it != last.end(); ++it)
        if (values.contains(it.key()))
            it.value() = values.value(it.key());
}

// Makes a field open with the given value by setting its opening to Initial. The field is taken by
// value and returned, so calls can be nested around the field makers.
OptionField initially(OptionField field, QVariant initial)
{
    field.opening = OptionOpening::Initial;
    field.initial = std::move(initial);
    return field;
}

}  // namespace

// Adds up the labels line by line, so the rounding is done per line and not on the sum. By the
// rule of receiptLabelCount, quantities of 2.5 and 4 give 3 + 4 = 7 labels, or 2 with one label
// each.
std::int64_t receiptLabelTotal(const std::vector<Decimal>& quantities, bool oneEach)
{
    std::int64_t total = 0;
    for (const Decimal& q : quantities)
        total += receiptLabelCount(q, oneEach);
    return total;
}

// Gathers what stays fixed while the window is open: the receipt's key from the context's values,
// the print settings from the globals and the quantities from the receipt's lines. When the lines
// file can't be opened the quantities stay empty, and the label total without one is 0.
ReceiptPrintOpening ReceiptPrintOpening::of(WindowContext& context)
{
    const QVariantMap& v = context.values;
    ReceiptPrintOpening o;
    o.receipt.vrstaProdaje = v.value(shell::contextkey::VrstaProdaje).toString();
    o.receipt.oznakaDokumenta = v.value(shell::contextkey::OznakaDokumenta).toString();
    o.receipt.enota = static_cast<std::uint16_t>(v.value(shell::contextkey::Enota).toUInt());
    o.receipt.vrstaPrometa = static_cast<std::uint16_t>(v.value(shell::contextkey::VrstaPrometa).toUInt());
    o.receipt.stevilka = static_cast<std::int32_t>(v.value(shell::handover::STDOKUMZAPRENOS).toInt());
    const shell::Globals& g = shell::globals();
    // A setting of 0 proposes one copy, and others are held within 1 to 9, so 12 proposes 9.
    o.copies = g.IZPISOVPREVZEMA == 0 ? 1 : std::clamp(int(g.IZPISOVPREVZEMA), 1, 9);
    o.cashDiscount = g.POPUSTZAGOTOVINO;
    // Only the value 1 selects the small sheet; other values give the normal one.
    o.sheet = g.ManjseNalepke == 1 ? products::LabelSheetKind::Small : products::LabelSheetKind::Normal;
    o.supplierMode = g.PodgrupaDobavitelj != 0;

    // The lines' quantities, through the alias: the list's own buffers stay.
    FileAccess* lines = context.data().file(u"ADOKPROME");
    if (lines && lines->open(Report::Quiet) == Status::Ok) {
        // Buffer and position are saved before the record is cleared and the range set, and put
        // back before the file is closed, so other users of the same file object find their record
        // and place unchanged.
        const FileAccess::SavedBuffer buffer = lines->saveBuffer();
        const FileAccess::SavedPosition position = lines->savePosition();
        // The record is emptied and given the receipt's key before the range is set, so no field
        // of a record read earlier is left in it.
        lines->record().clear();
        o.receipt.setInto(lines->record());
        Status s = lines->setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5);
        // The first status other than Ok ends the loop, whether it is the end of the range or a
        // failed read. The quantities read until then are kept.
        while (s == Status::Ok && (s = lines->next(Report::Quiet)) == Status::Ok)
            o.quantities.push_back(lines->record().decimal(u"KOLICINA"));
        lines->restoreBuffer(buffer);
        lines->restorePosition(position);
        (void)lines->close(Report::Quiet);
    }
    return o;
}

// The one place where entered values become a print call; the label warning and the actual print
// both use it, so they can't read the same entry differently. The receipt, the sheet and the
// supplier mode come from the opening, the rest from the map. An empty map is allowed and gives
// the note in one copy.
ReceiptPrintCall receiptPrintCallOf(const ReceiptPrintOpening& opening, const QVariantMap& v)
{
    ReceiptPrintCall c;
    c.receipt = opening.receipt;
    const int mode = v.value(printkey::NacinIzpisa).toInt();
    // Only 2 and 3 are tested, so a missing or unknown choice falls back to the note.
    c.mode = mode == 2 ? ReceiptPrintMode::Opening : mode == 3 ? ReceiptPrintMode::Buyout : ReceiptPrintMode::Note;
    c.catalogue = v.value(printkey::Katalog).toInt() != 0;
    c.origin = v.value(printkey::Poreklo).toInt() != 0;
    c.sellerRemarks = v.value(printkey::OpombeDobavitelja).toInt() != 0;
    c.buyoutRate = decimalOf(v.value(printkey::DdvZaOdkup)).rounded(2);
    c.noteCode = static_cast<std::uint16_t>(v.value(printkey::SifraOpombe).toUInt());
    // An empty entry reads as 0 and becomes 1 copy.
    c.copies = std::clamp(v.value(printkey::Kopije).toInt(), 1, 9);
    c.sheet = opening.sheet;
    // Row and column go on as typed, without a limit here.
    c.row = v.value(printkey::Vrstica).toInt();
    c.column = v.value(printkey::Stolpec).toInt();
    c.oneEach = v.value(printkey::EnaNalepka).toInt() != 0;
    c.withoutPrice = v.value(printkey::BrezCen).toInt() != 0;
    c.receiptNumber = v.value(printkey::StevPrevzema).toInt() != 0;
    c.cashDiscount = decimalOf(v.value(printkey::Popust)).rounded(2);
    c.supplierMode = opening.supplierMode;
    return c;
}

// Builds the declaration the option window is made from. The field keys used here are the ones
// receiptPrintCallOf reads, so a new option needs its key in both places. The lambdas hold the
// shared opening, which keeps it alive for as long as the declaration exists.
OptionWindowDeclaration oknoIzpisNabaveOptions(std::shared_ptr<const ReceiptPrintOpening> opening)
{
    const QVariantMap& last = lastChoices();
    const bool receiptNumber = last.value(printkey::StevPrevzema).toInt() != 0;
    // When the receipt number opens ticked, the discount has to open at zero. The toggle handler
    // that does this later runs only on a change, not for the state the box opens with.
    const Decimal discount = receiptNumber ? Decimal() : opening->cashDiscount;
    OptionField rate =
        platform::report::textField(printkey::DdvZaOdkup, QStringLiteral("Stopnja DDV za odkup:"), 12,
                                    ratePicture().format(decimalOf(last.value(printkey::DdvZaOdkup))).trimmed(),
                                    OptionOpening::Initial, QStringLiteral("Stopnja DDV (%)"));
    OptionField note = initially(numberField(printkey::SifraOpombe, QStringLiteral("Šifra opombe :"),
                                             QStringLiteral("@n2")),
                                 qint64(last.value(printkey::SifraOpombe).toLongLong()));
    // The constructor finds this button by its object name to connect the click, so the name has
    // to stay the same in both places. The same goes for the warning and the picture beside the
    // column.
    note.beside = [](OptionWindow& window, QLineEdit*, QHBoxLayout* row) {
        auto* pick = new QPushButton(QStringLiteral("..."), &window);
        pick->setObjectName(QStringLiteral("notePicker"));
        pick->setToolTip(QStringLiteral("Izbira opombe"));
        pick->installEventFilter(&window);  // Enter presses it
        row->addWidget(pick);
    };
    OptionField column = initially(numberField(printkey::Stolpec, QStringLiteral("stolpec:"), QStringLiteral("@n1B")),
                                   qint64(1));
    column.beside = [](OptionWindow& window, QLineEdit*, QHBoxLayout* row) {
        auto* warning = new QLabel(kSheetWarning, &window);
        warning->setObjectName(QStringLiteral("sheetWarning"));
        warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        auto* picture = new QLabel(&window);
        picture->setObjectName(QStringLiteral("sheetPicture"));
        picture->setPixmap(products::barcodePreviewPicture());
        row->addWidget(warning);
        row->addWidget(picture);
        row->addStretch();
    };
    // Only keys held in lastChoices bring back a remembered tick; for others the lookup gives 0,
    // and the document boxes take their shared state through docBox. The reference captured is to
    // a static map, so it stays valid.
    const auto check = [&last](const QString& key, const char* caption, const char* tip = nullptr) {
        OptionField f =
            initially(platform::report::checkField(key, QString::fromUtf8(caption)), last.value(key, 0).toInt());
        if (tip)
            f.tip = QString::fromUtf8(tip);
        return f;
    };
    // The catalogue number, the origin and the supplier's note as any document print of the
    // program's run left them.
    const auto docBox = [](OptionField f) {
        return shell::sharedBox(std::move(f), &shell::Globals::DocumentPrintBoxes);
    };
    // The label box isn't among the remembered choices, so it opens unticked and the label rows
    // start hidden.
    OptionField labels = initially(platform::report::checkField(printkey::Nalepke, QStringLiteral(" Izpis nalepk")), 0);
    labels.tip = QStringLiteral("Izpis nalepk s črtno kodo izdelkov (za cel prevzemni list)");
    OptionField oneEach =
        initially(platform::report::checkField(printkey::EnaNalepka, QStringLiteral(" En izdelek ena nalepka")), 0);
    oneEach.tip = QStringLiteral("Ali za vsak izdelek izpiše samo eno nalepko");
    // The values 1 to 3 are those of ReceiptPrintMode. receiptPrintCallOf compares against them,
    // and setMode takes the value less one as the button's index, so order and values have to
    // change together.
    OptionField mode = choiceField(printkey::NacinIzpisa, QStringLiteral(" Način izpisa"),
                                   {{QStringLiteral(" Prevzemnica"), 1},
                                    {QStringLiteral(" Otvoritev"), 2},
                                    {QStringLiteral(" Prevzem odkupa"), 3}},
                                   1);
    mode.opening = OptionOpening::Initial;

    return {
        .procedure = kReceiptPrintProcedure,
        .title = QStringLiteral(" IZPIS NABAVE"),
        .fields =
            {
                std::move(mode),
                docBox(check(printkey::Katalog, " Izpis kataloške številke")),
                initially(numberField(printkey::Kopije, QStringLiteral("Število kopij:"), QStringLiteral("@n1")),
                          qint64(opening->copies)),
                docBox(check(printkey::Poreklo, " Izpis poreklo izdelka")),
                docBox(check(printkey::OpombeDobavitelja, " Izpis opombe dobavitelja")),
                std::move(rate),
                shell::shared(std::move(note)),
                std::move(labels),
                initially(
                    numberField(printkey::Vrstica, QStringLiteral("Začetek pisanja  vrstica:"), QStringLiteral("@n2B")),
                    qint64(1)),
                std::move(column),
                std::move(oneEach),
                check(printkey::BrezCen, " Izpis brez cen"),
                check(printkey::StevPrevzema, " Štev. prevzema na nalepki",
                      "Ali se izpiše štev. prevzema na nalepko izdelka ali ne"),
                platform::report::textField(printkey::Popust, QStringLiteral("Popust pri plačilu z gotovino:"), 12,
                                            discountPicture().format(discount).trimmed(), OptionOpening::Initial,
                                            QStringLiteral("Višina popusta pri plačilu z gotovino")),
            },
        .startCaption = QStringLiteral("PREVZEM    [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .sizing = platform::ui::Sizing::Fixed,
        .report = [opening] { return izpisNabaveVele(receiptPrintCallOf(*opening, {})); },
        .instead =
            [opening](WindowContext& context) {
                // Reading the flag with take also removes it, so a later start from the same
                // context prints the document unless labels are asked for again.
                const bool labelsAsked = context.values.take(kLabelsAction).toBool();
                const ReceiptPrintCall call = receiptPrintCallOf(*opening, context.values);
                // The choices are kept before printing begins, so they are remembered even when
                // the printer choice is then cancelled.
                keepChoices(context.values);
                if (labelsAsked)
                    printReceiptLabels(context, call);
                else
                    runReport(context, {}, receiptDocumentReport(call), {}, context.settings);
            },
    };
}

// --- the window -----------------------------------------------------------------------------

ReceiptPrintWindow::ReceiptPrintWindow(WindowContext& context, std::shared_ptr<const ReceiptPrintOpening> opening,
                                       QWidget* parent)
    : OptionWindow(context, oknoIzpisNabaveOptions(opening), parent), opening_(std::move(opening))
{
    // A flag left over in the context from an earlier opening would turn the first document print
    // into a label print.
    context.values.remove(kLabelsAction);
    // These widgets were made by the column field's own callback while the base class built the
    // rows, so they can be looked up only now. The handlers check both pointers before use.
    warning_ = findChild<QLabel*>(QStringLiteral("sheetWarning"));
    picture_ = findChild<QLabel*>(QStringLiteral("sheetPicture"));
    if (auto* pick = findChild<QPushButton*>(QStringLiteral("notePicker")))
        connect(pick, &QPushButton::clicked, this, &ReceiptPrintWindow::pickNote);

    labels_ = new QPushButton(QStringLiteral("   NALEPKE   [F7]"), this);
    labels_->setObjectName(QStringLiteral("labelsButton"));
    labels_->setToolTip(QStringLiteral("Izpis nalepk s črtno kodo in ceno izdelkov iz prevzema"));
    labels_->setAutoDefault(false);
    labels_->installEventFilter(this);  // Enter presses it
    connect(labels_, &QPushButton::clicked, this, &ReceiptPrintWindow::printLabels);
    // The labels button goes directly after the start button, in the last item of the window's
    // layout. This holds only when the start button is a direct child of the window; otherwise the
    // button is not inserted into a row.
    if (auto* buttons = qobject_cast<QBoxLayout*>(startButton()->parentWidget() == this
                                                      ? layout()->itemAt(layout()->count() - 1)->layout()
                                                      : nullptr))
        buttons->insertWidget(buttons->indexOf(startButton()) + 1, labels_);

    // After the window's own handler has taken the choice.
    if (auto* box = control(printkey::NacinIzpisa))
        if (const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>(); !radios.isEmpty())
            if (QButtonGroup* group = radios.front()->group())
                connect(group, &QButtonGroup::idClicked, this, &ReceiptPrintWindow::modeChanged);
    // Connects a check box's toggle to a handler without arguments. The handlers read the state
    // from values(), not from the signal.
    const auto onToggle = [this](const QString& key, void (ReceiptPrintWindow::*then)()) {
        if (auto* box = qobject_cast<QCheckBox*>(control(key)))
            connect(box, &QCheckBox::toggled, this, then);
    };
    onToggle(printkey::Nalepke, &ReceiptPrintWindow::labelsToggled);
    onToggle(printkey::EnaNalepka, &ReceiptPrintWindow::evaluateWarning);
    onToggle(printkey::StevPrevzema, &ReceiptPrintWindow::receiptNumberToggled);
    if (QLineEdit* row = entry(printkey::Vrstica))
        connect(row, &QLineEdit::editingFinished, this, &ReceiptPrintWindow::evaluateWarning);
    if (QLineEdit* column = entry(printkey::Stolpec))
        connect(column, &QLineEdit::editingFinished, this, &ReceiptPrintWindow::columnEntered);
    // Rewrites a finished entry in its picture, so the field shows the number as it was
    // understood. The key is captured by copy because the list ends with the loop; the picture may
    // be captured by reference because it is static.
    for (const QString& key : {printkey::DdvZaOdkup, printkey::Popust}) {
        QLineEdit* e = entry(key);
        const Picture& picture = key == printkey::DdvZaOdkup ? ratePicture() : discountPicture();
        connect(e, &QLineEdit::editingFinished, this, [this, e, key, &picture] {
            setValue(key, picture.format(decimalOf(e->text())).trimmed());
        });
    }
    // No signal has been sent for the opening state, so both handlers are run once by hand to hide
    // the rows that don't apply. They come last because labelsToggled uses the labels button and
    // the warning widgets.
    modeChanged();
    labelsToggled();
}

// The call as it would be printed with the present entries; evaluateWarning takes its row, column
// and one-each choice from it.
ReceiptPrintCall ReceiptPrintWindow::call() const
{
    QVariantMap v;
    values().store(v);
    return receiptPrintCallOf(*opening_, v);
}

// Shows or hides a field together with its caption. Check boxes and the like carry their own text
// and are switched directly, while a line edit has a separate caption, so its whole form row is
// looked up and switched. An unknown key does nothing.
void ReceiptPrintWindow::setRowShown(const QString& key, bool shown)
{
    QWidget* c = control(key);
    if (!c)
        return;
    auto* lineEdit = qobject_cast<QLineEdit*>(c);
    if (!lineEdit) {
        c->setVisible(shown);
        return;
    }
    for (QFormLayout* form : findChildren<QFormLayout*>()) {
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* item = form->itemAt(r, QFormLayout::FieldRole);
            // The field side of a row is either the line edit itself or a layout holding it beside
            // other widgets, as with the note's button, so both forms are tested.
            if (item && (item->widget() == lineEdit || (item->layout() && item->layout()->indexOf(lineEdit) >= 0))) {
                form->setRowVisible(r, shown);
                return;
            }
        }
    }
}

// A real change sends toggled, so the dependent rows follow as after a click; setting the state
// the box already has does nothing more.
void ReceiptPrintWindow::setChecked(const QString& key, bool ticked)
{
    if (auto* box = qobject_cast<QCheckBox*>(control(key)))
        box->setChecked(ticked);
}

// Buyout, value 3, is the button at index 2. A click is used because the group's idClicked, which
// modeChanged listens to, isn't sent when a button is merely set checked.
void ReceiptPrintWindow::setMode(ReceiptPrintMode mode)
{
    if (auto* box = control(printkey::NacinIzpisa)) {
        const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
        const int index = int(mode) - 1;
        if (index >= 0 && index < radios.size())
            radios[index]->click();
    }
}

// Setting the text of a line edit doesn't send editingFinished, so it is sent by hand to run the
// same handlers as typing and leaving the field.
void ReceiptPrintWindow::enterNumber(const QString& key, int value)
{
    QLineEdit* e = entry(key);
    if (!e)
        return;
    e->setText(QString::number(value));
    emit e->editingFinished();
}

// The supplier's remarks and the buy-out rate apply to the buy-out document only. The mode is read
// from values(), which is why this handler is connected after the window's own.
void ReceiptPrintWindow::modeChanged()
{
    buyoutShown_ = values().value(printkey::NacinIzpisa).toInt() == int(ReceiptPrintMode::Buyout);
    setRowShown(printkey::OpombeDobavitelja, buyoutShown_);
    setRowShown(printkey::DdvZaOdkup, buyoutShown_);
    fitRows();
}

void ReceiptPrintWindow::fitRows()
{
    // The window is as large as the rows it shows: rows hidden again give their room
    // back, and a window that took its kept place (sized with every row) opens at its
    // own size, not at the size the labels' rows once grew it to.
    if (QLayout* l = layout())
        l->activate();
    adjustSize();
}

// Switches all label rows and the labels button together. labelsShown_ is set first because
// evaluateWarning and printLabels depend on it.
void ReceiptPrintWindow::labelsToggled()
{
    labelsShown_ = values().value(printkey::Nalepke).toInt() != 0;
    for (const QString& key : {printkey::Vrstica, printkey::Stolpec, printkey::EnaNalepka, printkey::BrezCen,
                               printkey::StevPrevzema, printkey::Popust})
        setRowShown(key, labelsShown_);
    labels_->setVisible(labelsShown_);
    // Runs after the rows are shown, so that the warning and picture in the column's row get their
    // own visibility last.
    evaluateWarning();
    if (labelsShown_)
        if (QLineEdit* row = entry(printkey::Vrstica))
            row->setFocus();
}

// Ticking puts the discount at zero, and unticking brings back the discount from the opening, not
// one typed in the meantime.
void ReceiptPrintWindow::receiptNumberToggled()
{
    // This print's discount only: the setting keeps its value.
    const bool ticked = values().value(printkey::StevPrevzema).toInt() != 0;
    setValue(printkey::Popust, discountPicture().format(ticked ? Decimal() : opening_->cashDiscount).trimmed());
}

void ReceiptPrintWindow::columnEntered()
{
    // A column of 4 or more becomes 3, so 7 turns into 3. Smaller entries are left as typed. The
    // correction comes before the warning is evaluated, so the count uses the corrected column.
    if (values().value(printkey::Stolpec).toInt() >= 4)
        setValue(printkey::Stolpec, 3);
    evaluateWarning();
}

// Compares the labels of the receipt, together with the places left blank before the starting row
// and column, with one sheet. It has to run after a change to the row, the column, the one-each
// box or the label box, since each can alter the result.
void ReceiptPrintWindow::evaluateWarning()
{
    const ReceiptPrintCall c = call();
    const std::int64_t labels = receiptLabelTotal(opening_->quantities, c.oneEach);
    warningShown_ =
        labelsShown_ &&
        products::moreThanOneSheet(opening_->sheet, labels, products::enteredBlanks(opening_->sheet, c.row, c.column));
    if (warning_)
        warning_->setVisible(warningShown_);
    if (picture_)
        picture_->setVisible(warningShown_);
    // The warning and its picture change the height needed, so the window is fitted again each
    // time.
    fitRows();
}

void ReceiptPrintWindow::keyPressEvent(QKeyEvent* event)
{
    // Plain F7 is accepted even while the label rows are hidden, when printLabels returns without
    // doing anything. With a modifier the key goes to the base window.
    if (event->key() == Qt::Key_F7 && event->modifiers() == Qt::NoModifier) {
        printLabels();  // only while the labels show
        event->accept();
        return;
    }
    OptionWindow::keyPressEvent(event);
}

void ReceiptPrintWindow::printLabels()
{
    if (!labelsShown_)
        return;
    // The flag has to be in the context before start(), because the print step reads it there to
    // choose labels over the document.
    context().values.insert(kLabelsAction, true);
    start();
}

// Lets the user choose a standard note from the list and writes its code into the field. The
// receipt's kind is put into the context's values for the time of the picking only.
void ReceiptPrintWindow::pickNote()
{
    auto* pick = findChild<QPushButton*>(QStringLiteral("notePicker"));
    QWidget* field = control(printkey::SifraOpombe);
    if (!pick || !field)
        return;
    // The notes of the receipt's kind, near the code typed.
    WindowContext& ctx = context();
    const QVariant kindBefore = ctx.values.value(shell::contextkey::VrstaPrometa);
    ctx.values.insert(shell::contextkey::VrstaPrometa, opening_->receipt.vrstaPrometa);
    if (FileAccess* notes = ctx.data().file(u"SFOPOMBE")) {
        notes->record().setInteger(u"VRSTAPROMETA", opening_->receipt.vrstaPrometa);
        notes->record().setInteger(u"SIFRAOPOMBE", values().value(printkey::SifraOpombe).toLongLong());
    }
    // The window may be gone when the picker answers, so the callback holds a guarded pointer. The
    // context's values are restored before that pointer is tested, since they need putting back in
    // either case.
    QPointer<ReceiptPrintWindow> self(this);
    // A note chosen moves on past the button; a cancel leaves the focus on it.
    platform::ui::callPicker(
        *field, {.picked = platform::ui::FocusBack::after(pick), .cancelled = platform::ui::FocusBack::on(pick)},
        [&ctx](platform::ui::Continuation back) { codelists::BrowseSFOPOMBE(ctx, Request::Select, std::move(back)); },
        [self, &ctx, kindBefore](Response r) {
            // An invalid value means the key wasn't there before, so it is removed again instead
            // of being left with an empty value.
            if (kindBefore.isValid())
                ctx.values.insert(shell::contextkey::VrstaPrometa, kindBefore);
            else
                ctx.values.remove(shell::contextkey::VrstaPrometa);
            if (!self)
                return;
            if (r == Response::Completed)
                self->setValue(printkey::SifraOpombe,
                               qlonglong(ctx.data().file(u"SFOPOMBE")->record().integer(u"SIFRAOPOMBE")));
            // Both a choice and a cancel leave Cancelled in the context, so a completed pick
            // doesn't stand as the answer of this window.
            ctx.odzivOkna = Response::Cancelled;
        });
}

// Reads the opening before the window is made, and the window takes it as shared, constant data.
// The context is captured by reference and has to outlive the window; the request is not used.
void OknoIzpisNabave(WindowContext& context, Request, platform::ui::Continuation done)
{
    auto opening = std::make_shared<const ReceiptPrintOpening>(ReceiptPrintOpening::of(context));
    openOptionWindow(
        context,
        [&context, opening](QWidget* parent) -> OptionWindow* {
            return new ReceiptPrintWindow(context, opening, parent);
        },
        std::move(done));
}

// Registers the window under its procedure name, and the purchase reports along with it, so
// callers need only this one call.
void installReceiptPrint()
{
    shell::installWindowProcedure(kReceiptPrintProcedure, &OknoIzpisNabave);
    installPurchaseReports();
}

}  // namespace purchasing
