/*
 * Gathers the options for rebuilding a warehouse's stock, checks them, and drives two passes one
 * after the other: the line check and then the reconstruction. The window's confirm refuses a
 * choice that cannot run; once it lets one through, the declaration's instead handler creates a
 * RebuildRun from the caller's values. The run starts the check pass, whose end starts the rebuild
 * pass, whose end brings the closing message. Each pass fills a result object held by shared
 * pointer and turns its outcome into a PassOutcome. The closing message reads the rebuild's
 * result, so it must come after that pass has ended.
 */
#include "stock/stockrebuildwindow.h"

#include <memory>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/filemessages.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "products/productreportfields.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace stock {

using platform::data::codeAndText;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::report::OptionField;
using platform::report::OptionOpening;
using platform::report::OptionWindow;
using platform::report::OptionWindowDeclaration;
using platform::report::PassControl;
using platform::report::PassOutcome;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::WindowContext;

namespace {

const QString kRebuildProcedure = QStringLiteral("RekonstrukcijaZalogIzPrometa");
const QString kCheckProcedure = QStringLiteral("ProcesPrometTest");
const QString kRebuildNoticeTitle = QStringLiteral(" OBVESTILO");

// A record's field found by a key, read aside; nothing when there is none.
std::optional<platform::data::Record> rebuildRecordOf(DataContext& data, const char16_t* file, const char16_t* key,
                                                      const char16_t* field, const platform::data::Value& value)
{
    // A file the context cannot give reads the same as a record that is not there, so callers see
    // one kind of "nothing".
    FileAccess* f = data.file(file);
    std::optional<platform::data::Record> found;
    if (!f)
        return found;
    // The record is cleared so that no value of an earlier one stays in the key's fields, and the
    // hit is copied out inside the callback, while the file still stands on it.
    products::readKeepingPlace(*f, [&] {
        f->record().clear();
        f->record().set(field, value);
        if (f->fetch(key, Report::Quiet) == Status::Ok)
            found = f->record();
    });
    return found;
}

// Looks a product up by its code without trailing blanks; a blank code finds nothing and reads no
// file. The code of the record found is compared once more, so one that the key matched but that
// differs, be it in letter case, counts as no product.
std::optional<platform::data::Record> productOf(DataContext& data, const QString& code)
{
    const QString wanted = platform::clipped(code);
    if (wanted.isEmpty())
        return std::nullopt;
    auto found = rebuildRecordOf(data, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN", wanted);
    if (found && platform::clipped(found->text(u"EAN")) != wanted)
        found.reset();
    return found;
}

// An unknown or blank code gives an empty text, which clears the label beside the entry instead of
// leaving the last product's name there.
QString shortNameOf(DataContext& data, const QString& code)
{
    const auto product = productOf(data, code);
    return product ? platform::clipped(product->text(u"KRATEKNAZIV")) : QString();
}

// The product's short name beside its code, looked up whenever the code is left.
OptionField productField()
{
    OptionField f = platform::report::textField(rebuildkey::Artikel, QStringLiteral("Izdelek (EAN):"), 16);
    f.beside = [](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("KRATEKNAZIV"));
        name->setMinimumWidth(20 * name->fontMetrics().averageCharWidth());
        row->addWidget(name, 1);
        // The lookup holds the window through a QPointer and does nothing once the window is gone.
        // The connection below also has the window as its context, so Qt drops it together with
        // the window.
        QPointer<OptionWindow> self(&window);
        auto show = [self, name] {
            if (self)
                name->setText(shortNameOf(self->context().data(), self->values().value(rebuildkey::Artikel).toString()));
        };
        // Called once by hand, because a code the window opens with causes no editingFinished and
        // its name would stay blank.
        show();
        QObject::connect(entry, &QLineEdit::editingFinished, &window, show);
    };
    return f;
}

// Warehouse 0 when the main warehouse has no record.
std::uint16_t mainWarehouse(DataContext& data)
{
    // Code 0 is settled without a read. A main warehouse that has no record also becomes 0, a
    // value confirm does not let through, so the user has to choose one.
    const std::uint16_t code = shell::globals().OSNOVNAENOTA;
    if (code == 0 || !rebuildRecordOf(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", std::int64_t{code}))
        return 0;
    return code;
}

// Runs on the values of the pass, not on the window's entries. The hooks hold the control by
// reference, which is enough because run returns before this function does. The result is stored
// whole before its outcome is translated, since finish reads more of it than the PassOutcome
// carries.
PassOutcome rebuildPass(PassControl& control, const std::shared_ptr<RebuildResult>& out)
{
    const RebuildOptions options = rebuildOptionsOf(control.values());
    RebuildHooks hooks;
    hooks.cancelled = [&control] { return control.cancelled(); };
    hooks.progress = [&control](const QString& name, std::int64_t done, std::int64_t total) {
        control.setUserText(QStringLiteral("Rekonstrukcija zalog iz prometa\n") + platform::clipped(name));
        control.progress(done, total);
    };
    *out = RekonstrukcijaZalogIzPrometa(control.data()).run(options, hooks);
    switch (out->outcome) {
    case RebuildOutcome::Completed: return PassOutcome::Completed;
    case RebuildOutcome::Cancelled: return PassOutcome::Cancelled;
    // Both endings count as a failed pass, and finish adds no message of its own for either.
    case RebuildOutcome::Failed:
    case RebuildOutcome::UnknownProduct: return PassOutcome::Failed;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new outcome is not handled.
    return PassOutcome::Failed;
}

// ProcesPrometTest over the chosen warehouse: the run's work table (TmpPrint) is emptied
// first, and then holds a row for every case the check met.
PassOutcome lineCheckPass(PassControl& control, const std::shared_ptr<LineCheckResult>& out)
{
    // The work table is reached through a context of its own, built on the run's work scope, so
    // the transaction further down is opened on that context and not on the one the check works
    // with.
    DataContext work(control.data().environment(), control.data().workScope());
    FileAccess* rows = work.file(u"TmpPrint");
    if (!rows || rows->open() != Status::Ok)
        return PassOutcome::Failed;
    // Rows of an earlier run would otherwise mix with the new cases. When emptying fails, the pass
    // ends before the check has touched a line; the error text is taken before the file is closed.
    if (rows->emptyFile() != Status::Ok) {
        platform::showMessage(
            QStringLiteral(" OPOZORILO"),
            QStringLiteral("Napaka pri brisanju delovne datoteke TMPPRINT|%1").arg(codeAndText(rows->lastError())),
            platform::MessageIcon::Warning);
        (void)rows->close(Report::Quiet);
        return PassOutcome::Failed;
    }
    LineCheckHooks hooks;
    hooks.cancelled = [&control] { return control.cancelled(); };
    hooks.progress = [&control](std::int64_t done, std::int64_t total) { control.progress(done, total); };
    *out = ProcesPrometTest(control.data()).run(products::codeOf(control.values().value(rebuildkey::Enota)), hooks);

    // The cases are written whatever the outcome of the check, so those met before a cancel or a
    // failure are kept too.
    bool written = true;
    {
        // The rows go in under one transaction. A failed insert leaves the block without a commit,
        // and the block ends the transaction before the table is closed.
        DataContext::Transaction transaction(work);
        for (const LineCheckCase& c : out->cases) {
            platform::data::Record& r = rows->record();
            // The same record serves for every row, so it is cleared to keep one case's texts out
            // of the next.
            r.clear();
            r.setText(u"SIFRA1", c.sifra1);
            r.setText(u"SIFRA2", c.sifra2);
            r.setText(u"SIFRA3", c.sifra3);
            r.setText(u"SIFRA4", c.sifra4);
            r.setText(u"SIFRA5", c.sifra5);
            r.setText(u"OPIS1", c.opis1);
            r.setText(u"OPIS2", c.opis2);
            r.setText(u"OPIS3", c.opis3);
            r.setText(u"OPIS4", c.opis4);
            if (rows->insert() != Status::Ok) {  // the layer says why it failed
                written = false;
                break;
            }
        }
        if (written && !transaction.commit() && transaction.ok()) {
            platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                            {rows->name(), transaction.error().errorText(), {}, {}});
            written = false;
        }
    }
    // The close stands first in the condition so that it also runs when writing failed. Either
    // failure makes the pass fail, even if the check itself completed.
    if (rows->close(Report::Quiet) != Status::Ok || !written)
        return PassOutcome::Failed;
    switch (out->outcome) {
    case LineCheckOutcome::Completed: return PassOutcome::Completed;
    case LineCheckOutcome::Cancelled: return PassOutcome::Cancelled;
    case LineCheckOutcome::Failed: return PassOutcome::Failed;
    }
    return PassOutcome::Failed;
}

}  // namespace

// A box counts as ticked at the value 1 alone, so a missing key means off, and a missing product
// gives the blank code that stands for every product. The own-consumption kind is no choice of the
// window: it comes from the program's globals at the moment of the call.
RebuildOptions rebuildOptionsOf(const QVariantMap& values)
{
    RebuildOptions o;
    o.enota = products::codeOf(values.value(rebuildkey::Enota));
    o.artikel = platform::clipped(values.value(rebuildkey::Artikel).toString());
    o.tudiStoritve = values.value(rebuildkey::TudiStoritev).toInt() == 1;
    o.tudiZakljuceneMesece = values.value(rebuildkey::TudiZakljMesec).toInt() == 1;
    o.vrstaPrometaLP = shell::globals().VRSTAPROMETALP;
    return o;
}

// --- the window ---------------------------------------------------------------------

OptionWindowDeclaration oknoRekonstrukcijaOptions(WindowContext& context)
{
    OptionField warehouse = products::codeListField(rebuildkey::Enota, QStringLiteral("Skladišče:"),
                                                    QStringLiteral("@n3"), {}, products::CodeList::warehouses(),
                                                    products::CodeEntry::ByCode);
    warehouse.opening = OptionOpening::Initial;
    // An opening value of 0 means there is no usable main warehouse, and confirm will send the
    // user back to this field.
    warehouse.initial = int(mainWarehouse(context.data()));
    OptionField services = platform::report::checkField(rebuildkey::TudiStoritev, QStringLiteral(" Tudi za storitev - izdelek"));
    services.opening = OptionOpening::Initial;
    OptionField closed = platform::report::checkField(rebuildkey::TudiZakljMesec, QStringLiteral(" Tudi za zaključene mesece"));
    closed.opening = OptionOpening::Initial;
    return {
        .procedure = kOknoRekonstrukcijaZalogIzdelka,
        .title = QStringLiteral(" REKONSTRUKCIJA "),
        .fields = {warehouse, productField(), services, closed},
        .text = QStringLiteral("REKONSTRUKCIJA ZALOG IZDELKA\nPRIPOROČLJIVO JE  ZAPRETI PROGRAME NA VSEH RAČUNALNIKIH"),
        .startCaption = QStringLiteral(" POTRDI"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral(" PREKLIČI"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = platform::report::OptionRun::AfterClosing,
        .instead =
            [](WindowContext& caller) {
                // Nothing here keeps the pointer: the run owns itself and goes away after its
                // closing message.
                auto* run = new RebuildRun(caller, caller.values);
                run->run();
            },
    };
}

OknoRekonstrukcijaZalogIzdelkaWindow::OknoRekonstrukcijaZalogIzdelkaWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoRekonstrukcijaOptions(context), parent)
{
    // Connections from the button's click to this window are dropped first; a handler left in
    // place would run beside confirm and could start the run without its checks.
    disconnect(startButton(), &QPushButton::clicked, this, nullptr);
    connect(startButton(), &QPushButton::clicked, this, &OknoRekonstrukcijaZalogIzdelkaWindow::confirm);
}

void OknoRekonstrukcijaZalogIzdelkaWindow::confirm()
{
    // Starting need not take the focus away from the entry being typed in, so its editingFinished
    // is sent by hand. What hangs on it, such as the lookup of the product's name, then runs
    // before the values are read.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    // The warehouse is checked before the product, so with both unusable the focus goes to the
    // warehouse and no message appears.
    if (products::codeOf(values().value(rebuildkey::Enota)) == 0) {
        entry(rebuildkey::Enota)->setFocus();
        return;
    }
    const QString code = platform::clipped(values().value(rebuildkey::Artikel).toString());
    // A blank code skips the lookup because it is a valid choice, every product.
    if (!code.isEmpty() && !productOf(context().data(), code)) {
        platform::showMessage(kRebuildNoticeTitle,
                              QStringLiteral("Izdelka s šifro %1 ni v šifrantu izdelkov !").arg(code),
                              platform::MessageIcon::Exclamation, {}, 1, this);
        entry(rebuildkey::Artikel)->setFocus();
        return;
    }
    start();
}

// The request plays no part; the continuation is handed on to the window that opens.
void OknoRekonstrukcijaZalogIzdelka(WindowContext& context, Request, Continuation done)
{
    platform::report::openOptionWindowOf<OknoRekonstrukcijaZalogIzdelkaWindow>(context, std::move(done));
}

// --- the run ----------------------------------------------------------------------------

RebuildRun::RebuildRun(WindowContext& caller, const QVariantMap& values)
    : WorkRun(caller, values, kCheckProcedure),
      check_(std::make_shared<LineCheckResult>()),
      result_(std::make_shared<RebuildResult>())
{
    platform::report::ProgressTexts texts =
        platform::report::ProgressTexts::process(QStringLiteral("Rekonstrukcija zalog iz prometa"));
    texts.cancelCaption = QStringLiteral("Cancel");
    // The pass captures the shared pointer and not the run, so the result it writes to stays alive
    // even if the run object is gone by then.
    setPass({.procedure = kRebuildProcedure, .progress = texts, .run = [result = result_](PassControl& control) {
                 return rebuildPass(control, result);
             }});
}

void RebuildRun::run()
{
    platform::report::ProgressTexts texts =
        platform::report::ProgressTexts::process(QStringLiteral("Priprava podatkov za kontrolo prometa"));
    texts.cancelCaption = QStringLiteral("Cancel");
    // The run may be deleted while the check is still working; the callback then finds a null
    // pointer and starts nothing.
    QPointer<RebuildRun> self(this);
    // Whatever the check's outcome, the reconstruction follows: a cancelled check has
    // repaired the lines it met, a failed one nothing, and the reconstruction rebuilds
    // from the lines as they stand.
    platform::report::runWithProgress(
        *work_, {.procedure = kCheckProcedure, .texts = texts, .values = values_},
        [check = check_](PassControl& control) { return lineCheckPass(control, check); },
        [self](PassOutcome) {
            if (self)
                self->start();
        });
}

// Nothing comes between the end of the rebuild pass and the closing message.
void RebuildRun::passEnded() { finish(); }

void RebuildRun::finish()
{
    const RebuildResult& r = *result_;
    // The code is padded or cut to exactly 16 characters: one of 13 digits is followed by three
    // blanks, and the blank code for every product shows as 16 blanks.
    const QString code = values_.value(rebuildkey::Artikel).toString().leftJustified(16, u' ', true);
    if (r.outcome == RebuildOutcome::Completed) {
        platform::showMessage(kRebuildNoticeTitle,
                              QStringLiteral("Rekonstrukcija zalog za izdelek %1 je končana.").arg(code),
                              platform::MessageIcon::Information, {QStringLiteral("Zapri")}, 1, caller_.window);
    } else if (r.outcome == RebuildOutcome::Cancelled) {
        // An empty last product means the cancel came before the first product was done, so there
        // is no code or name to put into the text.
        const QString text =
            r.lastProduct.isEmpty()
                ? QStringLiteral("Rekonstrukcija zalog je prekinjena pred prvim izdelkom.")
                : QStringLiteral("Rekonstrukcija zalog je prekinjena po izdelku %1 - %2.")
                      .arg(r.lastProduct, platform::clipped(r.lastProductName));
        platform::showMessage(kRebuildNoticeTitle, text, platform::MessageIcon::Information, {QStringLiteral("Zapri")},
                              1, caller_.window);
    }
    // Comes last because the result and the caller are still needed for the message above, and the
    // run does not outlive its end.
    WorkRun::finish();
}

// Until this has been called, the window cannot be reached under its procedure name.
void installStockRebuild()
{
    shell::installWindowProcedure(kOknoRekonstrukcijaZalogIzdelka, &OknoRekonstrukcijaZalogIzdelka);
}

}  // namespace stock
