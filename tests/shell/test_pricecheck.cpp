// The price check: which products are listed, the work table the pass fills on its
// worker, and the check's window with its closing message and list.

#include "shell/pricecheck.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/config/paths.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "support/forwardingstore.h"
#include "support/testsupport.h"

namespace test_pricecheck {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::Status;
using platform::report::PassController;
using platform::report::PassOutcome;

// The literals hold letters such as Č as UTF-8 bytes, which have to be decoded as such.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Prices are given as text so that a value such as 1.234567 does not pass through a binary
// floating-point number first. The text must be a valid number, as value() is taken without a
// check.
Decimal dec(const char* text)
{
    return Decimal::parse(text).value();
}

// A product as the tests write it down, with its prices as text; setProduct() turns it into the
// fields of a product record.
struct Product {
    const char* ean;
    const char* shortName;
    const char* secondName;
    const char* wholesale;  // without VAT, with VAT, then retail without and with VAT
    const char* wholesaleVat;
    const char* retail;
    const char* retailVat;
};

// A row of the work table as the check leaves it.
struct Listed {
    QString code;
    QString name;
    std::vector<Decimal> prices;
    // Compares code, name and the prices in their order, which lets whole lists be compared with
    // one EXPECT_EQ.
    friend bool operator==(const Listed&, const Listed&) = default;
    // Used by the test library to print a row when a comparison fails. It shows code and name; the
    // prices count in the comparison but are not printed.
    friend std::ostream& operator<<(std::ostream& out, const Listed& l)
    {
        return out << l.code.toStdString() << " / " << l.name.toStdString();
    }
};

// Keeps the data files in a temporary folder. Products go in through writer_, the pass runs on the
// same context, and listed() reads the work table back through a second one.
class PriceCheckTest : public ::testing::Test {
protected:
    // Each file is placed in the temporary folder under its default name. The length is passed
    // along with the characters because the name is not taken to end with a zero.
    PriceCheckTest()
        : data_(dictionary_,
                [this](const FileDef& d) {
                    return folder_.file(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())));
                }),
          writer_(data_)
    {
    }

    // Opens the file on first use and returns the same access afterwards. The label must exist in
    // the dictionary, since the pointer is dereferenced unchecked.
    FileAccess& open(const char16_t* label)
    {
        FileAccess& f = *writer_.file(label);
        if (!f.isOpen()) {
            EXPECT_EQ(f.open(), Status::Ok);
        }
        return f;
    }

    static void setProduct(platform::data::Record& r, const Product& p)
    {
        // The record buffer is used again for each product, so it is emptied first and nothing of
        // the product before stays in it.
        r.clear();
        r.setText(u"EAN", u8(p.ean));
        r.setText(u"KRATEKNAZIV", u8(p.shortName));
        r.setText(u"DRUGIDELNAZIVA", u8(p.secondName));
        r.setDecimal(u"CENABREZDDV", dec(p.wholesale));
        r.setDecimal(u"CENAZDDV", dec(p.wholesaleVat));
        r.setDecimal(u"MPCENABREZDDV", dec(p.retail));
        r.setDecimal(u"MPCENA", dec(p.retailVat));
    }

    // An ASSERT needs a function without a result and ends just this helper; the test that called
    // it goes on after the failure is noted.
    void addProducts(const std::vector<Product>& products)
    {
        FileAccess& f = open(u"ARTIKLI");
        for (const Product& p : products) {
            setProduct(f.record(), p);
            ASSERT_EQ(f.add(), Status::Ok) << p.ean;
        }
    }

    // A row left in the work table by an earlier report.
    void addStaleRow()
    {
        // Goes through writer_, the context the pass works on, so the row really stands in the
        // table the pass is about to fill.
        FileAccess& f = open(u"TmpPrint");
        f.record().clear();
        f.record().setText(u"SIFRA1", u8("STARO"));
        ASSERT_EQ(f.add(), Status::Ok);
    }

    // Reads in a context of its own that shares the writer's work scope: the rows come from the
    // table and not from the writer's buffers, and still from the same work table.
    std::vector<Listed> listed()
    {
        DataContext reader(data_, writer_.workScope());
        FileAccess& f = *reader.file(u"TmpPrint");
        EXPECT_EQ(f.open(), Status::Ok);
        std::vector<Listed> out;
        // Rows come in the order of this key, by code as text: "3850000000003" stands before "42"
        // because '3' sorts before '4'.
        EXPECT_EQ(f.setToStart(u"TMPPRINT:PO_VSEM"), Status::Ok);
        while (f.next() == Status::Ok) {
            const auto& r = f.record();
            out.push_back({r.text(u"SIFRA1"), r.text(u"OPIS1"),
                           {r.decimal(u"VREDNOST1"), r.decimal(u"VREDNOST2"), r.decimal(u"VREDNOST3"),
                            r.decimal(u"VREDNOST4")}});
        }
        return out;
    }

    // The check's list once its pass has ended; nullptr when it did not come.
    static platform::ui::ListView* waitForList(QWidget& window)
    {
        // The pass runs on a worker and its list is opened through the event loop, so events are
        // handled in slices of up to 50 ms until the list is there or ten seconds are over.
        QElapsedTimer waited;
        waited.start();
        platform::ui::ListView* view = nullptr;
        while (!(view = window.findChild<platform::ui::ListView*>()) && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // One more round, so that events queued while the list was being set up are handled before
        // a test reads it.
        QApplication::processEvents();
        return view;
    }

    std::optional<PassOutcome> runPass(bool cancelFirst = false)
    {
        PassController pass(writer_, u8("KontrolaCen"), platform::report::ProgressTexts::process(u8("Kontrola cen")),
                            &shell::KontrolaCen);
        // Cancelling before the start makes the outcome independent of how fast the worker gets
        // through the products.
        if (cancelFirst)
            pass.cancel();
        pass.start();
        // Blocks until the worker has ended, so the work table can be read as soon as runPass()
        // returns.
        return pass.wait();
    }

    // The order of these members matters. The environment is built from the dictionary and asks
    // for paths in the folder, and the context is built on the environment; they are destroyed in
    // the opposite order.
    testsupport::TempFolder folder_;
    platform::data::Dictionary dictionary_{dictionary::files()};
    platform::data::DataEnvironment data_;
    DataContext writer_;
    platform::ScriptedMessageService messages_;
};

