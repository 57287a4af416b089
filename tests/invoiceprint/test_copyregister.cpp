// The register of printed copies: numbered in the transaction that inserts them, the
// proposal taken unless another station took it, every further copy the next number,
// all or nothing.

#include "invoiceprint/copyregister.h"
#include "printfixture.h"

namespace test_copyregister {

using namespace printtest;

class CopyRegisterTest : public PrintTest {
protected:
    LoggedCopies log(platform::data::DataContext& data, std::uint16_t proposal, int count = 1)
    {
        return logCopies(data, 58, proposal, count, QStringLiteral("Kopija za kupca Žagar"), kToday, 100);
    }
    QStringList rows() const
    {
        return sqlRows(QStringLiteral("SELECT id, stevilkadokumenta, stevilka, datum, opomba FROM rackop ORDER BY id"));
    }
};

TEST_F(CopyRegisterTest, FirstRecordOfAnEmptyRegisterGetsIdOne)
{
    const LoggedCopies logged = log(context_.data(), 3);
    ASSERT_TRUE(logged.ok()) << logged.errorText.toStdString();
    EXPECT_EQ(logged.numbers, std::vector<std::uint16_t>{3});
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|58|3|%1|Kopija za kupca Žagar").arg(kToday)});
}

TEST_F(CopyRegisterTest, TwoStationsWithOneProposalGetTwoNumbers)
{
    platform::data::DataContext other(env_);
    const LoggedCopies first = log(context_.data(), 1);
    const LoggedCopies second = log(other, 1);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok()) << second.errorText.toStdString();
    EXPECT_EQ(first.numbers, std::vector<std::uint16_t>{1});
    EXPECT_EQ(second.numbers, std::vector<std::uint16_t>{2});
    // Read through the layer: the test runs on the server store too.
    const QStringList stored = readFile(u"RACKOP", [](platform::data::FileAccess& f) {
        QStringList out;
        EXPECT_EQ(f.setToStart(u"RACKOP:IDKLJUC"), platform::data::Status::Ok);
        while (f.next() == platform::data::Status::Ok)
            out << QStringLiteral("%1|%2").arg(f.record().integer(u"ID")).arg(f.record().integer(u"STEVILKA"));
        return out;
    });
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2")}));
}

TEST_F(CopyRegisterTest, EachCopyOfTheCountHasItsOwnNumber)
{
    ASSERT_TRUE(log(context_.data(), 5).ok());
    const LoggedCopies logged = log(context_.data(), 2, 2);  // 2 is free, 3 next after the highest (5)
    EXPECT_EQ(logged.numbers, (std::vector<std::uint16_t>{2, 6}));
    const LoggedCopies unproposed = log(context_.data(), 0, 2);
    EXPECT_EQ(unproposed.numbers, (std::vector<std::uint16_t>{7, 8}));
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(CopyRegisterTest, RegisterKeepsTheInvoiceNumberOnly)
{
    // Another invoice's copies do not count.
    ASSERT_TRUE(logCopies(context_.data(), 59, 0, 1, {}, kToday, 1).ok());
    EXPECT_EQ(log(context_.data(), 0).numbers, std::vector<std::uint16_t>{1});
}

TEST_F(CopyRegisterTest, FailedInsertLogsNothingAndSaysWhy)
{
    ASSERT_TRUE(log(context_.data(), 1).ok());
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON rackop WHEN NEW.stevilka = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const LoggedCopies logged = log(context_.data(), 2, 2);
    EXPECT_FALSE(logged.ok());
    EXPECT_TRUE(logged.numbers.empty());
    EXPECT_EQ(rows().size(), 1);  // the second copy's failure takes the first back too
    EXPECT_TRUE(copyInsertFailedText(logged).startsWith(
        QStringLiteral(" Napaka pri dodajanju v evidenco kopij računov ! || Oznaka: ")));
}

}  // namespace test_copyregister
