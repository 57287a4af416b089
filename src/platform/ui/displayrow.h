#pragma once
// A row of display fields, each after its prompt: the strip of values over a list
// (the warehouse and the kind a document list shows) or the totals under it. Items
// stand left to right; the first one placed `Right` starts the row's right end (a
// stretch goes before it), so that it and those after it keep to the right:
//
//     addDisplayRow(panel, *row, {{.characters = 6, .field = {.name = QStringLiteral("postavk")},
//                                  .place = RowPlace::Right},
//                                 {.prompt = QStringLiteral("SKUPAJ:"), .characters = 14,
//                                  .field = {.name = QStringLiteral("zDDV"), .align = DisplayAlign::Right}}});
//
// displayRowPanel makes such a row a list's panel (ListPanel) whose fields show the
// texts a function gives them, by name, after every change of the page or the highlight.

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/displayfield.h"
#include "platform/ui/list.h"

class QBoxLayout;

namespace platform::ui {

// Where an item of a row stands: after the one before, or at the start of the row's right end.
enum class RowPlace : std::uint8_t { Next, Right };

struct DisplayRowItem {
    QString prompt;  // a caption before the field; empty: none
    int characters = 0;
    DisplayFieldOptions field;
    RowPlace place = RowPlace::Next;
};

// Adds the items' prompts and fields to `row` (the widgets children of `parent`). True
// when an item went to the right end: the row holds its stretch.
bool addDisplayRow(QWidget* parent, QBoxLayout& row, const std::vector<DisplayRowItem>& items);

// The texts of a row's fields by their names; a name the row does not hold is passed by.
using DisplayTexts = std::vector<std::pair<QString, QString>>;

// A list's panel that is one row of `items` (no margins), its fields showing `texts`.
ListPanel displayRowPanel(std::vector<DisplayRowItem> items, std::function<DisplayTexts(ListController&)> texts);

// Shows `texts` in the display fields of `panel` found by name.
void showDisplayTexts(QWidget* panel, const DisplayTexts& texts);

}  // namespace platform::ui
