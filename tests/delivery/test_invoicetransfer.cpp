// The transfer of one delivery note into an invoice (the process and its rules): the
// refusals in order, the days of credit, what a new and an existing invoice receive,
// the numbering within the invoice's own sales type and kind, and that any failure
// leaves nothing written.

#include <algorithm>

#include "transferfixture.h"

namespace test_invoicetransfer {

using namespace transfertest;
using delivery::TransferRefusal;
using Outcome = delivery::TransferResult::Outcome;

// Notes 2 and 4 each carry two reasons for refusal, so the message they get shows which check
// comes first: the transferred mark before the hold, and the link to an invoice before the missing
// lines.
TEST_F(TransferTest, RefusalsComeInOrderWithTheirOwnMessages)
{
    noteWithLines(1, 1, 2);                           // may be transferred
    noteWithLines(1, 2, 1);                           // transferred already ...
    runSql("UPDATE dokument SET prenosnaracun = 1, status = 'P' WHERE stevilkadokumenta = 2");  // ... and on hold
    noteWithLines(1, 3, 1);                           // on hold
    runSql("UPDATE dokument SET status = 'P' WHERE stevilkadokumenta = 3");
    // The link names invoice 77, for which no header is stored: racuni is still counted as empty
    // at the end. The number in the refusal of note 4 therefore has to come from this RACDOB row.
    add(u"RACDOB", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
                    {u"RACVRSTAPROMETA", std::int64_t{51}}, {u"RACSTEVILKADOKUMENTA", std::int64_t{77}},
                    {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                    {u"STEVILKADOKUMENTA", std::int64_t{4}}, {u"ENOTA", std::int64_t{1}}});
    noteWithLines(1, 4, 0);                           // linked and without lines
    noteWithLines(1, 5, 0);                           // without lines

    const struct {
        // The number picks the note in warehouse 1, and a null text stands for a note that may be
        // transferred.
        int number;
        const char* text;
    } cases[] = {
        {1, nullptr},
        {2, " Dobavnica je bila že prenesena v račun !"},
        {3, " Dobavnica še ne gre na račun! || Preverite oznako in po potrebi spremenite !"},
        {4, " Dobavnica je bila že prenesena v račun št.: 77"},
        {5, " Dobavnica je še brez postavk !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto why = delivery::transferRefusal(context_.data(), noteId(1, c.number));
        if (!c.text) {
            EXPECT_FALSE(why.has_value());
            // Note 1 leaves the loop before the transfer below. Transferring it would write an
            // invoice and break the zero counts after the loop.
            continue;
        }
        ASSERT_TRUE(why.has_value());
        EXPECT_EQ(why->title, u"OPOZORILO");
        EXPECT_EQ(why->text, QString::fromUtf8(c.text));
        // The process refuses it again and writes nothing.
        const TransferResult r = transfer(order(1, c.number));
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(count("racuni"), 0);
    EXPECT_EQ(count("racprome"), 0);
}

// The sources are tried from the most specific to the most general, and the first one that has
// days wins. With the firm's 12 days passed in, partner 100 still gets 30 from the contract and
// partner 400 its own 15, while partner 300 has neither and falls back to 12.
TEST_F(TransferTest, DaysOfCreditComeFromContractPartnerFirmOrEight)
{
    const struct {
        std::uint32_t partner;
        // A firm value of 0 counts as not set, so partner 300 then ends at the fixed 8 days. An
        // unknown partner gets the same 8 and is no error.
        std::uint16_t firm;
        std::uint16_t days;
        bool contract;
    } cases[] = {
        {100, 12, 30, true},   // the contract's goods days
        {400, 12, 15, false},  // the partner's own
        {300, 12, 12, false},  // the firm's
        {300, 0, 8, false},    // none at all
        {999, 0, 8, false},    // no such partner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner);
        const delivery::CreditDays d = delivery::creditDays(context_.data(), c.partner, c.firm);
        EXPECT_EQ(d.days, c.days);
        // The flag is true for the contract's days alone. Days from the partner, the firm or the
        // default leave it false.
        EXPECT_EQ(d.contract, c.contract);
    }
    EXPECT_TRUE(delivery::contractHasGoodsDays(context_.data(), 100));
    EXPECT_FALSE(delivery::contractHasGoodsDays(context_.data(), 400));
}

// One transfer is checked in each table it touches: the header in racuni, the link in racdob, the
// lines in racprome and the marks on the note itself.
TEST_F(TransferTest, ANewInvoiceGetsHeaderLinkAndLinesAsTheNoteHasThem)
{
    noteWithLines(2, 7, 3);
    // The delivery date of 0 forces the fallback to the note's own date, and the device mark N9 is
    // set beforehand to show that the transfer fills empty marks without overwriting this one.
    runSql("UPDATE dokument SET referent = 6, popustodstotek = 250, opombedokumenta1 = 'Opomba', "
           "regkamiona = 'NAR-1', datumdobavnice = 0, oznakanaprave = 'N9' WHERE stevilkadokumenta = 7");
    TransferOrder o = order(2, 7);
    o.nacinPlacila = QStringLiteral("G");
    o.predplacilo = d("100.50");
    const TransferResult r = transfer(o);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice.stevilkaDokumenta, 1);
    EXPECT_EQ(r.unit, 2);
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.successText(TransferMode::NewInvoice), u"Dobavnica je prenesena na nov račun štev. 1.");

    // Amounts are stored as whole hundredths, so the prepayment of 100.50 reads back as 10050. The
    // invoice is dated today, but its service date is the note's date, and the due date is 30 days
    // after the invoice's date.
    EXPECT_EQ(sql("SELECT vrstaprodaje, oznakadokumenta, vrstaprometa, stevilkadokumenta, enota, datumdokumenta, "
                  "uradokumenta, referent, oznakapovezavedokumenta, stevilkapovezavedokumenta, datumstoritve, "
                  "datumvalute, partner, nacinplacila, predplacilo, popustodstotek, trim(opombedokumenta1), "
                  "trim(regkamiona), trim(davcnastevprodajalca), trim(oznakanaprave), trim(status), stevkopija "
                  "FROM racuni"),
              QStringList{QStringLiteral("V|F|51|1|2|%1|%2|6|I|7|%3|%4|100|G|10050|250|Opomba|NAR-1|12345678|N9||0")
                              .arg(kToday)
                              .arg(platform::clockFromTime(10, 30))
                              .arg(kAfter)
                              .arg(kToday + 30)});
    // The link row pairs the invoice's key with the note's key. It carries the note's warehouse
    // and the note's date, not the invoice's date of today.
    EXPECT_EQ(sql("SELECT vrstaprodaje, racoznakadokumenta, racvrstaprometa, racstevilkadokumenta, "
                  "oznakadokumenta, vrstaprometa, stevilkadokumenta, enota, datumdokumenta FROM racdob"),
              QStringList{QStringLiteral("V|F|51|1|I|31|7|2|%1").arg(kAfter)});
    // Lines 1 to 3 in the note's order, dated by the note's own date (its delivery date
    // is 0), a blank kind as goods.
    EXPECT_EQ(sql("SELECT postavkadokumenta, enota, trim(naziv), kolicina, vhodoznakadokumenta, vhodvrstaprometa, "
                  "vhodstevilkadokumenta, vhodenota, vhodpostavkadokumenta, datumdokumenta, blagoalistoritev "
                  "FROM racprome ORDER BY postavkadokumenta"),
              (QStringList{QStringLiteral("1|2|Izdelek 1|1000|I|31|7|2|1|%1|B").arg(kAfter),
                           QStringLiteral("2|2|Izdelek 2|2000|I|31|7|2|2|%1|S").arg(kAfter),
                           QStringLiteral("3|2|Izdelek 3|3000|I|31|7|2|3|%1|B").arg(kAfter)}));
    // The note is marked; its empty fiscal marks are filled, a mark it had stays.
    EXPECT_EQ(sql("SELECT prenosnaracun, trim(nacindodeljevanjastevilk), trim(oznakaposlovniprostor), "
                  "trim(oznakanaprave), trim(status) FROM dokument WHERE stevilkadokumenta = 7"),
              QStringList{QStringLiteral("1|C|TRG1|N9|")});
    // The mark written by the transfer is what blocks a second one, so the same note must now give
    // a refusal.
    EXPECT_FALSE(delivery::transferRefusal(context_.data(), noteId(2, 7)) == std::nullopt);
}

// Every code, name, amount and rate a line carries reaches its invoice line unchanged,
// each line its own.
TEST_F(TransferTest, EveryFieldOfANoteLineReachesItsInvoiceLine)
{
    noteWithLines(2, 7, 3);
    runSql("UPDATE dokprome SET nazivem = 'kos' || postavkadokumenta, nabavnacena = 1111 * postavkadokumenta, "
           "nabcenastroski = 2222 * postavkadokumenta, prodajnacenazddv = 3333 * postavkadokumenta, "
           "sifraddv = postavkadokumenta, znesekddvobr = 44 * postavkadokumenta, stopnjaddvobr = 950, "
           "popustirabati = 55 * postavkadokumenta, cenamptuja = 6666 * postavkadokumenta");
    const TransferResult r = transfer(order(2, 7));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    // Both tables use the same names for these columns, so one list serves both queries and the
    // rows can be compared as text.
    const QString taken = QStringLiteral(
        "postavkadokumenta, ean, naziv, kolicina, nazivem, nabavnacena, nabcenastroski, prodajnacenabrezddv, "
        "prodajnacenazddv, sifraddv, stopnjaddv, znesekddvobr, stopnjaddvobr, popustirabati, cenamptuja");
    const QStringList lines = sqlRows(QStringLiteral("SELECT %1 FROM racprome ORDER BY postavkadokumenta").arg(taken));
    // Without this count, two empty results would pass the comparison that follows.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(lines, sqlRows(QStringLiteral("SELECT %1 FROM dokprome WHERE stevilkadokumenta = 7 ORDER BY "
                                        "postavkadokumenta")
                             .arg(taken)));
    EXPECT_NE(lines.value(0), lines.value(1));
}

