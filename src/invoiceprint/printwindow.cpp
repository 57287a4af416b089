/*
 * Shows the print options of one invoice and starts the print chosen there. OknoIzpisRacunov()
 * takes the call from the context's values and opens the window, whose widgets are copied into the
 * controller's options by take() before the controller works with them.
 * PrintOptionsController::print() then keeps the options for next time, chooses the layout, checks
 * the printer, logs the copies of a confirmed invoice and hands the job to a run; the run's end
 * comes back through continuations that release unused copies and close the window.
 * printEInvoiceAttachment() builds its job without the window.
 */
#include "invoiceprint/printwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "codelists/notes.h"
#include "invoiceprint/alphabeticalinvoice.h"
#include "invoiceprint/copyregister.h"
#include "invoiceprint/printrun.h"
#include "invoiceprint/specialinvoice.h"
#include "invoices/einvoicerunner.h"
#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/pickerhandback.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoiceprint {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// The invoice as stored, by its identity.
std::optional<InvoiceFacts> readFacts(platform::data::DataContext& data, const invoices::InvoiceId& id)
{
    FileAccess& racuni = *data.file(u"RACUNI");
    if (racuni.open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // The record buffer is borrowed: its content is saved here and put back below, so other code
    // working with RACUNI finds its record unchanged.
    const FileAccess::SavedBuffer saved = racuni.saveBuffer();
    // Cleared first, so that only the fields of the identity take part in the lookup.
    racuni.record().clear();
    id.setInto(racuni.record());
    std::optional<InvoiceFacts> out;
    if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) == Status::Ok) {
        const platform::data::Record& r = racuni.record();
        // Payment way, note code, and whether EOR is filled in. An EOR of blanks only counts as
        // not filled in.
        out = InvoiceFacts{platform::clipped(r.text(u"NACINPLACILA")),
                           static_cast<std::uint16_t>(r.integer(u"SIFRABESEDILA")),
                           !platform::clipped(r.text(u"EOR")).isEmpty()};
    }
    racuni.restoreBuffer(saved);
    (void)racuni.close(Report::Quiet);  // only read
    return out;
}

QString dataFolderOf(const WindowContext& context)
{
    // The folder of the settings file in use comes first; the path map's data folder is used only
    // when the context has no settings.
    if (context.settings)
        return QFileInfo(context.settings->fileName()).absolutePath();
    return platform::currentPathMap()->dataFolder();
}

}  // namespace

// --- the controller ----------------------------------------------------------------------

PrintOptionsController::PrintOptionsController(WindowContext& context, invoices::PrintCall call)
    : context_(context), call_(std::move(call))
{
    // When the invoice cannot be read, facts_ keeps its defaults and found_ stays false. The
    // window still opens, but its print button is off and print() ends as Cancelled.
    const std::optional<InvoiceFacts> facts = readFacts(context_.data(), call_.invoice);
    found_ = facts.has_value();
    if (facts)
        facts_ = *facts;
    state_ = openingState(call_, facts_, lastPrintOptions(), shell::globals());
}

void PrintOptionsController::setPaymentWay(const QString& way)
{
    state_.options.nacinPlacila = way;
    // English text is offered for "D" only; "B" and "G" switch it off.
    state_.englishEnabled = way == u"D";
}

bool PrintOptionsController::available(Layout layout)
{
    switch (layout) {
    case Layout::None: return false;
    case Layout::Vele2:
    case Layout::Vele2NoPreview:
    case Layout::Range: return true;
    case Layout::Vele1:
    case Layout::Vele1ABC:
    case Layout::Vele2ABC: {
        // These layouts are reached through the shell by name. They count as available only when a
        // procedure is registered under the name and is not empty, and print() calls the pointer
        // on the strength of this check.
        const platform::ui::WindowProcedure* p = shell::windowProcedure(layoutProcedure(layout));
        return p && *p;
    }
    }
    // Reached only with a value outside the enumeration. The switch has no default branch, so
    // compilers can warn when a new layout is added without a case.
    return false;
}

bool PrintOptionsController::alphabeticalAvailable() const
{
    // Asks which layout would be chosen with alphabetical order on. The change is made in a copy,
    // so the user's options are untouched.
    PrintOptions abc = state_.options;
    abc.abecedno = true;
    return available(chooseLayout(shell::globals().VRSTAIZPISARACUNA, abc));
}

