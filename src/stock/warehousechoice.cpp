/*
 * Reads a warehouse or a product aside by its code, builds the column, list and field declarations
 * that stock windows share, and runs an option window that starts only with a warehouse chosen.
 * That window keeps no record: each edit of its fields and each check of the start button looks
 * the warehouse up again from the window's current values. Edits lead to the type label, a press
 * through the check to start().
 */
#include "stock/warehousechoice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/buttonarrival.h"
#include "products/productreportfields.h"
#include "shell/documentselection.h"
#include "shell/recordlookup.h"

namespace stock {

using platform::data::Record;

std::optional<Record> warehouseRecord(platform::data::DataContext& data, std::int64_t code)
{
    platform::data::FileAccess* f = data.file(u"SFENOTE");
    // Code 0 means that no warehouse is chosen and is answered without a read. A blank or
    // non-numeric value ends here too, since chosen() turns it into 0 with toLongLong.
    if (!f || code == 0)
        return std::nullopt;
    return shell::readAside(*f, u"SFENOTE:ENOTAKLJUC", [code](Record& r) { r.setInteger(u"ENOTA", code); });
}

QString productText(platform::data::DataContext& data, const QString& ean, const char16_t* field)
{
    platform::data::FileAccess* f = data.file(u"ARTIKLI");
    if (!f)
        return {};
    const auto found = shell::readAside(*f, u"ARTIKLI:SIFRAKLJUC", [&ean](Record& r) { r.setText(u"EAN", ean); });
    return found ? found->text(field) : QString();
}

platform::ui::ListColumn productColumn(QString heading, QString picture, int width, const char16_t* field,
                                       qsizetype codeChars)
{
    // The lookup runs for the row it is given, so the column needs no field in the list's own
    // file. With codeChars 3 an EAN of "12345" is looked up as "123"; with -1 left() returns it
    // whole. The lambda keeps only the pointer `field`, so the name must outlive the column, as a
    // literal does.
    return platform::ui::column(std::move(heading), {}, std::move(picture), width)
        .relatedBy([field, codeChars](platform::data::DataContext& data, const Record& row) {
            return platform::data::Value(productText(data, row.text(u"EAN").left(codeChars), field));
        });
}

platform::ui::ListDeclaration shownRowsList(QString procedure, QString title, QString file,
                                            platform::ui::ListSortOrder order, QString close)
{
    platform::ui::ListDeclaration d{
        .procedure = std::move(procedure), .title = std::move(title), .file = std::move(file), .sortOrders = {order}};
    d.buttons = {.select = {}, .insert = {}, .change = {}, .remove = {}, .close = std::move(close)};
    return d;
}

platform::report::OptionField warehouseField(const QString& key, int initial)
{
    platform::report::OptionField f =
        products::codeListField(key, QStringLiteral("Skladišče:"), QStringLiteral("@n3B"),
                                QStringLiteral("Šifra skladišča, v katerem so izdelki"),
                                products::CodeList::warehouses(), products::CodeEntry::ByNameOnly);
    f.opening = platform::report::OptionOpening::Initial;
    f.initial = initial;
    return f;
}

WarehouseChoiceWindow::WarehouseChoiceWindow(platform::ui::WindowContext& context,
                                             platform::report::OptionWindowDeclaration declaration,
                                             QString warehouseKey, Unknown unknown, QWidget* parent)
    : OptionWindow(context, std::move(declaration), parent), key_(std::move(warehouseKey)), unknown_(unknown)
{
    // Drops this window's own slots on the click, so that a press reaches start() only by way of
    // warehouseChosen().
    disconnect(startButton(), &QPushButton::clicked, this, nullptr);
    start_ = platform::ui::ButtonArrival::attach(
        *startButton(), [this](platform::ui::ButtonArrival::Moment) { return warehouseChosen(); }, [this] { start(); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Tip skladišča:")));
    type_ = new QLabel;
    type_->setObjectName(QStringLiteral("LOC:TIPSKLADISCA"));
    type_->setMinimumWidth(20 * type_->fontMetrics().averageCharWidth());
    row->addWidget(type_, 1);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, row);
    // Finds the line edits that exist by now, so the base constructor must have built the fields.
    // textChanged also reports text set by code, such as a picked warehouse; editingFinished
    // follows Enter or the loss of focus.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        connect(e, &QLineEdit::textChanged, this, &WarehouseChoiceWindow::showType);
        connect(e, &QLineEdit::editingFinished, this, &WarehouseChoiceWindow::showType);
    }
    // The opening value was set before the connections above, so its type is shown here.
    showType();
}

std::optional<Record> WarehouseChoiceWindow::chosen()
{
    return warehouseRecord(context().data(), values().value(key_).toLongLong());
}

// The label's present text goes along as the fallback for a type without wording. A code of 0
// counts as unknown as well: after a known warehouse it blanks the label under ClearsType, while
// under KeepsType the former type stays.
void WarehouseChoiceWindow::showType()
{
    // Another type leaves the text as it was.
    if (const auto w = chosen())
        type_->setText(shell::DocumentSelection::warehouseTypeText(platform::clipped(w->text(u"TIP")), type_->text()));
    else if (unknown_ == Unknown::ClearsType)
        type_->clear();
}

QString WarehouseChoiceWindow::typeShown() const
{
    return type_->text();
}

void WarehouseChoiceWindow::confirm()
{
    start_->press();
}

bool WarehouseChoiceWindow::warehouseChosen()
{
    // A press can come while the cursor is still in a field. Emitting its signal runs the handlers
    // of a finished edit first, so that chosen() reads what they leave in the values.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    if (chosen())
        return true;
    QApplication::beep();
    // The warehouse is chosen by its name: its code only shows.
    if (QWidget* name = findChild<QWidget*>(key_ + QStringLiteral("/naziv")))
        name->setFocus(Qt::OtherFocusReason);
    return false;
}

}  // namespace stock
