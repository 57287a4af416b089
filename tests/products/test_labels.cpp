// Shelf labels: where the labels land on the two sheets from a start position, what
// one label shows (price, cash discount, code line, bar code), that every label and
// bar code lies inside its label and the page, the labels of marked products (one row
// per stock record and the count rule), and the label windows' values and printer
// request.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include "platform/core/picture.h"
#include "platform/report/render.h"
#include "platform/report/reportfixture.h"
#include "products/labels.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_labels {

using namespace platform::report;
using namespace platform::ui;
using namespace products;
using platform::Decimal;
using platform::data::Value;

// The tests put a few products and stock records into ARTIKLI and ZALOGA, run a label report
// through ReportRun and read the finished PageModel back instead of looking at paper. run() swaps
// the preview for a presenter that stores the pages in pages_, and placesOf() and labelTexts()
// turn the positions on those pages back into rows, columns and label texts. Other tests set up
// LabelWindowValues or a real LabelWindow, whose messages and printer requests are gathered in
// messages_. The report and window settings live in shell::globals(), which the fixture saves and
// restores, while the price choice kept by the windows has to be reset by the test that leaves it
// set.
Decimal D(const char* text) { return Decimal::numericValue(text); }

// Where a label lies: its sheet (page) and place.
struct Place {
    int page = 0;
    int row = 0;
    int column = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// GoogleTest prints a Place through this operator when an EXPECT_EQ on two places fails.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << "page " << p.page << " row " << p.row << " column " << p.column;
}

class LabelsTest : public testsupport::WindowTest {
protected:
    LabelsTest()
    {
        // The copy has to come before the settings below change, since the destructor writes it
        // back for the next test.
        saved_ = shell::globals();
        shell::globals().PodgrupaDobavitelj = 0;
        shell::globals().ManjseNalepke = 0;
        shell::globals().POPUSTZAGOTOVINO = Decimal();
        // Unit 1 is the one unit on file, so products with unit 1 show "kos" and NONE, with unit
        // 9, finds no name.
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        product("P1", "Kladivo", "10", 1);
        product("0123", "Vodna črpalka", "12.5", 1);
        product("abc", "Mali izdelek", "1", 1);
        product("ČEP1", "Čep za sod", "2", 1);
        product("ABCDEFGHIJ", "Dobaviteljev izdelek", "3", 1);
        product("S1", "Dve skladišči", "4", 1);
        product("NEG", "Negativna zaloga", "5", 1);
        product("ZERO", "Skoraj nič", "6", 1);
        product("NONE", "Brez zaloge", "7", 9);  // a unit SFEM does not hold
        product("UNMARKED", "Ni označen", "8", 1);
        // Two records for one product: 4.6 rounds to 5 labels and 2.2 to 2, so a marked S1 prints
        // seven labels, or two when each record gives one.
        stock("S1", 1, "4.6");
        stock("S1", 2, "2.2");
        stock("NEG", 1, "-0.4");
        stock("ZERO", 1, "0.4");
        // This product has stock but is in no marked list, so it would turn up among the printed
        // names if the report did not keep to the selection.
        stock("UNMARKED", 1, "3");
    }
    ~LabelsTest() override { shell::globals() = saved_; }