bool PrintOptionsController::printAvailable() const
{
    // The same question with alphabetical order off. The print button therefore does not depend on
    // whether an alphabetical layout is registered.
    PrintOptions plain = state_.options;
    plain.abecedno = false;
    const Layout layout = chooseLayout(shell::globals().VRSTAIZPISARACUNA, plain);
    // Layout::None leaves the button enabled; print() then keeps the options and ends as
    // Cancelled.
    return layout == Layout::None || available(layout);
}

void PrintOptionsController::pickNote(Continuation done)
{
    // Opened here and left open while the picker is shown, because the chosen note is read from
    // this file's record in the callback.
    FileAccess& notes = *context_.data().file(u"SFOPOMBE");
    if (notes.open(Report::Quiet) != Status::Ok) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // Puts the file on the note now entered, so that the picker can start there.
    notes.record().clear();
    notes.record().setInteger(u"VRSTAPROMETA", call_.invoice.vrstaPrometa);
    notes.record().setInteger(u"SIFRAOPOMBE", state_.options.sifraOpombe);
    if (notes.fetch(u"SFOPOMBE:VRSTAPROMETAKLJUC", Report::Quiet) != Status::Ok) {
        // No such note: the key fields are filled again after the failed fetch, since the
        // positioning searches by them.
        notes.record().setInteger(u"VRSTAPROMETA", call_.invoice.vrstaPrometa);
        notes.record().setInteger(u"SIFRAOPOMBE", state_.options.sifraOpombe);
        (void)notes.setPosition(u"SFOPOMBE:VRSTAPROMETAKLJUC");  // the next note of the key
    }
    // The picker lists the notes of the invoice's own kind.
    const QVariant kind = context_.values.value(shell::contextkey::VrstaPrometa);
    // Changed only for the time of the picker. The old value was saved above, and the callback
    // puts it back whatever the user answers.
    context_.values[shell::contextkey::VrstaPrometa] = uint{call_.invoice.vrstaPrometa};
    WindowContext* ctx = &context_;
    // The callback uses `this`, so the controller has to live until the picker closes. An invalid
    // saved value means the key was absent before, and it is then removed instead of being stored
    // empty.
    codelists::BrowseSFOPOMBE(context_, Request::Select, [this, ctx, kind, done](Response r) {
        if (kind.isValid())
            ctx->values[shell::contextkey::VrstaPrometa] = kind;
        else
            ctx->values.remove(shell::contextkey::VrstaPrometa);
        FileAccess& file = *ctx->data().file(u"SFOPOMBE");
        if (r == Response::Completed) {
            // The picker leaves the chosen note in the file's record, which must be read before
            // the file is closed below.
            state_.options.sifraOpombe = static_cast<std::uint16_t>(file.record().integer(u"SIFRAOPOMBE"));
            // The choice has been used up, so the context's answer does not go on looking like a
            // completed selection.
            ctx->odzivOkna = Response::Cancelled;
        }
        (void)file.close(Report::Quiet);  // only read
        // Called last, when the file is closed, the context value restored and the option set.
        if (done)
            done(r);
    });
}

void PrintOptionsController::printFocused()
{
    // Keeps the preview choice in the settings and the globals. It runs when the print button gets
    // the focus and again from print(), because F5 prints without moving the focus there.
    if (context_.settings)
        writePreviewKey(*context_.settings, state_.options.predogled);
    shell::globals().PREDOGLEDRACUNA = state_.options.predogled ? 1 : 0;
}

InvoicePrintJob PrintOptionsController::job() const
{
    // copyNumbers stays empty here: print() adds the numbers once they are logged. The proposed
    // number and the remark are passed on for a range, which logs its copies itself.
    InvoicePrintJob job;
    job.invoice = call_.invoice;
    job.options = state_.options;
    job.copyProposal = call_.copyNumber;
    job.copyRemark = call_.copyRemark;
    job.settings = PrintSettings::fromGlobals(dataFolderOf(context_));
    return job;
}

