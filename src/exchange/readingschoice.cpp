/*
 * Lets the user choose the settings for a document made from terminal readings: kind, warehouse,
 * date, number, salesperson, partner, VAT and discount. ReadingsChoice holds the values and the
 * open files, while ReadingsChoiceWindow shows them and passes each edit back. open() must succeed
 * before records are read; after an edit the setters store the value and the window redraws from
 * the model. The last choices are kept for the whole process behind a mutex, so the next window
 * starts from them. Pickers answer through continuations, which may arrive after the window is
 * gone or closed.
 */
#include "exchange/readingschoice.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QApplication>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/unitpartnerlinks.h"
#include "codelists/vatrates.h"
#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/ui/listview.h"
#include "shell/documentselection.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace exchange {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;

namespace {

// One process-wide copy of the choices. The mutex guards `choices`, which is empty until the first
// remember() and again after forgetLast().
struct LastReadingsChoices {
    std::mutex mutex;
    std::optional<ReadingsChoices> choices;
};

LastReadingsChoices& lastReadingsChoices()
{
    static LastReadingsChoices last;
    return last;
}

// The kind pickers that offer every kind of a sales type that is not hidden, whatever
// its mark: the document windows' picker without its mark range.
const ListDeclaration& anyMarkKindList(const WindowContext& context)
{
    // One declaration per sales type, built on the first request. Entries are never erased or
    // replaced, so the returned reference stays valid after the lock is released.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<ListDeclaration>> lists;
    const QString salesType = codelists::kindPickerSalesType(context);
    std::lock_guard lock(mutex);
    std::unique_ptr<ListDeclaration>& slot = lists[salesType];
    if (!slot) {
        slot = std::make_unique<ListDeclaration>(codelists::izborVRPROMEFilterList(context));
        // Keeps just the first element of the range, the sales type, and drops the mark. This
        // works on the copy, so the shared declaration of the document windows is not changed.
        slot->sortOrders.front().range.resize(1);
    }
    return *slot;
}

// The kind picker over the window's context: the kinds of its sales type and mark, or
// of its sales type alone when it holds no mark (started from the menu).
void pickReadingsKind(WindowContext& context, Request request, Continuation done)
{
    // A context with a mark can use the ordinary picker; without one, that picker's range would
    // include the blank mark, so the wider list is used instead.
    if (!codelists::kindPickerMark(context).isEmpty())
        codelists::IzborVRPROMEFilter(context, request, std::move(done));
    else
        openList(anyMarkKindList(context), context, request, std::move(done));
}

void pickPartner(WindowContext& context, Request request, Continuation done)
{
    // The partner list is found by its registered name at the time of the call. When nothing is
    // registered under it, the continuation is still answered, as Cancelled, so a waiting caller
    // is not left hanging.
    if (const WindowProcedure* picker = shell::windowProcedure(u"BrowseSFPARTN")) {
        const WindowProcedure call = *picker;
        call(context, request, std::move(done));
    } else if (done) {
        done(Response::Cancelled);
    }
}

}  // namespace

// Builds the three lookup declarations without opening anything. The salesperson and partner
// accessors capture `this`, so the object must stay at its address while they are in use. Their
// setters turn the lookup's value into text and then into the narrower code; text that is not a
// number gives 0, which means none chosen.
ReadingsChoice::ReadingsChoice(WindowContext& context)
    : kindPicker(pickReadingsKind), vatPicker(codelists::BrowseSFDDV), context_(context), lookups_(context)
{
    warehouseDecl_ = codelists::warehouseLookup(c_.warehouse);
    salespersonDecl_ = codelists::salesRepLookup({});
    salespersonDecl_.targetGet = [this] { return Value{std::int64_t{c_.salesperson}}; };
    salespersonDecl_.targetSet = [this](const Value& v) {
        c_.salesperson = static_cast<std::uint16_t>(platform::data::valueText(v).toUInt());
        remember();
    };
    partnerDecl_ = codelists::partnerLookup({}, pickPartner);
    partnerDecl_.targetGet = [this] { return Value{std::int64_t{c_.partner}}; };
    partnerDecl_.targetSet = [this](const Value& v) {
        c_.partner = platform::data::valueText(v).toUInt();
        remember();
    };
}

ReadingsChoice::~ReadingsChoice()
{
    close();
}

