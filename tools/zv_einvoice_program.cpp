// Stand-in for the outside e-invoice XML program in tests:
//
//   zv_einvoice_program
//
// Started in the folder of the e-invoice working data, it reads the tables eRACUNI,
// eRACUNIP and eRACPRIL of the working database there ("zadaver.sqlite", or the file
// named by "database=" in its settings) with the SQLite C API, and writes for every
// e-invoice (in identity order) one XML file under the folder and name of its
// attachment record 1, then an envelope "eOvojnica.XML" beside the first one that lists
// them all. Every file is written under a temporary name and renamed when complete.
//
// It appends to "zv_einvoice_program.log" in its working folder what it got and read:
//   start            argc=N, then arg=... for every argument, cwd=<working folder>
//   each e-invoice   identity=N
//   the end          exit=N [reason]
//
// It refuses (exit code 3, nothing written) when an attachment it is to send (record 2
// and up) is not on disk, or when an amount text does not read back as a number with
// two decimals (blank allowed where a field may be blank); exit code 4 when the
// working data cannot be read.
//
// Its settings file "zv_einvoice_program.conf" in the working folder, lines "key=value":
//   mode=ok       the above (the default)
//   mode=fail     nothing written, exit code "code" (default 5)
//   mode=crash    aborts                    mode=hang     sleeps ten minutes
//   mode=nothing  writes nothing, exit code 0

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

using Row = std::map<QString, QString>;  // column name in capitals -> text

QString logFile() { return QDir::current().filePath(QStringLiteral("zv_einvoice_program.log")); }

void log(const QString& line)
{
    QFile f(logFile());
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    f.write(line.toUtf8());
    f.write("\n");
}

int finish(int code, const QString& reason = {})
{
    log(QStringLiteral("exit=%1%2").arg(code).arg(reason.isEmpty() ? QString() : u' ' + reason));
    return code;
}

