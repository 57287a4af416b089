// The choice of warehouse and document kind for terminal readings: the opening on the
// main warehouse with its type text, the names read by code, the pickers, the "V redu"
// checks, and the choices kept as the window's own.

#include "exchange/readingschoice.h"

#include "platform/data/context.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace test_readingschoice {

using namespace platform::ui;
using exchange::ReadingsChoice;

class ReadingsChoiceTest : public testsupport::WindowTest {
protected:
    ReadingsChoiceTest()
    {
        ReadingsChoice::forgetLast();
        shell::globals().OSNOVNAENOTA = 1;
        shell::globals().VrstaProdaje = QStringLiteral("V");
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")}, {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{10}},
                          {u"OPISPROMETA", QStringLiteral("Prodaja kupcem")},
                          {u"NAZIVDOKUMENTA", QStringLiteral("DOBAVNICA")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{3}}, {u"IME", QStringLiteral("Ana")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{40}}, {u"NAZIV", QStringLiteral("Kupec d.o.o.")}});
        for (int code : {1, 2, 5, 9})
            add(u"SFDDV", {{u"SIFRADDV", std::int64_t{code}}});
    }
    ~ReadingsChoiceTest() override { ReadingsChoice::forgetLast(); }

    // A picker that answers at once: the kind or VAT code in `pick` (0: cancelled), and
    // the code the caller's buffer held when it was called.
    WindowProcedure picker(const char16_t* file, const char16_t* field, std::int64_t pick, std::int64_t* seen = nullptr)
    {
        return [this, file, field, pick, seen](WindowContext& context, Request, Continuation done) {
            platform::data::Record& r = context.data().file(file)->record();
            if (seen)
                *seen = r.integer(field);
            ++pickerCalls_;
            if (pick == 0)
                return done(Response::Cancelled);
            r.setInteger(field, pick);
            if (std::u16string_view(file) == u"SFVRPROM") {
                r.setText(u"OPISPROMETA", QStringLiteral("Prodaja kupcem"));
                r.setText(u"NAZIVDOKUMENTA", QStringLiteral("DOBAVNICA"));
            }
            done(Response::Completed);
        };
    }
    int pickerCalls_ = 0;
};

TEST_F(ReadingsChoiceTest, OpensOnTheMainWarehouseWithItsTypeAndShowsNoNameForAMissingCode)
{
    ReadingsChoice choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.choices().warehouse, 1);
    EXPECT_EQ(choice.warehouseName(), QStringLiteral("Centrala"));
    EXPECT_EQ(choice.warehouseType(), QStringLiteral("ZADAVER ED EVUZIV"));
    choice.setSalesperson(3);
    EXPECT_EQ(choice.salespersonName(), QStringLiteral("Ana"));
    choice.setSalesperson(8);
    EXPECT_EQ(choice.salespersonName(), QString());
    choice.setPartner(40);
    EXPECT_EQ(choice.partnerName(), QStringLiteral("Kupec d.o.o."));
    choice.setPartner(41);
    EXPECT_EQ(choice.partnerName(), QString());

    const struct {
        const char* type;
        const char* text;
    } types[] = {{"M", "PRODAJA NA DROBNO"},
                 {"V", "ZADAVER ED EVUZIV"},
                 {"R", "REPRO MATERIAL"},
                 {"K", "KONSIGNACIJA"},
                 {"X", "before"},
                 {"", "before"}};
    for (const auto& t : types)
        EXPECT_EQ(ReadingsChoice::typeText(QString::fromUtf8(t.type), QStringLiteral("before")),
                  QString::fromUtf8(t.text))
            << t.type;
}