// Opens the kinds, the VAT rates and then the lookup files. A failure closes what this method had
// already opened, in reverse order, and leaves open_ false, so a later close() does nothing.
bool ReadingsChoice::open()
{
    FileAccess* kinds = context_.data().file(u"SFVRPROM");
    FileAccess* vat = context_.data().file(u"SFDDV");
    if (!kinds || !vat || kinds->open() != Status::Ok)
        return false;
    if (vat->open() != Status::Ok) {
        (void)kinds->close();
        return false;
    }
    if (!lookups_.open({&warehouseDecl_, &salespersonDecl_, &partnerDecl_})) {
        (void)vat->close();
        (void)kinds->close();
        return false;
    }
    // Must be set before the calls below: setSalesperson and setPartner read their records only
    // while open_ is true.
    open_ = true;
    // The kind picker filters by the sales type and mark the frame held when the window
    // started (what the caller handed over comes first); nothing set later reaches it.
    if (!context_.values.contains(shell::contextkey::VrstaProdaje))
        context_.values.insert(shell::contextkey::VrstaProdaje, shell::globals().VrstaProdaje.clipped());
    // The mark is taken from the first source that has it: the picker's own context key, then the
    // context's document mark, then the global one. With both keys absent and a global mark "N",
    // the picker filters by "N".
    if (!context_.values.contains(codelists::contextkey::OznakaSfvrpromDokumenta))
        context_.values.insert(
            codelists::contextkey::OznakaSfvrpromDokumenta,
            context_.values.value(shell::contextkey::OznakaDokumenta, shell::globals().OznakaDokumenta.clipped()));
    {
        // The block ends the lock before the setters below run. They call remember(), which locks
        // the same non-recursive mutex, so holding it longer would deadlock.
        LastReadingsChoices& last = lastReadingsChoices();
        std::lock_guard lock(last.mutex);
        if (last.choices)
            c_ = *last.choices;
    }
    // The warehouse is not carried over from the last window: the base unit in the globals
    // replaces whatever was remembered. The other choices stay as restored.
    c_.warehouse = shell::globals().OSNOVNAENOTA;
    // Only codes are remembered, so the descriptions, names and warehouse type have to be read
    // again from the files.
    readKind();
    setSalesperson(c_.salesperson);
    setPartner(c_.partner);
    readWarehouse();
    remember();
    return true;
}

void ReadingsChoice::close()
{
    // Makes a second call harmless: the window closes the choice in closing(), and the destructor
    // calls this again.
    if (!open_)
        return;
    // Cleared before the files are closed, so a picker that answers later finds open_ false and
    // does not touch their records.
    open_ = false;
    lookups_.close();
    (void)context_.data().file(u"SFDDV")->close(Report::Quiet);
    (void)context_.data().file(u"SFVRPROM")->close(Report::Quiet);
}

// Stores the whole set of choices, not one field. With two windows open, the one that stored last
// decides what the next window starts with.
void ReadingsChoice::remember() const
{
    LastReadingsChoices& last = lastReadingsChoices();
    std::lock_guard lock(last.mutex);
    last.choices = c_;
}

// After this, the next open() finds nothing to restore and keeps the values the new object was
// created with.
void ReadingsChoice::forgetLast()
{
    LastReadingsChoices& last = lastReadingsChoices();
    std::lock_guard lock(last.mutex);
    last.choices.reset();
}

void ReadingsChoice::setDate(platform::DayNumber day)
{
    c_.date = day;
    remember();
}

void ReadingsChoice::setNumber(std::int32_t number)
{
    c_.number = number;
    remember();
}

void ReadingsChoice::setDiscount(const platform::Decimal& discount)
{
    c_.discount = discount;
    remember();
}

void ReadingsChoice::setVat(std::uint16_t code)
{
    c_.vat = code;
    remember();
}

// Stores the code and, while the files are open, brings the salesperson record in line with it.
// Passing the present code again is a way to re-read the record, which open() and looked() use.
void ReadingsChoice::setSalesperson(std::uint16_t code)
{
    c_.salesperson = code;
    if (open_) {
        // Code 0 means no salesperson: the record is cleared first so that the name of the
        // previous one does not remain.
        if (code == 0)
            context_.data().file(u"SFPRODAJ")->record().clear();
        salespersonLookup().targetAccepted();
    }
    remember();
}