TEST_F(TransferTest, TheFirstInvoiceOfAKindIsOneWhateverOtherSeriesHold)
{
    // The numbers 40, 90 and 95 lie in series next to the one under test. If the search for the
    // last number ignored the sales type or the kind, the first invoice would become 41, 91 or 96
    // instead of 1.
    invoice("V", 50, 40);  // another kind of the sales type
    invoice("M", 51, 90);  // the kind under the other sales type
    invoice("M", 50, 95);
    noteWithLines(1, 1, 1);
    noteWithLines(1, 2, 1);
    noteWithLines(2, 3, 1);

    TransferResult r = transfer(order(1, 1));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice, (invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 1}));
    // The third argument selects kind 50, whose series under V already stands at 40, so the next
    // number is 41.
    r = transfer(order(1, 2, 50));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice.stevilkaDokumenta, 41);
    // Another warehouse continues the kind's one series.
    r = transfer(order(2, 3));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice.stevilkaDokumenta, 2);
}

// The invoice takes its sales type from the note, and with it the numbering series: invoice 12
// under V has no effect, and the first one under M is 1.
TEST_F(TransferTest, ARetailNoteGetsARetailInvoice)
{
    note({.sales = "M", .number = 4});
    markAsTheFormDoes();
    add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("M")}, {u"ENOTA", std::int64_t{1}},
                      {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{31}},
                      {u"STEVILKADOKUMENTA", std::int64_t{4}}, {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                      {u"KOLICINA", d("1")}});
    invoice("V", 51, 12);
    TransferOrder o = order(1, 4);
    // The note's key is replaced as a whole, because the sales type M is part of it.
    o.note = noteId(1, 4, "M");
    const TransferResult r = transfer(o);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice, (invoices::InvoiceId{QStringLiteral("M"), QStringLiteral("F"), 51, 1}));
    EXPECT_EQ(sql("SELECT vrstaprodaje, stevilkadokumenta, postavkadokumenta FROM racprome"),
              QStringList{QStringLiteral("M|1|1")});
}

