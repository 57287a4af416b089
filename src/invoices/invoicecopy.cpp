/*
 * Proposes the next copy number of an invoice and asks the user to confirm it, with an optional
 * remark. OknoKopijaRacuna looks up the number, opens the dialog over the context's window and
 * passes the answer to a callback; the dialog shows invoice and number as fixed values and lets
 * the user edit the remark alone. Leaving it without confirming gives a default CopyAnswer, which
 * the callback has to tell from a real one. Nothing is stored about the copy here, so the number
 * is not reserved while the dialog is open.
 */
#include "invoices/invoicecopy.h"

#include <limits>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"

namespace invoices {

using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// Falls back to 1 when the file of copies is not there or cannot be opened, the same answer as for
// an invoice without copies.
std::uint16_t proposedCopyNumber(platform::data::DataContext& data, std::int32_t invoice)
{
    FileAccess* copies = data.file(u"RACKOP");
    if (!copies)
        return 1;
    const bool opened = !copies->isOpen();
    if (opened && copies->open(Report::Quiet) != Status::Ok)
        return 1;
    const FileAccess::SavedBuffer buffer = copies->saveBuffer();
    const FileAccess::SavedPosition position = copies->savePosition();
    Record& r = copies->record();
    r.clear();
    r.setInteger(u"STEVILKADOKUMENTA", invoice);
    // Places the search behind the invoice's copies, so that one step back finds the last: with
    // copies 1 to 3 of invoice 120 it starts at 120/65535, steps back to 120/3 and proposes 4.
    r.setInteger(u"STEVILKA", std::numeric_limits<std::uint16_t>::max());
    std::uint16_t proposal = 1;
    // The record before the invoice's highest possible copy is its last only when it is
    // of that invoice.
    if (copies->setPosition(u"RACKOP:RACUNKLJUC") == Status::Ok && copies->previous(Report::Quiet) == Status::Ok &&
        r.integer(u"STEVILKADOKUMENTA") == invoice) {
        const auto last = r.integer(u"STEVILKA");
        // Stops at 65535, since 65536 would become 0 in 16 bits.
        proposal = static_cast<std::uint16_t>(
            last >= std::numeric_limits<std::uint16_t>::max() ? last : last + 1);
    }
    // r is the file's own buffer, so the number had to be taken from it before this puts the
    // caller's record back.
    copies->restoreBuffer(buffer);
    copies->restorePosition(position);
    if (opened)
        (void)copies->close(Report::Quiet);
    return proposal;
}

namespace {

// A value shown for information: greyed, takes no focus.
QLineEdit* shownCopyValue(const QString& text, int characters, QWidget* parent)
{
    auto* v = new QLineEdit(text, parent);
    v->setReadOnly(true);
    v->setEnabled(false);
    v->setFocusPolicy(Qt::NoFocus);
    v->setAlignment(Qt::AlignRight);
    v->setMaximumWidth(v->fontMetrics().averageCharWidth() * (characters + 3));
    return v;
}

}  // namespace

KopijaRacunaDialog::KopijaRacunaDialog(platform::ui::WindowContext& context, std::int32_t invoice,
                                       std::uint16_t proposal, QWidget* parent)
    : QDialog(parent), context_(context), proposal_(proposal)
{
    setObjectName(kProcedure);
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    invoice_ = shownCopyValue(QString::number(invoice), 8, this);
    // Padded to at least four digits: 3 is shown as 0003, while 12345 is shown in full.
    number_ = shownCopyValue(QStringLiteral("%1").arg(proposal, 4, 10, QLatin1Char('0')), 4, this);
    remark_ = new QLineEdit(this);
    remark_->setMaxLength(kRemarkLength);
    remark_->setMinimumWidth(remark_->fontMetrics().averageCharWidth() * 50);
    grid->addWidget(new QLabel(QStringLiteral("za račun št. : "), this), 0, 0);
    grid->addWidget(invoice_, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Zaporedna številka kopije :"), this), 1, 0);
    grid->addWidget(number_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Opomba (neobvezno):"), this), 2, 0);
    grid->addWidget(remark_, 2, 1);
    layout->addLayout(grid);

    continue_ = new QPushButton(QStringLiteral("  NADALJUJ    [F5]"), this);
    cancel_ = new QPushButton(QStringLiteral("PREKLIČI"), this);
    // Push buttons in a QDialog are auto-default, so Enter in the remark field would otherwise
    // press one of them.
    for (QPushButton* b : {continue_, cancel_})
        b->setAutoDefault(false);
    connect(continue_, &QPushButton::clicked, this, [this] {
        // Must come before accept(), which runs done() and closes the dialog. The number is the
        // one proposed, as the user cannot change it.
        answer_ = {proposal_, remark_->text()};
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 goes through the button's click, so key and mouse give the same answer by the same path.
    connect(f5, &QShortcut::activated, continue_, &QPushButton::click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(continue_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, kProcedure, platform::ui::Sizing::Fixed);
    remark_->setFocus();
}

KopijaRacunaDialog* KopijaRacunaDialog::openFor(const platform::ui::WindowContext& context)
{
    KopijaRacunaDialog* found = nullptr;
    // Contexts are compared by address, so a dialog opened for another window's context is not
    // returned. Hidden ones are passed over, and the result is null when none is visible.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<KopijaRacunaDialog*>(w); d && d->isVisible() && &d->context() == &context)
            found = d;
    return found;
}

// Accepting, the cancel button, Esc and closing the window end here, so the answer is cleared and
// the placement stored in one place. The placement is taken while the window is still shown, as
// QDialog::done hides it.
void KopijaRacunaDialog::done(int result)
{
    if (result != QDialog::Accepted)
        answer_ = {};
    if (context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, kProcedure, platform::ui::Sizing::Fixed);
    QDialog::done(result);
}

// The function that makes the dialog holds the context by reference, so the context must still
// exist when the dialog is made and while it is open. The number is looked up once, before
// opening.
void OknoKopijaRacuna(platform::ui::WindowContext& context, std::int32_t invoice,
                      std::function<void(CopyAnswer)> done)
{
    const std::uint16_t proposal = proposedCopyNumber(context.data(), invoice);
    platform::openWindowDialog(
        context.window,
        [&context, invoice, proposal](QWidget* parent) {
            return new KopijaRacunaDialog(context, invoice, proposal, parent);
        },
        [done = std::move(done)](QDialog* finished) {
            CopyAnswer answer;
            // Without a finished dialog the callback still runs, with the same default answer as
            // after a cancel, so the caller is not left waiting.
            if (finished)
                answer = static_cast<KopijaRacunaDialog*>(finished)->answer();
            if (done)
                done(answer);
        });
}

}  // namespace invoices