void ReadingsChoice::setPartner(std::uint32_t code)
{
    c_.partner = code;
    if (open_) {
        if (code == 0)
            context_.data().file(u"SFPARTN")->record().clear();
        partnerLookup().targetAccepted();
    }
    remember();
}

// Brings the unit record in line with the warehouse code and derives the type text from its TIP
// field. The files must be open, as the file pointer is used unchecked; open() and looked() see to
// that.
void ReadingsChoice::readWarehouse()
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    if (c_.warehouse == 0)
        units.record().clear();
    else
        warehouseLookup().targetAccepted();
    type_ = shell::DocumentSelection::warehouseTypeText(units.record().text(u"TIP").trimmed(), type_);
}

// Called after a lookup entry has changed something. It re-reads all three records instead of
// finding out which one changed, so names and codes agree again before the window redraws.
void ReadingsChoice::looked()
{
    if (!open_)
        return;
    readWarehouse();
    setSalesperson(c_.salesperson);
    setPartner(c_.partner);
}

// The kind of the window's sales type (and mark, when it has one) that is not hidden.
void ReadingsChoice::readKind()
{
    // Both texts are emptied first, so a code without a matching kind leaves them empty. A
    // remembered kind that does not belong to this window's sales type therefore keeps its code
    // but is refused by okEntered().
    kindDescription_.clear();
    documentName_.clear();
    if (c_.kind == 0)
        return;
    const QString salesType = codelists::kindPickerSalesType(context_);
    const QString mark = codelists::kindPickerMark(context_);
    FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    // The scan below moves the file's shared record buffer; it is saved here and put back at the
    // end so that other users of the file find their record unchanged.
    const FileAccess::SavedBuffer before = kinds.saveBuffer();
    if (kinds.setToStart(u"SFVRPROM:PRIMARYKEY") == Status::Ok) {
        while (kinds.next(Report::Quiet) == Status::Ok) {
            const platform::data::Record& r = kinds.record();
            // The code alone does not decide: sales type and, if the window has one, the mark must
            // match too, and hidden kinds are passed over. The first match in primary-key order
            // wins.
            if (r.integer(u"VRSTAPROMETA") == c_.kind && r.text(u"VRSTAPRODAJE").trimmed() == salesType &&
                (mark.isEmpty() || r.text(u"OZNAKADOKUMENTA").trimmed() == mark) && r.integer(u"NEPOKAZI") == 0) {
                kindDescription_ = platform::clipped(r.text(u"OPISPROMETA"));
                documentName_ = platform::clipped(r.text(u"NAZIVDOKUMENTA"));
                break;
            }
        }
    }
    kinds.restoreBuffer(before);
}

void ReadingsChoice::pickKind(Continuation done)
{
    // The continuation is answered even when nothing can be picked; the window relies on that to
    // reset its picking_ flag.
    if (!open_) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // open_ is tested again in the continuation because the files may have been closed while the
    // picker was up. On completion the chosen kind is read from the SFVRPROM record, and both
    // texts are taken with it, so no readKind() scan is needed.
    kindPicker(context_, Request::Select, [this, done = std::move(done)](Response r) {
        if (open_ && r == Response::Completed) {
            const platform::data::Record& kind = context_.data().file(u"SFVRPROM")->record();
            c_.kind = static_cast<std::uint16_t>(kind.integer(u"VRSTAPROMETA"));
            kindDescription_ = platform::clipped(kind.text(u"OPISPROMETA"));
            documentName_ = platform::clipped(kind.text(u"NAZIVDOKUMENTA"));
            remember();
        }
        if (done)
            done(r);
    });
}

void ReadingsChoice::pickVat(Continuation done)
{
    if (!open_) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The picker starts at the code, or at the next one when there is none.
    FileAccess& vat = *context_.data().file(u"SFDDV");
    // Tries the exact code first. With rates 1, 2 and 5 and code 3 the fetch fails, and
    // positioning on 3 followed by next() gives 5. With code 9 there is no next record, and the
    // picker starts from a cleared one.
    vat.record().clear();
    vat.record().setInteger(u"SIFRADDV", c_.vat);
    if (vat.fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet) != Status::Ok) {
        // The key is filled again after the failed fetch, so that positioning starts from the
        // wanted code alone.
        vat.record().clear();
        vat.record().setInteger(u"SIFRADDV", c_.vat);
        if (vat.setPosition(u"SFDDV:SIFRADDVKLJUC") != Status::Ok || vat.next(Report::Quiet) != Status::Ok)
            vat.record().clear();
    }
    // Only a completed pick changes the code; after a cancel the old one stays, even though the
    // record buffer was moved above.
    vatPicker(context_, Request::Select, [this, done = std::move(done)](Response r) {
        if (open_ && r == Response::Completed) {
            c_.vat = static_cast<std::uint16_t>(context_.data().file(u"SFDDV")->record().integer(u"SIFRADDV"));
            remember();
        }
        if (done)
            done(r);
    });
}

