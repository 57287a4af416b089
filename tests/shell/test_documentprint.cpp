// The document prints' shared parts: the firm's page footer in each print's wording
// for both legal forms, the firm's heading, and the lines of a standard note.

#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary/dictionary.h"
#include "platform/core/dates.h"
#include "platform/data/layout.h"
#include "platform/data/record.h"
#include "shell/documentprint.h"

namespace test_documentprint {

using platform::Decimal;
using platform::data::Record;
using shell::documentprint::FirmFooter;
using shell::documentprint::FirmPrintTexts;
using shell::documentprint::FooterWording;

// Checks the finished texts that document prints share, by putting a firm together in memory and
// comparing whole strings. Records take their layout from the dictionary entry with the given
// label, so the field names set below must exist there. The footer joins three inputs: the firm's
// texts, its record and a wording that holds the differences between prints; the heading needs the
// texts alone and the note lines a record alone. Blanks in the inputs and expected strings are
// deliberate, since trimming is part of what is compared.
Record recordOf(const char* label)
{
    const auto& files = dictionary::files();
    const auto def = std::find_if(files.begin(), files.end(), [label](const auto& d) { return d.label == label; });
    EXPECT_NE(def, files.end());
    return Record(std::make_shared<const platform::data::FileLayout>(*def), QString::fromLatin1(label));
}

// The legal form is stored exactly as passed, because its letter case decides the footer in some
// wordings. A registration day of 0 stands for a missing date.
Record firm(const QString& form, platform::DayNumber registered = platform::dayFromCivil(2001, 2, 3))
{
    Record r = recordOf("APPINS");
    r.setText(u"PRAVNAOBLIKA", form);
    r.setText(u"MATICNAOBRTNO", QStringLiteral("5555555"));
    r.setText(u"SIFRADEJAVNOSTI", QStringLiteral("46.900"));
    r.setText(u"STEVILKASRG", QStringLiteral("1/2345"));
    r.setText(u"REGISTRACIJAPRISODISCU", QStringLiteral("Okrožno Celje"));
    r.setDecimal(u"OSNOVNIKAPITAL", Decimal(7500));
    r.setDay(u"DATUMSRG", registered);
    return r;
}

// Several values end in blanks and the currency begins with one. Tidying them would make the
// trimming checks below pass without testing anything.
FirmPrintTexts texts()
{
    FirmPrintTexts t;
    t.nazivFirme = QStringLiteral("Veletrgovina Čuk  ");
    t.nazivFirme2 = QStringLiteral("d.o.o.");
    t.naslovFirme = QStringLiteral("Šmartinska 12 ");
    t.postaKraj = QStringLiteral("1000 Ljubljana ");
    t.telefon1 = QStringLiteral("01 123 45 67 ");
    t.telefon2 = QStringLiteral("01 123 45 68 ");
    t.telefaks = QStringLiteral("01 123 45 69");
    t.email = QStringLiteral("info@cuk.si ");
    t.splet = QStringLiteral("www.cuk.si");
    t.valutaKapitala = QStringLiteral(" EUR");
    return t;
}

// The order's wording (the default), the delivery note's and the pro-forma's.
const FooterWording kOrder;
// With trimCapital off the amount keeps the blanks its picture pads it with, so a wide gap follows
// the caption. The empty beforeCurrency leaves just the blank that the currency brings itself; the
// order's wording adds another and prints two.
const FooterWording kNote{
    .capitalCaption = QStringLiteral(", osnovni kapital "), .trimCapital = false, .beforeCurrency = QString()};
// This date picture pads the day with a blank instead of a zero: 3 February prints as "
// 3.02.2001", which after the caption's own blank gives two in a row. The capital is still
// trimmed, so its wider picture leaves no gap.
const FooterWording kProforma{.formInAnyCase = true,
                              .datePicture = QStringLiteral("@d6."),
                              .blankNoDate = false,
                              .tradeActivity = QStringLiteral(", šifra dejavnosti "),
                              .capitalPicture = QStringLiteral("@n-15.`2B"),
                              .beforeCurrency = QString(),
                              .companyActivity = QStringLiteral(", šifra dejavnosti ")};

TEST(DocumentPrint, EachPrintWordsTheFirmsFooterAsItAlwaysHas)
{
    // The firm's name, street and town are trimmed before the commas are set. The second part of
    // the name is left out here, though the heading prints it.
    const QString place = QStringLiteral("Veletrgovina Čuk, Šmartinska 12, 1000 Ljubljana");
    const QString srg = QStringLiteral("SRG št. 1/2345 z dne 03.02.2001, sodišče Okrožno Celje, matična št.5555555");
    // Lower-case "s.p." appears twice with opposite results: the order takes it for a company and
    // prints capital and court, the pro-forma takes it for a sole trader. A sole trader's first
    // line ends after the place, and the second gives the MATICNAOBRTNO value as the permit
    // number.
    const struct {
        const char* name;
        const FooterWording& wording;
        QString form;
        QString line1, line2;
    } cases[] = {
        {"order, company", kOrder, QStringLiteral("D.O.O."),
         place + QStringLiteral(", osnovni kapital podjetja 7.500,00  EUR"),
         srg + QStringLiteral(", šifra dejav. 46.900")},
        {"order, sole trader", kOrder, QStringLiteral("S.P."), place,
         QStringLiteral("Obrtno dovoljenje št. 5555555 z dne 03.02.2001 šifra dejavnosti 46.900")},
        {"order, lower case is a company", kOrder, QStringLiteral("s.p."),
         place + QStringLiteral(", osnovni kapital podjetja 7.500,00  EUR"),
         srg + QStringLiteral(", šifra dejav. 46.900")},
        {"note, company", kNote, QStringLiteral("D.O.O."),
         place + QStringLiteral(", osnovni kapital        7.500,00 EUR"),
         srg + QStringLiteral(", šifra dejav. 46.900")},
        {"note, sole trader", kNote, QStringLiteral("S.P."), place,
         QStringLiteral("Obrtno dovoljenje št. 5555555 z dne 03.02.2001 šifra dejavnosti 46.900")},
        {"pro-forma, company", kProforma, QStringLiteral("D.O.O."),
         place + QStringLiteral(", osnovni kapital podjetja 7.500,00 EUR"),
         QStringLiteral(
             "SRG št. 1/2345 z dne  3.02.2001, sodišče Okrožno Celje, matična št.5555555, šifra dejavnosti 46.900")},
        {"pro-forma, sole trader in any case", kProforma, QStringLiteral("s.p."), place,
         QStringLiteral("Obrtno dovoljenje št. 5555555 z dne  3.02.2001, šifra dejavnosti 46.900")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts and record values are the same in each case, so a difference in the result comes
        // from the legal form or the wording.
        const FirmFooter f = shell::documentprint::firmFooter(texts(), firm(c.form), c.wording);
        EXPECT_EQ(f.line1, c.line1);
        EXPECT_EQ(f.line2, c.line2);
    }
}

TEST(DocumentPrint, AFooterWithoutTheFirmsRecordOrItsDateKeepsItsWording)
{
    // With no record there is no legal form to match, so the company's wording is used. Its
    // captions stay and the values between them are empty.
    const FirmFooter none = shell::documentprint::firmFooter(texts(), std::nullopt, kOrder);
    EXPECT_EQ(none.line2, QStringLiteral("SRG št.  z dne , sodišče , matična št., šifra dejav. "));
    // Day 0 prints as nothing under this wording. The two blanks left are the one before the date
    // and the one that opens the activity caption.
    const FirmFooter undated = shell::documentprint::firmFooter(texts(), firm(QStringLiteral("S.P."), 0), kNote);
    EXPECT_EQ(undated.line2, QStringLiteral("Obrtno dovoljenje št. 5555555 z dne  šifra dejavnosti 46.900"));
}

TEST(DocumentPrint, TheHeadingAndTheNoteLines)
{
    const shell::documentprint::FirmHeading h = shell::documentprint::firmHeading(texts());
    // The first part's trailing blanks are cut and a single one is put between the two parts.
    EXPECT_EQ(h.name, QStringLiteral("Veletrgovina Čuk d.o.o."));
    // Only the street is trimmed; the town keeps its trailing blank, unlike in the footer.
    EXPECT_EQ(h.address, QStringLiteral("Šmartinska 12, 1000 Ljubljana "));
    EXPECT_EQ(h.phones, QStringLiteral("Telefoni 01 123 45 67, 01 123 45 68, faks 01 123 45 69"));
    EXPECT_EQ(h.web, QStringLiteral("E-naslov: info@cuk.si Internet : www.cuk.si"));

    // The second line is never set. It must still come back as an empty entry, so that the third
    // keeps its position on the print.
    Record note = recordOf("SFOPOMBE");
    note.setText(u"VRSTICA1", QStringLiteral("Prva  "));
    note.setText(u"VRSTICA3", QStringLiteral("Tretja"));
    EXPECT_EQ(shell::documentprint::noteLines(note, 3),
              (std::vector<QString>{QStringLiteral("Prva"), QString(), QStringLiteral("Tretja")}));
    // A missing note gives as many empty lines as were asked for, so a caller can rely on the
    // count either way.
    EXPECT_EQ(shell::documentprint::noteLines(std::nullopt, 2), (std::vector<QString>{QString(), QString()}));
}

}  // namespace test_documentprint