// Joining an existing invoice appends lines and adds amounts, but the header keeps its own dates,
// payment method and warehouse.
TEST_F(TransferTest, AnExistingInvoiceTakesTheLinesAfterItsLastAndAddsItsAmounts)
{
    invoice("V", 51, 3, 1, 100, kAfter, "", 5);
    noteWithLines(2, 8, 3);
    TransferOrder o = existing(2, 8, 3);
    // The invoice keeps its G even though the order asks for B.
    o.nacinPlacila = QStringLiteral("B");
    o.datumRacuna = kToday + 1;  // neither written nor checked
    o.predplacilo = d("10");
    o.zamudneObresti = d("1.25");
    const TransferResult r = transfer(o);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.invoice.stevilkaDokumenta, 3);
    // The note comes from warehouse 2. The result reports the invoice's warehouse 1, while the
    // link row checked below keeps the note's 2.
    EXPECT_EQ(r.unit, 1);  // the invoice's own warehouse
    EXPECT_EQ(r.successText(TransferMode::ExistingInvoice),
              u"Dobavnica je prenesena na obstoječi račun štev. 3.");
    EXPECT_EQ(sql("SELECT postavkadokumenta, vhodpostavkadokumenta FROM racprome WHERE vhodoznakadokumenta = 'I' "
                  "ORDER BY postavkadokumenta"),
              (QStringList{QStringLiteral("6|1"), QStringLiteral("7|2"), QStringLiteral("8|3")}));
    // The amounts are added to what is there: 10.00 on top of a prepayment of 5.00 gives 1500
    // hundredths, and the interest of 1.25 gives 125.
    EXPECT_EQ(sql("SELECT datumdokumenta, datumstoritve, nacinplacila, predplacilo, zamudneobresti FROM racuni"),
              QStringList{QStringLiteral("%1|%1|G|1500|125").arg(kAfter)});
    EXPECT_EQ(sql("SELECT racstevilkadokumenta, stevilkadokumenta, enota FROM racdob"),
              QStringList{QStringLiteral("3|8|2")});
    EXPECT_EQ(count("racuni"), 1);
}

