// The print options of a goods receipt: what resets at each opening and what is proposed
// from the last, the cash discount acting on this print only, the sheet warning by the
// labels this print makes, F7 only with the labels shown, the routing of both buttons,
// and the receipt kept from the opening whatever another window writes meanwhile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>

#include "platform/report/preview.h"
#include "purchasing/receiptprintwindow.h"
#include "purchasing/returnprint.h"
#include "receiptprintfixture.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/programsettings.h"

namespace test_receiptprintwindow {

using namespace platform::report;
using namespace purchasing;
using namespace receipttest;

class ReceiptPrintWindowTest : public ReceiptPrintTest {
protected:
    ReceiptPrintWindowTest()
    {
        window_ = std::make_unique<QWidget>();
        context_.window = window_.get();
        receipt({.number = 7});
        printLine(1, 11, 7, 1, {.ean = "AB12", .quantity = "10", .price = "2", .saleWithVat = "3"});
        printLine(1, 11, 7, 2, {.ean = "AB13", .quantity = "9.5", .price = "2", .saleWithVat = "3"});
        printLine(1, 11, 7, 3, {.ean = "AB14", .quantity = "-2", .price = "2", .saleWithVat = "3"});
        receipt({.kind = 14, .number = 7, .partner = 300});
        printLine(1, 14, 7, 1, {.ean = "AB12", .quantity = "1", .price = "2"});
    }
    ~ReceiptPrintWindowTest() override { closeAll(); }

    // The list's hand-over of receipt `number` of kind `kind`.
    void handOver(int number, int kind = 11)
    {
        shell::DocumentContext c{QStringLiteral("V"), QStringLiteral("N"), std::uint16_t(kind), QStringLiteral("+"), 1};
        c.copyInto(context_.values);
        context_.values.insert(QStringLiteral("GLO:STDOKUMZAPRENOS"), number);
    }

    ReceiptPrintWindow* open(int number = 7, int kind = 11)
    {
        closeAll();  // the window opened now is the only one
        handOver(number, kind);
        OknoIzpisNabave(context_, platform::ui::Request::None,
                        [this](platform::ui::Response r) { answers_.push_back(r); });
        QApplication::processEvents();
        return find<ReceiptPrintWindow>();
    }

    template <class W>
    static W* find()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<W*>(w); o && o->isVisible())
                return o;
        return nullptr;
    }

    // The preview that a print opened: its report's name; closed.
    QString previewed()
    {
        PreviewWindow* p = nullptr;
        reporttest::waitFor([&p] { return (p = find<PreviewWindow>()) != nullptr; }, std::chrono::seconds(30));
        if (!p)
            return {};
        const QString name = p->controller().options().procedure;
        lastCopies_ = p->controller().options().copies;
        p->reject();
        QApplication::processEvents();
        return name;
    }

    static void closeAll()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        QApplication::processEvents();
    }

    static void pressF7(ReceiptPrintWindow* w)
    {
        QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        QApplication::sendEvent(w->entry(printkey::Kopije), &f7);
        QApplication::processEvents();
    }

    static QString shown(ReceiptPrintWindow* w, const QString& key) { return w->entry(key)->text(); }

    std::unique_ptr<QWidget> window_;
    std::vector<platform::ui::Response> answers_;
    int lastCopies_ = 0;
};

TEST_F(ReceiptPrintWindowTest, OpeningResetsItsStepAndProposesTheOtherChoicesFromTheLast)
{
    ReceiptPrintWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" IZPIS NABAVE"));
    w->setMode(ReceiptPrintMode::Buyout);
    w->setChecked(printkey::Katalog, true);
    w->setChecked(printkey::Nalepke, true);
    w->enterNumber(printkey::Vrstica, 3);
    w->enterNumber(printkey::Kopije, 5);
    w->setChecked(printkey::EnaNalepka, true);
    w->entry(printkey::DdvZaOdkup)->setText(QStringLiteral("8"));
    emit w->entry(printkey::DdvZaOdkup)->editingFinished();
    w->startButton()->click();
    EXPECT_EQ(previewed(), receiptprint::kBuyoutReport);

    shell::globals().IZPISOVPREVZEMA = 0;
    w = open();
    ASSERT_NE(w, nullptr);
    const ReceiptPrintCall c = w->call();
    EXPECT_EQ(c.mode, ReceiptPrintMode::Note);
    EXPECT_FALSE(w->labelControlsShown());
    EXPECT_EQ(c.row, 1);
    EXPECT_EQ(c.column, 1);
    EXPECT_FALSE(c.oneEach);
    EXPECT_EQ(c.copies, 1);    // "IzpisovPrevzema" 0
    EXPECT_TRUE(c.catalogue);  // as left
    EXPECT_EQ(c.buyoutRate, D("8"));
    EXPECT_FALSE(w->buyoutShown());
    w->setMode(ReceiptPrintMode::Buyout);
    EXPECT_TRUE(w->buyoutShown());
    EXPECT_EQ(shown(w, printkey::DdvZaOdkup), QStringLiteral("8,00"));
    w->reject();
}

