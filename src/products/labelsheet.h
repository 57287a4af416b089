#pragma once
// Shelf labels on a sheet of self-adhesive labels: the two sheets the firm uses,
// where printing starts on the first sheet, what one label shows, and the report
// pages they make. Every label print of the program (one product, marked products,
// the labels of a goods receipt) lays its labels out through LabelSheet:
//
//     LabelSheet sheet(control, LabelSheetKind::Normal, clampedStart(kind, row, column));
//     for (...) sheet.add(labelOf(product, unitName, options), count);
//     sheet.finish();
//
// Labels fill a row from left to right, then the next row down; after the last row
// the next label goes to the first place of a new sheet. The places before the start
// position stay empty (on the first sheet only). A sheet is laid on A4 without the
// printer's margins: every label, and every bar code, lies inside its label and the
// page.

#include <array>
#include <cstdint>

#include <QPointF>
#include <QSizeF>
#include <QString>

#include "platform/core/decimal.h"
#include "platform/report/layout.h"
#include "platform/report/reportrun.h"

namespace platform::data {
class Record;
}

namespace products {

enum class LabelSheetKind : std::uint8_t {
    Normal,  // 70 x 36 mm, 3 across and 8 down: 24 labels with a bar code
    Small,   // 2.75 x 1 inch, 3 across and 11 down: 33 labels with the code as text
};

struct LabelSheetGeometry {
    QSizeF label;    // mm
    int across = 3;
    int down = 8;
    QPointF origin;  // the first label's top left corner, mm from the sheet's
    int perSheet() const { return across * down; }
};

const LabelSheetGeometry& labelSheetGeometry(LabelSheetKind kind);

// Where printing starts on the first sheet, from 1 at the top left.
struct LabelStart {
    int row = 1;
    int column = 1;
    friend bool operator==(const LabelStart&, const LabelStart&) = default;
};

// The start position as printed: 0 (or less) counts as 1, a row below the sheet's
// last as its last row, a column beyond the third as the third.
int clampedRow(LabelSheetKind kind, int row);
int clampedColumn(LabelSheetKind kind, int column);
LabelStart clampedStart(LabelSheetKind kind, int row, int column);
// Empty places before the first label.
int skippedLabels(LabelSheetKind kind, LabelStart start);
// Whether `count` labels from the start position need more than one sheet (the
// windows' warning "Več kot   1  list  !").
bool moreThanOneSheet(LabelSheetKind kind, std::int64_t count, LabelStart start);

// The empty places before the first label counted from a row and column as entered,
// without holding them within the sheet: (row - 1) x 3 + (column - 1), none below 1.
// Row 0 with column 3 skips none, row 2 with column 0 skips 2, and a count beyond a
// sheet goes on over the next sheet. The goods-receipt labels start this way.
struct LabelBlanks {
    int count = 0;
    friend bool operator==(const LabelBlanks&, const LabelBlanks&) = default;
};
LabelBlanks enteredBlanks(LabelSheetKind kind, int row, int column);
bool moreThanOneSheet(LabelSheetKind kind, std::int64_t count, LabelBlanks blanks);

// What a label shows, line by line; an empty line prints nothing.
struct LabelContent {
    QString name;       // the product's name (ARTIKLI:NAZIV)
    QString code;       // the code line (LOC:EAN)
    bool barcode = false;  // the code line as a Code 39 bar code (normal sheet)
    QString unit;       // the unit of measure's name
    QString price;      // LOC:CENA
    QString discount;   // LOC:CENAPOPUST (normal sheet)
};

// The choices of a label print that shape each label.
struct LabelOptions {
    LabelSheetKind sheet = LabelSheetKind::Normal;
    bool withoutPrice = false;       // "Izpis brez cene"
    platform::Decimal discount;      // cash discount in percent (GLO:POPUSTZAGOTOVINO)
    bool supplierMode = false;       // Glo:PodgrupaDobavitelj not 0
};

// Whether Code 39 carries the text as it is: digits, capital letters, blank and
// "-.$/+%". A code it cannot carry (small letters, Č) prints as text, never altered.
bool code39Carries(QStringView text);
// The code line: in supplier mode characters 1-2, two blanks, 3-5, two blanks, 6-9 of
// the code; otherwise the code between asterisks (Code 39's start and stop).
QString labelCodeLine(const QString& ean, bool supplierMode);
// "12,50 €" (the price with VAT, leading blanks dropped); empty without price.
QString labelPriceLine(const platform::Decimal& priceWithVat, bool withoutPrice);
// "gotovina -  3,0%     9,70 €"; empty without price or without a discount.
QString labelDiscountLine(const platform::Decimal& priceWithVat, const platform::Decimal& percent,
                          bool withoutPrice);
// The label of the product in an ARTIKLI record with its unit's name.
LabelContent labelOf(const platform::data::Record& product, const QString& unitName, const LabelOptions& options);

// Lays labels on sheets through the report engine: one detail band per row of labels.
// It must live until finish() has ended the report's pages.
class LabelSheet {
public:
    LabelSheet(platform::report::ReportControl& control, LabelSheetKind kind, LabelStart start);
    LabelSheet(platform::report::ReportControl& control, LabelSheetKind kind, LabelBlanks blanks);
    LabelSheet(const LabelSheet&) = delete;
    LabelSheet& operator=(const LabelSheet&) = delete;

    // `count` copies of a label; the first label printed brings the empty places of the
    // start position before it. False when the pass was cancelled meanwhile.
    bool add(const LabelContent& label, std::int64_t count = 1);
    // Ends the last row and the report's pages. Without a label nothing is printed at
    // all (the report is empty), whatever the start position.
    void finish();

    std::int64_t labelCount() const { return labels_; }

    // The layout of a sheet whose row reads `row` (exposed for the goods-receipt labels'
    // own runs and for tests).
    struct Slot {
        bool used = false;
        LabelContent label;
    };
    using Row = std::array<Slot, 3>;
    static platform::report::ReportLayout layout(LabelSheetKind kind, const Row& row);

private:
    void place(const LabelContent* label);  // nullptr: an empty place
    void flushRow();

    platform::report::ReportControl& control_;
    LabelSheetKind kind_;
    int blanks_ = 0;  // empty places before the first label
    Row row_;
    int filled_ = 0;  // places of the row taken
    std::int64_t labels_ = 0;
    platform::report::ReportWriter* writer_ = nullptr;
};

}  // namespace products