// Checks the kind before the warehouse and reports the first one missing, so the window knows
// where to send the user. Each refusal is counted in beeps_ and sounded through `beep` when that
// is set, otherwise through the application's beep.
ReadingsChoice::Refused ReadingsChoice::okEntered()
{
    const auto refuse = [this] {
        ++beeps_;
        if (beep)
            beep();
        else
            QApplication::beep();
    };
    // The description is tested, not the code: a code other than 0 whose kind was not found is
    // refused as well.
    if (kindDescription_.isEmpty()) {
        refuse();
        return Refused::Kind;
    }
    if (warehouseName().isEmpty()) {
        refuse();
        return Refused::Warehouse;
    }
    return Refused::None;
}

}  // namespace exchange

// --- the window ---------------------------------------------------------------------------

#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/choicewindow.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogframe.h"
#include "shell/datepicker.h"

namespace exchange {

namespace {

// The window over a ReadingsChoice. Fields keep no values of their own: an edit goes into choice_
// when editing finishes, and showValues() writes the fields from there. Opening the window, or
// entering the kind description, starts the kind picker.
class ReadingsChoiceWindow : public ChoiceWindow {
public:
    explicit ReadingsChoiceWindow(WindowContext& context) : ChoiceWindow(context), choice_(context)
    {
        // Must come before showValues() at the end of the constructor, which reads the names from
        // the opened files. On failure the constructor still runs to its end, and opened() tells
        // the factory to discard the window.
        opened_ = choice_.open();
        setWindowTitle(ReadingsChoice::kTitle);
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        const auto shown = [this](int width, const QString& tip = {}) {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);  // the focus passes it by
            e->setToolTip(tip);
            // Room for two characters more than the width, plus 12 pixels: width 3 with an average
            // character of 7 pixels gives 5 * 7 + 12 = 47.
            e->setMaximumWidth((width + 2) * e->fontMetrics().averageCharWidth() + 12);
            return e;
        };
        const auto entry = [this](int width, const QString& tip = {}) {
            auto* e = new QLineEdit(this);
            e->setMaxLength(width);
            e->setToolTip(tip);
            e->setMaximumWidth((width + 2) * e->fontMetrics().averageCharWidth() + 12);
            return e;
        };
        const auto button = [this](const QString& tip = LookupField::kButtonTip) {
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setToolTip(tip);
            // A click leaves the focus in the field being edited, so that field's editingFinished
            // does not fire because of the click.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            return b;
        };
        // After a lookup the records are re-read first and shown second; the other way round, the
        // fields would show the old names.
        lookups_ = new LookupEntries(*this, [this] {
            choice_.looked();
            showValues();
        });
        lookups_->setEnter([this] { focusNextChild(); });

        // The kind: its description opens the picker when it gets the focus.
        kindDescription_ = new QLineEdit(this);
        kindDescription_->setReadOnly(true);
        kindDescription_->setObjectName(QStringLiteral("SFVRPROM:OPISPROMETA"));
        kindDescription_->installEventFilter(this);
        kindCode_ = shown(2, QStringLiteral("Vrsta prometa - transakcije v trgovini"));
        kindCode_->setObjectName(QStringLiteral("kind"));
        auto* kindButton = button();
        connect(kindButton, &QPushButton::clicked, this, [this] { pickKind(); });

        warehouseName_ = lookups_->addName(QStringLiteral("SFENOTE:NAZIV"),
                                           [this]() -> LookupField& { return choice_.warehouseLookup(); });
        warehouseCode_ = shown(3, QStringLiteral("Šifra skladišča, v katerem so izdelki"));
        warehouseCode_->setObjectName(QStringLiteral("warehouse"));
        auto* warehouseButton = lookups_->addButton(warehouseName_);
        documentName_ = shown(30);
        documentName_->setObjectName(QStringLiteral("SFVRPROM:NAZIVDOKUMENTA"));
        type_ = shown(20);
        type_->setObjectName(QStringLiteral("type"));

