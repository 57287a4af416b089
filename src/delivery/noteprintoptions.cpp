/*
 * Gathers the choices for one delivery-note print and hands them by value to one of three print
 * procedures. OknoIzpisDobavnice takes the note out of the context's values and opens a
 * NotePrintWindow, which holds the state and its rules; NotePrintView copies that state into its
 * widgets (display) and back again (take). A static list owns each window from open() until
 * close() drops it, so the window also works with no dialog on screen. The caller's continuation
 * sits in the window meanwhile: close() answers it on a cancel, while print() passes it on to the
 * print.
 */
#include "delivery/noteprintoptions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "codelists/notes.h"
#include "delivery/notelineform.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/dialogframe.h"
#include "shell/globals.h"
#include "shell/printproposals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

NotePrintRoute notePrintRoute(bool shrinkage, bool preview)
{
    // Shrinkage is asked first and outranks the preview choice: notePrintRoute(true, false) and
    // notePrintRoute(true, true) both give Shrinkage.
    if (shrinkage)
        return NotePrintRoute::Shrinkage;
    return preview ? NotePrintRoute::Preview : NotePrintRoute::Direct;
}

namespace {

// One list serves all contexts, in order of opening with the newest at the back. topmost() relies
// on that order and tells the contexts apart by address.
std::vector<std::shared_ptr<NotePrintWindow>>& openWindows()
{
    static std::vector<std::shared_ptr<NotePrintWindow>> windows;
    return windows;
}

}  // namespace

// Only a reference to the context is kept, so the context must outlive the window; the note and
// its context are the window's own.
NotePrintWindow::NotePrintWindow(WindowContext& context, NoteId note, NoteContext noteContext)
    : context_(context), note_(std::move(note)), noteContext_(std::move(noteContext))
{
}

NotePrintWindow::~NotePrintWindow() = default;

NotePrintWindow* NotePrintWindow::topmost(const WindowContext& context)
{
    // The pointer returned does not own the window: close() may destroy it, so callers must not
    // keep it past print() or cancel().
    const auto& open = openWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (&(*it)->context_ == &context && (*it)->open_)
            return it->get();
    return nullptr;
}

void NotePrintWindow::open(Continuation done)
{
    done_ = std::move(done);
    open_ = true;
    const shell::Globals& g = shell::globals();
    const shell::PrintProposals& proposals = shell::printProposals();

    // The stored note: its text code, and whether its customer receives e-invoices.
    platform::data::DataContext& data = context_.data();
    const std::optional<Record> stored = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                                          [this](Record& k) { note_.setInto(k); });
    // When the note is not found, the text code stays 0 (none) and the e-invoice mark stays off;
    // the window opens all the same.
    standardText = stored ? std::uint16_t(stored->integer(u"SIFRABESEDILA")) : 0;
    if (stored) {
        const std::optional<Record> customer =
            shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                             [&stored](Record& k) { k.setInteger(u"SIFRA", stored->integer(u"PARTNER")); });
        eInvoice_ = customer && customer->integer(u"SIFRAKIS") != 0;
    }

    // The order of these steps matters: the proposal comes first and the three cases after it can
    // only replace it with 1. With a proposal of 3, a note going to PDF opens with 1 copy.
    // Unticking PDF later does not bring the 3 back, because setPdf() leaves copies_ alone.
    copies_ = proposals.proposedCopies();                                      // 1
    prices = NotePriceMode::WithPrices;                                        // 2
    if (noteContext_.isShrinkage())                                            // 3
        copies_ = 1;
    priceDifference = false;                                                   // 4
    // Decided once per opening. If either condition fails, pdf_ starts false and setPdf() ignores
    // every later change.
    pdfEnabled_ = g.PDFDEFAULTIZPIS == 1 && !g.PDFTISKALNIK.isBlank();         // 5
    pdf_ = pdfEnabled_;
    if (pdf_)
        copies_ = 1;
    if (eInvoice_)                                                             // 6
        copies_ = 1;
    preview = g.PREDOGLEDDOBAVNICE == 1;
    // The boxes every document print shares (shell/optionglobals.h).
    catalogue = g.DocumentPrintBoxes.CHECKBOX3 != 0;
    origin = g.DocumentPrintBoxes.CHECKBOX4 != 0;
    // shared_from_this() needs a window already owned by a shared_ptr, hence std::make_shared in
    // the callers. From here on the list keeps the window alive, even after the caller drops its
    // own pointer.
    openWindows().push_back(shared_from_this());
}

