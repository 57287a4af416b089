#pragma once
// The set-up the data-file and window fixtures share: the files of a dictionary in a
// fresh temporary folder, each under its default name in lower case, and a scripted
// message service that records what is shown. Header only: the test programs that use
// it link the data-file layer and the services.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "support/teststore.h"
#include "support/testsupport.h"

namespace testsupport {

class DataFolderTest : public ::testing::Test {
protected:
    // The definitions must outlive the fixture.
    explicit DataFolderTest(const std::vector<platform::data::FileDef>& files)
        : dictionary_(files),
          env_(dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); }, testStoreFactory())
    {
    }
    ~DataFolderTest() override { dropServerSchemas(folder_.path()); }

    // Where a file lives; a fixture may put its files elsewhere.
    virtual QString resolve(const platform::data::FileDef& d) const
    {
        return folder_.file(platform::qs(d.defaultName).toLower());
    }

    // The title of every message shown, in order.
    std::vector<QString> titles() const
    {
        std::vector<QString> out;
        for (const auto& m : messages_.shown())
            out.push_back(m.title);
        return out;
    }

    // The title and text of every message shown, in order.
    std::vector<std::pair<QString, QString>> shown() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& m : messages_.shown())
            out.emplace_back(m.title, m.text);
        return out;
    }

    // SQL on the data folder's database through a connection of its own, as any
    // SQLite tool would run it (see testsupport::sqlRows).
    QStringList sqlRows(const QString& sql) const { return testsupport::sqlRows(databaseIn(folder_.path()), sql); }
    // SQL that must succeed (a trigger that makes the store refuse a write, say).
    void runSql(const char* sql) const
    {
        for (const QString& row : sqlRows(QString::fromUtf8(sql)))
            EXPECT_FALSE(row.startsWith(u"error: ")) << row.toStdString();
    }

    // What `read` gives of a file opened by a context of its own, closed after.
    template <typename Read>
    auto readFile(const char16_t* label, Read&& read)
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(QStringView(label));
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        auto out = read(f);
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
        return out;
    }
    // The record of a file found by a key whose fields `setKey` sets, read by a context
    // of its own; none where there is none.
    std::optional<platform::data::Record> storedRecord(const char16_t* label, const char16_t* key,
                                                       const std::function<void(platform::data::Record&)>& setKey)
    {
        return readFile(label, [&](platform::data::FileAccess& f) {
            f.record().clear();
            setKey(f.record());
            std::optional<platform::data::Record> out;
            if (f.fetch(QStringView(key), platform::data::Report::Quiet) == platform::data::Status::Ok)
                out = f.record();
            return out;
        });
    }
    // The records of a file whose first `parts` fields of a key are those `setKey` sets,
    // in the key's order, read by a context of its own.
    std::vector<platform::data::Record> storedRange(const char16_t* label, const char16_t* key, int parts,
                                                    const std::function<void(platform::data::Record&)>& setKey)
    {
        return readFile(label, [&](platform::data::FileAccess& f) {
            f.record().clear();
            setKey(f.record());
            std::vector<platform::data::Record> out;
            EXPECT_EQ(f.setRange(QStringView(key), parts), platform::data::Status::Ok);
            while (f.next(platform::data::Report::Quiet) == platform::data::Status::Ok)
                out.push_back(f.record());
            return out;
        });
    }
    // How many records a file holds, counted by a context of its own (-1: it cannot tell).
    std::int64_t recordCount(const char16_t* label)
    {
        return readFile(label, [](platform::data::FileAccess& f) { return f.records().value_or(-1); });
    }

    TempFolder folder_;
    platform::data::Dictionary dictionary_;
    platform::data::DataEnvironment env_;
    platform::ScriptedMessageService messages_;
};

}  // namespace testsupport