TEST_F(ReadingsChoiceTest, KindPickerCancelledKeepsTheKindAndOkChecksKindThenWarehouse)
{
    ReadingsChoice choice(context_);
    int beeped = 0;
    choice.beep = [&] { ++beeped; };
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.okEntered(), ReadingsChoice::Refused::Kind);

    choice.kindPicker = picker(u"SFVRPROM", u"VRSTAPROMETA", 10);
    choice.pickKind();
    EXPECT_EQ(choice.choices().kind, 10);
    EXPECT_EQ(choice.kindDescription(), QStringLiteral("Prodaja kupcem"));
    EXPECT_EQ(choice.documentName(), QStringLiteral("DOBAVNICA"));

    Response answer = Response::None;
    choice.kindPicker = picker(u"SFVRPROM", u"VRSTAPROMETA", 0);
    choice.pickKind([&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_EQ(choice.choices().kind, 10);
    EXPECT_EQ(choice.kindDescription(), QStringLiteral("Prodaja kupcem"));
    EXPECT_EQ(pickerCalls_, 2);

    EXPECT_EQ(choice.okEntered(), ReadingsChoice::Refused::None);
    EXPECT_EQ(beeped, 1);
    choice.close();

    // A main warehouse that does not exist: no name, and "V redu" refuses it.
    shell::globals().OSNOVNAENOTA = 7;
    ReadingsChoice other(context_);
    other.beep = [&] { ++beeped; };
    ASSERT_TRUE(other.open());
    EXPECT_EQ(other.choices().kind, 10);  // the last choice
    EXPECT_EQ(other.warehouseName(), QString());
    EXPECT_EQ(other.okEntered(), ReadingsChoice::Refused::Warehouse);
    EXPECT_EQ(beeped, 2);
}

TEST_F(ReadingsChoiceTest, VatPickerStartsAtTheCodeOrTheNextOne)
{
    ReadingsChoice choice(context_);
    ASSERT_TRUE(choice.open());
    const struct {
        int code;
        int startsAt;
    } cases[] = {{2, 2}, {3, 5}, {6, 9}, {0, 1}};
    for (const auto& c : cases) {
        std::int64_t seen = -1;
        choice.setVat(static_cast<std::uint16_t>(c.code));
        choice.vatPicker = picker(u"SFDDV", u"SIFRADDV", 0, &seen);
        Response answer = Response::None;
        choice.pickVat([&](Response r) { answer = r; });
        EXPECT_EQ(seen, c.startsAt) << c.code;
        EXPECT_EQ(answer, Response::Cancelled);
        EXPECT_EQ(choice.choices().vat, c.code);
    }
    choice.vatPicker = picker(u"SFDDV", u"SIFRADDV", 9);
    choice.pickVat();
    EXPECT_EQ(choice.choices().vat, 9);
}

TEST_F(ReadingsChoiceTest, ChoicesAreTheWindowsOwnAndProposedAtItsNextOpeningOnTheMainWarehouse)
{
    shell::Globals& g = shell::globals();
    g.SifraStranke = 77;
    {
        ReadingsChoice first(context_);
        ASSERT_TRUE(first.open());
        WindowContext otherContext(env_, QStringLiteral("other"));
        ReadingsChoice second(otherContext);
        ASSERT_TRUE(second.open());

        first.setPartner(40);
        first.setSalesperson(3);
        first.setNumber(1234);
        first.setDate(platform::dayFromCivil(2026, 12, 16));
        first.warehouseLookup().typeName(QStringLiteral("Trgovina"));
        first.looked();
        EXPECT_EQ(first.choices().warehouse, 2);
        EXPECT_EQ(first.warehouseType(), QStringLiteral("PRODAJA NA DROBNO"));
        // An open window keeps its own.
        EXPECT_EQ(second.choices().partner, 0u);
        EXPECT_EQ(second.choices().number, 0);
        EXPECT_EQ(g.SifraStranke, 77u);
    }
    ReadingsChoice again(context_);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.choices().partner, 40u);
    EXPECT_EQ(again.partnerName(), QStringLiteral("Kupec d.o.o."));
    EXPECT_EQ(again.choices().salesperson, 3);
    EXPECT_EQ(again.choices().number, 1234);
    EXPECT_EQ(again.choices().date, platform::dayFromCivil(2026, 12, 16));
    EXPECT_EQ(again.choices().warehouse, 1);  // always the main one
    EXPECT_EQ(again.warehouseName(), QStringLiteral("Centrala"));
}

}  // namespace test_readingschoice
