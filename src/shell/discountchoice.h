#pragma once
// IzborNacinPopust " DOLOČITEV UPOŠTEVANJA POPUSTA": the small window in which a document
// list asks how a document's new total discount meets the discounts on its lines:
// added to each line's discount (" Doda", "D") or put in their place (" Prekrije ",
// "P"). It opens on "P"; "V redu" closes it, and closing it any other way gives the
// choice it shows. The answer goes to the caller of this opening only (its
// continuation), never through a value another window could change meanwhile. The
// delivery-note lists use it after their header form; the receipt, return and
// pro-forma lists do the same.

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QString>

#include "platform/core/decimal.h"

class QRadioButton;
class QPushButton;

namespace platform::ui {
class WindowContext;
}

namespace shell {

enum class DiscountCombination : char { Add = 'D', Replace = 'P' };

// "D" or "P".
QString discountLetter(DiscountCombination choice);

// A line's new discount under the document's total: its own plus the total ("D"), or
// the total ("P").
platform::Decimal combinedDiscount(const platform::Decimal& line, const platform::Decimal& total,
                                   DiscountCombination how);

// The messages of a total discount spread over a document's lines.
namespace discountspread {
inline const QString kTitle = QStringLiteral(" OPOZORILO");
inline const QString kWriteFailed = QStringLiteral(" Napaka pri ažuriranju postavke dokumenta s skupnim popustom!||");
inline const QString kUnchanged = QStringLiteral("|| Postavke dokumenta niso spremenjene.");
// Line `line` with discount `own` would come to more than 100 % under `total`.
QString overHundred(const platform::Decimal& total, std::int64_t line, const platform::Decimal& own);
}  // namespace discountspread

class IzborNacinPopustDialog : public QDialog {
public:
    static inline const QString kProcedure = QStringLiteral("IzborNacinPopust");
    static inline const QString kTitle = QStringLiteral(" DOLOČITEV UPOŠTEVANJA POPUSTA");

    IzborNacinPopustDialog(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    ~IzborNacinPopustDialog() override;

    platform::ui::WindowContext& context() const { return context_; }
    // The choice the window shows.
    DiscountCombination choice() const;
    QRadioButton* replaceButton() const { return replace_; }
    QRadioButton* addButton() const { return add_; }
    QPushButton* okButton() const { return ok_; }

    // The window open for `context` (the one opened last), nullptr when none.
    static IzborNacinPopustDialog* openFor(const platform::ui::WindowContext& context);

protected:
    void done(int result) override;

private:
    platform::ui::WindowContext& context_;
    QRadioButton* replace_ = nullptr;
    QRadioButton* add_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Opens the window for `context` (blocking only its window) and returns at once; `done`
// gets the choice when it closes (the choice shown, "P" when its window went away).
void openIzborNacinPopust(platform::ui::WindowContext& context, std::function<void(DiscountCombination)> done);

}  // namespace shell