        date_ = entry(10);
        date_->setObjectName(QStringLiteral("date"));
        auto* calendar = button(QStringLiteral("Koledar"));
        // F6 opens the pop-up on the date, the button the month calendar at it; a date
        // chosen is taken as typed.
        platform::ui::DateField::attach(*date_, platform::Picture::parse(u"@D06."), calendar)
            ->setButtonCalendar([](QWidget* caller, platform::DayNumber day,
                                   std::function<void(platform::DayNumber)> done) {
                shell::openIzbiraDatuma(caller, day, std::move(done));
            });
        connect(date_, &QLineEdit::editingFinished, this, [this] {
            // Takes day and month with one digit: 5.3.2024 is accepted and shown back as
            // 05.03.2024. Text that is not a valid date becomes kNoDate, and the redraw empties
            // the field.
            const QDate d = QDate::fromString(date_->text().trimmed(), QStringLiteral("d.M.yyyy"));
            choice_.setDate(d.isValid() ? platform::dayFromQDate(d) : platform::kNoDate);
            showValues();
        });
        number_ = entry(10, QStringLiteral("Številka dokumenta - nabave, račun"));
        number_->setObjectName(QStringLiteral("number"));
        // The upper limit is the largest value of the signed 32-bit number it is stored in.
        number_->setValidator(new QIntValidator(0, 2147483647, number_));
        connect(number_, &QLineEdit::editingFinished, this, [this] { choice_.setNumber(number_->text().toInt()); });

        salespersonName_ = lookups_->addName(QStringLiteral("SFPRODAJ:IME"),
                                             [this]() -> LookupField& { return choice_.salespersonLookup(); });
        salespersonCode_ = entry(5, QStringLiteral("Šifra prodajalca"));
        salespersonCode_->setObjectName(QStringLiteral("salesperson"));
        // The limit keeps the cast to a 16-bit code below from cutting off digits: 65536 would
        // become 0, which means no salesperson.
        salespersonCode_->setValidator(new QIntValidator(0, 65535, salespersonCode_));
        connect(salespersonCode_, &QLineEdit::editingFinished, this, [this] {
            choice_.setSalesperson(static_cast<std::uint16_t>(salespersonCode_->text().toUInt()));
            showValues();
        });
        auto* salespersonButton = lookups_->addButton(salespersonName_);

        partnerName_ = lookups_->addName(QStringLiteral("SFPARTN:NAZIV"),
                                         [this]() -> LookupField& { return choice_.partnerLookup(); });
        partnerCode_ = entry(10, QStringLiteral("Šifra poslovnega partnerja"));
        partnerCode_->setObjectName(QStringLiteral("partner"));
        partnerCode_->setValidator(new QIntValidator(0, 2147483647, partnerCode_));
        connect(partnerCode_, &QLineEdit::editingFinished, this, [this] {
            choice_.setPartner(partnerCode_->text().toUInt());
            showValues();
        });
        auto* partnerButton = lookups_->addButton(partnerName_);

        vat_ = entry(5);
        vat_->setObjectName(QStringLiteral("vat"));
        vat_->setValidator(new QIntValidator(0, 65535, vat_));
        connect(vat_, &QLineEdit::editingFinished, this,
                [this] { choice_.setVat(static_cast<std::uint16_t>(vat_->text().toUInt())); });
        vatButton_ = button(QStringLiteral("Select ") + vat_->toolTip());
        // The one "..." button that Tab reaches. A mouse click still does not give it the focus.
        vatButton_->setFocusPolicy(Qt::TabFocus);
        connect(vatButton_, &QPushButton::clicked, this, [this] {
            // A click on this button does not end the editing of the code field, so the typed code
            // is stored here; otherwise the picker would start at the previous one.
            choice_.setVat(static_cast<std::uint16_t>(vat_->text().toUInt()));
            QPointer<ReadingsChoiceWindow> self(this);
            // The guarded pointer covers a window destroyed while the picker was open. After a
            // choice the focus moves on to the discount, after a cancel it goes back to the
            // button.
            choice_.pickVat([self](Response r) {
                if (!self)
                    return;
                self->showValues();
                (r == Response::Completed ? self->discount_ : static_cast<QWidget*>(self->vatButton_))->setFocus();
            });
        });
        discount_ = entry(8);
        discount_->setObjectName(QStringLiteral("discount"));
        connect(discount_, &QLineEdit::editingFinished, this, [this] {
            // Accepts the form the field itself shows, with a percent sign and a decimal comma:
            // "12,5%" reaches the parser as "12.5". Text that cannot be parsed sets the default
            // Decimal.
            QString text = discount_->text().trimmed().remove(u'%').replace(u',', u'.');
            choice_.setDiscount(platform::Decimal::parse(text.toStdString()).value_or(platform::Decimal()));
            showValues();
        });

