// The delivery-note list with the windows it calls in its own context: the stock card of
// a line's product and, from the card, the serial numbers of another document's line.
// What they hand over goes with their calls; the list's own document context stays, so
// a note the list adds afterwards is of the list's own kind.

#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include "delivery/noteheaderform.h"
#include "notefixture.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listfocus.h"
#include "stock/serialnumbers.h"
#include "stock/stockcard.h"

namespace test_notelistcard {

using delivery::NoteListKind;
using namespace platform::ui;
using namespace notetest;

const QString kProduct = QStringLiteral("3830000000011");

class NoteListCardTest : public NoteTest {
protected:
    NoteListCardTest()
    {
        shell::Globals& g = shell::globals();
        g.Stevilcenje = "C";
        g.Prostor = "TRG1";
        g.Naprava = "BLAG1";
        add(u"ARTIKLI", {{u"EAN", kProduct}, {u"KRATEKNAZIV", QStringLiteral("VIJAK Č8")},
                         {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"ZALOGA", {{u"EAN", kProduct}, {u"ENOTA", std::int64_t{1}}, {u"ZALOGA", d("8")}});
        // A goods receipt of the product (mark "N", kind 11) before note 1 of the list's
        // kind, in the list's warehouse: the card's first row is the receipt.
        add(u"DOKUMENT", {{u"ID", std::int64_t{900}}, {u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}}, {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{11}}, {u"STEVILKADOKUMENTA", std::int64_t{7}},
                          {u"DATUMDOKUMENTA", std::int64_t{kBefore}}, {u"PARTNER", std::int64_t{100}}});
        productLine("N", 11, 7, kBefore, "+", "10");
        note({.number = 1});
        productLine("I", 31, 1, kAfter, "-", "2");
        for (const char* name : {"BrowseKarticaArtikla", "BrowseSNSTEVDokument", "UpdateDOKUMENTDobavnica"})
            uninstall(QString::fromLatin1(name));
        stock::installStockCard();
        stock::installSerialNumberWindows();
        delivery::installNoteHeaderForm();
    }

    void productLine(const char* mark, int kind, int number, platform::DayNumber date, const char* sign,
                     const char* quantity)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)}, {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}}, {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                          {u"EAN", kProduct}, {u"NAZIV", QStringLiteral("VIJAK Č8")},
                          {u"KOLICINA", d(quantity)}, {u"PROMETNAZALOGO", QString::fromLatin1(sign)},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")}, {u"DATUMDOKUMENTA", std::int64_t{date}}});
    }

    // The visible dialog of a title among the owner's, once it shows. A finished dialog
    // is deleted later, so callers hold it guarded.
    static QPointer<QDialog> dialogTitled(QWidget& owner, const QString& title)
    {
        QDialog* found = nullptr;
        reporttest::waitFor([&] {
            for (QDialog* d : owner.findChildren<QDialog*>())
                if (d->isVisible() && d->windowTitle() == title)
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    static QPushButton* buttonOf(const QWidget& window, const char* caption)
    {
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    }
};

TEST_F(NoteListCardTest, AfterSerialNumbersOfAReceiptRowOnTheCardTheListStillAddsNotesOfItsOwnKind)
{
    OpenList l = openNotes(NoteListKind::Selection, listValues("V", 31, 1));
    // Goes before the list: a card it still holds (one closed but not yet deleted) ends
    // while the list's context is there, as the list's own windows do.
    QWidget owner;
    l.context->window = &owner;
    ASSERT_EQ(l->notes().rowCount(), 1);
    ASSERT_EQ(l->lines().rowCount(), 1);

    // "KARTICA    [F9]" on the note's line: the product's card in the list's warehouse.
    l->lines().highlight(0);
    const ListExtraButton* cardButton = nullptr;
    for (const ListExtraButton& b : l->lines().declaration().extraButtons)
        if (b.caption == u"KARTICA    [F9]")
            cardButton = &b;
    ASSERT_TRUE(cardButton);
    ASSERT_TRUE(l->lines().isEnabled(*cardButton));
    cardButton->action(l->lines());
    QPointer<QDialog> card = dialogTitled(owner, stock::StockCard::kTitle);
    ASSERT_TRUE(card);

    // F7 on the receipt row (the first): the receipt's serial numbers, closed again.
    QPushButton* serials = buttonOf(*card, "Ser.št.  [F7]");
    ASSERT_TRUE(serials);
    ASSERT_TRUE(serials->isEnabled());
    serials->click();
    QPointer<QDialog> list = dialogTitled(owner, stock::seriallist::kDocumentTitle);
    ASSERT_TRUE(list);
    ASSERT_TRUE(buttonOf(*list, "Zapri"));
    buttonOf(*list, "Zapri")->click();
    ASSERT_TRUE(reporttest::waitFor([&] { return !list || !list->isVisible(); }));
    EXPECT_EQ(rowFocusMoves(l->lines()), 0);
    buttonOf(*card, "&ZAPRI")->click();
    ASSERT_TRUE(reporttest::waitFor([&] { return !card || !card->isVisible(); }));
    // The card closed: the focus back on the line list.
    EXPECT_EQ(rowFocusMoves(l->lines()), 1);
    EXPECT_EQ(rowFocusMoves(l->notes()), 0);

    // "&DODAJ" in the list, its header form headless: the new note is the list's kind.
    l.context->window = nullptr;
    Response answer = Response::None;
    l->callHeaderForm(Request::Insert, [&answer](Response r) { answer = r; });
    FormController* form = FormController::topmost(*l.context);
    ASSERT_TRUE(form);
    form->setFocus(form->fieldIndex(u"DOK:DATUMDOKUMENTA"));  // reached with no date: today
    form->setValue(form->fieldIndex(u"DOK:PARTNER"), std::int64_t{100});
    ASSERT_TRUE(form->accept(form->fieldIndex(u"DOK:PARTNER")));
    form->ok();
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT vrstaprodaje || ':' || enota || ':' || oznakadokumenta || ':' || "
                                     "vrstaprometa || ':' || stevilkadokumenta FROM dokument "
                                     "ORDER BY vrstaprometa, stevilkadokumenta"))
                  .join(u' ')
                  .toStdString(),
              "V:1:N:11:7 V:1:I:31:1 V:1:I:31:2");
}

}  // namespace test_notelistcard
