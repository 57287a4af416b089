// A pro-forma's stock check and its conversion into a delivery note: the check counts
// what the conversion copies (carried lines left out, services covered, lines of one
// product against the stock the earlier ones left), the note made in one transaction
// (numbers from the data layer, costs at the average, stock lowered, lines marked, the
// prepayment not carried), a wrong or closed-picker kind refused, and a failure or
// cancel leaving everything as it was.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include "delivery/noteselection.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "shell/documentbuttons.h"
#include "platform/data/context.h"
#include "platform/core/text.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "proforma/proformaconversion.h"
#include "proforma/proformaconversionwindows.h"
#include "proforma/proformalist.h"
#include "proformafixture.h"
#include "shell/procedurewindow.h"

namespace test_proformaconversion {

using namespace proformatest;
using proforma::ConversionResult;
using proforma::StockCheck;

// Kinds "I" 31 (sign "-") and 33 (sign "+"), "L" 41; products A (stock 4 worth 10.00),
// B (stock 2 worth 6.00), C (no stock), the service S. Pro-formas: 1 A 3 + A 2 + B 1 +
// S 1 (A's second line short only after the first), 2 all carried, 3 without lines,
// 4 A 1 + B 1, 5 C 1; pro-forma 1 with a prepayment of 100.00 on 5.3.2025.
class ConversionTest : public ProformaTest {
protected:
    ConversionTest()
    {
        runSql("UPDATE sfvrprom SET prometnazalogo = '-' WHERE oznakadokumenta = 'I' AND vrstaprometa = 31");
        kind("I", 33, "Vračilo", "VRAČILO");
        runSql("UPDATE sfvrprom SET prometnazalogo = '+' WHERE oznakadokumenta = 'I' AND vrstaprometa = 33");
        kind("L", 41, "Lastna poraba", "LASTNA PORABA");
        runSql("DELETE FROM zaloga");
        product("B", "B", "12");
        product("C", "B", "5");
        stock("A", "4", "10", "2");
        stock("B", "2", "6", "3");

        header({.number = 1, .prepaid = platform::dayFromCivil(2025, 3, 5)});
        line(proformaId(1), {.position = 1, .ean = "A", .quantity = "3", .discount = "10"});
        line(proformaId(1), {.position = 2, .ean = "A", .quantity = "2"});
        line(proformaId(1), {.position = 3, .ean = "B", .quantity = "1"});
        line(proformaId(1), {.position = 4, .ean = "S", .quantity = "1"});
        runSql("UPDATE dokument SET tecajvalute = 10000 WHERE oznakadokumenta = 'P' AND stevilkadokumenta = 1");

        header({.number = 2});
        line(proformaId(2), {.position = 1, .ean = "A", .quantity = "1", .carried = 1});
        header({.number = 3});
        header({.number = 4});
        line(proformaId(4), {.position = 1, .ean = "A", .quantity = "1"});
        line(proformaId(4), {.position = 2, .ean = "B", .quantity = "1"});
        header({.number = 5});
        line(proformaId(5), {.position = 1, .ean = "C", .quantity = "1"});
    }