        int row = 0;
        // Adds one row: the prompt in column 0 and the widgets in the columns after it. `row` is
        // captured by reference, so the order of the calls below is the order on screen.
        const auto line = [&](const char* prompt, std::initializer_list<QWidget*> widgets) {
            grid->addWidget(new QLabel(QString::fromUtf8(prompt), this), row, 0);
            int col = 1;
            for (QWidget* w : widgets)
                grid->addWidget(w, row, col++);
            ++row;
        };
        line("Vrsta prometa:", {kindDescription_, kindCode_, kindButton});
        line("Skladišče:", {warehouseName_, warehouseCode_, warehouseButton});
        line("Naziv dokumenta:", {documentName_});
        line("Tip skladišča:", {type_});
        line("Datum dokumenta:", {date_, calendar});
        line("Številka dokumenta:", {number_});
        line("Prodajalec:", {salespersonName_, salespersonCode_, salespersonButton});
        line("Poslovni partner:", {partnerName_, partnerCode_, partnerButton});
        line("Šifra DDV:", {vat_, vatButton_});
        line("Popusti - rabati:", {discount_});
        discount_->setToolTip(QStringLiteral("Popusti in / ali  rabati"));
        layout->addLayout(grid);
        const ConfirmButtons buttons =
            addConfirmButtons(*this, *layout, QStringLiteral("V redu"), QStringLiteral("Prekliči - izhod"));
        ok_ = buttons.confirm;
        layout->addStretch(1);
        // The tab order is set explicitly, pair by pair. Fields and buttons with no focus policy
        // are left out; a new field that takes the focus has to be added here.
        QWidget* const order[] = {
            kindDescription_, warehouseName_, date_, number_,    salespersonName_, salespersonCode_,
            partnerName_,     partnerCode_,   vat_,  vatButton_, discount_,        ok_,
            buttons.cancel};
        for (std::size_t i = 1; i < std::size(order); ++i)
            setTabOrder(order[i - 1], order[i]);
        // The filter lets the check run when OK gets the focus, not only when it is clicked, so a
        // missing kind or warehouse is reported on arrival.
        ok_->installEventFilter(this);
        connect(ok_, &QPushButton::clicked, this, [this] { (void)checkOk(); });
        connect(buttons.cancel, &QPushButton::clicked, this, [this] { platform::ui::closeWindowOrChild(*this); });
        showValues();
    }

    bool opened() const { return opened_; }

protected:
    // Releases the files as the window closes, without waiting for the object's destruction.
    void closing() override { choice_.close(); }

