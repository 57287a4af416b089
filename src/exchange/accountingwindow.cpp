/*
 * Shows the option window for the accounting transfer and carries out the runs started from it.
 * The start procedure writes the opening choices into the context's values, and the host built
 * next shows an option window made from the declaration. A press is checked for its year and
 * remembered, then its choices are read back from the context and handed by value to the shell,
 * which builds a run window whose pass calls the export. The remembered choices are the one piece
 * of state shared between openings, and they are guarded by a mutex. The values must be in the
 * context before the host is built, because the kind's description is looked up while the entry is
 * being made.
 */
#include "exchange/accountingwindow.h"

#include <mutex>
#include <optional>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/transactionkinds.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowconventions.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace exchange {

using namespace platform::report;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// Object name of the description label, by which code that holds just the window can find it with
// findChild.
const char* const kDescriptionObject = "opisPrometa";

// The window's last choices, for its next opening: the window's own, never a global
// another window changes.
struct LastChoices {
    std::mutex mutex;
    // Empty until a press is accepted, and again after forgetAccountingChoices(); openingChoices()
    // then falls back on the kind in the context's values.
    std::optional<AccountingChoices> choices;
};

LastChoices& lastChoices()
{
    // A function-local static is built at the first call and its construction is thread-safe, so
    // callers need no set-up order.
    static LastChoices last;
    return last;
}

void remember(const AccountingChoices& choices)
{
    LastChoices& last = lastChoices();
    std::lock_guard lock(last.mutex);
    // Replaces the whole set, year included; openingChoices() later overwrites that year with the
    // current one.
    last.choices = choices;
}

// The place of a window shown in an MDI child: the child's.
QWidget& shownIn(QWidget& content)
{
    // The class is tested by its name at run time, and content without a parent counts as its own
    // window.
    QWidget* frame = content.parentWidget();
    return frame && frame->inherits("QMdiSubWindow") ? *frame : content;
}

// The content of an MDI child that keeps the child's place under `section`.
class PlacedContent : public QWidget {
public:
    PlacedContent(WindowContext& context, QString section) : context_(context), section_(std::move(section))
    {
        // A window already set in the context is kept. Otherwise the content enters itself here,
        // before the derived constructors run, so the messages raised from the option window have
        // a window to name.
        if (!context_.window)
            context_.window = this;
        platform::ui::declareOwnPlace(*this);
        // Once the frame has put the content into its child.
        QTimer::singleShot(0, this, [this] {
            // This runs from the event loop, because in the constructor the content has no parent
            // yet and shownIn() would give the content instead of its child. With `this` as the
            // timer's context, the call is dropped if the content is destroyed first.
            if (context_.settings)
                platform::ui::restoreWindowPlacement(shownIn(*this), *context_.settings, section_,
                                                     platform::ui::Sizing::Fixed);
            placedNow_ = true;
        });
    }

    // Closes the MDI child (or the content shown alone) once the present event is done.
    void closeLater()
    {
        // The frame is looked up now and the timer is tied to it, so nothing is closed if it goes
        // away earlier. The delay matters because callers are inside a signal of a widget that the
        // close may destroy.
        QWidget* w = &shownIn(*this);
        QTimer::singleShot(0, w, [w] { w->close(); });
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        // Until the restore above has run, the geometry is not the user's, and storing it would
        // overwrite the place kept from the last time.
        if (placedNow_ && context_.settings)
            platform::ui::storeWindowPlacement(shownIn(*this), *context_.settings, section_,
                                               platform::ui::Sizing::Fixed);
        // Nothing sets the flag again, so one content stores its place at its first hide after the
        // restore.
        placedNow_ = false;
        QWidget::hideEvent(event);
    }

    WindowContext& context_;

private:
    QString section_;
    bool placedNow_ = false;
};