// Checks the rule on a record alone, with no pass and no work table. A wholesale price equal to
// the retail price is accepted; a lower one is listed, and so is a product with a price of 0 or
// with the same price before and after VAT.
TEST_F(PriceCheckTest, ProductsWithIncompleteOrInconsistentPricesAreListed)
{
    struct Case {
        const char* what;
        Product prices;
        bool listed;
    };
    // The consistent pairs differ by 22 percent: 10 with 12.20 and 12 with 14.64. A row that
    // breaks one rule keeps the other pair in order, as in "no VAT on the retail price", where 12
    // and 14.64 stand beside 10 and 10.
    const Case cases[] = {
        {"wholesale below retail", {"1", "", "", "10", "12.20", "12", "14.64"}, true},
        {"wholesale above retail, VAT on both", {"1", "", "", "12", "14.64", "10", "12.20"}, false},
        {"wholesale equal to retail", {"1", "", "", "12", "14.64", "12", "14.64"}, false},
        {"no VAT on the retail price", {"1", "", "", "12", "14.64", "10", "10"}, true},
        {"no VAT on the wholesale price", {"1", "", "", "12", "12", "10", "12.20"}, true},
        {"a price of 0", {"1", "", "", "12", "14.64", "10", "0"}, true},
        {"every price 0", {"1", "", "", "0", "0", "0", "0"}, true},
        {"differences in the sixth place count", {"1", "", "", "12.000001", "12", "12.000002", "14.64"}, true},
    };
    // A copy of the record, taken for its fields; the product file itself is neither opened nor
    // written.
    platform::data::Record record = writer_.file(u"ARTIKLI")->record();
    for (const Case& c : cases) {
        setProduct(record, c.prices);
        EXPECT_EQ(shell::pricesNeedChecking(record), c.listed) << c.what;
    }
}

