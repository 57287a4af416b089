#pragma once
// The strip over a document list: "Skladišče:" with the warehouse's number and name,
// the warehouse's type, and the transaction kind's number and description, each after
// the prompt the list gives them. The kind's fields are named "vrstaPrometa" and
// "opisPrometa", so that a list whose kind changes can show the new one.
//
// A list reads what the strip shows when it opens: context() (with enota and
// vrstaPrometa), warehouseName(), warehouseType() and kindDescription().

#include <QString>

#include <algorithm>
#include <vector>

#include "platform/ui/displayrow.h"

namespace shell {

struct DocumentStripLayout {
    QString typePrompt;  // before the warehouse's type ("VS:", "Tip:")
    QString kindPrompt;  // before the kind ("VP:")
    int nameWidth = 24;  // of the warehouse's name, in characters
    int descriptionWidth = 20;
    // The kind and its description before the warehouse's type (else after it).
    bool kindBeforeType = false;
    // The fields' tips: the warehouse's number and name, the kind and its description.
    QString warehouseTip, nameTip, kindTip, descriptionTip;
};

inline const QString kStripKind = QStringLiteral("vrstaPrometa");
inline const QString kStripKindDescription = QStringLiteral("opisPrometa");

template <class DocumentList>
std::vector<platform::ui::DisplayRowItem> documentStrip(const DocumentList& list, const DocumentStripLayout& layout)
{
    // The warehouse's number blank when 0 ("@n3B").
    const auto enota = list.context().enota;
    std::vector<platform::ui::DisplayRowItem> items{
        {.prompt = QStringLiteral("Skladišče:"),
         .characters = 3,
         .field = {.text = enota == 0 ? QString() : QString::number(enota), .tip = layout.warehouseTip}},
        {.characters = layout.nameWidth, .field = {.text = list.warehouseName(), .tip = layout.nameTip}},
        {.prompt = layout.typePrompt, .characters = 12, .field = {.text = list.warehouseType()}},
        {.prompt = layout.kindPrompt,
         .characters = 2,
         .field = {.name = kStripKind, .text = QString::number(list.context().vrstaPrometa), .tip = layout.kindTip}},
        {.characters = layout.descriptionWidth,
         .field = {.name = kStripKindDescription, .text = list.kindDescription(), .tip = layout.descriptionTip}}};
    if (layout.kindBeforeType)
        std::rotate(items.begin() + 2, items.begin() + 3, items.end());
    return items;
}

}  // namespace shell
