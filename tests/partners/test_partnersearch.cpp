// The partner search by content: its query language as a table, and the window: the
// text looked for in the sort column, the clear button, IZBERI and "Zapri", colours.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "partners/partnersearch.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_partnersearch {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;

// Compiles each query into a predicate and applies it to one cell text, without any window.
// Several queries appear twice with different cells, so a predicate that always gives the same
// answer fails on one of the two.
TEST(PartnerSearchLanguage, OperatorsOnOneText)
{
    // The mixed query "^mer & -d.d. | nina" reads as (^mer and -d.d.) or nina. "Lesnina d.d."
    // fails the first group but contains "nina"; "Merkur d.d." starts with "mer" but contains
    // "d.d." and has no "nina"; "Merkur d.o.o." passes by the first group alone.
    const struct {
        const char* query;
        const char* cell;
        bool match;
    } cases[] = {
        {"lesn", "Lesnina d.d.", true},          // contains, case ignored
        {"nina", "Lesnina d.d.", true},          // in the middle
        {"d.d.", "Lesnina d.d.", true},          // at the end
        {"lesnx", "Lesnina d.d.", false},
        {"*NIN", "Lesnina d.d.", true},          // contains, spelled out
        {"^les", "Lesnina d.d.", true},          // starts with
        {"^nina", "Lesnina d.d.", false},
        {".d.d.", "Lesnina d.d.", true},         // ends with
        {".lesnina", "Lesnina d.d.", false},
        {"=lesnina d.d.", "Lesnina d.d.", true}, // equal
        {"=lesnina", "Lesnina d.d.", false},
        {"-d.o.o.", "Lesnina d.d.", true},       // does not contain
        {"-d.d.", "Lesnina d.d.", false},
        {"^les & d.d.", "Lesnina d.d.", true},   // both
        {"^les & d.o.o.", "Lesnina d.d.", false},
        {"merkur | lesn", "Lesnina d.d.", true}, // either
        {"merkur | petrol", "Lesnina d.d.", false},
        {"^mer & -d.d. | nina", "Lesnina d.d.", true},  // "&" binds closer than "|"
        {"^mer & -d.d. | nina", "Merkur d.d.", false},
        {"^mer & -d.d. | nina", "Merkur d.o.o.", true},
        {"čeb", "ČEBELA", true},                 // Slovenian letters, case ignored
        {"  ^les  ", "Lesnina d.d.", true},      // blanks around a term do not count
        {"^", "Lesnina d.d.", true},             // an empty term is no condition
        {"&|", "x", true},
        {"12", "3120", true},                    // codes as their text
        {"=12", "3120", false},
    };
    for (const auto& c : cases) {
        // Both texts are decoded as UTF-8, otherwise the "čeb" row would compare broken letters.
        const auto test = compileSearch(QString::fromUtf8(c.query));
        EXPECT_EQ(test(QString::fromUtf8(c.cell)), c.match) << c.query << " / " << c.cell;
    }
}

// Opens the search window on five partners and one contact for each test. The shell globals are
// shared by the whole process, so they are saved before the window opens and put back afterwards.
class PartnerSearchTest : public testsupport::WindowTest {
protected:
    // A constructor cannot use ASSERT, which returns from the function, so a missing window is
    // only recorded here. That is why the tests begin with ASSERT_TRUE(window_) before they touch
    // the list.
    PartnerSearchTest()
    {
        saved_ = shell::globals();
        // The names hold "les" at the start, in the middle and at the end, two codes share the
        // digits 12, and the ratings are zero except for Lesnina and Pekarna Mlinotest. The
        // expected lists below depend on these values.
        const struct {
            int code;
            const char* name;
            int rating;
        } partners[] = {{120, "Lesnina d.d.", 4}, {7, "Merkur d.d.", 0}, {31, "Kmetijska zadruga Lesce", 0},
                        {12, "Pekarna Mlinotest", 5}, {45, "Pohištvo Les", 0}};
        for (const auto& p : partners)
            add(u"SFPARTN", {{u"SIFRA", std::int64_t{p.code}}, {u"NAZIV", QString::fromUtf8(p.name)},
                             {u"DRZAVA", QStringLiteral("SI")}, {u"BONITETA", std::int64_t{p.rating}},
                             {u"DDV", QStringLiteral("D")}});
        // The only contact belongs to Merkur, code 7, so the contact list is filled for that
        // partner and empty for the others.
        add(u"SFPAROS", {{u"SIFRAPARTNERJA", std::int64_t{7}}, {u"KONTAKTNAOSEBA", QStringLiteral("Ana Kos")},
                         {u"ODDELEKVPODJETJU", QStringLiteral("Nabava")}});
        window_.reset(startBrowseSFPARTNVsebina(context_));
        EXPECT_TRUE(window_);
        if (window_) {
            window_->show();
            QApplication::processEvents();
            list().setPageSize(20);  // every partner on one page
        }
    }
    ~PartnerSearchTest() override
    {
        // The window goes first, so that whatever it may still write to the globals while closing
        // is overwritten by the restore.
        window_.reset();
        shell::globals() = saved_;
    }

    // Needs an existing window_; neither this nor list() checks for null.
    ListView* view() const { return window_->findChild<ListView*>(); }
    ListController& list() const { return view()->controller(); }