void PrintOptionsController::print(Continuation done)
{
    shell::Globals& g = shell::globals();
    // A reference into the controller's state, not a copy; what the continuations need later is
    // captured by value.
    const PrintOptions& o = state_.options;
    // The keys of the settings and the options kept for the next opening.
    if (context_.settings)
        writeNoReferenceKey(*context_.settings, o.brezSklica);
    g.BREZSKLICAINKODENAMENA = o.brezSklica ? 1 : 0;
    printFocused();
    // The options are remembered even when the print is then refused. The range numbers are reset
    // to 0, so the next opening does not inherit a range meant for this one.
    PrintOptions keep = o;
    keep.odSifre = keep.doSifre = 0;
    lastPrintOptions() = keep;

    // Each way out of print() goes through this, so the English choice is stored exactly when the
    // print is over. It holds copies and the context pointer because it may run long after print()
    // has returned.
    auto finish = [ctx = &context_, angl = o.angl, done](Response r) {
        if (ctx->settings)
            writeEnglishKey(*ctx->settings, angl);
        shell::globals().ANGL = angl ? 1 : 0;
        if (done)
            done(r);
    };

    // Not const, because a printer that cannot be reached may turn it into the preview layout
    // below.
    Layout layout = chooseLayout(g.VRSTAIZPISARACUNA, o);
    // Checked again here, since the layout depends on options changed after the button was
    // enabled. A range from 10 to 5 is refused, while 10 to 10 prints one invoice.
    if (!found_ || layout == Layout::None || !available(layout) ||
        (layout == Layout::Range && o.doSifre < o.odSifre)) {
        finish(Response::Cancelled);
        return;
    }
    // A print that cannot reach its printer does not happen, and logs no copy: a single
    // invoice may be shown in the preview instead, from which it is printed or saved.
    const bool toPrinter = layout == Layout::Range || layout == Layout::Vele2NoPreview;
    // Asked before anything is logged, so a refusal leaves no copy to take out again. Layouts that
    // open a preview do not need the printer yet and skip the question.
    if (QString why; toPrinter && !printerAvailable(&why)) {
        // A range has no preview to fall back on, so it is only told.
        if (layout == Layout::Range) {
            tellRangeUnprinted(why, context_.window);
            finish(Response::Cancelled);
            return;
        }
        if (!offerPreview(why, context_.window)) {
            finish(Response::Cancelled);
            return;
        }
        // The user chose the preview: from here on the print is an ordinary preview run, and its
        // copies are logged as for any other.
        layout = Layout::Vele2;
    }

    InvoicePrintJob print = job();
    if (layout == Layout::Range) {
        // The range begins at the number entered, which need not be the invoice the window was
        // opened for.
        print.invoice.stevilkaDokumenta = o.odSifre;
        // The proposed copy number belongs to that invoice alone. Opened for 120 and printed from
        // 118, the range starts without a proposal.
        if (o.odSifre != call_.invoice.stevilkaDokumenta)
            print.copyProposal = 0;
        // No copies are logged here, as the run logs them invoice by invoice. Its result is not
        // looked at: the answer is Completed also after a cancel or a failure.
        IzpisRacunaOdDoVele2(context_, std::move(print), o.doSifre,
                             [finish](const PrintResult&) { finish(Response::Completed); });
        return;
    }

    // A confirmed invoice: its copies are logged before the layout runs.
    if (isConfirmed(context_.data(), call_.invoice).value_or(false)) {
        // Logged before the run because each document is laid with its number. At least one copy
        // is logged, also when the option holds 0.
        const LoggedCopies logged = logCopies(context_.data(), call_.invoice.stevilkaDokumenta, call_.copyNumber,
                                              std::max(1, o.copies), call_.copyRemark, print.settings.today,
                                              print.settings.clock);
        // Without logged numbers a confirmed invoice is not printed at all.
        if (!logged.ok()) {
            platform::showMessage(QStringLiteral(" OPOZORILO"), copyInsertFailedText(logged),
                                  platform::MessageIcon::Exclamation, {QStringLiteral(" Zapri")}, 1, context_.window);
            finish(Response::Cancelled);
            return;
        }
        print.copyNumbers = logged.numbers;
    }

    // A copy stays logged only when it was printed or shown: the rest are taken out.
    WindowContext* ctx = &context_;
    // Copied out, because the continuation runs after print() has returned.
    const std::int32_t invoice = call_.invoice.stevilkaDokumenta;
    // Receives the numbers the run could not put out: with {4, 5, 6} and the printer failing on 6
    // only 6 is released, and after a closed preview the list is empty. The answer is Completed in
    // each case.
    const auto released = [ctx, invoice, finish](const PrintResult& r) {
        releaseUnprintedCopies(ctx->data(), invoice, r.unprintedCopies, ctx->window);
        finish(Response::Completed);
    };
    switch (layout) {
    case Layout::Vele2:
        // No e-invoice and therefore no PDF name: the pages go to the preview.
        IzpisRacunaVele2(context_, std::move(print), false, {}, released);
        return;
    case Layout::Vele2NoPreview:
        IzpisRacunaVele2NEpredogled(context_, std::move(print), released);
        return;
    default: {
        // A layout built elsewhere: handed the invoice with the copy number logged.
        invoices::PrintCall handed = call_;
        // The handed call has room for one number only and gets the first; the full list travels
        // in the job. The range end is cleared because this is a print of one invoice.
        handed.copyNumber = print.copyNumbers.empty() ? 0 : print.copyNumbers.front();
        handed.rangeTo = 0;
        // The layout finds the call and the job side by side in the context's values and can take
        // whichever it uses.
        handed.copyInto(context_.values);
        handJob(context_.values, print);
        // Not null here: available() found the procedure above, and the only later change of
        // layout leads to Vele2.
        const platform::ui::WindowProcedure* procedure = shell::windowProcedure(layoutProcedure(layout));
        // These layouts show their pages in the preview: a run that did not complete
        // showed none of its copies.
        (*procedure)(context_, Request::None, [ctx, finish, invoice, logged = print.copyNumbers](Response r) {
            // Whatever the layout did not take is removed, or the next procedure using this
            // context would find a stale call or job.
            invoices::PrintCall::forget(ctx->values);
            (void)takeJob(ctx->values);  // one the layout left
            // Here only the answer tells what happened, not a PrintResult, so the copies are kept
            // or released all together.
            if (r != Response::Completed)
                releaseUnprintedCopies(ctx->data(), invoice, logged, ctx->window);
            finish(Response::Completed);
        });
        return;
    }
    }
}