// The catalogue number, the origin, the supplier's note and the note code are those left
// by the last document print of any kind: a goods receipt proposes what another print
// left, and leaves its own for the supplier return.
TEST_F(ReceiptPrintWindowTest, CatalogueOriginSupplierNoteAndNoteCodeAreThoseOfEveryDocumentPrint)
{
    const shell::Globals saved = shell::globals();
    shell::globals().DocumentPrintBoxes = {.CHECKBOX3 = 1, .CHECKBOX4 = 1, .CHECKBOX5 = 1};
    shell::globals().SIFRAOPOMBE = 3;
    ReceiptPrintWindow* w = open();
    ASSERT_NE(w, nullptr);
    ReceiptPrintCall c = w->call();
    EXPECT_TRUE(c.catalogue);
    EXPECT_TRUE(c.origin);
    EXPECT_TRUE(c.sellerRemarks);
    EXPECT_EQ(c.noteCode, 3);
    w->setChecked(printkey::Katalog, false);
    w->enterNumber(printkey::SifraOpombe, 5);
    w->startButton()->click();
    EXPECT_EQ(previewed(), receiptprint::kNoteReport);
    EXPECT_EQ(shell::globals().DocumentPrintBoxes.CHECKBOX3, 0);
    EXPECT_EQ(shell::globals().SIFRAOPOMBE, 5);

    OptionWindow back(context_, purchasing::oknoIzpisVracilaOptions(), window_.get());
    EXPECT_EQ(back.values().value(shell::documentprint::supplieroptions::kCatalogue).toInt(), 0);
    EXPECT_EQ(back.values().value(shell::documentprint::supplieroptions::kOrigin).toInt(), 1);
    EXPECT_EQ(back.values().value(shell::documentprint::supplieroptions::kNoteCode).toInt(), 5);
    shell::globals() = saved;
}

// The labels' rows grow the window while they show; hidden again they give the room
// back, and the window reopens at its own size where it was left, not at the grown one.
TEST_F(ReceiptPrintWindowTest, TheWindowReopensAtItsOwnSizeWhateverTheLabelsGrewItTo)
{
    ReceiptPrintWindow* w = open();
    ASSERT_NE(w, nullptr);
    const QSize own = w->size();
    w->setChecked(printkey::Nalepke, true);
    QApplication::processEvents();
    EXPECT_GT(w->height(), own.height());
    w->setMode(ReceiptPrintMode::Buyout);
    w->setChecked(printkey::Nalepke, false);
    w->setMode(ReceiptPrintMode::Note);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), own);
    w->setChecked(printkey::Nalepke, true);
    QApplication::processEvents();
    w->move(w->pos() + QPoint(30, 20));
    const QPoint left = w->geometry().topLeft();
    w->reject();  // its place is kept

    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->labelControlsShown());
    EXPECT_EQ(w->size(), own);
    EXPECT_EQ(w->geometry().topLeft(), left);
    w->reject();
}

TEST_F(ReceiptPrintWindowTest, TheCashDiscountActsOnThisPrintOnlyAndTheSettingKeepsItsValue)
{
    ReceiptPrintWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->call().cashDiscount, D("5"));
    w->setChecked(printkey::Nalepke, true);
    w->setChecked(printkey::StevPrevzema, true);
    EXPECT_EQ(w->call().cashDiscount, D("0"));
    w->setChecked(printkey::StevPrevzema, false);
    EXPECT_EQ(w->call().cashDiscount, D("5"));
    w->setChecked(printkey::StevPrevzema, true);
    w->startButton()->click();
    EXPECT_EQ(previewed(), receiptprint::kNoteReport);

    // Opened again with the box ticked: 0 for this print, the setting still 5.
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->call().receiptNumber);
    EXPECT_EQ(w->call().cashDiscount, D("0"));
    w->reject();
    QApplication::processEvents();
    EXPECT_EQ(shell::globals().POPUSTZAGOTOVINO, D("5"));

    // What the settings window's " POTRDI " saves is the setting's own value.
    shell::ProgramSettingsEdit edit(shell::globals(), *context_.settings);
    ASSERT_EQ(edit.confirm(), shell::ProgramSettingsEdit::Confirm::Saved);
    const std::optional<QString> stored =
        context_.settings->value(QStringLiteral("SPLOŠNO"), QStringLiteral("PopustZaGotovino"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::Decimal::numericValue(stored->toStdString()), D("5"));
}