    ConversionResult convert(int number, int kind = 31, const proforma::ConversionProgress& progress = {})
    {
        return proforma::proformaIntoNote(context_.data(), proformaId(number), std::uint16_t(kind), progress);
    }
    DocumentId noteId(int number, int kind = 31) const
    {
        return {QStringLiteral("V"), 1, QStringLiteral("I"), std::uint16_t(kind), number};
    }
    QString stockOf(const char* ean) const
    {
        return sql((std::string("SELECT zaloga || '/' || vrednostzaloge FROM zaloga WHERE ean = '") + ean + "'")
                       .c_str())
            .value(0);
    }
    QStringList carried(int number) const
    {
        return sql((std::string("SELECT postavkadokumenta || ':' || prenosnadrugdokument FROM dokprome WHERE "
                                "oznakadokumenta = 'P' AND vrstaprometa = 71 AND stevilkadokumenta = ") +
                    std::to_string(number) + " ORDER BY postavkadokumenta")
                       .c_str());
    }
    void expectNothingWritten(const QString& stockA = QStringLiteral("4000/1000"))
    {
        EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE oznakadokumenta = 'I'"), QStringList{"0"});
        EXPECT_EQ(sql("SELECT count(*) FROM dokprome WHERE oznakadokumenta = 'I'"), QStringList{"0"});
        EXPECT_EQ(sql("SELECT count(*) FROM dokprome WHERE prenosnadrugdokument = 1 AND stevilkadokumenta <> 2"),
                  QStringList{"0"});
        EXPECT_EQ(stockOf("A"), stockA);
        EXPECT_EQ(stockOf("B"), QStringLiteral("2000/600"));
    }
};

TEST_F(ConversionTest, CheckCountsWhatTheConversionCopies)
{
    struct Case {
        int number;
        int covered;
        bool short_;
        StockCheck::Case windowCase;
        QStringList warnings;  // per line
    };
    const QString w = proforma::conversion::kShortWarning;
    const Case cases[] = {
        {1, 3, true, StockCheck::Case::SomeShort, {"", w, "", ""}},
        {2, 0, false, StockCheck::Case::NoneCovered, {""}},
        {3, 0, false, StockCheck::Case::NoneCovered, {}},
        {4, 2, false, StockCheck::Case::AllCovered, {"", ""}},
        {5, 0, true, StockCheck::Case::NoneCovered, {w}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto check = proforma::checkStock(context_.data(), proformaId(c.number));
        ASSERT_TRUE(check);
        EXPECT_EQ(check->covered, c.covered);
        EXPECT_EQ(check->short_, c.short_);
        EXPECT_EQ(check->windowCase(), c.windowCase);
        QStringList warnings;
        for (const auto& l : check->lines)
            warnings.push_back(l.warning());
        EXPECT_EQ(warnings, c.warnings);
    }
    // The rows show each line's own stock record, and the product's name.
    const auto check = proforma::checkStock(context_.data(), proformaId(1));
    EXPECT_EQ(check->lines[1].stock, d("4"));
    EXPECT_EQ(check->lines[2].name, QStringLiteral("Izdelek B"));
    // A name of two parts: the short name and its second part, one blank between.
    runSql("UPDATE artikli SET drugidelnaziva = 'modri, 5 kg' WHERE ean = 'A'");
    const auto named = proforma::checkStock(context_.data(), proformaId(1));
    EXPECT_EQ(named->lines[0].name, QStringLiteral("Izdelek A modri, 5 kg"));
    EXPECT_EQ(named->lines[2].name, QStringLiteral("Izdelek B"));
    // "Cancel" stops the pass.
    EXPECT_FALSE(proforma::checkStock(context_.data(), proformaId(1), [](int done, int) { return done < 2; }));
}

TEST_F(ConversionTest, NoteTakesTheCoveredLinesInOneGo)
{
    const ConversionResult r = convert(1);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.text, QStringLiteral(" Izdelana je dobavnica št. 1||Po potrebi popravite parametre izdaje blaga!"));

    const auto headers =
        storedRange(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", 5, [&](Record& k) { noteId(1).setInto(k); });
    ASSERT_EQ(headers.size(), 1U);
    const Record& h = headers.front();
    EXPECT_EQ(h.integer(u"PARTNER"), 100);
    EXPECT_EQ(h.text(u"PREVZEL").trimmed(), QStringLiteral("Po predračunu"));
    EXPECT_EQ(h.integer(u"DATUMDOKUMENTA"), platform::today());
    EXPECT_EQ(h.integer(u"PRENOSNARACUN"), 0);
    EXPECT_EQ(h.decimal(u"TECAJVALUTE"), d("0"));
    EXPECT_EQ(h.integer(u"STEVILKADN"), 0);
    EXPECT_GT(h.integer(u"ID"), lastId_);

    const auto lines = linesOf(noteId(1));
    ASSERT_EQ(lines.size(), 3U);
    const char* eans[] = {"A", "B", "S"};
    const char* quantities[] = {"3", "1", "1"};
    const char* costs[] = {"2.5", "3", "0"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].integer(u"POSTAVKADOKUMENTA"), std::int64_t(i + 1));
        EXPECT_EQ(lines[i].text(u"EAN").trimmed(), QString::fromUtf8(eans[i]));
        EXPECT_EQ(lines[i].decimal(u"KOLICINA"), d(quantities[i]));
        EXPECT_EQ(lines[i].decimal(u"NABAVNACENA"), d(costs[i]));
        EXPECT_EQ(lines[i].integer(u"STATUSRAZKNJ"), 1);
        EXPECT_EQ(lines[i].integer(u"PRENOSNADRUGDOKUMENT"), 0);
        EXPECT_EQ(lines[i].text(u"PROMETNAZALOGO").trimmed(), QStringLiteral("-"));
    }
    EXPECT_EQ(stockOf("A"), QStringLiteral("1000/250"));
    EXPECT_EQ(stockOf("B"), QStringLiteral("1000/300"));
    EXPECT_EQ(sql("SELECT count(*) FROM zaloga WHERE ean = 'S'"), QStringList{"0"});
    EXPECT_EQ(carried(1), (QStringList{"1:1", "2:0", "3:1", "4:1"}));

    // Converted again, from another station: A's second line is still short, and the
    // carried lines are read as stored, so nothing and no empty note.
    platform::data::DataContext other(env_);
    const ConversionResult again = proforma::proformaIntoNote(other, proformaId(1), 31);
    EXPECT_EQ(again.outcome, ConversionResult::Outcome::Nothing);
    EXPECT_EQ(again.text, QStringLiteral(" Noben izdelek ni bil prenesen na dobavnico."));
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE oznakadokumenta = 'I'"), QStringList{"1"});

    // With stock enough, the next conversion takes only the line left, into note 2.
    runSql("UPDATE zaloga SET zaloga = 10000, vrednostzaloge = 2500 WHERE ean = 'A'");
    const ConversionResult third = convert(1);
    ASSERT_TRUE(third.ok()) << third.text.toStdString();
    EXPECT_EQ(third.number, 2);
    EXPECT_EQ(third.lines, 1);
    EXPECT_EQ(carried(1), (QStringList{"1:1", "2:1", "3:1", "4:1"}));
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome WHERE oznakadokumenta = 'I'"), QStringList{"4"});
}

TEST_F(ConversionTest, KindMustLowerStockAsAnIssueKind)
{
    // 33 raises stock; 71 is what a closed picker leaves (no issue kind of that number).
    for (int kind : {33, 71, 41}) {
        SCOPED_TRACE(kind);
        const ConversionResult r = convert(1, kind);
        EXPECT_EQ(r.outcome, ConversionResult::Outcome::Refused);
        EXPECT_EQ(r.text, delivery::NoteSelection::kWrongKindText);
    }
    expectNothingWritten();
}

