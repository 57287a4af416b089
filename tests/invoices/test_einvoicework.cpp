// The e-invoice working data of this workstation: noted by identity, removed without
// touching another workstation's e-invoices, and kept in the register until every
// working file is rid of it.

#include "invoices/einvoicework.h"

#include <QDir>

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "support/testsupport.h"

namespace test_einvoicework {

using platform::data::DataContext;
using platform::data::DataEnvironment;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::Status;
using invoices::OwnEInvoiceWork;

class OwnEInvoiceWorkTest : public ::testing::Test {
protected:
    OwnEInvoiceWorkTest()
        : data_(dictionary_,
                [this](const FileDef& d) {
                    const QString name =
                        QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower();
                    // The attachments lie in a database of their own.
                    return d.label == "eRACPRIL" ? folder_.file(QStringLiteral("priloge/") + name) : folder_.file(name);
                }),
          work_(folder_.file(QStringLiteral("workstation/lastni-eracuni.ini"))), writer_(data_)
    {
        QDir(folder_.path()).mkpath(QStringLiteral("priloge"));
        // Two e-invoices of this workstation (1, 3) and one of another (2).
        for (std::uint32_t identity : {1u, 2u, 3u}) {
            add(u"eRACUNI", identity);
            add(u"eRACUNIP", identity, 1);
            add(u"eRACUNIP", identity, 2);
            add(u"eRACPRIL", identity, 1);
        }
    }

    QString place() { return data_.resolvedName(*dictionary_.find(u"eRACUNI")); }

    void add(const char16_t* label, std::uint32_t identity, int line = 0)
    {
        FileAccess& f = *writer_.file(label);
        if (!f.isOpen()) {
            ASSERT_EQ(f.open(), Status::Ok);
        }
        f.record().clear();
        f.record().setInteger(u"IDENTRACUN", identity);
        if (line)
            f.record().setInteger(f.record().has(u"ZAPSTEVPOST") ? u"ZAPSTEVPOST" : u"ZAPSTEV", line);
        ASSERT_EQ(f.add(), Status::Ok);
    }

    // The identities of a file's records, in key order, read in a context of their own.
    std::vector<std::uint32_t> identitiesIn(const char16_t* label)
    {
        DataContext reader(data_);
        FileAccess& f = *reader.file(label);
        EXPECT_EQ(f.open(), Status::Ok);
        std::vector<std::uint32_t> out;
        EXPECT_EQ(f.setToStart(), Status::Ok);
        while (f.next() == Status::Ok)
            out.push_back(std::uint32_t(f.record().integer(u"IDENTRACUN")));
        std::sort(out.begin(), out.end());
        return out;
    }

    testsupport::TempFolder folder_;
    platform::data::Dictionary dictionary_{dictionary::files()};
    DataEnvironment data_;
    OwnEInvoiceWork work_;
    DataContext writer_;
    platform::ScriptedMessageService messages_;
};

TEST_F(OwnEInvoiceWorkTest, NotesEachIdentityOncePerPlace)
{
    EXPECT_TRUE(work_.identities(place()).empty());
    EXPECT_TRUE(work_.noteWritten(place(), 1));
    EXPECT_TRUE(work_.noteWritten(place(), 3));
    EXPECT_TRUE(work_.noteWritten(place(), 1));
    EXPECT_TRUE(work_.noteWritten(QStringLiteral("/elsewhere/eracuni.tps"), 7));
    EXPECT_EQ(work_.identities(place()), (std::vector<std::uint32_t>{1, 3}));
    // The register is the workstation's own file, read again by another object.
    EXPECT_EQ(OwnEInvoiceWork(folder_.file(QStringLiteral("workstation/lastni-eracuni.ini"))).identities(place()),
              (std::vector<std::uint32_t>{1, 3}));
}

TEST_F(OwnEInvoiceWorkTest, RemovesOnlyThisWorkstationsEInvoices)
{
    work_.noteWritten(place(), 1);
    work_.noteWritten(place(), 3);
    work_.noteWritten(QStringLiteral("/elsewhere/eracuni.tps"), 2);

    DataContext frame(data_);
    work_.removeOwn(frame);

    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(identitiesIn(u"eRACUNI"), std::vector<std::uint32_t>{2});
    EXPECT_EQ(identitiesIn(u"eRACUNIP"), (std::vector<std::uint32_t>{2, 2}));
    EXPECT_EQ(identitiesIn(u"eRACPRIL"), std::vector<std::uint32_t>{2});
    EXPECT_TRUE(work_.identities(place()).empty());
    EXPECT_EQ(work_.identities(QStringLiteral("/elsewhere/eracuni.tps")), std::vector<std::uint32_t>{2});

    // Nothing of its own left: nothing is touched.
    work_.removeOwn(frame);
    EXPECT_EQ(identitiesIn(u"eRACUNI"), std::vector<std::uint32_t>{2});
}

TEST_F(OwnEInvoiceWorkTest, AFileHeldByAnotherStationIsReportedAndTriedAgainLater)
{
    work_.noteWritten(place(), 3);
    {
        // Another station is writing the attachments.
        DataContext other(data_);
        ASSERT_EQ(other.file(u"eRACPRIL")->open(), Status::Ok);
        DataContext::Transaction holding(other);
        ASSERT_TRUE(holding.ok());

        DataContext frame(data_);
        work_.removeOwn(frame);

        const auto shown = messages_.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, QStringLiteral(" BRISANJE eRACPRIL"));
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral(" Napaka : "))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral(" || Verjetno nekdo uporablja ta program.")));
        EXPECT_EQ(identitiesIn(u"eRACUNI"), (std::vector<std::uint32_t>{1, 2}));
        EXPECT_EQ(identitiesIn(u"eRACUNIP"), (std::vector<std::uint32_t>{1, 1, 2, 2}));
        // The identity stays noted while its attachment is there.
        EXPECT_EQ(work_.identities(place()), std::vector<std::uint32_t>{3});
    }
    messages_.clear();
    DataContext frame(data_);
    work_.removeOwn(frame);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(identitiesIn(u"eRACPRIL"), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(work_.identities(place()).empty());
}

}  // namespace test_einvoicework
