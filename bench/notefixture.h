#pragma once
// What the benchmarks of the services that write delivery notes and invoices share: the
// program's start (application, scripted messages, dictionary); a scratch folder with the
// service's data folder beside the floor's own database; the fixture the service starts
// from, added through the data layer in one transaction (delivery notes of warehouse 1
// and kind 31, their lines, the invoice kind); the floor's database with its statements;
// the same notes in its plain tables; and its statements of the one-note transfer into
// an invoice (the note and its link read, the invoice numbered, header, link and lines
// written, the note marked).

#include <sqlite3.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "sqlitefloor.h"

namespace bench {

// The warehouse, the notes' kind, the invoices' kind and the notes' day.
constexpr int kUnit = 1;
constexpr int kKind = 31;
constexpr int kInvoiceKind = 51;
constexpr int kDate = 80000;

// The code of product n.
inline QString product(int n) { return QStringLiteral("38300%1").arg(n, 8, 10, QLatin1Char('0')); }

// A scratch folder, removed at the end, holding the service's data folder
// ("service/data", its files named as a first start names them) and the floor's folder.
class ScratchFolders {
public:
    explicit ScratchFolders(const platform::data::Dictionary& dictionary)
        : service(made(QStringLiteral("service/data"))), floor(made(QStringLiteral("floor"))),
          env(dictionary, [folder = service](const platform::data::FileDef& d) { return nameIn(folder, d); })
    {
    }
    QString path(const QString& name) const { return QDir(root_.path()).filePath(name); }

private:
    QTemporaryDir root_;

    QString made(const QString& name) const
    {
        const QString folder = path(name);
        QDir().mkpath(folder);
        return folder;
    }

public:
    const QString service, floor;
    platform::data::DataEnvironment env;
};

// A benchmark's fixture in the service's folder: the data files it fills, opened in a
// context of their own, and everything added in one transaction that commit() ends.
class NoteFixture {
public:
    NoteFixture(platform::data::DataEnvironment& env, std::initializer_list<const char16_t*> labels) : context_(env)
    {
        for (const char16_t* label : labels)
            require(file(label).open(), "open");
        transaction_.emplace(context_);
    }

    platform::data::FileAccess& file(const char16_t* label) { return *context_.file(label); }

    // Adds a record of file `label` filled by `fill`.
    template <typename Fill>
    void add(const char16_t* label, const char* what, Fill&& fill)
    {
        platform::data::FileAccess& f = file(label);
        f.record().clear();
        fill(f.record());
        require(f.add(), what);
    }

    // The invoice kind the notes are transferred into.
    void addInvoiceKind()
    {
        add(u"SFVRPROM", "kind", [](platform::data::Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
            r.setInteger(u"VRSTAPROMETA", kInvoiceKind);
            r.setText(u"OPISPROMETA", QStringLiteral("Račun"));
        });
    }
    // The warehouse with its name.
    void addWarehouse()
    {
        add(u"SFENOTE", "warehouse", [](platform::data::Record& r) {
            r.setInteger(u"ENOTA", kUnit);
            r.setText(u"NAZIV", QStringLiteral("Glavno skladišče"));
        });
    }
    // The header of note `number` of customer `partner` (the customer's status, when
    // given, "D").
    void addNote(int number, int date, int partner, bool withStatus = true)
    {
        add(u"DOKUMENT", "header", [&](platform::data::Record& r) {
            r.setInteger(u"ID", number);
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"ENOTA", kUnit);
            r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            r.setInteger(u"VRSTAPROMETA", kKind);
            r.setInteger(u"STEVILKADOKUMENTA", number);
            r.setInteger(u"DATUMDOKUMENTA", date);
            r.setInteger(u"PARTNER", partner);
            if (withStatus)
                r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        });
    }
    // Lines 1 to `lines` of note `note`, as insertNotes writes them in the floor.
    void addNoteLines(int note, int lines)
    {
        for (int p = 1; p <= lines; ++p)
            add(u"DOKPROME", "line", [&](platform::data::Record& l) {
                l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                l.setInteger(u"ENOTA", kUnit);
                l.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                l.setInteger(u"VRSTAPROMETA", kKind);
                l.setInteger(u"STEVILKADOKUMENTA", note);
                l.setInteger(u"POSTAVKADOKUMENTA", p);
                l.setText(u"EAN", product(p % 500));
                l.setText(u"NAZIV", QStringLiteral("IZDELEK ZA PRODAJO %1").arg(p));
                l.setDecimal(u"KOLICINA", platform::Decimal(p % 7 + 1));
                l.setDecimal(u"PRODAJNACENABREZDDV", platform::Decimal(15));
                l.setDecimal(u"PRODAJNACENAZDDV", platform::Decimal::parse("18.3").value_or(platform::Decimal()));
                l.setDecimal(u"STOPNJADDV", platform::Decimal(22));
                l.setInteger(u"SIFRADDV", 1);
                l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            });
    }