TEST_F(ConversionTest, NothingToCopyMakesNoNote)
{
    for (int number : {2, 3, 5}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(convert(number).outcome, ConversionResult::Outcome::Nothing);
    }
    expectNothingWritten();
}

TEST_F(ConversionTest, AFailureOrCancelLeavesEverythingAsItWas)
{
    runSql(
        "CREATE TRIGGER refuse_stock BEFORE UPDATE ON zaloga WHEN NEW.ean = 'B' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(convert(1).outcome, ConversionResult::Outcome::Failed);
    expectNothingWritten();
    runSql("DROP TRIGGER refuse_stock");

    runSql(
        "CREATE TRIGGER refuse_mark BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 3 "
        "AND NEW.oznakadokumenta = 'P' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const ConversionResult r = convert(1);
    EXPECT_EQ(r.outcome, ConversionResult::Outcome::Failed);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("Postavka predračuna za izdelek B             ni bila označena")))
        << r.text.toStdString();
    expectNothingWritten();
    runSql("DROP TRIGGER refuse_mark");

    const ConversionResult cancelled = convert(1, 31, [](int done, int) { return done < 3; });
    EXPECT_EQ(cancelled.outcome, ConversionResult::Outcome::Cancelled);
    expectNothingWritten();

    EXPECT_TRUE(convert(1).ok());
}

// A stock record that cannot be written is told as a warning naming the product, with no
// stop prompt; the conversion leaves nothing written.
TEST_F(ConversionTest, AStockFailureIsAWarningThatNamesTheProduct)
{
    runSql(
        "CREATE TRIGGER refuse_stock BEFORE UPDATE ON zaloga WHEN NEW.ean = 'B' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const ConversionResult r = convert(1);
    EXPECT_EQ(r.outcome, ConversionResult::Outcome::Failed);
    messages_.clear();
    r.show(nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("OPOZORILO"));
    EXPECT_EQ(messages_.shown()[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(
        QStringLiteral("Zaloga za izdelek B             ni bila ažurirana !||Napaka: ")))
        << messages_.shown()[0].text.toStdString();
    expectNothingWritten();
}

// The conversion window of a pro-forma whose stock covers nothing: refused, it still
// names the kind beside its code (the pro-forma's own, no issue kind).
TEST_F(ConversionTest, ARefusedConversionNamesTheKindBesideItsCode)
{
    platform::ui::WindowContext context(env_, QStringLiteral("list"));
    QWidget host;
    host.show();
    context.window = &host;
    proforma::handDocument(context.values, proformaId(5));
    proforma::OknoIzdelavaDobavnice(context, platform::ui::Request::None, {});
    QLineEdit* code = nullptr;
    QLineEdit* description = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QLineEdit*>(QStringLiteral("opisprometa"))) {
                code = w->findChild<QLineEdit*>(QStringLiteral("vrstaprometa"));
                description = w->findChild<QLineEdit*>(QStringLiteral("opisprometa"));
            }
        return code && description;
    }));
    EXPECT_EQ(code->text(), QStringLiteral("71"));
    EXPECT_EQ(description->text(), QStringLiteral("Predračun"));
    EXPECT_FALSE(description->isEnabled());
    description->window()->close();
}

// "Zapri vsa okna" (or the program ending) while the note window of a frame's list and the
// kinds' picker it opened are up: both go with the list, before the list's context that
// they use, and no note is made.
TEST_F(ConversionTest, TheNoteWindowAndItsPickerGoWithTheListThatOpenedThem)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* list = new shell::ProcedureWindow(QStringLiteral("list"),
                                            std::make_unique<platform::ui::WindowContext>(env_, QStringLiteral("list")));
    list->setContent(new QWidget);
    area.addSubWindow(list);
    list->show();
    proforma::handDocument(list->context().values, proformaId(4));
    bool answered = false;
    proforma::OknoIzdelavaDobavnice(list->context(), platform::ui::Request::None,
                                    [&answered](platform::ui::Response) { answered = true; });
    QPointer<QWidget> note;
    QPointer<QWidget> picker;
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            if (dialog->objectName() == proforma::conversion::kNoteProcedure && !note) {
                note = dialog;
                // The kind's description opens the kinds' picker as it takes the focus.
                QApplication::setActiveWindow(dialog);
                dialog->findChild<QLineEdit*>(QStringLiteral("opisprometa"))->setFocus();
            } else if (dialog->findChild<platform::ui::ListView*>()) {
                picker = dialog;
            }
        }
        return note && picker;
    }));
    // The list's window goes after its context: the windows that use the context are
    // gone by then.
    bool noteOutlivedTheContext = false;
    QObject::connect(list, &QObject::destroyed, [&] { noteOutlivedTheContext = note && note->isVisible(); });
    QPointer<QWidget> opener = list;
    area.closeAllSubWindows();  // "Zapri vsa okna"
    ASSERT_TRUE(reporttest::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !opener && !note && !picker;
    }));
    EXPECT_FALSE(noteOutlivedTheContext);
    EXPECT_FALSE(answered);  // its caller, the list, went with the context
    expectNothingWritten();
}

