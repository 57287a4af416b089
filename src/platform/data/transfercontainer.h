#pragma once
// The container of a file that carries data between branches: an SQLite database of
// its own under the file's name, holding one data table (its columns and keys as the
// data file's definition has them) and a one-row table naming what it carries
// (identity, record id, number of rows and of the document's lines, format
// version, time written). It is never a
// table of a data folder's database.
//
// A container is written whole under a temporary name beside its final one (unique to
// this process), synced, and only then renamed into place (PreparedContainer::install),
// so a reader finds the old file or the new one, never half of one. A reader opens it
// read-only as an immutable file (it leaves nothing beside it) and refuses anything that is not such a container: not
// SQLite, a failing quick check, other tables or columns, triggers or views, a document row missing or doubled, or a
// row count that differs from what the document row says.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/data/fileerrors.h"
#include "platform/data/store.h"

namespace platform::data {

// The document row of a container.
struct ContainerDocument {
    QString identity;        // what the carried document is known by
    std::int64_t id = 0;     // its record id
    std::int64_t rows = 0;   // the rows of the data table
    std::int64_t lines = 0;  // the lines of the document (the same in each file of a pair)
    int formatVersion = 0;
    std::int64_t writtenMs = 0;  // when written, milliseconds since 1970 (UTC)
};

inline constexpr int kContainerFormatVersion = 1;
inline constexpr char kContainerDocumentTable[] = "zv_document";

// A container written under its temporary name, not yet in place. Removes the
// temporary file when it is dropped without install().
class PreparedContainer {
public:
    PreparedContainer() = default;
    PreparedContainer(QString temporary, QString target) : temporary_(std::move(temporary)), target_(std::move(target))
    {
    }
    ~PreparedContainer();
    PreparedContainer(PreparedContainer&& other) noexcept;
    PreparedContainer& operator=(PreparedContainer&& other) noexcept;
    PreparedContainer(const PreparedContainer&) = delete;
    PreparedContainer& operator=(const PreparedContainer&) = delete;

    const QString& temporary() const { return temporary_; }
    const QString& target() const { return target_; }
    // Renames the file into place and syncs its folder; false with `error` set.
    bool install(FileError* error);
    // Removes the temporary file.
    void discard();

private:
    QString temporary_;
    QString target_;
};

// Writes a container row by row, so that a table of any size passes through without
// being held whole: the rows added, then finish() makes the keys and the document row
// (its row count: the rows added) and hands the container, not yet in place. A writer
// that failed (ok() false, error() says why) or is dropped unfinished leaves no file.
class ContainerWriter {
public:
    ContainerWriter(const QString& target, const TableSpec& spec);
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    bool ok() const;
    const FileError& error() const;
    std::int64_t rows() const;
    // One row in the order of `spec`'s columns; false (the writer failed) when it cannot.
    bool add(const std::vector<StoredValue>& row);
    std::optional<PreparedContainer> finish(ContainerDocument document, FileError* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes `rows` (each in the order of `spec`'s columns) and `document` (its row count
// set from `rows`) into a new container for `target`, under a temporary name beside
// it. Nothing with `error` set (and no file left) when it fails.
std::optional<PreparedContainer> prepareContainer(const QString& target, const TableSpec& spec,
                                                  const std::vector<std::vector<StoredValue>>& rows,
                                                  ContainerDocument document, FileError* error);

// A text of the data table whose bytes are not UTF-8: its row (index into `rows`) and
// column.
struct ContainerCell {
    std::size_t row = 0;
    int column = 0;
};

struct ContainerContents {
    ContainerDocument document;
    std::vector<std::vector<StoredValue>> rows;  // in the order of `spec`'s columns, by row id
    // The texts that are not UTF-8 (no writer of ours makes one), held in `rows` with
    // U+FFFD for the bad bytes, so that a reader can name the field it refuses; it
    // never takes such a text as the file's value.
    std::vector<ContainerCell> notUtf8;
};

// Reads the container at `path` whose data table `spec` describes; nothing with
// `error` set when the file is not such a container (its document row's identity not
// UTF-8 among them). Texts are decoded strictly: see ContainerContents::notUtf8.
std::optional<ContainerContents> readContainer(const QString& path, const TableSpec& spec, FileError* error);

// For tests: called between the steps of writing a pair of containers, so that a
// test can end the process there.
void setContainerHook(void (*hook)(const char* step));
void reachContainerStep(const char* step);

}  // namespace platform::data