// Out-of-range input is pulled to the nearest limit rather than refused: 0 is kept as 1.
void NotePrintWindow::setCopies(int copies) { copies_ = std::clamp(copies, 1, shell::PrintProposals::kMaxCopies); }

void NotePrintWindow::setPdf(bool on)
{
    if (pdfEnabled_)
        pdf_ = on;
}

void NotePrintWindow::pickStandardText(std::function<void(bool)> after)
{
    if (!open_)
        return;
    // The picker lists the note's kind and opens near the typed code.
    const QVariant kindBefore = context_.values.value(shell::contextkey::VrstaPrometa);
    context_.values.insert(shell::contextkey::VrstaPrometa, noteContext_.vrstaPrometa);
    if (platform::data::FileAccess* notes = context_.data().file(u"SFOPOMBE")) {
        notes->record().setInteger(u"VRSTAPROMETA", noteContext_.vrstaPrometa);
        notes->record().setInteger(u"SIFRAOPOMBE", standardText);
    }
    // The callback holds only a weak reference to life_. close() replaces life_, and destroying
    // the window releases it, so a late answer finds the reference expired and returns before
    // touching any member.
    std::weak_ptr<int> alive = life_;
    codelists::BrowseSFOPOMBE(context_, Request::Select, [this, alive, kindBefore, after](Response r) {
        if (alive.expired())
            return;
        // An invalid QVariant means the key was absent before the picker opened. It is then
        // removed again rather than left behind with this note's kind.
        if (kindBefore.isValid())
            context_.values.insert(shell::contextkey::VrstaPrometa, kindBefore);
        else
            context_.values.remove(shell::contextkey::VrstaPrometa);
        const bool chosen = r == Response::Completed && open_;
        // The chosen code is read from the current record of SFOPOMBE, so this must happen before
        // anything else moves that record.
        if (chosen)
            standardText = std::uint16_t(context_.data().file(u"SFOPOMBE")->record().integer(u"SIFRAOPOMBE"));
        context_.odzivOkna = Response::Cancelled;
        if (after)
            after(chosen);
    });
}

NotePrintOptions NotePrintWindow::options() const
{
    NotePrintOptions o;
    o.note = note_;
    o.issuingUnit = noteContext_.enota;
    o.prices = prices;
    o.preview = preview;
    o.catalogue = catalogue;
    o.origin = origin;
    o.priceDifference = priceDifference;
    o.standardText = standardText;
    o.copies = copies_;
    o.pdf = pdf_ && pdfEnabled_;
    return o;
}

// The global serves the next window opened in this run, the settings entry later starts. The
// result of the write is dropped, so a failed write does not hold up the print; the choice then
// lives in the global only.
void NotePrintWindow::keepPreviewChoice()
{
    if (!open_)
        return;
    shell::globals().PREDOGLEDDOBAVNICE = preview ? 1 : 0;
    if (context_.settings)
        (void)context_.settings->write(noteprintwindow::kSettingsSection, noteprintwindow::kPreviewKey,
                                       preview ? 1 : 0);
}

void NotePrintWindow::print()
{
    if (!open_)
        return;
    keepPreviewChoice();
    shell::PrintProposals& proposals = shell::printProposals();
    shell::globals().DocumentPrintBoxes.CHECKBOX3 = catalogue ? 1 : 0;
    shell::globals().DocumentPrintBoxes.CHECKBOX4 = origin ? 1 : 0;
    proposals.keepCopies(copies_);

    // Everything the print needs is copied into locals before close(), which may release the last
    // owner of this object. No member may be used after that call.
    const NotePrintOptions chosen = options();
    const NotePrintRoute where = route();
    WindowContext& context = context_;
    // The continuation is moved out and close() gets Response::None, so the window itself answers
    // nobody. The caller then gets its one answer from the print procedure.
    Continuation done = std::move(done_);
    close(Response::None);  // the window goes; the print answers the caller
    switch (where) {
    case NotePrintRoute::Shrinkage: IzpisDobavnicaKALO(context, chosen, std::move(done)); break;
    case NotePrintRoute::Preview: IzpisDobavnicaVele(context, chosen, std::move(done)); break;
    case NotePrintRoute::Direct: IzpisDobavnicaVeleNePredogled(context, chosen, std::move(done)); break;
    }
}

void NotePrintWindow::cancel() { close(Response::Cancelled); }