// The windows into a delivery note, a supplier order and an advance invoice name a
// retail warehouse "PRODAJA NA DROBNO" (the lists say "MALOPRODAJA").
TEST_F(ConversionTest, TheConversionWindowsNameARetailWarehouseInTheirWords)
{
    shell::globals().OSNOVNAENOTA = 2;  // the order's warehouse
    header({.number = 9, .unit = 2});
    line(proformaId(9, 71, 2), {});
    platform::ui::WindowContext context(env_, QStringLiteral("list"));
    QWidget host;  // goes with its windows before the context
    host.show();
    context.window = &host;
    proforma::handDocument(context.values, proformaId(9, 71, 2));
    context.values.insert(QStringLiteral("Glo:OznaceniZapisi"), QVariantList{1});
    const auto typeShown = [] {
        QLineEdit* type = nullptr;
        EXPECT_TRUE(reporttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("tipskladisca")); e && w->isVisible())
                    type = e;
            return type != nullptr;
        }));
        if (!type)
            return QString();
        const QString text = type->text().trimmed();
        type->window()->close();
        QApplication::processEvents();
        return text;
    };
    proforma::OknoIzdelavaDobavnice(context, platform::ui::Request::None, {});
    EXPECT_EQ(typeShown(), QStringLiteral("PRODAJA NA DROBNO"));
    proforma::OknoNarociloIzPredracuna(context, platform::ui::Request::None, {});
    EXPECT_EQ(typeShown(), QStringLiteral("PRODAJA NA DROBNO"));
    proforma::OknoIzdelavaAvansiRacuna(context, platform::ui::Request::Insert, {});
    EXPECT_EQ(typeShown(), QStringLiteral("PRODAJA NA DROBNO"));
}

TEST_F(ConversionTest, StockCheckWindowShowsTheRowsAndWarnsInMaroon)
{
    platform::ui::WindowContext context(env_, QStringLiteral("check"));
    const platform::ui::ListDeclaration d = proforma::stockCheckList(context, proformaId(1));
    platform::ui::ListController list(context, d);
    ASSERT_TRUE(list.open());
    list.setPageSize(10);
    list.home();
    ASSERT_EQ(list.rowCount(), 4);
    // Columns: Skl., Post., Koda izdelka, Količina, Naziv izdelka, Zaloga, EM, Opozorilo.
    EXPECT_EQ(list.cellText(0, 4).trimmed(), QStringLiteral("Izdelek A"));
    EXPECT_EQ(list.cellText(1, 5).trimmed(), QStringLiteral("4,00"));
    const QStringList warnings{list.cellText(0, 7).trimmed(), list.cellText(1, 7).trimmed(),
                               list.cellText(2, 7).trimmed(), list.cellText(3, 7).trimmed()};
    EXPECT_EQ(warnings, (QStringList{"", "ZALOGA NE ZADOŠČA", "", ""}));
    EXPECT_EQ(list.cellColours(1, 7).foreground, QColor(128, 0, 0));
    // The warning sorts as it is shown: the line short of stock last, then first.
    const auto shownWarnings = [&list] {
        QStringList shown;
        for (int r = 0; r < list.rowCount(); ++r)
            shown.push_back(list.cellText(r, 7).trimmed());
        return shown;
    };
    ASSERT_TRUE(list.sortByColumn(7));
    list.home();
    EXPECT_EQ(shownWarnings(), (QStringList{"", "", "", "ZALOGA NE ZADOŠČA"}));
    ASSERT_TRUE(list.sortByColumn(7));
    list.home();
    EXPECT_EQ(shownWarnings(), (QStringList{"ZALOGA NE ZADOŠČA", "", "", ""}));

    // The picker offers the issue kinds of the sales type only.
    const platform::ui::ListDeclaration k = proforma::kindPickerList(QStringLiteral("V"));
    platform::ui::ListController kinds(context, k);
    ASSERT_TRUE(kinds.open());
    kinds.setPageSize(10);
    kinds.home();
    QStringList offered;
    for (int r = 0; r < kinds.rowCount(); ++r)
        offered.push_back(kinds.cellText(r, 1).trimmed() + kinds.cellText(r, 2).trimmed());
    EXPECT_EQ(offered, (QStringList{"I31", "I33"}));
}

// --- into a supplier order ---------------------------------------------------------------------

