// The parts of the windows that make one document from another: the kind picker's mark
// while one is open, a picker's late answer, the representative by code and by name.

#include "delivery/makingwindow.h"
#include "support/windowtest.h"

namespace test_makingwindow {

using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

// MakingFrame replaces this context value while it is open and puts the earlier one back on close.
const QString kMarkKey = QStringLiteral("GLO:OznakaSfvrpromDokumenta");

class MakingWindowTest : public testsupport::WindowTest {
protected:
    MakingWindowTest()
    {
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{3}},
                          {u"IME", QStringLiteral("Novak Ana")},
                          {u"DAVCNASTEV", QStringLiteral("12345678")}});
        // This one has no tax number, and the name is the only way the tests reach it.
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{4}}, {u"IME", QStringLiteral("Kos Boris")}});
    }
};

TEST_F(MakingWindowTest, TheMarkOfTheKindPickerHoldsWhileOpen)
{
    // Both starts matter: without a value before, close() must leave none behind; with N before,
    // it must bring N back.
    for (const QVariant& before : {QVariant(), QVariant(QStringLiteral("N"))}) {
        if (before.isValid())
            context_.values.insert(kMarkKey, before);
        else
            context_.values.remove(kMarkKey);
        delivery::MakingFrame frame(context_);
        int cancelled = 0;
        frame.open(QStringLiteral("I"), [&] { ++cancelled; });
        EXPECT_TRUE(frame.isOpen());
        EXPECT_EQ(context_.values.value(kMarkKey).toString(), u"I");
        frame.close();
        EXPECT_FALSE(frame.isOpen());
        EXPECT_EQ(context_.values.value(kMarkKey), before);
        // close() is not a cancel, so the callback given to open() must not run.
        EXPECT_EQ(cancelled, 0);
    }
}

TEST_F(MakingWindowTest, APickersAnswerReachesOnlyAnOpenWindow)
{
    delivery::MakingFrame frame(context_);
    frame.open(QStringLiteral("I"), [] {});
    Continuation answer;
    // Keeps the continuation and does not call it, so the test can answer after the window has
    // closed.
    const auto picker = [&answer](WindowContext&, Request, Continuation done) { answer = std::move(done); };
    std::vector<Response> answered, done;
    frame.pick(
        picker, [&](Response r) { answered.push_back(r); }, [&](Response r) { done.push_back(r); });
    answer(Response::Completed);
    frame.pick(
        picker, [&](Response r) { answered.push_back(r); }, [&](Response r) { done.push_back(r); });
    frame.close();
    // The late answer skips the first callback but still reaches the second, so whoever waits on
    // done is not left hanging: one entry in answered, two in done.
    answer(Response::Completed);
    EXPECT_EQ(answered, std::vector<Response>{Response::Completed});
    EXPECT_EQ(done, (std::vector<Response>{Response::Completed, Response::Completed}));
    // A closed window asks no picker.
    answer = nullptr;
    frame.pick(picker, [](Response) {}, {});
    EXPECT_FALSE(answer);
}

TEST_F(MakingWindowTest, TheRepresentativeByCodeAndByName)
{
    delivery::RepresentativeChoice rep(context_);
    rep.set(3);
    EXPECT_EQ(rep.code(), 3);
    EXPECT_EQ(rep.name().trimmed(), u"Novak Ana");
    EXPECT_EQ(rep.taxNumber().trimmed(), u"12345678");
    // No representative has code 9; the earlier choice is cleared to 0, not kept.
    rep.set(9);
    EXPECT_EQ(rep.code(), 0);
    EXPECT_TRUE(rep.name().isEmpty());
    // The start of the name is enough, and case does not matter: kos finds Kos Boris.
    EXPECT_TRUE(rep.typeName(QStringLiteral("kos")));
    EXPECT_EQ(rep.code(), 4);
    EXPECT_EQ(rep.name().trimmed(), u"Kos Boris");
    // A name that is not found returns false and also clears code 4 chosen just before.
    EXPECT_FALSE(rep.typeName(QStringLiteral("Zupan")));
    EXPECT_EQ(rep.code(), 0);
}

}  // namespace test_makingwindow
