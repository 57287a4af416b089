#include "platform/ui/displayfield.h"

#include <QLabel>

namespace platform::ui {

QLabel* displayField(QWidget* parent, int characters, const DisplayFieldOptions& options)
{
    auto* v = new QLabel(options.text, parent);
    if (!options.name.isEmpty())
        v->setObjectName(options.name);
    v->setFrameShape(QFrame::Panel);
    v->setFrameShadow(QFrame::Sunken);
    const int width = v->fontMetrics().averageCharWidth() * characters;
    v->setMinimumWidth(options.width == DisplayWidth::HalfCharacters ? width / 2 : width);
    v->setAlignment((options.align == DisplayAlign::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    v->setFocusPolicy(Qt::NoFocus);  // the focus passes it by
    // One line high in a row that a taller neighbour makes higher.
    v->setSizePolicy(v->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    if (!options.tip.isEmpty())
        v->setToolTip(options.tip);
    return v;
}

}  // namespace platform::ui
