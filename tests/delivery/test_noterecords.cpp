// Delivery-note records: the note context built from the window's own context and the
// settings, the priming of a new line, a line's cost price and whether a stored note
// may still be changed.

#include <gtest/gtest.h>

#include <optional>

#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_noterecords {

using delivery::NoteContext;
using delivery::NoteId;
using delivery::StockFigures;
using platform::Decimal;
using platform::data::Status;

// Text that does not parse becomes zero instead of failing, so a mistyped amount in a table below
// would quietly be compared as 0.
Decimal d(const char* text)
{
    return Decimal::parse(text).value_or(Decimal());
}

const platform::DayNumber kClosedTo = platform::dayFromCivil(2026, 3, 31);

// Stores two warehouses and two kinds of movement that differ in exactly what the tests look at:
// warehouse 1 has a closed-to date and warehouse 2 has none, and kind 33 is marked as own use
// while kind 31 is not. Kind 37 has no record; it counts as shrinkage through the settings alone.
class NoteRecordsTest : public testsupport::WindowTest {
protected:
    NoteRecordsTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno")},
                         {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}});
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{31}}, {u"PROMETNAZALOGO", QStringLiteral("-")}});
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{33}}, {u"PROMETNAZALOGO", QStringLiteral("-")},
                          {u"LASTNAPORABA", std::int64_t{1}}});
        // Shrinkage is decided by comparing a note's kind with this number, so a window of kind 37
        // is shrinkage and one of kind 33 is not. The last step of the context test changes it to
        // 33 to see whether a finished context follows.
        settings_.KALOSIFRA = 37;
        settings_.VRSTAPROMETALP = 33;
        // This date differs on purpose from kClosedTo, the warehouse's own date. With equal dates
        // a context that mixed up the two fields would still pass.
        settings_.DatumZakljuceneMesecneObdelave = platform::dayFromCivil(2026, 2, 28);
    }

    static shell::DocumentContext window(std::uint16_t kind, std::uint16_t unit)
    {
        return {QStringLiteral("V"), QStringLiteral("I"), kind, QStringLiteral("-"), unit};
    }

    // The ID is made from warehouse and number, so note 5 of warehouse 2 gets 2005. It stays
    // unique as long as the numbers stay below 1000. The kind is fixed at 31, which is also the
    // kind the lock test asks for.
    void addNote(std::uint16_t unit, std::int32_t number, platform::DayNumber date, int invoiced = 0,
                 const char* status = "")
    {
        add(u"DOKUMENT", {{u"ID", std::int64_t{unit * 1000 + number}},
                          {u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{31}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{date}},
                          {u"PRENOSNARACUN", std::int64_t{invoiced}},
                          {u"STATUS", QString::fromUtf8(status)}});
    }

    shell::Globals settings_;
};

TEST_F(NoteRecordsTest, TheContextComesFromTheWindowTheSettingsAndTheStoredUnitAndKind)
{
    // The window's buffers hold something else meanwhile, and keep it.
    auto& units = file(u"SFENOTE");
    ASSERT_EQ(units.open(), Status::Ok);
    // The shared SFENOTE buffer is placed on warehouse 2 and copied before a context for warehouse
    // 1 is built. If build() read warehouse 1 through this same buffer, the comparison with
    // unitBuffer further down would fail and an open window would lose its current record.
    units.record().setInteger(u"ENOTA", 2);
    ASSERT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), Status::Ok);
    const auto unitBuffer = units.record();

    const NoteContext own = NoteContext::build(window(33, 1), settings_, context_.data());
    EXPECT_EQ(own.vrstaProdaje, u"V");
    EXPECT_EQ(own.oznakaDokumenta, u"I");
    EXPECT_EQ(own.vrstaPrometa, 33);
    EXPECT_EQ(own.enota, 1);
    EXPECT_EQ(own.prometNaZalogo, u"-");
    // The window passes just sales type, document mark, kind, stock sign and warehouse. This date
    // has to be looked up in the SFENOTE record of warehouse 1, and the own-use flag below in the
    // SFVRPROM record of kind 33.
    EXPECT_EQ(own.zakljucenoDoDatuma, kClosedTo);
    EXPECT_EQ(own.datumZakljuceneMesecneObdelave, settings_.DatumZakljuceneMesecneObdelave);
    EXPECT_TRUE(own.lastnaPoraba);
    EXPECT_TRUE(own.isOwnConsumption());
    EXPECT_FALSE(own.isShrinkage());
    EXPECT_EQ(own.document(), window(33, 1));
    EXPECT_EQ(units.record(), unitBuffer);

    // Each warehouse its own closed-to date; a kind or unit that is not stored gives
    // neither own use nor a date.
    const NoteContext other = NoteContext::build(window(31, 2), settings_, context_.data());
    EXPECT_EQ(other.zakljucenoDoDatuma, platform::kNoDate);
    EXPECT_FALSE(other.lastnaPoraba);
    EXPECT_FALSE(other.isOwnConsumption());
    // Neither kind 37 nor warehouse 9 has a record, so the looked-up values fall back to no date
    // and no own use. Shrinkage still holds, because it needs just the window's kind and
    // KALOSIFRA, both 37 here.
    const NoteContext unknown = NoteContext::build(window(37, 9), settings_, context_.data());
    EXPECT_EQ(unknown.zakljucenoDoDatuma, platform::kNoDate);
    EXPECT_FALSE(unknown.lastnaPoraba);
    EXPECT_TRUE(unknown.isShrinkage());

    // The stock posting of the note's lines takes the same context.
    const stock::PostingContext posting = own.posting();
    EXPECT_EQ(posting.vrstaProdaje, u"V");
    EXPECT_EQ(posting.oznakaDokumenta, u"I");
    EXPECT_EQ(posting.vrstaPrometa, 33);
    EXPECT_EQ(posting.enota, 1);
    EXPECT_EQ(posting.prometNaZalogo, u"-");
    EXPECT_EQ(posting.kaloSifra, 37);
    EXPECT_EQ(posting.vrstaPrometaLP, 33);
    EXPECT_TRUE(posting.lastnaPoraba);
    EXPECT_EQ(unknown.posting().shrinkage(), unknown.isShrinkage());

    // A later change of the settings does not reach a context already built.
    settings_.KALOSIFRA = 33;
    EXPECT_FALSE(own.isShrinkage());
}

