/*
 * Sets up one document and the posting object that works on it, and gives tests the means to
 * prepare and check stored records. A test sets stock with setStock(), fills the line buffer with
 * fillLine() or storeLine(), posts through posting_ with a PostingContext from context(), and
 * reads the outcome with stockOf() and storedLines(). posting_ and the line buffer share data_, so
 * what a test leaves in line() is what gets posted. addRecord() and stockOf() go through contexts
 * of their own instead, apart from the buffers of data_.
 */
#pragma once
// What the stock posting tests share: the real dictionary in a fresh data folder, a
// delivery note (or receipt) with its products, stock records set and read back, and
// lines put into the line buffer as a window leaves them before it posts.

#include <optional>

#include "dictionary/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "stock/stockposting.h"
#include "support/datafolder.h"

namespace stocktest {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;
using namespace stock;

inline Decimal D(const char* text)
{
    return *Decimal::parse(text);
}

// kA and kB are entered in ARTIKLI with VRSTAIZDELKA "B", kService with "S".
inline const QString kA = QStringLiteral("3830000000011");
inline const QString kB = QStringLiteral("3830000000028");
inline const QString kService = QStringLiteral("3830000000035");
// Unit and kind are part of the document key that addHeader(), fillLine(), storedLines() and
// context() each build; they must agree, or a posting and its check would look at different
// documents.
constexpr int kUnit = 1;
constexpr int kKind = 31;
constexpr int kNote = 1;

// One stock record reduced to what the tests compare. The average cost is not held; it follows
// from value / quantity and may differ from lastPrice.
struct Figures {
    Decimal quantity;
    Decimal value;
    Decimal lastPrice;
    friend bool operator==(const Figures&, const Figures&) = default;
    // GoogleTest finds this through the argument's type and prints the three figures when a
    // comparison fails, instead of raw bytes.
    friend void PrintTo(const Figures& f, std::ostream* os)
    {
        *os << f.quantity.toString() << " / " << f.value.toString() << " / " << f.lastPrice.toString();
    }
};

class PostingTest : public testsupport::DataFolderTest {
protected:
    // The base class is built first, so env_ exists by the time data_ is made from it.
    PostingTest() : DataFolderTest(dictionary::files()), data_(env_)
    {
        addRecord(u"ARTIKLI", {{u"EAN", kA}, {u"KRATEKNAZIV", QStringLiteral("VIJAK")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        addRecord(u"ARTIKLI", {{u"EAN", kB}, {u"KRATEKNAZIV", QStringLiteral("MATICA")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        addRecord(u"ARTIKLI", {{u"EAN", kService}, {u"KRATEKNAZIV", QStringLiteral("MONTAŽA")},
                               {u"VRSTAIZDELKA", QStringLiteral("S")}});
        addRecord(u"SFENOTE", {{u"ENOTA", std::int64_t{kUnit}}, {u"NAZIV", QStringLiteral("Centrala")}, {u"TIP", QStringLiteral("V")}});
        addHeader(kNote);
        // ASSERT cannot be used in a constructor, so a failed opening is reported here but does
        // not stop the set-up.
        EXPECT_TRUE(posting_.open());
    }

    // Adds a record as it is (no rules, no numbering), in a context of its own.
    void addRecord(const char16_t* label, std::initializer_list<std::pair<const char16_t*, Value>> values)
    {
        DataContext other(env_);
        FileAccess& f = *other.file(label);
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().clear();
        // A field that set() turns down ends the method before anything is added, with the field's
        // name in the message.
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(name, v)) << QString::fromUtf16(name).toStdString();
        ASSERT_EQ(f.add(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }

    // An invoiced value other than 0 marks the note as invoiced, which makes deleteDocument()
    // refuse it.
    void addHeader(int number, const QString& mark = QStringLiteral("I"), std::int64_t invoiced = 0,
                   platform::DayNumber date = 80000)
    {
        // Documents of different marks may share a number, so the ID is shifted for marks other
        // than "I": note 1 gets ID 1 with "I" and 1001 with "N". This holds as long as "I" notes
        // stay below 1001.
        addRecord(u"DOKUMENT", {{u"ID", std::int64_t{number + (mark == u"I" ? 0 : 1000)}},
                                {u"VRSTAPRODAJE", QStringLiteral("V")},
                                {u"ENOTA", std::int64_t{kUnit}},
                                {u"OZNAKADOKUMENTA", mark},
                                {u"VRSTAPROMETA", std::int64_t{kKind}},
                                {u"STEVILKADOKUMENTA", std::int64_t{number}},
                                {u"DATUMDOKUMENTA", std::int64_t{date}},
                                {u"PARTNER", std::int64_t{7}},
                                {u"PRENOSNARACUN", invoiced}});
    }

    void setStock(const QString& ean, const Figures& f)
    {
        // Adds a record and does not change an existing one, so it is for a product that has no
        // stock record in the unit yet.
        addRecord(u"ZALOGA", {{u"EAN", ean},
                              {u"ENOTA", std::int64_t{kUnit}},
                              {u"ZALOGA", f.quantity},
                              {u"VREDNOSTZALOGE", f.value},
                              {u"ZADNJANABCENA", f.lastPrice}});
    }

    // The stock record as stored, read in a context of its own.
    std::optional<Figures> stockOf(const QString& ean)
    {
        const auto r = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](Record& k) {
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"EAN", ean);
        });
        // No record at all is told apart from a record whose figures are all zero.
        if (!r)
            return std::nullopt;
        return Figures{r->decimal(u"ZALOGA"), r->decimal(u"VREDNOSTZALOGE"), r->decimal(u"ZADNJANABCENA")};
    }

    // The stored lines of note `number`, in line order.
    std::vector<Record> storedLines(int number = kNote, const QString& mark = QStringLiteral("I"))
    {
        // The 5 matches the five key fields set below; the line number is left out, so all lines
        // of the document fall in the range.
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& k) {
            k.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            k.setInteger(u"ENOTA", kUnit);
            k.setText(u"OZNAKADOKUMENTA", mark);
            k.setInteger(u"VRSTAPROMETA", kKind);
            k.setInteger(u"STEVILKADOKUMENTA", number);
        });
    }

    FileAccess& lines() { return *data_.file(u"DOKPROME"); }
    Record& line() { return lines().record(); }

    // A line of the note in the line buffer, as a form leaves it before it posts.
    void fillLine(const QString& ean, const Decimal& quantity, const Decimal& cost = Decimal(),
                  const Decimal& discount = Decimal(), int number = 0, int note = kNote,
                  const QString& mark = QStringLiteral("I"))
    {
        // Cleared first so that nothing of the line posted before, its sign included, carries
        // over.
        Record& l = line();
        l.clear();
        l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        l.setInteger(u"ENOTA", kUnit);
        l.setText(u"OZNAKADOKUMENTA", mark);
        l.setInteger(u"VRSTAPROMETA", kKind);
        l.setInteger(u"STEVILKADOKUMENTA", note);
        // Stays 0 when the posting is to number the line itself, as for adds from the line form;
        // storeLine() passes a real number because no posting follows to give one.
        l.setInteger(u"POSTAVKADOKUMENTA", number);
        l.setText(u"EAN", ean);
        l.setText(u"NAZIV", QStringLiteral("IZDELEK"));
        l.setText(u"NAZIVEM", QStringLiteral("KOS"));
        // Says "B" for kService as well, so on these lines only the product record tells a service
        // from goods.
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        l.setDecimal(u"KOLICINA", quantity);
        l.setDecimal(u"NABAVNACENA", cost);
        l.setDecimal(u"POPUSTIRABATI", discount);
        l.setDecimal(u"PRODAJNACENABREZDDV", D("20"));
        l.setDecimal(u"PRODAJNACENAZDDV", D("24.4"));
    }

    // A stored line (as an earlier posting left it), current in the line buffer.
    void storeLine(const QString& ean, const Decimal& quantity, const Decimal& cost, const QString& sign,
                   const Decimal& discount = Decimal(), int number = 1, int note = kNote,
                   const QString& mark = QStringLiteral("I"))
    {
        // The line is added directly and not posted, so the stock stays as setStock() left it. A
        // test that needs both to agree must set the stock to match.
        fillLine(ean, quantity, cost, discount, number, note, mark);
        // Has to follow fillLine(), which clears the record.
        line().setText(u"PROMETNAZALOGO", sign);
        ASSERT_EQ(lines().add(), Status::Ok);
        // Reads the stored line back so that it is the current record, ready for a change or
        // delete.
        ASSERT_EQ(lines().reget(), Status::Ok);
    }

    static PostingContext context(const QString& sign, const QString& mark = QStringLiteral("I"))
    {
        PostingContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = mark;
        c.vrstaPrometa = kKind;
        c.enota = kUnit;
        c.prometNaZalogo = sign;
        c.kaloSifra = 37;
        // Ten days after the default document date of 80000, so a test can tell which of the two
        // dates a posting wrote.
        c.danes = 80010;
        return c;
    }

    // Must stay declared before posting_, which is initialised from it and is destroyed before it.
    DataContext data_;
    KnjizenjeZaloge posting_{data_};
};

}  // namespace stocktest
