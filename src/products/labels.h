#pragma once
// Shelf labels of one product and of the products marked in a marker list.
//
// OknoIzpisNalepk " IZPIS NALEPK": the product lists call it, modally in their own
// context, for the product they stand on, with the product's code, its text (code, a
// blank and the name) and the proposed number of labels (its stock), by value:
//
//     products::OknoIzpisNalepk(context, {.ean = code, .tekst = code + u' ' + name, .stevec = 12}, done);
//
// It asks for the number of labels, the start position on the sheet, "Izpis brez
// cene" and the cash discount; "IZPIS NALEPK   [F7]" asks for the printer
// ("Izberi tiskalnik") and prints IzpisNalepkIzdelka (the normal sheet with bar
// codes) or, when the setting "ManjseNalepke" is 1, IzpisNalepkIzdelkaManjse (the
// small sheet); the window stays open, the count and text cleared, for another print.
//
// IzpisNalepkIzbranihIzdelkov and IzpisNalepkIzbranihIzdelkovManjse: a marker list
// (the label selection list, the search by content) hands the codes of its marked
// products by value; the report first asks OknoIzpisNalepkIzbranih " IZPIS NALEPK za
// izbrane izdelke" for the start position, the price options and one label per row
// or per unit in stock, then prints the labels of those products in code order, one
// row per stock record.
//
// Called by name (shell::windowProcedure), the same windows read the call from the
// caller's context values under the keys below, which the caller sets just before the
// call; without "Glo:OznaceniZapisi" a marked-products print ends as cancelled,
// silently.
//
// The start row is taken as entered and a column above 3 becomes 3; the empty places
// before the first label are (row - 1) x 3 + (column - 1), none when that is below 1,
// and a count past the sheet runs on over the next one. The warning "Več kot   1
// list  !" counts the same empty places against the places of the sheet that prints
// (33 on the small sheet), so that it appears only when the labels do need a second
// sheet. "Izpis brez cene" is proposed from the last choice made in a
// label window, except in OknoIzpisNalepkIzbranih, which clears it (and that choice)
// as it opens; the cash discount is the shared GLO:POPUSTZAGOTOVINO (a change lasts
// until the program ends). The marked-products window keeps both choices when left
// through " PREKLIČI" as well, without printing.

#include <cstdint>
#include <optional>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/core/decimal.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "products/labelsheet.h"
#include "shell/handover.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace products {

namespace labelkey {
inline const QString Ean = QStringLiteral("ARTIKLI:EAN");        // the product (text)
inline const QString& Tekst = shell::handover::TEKST;            // shown: code, a blank, the name
inline const QString& Stevec = shell::handover::STEVEC;          // labels proposed (whole number)
// The marked products' codes (a QStringList), as a marker list hands them.
inline const QString OznaceniZapisi = QStringLiteral("Glo:OznaceniZapisi");
}  // namespace labelkey

// A product list's call of OknoIzpisNalepk.
struct LabelCall {
    QString ean;
    QString tekst;
    std::int64_t stevec = 0;
};

// A marker list's call of the marked-products prints: the codes of the marked rows
// (a product counts as marked when any of its rows is). No codes at all (no hand-over)
// ends the print as cancelled.
struct MarkedLabels {
    std::optional<QStringList> codes;
};

// --- the runs ------------------------------------------------------------------------

// A print of one product's labels.
struct ProductLabelRun {
    QString ean;
    std::int64_t count = 0;
    LabelStart start;  // as entered: the empty places are counted from it
    LabelOptions options;
};

// A print of the marked products' labels.
struct MarkedLabelRun {
    QStringList codes;
    bool oneEach = false;  // "En izdelek -> ena nalepka": one label per row
    LabelStart start;      // as entered, as in a one-product print
    LabelOptions options;
};

// The labels of a stock record: one when one each; otherwise the stock rounded to a
// whole number, 0 giving one label and a negative stock (before rounding) none.
std::int64_t labelsForStock(const platform::Decimal& stock, bool oneEach);

// "IzpisNalepkIzdelka" / "IzpisNalepkIzdelkaManjse" by the options' sheet.
platform::report::ReportProcedure izpisNalepkIzdelka(ProductLabelRun run);
// "IzpisNalepkIzbranihIzdelkov" / "IzpisNalepkIzbranihIzdelkovManjse".
platform::report::ReportProcedure izpisNalepkIzbranihIzdelkov(MarkedLabelRun run);

// --- the windows' values -------------------------------------------------------------

// What a label window shows and keeps while it is open, without its widgets.
class LabelWindowValues {
public:
    // Opening: row and column 1; "Izpis brez cene" as last chosen in a label window;
    // the discount from GLO:POPUSTZAGOTOVINO; the sheet by "ManjseNalepke" (or given).
    explicit LabelWindowValues(LabelSheetKind sheet, LabelCall call = {});