    // The texts go through fromUtf8() because codes and names here hold letters such as Č. The
    // unit is the key looked up in SFEM and is not checked here.
    void product(const char* code, const char* name, const char* price, int unit)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(code)},
                         {u"NAZIV", QString::fromUtf8(name)},
                         {u"CENAZDDV", D(price)},
                         {u"MERSKAENOTA", std::int64_t{unit}}});
    }
    // The unit goes to ENOTA, which tells the two S1 records apart; it is not the MERSKAENOTA unit
    // that product() writes. No product has to exist for the code.
    void stock(const char* code, int unit, const char* quantity)
    {
        add(u"ZALOGA", {{u"EAN", QString::fromUtf8(code)}, {u"ENOTA", std::int64_t{unit}}, {u"ZALOGA", D(quantity)}});
    }

    // Runs a label report, the pages kept instead of shown.
    bool run(ReportProcedure report)
    {
        // Cleared first, so that a run that never reaches the presenter leaves no pages of an
        // earlier run to be read by mistake.
        pages_ = PageModel();
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
        // The presenter copies the pages and answers at once, so the run ends without a window
        // that waits for a user.
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            pages_ = pages;
            done(Response::Completed);
        });
        run_->start();
        // True says only that the run finished. An empty report finishes too, so tests that care
        // ask run_->outcome() afterwards; that is why the run is a member and not a local.
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    bool runProduct(const char* code, std::int64_t count, LabelStart start, LabelOptions options = {})
    {
        return run(izpisNalepkIzdelka({QString::fromUtf8(code), count, start, options}));
    }

    // The places of the labels whose name line reads `name`, in the order printed.
    std::vector<Place> placesOf(const QString& name, LabelSheetKind kind) const
    {
        // This is the reverse of labelRect(): the text's distance from the sheet origin is divided
        // by the label size, cut to a whole number and counted from 1. A text 1.2 label heights
        // down and 2.1 widths across is in row 2, column 3.
        const LabelSheetGeometry& g = labelSheetGeometry(kind);
        std::vector<Place> out;
        // The match is on the whole text, so a name that the report breaks over two lines would
        // not be found. Each label prints its name once, which makes the result one place per
        // label.
        for (const PlacedText& t : pages_.texts()) {
            if (t.text != name)
                continue;
            const QPointF at = t.place.topLeft() - g.origin;
            out.push_back({t.page, int(at.y() / g.label.height()) + 1, int(at.x() / g.label.width()) + 1});
        }
        return out;
    }

    // The texts of the label at a place of a page.
    QStringList labelTexts(int page, int row, int column, LabelSheetKind kind) const
    {
        // A text belongs to the label that holds its centre, so one that reaches slightly over an
        // edge is still counted.
        const QRectF label = labelRect(row, column, kind);
        QStringList out;
        // The texts keep the order they have on the page, and the expected lists in the tests rely
        // on that order.
        for (const PageText& t : pages_.page(page).texts)
            if (label.contains(t.place.center()))
                out << t.text.trimmed();
        return out;
    }

    // The label window that is open, if any.
    static LabelWindow* shownLabelWindow()
    {
        // Hidden label windows are passed over. With several visible the last one found is
        // returned, and with none the result is null, which callers must check.
        LabelWindow* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<LabelWindow*>(w); l && l->isVisible())
                window = l;
        return window;
    }

    // Rows and columns count from 1: row 2, column 3 starts two label widths right of the origin
    // and one height below it. The range is not checked, so a row past the sheet gives a rectangle
    // off the grid.
    static QRectF labelRect(int row, int column, LabelSheetKind kind)
    {
        const LabelSheetGeometry& g = labelSheetGeometry(kind);
        return QRectF(g.origin + QPointF((column - 1) * g.label.width(), (row - 1) * g.label.height()), g.label);
    }

    std::unique_ptr<ReportRun> run_;
    PageModel pages_;
    shell::Globals saved_;
};