// The kind entry's lookup: the button that opens BrowseSFVRPROM and the description.
class KindLookup {
public:
    // There is no KindLookup object: the handlers carry their pointers as captures, and the state
    // lives in two dynamic properties, "picking" on the window and "accepted" on the entry.
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row)
    {
        entry->setStatusTip(entry->toolTip());
        auto* button = new QToolButton;
        button->setArrowType(Qt::DownArrow);
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        button->setStatusTip(button->toolTip());
        auto* description = new QLabel;
        description->setObjectName(QString::fromLatin1(kDescriptionObject));
        description->setMinimumWidth(30 * description->fontMetrics().averageCharWidth());
        row->addWidget(button);
        row->addWidget(description, 1);
        const auto kind = [&window] {
            return std::uint16_t(window.values().value(accountingkey::VrstaPrometa).toLongLong());
        };
        description->setText(kindDescription(window.context().data(), kind()));
        // "accepted" holds the kind last dealt with. Since editingFinished also comes when the
        // focus merely leaves the field, an entry opened with 5 and tabbed through compares 5 with
        // 5 and reads no file.
        entry->setProperty("accepted", qlonglong(kind()));
        QPointer<OptionWindow> self(&window);

        QObject::connect(entry, &QLineEdit::editingFinished, &window, [=] {
            // Opening the picker can itself take the focus from the entry and emit editingFinished
            // again; "picking" keeps that from starting a second lookup.
            if (!self || self->property("picking").toBool())
                return;
            const std::uint16_t now = kind();
            if (entry->property("accepted").toLongLong() == now)
                return;  // not changed
            // Stored before the lookup, so an unknown number opens the picker once. If 77 is not
            // in the file and the picker is cancelled, leaving the field again with 77 counts as
            // unchanged.
            entry->setProperty("accepted", qlonglong(now));
            if (now == 0) {
                description->clear();
                return;
            }
            const QString found = kindDescription(self->context().data(), now);
            if (!found.isEmpty()) {
                description->setText(found);
                return;
            }
            // The label still shows the description of the earlier kind, which does not belong to
            // the number now in the entry, so a cancel clears it.
            pick(*self, entry, description, entry, Cancelled::ClearsDescription);
        });
        // Here the entry has not been changed by opening the picker, so a cancel leaves the
        // description as it was.
        QObject::connect(button, &QToolButton::clicked, &window,
                         [=] { pick(*self, entry, description, button, Cancelled::KeepsDescription); });
    }

private:
    enum class Cancelled : std::uint8_t { ClearsDescription, KeepsDescription };

    // The picker; a pick into the entry and the focus on to the next field, a cancel back
    // to `back`.
    static void pick(OptionWindow& window, QLineEdit* entry, QLabel* description, QWidget* back, Cancelled cancelled)
    {
        if (window.property("picking").toBool())
            return;
        // Set before the picker opens and cleared first thing in its answer, ahead of the branch
        // for a cancel, so that a cancelled pick does not block the next one.
        window.setProperty("picking", true);
        WindowContext& context = window.context();
        QPointer<OptionWindow> self(&window);
        codelists::BrowseSFVRPROM(context, Request::Select, [=, &context](Response r) {
            // The entry, the label and the context are captured without ownership, so none of them
            // may be touched once the window is gone.
            if (!self)
                return;
            self->setProperty("picking", false);
            if (r != Response::Completed) {
                if (cancelled == Cancelled::ClearsDescription)
                    description->clear();
                back->setFocus();
                return;
            }
            // The picker worked with this same context, so the answer in it is set to Cancelled
            // and a completed pick does not stay behind as a completed response.
            context.odzivOkna = Response::Cancelled;
            const platform::data::Record& chosen = context.data().file(u"SFVRPROM")->record();
            const auto kind = std::uint16_t(chosen.integer(u"VRSTAPROMETA"));
            self->setValue(accountingkey::VrstaPrometa, kind);
            // A picked kind counts as dealt with, so leaving the entry afterwards does not look it
            // up again.
            entry->setProperty("accepted", qlonglong(kind));
            description->setText(platform::clipped(chosen.text(u"OPISPROMETA")));
            if (QWidget* next = self->entry(accountingkey::OdStevilke))
                next->setFocus();
        });
    }
};

// The option window of the transfer in its MDI child.
class TransferHost : public PlacedContent {
public:
    explicit TransferHost(WindowContext& context) : PlacedContent(context, kOknoPrenosBorvekDkDvv)
    {
        setWindowTitle(oknoPrenosBorvekDkDvvOptions().title);
        auto* layout = new QVBoxLayout(this);
        auto* options = new OptionWindow(context, oknoPrenosBorvekDkDvvOptions(), this);
        // The option window is a dialog; without its window flags it is laid out inside the host
        // instead of standing as a window of its own.
        options->setWindowFlags(Qt::Widget);
        layout->addWidget(options, 0, Qt::AlignTop | Qt::AlignLeft);
        // The second start brings its own action, so it is excluded here, and an end without a
        // start goes straight to closing the child.
        QObject::connect(options, &QDialog::finished, this, [this, options] {
            // "Prenos v DDV" closed the window: its run starts now, with the choices
            // of the press.
            if (options->hasStarted() && !options->closedBySecondStart() && options->declaration().instead)
                options->declaration().instead(context_);
            closeLater();
        });
    }
};

