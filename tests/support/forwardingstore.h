/*
 * Wraps one store connection in a class with the same interface, which passes calls, arguments and
 * results through unchanged. A derived test class overrides the calls it wants to disturb, answers
 * them itself or goes on to the base version, and so leaves the other calls working on the real
 * store. Table handles are the wrapped connection's own numbers, so one seen in openTable can be
 * recognised again in later calls such as seek. The second class builds on that: it notes the
 * handle when a table of the chosen name is opened, and derived classes ask for it before they
 * interfere.
 */
#pragma once
// A store connection that hands every call to another one: tests derive from it and
// change the calls whose failure they need (a write refused, a commit that fails, a
// read that fails once). Header only.

#include <memory>
#include <utility>

#include "platform/data/store.h"

namespace testsupport {

class ForwardingStore : public platform::data::StoreConnection {
public:
    // Takes over the connection, which must not be null: the methods use it unchecked, so a
    // factory has to test the inner connection before it wraps it.
    explicit ForwardingStore(std::unique_ptr<platform::data::StoreConnection> inner) : inner_(std::move(inner)) {}

    std::optional<platform::data::OpenedTable> openTable(const QString& folder,
                                                         const platform::data::TableSpec& spec) override
    {
        return inner_->openTable(folder, spec);
    }
    std::optional<QStringList> tablesIn(const QString& folder) override { return inner_->tablesIn(folder); }
    platform::data::DatabaseLook lookAt(const QString& folder) override { return inner_->lookAt(folder); }
    bool setMark(const QString& folder, const QString& name, const QString& value) override { return inner_->setMark(folder, name, value); }
    std::optional<QString> mark(const QString& folder, const QString& name) override { return inner_->mark(folder, name); }
    // The transaction state lives only in the wrapped connection. An override of commit that fails
    // without forwarding leaves that connection untouched, so inTransaction() still answers as
    // before the commit until a rollback is forwarded.
    bool begin() override { return inner_->begin(); }
    bool commit() override { return inner_->commit(); }
    void rollback() override { inner_->rollback(); }
    bool inTransaction() const override { return inner_->inTransaction(); }
    bool transactionExcludesOthers() const override { return inner_->transactionExcludesOthers(); }
    bool beginRead() override { return inner_->beginRead(); }
    bool endRead() override { return inner_->endRead(); }
    bool inRead() const override { return inner_->inRead(); }
    std::optional<std::int64_t> insert(int table, const std::vector<platform::data::StoredValue>& values,
                                       std::int64_t* version) override
    {
        return inner_->insert(table, values, version);
    }
    // The write calls are forwarded separately and do not pass through each other here. A test
    // that refuses update still lets updateWhere, insert, remove, removeWhere and clear reach the
    // store.
    platform::data::WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                                       const std::vector<platform::data::StoredValue>& values,
                                       std::int64_t* newVersion) override
    {
        return inner_->update(table, id, expectedVersion, values, newVersion);
    }
    platform::data::WriteResult remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion) override
    {
        return inner_->remove(table, id, expectedVersion);
    }
    std::optional<std::int64_t> updateWhere(int table, int index, const std::vector<platform::data::StoredValue>& prefix,
                                            const std::vector<int>& columns,
                                            const std::vector<platform::data::StoredValue>& values) override
    {
        return inner_->updateWhere(table, index, prefix, columns, values);
    }
    std::optional<std::int64_t> removeWhere(int table, int index,
                                            const std::vector<platform::data::StoredValue>& prefix) override
    {
        return inner_->removeWhere(table, index, prefix);
    }
    // Reads too have several entrances: read, firstWith, seek and seekView each go straight to the
    // wrapped connection, so an override of one does not cover the others.
    std::optional<platform::data::Row> read(int table, std::int64_t id) override { return inner_->read(table, id); }
    std::optional<platform::data::Row> firstWith(int table, int column, const platform::data::StoredValue& value) override
    {
        return inner_->firstWith(table, column, value);
    }
    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        return inner_->seek(table, request, out);
    }
    bool seekView(int table, const platform::data::ViewSeekRequest& request,
                  std::vector<platform::data::ViewRow>& out) override
    {
        return inner_->seekView(table, request, out);
    }
    std::optional<std::int64_t> highest(int table, int index, int part,
                                        const std::vector<platform::data::StoredValue>& prefix) override
    {
        return inner_->highest(table, index, part, prefix);
    }
    std::optional<std::int64_t> count(int table) override { return inner_->count(table); }
    bool clear(int table) override { return inner_->clear(table); }
    // Reports the wrapped connection's error. A derived class that fails a call without forwarding
    // it must override this as well, or the caller reads an error that has nothing to do with the
    // faked failure.
    const platform::data::FileError& lastError() const override { return inner_->lastError(); }

protected:
    // Reaches the wrapped connection past any overrides; ownership stays with this object.
    platform::data::StoreConnection& inner() { return *inner_; }

private:
    std::unique_ptr<platform::data::StoreConnection> inner_;
};

// A forwarding store that knows the handle of one table (by its name, case ignored), for
// tests that change the calls on that table only.
class OneTableForwardingStore : public ForwardingStore {
public:
    OneTableForwardingStore(std::unique_ptr<platform::data::StoreConnection> inner, QString table)
        : ForwardingStore(std::move(inner)), table_(std::move(table))
    {
    }
    std::optional<platform::data::OpenedTable> openTable(const QString& folder,
                                                         const platform::data::TableSpec& spec) override
    {
        auto opened = ForwardingStore::openTable(folder, spec);
        // Only the table name is compared, not the folder. A failed open leaves the handle as it
        // was, and a later successful open of the same name replaces it.
        if (opened && spec.name.compare(table_, Qt::CaseInsensitive) == 0)
            handle_ = opened->handle;
        return opened;
    }

protected:
    // Until the table has been opened the handle is -1, so ordinary calls on other tables do not
    // match.
    bool isTheTable(int table) const { return table == handle_; }

private:
    QString table_;
    int handle_ = -1;
};

}  // namespace testsupport
