#pragma once
// The set-up the data-file and window fixtures share: the files of a dictionary in a
// fresh temporary folder, each under its default name in lower case, and a scripted
// message service that records what is shown. Header only: the test programs that use
// it link the data-file layer and the services.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QString>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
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

    TempFolder folder_;
    platform::data::Dictionary dictionary_;
    platform::data::DataEnvironment env_;
    platform::ScriptedMessageService messages_;
};

}  // namespace testsupport