    void showEvent(QShowEvent* event) override
    {
        ChoiceWindow::showEvent(event);
        // Later show events, such as after minimising, must not start the kind picker again.
        if (shown_)
            return;
        shown_ = true;
        // The window opens on the kind description, which opens the picker: also when it
        // got the focus with the window's activation, or gets it only when the window
        // becomes active.
        opening_ = true;
        // Runs once the show has been handled. If the field already has the focus and no focus
        // event was seen, none will follow, so the picker is started directly. Otherwise setting
        // the focus leads to eventFilter, at once or when the window becomes active. The field as
        // context drops the call if it is destroyed first.
        QTimer::singleShot(0, kindDescription_, [this] {
            if (kindDescription_->hasFocus() && opening_) {
                opening_ = false;
                pickKind();
            } else {
                kindDescription_->setFocus(Qt::TabFocusReason);
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Arrivals by the user (Tab, a click, a shortcut) and the opening, not the focus
            // coming back to the window when a picker or message box closes.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Read before opening_ is cleared below, so exactly one focus arrival counts as the
            // opening, whatever its reason.
            const bool opening = opening_ && watched == kindDescription_;
            if (watched == kindDescription_)
                opening_ = false;
            const bool arrived = opening || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                 reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
            // Both reactions are queued, so the picker or a focus change starts after the current
            // focus event has been dealt with, not inside it. The reason for the focus matters
            // only for the description; OK is checked on every arrival.
            if (watched == kindDescription_ && arrived && !picking_)
                QMetaObject::invokeMethod(
                    this, [this] { pickKind(); }, Qt::QueuedConnection);
            else if (watched == ok_)
                QMetaObject::invokeMethod(
                    this, [this] { (void)checkOk(); }, Qt::QueuedConnection);
        }
        // The event is only observed and goes on to the base class, so normal focus handling still
        // takes place.
        return ChoiceWindow::eventFilter(watched, event);
    }

private:
    // After the picker, either way, the focus goes on to the kind code, which (as its
    // button) passes it on to the warehouse name; never back into the description, which
    // would open the picker again.
    void pickKind()
    {
        if (picking_)
            return;
        // Set before the call because the continuation can run at once, for instance when the
        // choice is not open; set afterwards, the flag would stay true and block later picks.
        picking_ = true;
        QPointer<ReadingsChoiceWindow> self(this);
        choice_.pickKind([self](Response) {
            if (!self)
                return;
            self->picking_ = false;
            self->showValues();
            self->warehouseName_->setFocus();
        });
    }

    bool checkOk()
    {
        // A missing kind opens its picker again, while a missing warehouse only moves the focus to
        // its name.
        switch (choice_.okEntered()) {
        case ReadingsChoice::Refused::Kind: pickKind(); return false;
        case ReadingsChoice::Refused::Warehouse: warehouseName_->setFocus(); return false;
        default: return true;
        }
    }

    // Writes every field from the model, so changes made by lookups and pickers appear too.
    // setText does not emit editingFinished, so this does not call the setters again.
    void showValues()
    {
        const ReadingsChoices& c = choice_.choices();
        // Code 0 stands for nothing chosen and is shown as an empty field. The parameter is
        // generic because the codes have different integer types.
        const auto number = [](auto v) { return v == 0 ? QString() : QString::number(v); };
        kindDescription_->setText(choice_.kindDescription());
        kindCode_->setText(number(c.kind));
        warehouseName_->setText(choice_.warehouseName());
        warehouseCode_->setText(number(c.warehouse));
        documentName_->setText(choice_.documentName());
        type_->setText(choice_.warehouseType());
        date_->setText(c.date == platform::kNoDate
                           ? QString()
                           : platform::qdateFromDay(c.date).toString(QStringLiteral("dd.MM.yyyy")));
        number_->setText(number(c.number));
        salespersonName_->setText(choice_.salespersonName());
        salespersonCode_->setText(number(c.salesperson));
        partnerName_->setText(choice_.partnerName());
        partnerCode_->setText(number(c.partner));
        vat_->setText(number(c.vat));
        discount_->setText(QString::fromStdString(c.discount.toString(2, ',')) + QStringLiteral(" %"));
    }

    ReadingsChoice choice_;
    LookupEntries* lookups_ = nullptr;
    QLineEdit* kindDescription_ = nullptr;
    QLineEdit* kindCode_ = nullptr;
    QLineEdit* warehouseName_ = nullptr;
    QLineEdit* warehouseCode_ = nullptr;
    QLineEdit* documentName_ = nullptr;
    QLineEdit* type_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* salespersonName_ = nullptr;
    QLineEdit* salespersonCode_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    QLineEdit* partnerCode_ = nullptr;
    QLineEdit* vat_ = nullptr;
    QPushButton* vatButton_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QPushButton* ok_ = nullptr;
    // True from the start of the kind picker until its continuation, so that a second focus
    // arrival or click does not open another one.
    bool picking_ = false;
    bool opened_ = false;
    bool shown_ = false;
    bool opening_ = false;  // shown, the kind description not focused yet
};

}  // namespace

// Passes ownership of the opened window to the caller. When the files could not be opened, the
// unique_ptr destroys the window and nullptr is returned.
QWidget* startIzborVrsPromSklCitalec(WindowContext& context)
{
    auto window = std::make_unique<ReadingsChoiceWindow>(context);
    return window->opened() ? window.release() : nullptr;
}

}  // namespace exchange
