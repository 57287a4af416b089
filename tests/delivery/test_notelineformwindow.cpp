// The delivery-note line form in its window: what is typed reaches the stored line.

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "lineformfixture.h"
#include "platform/ui/formview.h"

namespace test_notelineformwindow {

using namespace lineformtest;
using platform::ui::FormView;

TEST_F(LineFormTest, ATypedCodeInTheWindowStoresTheProductsName)
{
    QWidget window;
    window.show();
    context_.window = &window;
    open(Request::Insert, 1);
    const auto views = window.findChildren<FormView*>();
    ASSERT_EQ(views.size(), 1);
    FormView* view = views.front();
    auto* ean = qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldIndex(u"DOKPROME:EAN")));
    ASSERT_TRUE(ean);
    auto* name = qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldIndex(u"DOKPROME:NAZIV")));
    ASSERT_TRUE(name);
    view->activateWindow();
    QApplication::setActiveWindow(view);
    ean->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ean->hasFocus());
    // Typed, then Tab: the name field takes the focus as the code is accepted, and the
    // form sends it on to the quantity.
    ean->setText(QStringLiteral("C"));
    name->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(name->text().trimmed(), u"Izdelek C");
    view->okButton()->click();
    EXPECT_FALSE(anyFormOpen());
    const auto lines = linesOf();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text(u"NAZIV").trimmed(), u"Izdelek C");
    context_.window = nullptr;
    QApplication::processEvents();
}

// A name typed over the product's name stays: "V redu" does not take the product again.
TEST_F(LineFormTest, ANameTypedOverTheProductsNameIsStored)
{
    QWidget window;
    window.show();
    context_.window = &window;
    open(Request::Insert, 1);
    FormView* view = window.findChild<FormView*>();
    ASSERT_TRUE(view);
    const auto control = [view](const char* use) {
        return qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldIndex(use)));
    };
    QLineEdit* ean = control("DOKPROME:EAN");
    QLineEdit* name = control("DOKPROME:NAZIV");
    ASSERT_TRUE(ean && name);
    view->activateWindow();
    QApplication::setActiveWindow(view);
    ean->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ean->setText(QStringLiteral("C"));
    name->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(name->text().trimmed(), u"Izdelek C");
    name->setFocus(Qt::OtherFocusReason);
    name->setText(QStringLiteral("Moje ime"));
    control("DOKPROME:KOLICINA")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    view->okButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(anyFormOpen());
    const auto lines = linesOf();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text(u"NAZIV").trimmed(), u"Moje ime");
    context_.window = nullptr;
    QApplication::processEvents();
}

// A product without stock: the warning comes once each time the quantity is entered,
// not again when the window takes the focus back as the warning's box closes.
TEST_F(LineFormTest, TheStockWarningComesOncePerEntryIntoTheQuantity)
{
    QWidget window;
    window.show();
    context_.window = &window;
    open(Request::Insert, 1);
    FormView* view = window.findChild<FormView*>();
    ASSERT_TRUE(view);
    const auto control = [view](const char* use) { return view->fieldWidget(view->form().fieldIndex(use)); };
    auto* ean = qobject_cast<QLineEdit*>(control("DOKPROME:EAN"));
    QWidget* quantity = control("DOKPROME:KOLICINA");
    ASSERT_TRUE(ean && quantity);
    view->activateWindow();
    QApplication::setActiveWindow(view);
    ean->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const auto warnings = [this] { return std::ranges::count(titles(), QStringLiteral(" NI ZALOGE")); };

    ean->setText(QStringLiteral("C"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(ean, &tab);  // the code is accepted, the form moves on to the quantity
    QApplication::processEvents();
    ASSERT_TRUE(quantity->hasFocus());
    EXPECT_EQ(warnings(), 1);
    // The box closes (V redu, Enter, Esc): the window is active again, the quantity has
    // the focus back; so after a popup or another window's dialog.
    for (const Qt::FocusReason back : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::OtherFocusReason}) {
        QFocusEvent in(QEvent::FocusIn, back);
        QApplication::sendEvent(quantity, &in);
    }
    EXPECT_EQ(warnings(), 1);
    // Left and clicked into again: a new entry, a new warning.
    control("DOKPROME:NAZIV")->setFocus(Qt::MouseFocusReason);
    quantity->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(warnings(), 2);
    context_.window = nullptr;
    QApplication::processEvents();
}

}  // namespace test_notelineformwindow