TEST_F(LabelsTest, LabelsLandAfterTheBlanksCountedFromTheStartAsEnteredRunningOnOverSheets)
{
    const auto N = LabelSheetKind::Normal;
    const auto S = LabelSheetKind::Small;
    // The blanks are (row - 1) x 3 + column - 1, and a negative result counts as none. Row 12,
    // column 1 on the normal sheet skips 33: 24 fill the first sheet, 9 are left for the second,
    // and the first label lands in row 4, column 1. Row 20, column 3 on the small sheet skips 59,
    // which leaves 26 after 33 and so lands in row 9, column 3.
    const struct {
        LabelSheetKind sheet;
        int row, column;
        std::int64_t count;
        Place first, last;
        int pages;
        bool warning;
    } cases[] = {
        {N, 1, 1, 24, {1, 1, 1}, {1, 8, 3}, 1, false},
        {N, 1, 1, 25, {1, 1, 1}, {2, 1, 1}, 2, true},
        {N, 2, 3, 20, {1, 2, 3}, {2, 1, 1}, 2, true},  // 5 places skipped: 19 fit the first sheet
        {N, 2, 3, 19, {1, 2, 3}, {1, 8, 3}, 1, false},
        {N, 0, 0, 3, {1, 1, 1}, {1, 1, 3}, 1, false},   // (0 - 1) x 3 - 1 is below 1: none skipped
        {N, 0, 3, 3, {1, 1, 1}, {1, 1, 3}, 1, false},   // -1: none skipped
        {N, 2, 0, 3, {1, 1, 3}, {1, 2, 2}, 1, false},   // 2 skipped
        {N, 0, 3, 25, {1, 1, 1}, {2, 1, 1}, 2, true},
        {N, 12, 1, 3, {2, 4, 1}, {2, 4, 3}, 2, true},   // 33 skipped: the blanks run on to the next sheet
        {N, 1, 5, 2, {1, 2, 2}, {1, 2, 3}, 1, false},   // 4 skipped
        {S, 1, 1, 30, {1, 1, 1}, {1, 10, 3}, 1, false},  // 33 to the small sheet
        {S, 1, 1, 34, {1, 1, 1}, {2, 1, 1}, 2, true},
        {S, 11, 3, 2, {1, 11, 3}, {2, 1, 1}, 2, true},
        {S, 20, 3, 1, {2, 9, 3}, {2, 9, 3}, 2, true},  // 59 skipped: 33 and 26
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sheet) << " " << c.row << "/" << c.column << " x" << c.count);
        ASSERT_TRUE(runProduct("P1", c.count, {c.row, c.column}, {.sheet = c.sheet}));
        const std::vector<Place> places = placesOf(QStringLiteral("Kladivo"), c.sheet);
        // This has to stop the test on a mismatch, because front() and back() below are not
        // allowed on an empty list. No case has a count of 0.
        ASSERT_EQ(std::int64_t(places.size()), c.count);
        EXPECT_EQ(places.front(), c.first);
        EXPECT_EQ(places.back(), c.last);
        // A sheet that holds nothing but blanks counts as a page: the single label of the last
        // case is on page 2 of 2.
        EXPECT_EQ(pages_.pageCount(), c.pages);
        if (c.column > 3)
            continue;  // the windows take no column beyond the third

        // The window works out its warning from the same numbers without printing. It is expected
        // where blanks and labels together pass one sheet: 5 blanks and 20 labels make 25, more
        // than 24, while 19 labels fill the sheet exactly.
        LabelWindowValues values(c.sheet, {QStringLiteral("P1"), QStringLiteral("P1 Kladivo"), c.count});
        values.setRow(c.row);
        values.setColumn(c.column);
        EXPECT_EQ(values.warning(), c.warning);
        // The start comes back as typed, even row 0 or 12; nothing is pulled into the sheet.
        EXPECT_EQ(values.start(), (LabelStart{c.row, c.column}));
    }
}

TEST_F(LabelsTest, NoLabelIsAnEmptyReportWhateverTheStartPosition)
{
    // From row 8, column 3 there would be 23 blanks before the first label. Blanks alone must not
    // make a report that has something to print.
    for (const LabelStart start : {LabelStart{1, 1}, LabelStart{2, 1}, LabelStart{8, 3}}) {
        // The whole list of shown messages is compared below, so the message of the previous start
        // position has to go first.
        messages_.clear();
        ASSERT_TRUE(runProduct("P1", 0, start));
        EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("Please note..."), kEmptyReportText.toString()}}));
        EXPECT_EQ(messages_.shown().front().icon, platform::MessageIcon::Information);
    }
    // A product that is not there prints nothing either.
    messages_.clear();
    ASSERT_TRUE(runProduct("MISSING", 5, {1, 1}));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
}

