#pragma once
// The strip over a document list: "Skladišče:" with the warehouse's number and name,
// the warehouse's type, and the transaction kind's number and description, each after
// the prompt the list gives them. The kind's fields are named "vrstaPrometa" and
// "opisPrometa", so that a list whose kind changes can show the new one.
//
// A list reads what the strip shows when it opens: context() (with enota and
// vrstaPrometa), warehouseName(), warehouseType() and kindDescription().

#include <QString>

#include <vector>

#include "platform/ui/displayrow.h"

namespace shell {

struct DocumentStripLayout {
    QString typePrompt;  // before the warehouse's type ("VS:", "Tip:")
    QString kindPrompt;  // before the kind ("VP:")
    int nameWidth = 24;  // of the warehouse's name, in characters
    int descriptionWidth = 20;
};

inline const QString kStripKind = QStringLiteral("vrstaPrometa");
inline const QString kStripKindDescription = QStringLiteral("opisPrometa");

template <class DocumentList>
std::vector<platform::ui::DisplayRowItem> documentStrip(const DocumentList& list, const DocumentStripLayout& layout)
{
    return {{.prompt = QStringLiteral("Skladišče:"),
             .characters = 3,
             .field = {.text = QString::number(list.context().enota)}},
            {.characters = layout.nameWidth, .field = {.text = list.warehouseName()}},
            {.prompt = layout.typePrompt, .characters = 12, .field = {.text = list.warehouseType()}},
            {.prompt = layout.kindPrompt,
             .characters = 2,
             .field = {.name = kStripKind, .text = QString::number(list.context().vrstaPrometa)}},
            {.characters = layout.descriptionWidth,
             .field = {.name = kStripKindDescription, .text = list.kindDescription()}}};
}

}  // namespace shell