    // setText() alone does not emit editingFinished, so the signal is sent by hand, as Enter or
    // leaving the field would do. The ASSERT leaves only this helper: the calling test goes on.
    void search(const QString& text)
    {
        auto* entry = window_->findChild<QLineEdit*>(QStringLiteral("IskalniNiz"));
        ASSERT_TRUE(entry);
        entry->setText(text);
        emit entry->editingFinished();
    }

    // Compares the whole caption, including the "&" of the shortcut, and returns null when no
    // button has it, so callers check the result.
    QPushButton* button(const QString& caption) const
    {
        for (QPushButton* b : window_->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    shell::Globals saved_;
    std::unique_ptr<QWidget> window_;
};

TEST_F(PartnerSearchTest, TextFoundAnywhereInTheNameAndClearedAgain)
{
    ASSERT_TRUE(window_);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("  ISKANJE POSLOVNIH PARTNERJEV PO 'VSEBINI'"));
    EXPECT_EQ(columnText(list(), 0).size(), 5u);
    search(QStringLiteral("les"));
    EXPECT_EQ(columnText(list(), 0),
              (Texts{"Kmetijska zadruga Lesce", "Lesnina d.d.", "Pohištvo Les"}));  // start, middle, end
    // "Kmetijska zadruga Lesce" passes the first term but not "^p"; Lesnina and Merkur fail both.
    search(QStringLiteral("-d.d. & ^p"));
    EXPECT_EQ(columnText(list(), 0), (Texts{"Pekarna Mlinotest", "Pohištvo Les"}));
    QPushButton* clear = window_->findChild<QPushButton*>(QStringLiteral("PocistiIskanje"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Počisti vsebino iskalnega niza"));
    clear->click();
    EXPECT_EQ(columnText(list(), 0).size(), 5u);
    EXPECT_TRUE(window_->findChild<QLineEdit*>(QStringLiteral("IskalniNiz"))->text().isEmpty());
}

TEST_F(PartnerSearchTest, AfterSortingByCodeTheTextIsLookedForInTheCodes)
{
    ASSERT_TRUE(window_);
    // The search follows the sort column, so from here on the terms are compared with the codes as
    // text: "12" is found in 12 and 120, while "=12" leaves only 12.
    ASSERT_TRUE(list().sortByColumn(1));
    search(QStringLiteral("12"));
    EXPECT_EQ(columnText(list(), 1), (Texts{"12", "120"}));
    search(QStringLiteral("=12"));
    EXPECT_EQ(columnText(list(), 1), (Texts{"12"}));
    // Back to the names: the same text now looks at them.
    ASSERT_TRUE(list().sortByColumn(0));
    search(QStringLiteral("mer"));
    EXPECT_EQ(columnText(list(), 0), (Texts{"Merkur d.d."}));
}

TEST_F(PartnerSearchTest, IzberiMakesTheHighlightedPartnerTheChosenOneAndZapriDoesNot)
{
    ASSERT_TRUE(window_);
    shell::Globals& g = shell::globals();
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 0u);  // cleared as it opened
    // One row is left, so the highlight can only be on Merkur when the button is clicked.
    search(QStringLiteral("merkur"));
    QPushButton* izberi = button(QStringLiteral("&IZBERI"));
    ASSERT_TRUE(izberi);
    EXPECT_TRUE(izberi->isVisible());  // also when not called as a picker
    izberi->click();
    QApplication::processEvents();
    EXPECT_TRUE(list().isClosed());
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 7u);
    EXPECT_EQ(g.IzbraniDobavitelj, 7u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), QStringLiteral("Merkur d.d."));

    // "Zapri" leaves the chosen partner as it is.
    window_.reset(startBrowseSFPARTNVsebina(context_));
    // The new window is opened before reset() destroys the closed one. It needs the same showing
    // and page size that the constructor gave the first.
    ASSERT_TRUE(window_);
    window_->show();
    QApplication::processEvents();
    list().setPageSize(20);
    // Set only after the window is open, because opening clears the chosen code.
    g.SifraIzbranegaPartnerja = 31;
    g.NazivIzbranegaPartnerja = QStringLiteral("Kmetijska zadruga Lesce");
    // The first row by name is Kmetijska zadruga Lesce, the very partner set above. Moving down to
    // another one makes sure that a "Zapri" which did choose would change the code and be noticed.
    list().down();
    QPushButton* zapri = button(QStringLiteral("Zapri"));
    ASSERT_TRUE(zapri);
    zapri->click();
    QApplication::processEvents();
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 31u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), QStringLiteral("Kmetijska zadruga Lesce"));
}

TEST_F(PartnerSearchTest, RatingsColourEightColumnsAndContactsFollowTheHighlight)
{
    ASSERT_TRUE(window_);
    search(QStringLiteral("lesnina"));
    // Lesnina has rating 4. Columns 0 to 7 carry the colour, while 8 and 9 must return an invalid
    // QColor, meaning no background of their own.
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(list().cellColours(0, c).background, c < 8 ? QColor(241, 209, 150) : QColor()) << c;
    search(QStringLiteral("merkur"));
    ASSERT_EQ(view()->childViews().size(), 1u);
    EXPECT_EQ(columnText(view()->childViews()[0]->controller(), 0), (Texts{"Ana Kos"}));
    // Going back to a partner without contacts shows that the rows of the previous one do not stay
    // behind.
    search(QStringLiteral("lesnina"));
    EXPECT_TRUE(columnText(view()->childViews()[0]->controller(), 0).empty());
}

}  // namespace test_partnersearch