// --- the window ---------------------------------------------------------------------------

PrintOptionsWindow::PrintOptionsWindow(WindowContext& context, invoices::PrintCall call, QWidget* parent)
    : QDialog(parent), controller_(context, std::move(call))
{
    setWindowTitle(kOptionsTitle);
    setObjectName(kOptionsWindow);
    // The widgets are filled from the controller's opening state before the signals are connected,
    // so filling them does not call back into the controller.
    const PrintOptions& o = controller_.options();
    auto* grid = new QGridLayout;

    katalog_ = new QCheckBox(QStringLiteral(" Kataloška številka"));
    poreklo_ = new QCheckBox(QStringLiteral(" Poreklo izdelka"));
    predogled_ = new QCheckBox(QStringLiteral(" PREDOGLED in izbor tiskalnika"));
    predogled_->setToolTip(QStringLiteral("Ali je pred izpisom še predogled ali ne"));
    ean_ = new QCheckBox(QStringLiteral(" EAN koda izdelka"));
    katalog_->setChecked(o.katalog);
    poreklo_->setChecked(o.poreklo);
    predogled_->setChecked(o.predogled);
    ean_->setChecked(o.ean);
    grid->addWidget(katalog_, 0, 0);
    grid->addWidget(poreklo_, 1, 0);
    grid->addWidget(predogled_, 2, 0);
    grid->addWidget(ean_, 3, 0);

    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(new QLabel(QStringLiteral("Šifra opombe:")));
    // The spin box limits the note code to 0 to 99; a larger stored value would be cut to 99.
    note_ = new QSpinBox;
    note_->setRange(0, 99);
    note_->setValue(o.sifraOpombe);
    noteRow->addWidget(note_);
    noteLookup_ = new QPushButton(QStringLiteral("..."));
    noteRow->addWidget(noteLookup_);
    grid->addLayout(noteRow, 4, 0);

    auto* pay = new QGroupBox(QStringLiteral(" NAČIN PLAČILA"));
    pay->setToolTip(QStringLiteral("B - brezgotov., G - gotovinsko, D - dobropis"));
    auto* payLayout = new QVBoxLayout(pay);
    payB_ = new QRadioButton(QStringLiteral(" Brezgotovinsko"));
    payG_ = new QRadioButton(QStringLiteral(" Gotovinsko"));
    payD_ = new QRadioButton(QStringLiteral(" Dobropis"));
    for (QRadioButton* b : {payB_, payG_, payD_})
        payLayout->addWidget(b);
    // Any other payment way, also an empty one, leaves all three unchecked. The event filter then
    // sends the user here before the print button can be used.
    payB_->setChecked(o.nacinPlacila == u"B");
    payG_->setChecked(o.nacinPlacila == u"G");
    payD_->setChecked(o.nacinPlacila == u"D");
    grid->addWidget(pay, 0, 1, 4, 1);

    auto* trr = new QGroupBox(QStringLiteral(" Na kateri TRR  ?"));
    trr->setToolTip(
        QStringLiteral("Kateri TRR naj bo izpisan na računu ... 1. ali drugi ... iz APPINRA.TPS"));
    auto* trrLayout = new QVBoxLayout(trr);
    trr1_ = new QRadioButton(QStringLiteral(" Prvi račun"));
    trr2_ = new QRadioButton(QStringLiteral(" Drugi račun"));
    trrLayout->addWidget(trr1_);
    trrLayout->addWidget(trr2_);
    (o.kateriTrr == 2 ? trr2_ : trr1_)->setChecked(true);
    grid->addWidget(trr, 4, 1, 2, 1);

    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("Število kopij:")));
    copies_ = new QSpinBox;
    // A count of 0 in the options becomes 1 here, because the spin box cuts values to its range.
    copies_->setRange(1, 99);
    copies_->setValue(o.copies);
    copiesRow->addWidget(copies_);
    grid->addLayout(copiesRow, 5, 0);

    abc_ = new QCheckBox(QStringLiteral("  ABECEDNI  izpis izdelkov na računu"));
    abc_->setToolTip(QStringLiteral("Izpis postavk računa po abecednem redu izdelkov"));
    // Set once, when the window opens; take() ignores the box while it is disabled.
    abc_->setEnabled(controller_.alphabeticalAvailable());
    angl_ = new QCheckBox(QStringLiteral(" tudi ANGL."));
    angl_->setToolTip(QStringLiteral("Angleško DOBROPIS"));
    angl_->setChecked(o.angl);
    angl_->setEnabled(controller_.state().englishEnabled);
    noReference_ = new QCheckBox(QStringLiteral("  Brez kode namena plačila in sklica"));
    noReference_->setToolTip(QStringLiteral("Ali se na računu NE izpišeta koda in sklic za plačilo"));
    noReference_->setChecked(o.brezSklica);
    grid->addWidget(abc_, 6, 0);
    grid->addWidget(angl_, 6, 1);
    grid->addWidget(noReference_, 7, 0, 1, 2);

    range_ = new QGroupBox(QStringLiteral("IZPIS   RAČUNOV ..."));
    auto* rangeLayout = new QGridLayout(range_);
    from_ = new QSpinBox;
    to_ = new QSpinBox;
    // The limits must be set before the values below: a new spin box ends at 99 and would cut an
    // invoice number such as 1250 down to it.
    for (QSpinBox* s : {from_, to_})
        s->setRange(0, 999999);
    from_->setToolTip(QStringLiteral("Od šifre"));
    to_->setToolTip(QStringLiteral("Do šifre"));
    from_->setValue(o.odSifre);
    to_->setValue(o.doSifre);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Od številke:")), 0, 0);
    rangeLayout->addWidget(from_, 0, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Do številke:")), 1, 0);
    rangeLayout->addWidget(to_, 1, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("BREZ PREDOGLEDA !")), 2, 0, 1, 2);
    // Only hidden: the spin boxes exist in either case, and take() decides by the same flag
    // whether to read them.
    range_->setVisible(controller_.state().rangeShown);
    grid->addWidget(range_, 8, 0, 1, 2);

    pdf_ = new QCheckBox(QStringLiteral("  Izpis v PDF datoteko"));
    pdf_->setToolTip(QStringLiteral("Ali gre izpis kar v PDF ali ne (0/1)"));
    pdf_->setChecked(o.pdf);
    pdf_->setEnabled(controller_.state().pdfEnabled);
    pdfNote_ = new QLabel(QStringLiteral("OPOMBA: PDF vključite v nastavitvah programa"));
    pdfImage_ = new QLabel(QStringLiteral("PDF"));
    pdfImage_->setObjectName(QStringLiteral("PDF1.gif"));
    grid->addWidget(pdf_, 9, 0);
    grid->addWidget(pdfNote_, 10, 0, 1, 2);
    grid->addWidget(pdfImage_, 9, 1);

    print_ = new QPushButton(QStringLiteral(" IZPIS   [F5]"));
    cancel_ = new QPushButton(QStringLiteral(" PREKLIČI"));
    // F5 looks at this state too, so it cannot start a print that the button refuses.
    print_->setEnabled(controller_.found() && controller_.printAvailable());
    // No default button: Enter presses the button that has the focus, and no other.
    for (QPushButton* b : {noteLookup_, print_, cancel_})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The toggled signal is not connected yet, so the first state of the picture and the note has
    // to be set by hand.
    showPdf();

    // A change of choice fires toggled twice, once for the button going off and once for the one
    // coming on; only the latter acts. The English box follows the rule of setPaymentWay().
    connect(payB_, &QRadioButton::toggled, this, [this](bool on) { if (on) { controller_.setPaymentWay(QStringLiteral("B")); angl_->setEnabled(false); } });
    connect(payG_, &QRadioButton::toggled, this, [this](bool on) { if (on) { controller_.setPaymentWay(QStringLiteral("G")); angl_->setEnabled(false); } });
    connect(payD_, &QRadioButton::toggled, this, [this](bool on) { if (on) { controller_.setPaymentWay(QStringLiteral("D")); angl_->setEnabled(true); } });
    connect(pdf_, &QCheckBox::toggled, this, [this] { showPdf(); });
    connect(noteLookup_, &QPushButton::clicked, this, [this] {
        // The typed note code must be in the options first, because pickNote() looks for it to
        // position the list.
        take();
        // The window may be closed while the picker is open, so the last continuation checks for
        // it.
        QPointer<PrintOptionsWindow> self(this);
        // A note chosen moves on to the payment way; a cancel leaves the focus on the button.
        platform::ui::callPicker(
            *note_, {.picked = platform::ui::FocusBack::on(payB_), .cancelled = platform::ui::FocusBack::on(noteLookup_)},
            [this](Continuation back) { controller_.pickNote(std::move(back)); },
            [self](Response r) {
                // The chosen code went into the controller's options only. Without this the next
                // take() would overwrite it with the old number from the spin box.
                if (self && r == Response::Completed)
                    self->note_->setValue(self->controller_.options().sifraOpombe);
            });
    });
    connect(print_, &QPushButton::clicked, this, [this] { printNow(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // Lets eventFilter() see the focus arriving on the print button.
    print_->installEventFilter(this);
}

void PrintOptionsWindow::take()
{
    // Writes straight into the controller's state. It must run before each controller call that
    // uses the options, as nearly all of the widgets report nothing on their own.
    PrintOptions& o = controller_.options();
    o.katalog = katalog_->isChecked();
    o.poreklo = poreklo_->isChecked();
    o.predogled = predogled_->isChecked();
    o.ean = ean_->isChecked();
    o.sifraOpombe = static_cast<std::uint16_t>(note_->value());
    // With no button checked the payment way becomes empty instead of keeping the earlier one.
    o.nacinPlacila = payD_->isChecked() ? QStringLiteral("D")
                     : payG_->isChecked() ? QStringLiteral("G")
                     : payB_->isChecked() ? QStringLiteral("B")
                                          : QString();
    o.kateriTrr = trr2_->isChecked() ? 2 : 1;
    o.copies = copies_->value();
    // A disabled box counts as off even when it is checked, so a layout that is not registered
    // cannot be asked for. The PDF box below follows the same rule.
    o.abecedno = abc_->isEnabled() && abc_->isChecked();
    o.angl = angl_->isChecked();
    o.brezSklica = noReference_->isChecked();
    // isVisible() is false while the dialog itself is not shown, so the controller's flag is asked
    // as well. Without a range the numbers from the opening state stay as they are.
    if (range_->isVisible() || controller_.state().rangeShown) {
        o.odSifre = from_->value();
        o.doSifre = to_->value();
    }
    o.pdf = pdf_->isEnabled() && pdf_->isChecked();
}

void PrintOptionsWindow::showPdf()
{
    // The picture and the reminder about the program settings exclude each other: the reminder is
    // shown whenever no PDF will be made, also when the box is merely unchecked.
    const bool on = pdf_->isEnabled() && pdf_->isChecked();
    pdfImage_->setVisible(on);
    pdfNote_->setVisible(!on);
}

bool PrintOptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == print_ && event->type() == QEvent::FocusIn) {
        // Reaching the print button without a payment way sends the focus back to the first
        // choice. Otherwise the preview setting is saved at this moment, before the button is
        // pressed.
        if (!payB_->isChecked() && !payG_->isChecked() && !payD_->isChecked()) {
            payB_->setFocus();
        } else {
            take();
            controller_.printFocused();
        }
    }
    // The event is passed on in both cases, so the button still handles its own focus.
    return QDialog::eventFilter(watched, event);
}