class OrderConversionTest : public ConversionTest {
protected:
    OrderConversionTest()
    {
        runSql("UPDATE sfvrprom SET prometnazalogo = '+' WHERE oznakadokumenta = 'L' AND vrstaprometa = 41");
        choices_.enota = 1;
        choices_.supplier = 200;
        choices_.deliveryDate = kDate + 8;
        choices_.place = QStringLiteral("Ljubljana  ");
        choices_.referent = 5;
        choices_.stevilcenje = QStringLiteral("C");
    }
    proforma::OrderResult order(const std::vector<std::int64_t>& marked, const QString& folder = {})
    {
        return proforma::proformaIntoOrder(context_.data(), proformaId(1), marked, choices_,
                                           folder.isEmpty() ? dir_.path() : folder);
    }
    QByteArray prnar() const
    {
        QFile f(QDir(dir_.path()).filePath(QStringLiteral("PRNAR.TXT")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    DocumentId orderId(int number) const { return {QStringLiteral("V"), 1, QStringLiteral("L"), 41, number}; }

    proforma::OrderChoices choices_;
    QTemporaryDir dir_;
};

TEST_F(OrderConversionTest, MarkedLinesBecomeAnOrderAndTheFile)
{
    EXPECT_EQ(order({}).outcome, proforma::OrderResult::Outcome::Refused);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE oznakadokumenta = 'L'"), QStringList{"0"});
    EXPECT_EQ(prnar(), QByteArray("(none)"));

    const auto one = order({3});
    ASSERT_TRUE(one.ok()) << one.text.toStdString();
    EXPECT_EQ(one.text, proforma::orderconversion::kDone);
    EXPECT_EQ(linesOf(orderId(1)).size(), 1U);
    EXPECT_EQ(prnar(), QByteArray("\"V\",\"P\",\"71\",\"       1\",\"     1\",\"     3\",\"B\"\r\n"));

    const auto all = order({1, 2, 3, 4});
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.number, 2);
    const auto lines = linesOf(orderId(2));
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0].integer(u"POSTAVKADOKUMENTA"), 1);
    EXPECT_EQ(lines[0].decimal(u"KOLICINA"), d("3"));
    EXPECT_EQ(lines[0].decimal(u"PRODAJNACENABREZDDV"), d("10"));
    // The line's own discount; the order kind's sign; not carried.
    EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d("10"));
    EXPECT_EQ(lines[0].text(u"PROMETNAZALOGO").trimmed(), QStringLiteral("+"));
    EXPECT_EQ(lines[3].integer(u"PRENOSNADRUGDOKUMENT"), 0);
    // The file holds the last run's lines only; the pro-forma is not changed.
    EXPECT_EQ(prnar().count("\r\n"), 4);
    EXPECT_EQ(carried(1), (QStringList{"1:0", "2:0", "3:0", "4:0"}));

    const auto headers =
        storedRange(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", 5, [&](Record& k) { orderId(2).setInto(k); });
    ASSERT_EQ(headers.size(), 1U);
    EXPECT_EQ(headers[0].integer(u"PARTNER"), 200);
    EXPECT_EQ(headers[0].integer(u"REFERENT"), 5);
    EXPECT_EQ(headers[0].integer(u"DATUMDOBAVNICE"), kDate + 8);
    EXPECT_EQ(headers[0].text(u"OPOMBEDOKUMENTA1").trimmed(), QStringLiteral("Dostava blaga: Ljubljana"));

    // Two lists' marks, each with its own call: each order has its own lines.
    EXPECT_TRUE(order({1}).ok());
    EXPECT_TRUE(order({2, 4}).ok());
    EXPECT_EQ(linesOf(orderId(3)).size(), 1U);
    EXPECT_EQ(linesOf(orderId(4)).size(), 2U);
}

// The marks come in the list's order (sorted by "DDV": lines 1, 3, 2): the order and
// the file take them in the pro-forma's line order all the same.
TEST_F(OrderConversionTest, MarkedLinesGoInLineOrderWhateverTheListsSort)
{
    for (const std::vector<std::int64_t>& marked :
         {std::vector<std::int64_t>{1, 3, 2}, std::vector<std::int64_t>{3, 2, 1, 3}}) {
        const auto made = order(marked);
        ASSERT_TRUE(made.ok()) << made.text.toStdString();
        EXPECT_EQ(made.lines, 3);
        QStringList lines;
        for (const Record& l : linesOf(orderId(made.number)))
            lines.push_back(QString::number(l.integer(u"POSTAVKADOKUMENTA")) + u':' + l.text(u"EAN").trimmed() + u':' +
                            QString::fromStdString(l.decimal(u"KOLICINA").normalized().toString()));
        EXPECT_EQ(lines, (QStringList{"1:A:3", "2:A:2", "3:B:1"}));
        EXPECT_EQ(prnar(), QByteArray("\"V\",\"P\",\"71\",\"       1\",\"     1\",\"     1\",\"A\"\r\n"
                                      "\"V\",\"P\",\"71\",\"       1\",\"     1\",\"     2\",\"A\"\r\n"
                                      "\"V\",\"P\",\"71\",\"       1\",\"     1\",\"     3\",\"B\"\r\n"));
    }
}

