#pragma once
// The data of the tests of the note lists' own actions (copy, cancelling note, hold and
// unlock marks, change of customer, re-pricing): the note fixture's kinds, warehouses
// (1 closed to kClosedTo, 2 open), customers 100 (payer), 200 (e-invoices), 300 (not a
// payer) and representative 5, with products A (goods, stock 10 worth 100 in warehouse
// 1 and 4 worth 48 in warehouse 2), B (goods, stock 5 worth 15 in warehouse 1) and S (a
// service), and a note list of kind 31 in warehouse 1 opened headless.

#include <optional>

#include "delivery/noterecords.h"
#include "notefixture.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace actiontest {

using namespace notetest;
using delivery::NoteId;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;

struct Stock {
    Decimal quantity;
    Decimal value;
    friend bool operator==(const Stock&, const Stock&) = default;
    friend void PrintTo(const Stock& s, std::ostream* os)
    {
        *os << s.quantity.toString() << " / " << s.value.toString();
    }
};

inline NoteId noteId(int number, int kind = 31, int unit = 1)
{
    return {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("I"), std::uint16_t(kind), number};
}

class ActionTest : public NoteTest {
protected:
    ActionTest()
    {
        shell::Globals& g = shell::globals();
        g.Stevilcenje = QStringLiteral("C");
        g.Prostor = QStringLiteral("PP1");
        g.Naprava = QStringLiteral("BLAG1");
        g.OSVEZITEVDOK = 1;
        g.DatumZakljuceneMesecneObdelave = platform::kNoDate;
        product("A", "B");
        product("B", "B");
        product("S", "S");
        stock("A", 1, "10", "100", "8");
        stock("A", 2, "4", "48", "11");
        stock("B", 1, "5", "15", "2");
    }

    // A note as the header form leaves it: with the fiscal numbering mark and a status.
    void note(const NoteSpec& n)
    {
        NoteTest::note(n);
        runSql("UPDATE dokument SET nacindodeljevanjastevilk = 'C' WHERE coalesce(trim(nacindodeljevanjastevilk), '') = ''");
        runSql("UPDATE dokument SET statuspartnerja = 'D' WHERE coalesce(trim(statuspartnerja), '') = ''");
    }

    void product(const char* ean, const char* kind)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"KRATEKNAZIV", QStringLiteral("Izdelek %1").arg(QString::fromUtf8(ean))},
                         {u"VRSTAIZDELKA", QString::fromUtf8(kind)}});
    }
    void stock(const char* ean, int unit, const char* quantity, const char* value, const char* last)
    {
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{QString::fromUtf8(ean), unit, quantity, value, last}));
    }

    struct LineSpec {
        int position = 1;
        const char* ean = "A";
        const char* quantity = "1";
        const char* price = "10";
        const char* discount = "0";
        const char* rate = "22";
        const char* reverseRate = "0";
        const char* cost = "7";
        platform::DayNumber date = kAfter;
    };
    // A stored line of note `id` as the line form writes it (goods or service by the
    // product, stock sign "-"); stock is not posted.
    void storeLine(const NoteId& id, const LineSpec& l)
    {
        const bool service = QString::fromUtf8(l.ean) == u"S";
        add(u"DOKPROME",
            fieldsOf(testsupport::NoteLine{
                .sales = id.vrstaProdaje,
                .unit = id.enota,
                .mark = id.oznakaDokumenta,
                .kind = id.vrstaPrometa,
                .number = id.stevilkaDokumenta,
                .position = l.position,
                .ean = QString::fromUtf8(l.ean),
                .name = QStringLiteral("Izdelek %1").arg(QString::fromUtf8(l.ean)),
                .quantity = l.quantity,
                .price = l.price,
                .discount = l.discount,
                .rate = l.rate,
                .reverseRate = l.reverseRate,
                .cost = l.cost,
                .more = {{u"DATUMDOKUMENTA", std::int64_t{l.date}},
                         {u"PROMETNAZALOGO", QStringLiteral("-")},
                         {u"BLAGOALISTORITEV", service ? QStringLiteral("S") : QStringLiteral("B")}}}));
    }

    // What another station reads.
    Stock stockOf(const char* ean, int unit = 1)
    {
        const auto r = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](Record& k) {
            k.setInteger(u"ENOTA", unit);
            k.setText(u"EAN", QString::fromUtf8(ean));
        });
        return r ? Stock{r->decimal(u"ZALOGA"), r->decimal(u"VREDNOSTZALOGE")} : Stock{d("-999"), d("-999")};
    }
    std::optional<Record> header(const NoteId& id)
    {
        return storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [&](Record& k) { id.setInto(k); });
    }
    std::vector<Record> linesOf(const NoteId& id)
    {
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& k) { id.setInto(k); });
    }

    // The list of kind `kind` in warehouse `unit`, every note shown (its context on `env`
    // when given).
    OpenList& list(int kind = 31, int unit = 1, platform::data::DataEnvironment* env = nullptr)
    {
        list_ = openNotes(delivery::NoteListKind::Selection, listValues("V", kind, unit), env);
        list_->choose(delivery::NoteChoice::All);
        return list_;
    }
    // Highlights note `number` and presses the note list's button `caption`.
    void press(int number, const QString& caption)
    {
        ListController& notes = list_->notes();
        notes.end();
        for (int r = 0; r < notes.rowCount(); ++r)
            if (notes.rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                notes.highlight(r);
        if (number != 0) {
            ASSERT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), number);
        }
        for (const ListExtraButton& b : notes.declaration().extraButtons)
            if (b.caption == caption) {
                ASSERT_TRUE(notes.isEnabled(b)) << caption.toStdString();
                b.action(notes);
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    }
    WindowContext& listContext() { return *list_.context; }

    OpenList list_;
};

}  // namespace actiontest
