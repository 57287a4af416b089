/*
 * Edits the two layout options of the printed invoice on a working copy. The copy starts from the
 * shared globals, the widget signals write into it, and it is passed back to the globals when a
 * control reports a finished change, or on confirmation once the file has been written. Both
 * buttons store a response in the context before the window is closed in a deferred step, so the
 * response is already in place when the close happens.
 */
#include "invoices/invoiceprintsettings.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"
#include "shell/globals.h"

namespace invoices {

// The start values come from the globals, not from the file, so a value changed earlier in this
// run shows here even if it was not written.
InvoicePrintSettingsEdit::InvoicePrintSettingsEdit(shell::Globals& shared, platform::Settings file)
    : shared_(shared), file_(std::move(file)), emptyLines_(shared.PRAZNEVRSTICERACUN), line_(shared.RACUNCRTA != 0)
{
}

// Out of range values move to the nearest bound: 120 becomes 99 and -3 becomes 0. The bound also
// keeps the number within the 8 bits share() casts it to.
void InvoicePrintSettingsEdit::setEmptyLines(int lines) { emptyLines_ = std::clamp(lines, 0, 99); }

QString InvoicePrintSettingsEdit::emptyLinesText() const
{
    return emptyLines_ == 0 ? QString() : QString::number(emptyLines_);
}

bool InvoicePrintSettingsEdit::confirm(QWidget* parent)
{
    // The flag is normalised on the way: any nonzero global was read as on, so a 2 is written back
    // as 1.
    const bool written =
        file_.writeAll({{printsettings::kSection, printsettings::kEmptyLinesKey, QString::number(emptyLines_)},
                        {printsettings::kSection, printsettings::kLineKey, QString::number(line_ ? 1 : 0)}});
    if (!written) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Nastavitev izpisa računa ni bilo mogoče zapisati v datoteko| ") +
                                  file_.fileName() + QStringLiteral(" !|| Nastavitve ostajajo nespremenjene."),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, parent);
        return false;
    }
    share();
    return true;
}

void InvoicePrintSettingsEdit::share()
{
    shared_.PRAZNEVRSTICERACUN = static_cast<std::uint8_t>(emptyLines_);
    shared_.RACUNCRTA = line_ ? 1 : 0;
}

InvoicePrintSettingsWindow::InvoicePrintSettingsWindow(platform::ui::WindowContext& context, platform::Settings file,
                                                       QWidget* parent)
    : QWidget(parent), context_(context), edit_(shell::globals(), std::move(file))
{
    // A window already registered in the context keeps its place.
    if (!context_.window)
        context_.window = this;
    setObjectName(printsettings::kProcedure);
    setWindowTitle(printsettings::kTitle);
    // Its place is kept under its procedure; its size is its content's.
    platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    emptyLines_ = new QLineEdit(edit_.emptyLinesText(), this);
    emptyLines_->setObjectName(QStringLiteral("prazneVrstice"));
    emptyLines_->setMaxLength(2);
    emptyLines_->setValidator(new QIntValidator(0, 99, emptyLines_));
    emptyLines_->setAlignment(Qt::AlignRight);
    emptyLines_->setMaximumWidth(emptyLines_->fontMetrics().averageCharWidth() * 5);
    fields->addRow(new QLabel(QStringLiteral("Število praznih vrstic na začetku izpisa:"), this), emptyLines_);
    line_ = new QCheckBox(QStringLiteral("  Črta v glavi računa"), this);
    line_->setObjectName(QStringLiteral("crta"));
    // Set before toggled is connected, so showing the start value does not write to the globals.
    line_->setChecked(edit_.line());
    line_->setToolTip(QStringLiteral("Ali se na računu izpiše črta v glavi ali ne (1/0)"));
    fields->addRow(line_);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("V redu"), this);
    ok->setObjectName(QStringLiteral("BUTTON2"));
    auto* cancel = new QPushButton(QStringLiteral("Prekliči"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The window's copy follows the fields; a field left gives the shared settings its value.
    connect(emptyLines_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit_.setEmptyLines(text.trimmed().toInt()); });
    connect(emptyLines_, &QLineEdit::editingFinished, this, [this] {
        // toInt() gives 0 for text that is no number, so blank text counts as 0 lines.
        edit_.setEmptyLines(emptyLines_->text().trimmed().toInt());
        // Shows the normalised number: "07" becomes "7" and "0" becomes blank. setText() does not
        // emit textEdited, so this does not run the handler above again.
        emptyLines_->setText(edit_.emptyLinesText());
        edit_.share();
    });
    connect(line_, &QCheckBox::toggled, this, [this](bool on) {
        edit_.setLine(on);
        // share() passes on both values, so toggling the box also puts a number typed so far into
        // effect.
        edit_.share();
    });
    connect(ok, &QPushButton::clicked, this, &InvoicePrintSettingsWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &InvoicePrintSettingsWindow::reject);
}

void InvoicePrintSettingsWindow::accept()
{
    // Both controls are read again, because text set by code emits no textEdited and would
    // otherwise be missed. After a failed write the window stays open and no response is set.
    edit_.setEmptyLines(emptyLines_->text().trimmed().toInt());
    edit_.setLine(line_->isChecked());
    if (edit_.confirm(this)) {
        context_.odzivOkna = platform::ui::Response::Completed;
        finish();
    }
}

void InvoicePrintSettingsWindow::reject()
{
    context_.odzivOkna = platform::ui::Response::Cancelled;
    finish();
}

void InvoicePrintSettingsWindow::finish()
{
    // Inside an MDI area the surrounding subwindow has to close, not just the widget in it.
    QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    // The zero timer lets the button's click handler return before the close. With w as the
    // context object, the call is dropped if that widget is destroyed first.
    QTimer::singleShot(0, w, [w] { w->close(); });
}

QWidget* startNastavitveRacuna(platform::ui::WindowContext& context)
{
    if (!context.settings)
        return nullptr;
    // The window gets its own copy of the settings object and no parent, so the caller has to take
    // ownership.
    return new InvoicePrintSettingsWindow(context, *context.settings);
}

}  // namespace invoices
