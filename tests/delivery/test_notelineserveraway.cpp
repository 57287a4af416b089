// The delivery-note line form while its code records cannot be read: on the server store
// the test's own server stops and starts again; on SQLite those reads fail as a lost
// connection does. A code, its VAT rate or its unit that cannot be read is told (error
// 91), the line keeps its values and nothing is written; once the records can be read
// the line is taken and saved.

#include "lineformfixture.h"
#include "support/failingreads.h"
#include "support/ownserver.h"

namespace test_notelineserveraway {

using namespace lineformtest;
using testsupport::FailingReads;

class NoteLineServerAwayTest : protected testsupport::OwnServer, public LineFormTest {
protected:
    NoteLineServerAwayTest() : OwnServer(Use::AsTheTestStore) {}
    ~NoteLineServerAwayTest() override
    {
        FailingReads::failing = false;
        FailingReads::tables.clear();
        if (failingContext_) {
            while (FormController* f = FormController::topmost(*failingContext_))
                f->abandon();
            for (const char16_t* label : {u"DOKPROME", u"DOKUMENT"})
                (void)failingContext_->data().file(QStringView(label))->close(Report::Quiet);
        }
    }

    // The context the form opens in: on SQLite one whose reads of `tables` fail while
    // the test says so; on the server the fixture's.
    WindowContext& contextFailing(const QSet<QString>& tables)
    {
        if (!testsupport::onServerStore()) {
            FailingReads::tables = tables;
            if (failingContext_) {
                for (const char16_t* label : {u"DOKPROME", u"DOKUMENT"})
                    (void)failingContext_->data().file(QStringView(label))->close(Report::Quiet);
                failingContext_.reset();
            }
            failingEnv_ = std::make_unique<platform::data::DataEnvironment>(
                dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
                testsupport::failingReadConnections());
            failingContext_ = std::make_unique<WindowContext>(*failingEnv_, QStringLiteral("failing"));
            for (const char16_t* label : {u"DOKPROME", u"DOKUMENT"})
                EXPECT_EQ(failingContext_->data().file(QStringView(label))->open(), Status::Ok);
            return *failingContext_;
        }
        return LineFormTest::context_;
    }
    void goAway()
    {
        if (testsupport::onServerStore())
            halt();
        else
            FailingReads::failing = true;
    }
    void comeBack()
    {
        if (testsupport::onServerStore())
            resume();
        else
            FailingReads::failing = false;
    }

    // The one message shown: the lost connection, error 91, in the program's words.
    void expectLostConnection(const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(messages_.shown().size(), 1u) << testing::PrintToString(shown());
        const platform::Message m = messages_.shown().front();
        EXPECT_EQ(m.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Oznaka napake: 91"))) << m.text.toStdString();
        messages_.clear();
    }

    std::unique_ptr<platform::data::DataEnvironment> failingEnv_;
    std::unique_ptr<WindowContext> failingContext_;
};

// "V redu" on a new line while the product cannot be read: the lost connection is told
// and the form stays open with the line's values; once the server is back it saves.
TEST_F(NoteLineServerAwayTest, OkOnALineWhoseProductCannotBeReadSaysWhyAndSavesOnceItIsBack)
{
    WindowContext& ctx = contextFailing({QStringLiteral("artikli")});
    FormController* f = open(Request::Insert, 1, 0, &ctx);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    messages_.clear();

    goAway();
    f->focusOk();
    f->ok();
    expectLostConnection("V redu");
    ASSERT_EQ(FormController::topmost(ctx), f);
    EXPECT_EQ(answer_, Response::None);
    EXPECT_EQ(f->focus(), f->fieldIndex(u"DOKPROME:EAN"));
    EXPECT_EQ(shell::formLine(*f).text(u"NAZIV").trimmed(), QStringLiteral("Izdelek A"));

    comeBack();
    EXPECT_TRUE(linesOf().empty());
    f->focusOk();
    f->ok();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{}));
    EXPECT_EQ(answer_, Response::Completed);
    ASSERT_EQ(linesOf().size(), 1u);
    EXPECT_EQ(linesOf().front().decimal(u"KOLICINA"), D("3"));
    EXPECT_EQ(stockOf("A"), (Stock{D("7"), D("70")}));
}

// A code typed while one of the records its line takes cannot be read: told, the focus
// stays on the code and the line takes nothing (no VAT rate 0, no blank unit); once the
// records can be read the code is taken whole.
TEST_F(NoteLineServerAwayTest, ACodeWhoseRecordsCannotBeReadIsToldAndTakesNothing)
{
    const struct {
        const char* what;
        QSet<QString> tables;  // what fails on SQLite; on the server everything does
    } cases[] = {
        {"the product", {QStringLiteral("artikli")}},
        {"its VAT rate", {QStringLiteral("sfddv")}},
        {"its unit", {QStringLiteral("sfem")}},
        {"the customer's terms", {QStringLiteral("sfparpog")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (testsupport::onServerStore() && &c != &cases[0])
            break;  // the server away fails them all at once
        WindowContext& ctx = contextFailing(c.tables);
        FormController* f = open(Request::Insert, 2, 0, &ctx);
        ASSERT_TRUE(f);
        messages_.clear();
        goAway();
        EXPECT_FALSE(enter(*f, "DOKPROME:EAN", txt("A")));
        expectLostConnection("the code typed");
        const Record& l = shell::formLine(*f);
        EXPECT_EQ(f->focus(), f->fieldIndex(u"DOKPROME:EAN"));
        EXPECT_EQ(l.text(u"NAZIV").trimmed(), QString());
        EXPECT_EQ(l.text(u"NAZIVEM").trimmed(), QString());
        EXPECT_EQ(l.decimal(u"STOPNJADDV"), Decimal());
        EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), Decimal());

        comeBack();
        EXPECT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
        EXPECT_EQ(l.text(u"NAZIV").trimmed(), QStringLiteral("Izdelek A"));
        EXPECT_EQ(l.text(u"NAZIVEM").trimmed(), QStringLiteral("kos"));
        EXPECT_EQ(l.integer(u"SIFRADDV"), 5);  // the contract's code
        EXPECT_EQ(l.decimal(u"STOPNJADDV"), D("5"));
        EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), D("12"));  // the customer's own discount on A
        f->abandon();
        messages_.clear();
    }
}

}  // namespace test_notelineserveraway
