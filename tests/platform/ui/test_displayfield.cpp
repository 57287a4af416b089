// The display field: its width in characters or half characters, its alignment,
// name, first text and tip, that the focus passes it by, and that it stays one line
// high beside a taller neighbour.

#include "platform/ui/displayfield.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace test_displayfield {

using namespace platform::ui;

// Builds display fields on plain widgets and checks the label that comes back. One test walks a
// table of cases, each holding the arguments and the result expected of them; the other lays a
// field out beside a taller editor. No window is shown, so sizes come from the font metrics and
// from a layout run by hand.
struct FieldCase {
    const char* what;
    int characters;
    DisplayFieldOptions options;
    int widthInHalves;  // the expected minimum width, in halves of an average character
    Qt::Alignment alignment;
};

TEST(DisplayFieldTest, TakesWidthAlignmentAndOptions)
{
    const FieldCase cases[] = {
        {"plain", 12, {}, 24, Qt::AlignLeft | Qt::AlignVCenter},
        {"named total on the right",
         14,
         {.name = QStringLiteral("zDDV"), .tip = QStringLiteral("Znesek z DDV"), .align = DisplayAlign::Right},
         28,
         Qt::AlignRight | Qt::AlignVCenter},
        {"with a first text", 3, {.text = QStringLiteral("101")}, 6, Qt::AlignLeft | Qt::AlignVCenter},
        {"half characters", 40, {.width = DisplayWidth::HalfCharacters}, 40, Qt::AlignLeft | Qt::AlignVCenter},
        {"width left to the text", 0, {.text = QStringLiteral("MP")}, 0, Qt::AlignLeft | Qt::AlignVCenter},
    };
    QWidget parent;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel* field = displayField(&parent, c.characters, c.options);
        ASSERT_EQ(field->parentWidget(), &parent);
        const int average = field->fontMetrics().averageCharWidth();
        // Measuring with the label's own font keeps the check independent of the font installed.
        // With an average of 7 pixels, 12 characters are 24 halves and 7 * 24 / 2 gives 84.
        EXPECT_EQ(field->minimumWidth(), average * c.widthInHalves / 2);
        EXPECT_EQ(field->alignment(), c.alignment);
        EXPECT_EQ(field->objectName(), c.options.name);
        EXPECT_EQ(field->text(), c.options.text);
        EXPECT_EQ(field->toolTip(), c.options.tip);
        EXPECT_EQ(field->frameShape(), QFrame::Panel);
        EXPECT_EQ(field->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    }
    // The labels of the loop are still children of the parent, so the named one can be found among
    // them.
    EXPECT_EQ(parent.findChild<QLabel*>(QStringLiteral("zDDV"))->toolTip(), QStringLiteral("Znesek z DDV"));
}

TEST(DisplayFieldTest, StaysOneLineHighBesideATallerNeighbour)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QLabel* field = displayField(&row, 10, {.text = QStringLiteral("GLAVNO SKLADIŠČE")});
    auto* tall = new QPlainTextEdit(&row);
    tall->setMinimumHeight(5 * field->sizeHint().height());
    layout->addWidget(field);
    layout->addWidget(tall);
    // The row is 8 lines high, so a label free to grow would be stretched well past one line.
    row.resize(600, 8 * field->sizeHint().height());
    // Places the children now, as a row that is not shown has not been laid out yet.
    layout->activate();
    EXPECT_EQ(field->height(), field->sizeHint().height());
}

}  // namespace test_displayfield