    void commit() { check(transaction_->commit(), "commit"); }

private:
    platform::data::DataContext context_;
    std::optional<platform::data::DataContext::Transaction> transaction_;
};

// --- the floor ------------------------------------------------------------------------------

// The floor's own database "floor.db" in a folder, written as the store writes (WAL,
// the store's sync level and busy wait), with plain tables of the named data files; open
// while it lives, the statements prepared through it finalized before it closes.
class FloorDatabase {
public:
    FloorDatabase(const QString& folder, const platform::data::Dictionary& dictionary,
                  std::initializer_list<const char16_t*> labels)
    {
        check(sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db_) == SQLITE_OK,
              "open database");
        sqlite3_busy_timeout(db_, platform::data::kBusyWaitMs);
        exec("PRAGMA journal_mode=WAL");
        exec((std::string("PRAGMA synchronous=") + platform::data::kSynchronous).c_str());
        createPlainTables(db_, dictionary, labels);
    }
    ~FloorDatabase()
    {
        for (sqlite3_stmt* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    FloorDatabase(const FloorDatabase&) = delete;
    FloorDatabase& operator=(const FloorDatabase&) = delete;

    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }
    sqlite3_stmt* prepare(const char* sql) { return statements_.emplace_back(bench::prepare(db_, sql)); }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The notes 1 to `notes` as NoteFixture adds them, of day dateOf(d) and customer
// partnerOf(d), each with `lines` lines; in one transaction.
inline void insertNotes(FloorDatabase& db, int notes, int lines, const std::function<int(int)>& dateOf,
                        const std::function<int(int)>& partnerOf)
{
    sqlite3_stmt* addNote = db.prepare("INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, "
                                       "VRSTAPROMETA, STEVILKADOKUMENTA, DATUMDOKUMENTA, PARTNER, STATUSPARTNERJA) "
                                       "VALUES (?1, 'V', 1, 'I', 31, ?1, ?2, ?3, 'D')");
    sqlite3_stmt* addLine = db.prepare("INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                       "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, "
                                       "PRODAJNACENABREZDDV, PRODAJNACENAZDDV, STOPNJADDV, SIFRADDV, "
                                       "BLAGOALISTORITEV) VALUES ('V', 1, 'I', 31, ?1, ?2, ?3, ?4, ?5, "
                                       "15000000, 18300000, 2200, 1, 'B')");
    db.exec("BEGIN");
    for (int d = 1; d <= notes; ++d) {
        sqlite3_bind_int(addNote, 1, d);
        sqlite3_bind_int(addNote, 2, dateOf(d));
        sqlite3_bind_int(addNote, 3, partnerOf(d));
        check(sqlite3_step(addNote) == SQLITE_DONE, "note");
        sqlite3_reset(addNote);
        for (int p = 1; p <= lines; ++p) {
            const QByteArray code = product(p % 500).toUtf8();
            const QByteArray name = QStringLiteral("IZDELEK ZA PRODAJO %1").arg(p).toUtf8();
            sqlite3_bind_int(addLine, 1, d);
            sqlite3_bind_int(addLine, 2, p);
            sqlite3_bind_text(addLine, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addLine, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(addLine, 5, sqlite3_int64{p % 7 + 1} * 1000);
            check(sqlite3_step(addLine) == SQLITE_DONE, "note line");
            sqlite3_reset(addLine);
        }
    }
    db.exec("COMMIT");
}

// The floor of the one-note transfer, its statements prepared before the clock starts
// (as the service's are by then), each step one read or write of the service.
class TransferFloor {
public:
    // What the transfer reads of a note.
    struct Note {
        sqlite3_int64 row = 0;
        int referent = 0, date = 0, partner = 0;
        std::string status;
    };

    explicit TransferFloor(FloorDatabase& db) : db_(db) {}

    // Note `d`, not transferred yet and without an invoice link.
    Note read(int d)
    {
        sqlite3_bind_int(readNote_, 1, d);
        check(sqlite3_step(readNote_) == SQLITE_ROW, "read note");
        Note n;
        n.row = sqlite3_column_int64(readNote_, 0);
        check(sqlite3_column_int(readNote_, 1) == 0, "not transferred");
        n.referent = sqlite3_column_int(readNote_, 4);
        n.date = sqlite3_column_int(readNote_, 5);
        n.partner = sqlite3_column_int(readNote_, 3);
        n.status = reinterpret_cast<const char*>(sqlite3_column_text(readNote_, 6));
        sqlite3_reset(readNote_);
        sqlite3_bind_int(readLink_, 1, d);
        check(sqlite3_step(readLink_) == SQLITE_DONE, "no link");
        sqlite3_reset(readLink_);
        return n;
    }
    // A new invoice for note `d` under the next number; its number.
    int addInvoice(const Note& n, int d)
    {
        check(sqlite3_step(nextNumber_) == SQLITE_ROW, "number");
        const int number = sqlite3_column_int(nextNumber_, 0);
        sqlite3_reset(nextNumber_);
        sqlite3_bind_int(addHeader_, 1, number);
        sqlite3_bind_int(addHeader_, 2, n.referent);
        sqlite3_bind_int(addHeader_, 3, d);
        sqlite3_bind_int(addHeader_, 4, n.partner);
        sqlite3_bind_text(addHeader_, 5, n.status.c_str(), int(n.status.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(addHeader_) == SQLITE_DONE, "header");
        sqlite3_reset(addHeader_);
        return number;
    }
    // Note `d` into invoice `number`: the link, its `lines` lines, the note's marks.
    void transfer(const Note& n, int d, int number, int lines)
    {
        sqlite3_bind_int(addLink_, 1, number);
        sqlite3_bind_int(addLink_, 2, d);
        sqlite3_bind_int(addLink_, 3, n.date);
        check(sqlite3_step(addLink_) == SQLITE_DONE, "link");
        sqlite3_reset(addLink_);
        check(copyNoteLines(readLines_, nextLine_, addLine_, d, number, n.date) == lines, "lines");
        sqlite3_bind_int64(markNote_, 1, n.row);
        check(sqlite3_step(markNote_) == SQLITE_DONE, "mark");
        sqlite3_reset(markNote_);
    }

private:
    FloorDatabase& db_;
    sqlite3_stmt* readNote_ = db_.prepare("SELECT rowid, PRENOSNARACUN, STATUS, PARTNER, REFERENT, DATUMDOKUMENTA, "
                                          "STATUSPARTNERJA FROM dokument WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
                                          "OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* readLink_ = db_.prepare("SELECT RACSTEVILKADOKUMENTA FROM racdob WHERE VRSTAPRODAJE = 'V' AND "
                                          "ENOTA = 1 AND OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND "
                                          "STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* readLines_ = db_.prepare("SELECT POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, NABAVNACENA, "
                                           "NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, "
                                           "STOPNJADDV, ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, CENAMPTUJA, "
                                           "BLAGOALISTORITEV FROM dokprome WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
                                           "OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1 "
                                           "ORDER BY POSTAVKADOKUMENTA");
    sqlite3_stmt* nextNumber_ = db_.prepare("SELECT coalesce(max(STEVILKADOKUMENTA), 0) + 1 FROM racuni WHERE "
                                            "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'F' AND VRSTAPROMETA = 51");
    sqlite3_stmt* addHeader_ = db_.prepare("INSERT INTO racuni (VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                           "STEVILKADOKUMENTA, ENOTA, DATUMDOKUMENTA, REFERENT, "
                                           "OZNAKAPOVEZAVEDOKUMENTA, STEVILKAPOVEZAVEDOKUMENTA, DATUMSTORITVE, "
                                           "PARTNER, STATUSPARTNERJA, DATUMVALUTE, NACINPLACILA) VALUES "
                                           "('V', 'F', 51, ?1, 1, 80005, ?2, 'I', ?3, 80000, ?4, ?5, 80035, 'B')");
    sqlite3_stmt* addLink_ = db_.prepare("INSERT INTO racdob (VRSTAPRODAJE, RACOZNAKADOKUMENTA, RACVRSTAPROMETA, "
                                         "RACSTEVILKADOKUMENTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
                                         "ENOTA, DATUMDOKUMENTA) VALUES ('V', 'F', 51, ?1, 'I', 31, ?2, 1, ?3)");
    sqlite3_stmt* nextLine_ = db_.prepare("SELECT coalesce(max(POSTAVKADOKUMENTA), 0) + 1 FROM racprome WHERE "
                                          "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'F' AND VRSTAPROMETA = 51 AND "
                                          "STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* addLine_ = db_.prepare("INSERT INTO racprome (VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                         "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, ENOTA, EAN, NAZIV, KOLICINA, NAZIVEM, "
                                         "NABAVNACENA, NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, "
                                         "SIFRADDV, STOPNJADDV, ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, "
                                         "CENAMPTUJA, BLAGOALISTORITEV, VHODOZNAKADOKUMENTA, VHODVRSTAPROMETA, "
                                         "VHODSTEVILKADOKUMENTA, VHODENOTA, VHODPOSTAVKADOKUMENTA, DATUMDOKUMENTA) "
                                         "VALUES ('V', 'F', 51, ?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                                         "?13, ?14, ?15, ?16, ?17, 'I', 31, ?18, 1, ?19, ?20)");
    sqlite3_stmt* markNote_ = db_.prepare("UPDATE dokument SET PRENOSNARACUN = 1, NACINDODELJEVANJASTEVILK = 'C', "
                                          "OZNAKAPOSLOVNIPROSTOR = 'TRG1', OZNAKANAPRAVE = 'BLAG1' WHERE rowid = ?1");
};

// The main of a writing benchmark: the application made and its messages scripted, then
// `body` with the program's dictionary and the messages.
template <typename Body>
int writingMain(int argc, char** argv, Body&& body)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const platform::data::Dictionary dictionary(dictionary::files());
    body(dictionary, messages);
    return 0;
}

}  // namespace bench