// A run's window: the progress of its pass.
class ExportWindow : public PlacedContent {
public:
    ExportWindow(WindowContext& context, AccountingFile file, const AccountingChoices& choices, DayNumber today)
        : PlacedContent(context, file == AccountingFile::VatBook ? kProcesPrenosDdvBorvek : kProcesPrenosDkBorvek)
    {
        const ProgressTexts texts = ProgressTexts::process({});
        setWindowTitle(texts.title);
        QPointer<QWidget> window(this);
        // The file, choices and day are captured by value, so the run keeps what it was started
        // with even if the option window changes or closes meanwhile.
        pass_ = new PassController(
            context.data(), file == AccountingFile::VatBook ? kProcesPrenosDdvBorvek : kProcesPrenosDkBorvek, texts,
            [file, choices, today, window](PassControl& control) {
                ExportRequest request;
                request.file = file;
                request.choices = choices;
                request.today = today;
                request.window = window.data();
                // Both callbacks refer to `control`, which is sound because the request is used up
                // within this call.
                request.cancelled = [&control] { return control.cancelled(); };
                request.progress = [&control](qint64 done, qint64 total) { control.progress(done, total); };
                // Just the cancelled and failed ends are told apart; any other end of the export
                // counts as completed.
                switch (exportToAccounting(control.data(), request).end) {
                case ExportEnd::Cancelled: return PassOutcome::Cancelled;
                case ExportEnd::Failed: return PassOutcome::Failed;
                default: return PassOutcome::Completed;
                }
            },
            context.values, this, this);
        pass_->setReads(PassReads::OneState);
        pass_->setOpens({QStringLiteral("DOKUMENT"), QStringLiteral("DOKPROME"), QStringLiteral("SFPARTN")});
        auto* layout = new QVBoxLayout(this);
        auto* progress = new ProgressDialog(*pass_, this);
        progress->setWindowFlags(Qt::Widget);
        layout->addWidget(progress);
        // Queued, so the close is asked for after the controller has returned from its signal;
        // closeEvent() lets it through only when isRunning() is false.
        QObject::connect(
            pass_, &PassController::finished, this, [this] { closeLater(); }, Qt::QueuedConnection);
        // Started last, so the files to open, the progress display and the finished connection are
        // in place before the pass can report anything.
        pass_->start();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Closing the window stops the run; the window goes once it has ended.
        if (pass_->isRunning()) {
            // The first close only asks the run to stop and is refused; the pass's finished signal
            // then closes the window through closeLater().
            pass_->cancel();
            event->ignore();
            return;
        }
        PlacedContent::closeEvent(event);
    }

private:
    PassController* pass_ = nullptr;
};

}  // namespace

AccountingChoices choicesOf(const QVariantMap& values)
{
    // A key that is absent gives an invalid QVariant, which converts to 0, so missing values
    // become 0 and not an error.
    return {.kind = std::uint16_t(values.value(accountingkey::VrstaPrometa).toLongLong()),
            .first = std::int32_t(values.value(accountingkey::OdStevilke).toLongLong()),
            .last = std::int32_t(values.value(accountingkey::DoStevilke).toLongLong()),
            .year = std::int32_t(values.value(accountingkey::Leto).toLongLong())};
}

AccountingChoices openingChoices(const QVariantMap& values, int currentYear)
{
    AccountingChoices c;
    {
        LastChoices& last = lastChoices();
        std::lock_guard lock(last.mutex);
        if (last.choices)
            c = *last.choices;
        else
            c.kind = std::uint16_t(values.value(accountingkey::VrstaPrometa).toLongLong());
    }
    // With 5, 100 to 200 and 2023 remembered and a current year of 2024, the window opens with 5,
    // 100 to 200 and 2024.
    c.year = currentYear;
    return c;
}

void forgetAccountingChoices()
{
    LastChoices& last = lastChoices();
    std::lock_guard lock(last.mutex);
    last.choices.reset();
}

QString kindDescription(platform::data::DataContext& data, std::uint16_t kind)
{
    if (kind == 0)
        return {};
    // A reader of its own: the window's SFVRPROM buffer stays as the picker left it.
    platform::data::DataContext reader(data.environment());
    FileAccess& kinds = *reader.file(u"SFVRPROM");
    // A file that cannot be opened gives the same empty text as an unknown kind, so the entry's
    // handler opens the picker in both cases.
    if (kinds.open(Report::Quiet) != Status::Ok)
        return {};
    QString found;
    // Reads row by row in key order until the number matches; the end of the file or a read error
    // ends the loop with the text still empty.
    if (kinds.setToStart(u"SFVRPROM:PRIMARYKEY") == Status::Ok) {
        while (kinds.next(Report::Quiet) == Status::Ok) {
            if (kinds.record().integer(u"VRSTAPROMETA") == kind) {
                found = platform::clipped(kinds.record().text(u"OPISPROMETA"));
                break;
            }
        }
    }
    (void)kinds.close(Report::Quiet);  // read only
    return found;
}

