#pragma once
// The display field: a sunken panel that shows a value the user reads but does not
// edit (a warehouse's name in a list's header strip, the totals under a list, the
// key of the document a window works on). It is as wide as the given number of
// average characters of its font (or half as many, for the narrow fields of the
// selection windows), takes no focus, and may carry a name by which the window's
// refresh finds it, a first text, a tip and its alignment:
//
//     row->addWidget(displayField(panel, 14, {.name = QStringLiteral("zDDV"),
//                                             .tip = QStringLiteral("Znesek z DDV"),
//                                             .align = DisplayAlign::Right}));
//     kindName_ = displayField(this, 40);

#include <QString>

#include <cstdint>

class QLabel;
class QWidget;

namespace platform::ui {

// Which side of the field its text keeps to (always centred in height).
enum class DisplayAlign : std::uint8_t { Left, Right };
// What the field's width counts: whole average characters, or halves of them.
enum class DisplayWidth : std::uint8_t { Characters, HalfCharacters };

struct DisplayFieldOptions {
    QString name;  // the object name a refresh finds the field by (none when empty)
    QString text;  // what the field shows at first
    QString tip;
    DisplayAlign align = DisplayAlign::Left;
    DisplayWidth width = DisplayWidth::Characters;
};

// A display field of `parent`, at least `characters` wide (counted as `options.width`
// says); zero leaves the width to the text.
QLabel* displayField(QWidget* parent, int characters, const DisplayFieldOptions& options = {});

}  // namespace platform::ui