TEST_F(LabelsTest, ALabelShowsNameCodeUnitPriceAndCashDiscount)
{
    // The discount line shows the percentage and the reduced price: 10,00 less 3 % is 9,70. A
    // negative discount raises the price, so -10 gives 11,00 and two minus signs, one from the
    // fixed text and one from the number. Zero drops the line, and leaving out the price drops the
    // discount line with it.
    const struct {
        const char* code;
        LabelOptions options;
        QStringList texts;
        QString barcode;  // data of the bar code; empty: none
    } cases[] = {
        {"P1", {.discount = D("3")}, {"Kladivo", "kos", "10,00 €", "gotovina -  3,0%     9,70 €"}, "P1"},
        {"P1", {.discount = D("0")}, {"Kladivo", "kos", "10,00 €"}, "P1"},
        {"P1", {.discount = D("-10")}, {"Kladivo", "kos", "10,00 €", "gotovina --10,0%    11,00 €"}, "P1"},
        {"P1", {.withoutPrice = true, .discount = D("3")}, {"Kladivo", "kos"}, "P1"},
        {"0123", {}, {"Vodna črpalka", "kos", "12,50 €"}, "0123"},
        // Code 39 carries no small letters or Č: the code line prints as text, unchanged.
        {"abc", {}, {"Mali izdelek", "*abc*", "kos", "1,00 €"}, {}},
        {"ČEP1", {}, {"Čep za sod", "*ČEP1*", "kos", "2,00 €"}, {}},
        // Supplier mode: prefix, supplier and item number apart, as text.
        {"ABCDEFGHIJ", {.supplierMode = true}, {"Dobaviteljev izdelek", "AB  CDE  FGHI", "kos", "3,00 €"}, {}},
        // A unit SFEM does not hold leaves the unit line empty.
        {"NONE", {}, {"Brez zaloge", "7,00 €"}, "NONE"},
        // The small label: the code as text first, no discount line.
        {"P1", {.sheet = LabelSheetKind::Small, .discount = D("3")}, {"*P1*", "Kladivo", "kos", "10,00 €"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(runProduct(c.code, 1, {1, 1}, c.options));
        ASSERT_EQ(pages_.pageCount(), 1);
        // The lists are compared in full and in order, so an extra line, such as a code printed as
        // text beside its bar code, fails as well.
        EXPECT_EQ(labelTexts(1, 1, 1, c.options.sheet), c.texts);
        const std::vector<PageBarcode>& codes = pages_.page(1).barcodes;
        if (c.barcode.isEmpty()) {
            EXPECT_TRUE(codes.empty());
            // Without a bar code there is no codes[0] to look at below.
            continue;
        }
        ASSERT_EQ(codes.size(), 1U);
        EXPECT_EQ(codes[0].data, c.barcode);
        EXPECT_EQ(codes[0].type, BarcodeType::Code39);
        // Having the right data and type is not enough: the code must also have been encoded
        // without error and have produced bars to draw.
        EXPECT_TRUE(codes[0].error.isEmpty()) << codes[0].error.toStdString();
        EXPECT_FALSE(codes[0].bars.empty());
    }
}

TEST_F(LabelsTest, EveryLabelAndBarCodeLiesInsideItsLabelAndThePage)
{
    // A name too long for one line, a wide price and a 15-character code put the most strain on
    // the label's width.
    product("LONG-CODE-12345", "Izdelek z zelo dolgim imenom, ki ne gre v eno vrstico", "123456.78", 1);
    for (const LabelSheetKind kind : {LabelSheetKind::Normal, LabelSheetKind::Small}) {
        const LabelSheetGeometry& g = labelSheetGeometry(kind);
        for (const char* code : {"P1", "LONG-CODE-12345"}) {
            SCOPED_TRACE(code);
            // A full sheet from the first place puts a label in each position, so the outer rows
            // and columns are measured too, with the discount line asked for.
            ASSERT_TRUE(runProduct(code, g.perSheet(), {1, 1}, {.sheet = kind, .discount = D("3")}));
            ASSERT_EQ(pages_.pageCount(), 1);
            const QRectF paper(QPointF(0, 0), pages_.paper());
            // The page model measures in millimetres; this is A4 upright.
            EXPECT_EQ(pages_.paper(), QSizeF(210, 297));
            // The label is chosen by the centre of the text or bar code, so a piece that sticks
            // out over an edge is compared with the label it mostly lies in, and contains() then
            // fails.
            auto labelOf = [&](const QRectF& r) {
                const QPointF at = r.center() - g.origin;
                return labelRect(int(at.y() / g.label.height()) + 1, int(at.x() / g.label.width()) + 1, kind);
            };
            for (int row = 1; row <= g.down; ++row)
                for (int column = 1; column <= g.across; ++column)
                    EXPECT_TRUE(paper.contains(labelRect(row, column, kind)));
            for (const PageText& t : pages_.page(1).texts)
                EXPECT_TRUE(labelOf(t.place).contains(t.place)) << t.text.toStdString();
            for (const PageBarcode& b : pages_.page(1).barcodes) {
                const QRectF label = labelOf(b.place);
                EXPECT_TRUE(label.contains(b.place));
                // The bars have rectangles of their own, so the place of the bar code lying inside
                // the label does not prove that they do.
                for (const QRectF& bar : b.bars)
                    EXPECT_TRUE(label.contains(bar));
            }
            // The normal label carries one bar code each, also for the long code; the small label
            // prints its code as text.
            EXPECT_EQ(int(pages_.page(1).barcodes.size()), kind == LabelSheetKind::Normal ? g.perSheet() : 0);
        }
    }
    // The long name is broken over two lines of the label.
    ASSERT_TRUE(runProduct("LONG-CODE-12345", 1, {1, 1}));
    // The name comes first on the normal label, so its two lines are the first two texts. The
    // break falls at a space and no word is lost.
    EXPECT_EQ(labelTexts(1, 1, 1, LabelSheetKind::Normal).mid(0, 2),
              (QStringList{"Izdelek z zelo dolgim imenom, ki", "ne gre v eno vrstico"}));
}

// The bar code's digits print at a size one reads (in the PDF, beside the name's 8
// points), under bars that stay within the label; a long code's too.
TEST_F(LabelsTest, TheBarCodeDigitsAreReadableAtTheirPrintedSize)
{
    product("LONG-CODE-123", "Dolga koda", "3", 1);
    for (const char* code : {"P1", "0123", "LONG-CODE-123"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(runProduct(code, 1, {1, 1}));
        ASSERT_EQ(pages_.page(1).barcodes.size(), 1u);
        const PageBarcode& b = pages_.page(1).barcodes[0];
        const QRectF label = labelRect(1, 1, LabelSheetKind::Normal);
        for (const QRectF& bar : b.bars) {
            // The hundredth of a millimetre on each side absorbs rounding in the bar positions.
            EXPECT_TRUE(b.place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar));
            EXPECT_GE(bar.height(), 6.0);  // still long enough to scan
        }
        // A new folder for each code, removed with its PDF when the turn of the loop ends.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("nalepke.pdf"));
        ASSERT_TRUE(writePdf(pages_, pdf));
        QProcess reader;
        // pdftotext has to be installed and on the PATH. If it cannot start, waitForFinished()
        // returns false and the test fails; it is not skipped. The final "-" sends the result to
        // standard output.
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(reader.waitForFinished());
        // <word xMin="…" yMin="…" xMax="…" yMax="…">text</word>, in points
        const QString boxes = QString::fromUtf8(reader.readAllStandardOutput());
        // Groups 1 to 4 are the left, top, right and bottom edges and group 5 is the word itself.
        const QRegularExpression word(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                                                     R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
        std::map<QString, QRectF> words;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The rectangle is built from two corners, not from a corner and a size. A word that
            // occurs twice keeps its last box.
            words[m.captured(5)] = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        }
        // Code 39 is written with an asterisk at each end, and the digits must come out as one
        // word. The boxes are printed on failure to show how the text was split instead.
        const QString digits = QStringLiteral("*%1*").arg(QString::fromUtf8(code));
        ASSERT_TRUE(words.count(digits)) << boxes.toStdString();
        const QRectF shown = words[digits];
        EXPECT_GE(shown.height(), 6.0) << "points";  // the label's smallest text is 7 points
        // The page model counts in millimetres and the PDF in points, 72 to an inch of 25.4 mm, so
        // 10 mm is about 28.3 points. Both measure down from the top of the page.
        constexpr double kPointsPerMm = 72 / 25.4;
        EXPECT_LE(shown.bottom(), label.bottom() * kPointsPerMm);
        // Half a point, a little under 0.2 mm, is allowed for the text box reaching up to the
        // bars. The first bar stands for the lower edge of them all.
        EXPECT_GE(shown.top(), b.bars.front().bottom() * kPointsPerMm - 0.5);  // under the bars
    }
}

TEST_F(LabelsTest, AStockRecordGivesItsRoundedStockInLabelsOrOneEach)
{
    // The sign counts before the rounding: -0.4 gives no label although it would round to 0, and a
    // stock of exactly 0 gives one. A positive stock gives at least one label, and a half goes up,
    // so 2.5 gives 3. With one label each the stock does not matter, not even -3.
    const struct {
        const char* stock;
        bool oneEach;
        std::int64_t labels;
    } cases[] = {{"4.6", false, 5}, {"2.2", false, 2}, {"0", false, 1},   {"0.4", false, 1},
                 {"-0.4", false, 0}, {"-3", false, 0}, {"2.5", false, 3}, {"-3", true, 1}, {"7", true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(labelsForStock(D(c.stock), c.oneEach), c.labels) << c.stock << " " << c.oneEach;
}

TEST_F(LabelsTest, MarkedProductsPrintOneRowPerStockRecordInCodeOrder)
{
    // The list is out of order, names S1 twice in different case and holds an unknown code. The
    // labels still come in code order NEG, NONE, S1, ZERO, the repeated S1 adds no second set, and
    // MISSING adds nothing. NONE has no stock record and still gets one label.
    const QStringList marked = {"ZERO", "s1", "NONE", "NEG", "MISSING", "S1"};
    const struct {
        bool oneEach;
        QStringList names;  // in the order printed
    } cases[] = {
        {false, {"Brez zaloge", "Dve skladišči", "Dve skladišči", "Dve skladišči", "Dve skladišči", "Dve skladišči",
                 "Dve skladišči", "Dve skladišči", "Skoraj nič"}},
        {true, {"Negativna zaloga", "Brez zaloge", "Dve skladišči", "Dve skladišči", "Skoraj nič"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneEach);
        ASSERT_TRUE(run(izpisNalepkIzbranihIzdelkov({marked, c.oneEach, {1, 1}, {}})));
        QStringList names;
        // Dropping the units and prices leaves the names, since these codes print as bar codes and
        // no discount is asked for. One entry is then one label.
        for (const PlacedText& t : pages_.texts())
            if (t.place.top() < labelSheetGeometry(LabelSheetKind::Normal).origin.y() + 36 * 8 &&
                t.text != QStringLiteral("kos") && !t.text.contains(u'€'))
                names << t.text;
        EXPECT_EQ(names, c.names);
    }
    // Nothing marked is found: an empty report, also from a later start position.
    messages_.clear();
    // Row 3, column 2 would skip 7 places; as in the single product report, blanks without labels
    // print nothing.
    ASSERT_TRUE(run(izpisNalepkIzbranihIzdelkov({{"MISSING"}, false, {3, 2}, {}})));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    EXPECT_EQ(shown().size(), 1U);
}

TEST_F(LabelsTest, TheWindowsTakeTheRowAsTypedTheColumnUpToThreeAndKeepTheirOwnPriceChoice)
{
    // The same object goes through all cases, so each one starts from the values the one before it
    // left. The setters return true when the typed number had to be changed: column 5 becomes 3,
    // while row 12 and a 0 in either stay.
    LabelWindowValues values(LabelSheetKind::Normal);
    const struct {
        int typed;
        bool row;
        int kept;
        bool changed;
    } cases[] = {{0, true, 0, false}, {8, true, 8, false}, {12, true, 12, false}, {3, false, 3, false},
                 {5, false, 3, true}, {0, false, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.row ? values.setRow(c.typed) : values.setColumn(c.typed), c.changed) << c.typed;
        EXPECT_EQ(c.row ? values.row() : values.column(), c.kept) << c.typed;
    }
    LabelWindowValues small(LabelSheetKind::Small);
    small.setRow(12);
    EXPECT_EQ(small.row(), 12);
    // (12 - 1) x 3 = 33 with the column left at its default, which is the whole of the first small
    // sheet.
    EXPECT_EQ(small.blanks(), LabelBlanks{33});

    // "Izpis brez cene" is the label windows' own last choice; the discount is shared.
    values.withoutPrice = true;
    values.discount = D("2.5");
    values.keepChoices();
    // A newly made object reads what keepChoices() stored, as the next window to open would.
    const LabelWindowValues next(LabelSheetKind::Normal);
    EXPECT_TRUE(next.withoutPrice);
    EXPECT_EQ(next.discount, D("2.5"));
    EXPECT_EQ(shell::globals().POPUSTZAGOTOVINO, D("2.5"));
    // ~LabelsTest() restores just shell::globals(), so the price choice is cleared by hand;
    // otherwise label windows in later tests would start without prices.
    values.withoutPrice = false;
    values.keepChoices();
}

TEST_F(LabelsTest, TheProductWindowAsksForThePrinterAndACancelPrintsNothing)
{
    // This must be set before productLabelSheet() is called below, because that picks the sheet
    // from it.
    shell::globals().ManjseNalepke = 1;  // the small sheet counts 33
    LabelWindow window(context_, LabelWindow::Kind::Product,
                       LabelWindowValues(productLabelSheet(), {QStringLiteral("P1"), QStringLiteral("P1 Kladivo"), 30}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" IZPIS NALEPK"));
    EXPECT_EQ(window.countEntry()->text(), QStringLiteral("30"));
    EXPECT_TRUE(window.warningText()->isHidden());
    window.rowEntry()->setText(QStringLiteral("2"));
    // setText() does not emit editingFinished(), so the test sends the signal a user would cause
    // by leaving the entry.
    emit window.rowEntry()->editingFinished();
    EXPECT_TRUE(window.warningText()->isHidden());  // 30 fit 33 - 3
    window.rowEntry()->setText(QStringLiteral("3"));
    emit window.rowEntry()->editingFinished();
    EXPECT_FALSE(window.warningText()->isHidden());  // 30 > 33 - 6
    EXPECT_EQ(window.picture()->objectName(), QStringLiteral("BarcodePredogled.gif"));
    EXPECT_FALSE(window.picture()->pixmap().isNull());
    window.columnEntry()->setText(QStringLiteral("7"));
    emit window.columnEntry()->editingFinished();
    // The limited column is written back into the entry, so the user sees what will be used.
    EXPECT_EQ(window.columnEntry()->text(), QStringLiteral("3"));

    // An empty answer stands for a cancelled printer choice and has to be in place before print()
    // asks for it.
    messages_.answerPrinter(std::nullopt);
    window.print();
    ASSERT_EQ(messages_.printerRequests().size(), 1U);
    EXPECT_EQ(messages_.printerRequests()[0].title, QStringLiteral("Izberi tiskalnik"));
    EXPECT_TRUE(messages_.shown().empty());
    // A cancelled printer choice counts as no print and leaves the run values untouched.
    EXPECT_EQ(window.prints(), 0);
    EXPECT_EQ(window.values().stevec, 0);
    EXPECT_TRUE(window.values().tekst.isEmpty());
    EXPECT_TRUE(window.printButton()->isEnabled());  // the window stays for another print
}

TEST_F(LabelsTest, TheMarkedWindowOpensOnItsOwnDefaultsAndPrintsOnlyWhenConfirmed)
{
    // "Izpis brez cene" chosen last in a label window does not reach this one.
    LabelWindowValues kept(LabelSheetKind::Normal);
    kept.withoutPrice = true;
    kept.keepChoices();
    // The callback writes to these locals, so the test must not end before the answer has come.
    int answers = 0;
    Response answer = Response::None;
    IzpisNalepkIzbranihIzdelkov(context_, MarkedLabels{QStringList{"P1"}}, [&](Response r) {
        answer = r;
        ++answers;
    });
    // The call opens the window without handing it back, so it is looked up among the visible
    // top-level widgets.
    LabelWindow* window = shownLabelWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" IZPIS NALEPK za izbrane izdelke"));
    EXPECT_EQ(window->rowEntry()->text(), QStringLiteral("1"));
    EXPECT_FALSE(window->oneEachBox()->isChecked());
    EXPECT_FALSE(window->withoutPriceBox()->isChecked());
    EXPECT_FALSE(window->picture()->isHidden());
    window->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return answers == 1; }));
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());
    // The choice was stored as true above, so false here means that the marked window wrote its
    // own unticked box over it. It also leaves the choice clear for later tests.
    EXPECT_FALSE(LabelWindowValues(LabelSheetKind::Normal).withoutPrice);  // the shared choice too
}