OptionWindowDeclaration oknoPrenosBorvekDkDvvOptions()
{
    const QString kindTip = QStringLiteral("Vrsta prometa - transakcije v trgovini");
    OptionField kind =
        numberField(accountingkey::VrstaPrometa, QStringLiteral("Vrsta prometa:"), QStringLiteral("@n2"), kindTip);
    kind.beside = [](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        KindLookup::attach(window, entry, row);
    };
    OptionField year = numberField(accountingkey::Leto, QStringLiteral("Letnica dokumenta:"), QStringLiteral("@n04"));
    const auto startRun = [](AccountingFile file) {
        return [file](WindowContext& context) {
            // Read when the start is carried out, not when the declaration is built, so the run
            // gets what the entries hold at that time.
            const AccountingChoices choices = choicesOf(context.values);
            if (!startAccountingExport(file, choices))
                platform::showMessage(QStringLiteral(" NAPAKA"), QStringLiteral(" Prenosa ni mogoče začeti."),
                                      platform::MessageIcon::Warning, {QStringLiteral("OK")}, 1, context.window);
        };
    };
    // The window does not keep its own place because the PlacedContent around it stores that of
    // the MDI child. The first start is carried out by the host after closing, the second while
    // the window stays open.
    return {
        .procedure = kOknoPrenosBorvekDkDvv,
        .title = QStringLiteral(" PRENOS V DK IN DDV ZA BORVEK d.o.o."),
        .fields = {std::move(kind),
                   numberField(accountingkey::OdStevilke, QStringLiteral("Od številke dokumenta:"),
                               QStringLiteral("@n_8"), QStringLiteral("Od številke dokumenta")),
                   numberField(accountingkey::DoStevilke, QStringLiteral("Do številke dokumenta:"),
                               QStringLiteral("@n_8"), QStringLiteral("Do številke dokumenta")),
                   std::move(year)},
        .startCaption = QStringLiteral("Prenos v DDV"),
        .startKey = {},
        .cancelCaption = QStringLiteral("Prekliči"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = OptionRun::AfterClosing,
        .keepsPlace = false,
        .instead = startRun(AccountingFile::VatBook),
        .secondStart = OptionStart{.caption = QStringLiteral("Prenos v DK"),
                                   .run = OptionRun::KeepsOpen,
                                   .instead = startRun(AccountingFile::Ledger)},
        .accepts =
            [](WindowContext& context) {
                const AccountingChoices choices = choicesOf(context.values);
                // An empty refusal means the year is accepted; a refused press returns before the
                // choices are remembered.
                if (const QString refusal = yearRefusal(choices); !refusal.isEmpty()) {
                    platform::showMessage(QStringLiteral(" OPOZORILO"), refusal, platform::MessageIcon::Warning,
                                          {QStringLiteral("OK")}, 1, context.window);
                    return false;
                }
                remember(choices);
                return true;
            },
    };
}

QWidget* startOknoPrenosBorvekDkDvv(WindowContext& context)
{
    // The kind the window's context got when it started, else the program's current one.
    if (!context.values.contains(accountingkey::VrstaPrometa))
        context.values.insert(accountingkey::VrstaPrometa, qlonglong{shell::globals().VrstaPrometa});
    // If today's day number has no civil date, the year is that of a default CivilDate.
    const AccountingChoices opening =
        openingChoices(context.values, platform::civilFromDay(platform::today()).value_or(platform::CivilDate{}).year);
    // Written back as qlonglong, the type choicesOf() converts to, so the fields and a later start
    // work from the same four values.
    context.values.insert(accountingkey::VrstaPrometa, qlonglong{opening.kind});
    context.values.insert(accountingkey::OdStevilke, qlonglong{opening.first});
    context.values.insert(accountingkey::DoStevilke, qlonglong{opening.last});
    context.values.insert(accountingkey::Leto, qlonglong{opening.year});
    return new TransferHost(context);
}

bool startAccountingExport(AccountingFile file, const AccountingChoices& choices)
{
    // The day is taken at the press and passed along, so a run whose window opens after midnight
    // still carries the day it was started.
    const DayNumber today = platform::today();
    return shell::startWindow(file == AccountingFile::VatBook ? kProcesPrenosDdvBorvek : kProcesPrenosDkBorvek, {},
                              [file, choices, today](WindowContext& context) -> QWidget* {
                                  return makeAccountingExportWindow(context, file, choices, today);
                              });
}

QWidget* makeAccountingExportWindow(WindowContext& context, AccountingFile file, const AccountingChoices& choices,
                                    DayNumber today)
{
    // Building the window starts the pass, so nothing further has to be called on it.
    return new ExportWindow(context, file, choices, today);
}

void installAccountingExport()
{
    shell::installEntryProcedure(kOknoPrenosBorvekDkDvv, startOknoPrenosBorvekDkDvv);
}

}  // namespace exchange