// Products are added out of code order, together with one that must not be listed and a row left
// from before. The result shows the selection, the order and the emptying of the table in one
// comparison.
TEST_F(PriceCheckTest, PassListsTheProductsByCodeInTheWorkTable)
{
    addProducts({
        {"3850000000003", "KAVA", "MLETA 500 G", "10", "12.20", "12", "14.64"},     // listed
        {"3850000000001", "ČAJ", "", "12", "14.64", "10", "12.20"},                 // not
        {" 42", "SLADKOR KRISTAL 1 KG", "BELI RAFINIRANI SLADKOR V PAPIRNATI VREČI", "1.234567", "0", "1.5",
         "1.83"},                                                                     // listed, long name
        {"3850000000002", "MLEKO", "3,5 %", "0.9", "1.098", "0.9", "0.9"},          // listed
    });
    addStaleRow();

    EXPECT_EQ(runPass(), PassOutcome::Completed);
    // The short name is padded to 20 characters before the second part is added: "MLEKO" gets 15
    // blanks. "SLADKOR KRISTAL 1 KG" already has 20, so "BELI" follows with no blank, and 30
    // characters of the second part fill the 50.
    const std::vector<Listed> expected = {
        {u8("3850000000002"), u8("MLEKO").leftJustified(20) + u8("3,5 %"), {dec("0.9"), dec("1.098"), dec("0.9"), dec("0.9")}},
        {u8("3850000000003"), u8("KAVA").leftJustified(20) + u8("MLETA 500 G"),
         {dec("10"), dec("12.20"), dec("12"), dec("14.64")}},
        // The code without its blanks; the short name and the second part cut to 50.
        {u8("42"), u8("SLADKOR KRISTAL 1 KGBELI RAFINIRANI SLADKOR V PAPI"),
         {dec("1.234567"), dec("0"), dec("1.5"), dec("1.83")}},
    };
    EXPECT_EQ(listed(), expected);
}

// With no product added the pass still completes, and the row from the earlier report is gone, so
// the table is emptied even when nothing is written into it.
TEST_F(PriceCheckTest, EmptyProductFileLeavesAnEmptyList)
{
    addStaleRow();
    EXPECT_EQ(runPass(), PassOutcome::Completed);
    EXPECT_TRUE(listed().empty());
}

TEST_F(PriceCheckTest, CancelledPassEndsCancelled)
{
    // Both products have wholesale 10 below retail 12 and would be listed by a pass that ran
    // through; the empty table shows that none was written.
    addProducts({{"1", "A", "", "10", "12.20", "12", "14.64"}, {"2", "B", "", "10", "12.20", "12", "14.64"}});
    EXPECT_EQ(runPass(true), PassOutcome::Cancelled);
    EXPECT_TRUE(listed().empty());
}

TEST_F(PriceCheckTest, WindowSaysKonecAndShowsTheList)
{
    // The first and third products are to be listed; the second has consistent prices. A count of
    // two rows thus proves that the list shows the result of the pass and not the product file.
    addProducts({{"1", "A", "", "10", "12.20", "12", "14.64"},
                 {"2", "B", "", "12", "14.64", "10", "12.20"},
                 {"3", "C", "", "0", "0", "0", "0"}});
    platform::ui::WindowContext context(data_, u8("KontrolaCen"));
    // The test owns the window, which is destroyed before the context it was opened with.
    std::unique_ptr<QWidget> window(shell::openKontrolaCen(context));
    ASSERT_NE(window, nullptr);
    window->resize(1000, 600);
    window->show();

    platform::ui::ListView* view = waitForList(*window);
    ASSERT_NE(view, nullptr);

    const std::vector<platform::Message> shown = messages_.shown();
    // Exactly one message: the closing one, with no warning or error beside it.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].title.isEmpty());  // no title
    EXPECT_EQ(shown[0].text, u8("KONEC"));
    EXPECT_EQ(shown[0].buttons, QStringList{u8("OK")});

    const platform::ui::ListController& list = view->controller();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.cellText(0, 0).trimmed(), u8("1"));
    EXPECT_EQ(list.cellText(1, 0).trimmed(), u8("3"));
    // Column 2 holds the first price, shown with a decimal comma and six places: 10 becomes
    // "10,000000". Trimming keeps the check apart from how the cell is padded.
    EXPECT_EQ(list.cellText(0, 2).trimmed(), u8("10,000000"));
}

