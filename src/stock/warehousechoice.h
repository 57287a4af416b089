#pragma once
// The warehouse of a stock window's choice: its field (by the warehouse's name or the
// picker) and its record, the product's name a stock list shows beside a code, and the
// frame of a stock list that only shows its rows. WarehouseChoiceWindow is an option
// window whose start button asks for a warehouse as the user arrives on it and as it is
// pressed: without one it beeps and puts the focus on the warehouse's name; with one its
// press starts. It shows the chosen warehouse's type under the fields
// ("Tip skladišča:"), worded as every other window words it.

#include <cstdint>
#include <optional>

#include "platform/data/context.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

class QLabel;

namespace stock {

// The warehouse's record, read aside; nothing for 0 or a code no warehouse has.
std::optional<platform::data::Record> warehouseRecord(platform::data::DataContext& data, std::int64_t code);

// A field of the product's record (by its code), read aside; blank when no product has it.
QString productText(platform::data::DataContext& data, const QString& ean, const char16_t* field);

// The column `heading` of the product's `field` beside its code: the product of the row's
// EAN (its first `codeChars` characters; all of it when negative), read aside.
platform::ui::ListColumn productColumn(QString heading, QString picture, int width, const char16_t* field,
                                       qsizetype codeChars = -1);

// A stock list that only shows its rows: in one sort order, without the select, insert,
// change and delete buttons, `close` on its close button.
platform::ui::ListDeclaration shownRowsList(QString procedure, QString title, QString file,
                                            platform::ui::ListSortOrder order, QString close);

// The field "Skladišče:" of `key`, typed by name, that opens on `initial`.
platform::report::OptionField warehouseField(const QString& key, int initial);

class WarehouseChoiceWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    // What a code no warehouse has does to the type shown.
    enum class Unknown : std::uint8_t { ClearsType, KeepsType };

    WarehouseChoiceWindow(platform::ui::WindowContext& context, platform::report::OptionWindowDeclaration declaration,
                          QString warehouseKey, Unknown unknown, QWidget* parent = nullptr);
    // The start button pressed: without a warehouse the focus goes back to its name.
    void confirm();
    QString typeShown() const;

private:
    void showType();
    std::optional<platform::data::Record> chosen();
    // The start button's check (a beep and the focus to the name without a warehouse).
    bool warehouseChosen();

    const QString key_;
    const Unknown unknown_;
    QLabel* type_ = nullptr;
    platform::ui::ButtonArrival* start_ = nullptr;
};

}  // namespace stock