// F10 with nothing marked: the order window first; its "V redu" with a supplier shows
// the marking list's message, makes no order and closes the list.
TEST_F(OrderConversionTest, NothingMarkedIsToldAfterTheWindowAndTheListCloses)
{
    platform::ui::WindowContext context(env_, QStringLiteral("list"));
    QWidget host;  // goes with its windows before the context
    host.show();
    context.window = &host;
    proforma::handDocument(context.values, proformaId(1));
    platform::ui::Response answer = platform::ui::Response::None;
    proforma::OknoNarociloIzPredracuna(context, platform::ui::Request::None,
                                       [&answer](platform::ui::Response r) { answer = r; });
    QApplication::processEvents();
    EXPECT_TRUE(messages_.shown().empty());
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QLineEdit*>(QStringLiteral("dobavitelj")))
            window = w;
    ASSERT_TRUE(window);
    QLineEdit* supplier = window->findChild<QLineEdit*>(QStringLiteral("dobavitelj"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(supplier, &down);
    QApplication::processEvents();
    ASSERT_EQ(supplier->text(), QStringLiteral("Kupec brez"));
    QPushButton* confirm = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == u"V redu")
            confirm = b;
    ASSERT_TRUE(confirm);
    confirm->click();
    QApplication::processEvents();
    EXPECT_EQ(answer, platform::ui::Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Please try this again."));
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("No records are selected, click at least one record to select it."));
    EXPECT_EQ(messages_.shown()[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE oznakadokumenta = 'L'"), QStringList{"0"});
    EXPECT_FALSE(host.isVisible());
}

// The order window: a missing order kind is told and the window goes on; the supplier
// and the representative step through their names with Up and Down, and Alt+Down opens
// the supplier's picker, as a document header's partner does.
TEST_F(OrderConversionTest, TheWindowsSupplierAndRepresentativeStepAndPick)
{
    runSql("DELETE FROM sfvrprom WHERE oznakadokumenta = 'L'");
    add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{6}}, {u"IME", QStringLiteral("Bojan Referent")}});
    platform::ui::WindowContext context(env_, QStringLiteral("list"));
    QWidget host;  // goes with its windows before the context
    host.show();
    context.window = &host;
    proforma::handDocument(context.values, proformaId(1));
    context.values.insert(QStringLiteral("Glo:OznaceniZapisi"), QVariantList{1});
    proforma::OknoNarociloIzPredracuna(context, platform::ui::Request::None, {});
    QApplication::processEvents();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(QStringLiteral(" Težave z branjem SFVRPROM :( ... ||35 - ")))
        << messages_.shown()[0].text.toStdString();

    QLineEdit* supplier = nullptr;
    QLineEdit* referent = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QLineEdit*>(QStringLiteral("dobavitelj"))) {
            supplier = w->findChild<QLineEdit*>(QStringLiteral("dobavitelj"));
            referent = w->findChild<QLineEdit*>(QStringLiteral("referent"));
        }
    ASSERT_TRUE(supplier && referent);
    const auto key = [](QLineEdit* field, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(field, &press);
        QApplication::processEvents();
    };
    key(supplier, Qt::Key_Down);
    EXPECT_EQ(supplier->text(), QStringLiteral("Kupec brez"));
    key(supplier, Qt::Key_Down);
    EXPECT_EQ(supplier->text(), QStringLiteral("Kupec s pogodbo"));
    key(supplier, Qt::Key_Up);
    EXPECT_EQ(supplier->text(), QStringLiteral("Kupec brez"));
    key(referent, Qt::Key_Down);
    EXPECT_EQ(referent->text(), QStringLiteral("Ana Referent"));
    key(referent, Qt::Key_Down);
    EXPECT_EQ(referent->text(), QStringLiteral("Bojan Referent"));

    key(supplier, Qt::Key_Down, Qt::AltModifier);
    platform::ui::ListController* picker = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (platform::ui::ListView* v : top->findChildren<platform::ui::ListView*>())
            if (!v->controller().isClosed() && v->controller().declaration().procedure == u"BrowseSFPARTN")
                picker = &v->controller();
    ASSERT_TRUE(picker);
    picker->trigger(platform::ui::ListAction::Close);
    QApplication::processEvents();
    supplier->window()->close();
}

// The order's sales type is read from the settings file each time the window opens,
// not taken from what the program read at its start.
TEST_F(OrderConversionTest, TheOrdersSalesTypeIsReadFromTheSettingsFileAsTheWindowOpens)
{
    shell::globals().VRSTAPRODAJEVP = "V";  // as read at the start
    platform::ui::WindowContext context(env_, QStringLiteral("list"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(dir_.filePath(QStringLiteral("kal.ini"))));
    ASSERT_TRUE(context.settings->write(QStringLiteral("PRODAJAVP"), QStringLiteral("VrstaProdajeVP"),
                                        QStringLiteral("M")));  // changed since: no order kind under "M"
    QWidget host;  // goes with its windows before the context
    host.show();
    context.window = &host;
    proforma::handDocument(context.values, proformaId(1));
    proforma::OknoNarociloIzPredracuna(context, platform::ui::Request::None, {});
    QApplication::processEvents();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(QStringLiteral(" Težave z branjem SFVRPROM :( ... ||")))
        << messages_.shown()[0].text.toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QLineEdit*>(QStringLiteral("dobavitelj")))
            w->close();
    QApplication::processEvents();
}

TEST_F(OrderConversionTest, RemarksAndTheFileLineAsLaidOut)
{
    EXPECT_EQ(proforma::orderRemarks({}, QStringLiteral("Maribor ")),
              (std::pair{QStringLiteral("Dostava blaga: Maribor"), QString()}));
    EXPECT_EQ(proforma::orderRemarks(QStringLiteral("Hitro"), QStringLiteral("Maribor")),
              (std::pair{QStringLiteral("Hitro"), QStringLiteral("Dostava blaga: Maribor")}));

    Record l = file(u"DOKPROME").record();
    l.clear();
    l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    l.setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
    l.setInteger(u"VRSTAPROMETA", 71);
    l.setInteger(u"STEVILKADOKUMENTA", 123);
    l.setInteger(u"ENOTA", 1);
    l.setInteger(u"POSTAVKADOKUMENTA", 2);
    l.setText(u"EAN", QStringLiteral("1234"));
    EXPECT_EQ(proforma::prnarLine(l), QStringLiteral(R"("V","P","71","     123","     1","     2","1234")"));
    l.setInteger(u"ENOTA", 1000);
    l.setText(u"EAN", QStringLiteral("ČOKO 1"));
    EXPECT_EQ(proforma::prnarLine(l), QStringLiteral(R"("V","P","71","     123"," 1,000","     2","ČOKO 1")"));
    // Windows-1250 in the file: Č is one byte, 0xC8.
    EXPECT_EQ(platform::toCp1250(QStringLiteral("Č")), QByteArray("\xC8"));
    // A number wider than its picture is written whole.
    l.setInteger(u"STEVILKADOKUMENTA", 123456789);
    EXPECT_TRUE(proforma::prnarLine(l).contains(QStringLiteral(R"("123456789")")));
}