TEST_F(TransferTest, NoAmountsLeaveAnExistingHeaderUntouched)
{
    invoice("V", 51, 3);
    noteWithLines(1, 8, 1);
    // The whole row is kept for comparison, so a change in any column of the header would show.
    const QStringList before = sql("SELECT * FROM racuni");
    const TransferResult r = transfer(existing(1, 8, 3));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(sql("SELECT * FROM racuni"), before);
    // This invoice had no lines yet, so numbering starts at 1.
    EXPECT_EQ(sql("SELECT postavkadokumenta FROM racprome"), QStringList{QStringLiteral("1")});
}

TEST_F(TransferTest, AnInvoiceThatMayNotTakeTheNoteIsRefused)
{
    invoice("V", 51, 1, 1, 100, kAfter, "eor-1234-abcd");  // confirmed
    invoice("V", 51, 2, 1, 100, kBefore);                  // in the closed period of warehouse 1
    invoice("V", 51, 3, 1, 200);                           // another customer's
    invoice("V", 50, 4, 1, 100);                           // another kind
    noteWithLines(2, 8, 2);
    const struct {
        int number;
        int kind;
        // Just the start of the message is compared, so the text may go on after it.
        const char* start;
    } cases[] = {
        {1, 51, " Račun štev. 1 je že registriran na FURS (EOR: eor-1234-abcd)"},
        {2, 51, " Dokument je že zaključen"},
        {3, 51, " Račun štev. 3 ni račun tega kupca"},
        {4, 51, " Napaka pri ponovnem branju glave obstoječega računa !"},  // no invoice 4 of kind 51
        {9, 51, " Napaka pri ponovnem branju glave obstoječega računa !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // An invoice is looked up by its kind as well as its number. Number 4 exists under kind 50
        // alone, so asking for it under 51 fails just as the unknown number 9 does.
        const TransferResult r = transfer(existing(2, 8, c.number, c.kind));
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.text.startsWith(QString::fromUtf8(c.start))) << r.text.toStdString();
    }
    // The four invoices set up above must be the only ones left.
    expectNothingWritten(4);
}

// Kind 52 is not set up. The refusal has a text but an empty title, unlike the refusals of the
// note itself.
TEST_F(TransferTest, AMissingInvoiceKindIsRefused)
{
    noteWithLines(1, 1, 2);
    const TransferResult r = transfer(order(1, 1, 52));
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.text, u"Ni vrste prometa pri razknjiženju zaloge");
    EXPECT_TRUE(r.title.isEmpty());
    expectNothingWritten();
}

// The two notes differ in warehouse only. The link in RACDOB does not tell them apart within one
// invoice, so the second link row is refused and the transfer fails as a whole.
TEST_F(TransferTest, ASecondNoteOfTheSameNumberCannotJoinOneInvoice)
{
    noteWithLines(1, 5, 1);
    noteWithLines(2, 5, 2);
    ASSERT_TRUE(transfer(order(1, 5)).ok());
    const TransferResult r = transfer(existing(2, 5, 1));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.title, u"Opozorilo");
    EXPECT_TRUE(r.text.startsWith(u" Dodajanje v RACDOB NI bilo uspešno|| Napaka: 40 - ")) << r.text.toStdString();
    // The one line and one link belong to the first note. The second note's two lines are absent
    // and its mark is still 0, so it can go to another invoice.
    EXPECT_EQ(count("racprome"), 1);
    EXPECT_EQ(count("racdob"), 1);
    EXPECT_EQ(sql("SELECT enota, prenosnaracun FROM dokument ORDER BY enota"),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|0")}));
}