TEST_F(LabelsTest, TheMarkedWindowsCancelKeepsTheScreenValuesAndPrintsNothing)
{
    // A value different from the one typed later, so that the check on the global can tell them
    // apart.
    shell::globals().POPUSTZAGOTOVINO = D("1");
    int answers = 0;
    Response answer = Response::None;
    IzpisNalepkIzbranihIzdelkov(context_, MarkedLabels{QStringList{"P1"}}, [&](Response r) {
        answer = r;
        ++answers;
    });
    LabelWindow* window = shownLabelWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->cancelButton()->text(), QStringLiteral(" PREKLIČI"));
    // The entry takes a decimal comma. No editingFinished() is sent here, so the 7.5 expected
    // below has to be taken from what stands in the entry when the window is cancelled.
    window->discountEntry()->setText(QStringLiteral("7,50"));
    window->withoutPriceBox()->setChecked(true);
    window->cancelButton()->click();
    ASSERT_TRUE(reporttest::waitFor([&] { return answers == 1; }));
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());
    // The shared discount and the price choice the next label window opens with.
    EXPECT_EQ(shell::globals().POPUSTZAGOTOVINO, D("7.5"));
    const LabelWindowValues next(LabelSheetKind::Normal);
    EXPECT_TRUE(next.withoutPrice);
    EXPECT_EQ(next.discount, D("7.5"));
    // Undoes the stored price choice, which the fixture does not restore.
    LabelWindowValues cleared(LabelSheetKind::Normal);
    cleared.withoutPrice = false;
    cleared.keepChoices();
}

}  // namespace test_labels