TEST_F(OrderConversionTest, AFailedLineWritesNothingAndAFailedFileKeepsTheOrder)
{
    runSql(
        "CREATE TRIGGER refuse_line BEFORE INSERT ON dokprome WHEN NEW.oznakadokumenta = 'L' "
        "AND NEW.postavkadokumenta = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto failed = order({1, 2, 3});
    EXPECT_EQ(failed.outcome, proforma::OrderResult::Outcome::Failed);
    EXPECT_TRUE(failed.text.contains(QStringLiteral("Dodajanje postavke dokumenta naročila")));
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE oznakadokumenta = 'L'"), QStringList{"0"});
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome WHERE oznakadokumenta = 'L'"), QStringList{"0"});
    EXPECT_EQ(prnar(), QByteArray("(none)"));
    runSql("DROP TRIGGER refuse_line");

    const auto noFolder = order({1}, dir_.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(noFolder.ok());
    EXPECT_FALSE(noFolder.fileWritten);
    EXPECT_TRUE(noFolder.text.startsWith(proforma::orderconversion::kFileFailed)) << noFolder.text.toStdString();
    EXPECT_EQ(linesOf(orderId(1)).size(), 1U);
}

// --- into an advance invoice -------------------------------------------------------------------

class AdvanceConversionTest : public ConversionTest {
protected:
    proforma::AdvanceChoices choices(platform::DayNumber date = platform::today(), const char* amount = "100")
    {
        return {.date = date, .amount = d(amount), .paymentDate = platform::dayFromCivil(2025, 3, 5), .kind = 72};
    }
    DocumentId advanceId(int number) const { return proformaId(number, 72); }
};

TEST_F(AdvanceConversionTest, WindowValuesAreCheckedAsTheAdvanceFormChecksThem)
{
    const platform::DayNumber today = platform::today();
    struct Case {
        proforma::AdvanceChoices values;
        const char* refusal;
    };
    auto with = [this](auto change) {
        proforma::AdvanceChoices c = choices();
        change(c);
        return c;
    };
    const Case cases[] = {
        {choices(), ""},
        {with([&](auto& c) { c.date = today + 1; }), "Verjetna napaka pri vnosu datuma dokumenta"},
        {with([&](auto& c) { c.date = kClosing; }), "zaključek mesečne obdelave"},
        // An empty date is no closed month: it is asked for.
        {with([&](auto& c) { c.date = 0; }), "Vnesti je potrebno datum avansnega računa"},
        {with([&](auto& c) { c.amount = d("0"); }), "znesek predplačila"},
        {with([&](auto& c) { c.paymentDate = 0; }), "datum predplačila"},
        {with([&](auto& c) { c.paymentDate = today + 1; }), "Napačen datum predplačila"},
    };
    for (const Case& c : cases) {
        const auto [title, text] = proforma::advanceRefusal(c.values, today, kClosing);
        SCOPED_TRACE(text.toStdString());
        if (*c.refusal == 0)
            EXPECT_TRUE(text.isEmpty());
        else
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.refusal)));
    }
}

// Entered while 0, the amount proposes the pro-forma's total, selected however the
// field was entered, so what the user types replaces it (a click once left the cursor
// after it and "16,36" typed gave "16,3616,36").
TEST_F(AdvanceConversionTest, TheProposedAmountIsSelectedSoTypingReplacesIt)
{
    auto host = std::make_unique<QWidget>();
    host->show();
    platform::ui::WindowContext context(env_, QStringLiteral("advance"));
    context.window = host.get();
    proforma::handDocument(context.values, proformaId(1));
    context.values.insert(proforma::handkey::Znesek, QStringLiteral("16.36"));
    proforma::OknoIzdelavaAvansiRacuna(context, platform::ui::Request::Insert, {});
    QApplication::processEvents();
    QLineEdit* amount = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("popust")); e && w->isVisible())
            amount = e;
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(amount->text().isEmpty());
    for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
        amount->clear();
        amount->window()->activateWindow();
        amount->setFocus(reason);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(amount, &in);
        amount->setCursorPosition(amount->text().size());  // where a click leaves it
        QApplication::processEvents();
        EXPECT_EQ(amount->text().trimmed(), QStringLiteral("16,36")) << "reason " << reason;
        EXPECT_EQ(amount->selectedText(), amount->text()) << "reason " << reason;
    }
    amount->window()->close();
}

