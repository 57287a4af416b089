// Payment purpose codes: the list always in the order of codes, in the file where the
// e-invoice settings name it, and the form (English mode titles, the running number
// passed by Tab but typeable, nothing required, unique code and number).

#include <QDir>
#include <QFileInfo>

#include "codelists/purposecodes.h"
#include "shell/filenames.h"
#include "support/windowtest.h"

namespace test_purposecodes {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// Checks the purpose code list and form against a file that lies outside the usual data folder.
// The path comes from names_: the overridden resolve sends the label eRACNAM there and leaves
// other files to the base fixture. The constructor creates the folder and sets the name before it
// adds the three codes, and that order matters because adding a record needs the path. Tests read
// the file back through codes, in the order of the running numbers.
class PurposeCodesTest : public testsupport::WindowTest {
protected:
    PurposeCodesTest()
    {
        // As section "Eracuni" of the settings names it: in the e-invoice folder.
        QDir().mkpath(folder_.file(QStringLiteral("eracuni")));
        // This constructor's own resolve() is already in force here, and names_ is built before
        // the body runs, so the add() calls below go to the path set in this line.
        names_.setName("eRACNAM", kodes());
        // By number the codes run SUPP, GDSV, OTHR, by code GDSV, OTHR, SUPP, so a result tells
        // which of the two keys it was read by.
        const struct {
            int number;
            const char* code;
            const char* description;
        } codes[] = {{1, "SUPP", "Plačilo dobavitelju"}, {2, "GDSV", "Nakup blaga in storitev"},
                     {3, "OTHR", "Drugo"}};
        for (const auto& c : codes)
            add(u"eRACNAM", {{u"SIFRA", std::int64_t{c.number}},
                             {u"KODA", QString::fromUtf8(c.code)},
                             {u"OPIS", QString::fromUtf8(c.description)}});
    }

    QString kodes() const { return folder_.file(QStringLiteral("eracuni/KODE.TPS")); }
    QString resolve(const platform::data::FileDef& d) const override
    {
        return d.label == "eRACNAM" ? names_.path(d) : WindowTest::resolve(d);
    }

    Texts codes() { return stored(u"eRACNAM", u"ERACNAM:PO_ZAPSTEV", u"KODA"); }

    shell::FileNames names_{std::make_shared<platform::PathMap>(folder_.path())};
};

TEST_F(PurposeCodesTest, ListIsAlwaysInTheOrderOfCodesFromTheFileTheSettingsName)
{
    auto list = openList(pregledKodNamenovList(), Request::Select);
    EXPECT_EQ(columnText(*list, 0), (Texts{"GDSV", "OTHR", "SUPP"}));
    EXPECT_EQ(columnText(*list, 2), (Texts{"2", "3", "1"}));
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(list->sortByColumn(column)) << column;
    // A small letter is enough to find SUPP, stored in capitals.
    ASSERT_TRUE(list->locatorKey(u's'));
    ASSERT_TRUE(list->select());
    EXPECT_EQ(file(u"eRACNAM").record().text(u"KODA").trimmed(), QStringLiteral("SUPP"));
    // The codes are the e-invoice folder's, not the data folder's.
    EXPECT_TRUE(QFileInfo::exists(folder_.file(QStringLiteral("eracuni/zadaver.sqlite"))));
    // The same read under another path finds no codes, so those above came from the e-invoice
    // folder. This stays the last step, as names_ points elsewhere from here on.
    names_.setName("eRACNAM", folder_.file(QStringLiteral("eRACNAM.TPS")));
    EXPECT_EQ(codes(), Texts{});
}

TEST_F(PurposeCodesTest, FormRefusesACodeOrARunningNumberThatExistsAndRequiresNothing)
{
    auto list = openList(pregledKodNamenovList());
    list->trigger(ListAction::Insert);
    FormController& code = form();
    const int number = code.fieldIndex(u"ERACNAM:SIFRA");
    const int mark = code.fieldIndex(u"ERACNAM:KODA");
    EXPECT_EQ(code.windowTitle(), QStringLiteral("Adding a eRACNAM Record"));
    EXPECT_EQ(code.focus(), mark);
    EXPECT_FALSE(code.field(number).tabStop);
    // The numbers stored go up to 3, so the form offers 4.
    EXPECT_EQ(code.text(number), QStringLiteral("4"));

    // OTHR exists but number 4 is free; number 2 exists but CASH is free. So the two cases hit one
    // key each, and the message must name that one.
    const struct {
        const char* number;
        const char* code;
        const char* key;
    } refused[] = {{"4", "OTHR", "Po kodi (oznaka)"}, {"2", "CASH", "eRACNAM:PO_ZAPSTEV"}};
    for (const auto& r : refused) {
        messages_.clear();
        ASSERT_TRUE(code.setText(number, QString::fromUtf8(r.number)));
        ASSERT_TRUE(code.setText(mark, QString::fromUtf8(r.code)));
        code.ok();
        ASSERT_TRUE(code.isOpen()) << r.key;
        EXPECT_EQ(shown(), (Shown{{QStringLiteral("Duplicate Key Error"),
                                   QStringLiteral("Adding this record creates a duplicate entry for the key: ") +
                                       QString::fromUtf8(r.key)}}));
    }
    // The form still holds CASH from the last refusal, so a free number is all it needs. 9 is
    // taken as typed, although it leaves a gap after 3.
    ASSERT_TRUE(code.setText(number, QStringLiteral("9")));
    code.ok();  // no description: nothing is required
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(codes(), (Texts{"SUPP", "GDSV", "OTHR", "CASH"}));
    EXPECT_EQ(stored(u"eRACNAM", u"ERACNAM:PO_ZAPSTEV", u"SIFRA").back(), QStringLiteral("9"));

    const struct {
        Request request;
        const char* title;
    } modes[] = {{Request::Change, "Changing a eRACNAM Record"}, {Request::View, "View Record"}};
    for (const auto& m : modes) {
        // The form is opened directly, not from the list, and nothing is typed into it, so
        // cancel() closes it without an answer put ready.
        UpdateERACNAM(context_, m.request, {});
        EXPECT_EQ(form().windowTitle(), QString::fromUtf8(m.title));
        form().cancel();
    }
}

}  // namespace test_purposecodes