TEST_F(ReceiptPrintWindowTest, TheSheetWarningCountsTheLabelsThisPrintMakesOnTheSheetThatPrints)
{
    // 10 + 10 + 0 labels, or 3 with one each.
    const auto N = products::LabelSheetKind::Normal;
    const auto S = products::LabelSheetKind::Small;
    const struct {
        products::LabelSheetKind sheet;
        int row, column;
        bool oneEach;
        bool warning;
        int columnShown;
    } cases[] = {
        {N, 1, 1, false, false, 1},  // 20 of 24
        {N, 2, 3, false, true, 3},   // 20 of 19
        {N, 8, 3, true, true, 3},    // 3 of 1
        {N, 8, 1, true, false, 1},   // 3 of 3
        {N, 7, 5, false, true, 3},   // column 5 back to 3: 20 of 4
        {S, 3, 3, false, false, 3},  // 20 of 26 on the small sheet
        {S, 9, 1, false, true, 1},   // 20 of 9
        {N, 0, 3, false, false, 3},  // no blank: 20 of 24
        {N, 9, 1, true, true, 1},    // 24 blanks fill the first sheet: 3 of 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sheet) << " " << c.row << "/" << c.column << " " << c.oneEach);
        shell::globals().ManjseNalepke = c.sheet == S ? 1 : 0;
        ReceiptPrintWindow* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->warningShown());
        w->setChecked(printkey::Nalepke, true);
        w->enterNumber(printkey::Vrstica, c.row);
        w->enterNumber(printkey::Stolpec, c.column);
        w->setChecked(printkey::EnaNalepka, c.oneEach);
        EXPECT_EQ(w->warningShown(), c.warning);
        EXPECT_EQ(shown(w, printkey::Stolpec), QString::number(c.columnShown));
        EXPECT_EQ(w->warningText()->text(), QStringLiteral("Več kot  1  list  !"));
        w->setChecked(printkey::Nalepke, false);
        EXPECT_FALSE(w->warningShown());
        w->reject();
        QApplication::processEvents();
    }
}

TEST_F(ReceiptPrintWindowTest, F7PrintsLabelsOnlyWhileTheyShowAndEachButtonRoutesToItsReport)
{
    ReceiptPrintWindow* w = open();
    ASSERT_NE(w, nullptr);
    pressF7(w);
    EXPECT_TRUE(w->isVisible());  // hidden: nothing
    EXPECT_TRUE(messages_.printerRequests().empty());

    // The labels: the printer first, then the sheet the setting chooses.
    const struct {
        int smaller;
        QString report;
    } labels[] = {{0, receiptprint::kLabels}, {1, receiptprint::kSmallLabels}};
    for (const auto& l : labels) {
        shell::globals().ManjseNalepke = std::uint8_t(l.smaller);
        w = open();
        ASSERT_NE(w, nullptr);
        w->setChecked(printkey::Nalepke, true);
        messages_.answerPrinter(platform::PrinterChoice{.copies = 2});
        pressF7(w);
        EXPECT_EQ(previewed(), l.report);
        EXPECT_EQ(lastCopies_, 2);
    }

    // The document: by the mode, with the copies.
    const struct {
        ReceiptPrintMode mode;
        QString report;
    } documents[] = {{ReceiptPrintMode::Note, receiptprint::kNoteReport},
                     {ReceiptPrintMode::Opening, receiptprint::kNoteReport},
                     {ReceiptPrintMode::Buyout, receiptprint::kBuyoutReport}};
    for (const auto& d : documents) {
        w = open();
        ASSERT_NE(w, nullptr);
        w->setMode(d.mode);
        w->enterNumber(printkey::Kopije, 3);
        w->startButton()->click();
        EXPECT_EQ(previewed(), d.report);
        EXPECT_EQ(lastCopies_, d.mode == ReceiptPrintMode::Buyout ? 1 : 3);
    }
    EXPECT_EQ(answers_.back(), platform::ui::Response::Completed);
}

TEST_F(ReceiptPrintWindowTest, TheReceiptIsTheOneOfTheOpeningWhateverAnotherWindowWritesMeanwhile)
{
    ReceiptPrintWindow* w = open(7, 11);
    ASSERT_NE(w, nullptr);
    // Another window changes the shared context and the globals before F5.
    handOver(7, 14);
    context_.values.insert(shell::contextkey::Enota, 2);
    shell::globals().Enota = 2;
    shell::globals().VrstaPrometa = 14;
    const ReceiptPrintCall c = w->call();
    EXPECT_EQ(c.receipt.vrstaPrometa, 11);
    EXPECT_EQ(c.receipt.enota, 1);
    EXPECT_EQ(c.receipt.stevilka, 7);
    w->startButton()->click();
    EXPECT_EQ(previewed(), receiptprint::kNoteReport);
}

}  // namespace test_receiptprintwindow