void NotePrintWindow::close(Response response)
{
    // Makes a second close harmless: print() or cancel() on a closed window neither touches the
    // list nor answers the caller again.
    if (!open_)
        return;
    open_ = false;
    life_ = std::make_shared<int>();  // a picker still open answers nobody
    // Erasing the list entry below may drop the last other reference; without this one, done_
    // would be read from a destroyed object.
    const std::shared_ptr<NotePrintWindow> self = shared_from_this();  // until the end of this call
    auto& open = openWindows();
    open.erase(std::remove_if(open.begin(), open.end(), [this](const auto& w) { return w.get() == this; }),
               open.end());
    // Runs last, when the window is already off the list, so the continuation may open another
    // one. The exchange empties done_ before the call, so it cannot be answered twice.
    if (response != Response::None && done_)
        std::exchange(done_, {})(response);
}

// --- the window -----------------------------------------------------------------------------

NotePrintView::NotePrintView(std::shared_ptr<NotePrintWindow> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
    setObjectName(noteprintwindow::kProcedure);
    setWindowTitle(noteprintwindow::kTitle);
    auto* layout = new QVBoxLayout(this);

    auto* mode = new QGroupBox(QStringLiteral(" MOŽNOSTI  IZPISA "), this);
    auto* modeRow = new QHBoxLayout(mode);
    withPrices_ = new QRadioButton(QStringLiteral(" S cenami"), mode);
    quantitiesOnly_ = new QRadioButton(QStringLiteral(" Samo količine"), mode);
    modeRow->addWidget(withPrices_);
    modeRow->addWidget(quantitiesOnly_);
    layout->addWidget(mode);

    // Each call appends a row to the layout at once, so the order of the calls is the order on
    // screen. The PDF box is therefore created only after the grid has been added.
    auto box = [this, layout](const QString& caption, const QString& tip = {}) {
        auto* b = new QCheckBox(caption, this);
        b->setToolTip(tip);
        layout->addWidget(b);
        return b;
    };
    preview_ = box(QStringLiteral(" PREDOGLED in izbor tiskalnika"),
                   QStringLiteral("Ali se pred izpisom pojavi še predogled ali ne (1/0)"));
    catalogue_ = box(QStringLiteral(" Izpis kataloške številke"));
    origin_ = box(QStringLiteral(" Izpis poreklo izdelka"));
    difference_ = box(QStringLiteral(" Razlika v ceni"));
    eInvoice_ = new QLabel(QStringLiteral("e-RAČUN"), this);
    eInvoice_->setObjectName(QStringLiteral("eRacOpoz"));
    layout->addWidget(eInvoice_);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Šifra besedila :"), this), 0, 0);
    text_ = new QSpinBox(this);
    // 0 must stay selectable, as it stands for no standard text.
    text_->setRange(0, 99);
    grid->addWidget(text_, 0, 1);
    lookup_ = new QPushButton(QStringLiteral("..."), this);
    lookup_->setObjectName(QStringLiteral("lookup"));
    grid->addWidget(lookup_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Število kopij:"), this), 1, 0);
    copies_ = new QSpinBox(this);
    copies_->setRange(1, 99);
    grid->addWidget(copies_, 1, 1);
    layout->addLayout(grid);

    pdf_ = box(QStringLiteral("  Izpis v PDF datoteko"), QStringLiteral("Ali gre izpis kar v PDF ali ne (0/1)"));
    pdfNote_ = new QLabel(QStringLiteral("OPOMBA: PDF vključite v nastavitvah programa"), this);
    pdfImage_ = new QLabel(QStringLiteral("PDF"), this);
    pdfImage_->setObjectName(QStringLiteral("PDF1"));
    shrinkage_ = new QLabel(QStringLiteral("IZPIS - KALO !"), this);
    for (QLabel* l : {pdfNote_, pdfImage_, shrinkage_})
        layout->addWidget(l);

    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral(" IZPIS   [F5]"), this);
    print_->setShortcut(QKeySequence(Qt::Key_F5));
    auto* cancel = new QPushButton(QStringLiteral(" PREKLIČI"), this);
    // No default button: Enter presses the button that has the focus, and no other.
    for (QPushButton* b : {lookup_, print_, cancel})
        b->setAutoDefault(false);
    buttons->addWidget(print_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setTabOrder(withPrices_, quantitiesOnly_);
    QWidget* order[] = {quantitiesOnly_, preview_, catalogue_, origin_, difference_, text_, lookup_, copies_, pdf_,
                        print_, cancel};
    // Links neighbouring pairs: the 11 entries give 10 links, the last from print_ to cancel. A
    // new control needs its place in the array to be reached in order.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Fills the widgets before the signals are connected and the event filter is installed, so
    // that neither setting the PDF box nor an early focus event writes half-filled widgets back
    // into the window.
    display();
    connect(pdf_, &QCheckBox::toggled, this, [this](bool on) {
        window_->setPdf(on);
        pdfImage_->setVisible(window_->pdfImageShown());
        pdfNote_->setVisible(window_->pdfNoteShown());
    });
    connect(lookup_, &QPushButton::clicked, this, [this] {
        // The picker starts from window_->standardText, so the typed code has to be taken first.
        // It also means that setting text_ after a cancelled pick shows the typed code again.
        take();
        // The window's own life_ check does not cover the widgets, so the QPointer guards against
        // a dialog deleted while the picker was open.
        window_->pickStandardText([this, alive = QPointer<NotePrintView>(this)](bool chosen) {
            if (!alive)
                return;
            text_->setValue(window_->standardText);
            (chosen ? static_cast<QWidget*>(copies_) : lookup_)->setFocus();
        });
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        take();
        // Set before the dialog closes, so that a later reject() does not cancel a window that is
        // already printing. accept() comes before print() so that the dialog is hidden when the
        // print brings up its own windows.
        closing_ = true;
        accept();
        window_->print();
    });
    connect(cancel, &QPushButton::clicked, this, &NotePrintView::reject);
    print_->installEventFilter(this);
    withPrices_->setFocus();
}

bool NotePrintView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == print_ && event->type() == QEvent::FocusIn) {
        // keepPreviewChoice() reads the window's value and not the check box, so the widgets are
        // taken first. The event is then passed on, and the button gets its focus as usual.
        take();
        window_->keepPreviewChoice();
    }
    return QDialog::eventFilter(watched, event);
}