    LabelSheetKind sheet() const { return sheet_; }
    const QString& ean() const { return ean_; }
    QString tekst;
    std::int64_t stevec = 0;
    bool withoutPrice = false;
    platform::Decimal discount;
    bool oneEach = false;  // the marked-products window

    int row() const { return row_; }
    int column() const { return column_; }
    // Typed values: the row as typed (none below 0), a column above 3 as 3; true when
    // the value had to change (the focus then stays on the field).
    bool setRow(int row);
    bool setColumn(int column);
    LabelStart start() const { return {row_, column_}; }
    // The empty places before the first label, from the row and column as entered.
    LabelBlanks blanks() const { return enteredBlanks(sheet_, row_, column_); }

    // "Več kot   1  list  !": more labels than the first sheet holds after the blanks.
    bool warning() const { return moreThanOneSheet(sheet_, stevec, blanks()); }

    LabelOptions options() const;
    // The choices kept for the next window ("Izpis brez cene") and the shared discount.
    void keepChoices() const;
    // The print took the count and the text.
    void printed();

private:
    LabelSheetKind sheet_;
    QString ean_;
    int row_ = 1;
    int column_ = 1;
};

// The sheet the setting "ManjseNalepke" chooses for a one-product print.
LabelSheetKind productLabelSheet();

// The label window of both kinds: one product (with its count and warning) or the
// marked products (with one label per row).
class LabelWindow : public QDialog {
    Q_OBJECT

public:
    enum class Kind : std::uint8_t { Product, Marked };

    LabelWindow(platform::ui::WindowContext& context, Kind kind, LabelWindowValues values, QWidget* parent = nullptr);
    ~LabelWindow() override;

    const LabelWindowValues& values() const { return values_; }
    Kind kind() const { return kind_; }
    QLineEdit* countEntry() const { return count_; }
    QLineEdit* rowEntry() const { return row_; }
    QLineEdit* columnEntry() const { return column_; }
    QLineEdit* discountEntry() const { return discount_; }
    QCheckBox* withoutPriceBox() const { return withoutPrice_; }
    QCheckBox* oneEachBox() const { return oneEach_; }
    QLabel* warningText() const { return warning_; }
    QLabel* picture() const { return picture_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Whether the user left it through its print button (the marked-products window).
    bool confirmed() const { return confirmed_; }
    // Prints started from it (the one-product window).
    int prints() const { return prints_; }

    // The print button: the entries into the values, then the print (Product) or the
    // window closed as confirmed (Marked).
    void print();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeEntries();
    void showValues();
    void showWarning();
    void printProduct();

    platform::ui::WindowContext& context_;
    Kind kind_;
    LabelWindowValues values_;
    QLineEdit* tekst_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLineEdit* row_ = nullptr;
    QLineEdit* column_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* picture_ = nullptr;
    QCheckBox* withoutPrice_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QCheckBox* oneEach_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool confirmed_ = false;
    bool printing_ = false;
    bool keepFocus_ = false;
    int prints_ = 0;
    int ticket_ = 0;
};

// The picture beside the labels' start position ("BarcodePredogled.gif"): a label with
// a bar code, drawn by the program.
QPixmap barcodePreviewPicture();

// OknoIzpisNalepk: answers Completed once it printed, Cancelled otherwise.
void OknoIzpisNalepk(platform::ui::WindowContext& context, const LabelCall& call, platform::ui::Continuation done);
void OknoIzpisNalepk(platform::ui::WindowContext& context, platform::ui::Request request,
                     platform::ui::Continuation done);

// OknoIzpisNalepkIzbranih: `done` gets the choices when confirmed, nothing otherwise.
void OknoIzpisNalepkIzbranih(platform::ui::WindowContext& context, LabelSheetKind sheet,
                             std::function<void(std::optional<LabelWindowValues>)> done);

void IzpisNalepkIzbranihIzdelkov(platform::ui::WindowContext& context, const MarkedLabels& marked,
                                 platform::ui::Continuation done);
void IzpisNalepkIzbranihIzdelkovManjse(platform::ui::WindowContext& context, const MarkedLabels& marked,
                                       platform::ui::Continuation done);
void IzpisNalepkIzbranihIzdelkov(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);
void IzpisNalepkIzbranihIzdelkovManjse(platform::ui::WindowContext& context, platform::ui::Request request,
                                       platform::ui::Continuation done);

// Registers "OknoIzpisNalepk", "IzpisNalepkIzbranihIzdelkov" and
// "IzpisNalepkIzbranihIzdelkovManjse" with the shell (shell::installWindowProcedure).
void installLabelProcedures();

}  // namespace products
