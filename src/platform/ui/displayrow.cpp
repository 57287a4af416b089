/*
 * Lays out prompts and display fields in one row and fills the fields by object name;
 * displayRowPanel() packs both steps into a ListPanel, so the names in the items must match those
 * in the texts.
 */
#include "platform/ui/displayrow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace platform::ui {

bool addDisplayRow(QWidget* parent, QBoxLayout& row, const std::vector<DisplayRowItem>& items)
{
    bool right = false;
    for (const DisplayRowItem& item : items) {
        // Only the first Right adds a stretch: with Next, Right, Next the second and third items
        // both stand at the right end.
        if (item.place == RowPlace::Right && !right) {
            row.addStretch(1);
            right = true;
        }
        if (!item.prompt.isEmpty())
            row.addWidget(new QLabel(item.prompt, parent));
        row.addWidget(displayField(parent, item.characters, item.field));
    }
    return right;
}

ListPanel displayRowPanel(std::vector<DisplayRowItem> items, std::function<DisplayTexts(ListController&)> texts)
{
    ListPanel panel;
    panel.make = [items = std::move(items)](ListController&) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        addDisplayRow(widget, *row, items);
        return widget;
    };
    panel.refresh = [texts = std::move(texts)](QWidget* widget, ListController& list) {
        showDisplayTexts(widget, texts(list));
    };
    return panel;
}

void showDisplayTexts(QWidget* panel, const DisplayTexts& texts)
{
    // A field that `texts` does not name keeps what it shows, so clearing one takes an entry with
    // empty text.
    for (const auto& [name, text] : texts)
        if (auto* field = panel->findChild<QLabel*>(name))
            field->setText(text);
}

}  // namespace platform::ui