// A store whose commits fail, as on a full disk.
class CommitFailingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Rolls back the wrapped store before reporting failure, so that no transaction stays open and
    // nothing of the pass is kept. From then on lastError() gives the error of this class.
    bool commit() override
    {
        inner().rollback();
        failed_ = true;
        return false;
    }
    // Until a commit has failed, the errors of the wrapped store are passed on, so other failures
    // keep their own text.
    const platform::data::FileError& lastError() const override
    {
        return failed_ ? error_ : ForwardingStore::lastError();
    }

private:
    bool failed_ = false;
    // Kept as a member because lastError() returns a reference, which must stay valid after the
    // call.
    platform::data::FileError error_ = platform::data::makeFileError(platform::data::StoreFailure, u8("disk full"));
};

TEST_F(PriceCheckTest, ListThatWasNotWrittenIsReportedAndNeitherEndedWithKonecNorShown)
{
    addProducts({{"1", "A", "", "10", "12.20", "12", "14.64"}});
    // A second environment over the same folder. The product was added through the ordinary one
    // and is really on disk; only connections made here have the failing commit.
    platform::data::DataEnvironment failing(
        dictionary_,
        [this](const FileDef& d) {
            return folder_.file(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())));
        },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // When the connection cannot be opened, the null result is handed on and the cause
            // stays in `error`.
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<CommitFailingStore>(std::move(inner));
        });
    platform::ui::WindowContext context(failing, u8("KontrolaCen"));
    std::unique_ptr<QWidget> window(shell::openKontrolaCen(context));
    ASSERT_NE(window, nullptr);
    window->show();
    QElapsedTimer waited;
    waited.start();
    // The window is expected to close by itself after the error, so the loop waits for it to
    // disappear, for ten seconds at most.
    while (window->isVisible() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->findChild<platform::ui::ListView*>(), nullptr);
    const std::vector<platform::Message> shown = messages_.shown();
    // One message in all, so the error is not followed by "KONEC".
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, u8("Record Insert Error"));
    EXPECT_TRUE(shown[0].text.contains(u8("disk full"))) << shown[0].text.toStdString();
}

TEST_F(PriceCheckTest, FrameButtonStartsTheCheckInAWindowOfItsOwn)
{
    addProducts({{"1", "A", "", "10", "12.20", "12", "14.64"}});
    shell::Globals globals;
    // The frame gets the same environment as the fixture, so the check started from its button
    // finds the product added above.
    shell::MainFrame frame(shell::MainFrameSetup{.data = data_,
                                                 .globals = globals,
                                                 .paths = std::make_shared<const platform::PathMap>(folder_.path()),
                                                 .procedures = shell::ProcedureRegistry::entryProcedures(),
                                                 .opened = {},
                                                 .refreshEInvoiceNames = {}});
    QAction* button = frame.action(shell::MainFrame::ButtonKontrolaCen);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    const auto windows = frame.procedureWindows();
    // Stops here on any other count, since windows[0] is used below.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->procedure(), u8("KontrolaCen"));
    // The check starts by itself once its window is open; the test merely waits for the list.
    platform::ui::ListView* view = waitForList(*windows[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->controller().rowCount(), 1);
}

}  // namespace test_pricecheck