void PrintOptionsWindow::keyPressEvent(QKeyEvent* event)
{
    // Handled by the window so that it works from any field. Other keys, Escape among them, keep
    // the dialog's usual behaviour.
    if (event->key() == Qt::Key_F5 && print_->isEnabled()) {
        printNow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PrintOptionsWindow::printNow()
{
    take();
    // Stops a second F5 or click from starting another run with the same options.
    print_->setEnabled(false);
    // Hidden, not closed: the controller is a member of this window, and the window has to exist
    // until the run's continuation closes it.
    hide();
    QPointer<PrintOptionsWindow> self(this);
    controller_.print([self](Response r) {
        // If the window was destroyed during the run, there is nothing left to answer.
        if (!self)
            return;
        // Stored before done(), because the close handler in OknoIzpisRacunov() reads response()
        // from the dialog.
        self->response_ = r;
        self->done(r == Response::Completed ? QDialog::Accepted : QDialog::Rejected);
    });
}

void OknoIzpisRacunov(WindowContext& context, Request, Continuation done)
{
    const std::optional<invoices::PrintCall> call = invoices::PrintCall::from(context.values);
    // Removed at once, also when it could not be read, so that a later opening without a call of
    // its own does not print this invoice.
    invoices::PrintCall::forget(context.values);
    if (!call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    platform::ui::openPlacedDialog(
        context, kOptionsWindow,
        [&context, &call](QWidget* parent) -> QDialog* { return new PrintOptionsWindow(context, *call, parent); },
        [done](QDialog* dialog) {
            // The cast holds because the factory above creates nothing but a PrintOptionsWindow.
            // Without a dialog the answer is Cancelled.
            const Response r =
                dialog ? static_cast<PrintOptionsWindow*>(dialog)->response() : Response::Cancelled;
            if (done)
                done(r);
        });
}

void printEInvoiceAttachment(WindowContext& context, const invoices::EInvoiceRun& run,
                             std::function<void(QString)> done)
{
    InvoicePrintJob job;
    // copyNumbers stays empty, which leaves it to IzpisRacunaVele2() to log the copy of a
    // confirmed invoice and to release it when the file is not written.
    job.invoice = run.invoice;
    job.options.copies = 1;
    // No window asked for the payment way, and finishSingle() hands this option to the write-back,
    // so it is taken from the stored invoice. An invoice that is not found is left for the run to
    // report.
    if (const auto invoice = shell::readAside(*context.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                              [&run](platform::data::Record& r) { run.invoice.setInto(r); }))
        job.options.nacinPlacila = invoice->text(u"NACINPLACILA").trimmed();
    job.settings = PrintSettings::fromGlobals(dataFolderOf(context));
    IzpisRacunaVele2(context, std::move(job), /*eInvoice*/ true, run.pdfFile,
                     [done = std::move(done)](const PrintResult& result) {
                         // An empty text means success, so each other outcome must give a
                         // non-empty one. That is why a failure without a reason, such as a failed
                         // read, gets a general text.
                         if (result.outcome == PrintOutcome::Printed)
                             done({});
                         else if (result.outcome == PrintOutcome::Cancelled)
                             done(QStringLiteral("izpis je bil prekinjen"));
                         else if (result.outcome == PrintOutcome::NotFound)
                             done(QStringLiteral("računa ni mogoče prebrati"));
                         else
                             done(result.error.isEmpty() ? QStringLiteral("napaka pri izpisu") : result.error);
                     });
}

void installInvoicePrint()
{
    // Registered by name, so callers open the window through the shell and pass the call in the
    // context's values.
    shell::installWindowProcedure(invoices::kPrintWindow, OknoIzpisRacunov);
    installSpecialInvoice();
    installAlphabeticalInvoices();
    // The e-invoice run gets its attachment printer as a function and learns the outcome from the
    // text passed to `done`.
    invoices::installEInvoicePrint(printEInvoiceAttachment);
}

}  // namespace invoiceprint