NotePrintView::~NotePrintView() = default;

void NotePrintView::reject()
{
    // The cancel button, Escape and closing the dialog all arrive here. closing_ is set before
    // cancel() because that runs the caller's continuation, which could lead back into this
    // method.
    if (!closing_) {
        closing_ = true;
        window_->cancel();
    }
    QDialog::reject();
}

void NotePrintView::display()
{
    const NotePrintWindow& w = *window_;
    (w.prices == NotePriceMode::WithPrices ? withPrices_ : quantitiesOnly_)->setChecked(true);
    preview_->setChecked(w.preview);
    catalogue_->setChecked(w.catalogue);
    origin_->setChecked(w.origin);
    difference_->setChecked(w.priceDifference);
    eInvoice_->setVisible(w.eInvoiceShown());
    text_->setValue(w.standardText);
    copies_->setValue(w.copies());
    pdf_->setChecked(w.pdf());
    pdf_->setEnabled(w.pdfEnabled());
    pdfImage_->setVisible(w.pdfImageShown());
    pdfNote_->setVisible(w.pdfNoteShown());
    shrinkage_->setVisible(w.shrinkageShown());
}

void NotePrintView::take()
{
    NotePrintWindow& w = *window_;
    w.prices = quantitiesOnly_->isChecked() ? NotePriceMode::QuantitiesOnly : NotePriceMode::WithPrices;
    w.preview = preview_->isChecked();
    w.catalogue = catalogue_->isChecked();
    w.origin = origin_->isChecked();
    w.priceDifference = difference_->isChecked();
    w.standardText = std::uint16_t(text_->value());
    // Copies and PDF go through their setters, so the limits and the enabled rule hold for values
    // from the widgets too.
    w.setCopies(copies_->value());
    w.setPdf(pdf_->isChecked());
}

// --- the procedure ----------------------------------------------------------------------------

void OknoIzpisDobavnice(WindowContext& context, Request, Continuation done)
{
    const std::optional<LineFormCall> call = LineFormCall::from(context.values);
    // Removed even when no call could be read. A later start without fresh values is then answered
    // Cancelled instead of printing the previous note.
    LineFormCall::forget(context.values);  // they hold for one call
    if (!call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    auto window = std::make_shared<NotePrintWindow>(context, call->note, call->context);
    window->open(std::move(done));  // kept by the open windows until it closes
    if (!context.window)
        return;  // headless: NotePrintWindow::topmost finds it
    // The factory captures the shared pointer and the view keeps a copy, so window_ stays valid in
    // the view after close() has taken the window off the list.
    platform::ui::openPlacedDialog(
        context, noteprintwindow::kProcedure,
        [window](QWidget* parent) -> QDialog* { return new NotePrintView(window, parent); }, [](QDialog*) {});
}

// The same name is the dialog's object name and the key given to openPlacedDialog, so changing
// kProcedure affects all three.
void installNotePrint() { shell::installWindowProcedure(noteprintwindow::kProcedure, OknoIzpisDobavnice); }

}  // namespace delivery
