// The register of printed invoice copies: copies in invoice and copy-number order from
// the last row, each with the fiscal marks and seller of the invoice of its number under
// the identity the settings file names when the window opens, blank where there is none.

#include "invoicelistfixture.h"
#include "invoices/copyregisterlist.h"

namespace test_copyregisterlist {

using invoices::CopyRegisterList;
using namespace platform::ui;
using namespace invoicetest;

class CopyRegisterListTest : public InvoiceTest {
protected:
    CopyRegisterListTest()
    {
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{7}}, {u"IME", QStringLiteral("Špela Žagar")}});
        // Invoice 5 of kind 51 (mark F) and of mark P, kind 51; invoice 6 of kind 52 only.
        invoice({.number = 5, .payment = "G", .zoi = "zoi-F5", .eor = "eor-F5"});
        runSql("UPDATE RACUNI SET REFERENT = 7 WHERE STEVILKADOKUMENTA = 5");
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("P")},
                        {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{5}},
                        {u"ENOTA", std::int64_t{1}}, {u"ZOI", QStringLiteral("zoi-P5")},
                        {u"EOR", QStringLiteral("eor-P5")}});
        invoice({.kind = 52, .number = 6, .payment = "G", .zoi = "zoi-52", .eor = "eor-52"});
    }

    void copy(int id, int invoice, int number, const char* remark)
    {
        add(u"RACKOP", {{u"ID", std::int64_t{id}},
                        {u"STEVILKADOKUMENTA", std::int64_t{invoice}},
                        {u"STEVILKA", std::int64_t{number}},
                        {u"DATUM", std::int64_t{kPrinted}},
                        {u"URA", std::int64_t{10 * 360000 + 5 * 6000 + 1}},
                        {u"OPOMBA", QString::fromUtf8(remark)}});
    }

    // Every row's text, the columns joined by "|".
    static std::vector<QString> shown(ListController& list)
    {
        std::vector<QString> out;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < int(list.declaration().columns.size()); ++c)
                cells << list.cellText(r, c).trimmed();
            out.push_back(cells.join(u'|'));
        }
        return out;
    }
};

TEST_F(CopyRegisterListTest, RowsShowTheMarksOfTheInvoiceOfTheSettingsIdentity)
{
    copy(1, 5, 2, "drugič");
    copy(2, 5, 1, "");
    copy(3, 6, 1, "izgubljen");
    copy(4, 9, 1, "");
    const struct {
        const char* mark;  // "OznakaDokRacunVP"; empty: not in the file
        const char* kind;  // "VrstaPromeRacunVP"
        std::vector<QString> rows;
    } cases[] = {
        {"", "",
         texts({"5|1|16.04.2026|10:05||zoi-F5|eor-F5|Špela Žagar|2", "5|2|16.04.2026|10:05|drugič|zoi-F5|eor-F5|Špela Žagar|1",
                "6|1|16.04.2026|10:05|izgubljen||||3", "9|1|16.04.2026|10:05|||||4"})},
        {"P", "51",
         texts({"5|1|16.04.2026|10:05||zoi-P5|eor-P5||2", "5|2|16.04.2026|10:05|drugič|zoi-P5|eor-P5||1",
                "6|1|16.04.2026|10:05|izgubljen||||3", "9|1|16.04.2026|10:05|||||4"})},
        {"F", "52",
         texts({"5|1|16.04.2026|10:05|||||2", "5|2|16.04.2026|10:05|drugič||||1",
                "6|1|16.04.2026|10:05|izgubljen|zoi-52|eor-52||3", "9|1|16.04.2026|10:05|||||4"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        platform::IniFile kal(ini());
        if (*c.mark) {
            ASSERT_TRUE(kal.setValue(u"PRODAJAVP", u"OznakaDokRacunVP", QString::fromUtf8(c.mark)));
            ASSERT_TRUE(kal.setValue(u"PRODAJAVP", u"VrstaPromeRacunVP", QString::fromUtf8(c.kind)));
        }
        WindowContext context(env_, CopyRegisterList::kProcedure);
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        const shell::Globals before = shell::globals();
        CopyRegisterList reg(context);
        ASSERT_TRUE(reg.open());
        ListController& list = reg.list();
        // Opened on its last row, the highest invoice number.
        EXPECT_EQ(list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA"), 9);
        list.setPageSize(10);
        list.home();
        EXPECT_EQ(shown(list), c.rows);
        // The identity is the window's own; the shared settings keep theirs.
        EXPECT_EQ(shell::globals().VRSTAPROMERACUNVP, before.VRSTAPROMERACUNVP);
        EXPECT_FALSE(list.isAvailable(ListAction::Insert));
        EXPECT_FALSE(list.isAvailable(ListAction::Change));
        EXPECT_FALSE(list.isAvailable(ListAction::Delete));
    }
}

TEST_F(CopyRegisterListTest, AnEmptyRegisterShowsAnEmptyListAndTheLocatorFindsANumber)
{
    {
        WindowContext context(env_, CopyRegisterList::kProcedure);
        CopyRegisterList reg(context);
        ASSERT_TRUE(reg.open());
        EXPECT_TRUE(reg.list().isEmpty());
        EXPECT_EQ(reg.list().declaration().columns.size(), 9u);
    }
    for (int i = 1; i <= 30; ++i)
        copy(i, 100 + i, 1, "");
    WindowContext context(env_, CopyRegisterList::kProcedure);
    CopyRegisterList reg(context);
    ASSERT_TRUE(reg.open());
    EXPECT_EQ(reg.list().rowRecord(reg.list().highlighted()).integer(u"STEVILKADOKUMENTA"), 130);
    reg.list().setPageSize(5);
    for (QChar ch : QStringLiteral("112"))
        ASSERT_TRUE(reg.list().locatorKey(ch));
    EXPECT_EQ(reg.list().rowRecord(reg.list().highlighted()).integer(u"STEVILKADOKUMENTA"), 112);
}

}  // namespace test_copyregisterlist
