/*
 * Asks whether a document's total discount is added to a line's own or replaces it, and supplies
 * the letter, the calculation and the over-100 message that go with the answer. The choice is read
 * from the radio buttons after the window closes, so it does not matter whether the dialog was
 * accepted or rejected. The window's placement is restored in the constructor and stored in
 * done(), both only when the context has settings.
 */
#include "shell/discountchoice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"

namespace shell {

// The enumerator values are the letters themselves, so changing one changes the text returned
// here.
QString discountLetter(DiscountCombination choice) { return QString(QChar::fromLatin1(char(choice))); }

platform::Decimal combinedDiscount(const platform::Decimal& line, const platform::Decimal& total,
                                   DiscountCombination how)
{
    // Percents are summed, not compounded: a line's 10 and a total of 5 give 15 with Add and 5
    // with Replace. The sum is not capped here.
    return how == DiscountCombination::Add ? line + total : total;
}

namespace discountspread {

QString overHundred(const platform::Decimal& total, std::int64_t line, const platform::Decimal& own)
{
    // The percents as the list shows them ("12.5").
    const auto percent = [](const platform::Decimal& value) {
        return QString::fromStdString(value.rounded(2).normalized().toString());
    };
    // Each arg() fills the lowest numbered marker left, so the order must stay total, line number,
    // own discount. A percent sign followed by a space stays as text.
    return QStringLiteral(" Skupni popust %1 % in popust postavke %2 (%3 %) dajo več kot 100 % !")
               .arg(percent(total))
               .arg(line)
               .arg(percent(own)) +
           kUnchanged;
}

}  // namespace discountspread

IzborNacinPopustDialog::IzborNacinPopustDialog(platform::ui::WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(kProcedure);
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QGroupBox(QStringLiteral(" OPOZORILO "), this);
    auto* lines = new QVBoxLayout(warning);
    for (const QString& line : {QStringLiteral("Vnesen skupni popust na dokumentu lahko morebitni"),
                                QStringLiteral("že vnesen popust na posamezni postavki dokumenta"),
                                QStringLiteral("prekrije ali pa se prišteje k njemu."),
                                QStringLiteral("Izberite eno od možnosti ...")})
        lines->addWidget(new QLabel(line, warning));
    layout->addWidget(warning);

    auto* option = new QGroupBox(QStringLiteral(" SKUPNI POPUST"), this);
    option->setToolTip(QStringLiteral("Ali se skupni popust dokumenta doda (D) postavkinem ali ga prekrije (P)"));
    auto* radios = new QHBoxLayout(option);
    replace_ = new QRadioButton(QStringLiteral(" Prekrije "), option);
    add_ = new QRadioButton(QStringLiteral(" Doda"), option);
    auto* group = new QButtonGroup(option);
    group->addButton(replace_);
    group->addButton(add_);
    radios->addWidget(replace_);
    radios->addWidget(add_);
    replace_->setChecked(true);
    layout->addWidget(option);

    ok_ = new QPushButton(QStringLiteral("V redu"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, kProcedure, platform::ui::Sizing::Fixed);
    replace_->setFocus();
}

IzborNacinPopustDialog::~IzborNacinPopustDialog() = default;

DiscountCombination IzborNacinPopustDialog::choice() const
{
    // Testing one button is enough: the group is exclusive and the constructor checks Replace.
    return add_->isChecked() ? DiscountCombination::Add : DiscountCombination::Replace;
}

IzborNacinPopustDialog* IzborNacinPopustDialog::openFor(const platform::ui::WindowContext& context)
{
    IzborNacinPopustDialog* found = nullptr;
    // The class has no Q_OBJECT, so dynamic_cast finds it rather than qobject_cast. Contexts are
    // compared by address, and hidden dialogs do not count.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<IzborNacinPopustDialog*>(w); d && d->isVisible() && &d->context() == &context)
            found = d;
    return found;
}

void IzborNacinPopustDialog::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so the placement is stored either way,
    // before the base call hides the window.
    if (context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, kProcedure, platform::ui::Sizing::Fixed);
    QDialog::done(result);
}

void openIzborNacinPopust(platform::ui::WindowContext& context, std::function<void(DiscountCombination)> done)
{
    platform::openWindowDialog(
        context.window, [&context](QWidget* parent) { return new IzborNacinPopustDialog(context, parent); },
        [done = std::move(done)](QDialog* finished) {
            // Closed any way: the choice it shows.
            const DiscountCombination choice = finished ? static_cast<IzborNacinPopustDialog*>(finished)->choice()
                                                        : DiscountCombination::Replace;
            // An empty continuation is allowed.
            if (done)
                done(choice);
        });
}

}  // namespace shell