TEST_F(NoteRecordsTest, ANoteIsClosedWhenDatedAboveZeroAndNotAfterTheClosedToDate)
{
    // of() gets no data context, so it cannot look up the warehouse and leaves the closed-to date
    // empty, although warehouse 1 has one stored. The test can therefore set the date by hand and
    // check the comparison alone.
    NoteContext c = NoteContext::of(window(31, 1), settings_);
    EXPECT_EQ(c.zakljucenoDoDatuma, platform::kNoDate);
    EXPECT_FALSE(c.isClosed(kClosedTo));  // no date, nothing closed
    c.zakljucenoDoDatuma = kClosedTo;
    // The limit is inclusive: a note dated on the closed-to day is closed, one dated a day later
    // is open. Date 0 needs a condition of its own, since it also lies before the limit and would
    // otherwise count as closed.
    const std::pair<platform::DayNumber, bool> cases[] = {
        {0, false}, {kClosedTo - 40, true}, {kClosedTo, true}, {kClosedTo + 1, false}};
    for (const auto& [date, closed] : cases)
        EXPECT_EQ(c.isClosed(date), closed) << date;
}

TEST_F(NoteRecordsTest, ANewLineTakesTheNotesIdentityAndTheFormsValues)
{
    auto& dok = file(u"DOKUMENT");
    auto& lines = file(u"DOKPROME");
    ASSERT_EQ(dok.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
    const NoteId note{QStringLiteral("V"), 1, QStringLiteral("I"), 33, 12};
    note.setInto(dok.record());
    dok.record().setDay(u"DATUMDOKUMENTA", kClosedTo + 5);
    // The line buffer is filled with leftovers before priming. The EAN must be gone afterwards,
    // while line number 4 must survive, so the caller has to set the line number before it calls
    // primeLineValues, and anything else it wants to keep has to be set after the call.
    lines.record().clear();
    lines.record().setText(u"EAN", QStringLiteral("3830001"));
    lines.record().setInteger(u"POSTAVKADOKUMENTA", 4);
    const NoteContext c = NoteContext::build(window(33, 1), settings_, context_.data());
    delivery::primeLineValues(lines.record(), dok.record(), c, 4711);
    const auto& r = lines.record();
    EXPECT_EQ(NoteId::of(r), note);
    EXPECT_EQ(delivery::NoteLineId::of(r).postavkaDokumenta, 4);
    // The date comes from the note's buffer, not from the context. Own use below is 1 because the
    // stored kind 33 carries that flag, and the record number is the last argument of the call.
    EXPECT_EQ(r.day(u"DATUMDOKUMENTA"), kClosedTo + 5);
    EXPECT_EQ(r.text(u"EAN").trimmed(), u"");
    EXPECT_EQ(r.integer(u"SIFRADDV"), 0);
    EXPECT_TRUE(r.decimal(u"STOPNJADDV").isZero());
    EXPECT_TRUE(r.decimal(u"ZNESEKDDVOBR").isZero());
    EXPECT_EQ(r.text(u"BLAGOALISTORITEV"), u"B");
    EXPECT_EQ(r.text(u"PROMETNAZALOGO"), u"-");
    EXPECT_EQ(r.integer(u"LASTNAPORABA"), 1);
    EXPECT_EQ(r.decimal(u"KOLICINA"), Decimal(1));
    EXPECT_EQ(r.integer(u"URAZAPISA"), 4711);
}

TEST_F(NoteRecordsTest, ALinesCostPriceIsTheAverageOfItsStockOrTheLastPurchasePrice)
{
    // Both contexts come from of(), since the price depends here on the kind alone: 37 equals
    // KALOSIFRA and makes the second one shrinkage.
    const NoteContext sale = NoteContext::of(window(31, 1), settings_);
    const NoteContext shrinkage = NoteContext::of(window(37, 1), settings_);
    struct Case {
        const char* current;
        std::optional<StockFigures> stock;
        const NoteContext* context;
        const char* expected;
    };
    // The three stock figures are quantity, value and last purchase price. The average is value
    // divided by quantity to six places, so 10.00 / 3 gives 3.333333. It needs a quantity and a
    // value above zero: with -2 and -8.00 the quotient would be 4, yet the last purchase price 2.5
    // is taken. A line price other than zero wins over both, except for shrinkage, where 1.75
    // gives way to the average, or to 0 without a stock record.
    const Case cases[] = {
        {"0", std::nullopt, &sale, "0"},  // no stock record, no last purchase price
        {"0", StockFigures{d("3"), d("10.00"), d("2.5")}, &sale, "3.333333"},
        {"0", StockFigures{d("3"), d("10.000002"), d("2.5")}, &sale, "3.333334"},  // half away from zero
        {"0", StockFigures{d("0"), d("10.00"), d("2.5")}, &sale, "2.5"},           // nothing in stock
        {"0", StockFigures{d("-2"), d("-8.00"), d("2.5")}, &sale, "2.5"},          // below zero
        {"0", StockFigures{d("4"), d("0"), d("2.5")}, &sale, "2.5"},               // no value
        {"1.75", StockFigures{d("3"), d("10.00"), d("2.5")}, &sale, "1.75"},       // a line keeps its own
        {"1.75", StockFigures{d("3"), d("10.00"), d("2.5")}, &shrinkage, "3.333333"},  // shrinkage takes it anew
        {"1.75", std::nullopt, &shrinkage, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(delivery::lineCostPrice(d(c.current), c.stock, *c.context), d(c.expected));
    }
}

TEST_F(NoteRecordsTest, AStoredNoteIsLockedWhenClosedInItsOwnWarehouseOrInvoiced)
{
    addNote(1, 1, kClosedTo);
    addNote(1, 2, kClosedTo + 1);
    addNote(1, 3, 0);
    addNote(1, 4, kClosedTo + 1, 1);
    addNote(2, 5, kClosedTo);  // warehouse 2 has closed nothing
    addNote(1, 6, kClosedTo + 1, 0, "Z");
    addNote(1, 7, kClosedTo, 1);
    struct Case {
        std::uint16_t unit;
        std::int32_t number;
        bool editable, closed, invoiced, booked, missing;
        const char* text;
    };
    // A note is editable when it is stored, not closed and not invoiced; being booked does not
    // lock it. Note 7 is both closed and invoiced and gets the text about invoicing, so that
    // reason goes first. Note 8 was not added: it is not editable either, but has no refusal text,
    // so a caller must look at `missing` itself.
    const Case cases[] = {
        {1, 1, false, true, false, false, false, "Dokument je že zaključen, |zato postavk ne moreš popravljati !"},
        {1, 2, true, false, false, false, false, ""},
        {1, 3, true, false, false, false, false, ""},
        {1, 4, false, false, true, false, false, "Ne moreš popravljati fakturirane dobavnice"},
        {2, 5, true, false, false, false, false, ""},
        {1, 6, true, false, false, true, false, ""},
        {1, 7, false, true, true, false, false, "Ne moreš popravljati fakturirane dobavnice"},
        {1, 8, false, false, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The call passes just the note's identity, without a NoteContext. The closed-to date
        // therefore has to come from the note's own warehouse, which is why note 5 of warehouse 2
        // stays open on a date that closes note 1 of warehouse 1.
        const auto lock = delivery::storedNoteLock(
            context_.data(), {QStringLiteral("V"), c.unit, QStringLiteral("I"), 31, c.number});
        EXPECT_EQ(lock.isEditable(), c.editable);
        EXPECT_EQ(lock.closed, c.closed);
        EXPECT_EQ(lock.invoiced, c.invoiced);
        EXPECT_EQ(lock.booked, c.booked);
        EXPECT_EQ(lock.missing, c.missing);
        EXPECT_EQ(lock.lineRefusalText(), QString::fromUtf8(c.text));
        // The title belongs to the closed text alone. With an invoiced note it stays empty, even
        // when the note is closed as well.
        EXPECT_EQ(lock.lineRefusalTitle(), c.closed && !c.invoiced ? QStringLiteral("OBVESTILO") : QString());
    }
}

}  // namespace test_noterecords