TEST_F(TransferTest, AStoreRefusalAnywhereLeavesNothingWritten)
{
    noteWithLines(1, 1, 520);
    // The triggers below need their tables to exist, and no transfer has created them yet at this
    // point.
    createInvoiceFiles();
    const struct {
        const char* trigger;
        const char* title;
        const char* start;
    } cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT ON racuni BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "Opozorilo", " Dodajanje podatkov dobavnice | v glavo računa NI bilo uspešno !|| Napaka: "},
        {"CREATE TRIGGER refuse BEFORE INSERT ON racprome WHEN NEW.vhodpostavkadokumenta = 500 "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "Opozorilo", " Dodajanje podatkov postavk dobavnice | v postavke računa NI bilo uspešno !|| Napaka: "},
        {"CREATE TRIGGER refuse BEFORE UPDATE ON dokument BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "OPOZORILO", "Dobavnica ni bila označena pri prenosu v račun!|| Napaka: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        runSql(c.trigger);
        const TransferResult r = transfer(order(1, 1));
        // The trigger is dropped before the checks, since the next case creates one of the same
        // name and the final transfer has to run without it.
        runSql("DROP TRIGGER refuse");
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(r.text.startsWith(QString::fromUtf8(c.start))) << r.text.toStdString();
        expectNothingWritten();
    }
    // And then it goes through whole.
    const TransferResult r = transfer(order(1, 1));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    // The three failed attempts used up no number.
    EXPECT_EQ(r.invoice.stevilkaDokumenta, 1);
    EXPECT_EQ(count("racprome"), 520);
}

// The progress function is called once for each line with the count so far, and returning false
// stops the transfer. It returns false at 4 of 10, and no fifth call follows.
TEST_F(TransferTest, ACancelledProgressLeavesNothingWritten)
{
    noteWithLines(1, 1, 10);
    std::vector<int> seen;
    const TransferResult r = delivery::transferNote(context_.data(), order(1, 1), [&seen](int done, int total) {
        seen.push_back(done);
        EXPECT_EQ(total, 10);
        return done < 4;
    });
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    // A cancellation by the user carries no message, which sets it apart from a refusal or a
    // failure.
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    expectNothingWritten();
}

// Two data contexts on one environment play two stations. What a station read earlier must not
// decide the number or the right to transfer; both have to be settled again when it writes.
TEST_F(TransferTest, TwoStationsGetConsecutiveNumbersAndOneNoteMakesOneInvoice)
{
    noteWithLines(1, 1, 2);
    noteWithLines(2, 2, 2);
    platform::data::DataContext a(env_);
    platform::data::DataContext b(env_);
    // Both read the stored numbers before either writes.
    ASSERT_FALSE(delivery::transferRefusal(a, noteId(1, 1)).has_value());
    ASSERT_FALSE(delivery::transferRefusal(b, noteId(1, 1)).has_value());
    const TransferResult first = delivery::transferNote(a, order(1, 1));
    // Station b first read before invoice 1 existed, yet it has to number its own invoice 2.
    const TransferResult second = delivery::transferNote(b, order(2, 2));
    ASSERT_TRUE(first.ok()) << first.text.toStdString();
    ASSERT_TRUE(second.ok()) << second.text.toStdString();
    EXPECT_EQ(first.invoice.stevilkaDokumenta, 1);
    EXPECT_EQ(second.invoice.stevilkaDokumenta, 2);

    // The note that the first station transferred meanwhile is refused to the second.
    noteWithLines(1, 3, 1);
    // Station b is told that note 3 is free, then a transfers it. The refusal that follows shows
    // that transferNote repeats the check itself and does not rely on an earlier answer.
    ASSERT_FALSE(delivery::transferRefusal(b, noteId(1, 3)).has_value());
    ASSERT_TRUE(delivery::transferNote(a, order(1, 3)).ok());
    const TransferResult again = delivery::transferNote(b, order(1, 3));
    EXPECT_EQ(again.outcome, Outcome::Refused);
    EXPECT_EQ(again.text, u" Dobavnica je bila že prenesena v račun !");
    EXPECT_EQ(count("racuni"), 3);
    const auto linked = values(u"RACDOB", u"STEVILKADOKUMENTA");
    // STEVILKADOKUMENTA in RACDOB is the note's number, so a count of 1 means that note 3 is
    // linked to a single invoice.
    EXPECT_EQ(std::count(linked.begin(), linked.end(), platform::data::Value{std::int64_t{3}}), 1);
}

}  // namespace test_invoicetransfer
