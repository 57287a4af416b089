// The delivery-note line form in its window: what is typed reaches the stored line.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "lineformfixture.h"
#include "platform/ui/formview.h"

namespace {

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
    name->setFocus();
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

}  // namespace