std::map<QString, QString> settings()
{
    std::map<QString, QString> out;
    QFile f(QDir::current().filePath(QStringLiteral("zv_einvoice_program.conf")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return out;
}

bool readTable(sqlite3* db, const char* table, const char* order, std::vector<Row>& rows)
{
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY " + order;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row[QString::fromUtf8(sqlite3_column_name(stmt, i)).toUpper()] = text ? QString::fromUtf8(text) : QString();
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

QString field(const Row& row, const char* name)
{
    const auto it = row.find(QString::fromLatin1(name));
    return it == row.end() ? QString() : it->second;
}

// An amount text as a picture renders it: blanks around, an optional sign, digits with
// grouping commas or blanks, a point and two decimals. Blank only where `mayBeBlank`.
bool readsBack(const QString& text, bool mayBeBlank)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return mayBeBlank;
    static const QRegularExpression amount(QStringLiteral(R"(^-?\d{1,3}(([, ]?\d{3})*)\.\d{2}-?$)"));
    return amount.match(t).hasMatch();
}

const char* const kHeaderAmounts[] = {"ZNESEKRACUNA1", "ZNESEKRACUNA2", "ZNESEKRACUNA3", "ZNESEKRACUNA4",
                                      "ZNESEKRACUNA5", "ZNESEKRACUNASKUPAJ"};
const char* const kHeaderOptional[] = {"ZNESEKRACUNA6",         "ZNESEKRACUNA7",         "ZNESEKDAVKAOSNOVA20",
                                       "ZNESEKDAVKAZNESEK20",   "ZNESEKDAVKAOSNOVA8_5",  "ZNESEKDAVKAZNESEK8_5",
                                       "ZNESEKDAVKAOSNOVA0"};
const char* const kLineAmounts[] = {"KOLICINA", "ZNESEKPOSTAVKE", "ZNESEKPOSTAVKEVSE", "CENA", "ZNESEK", "ZNESEK1"};

void writeFields(QXmlStreamWriter& xml, const Row& row)
{
    for (const auto& [name, value] : row) {
        const QString v = value.trimmed();
        if (v.isEmpty() || name.startsWith(QStringLiteral("ZV_")))
            continue;
        xml.writeTextElement(name, v);
    }
}

bool save(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    log(QStringLiteral("argc=%1").arg(argc - 1));
    for (int i = 1; i < argc; ++i)
        log(QStringLiteral("arg=") + QString::fromLocal8Bit(argv[i]));
    log(QStringLiteral("cwd=") + QDir::currentPath());

    const auto conf = settings();
    const QString mode = conf.count(QStringLiteral("mode")) ? conf.at(QStringLiteral("mode")) : QStringLiteral("ok");
    if (mode == u"fail")
        return finish(conf.count(QStringLiteral("code")) ? conf.at(QStringLiteral("code")).toInt() : 5, mode);
    if (mode == u"crash") {
        log(QStringLiteral("exit=crash"));
        std::abort();
    }
    if (mode == u"hang") {
        std::this_thread::sleep_for(std::chrono::minutes(10));
        return finish(0, mode);
    }
    if (mode == u"nothing")
        return finish(0, mode);

    const QString database = conf.count(QStringLiteral("database")) ? conf.at(QStringLiteral("database"))
                                                                    : QStringLiteral("zadaver.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(QDir::current().absoluteFilePath(database)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return finish(4, QStringLiteral("no working data"));
    }
    std::vector<Row> headers, lines, attachments;
    const bool read = readTable(db, "eRACUNI", "IDENTRACUN", headers) &&
                      readTable(db, "eRACUNIP", "IDENTRACUN, ZAPSTEVPOST", lines) &&
                      readTable(db, "eRACPRIL", "IDENTRACUN, ZAPSTEV", attachments);
    sqlite3_close(db);
    if (!read)
        return finish(4, QStringLiteral("working data not readable"));

    // Everything is checked before anything is written.
    struct Invoice {
        const Row* header;
        std::vector<const Row*> lines, attachments;
        QString xmlFile;
    };
    std::vector<Invoice> invoices;
    for (const Row& h : headers) {
        Invoice inv{&h, {}, {}, {}};
        const QString identity = field(h, "IDENTRACUN");
        log(QStringLiteral("identity=") + identity);
        for (const Row& l : lines)
            if (field(l, "IDENTRACUN") == identity)
                inv.lines.push_back(&l);
        for (const Row& a : attachments)
            if (field(a, "IDENTRACUN") == identity)
                inv.attachments.push_back(&a);
        for (const char* name : kHeaderAmounts)
            if (!readsBack(field(h, name), false))
                return finish(3, QStringLiteral("amount %1 of %2: '%3'").arg(QString::fromLatin1(name), identity,
                                                                            field(h, name)));
        for (const char* name : kHeaderOptional)
            if (!readsBack(field(h, name), true))
                return finish(3, QStringLiteral("amount %1 of %2: '%3'").arg(QString::fromLatin1(name), identity,
                                                                            field(h, name)));
        for (const Row* l : inv.lines)
            for (const char* name : kLineAmounts)
                if (!readsBack(field(*l, name), false))
                    return finish(3, QStringLiteral("amount %1 of line %2/%3: '%4'")
                                         .arg(QString::fromLatin1(name), identity, field(*l, "ZAPSTEVPOST"),
                                              field(*l, name)));
        for (const Row* a : inv.attachments) {
            const QString path = field(*a, "POTDOPRILOGE").trimmed() + field(*a, "IMEPRILOGE").trimmed();
            if (field(*a, "ZAPSTEV").toInt() == 1)
                inv.xmlFile = path;
            else if (!QFileInfo(path).isFile())
                return finish(3, QStringLiteral("attachment missing: ") + path);
        }
        if (inv.xmlFile.isEmpty())
            return finish(3, QStringLiteral("no record 1 for ") + identity);
        invoices.push_back(std::move(inv));
    }

    for (const Invoice& inv : invoices) {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("eRacun"));
        xml.writeAttribute(QStringLiteral("identiteta"), field(*inv.header, "IDENTRACUN"));
        xml.writeStartElement(QStringLiteral("Glava"));
        writeFields(xml, *inv.header);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Postavke"));
        for (const Row* l : inv.lines) {
            xml.writeStartElement(QStringLiteral("Postavka"));
            writeFields(xml, *l);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Priloge"));
        for (const Row* a : inv.attachments) {
            xml.writeStartElement(QStringLiteral("Priloga"));
            writeFields(xml, *a);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        if (!save(inv.xmlFile, bytes))
            return finish(6, QStringLiteral("cannot write ") + inv.xmlFile);
    }
    if (!invoices.empty()) {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("Ovojnica"));
        for (const Invoice& inv : invoices) {
            xml.writeStartElement(QStringLiteral("Dokument"));
            xml.writeTextElement(QStringLiteral("Datoteka"), QFileInfo(inv.xmlFile).fileName());
            xml.writeTextElement(QStringLiteral("Stevilka"), field(*inv.header, "STEVILKARACUNA").trimmed());
            xml.writeTextElement(QStringLiteral("Znesek"), field(*inv.header, "ZNESEKRACUNASKUPAJ").trimmed());
            xml.writeTextElement(QStringLiteral("Prejemnik"), field(*inv.header, "NAZIVPARTNERJA1IV").trimmed());
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        const QString envelope = QFileInfo(invoices.front().xmlFile).absoluteDir().filePath(QStringLiteral("eOvojnica.XML"));
        if (!save(envelope, bytes))
            return finish(6, QStringLiteral("cannot write ") + envelope);
    }
    return finish(0);
}