TEST_F(AdvanceConversionTest, HeaderAndAllLinesCopiedWithTheirMarks)
{
    runSql(
        "UPDATE dokprome SET prenosnadrugdokument = 1 WHERE oznakadokumenta = 'P' AND stevilkadokumenta = 1 "
        "AND postavkadokumenta = 2");
    const auto r = proforma::proformaIntoAdvance(context_.data(), proformaId(1), choices(platform::today() - 1));
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.lines, 4);
    EXPECT_EQ(r.text,
              QStringLiteral(" Prenos predračuna št. 1 na avansni račun št.: 1 je končan.|| Po potrebi dopolnite "
                             "podatke na avansnem računu."));
    const auto headers =
        storedRange(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", 5, [&](Record& k) { advanceId(1).setInto(k); });
    ASSERT_EQ(headers.size(), 1U);
    const Record& h = headers.front();
    EXPECT_EQ(h.text(u"STEVILKAGCU").trimmed(), QStringLiteral("1"));
    EXPECT_EQ(h.text(u"STEVILKAPREJETEGARACUNA").trimmed(), QStringLiteral("1"));
    EXPECT_EQ(h.decimal(u"TECAJVALUTE"), d("100"));
    EXPECT_EQ(h.integer(u"STEVILKADN"), platform::dayFromCivil(2025, 3, 5));
    EXPECT_EQ(h.integer(u"PRENOSNARACUN"), 1);
    EXPECT_EQ(h.integer(u"DATUMDOKUMENTA"), platform::today() - 1);
    EXPECT_EQ(h.integer(u"PARTNER"), 100);
    const auto lines = linesOf(advanceId(1));
    ASSERT_EQ(lines.size(), 4U);
    // Each line keeps its own carried mark; the pro-forma's lines are all marked now.
    EXPECT_EQ(lines[0].integer(u"PRENOSNADRUGDOKUMENT"), 0);
    EXPECT_EQ(lines[1].integer(u"PRENOSNADRUGDOKUMENT"), 1);
    EXPECT_EQ(lines[2].integer(u"DATUMDOKUMENTA"), platform::today() - 1);
    EXPECT_EQ(carried(1), (QStringList{"1:1", "2:1", "3:1", "4:1"}));
    // A second prepayment copies all lines again; a lineless pro-forma gives a header.
    EXPECT_EQ(proforma::proformaIntoAdvance(context_.data(), proformaId(1), choices()).lines, 4);
    const auto empty = proforma::proformaIntoAdvance(context_.data(), proformaId(3), choices());
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.number, 3);
    EXPECT_EQ(empty.lines, 0);
}

// The advance invoices' kind is the setting "VrstaPromeAracunVP": the toolbar's list,
// the conversion and its window all take it.
TEST_F(AdvanceConversionTest, TheAdvanceKindIsTheSettings)
{
    kind("P", 74, "Avans po nastavitvah", "AVANS");
    shell::globals().VrstaPromeAracunVP = 74;
    QFile ini(this->ini());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PRODAJAVP]\r\nVrstaPromeAracunVP=74\r\n");
    ini.close();

    // The toolbar's advance-invoice button.
    const platform::PathMap paths(folder_.path());
    platform::data::DataContext frameFiles(env_);
    const shell::InvoiceHooks hooks;
    const std::function<void()> refresh;
    const shell::frame::DocumentButtonPress press{env_, frameFiles, shell::globals(), paths, hooks, refresh, nullptr};
    const auto values = shell::frame::documentContextOf(*shell::frame::documentButton(-71), press);
    ASSERT_TRUE(values);
    EXPECT_EQ(shell::DocumentContext::from(*values).vrstaPrometa, 74);
    EXPECT_TRUE(messages_.shown().empty());

    // The conversion, with the window's choices as they start.
    proforma::AdvanceChoices c;
    EXPECT_EQ(c.kind, 74);
    c.date = platform::today();
    c.amount = d("100");
    c.paymentDate = platform::dayFromCivil(2025, 3, 5);
    const auto r = proforma::proformaIntoAdvance(context_.data(), proformaId(1), c);
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(linesOf(proformaId(r.number, 74)).size(), 4U);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE vrstaprometa = 72"), QStringList{"0"});

    // The window shows it.
    auto host = std::make_unique<QWidget>();
    host->show();
    platform::ui::WindowContext context(env_, QStringLiteral("advance"));
    context.window = host.get();
    proforma::handDocument(context.values, proformaId(1));
    proforma::OknoIzdelavaAvansiRacuna(context, platform::ui::Request::Insert, {});
    QApplication::processEvents();
    QLineEdit* shownKind = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("vrstaprometa")); e && w->isVisible())
            shownKind = e;
    ASSERT_NE(shownKind, nullptr);
    EXPECT_EQ(shownKind->text(), QStringLiteral("74"));
    shownKind->window()->close();
}

TEST_F(AdvanceConversionTest, AFailedLineWritesNothing)
{
    runSql(
        "CREATE TRIGGER refuse_line BEFORE INSERT ON dokprome WHEN NEW.vrstaprometa = 72 "
        "AND NEW.postavkadokumenta = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto r = proforma::proformaIntoAdvance(context_.data(), proformaId(1), choices());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral(" Izdelek B"))) << r.text.toStdString();
    // The run ends with its closing line: interrupted, at the number it had reached.
    EXPECT_EQ(r.interrupted, QStringLiteral(" Prenos predračuna št. 1 na avansni račun št.: 1 je bil prekinjen."));
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE vrstaprometa = 72"), QStringList{"0"});
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome WHERE vrstaprometa = 72"), QStringList{"0"});
    EXPECT_EQ(carried(1), (QStringList{"1:0", "2:0", "3:0", "4:0"}));
}

}  // namespace test_proformaconversion
