/*
 * Builds a seeded invoice database for print tests and swaps the preview and printer outputs for
 * functions that keep what they are given. The constructor fills the global settings, writes the
 * firm, bank, partner and invoice records, and installs the recorders last; the destructor puts
 * the earlier outputs back. A test takes a job from job(), starts it through run(), which waits
 * for the completion callback, and then searches the recorded page models with the static helpers.
 * Expected amounts and stored fields are read back from the database, so the printed values are
 * checked against the seeded lines.
 */
#pragma once
// The fixture of the invoice prints: a firm with a logo and two bank accounts, names
// with Č Š Ž; invoice A (57 of kind 51, warehouse 2) of two pages with lines at 9,5 %
// then 22 %, a discount, an exempt and a reverse-charge line, a prepayment and twelve
// delivery notes; B (58), fiscally confirmed with its fiscal picture; C (59),
// unconfirmed; and invoice 57 of kind 52 with notes of its own. The preview and the
// printer are replaced by recorders.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include <QImage>
#include <QDir>

#include "invoiceprint/printoptions.h"
#include "invoiceprint/printrun.h"
#include "invoices/amounts.h"
#include "platform/core/picture.h"
#include "platform/report/reportfixture.h"
#include "support/documenttest.h"

namespace printtest {

using platform::Decimal;
using platform::data::Value;
using namespace invoiceprint;

using testsupport::d;
// The trim drops the padding of the fixed-width picture, so the result can be compared directly
// with the trimmed texts of allTexts().
inline QString money(const Decimal& v) { return platform::Picture::parse(u"@N-15.`2").format(v).trimmed(); }

inline const platform::DayNumber kDay = platform::dayFromCivil(2024, 3, 5);
// Lies 15 days after kDay and 7 days after the due date of kDay + 8, so a print date written to an
// invoice cannot be confused with one of its document dates.
inline const platform::DayNumber kToday = platform::dayFromCivil(2024, 3, 20);

// The default kind 51 is that of A, B and C; number 57 also exists under kind 52, so the kind has
// to be passed to reach that one. The explicit cast is there because brace initialisation refuses
// to narrow an int to 16 bits.
inline invoices::InvoiceId invoiceId(int number, int kind = 51)
{
    return {QStringLiteral("V"), QStringLiteral("F"), std::uint16_t(kind), number};
}

// GoogleTest makes a new object for each test, so the seeding in the constructor runs before every
// test body and the recorded vectors start empty. The recorders capture this object, which is why
// they must not stay installed after it is gone.
class PrintTest : public testsupport::DocumentWindowTest {
protected:
    PrintTest()
    {
        // The globals live outside this object and its destructor does not restore them. A test
        // that changes one of these fields relies on the next constructor setting it again.
        shell::Globals& g = shell::globals();
        g.SifraFirme = 1;
        g.RacunFirme = 1;
        g.NAZIVFIRME = "Veletrgovina Čuk";
        g.NazivFirme2 = "d.o.o.";
        g.NASLOVFIRME = "Šmartinska 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        g.TelefonFirme1 = "01 123 45 67";
        g.TelefaksFirme = "01 123 45 68";
        g.EmailFirme = "info@cuk.si";
        g.SpletFirme = "www.cuk.si";
        g.DAVCNASTEVILKA = 12345678;
        g.ZavezanecFirme = "D";
        g.PODPISNIK = "Žan Čuk";
        g.TITULAPODPISNIKA = "Direktor";
        g.VRSTAIZPISARACUNA = "S";
        g.SKLICSISTEM = "RK";
        g.IZPISSKLADISCA = 1;
        g.VSITRRNARACUNU = 0;
        g.SIFRAOPOMBENARACUNIH = 0;
        g.PREDOGLEDRACUNA = 1;
        g.PDFDEFAULTIZPIS = 0;
        g.PDFTISKALNIK = "";
        g.IMENIKPDFIZPISOV = "";
        g.Stevilcenje = "C";
        g.Prostor = "TRG1";
        g.Naprava = "BLAG1";
        g.DANES = kToday;
        // Done here and again in the destructor, so that options left by one test do not reach the
        // next.
        resetPrintOptions();

        // The logo has to exist as a file because the firm record holds only its path; hasImage()
        // can look for that same path in the pages.
        logo_ = folder_.file(QStringLiteral("logo.png"));
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        logo.save(logo_);

        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")},
                        {u"PRAVNAOBLIKA", QStringLiteral("D.O.O.")}, {u"STEVILKASRG", QStringLiteral("1/2345")},
                        {u"OSNOVNIKAPITAL", d("7500")}, {u"LOGOTIP1", logo_}});
        // Both accounts belong to firm 1 and name their banks by SIFRABANKE 1 and 2, which are
        // added just below.
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                         {u"STEVILKARACUNA", QStringLiteral("0201 0001 2345 678")}, {u"SIFRABANKE", std::int64_t{1}}});
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{2}},
                         {u"STEVILKARACUNA", QStringLiteral("0510 0801 1111 222")}, {u"SIFRABANKE", std::int64_t{2}}});
        add(u"SFBANKE", {{u"SIFRABANKE", std::int64_t{1}}, {u"POSLOVNABANKANAZIV", QStringLiteral("Banka Ena")},
                         {u"TELEFON", QStringLiteral("LJBASI2X")}});
        add(u"SFBANKE", {{u"SIFRABANKE", std::int64_t{2}}, {u"POSLOVNABANKANAZIV", QStringLiteral("Banka Dva")},
                         {u"TELEFON", QStringLiteral("ABANSI2X")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Skladišče Žalec")},
                         {u"KRAJENOTE", QStringLiteral("Žalec")}});
        // Uses the same V and F as invoiceId(), once for each of the two kinds under which
        // invoices are seeded.
        for (int kind : {51, 52})
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                              {u"VRSTAPROMETA", std::int64_t{kind}}, {u"NAZIVDOKUMENTA", QStringLiteral("RAČUN")}});
        // Code 1234 is the partner that invoice() puts on every header; the postal code 3000 with
        // country SI leads to the SFPTT record that holds the town.
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{1234}}, {u"NAZIV", QStringLiteral("Čevljarstvo Šuštar Žiga")},
                         {u"NASLOV", QStringLiteral("Cesta 5")}, {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QStringLiteral("3000")}, {u"DDV", QStringLiteral("D")},
                         {u"DRZAVAOZNAKA", QStringLiteral("SI")}, {u"DAVCNASTEVILKA", QStringLiteral("87654321")}});
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("3000")},
                       {u"NAZIVPOSTE", QStringLiteral("Celje")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{3}}, {u"IME", QStringLiteral("Špela Žnidar")}});

        // A: two pages, 9,5 % first, then 22 %, a discount, an exempt and a reverse-charge line.
        invoice(57, 51, "B", "", "", "100");
        int position = 0;
        for (int i = 0; i < 30; ++i)
            line(57, 51, ++position, "2", "10.5", "0", "9.5");
        line(57, 51, ++position, "1", "100", "10", "22");
        line(57, 51, ++position, "3", "7.25", "0", "22");
        line(57, 51, ++position, "1", "50", "0", "0");          // exempt
        // The rate is 0 here as on the exempt line above; only the reverse rate of 22 tells the
        // two apart.
        line(57, 51, ++position, "4", "25", "0", "0", "22");    // reverse charge
        line(57, 51, ++position, "1", "0.99", "0", "22");
        // Gives the notes the numbers 101 to 112.
        for (int note = 1; note <= 12; ++note)
            link(57, 51, 100 + note);
        // B: confirmed, with its picture; C: not confirmed.
        invoice(58, 51, "G", "ZOI0123456789abcdef", "a1b2c3d4-e5f6-4711-8899-aabbccddeeff", "0");
        line(58, 51, 1, "2", "12.345", "0", "22");
        line(58, 51, 2, "1", "3.3333", "0", "9.5");
        // The path comes from the same function as the rest of the program can use, and its
        // directory is created first because QImage::save does not make missing directories.
        picture_ = invoices::fiscalPictureFile(folder_.path(), invoiceId(58));
        QDir().mkpath(QFileInfo(picture_).absolutePath());
        QImage qr(40, 40, QImage::Format_RGB32);
        qr.fill(Qt::black);
        qr.save(picture_, "JPG");
        invoice(59, 51, "B", "", "", "0");
        line(59, 51, 1, "1", "20", "0", "22");
        // The same number under kind 52, with notes of its own.
        invoice(57, 52, "B", "", "", "0");
        line(57, 52, 1, "1", "10", "0", "22");
        // Notes 900 and 901 lie far from 101 to 112, so a lookup by invoice number without the
        // kind would show up as foreign notes on either invoice 57.
        link(57, 52, 900);
        link(57, 52, 901);

        // Installing returns the outputs that were active before; they are kept for the
        // destructor.
        previousOutputs_ = setPrintOutputs(recordingOutputs());
    }
    ~PrintTest() override
    {
        // Without this the recorders would be called with a dangling this by the next print. It
        // also covers a derived fixture that installed outputs of its own, since its destructor
        // runs before this one and the value kept here predates both.
        setPrintOutputs(previousOutputs_);
        resetPrintOptions();
    }

    // Adds a record as it stands, through the fixture's own context (its files kept open).
    void add(const char16_t* label, const testsupport::Fields& values)
    {
        // The ASSERT macros leave only this function: a failed add marks the test as failed, but
        // the constructor carries on with its next record.
        platform::data::FileAccess& f = *seed_.file(QStringView(label));
        if (!f.isOpen()) {
            ASSERT_EQ(f.open(), platform::data::Status::Ok);
        }
        // The record buffer is reused between calls, so without the clear a field not named in
        // `values` would keep the content of the record added before.
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QStringView(name), v)) << QString::fromUtf16(name).toStdString();
        ASSERT_EQ(f.add(), platform::data::Status::Ok);
    }

    // Writes the header alone; lines and note links must be added with the same number and kind.
    // Empty `zoi` and `eor` stand for an invoice that is not fiscally confirmed, and `prepayment`
    // is decimal text, "0" for none.
    void invoice(int number, int kind, const char* payment, const char* zoi, const char* eor, const char* prepayment)
    {
        add(u"RACUNI", fieldsOf(testsupport::InvoiceHeader{.kind = kind,
                                                           .number = number,
                                                           .unit = 2,
                                                           .date = kDay,
                                                           .service = kDay,
                                                           .due = kDay + 8,
                                                           .partner = 1234,
                                                           .representative = 3,
                                                           .payment = payment,
                                                           .zoi = zoi,
                                                           .eor = eor,
                                                           .prepayment = prepayment}));
    }

    // The article code and name are derived from the position, so each line of an invoice can be
    // recognised on the page: position 7 gives "383007" and "Žebljički Š-7". The source fields
    // point back to the same invoice and line. Leaving `reverseRate` out makes an ordinary line,
    // or an exempt one if `rate` is "0".
    void line(int number, int kind, int position, const char* quantity, const char* price, const char* discount,
              const char* rate, const char* reverseRate = "0")
    {
        add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.kind = kind,
                                                           .number = number,
                                                           .position = position,
                                                           .unit = 2,
                                                           .ean = QStringLiteral("38300%1").arg(position),
                                                           .name = QStringLiteral("Žebljički Š-%1").arg(position),
                                                           .measure = QStringLiteral("kos"),
                                                           .quantity = quantity,
                                                           .price = price,
                                                           .discount = discount,
                                                           .rate = rate,
                                                           .reverseRate = reverseRate,
                                                           .goodsOrService = QStringLiteral("B"),
                                                           .source = {"F", kind, number, position, 2}}));
    }

    // Note unit and date equal those of the header, so links of one invoice differ only in the
    // note number.
    void link(int number, int kind, int note)
    {
        add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{.invoiceKind = kind,
                                                             .invoiceNumber = number,
                                                             .noteNumber = note,
                                                             .noteUnit = 2,
                                                             .noteDate = kDay}));
    }

    // The amounts of an invoice by the document-amount routine, read from its lines.
    invoices::DocumentAmounts amountsOf(const invoices::InvoiceId& id)
    {
        // A context of its own keeps this read from disturbing the record buffer and position of
        // seed_.
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& lines = *reader.file(u"RACPROME");
        EXPECT_EQ(lines.open(), platform::data::Status::Ok);
        lines.record().clear();
        id.setInto(lines.record());
        // The range is held to the first four key parts, which are the four parts of the invoice
        // id just set into the record; the line position stays free, so next() walks all lines of
        // this one invoice.
        EXPECT_EQ(lines.setRange(u"RACPROME:STEVILKAKLJUC", 4), platform::data::Status::Ok);
        std::vector<invoices::AmountLine> out;
        while (lines.next() == platform::data::Status::Ok)
            out.push_back(invoices::AmountLine::fromRecord(lines.record()));
        return invoices::documentAmounts(out);
    }

    // A field of the stored invoice.
    QString storedField(const invoices::InvoiceId& id, const char* field)
    {
        // The field name goes into the statement as it is, so it must be a real column name. The
        // kind is part of the condition because number 57 occurs twice; an invoice that does not
        // exist gives an empty string.
        const QStringList rows = sqlRows(QStringLiteral("SELECT %1 FROM racuni WHERE vrstaprometa = %2 AND "
                                                        "stevilkadokumenta = %3")
                                             .arg(QString::fromUtf8(field))
                                             .arg(id.vrstaPrometa)
                                             .arg(id.stevilkaDokumenta));
        return rows.isEmpty() ? QString() : rows.front();
    }

    // The settings are read from the globals at this moment, so a test has to change the globals
    // before it calls job(). The folder is the one under which the fiscal picture was stored.
    InvoicePrintJob job(int number, int kind = 51)
    {
        InvoicePrintJob j;
        j.invoice = invoiceId(number, kind);
        j.options.nacinPlacila = QStringLiteral("B");
        j.options.copies = 1;
        j.options.kateriTrr = 1;
        j.settings = PrintSettings::fromGlobals(folder_.path());
        return j;
    }

    // Starts a run and waits for its end.
    PrintResult run(const std::function<void(PrintDone)>& start)
    {
        // The callback writes to these two locals, and sets `finished` after `result` so the wait
        // ends with the outcome in place. If the wait runs out, the test is marked as failed and a
        // default result is returned.
        bool finished = false;
        PrintResult result;
        start([&](const PrintResult& r) {
            result = r;
            finished = true;
        });
        EXPECT_TRUE(reporttest::waitFor([&] { return finished; }));
        return result;
    }

    // Whether a message shown so far holds `text`.
    bool hasMessage(QStringView text) const
    {
        for (const auto& m : messages_.shown())
            if (m.text.contains(text))
                return true;
        return false;
    }

    // The texts of every page, blanks trimmed.
    static QStringList allTexts(const platform::report::PageModel& pages)
    {
        QStringList out;
        for (const platform::report::PlacedText& t : pages.texts())
            out << t.text.trimmed();
        return out;
    }

    // The texts on the line of every text that reads `label`, one list per occurrence.
    static std::vector<QStringList> linesOf(const platform::report::PageModel& pages, const QString& label)
    {
        std::vector<QStringList> out;
        const std::vector<platform::report::PlacedText> all = pages.texts();
        for (const platform::report::PlacedText& t : all) {
            if (t.text.trimmed() != label)
                continue;
            QStringList line;
            for (const platform::report::PlacedText& other : all) {
                // Places are floating-point, hence the tolerance of 0.01. The page must match too,
                // as rows on different pages can have the same height; the label itself is part of
                // its own list.
                if (other.page == t.page && qAbs(other.place.top() - t.place.top()) < 0.01)
                    line << other.text.trimmed();
            }
            out.push_back(line);
        }
        return out;
    }

    // Compares the file path as stored in the page model, not the picture's content.
    static bool hasImage(const platform::report::PageModel& pages, const QString& file)
    {
        for (int n = 1; n <= pages.pageCount(); ++n)
            for (const auto& image : pages.page(n).images)
                if (image.file == file)
                    return true;
        return false;
    }

    // The preview recorder calls `closed` at once, as if the user had shut the window, so a run
    // waiting for that goes on without anyone present. The print recorder returns true, which
    // reports success, and leaves the error text untouched.
    PrintOutputs recordingOutputs()
    {
        PrintOutputs o;
        o.preview = [this](const platform::report::PageModel& pages, const platform::report::PreviewOptions& options,
                           QWidget*, std::function<void()> closed) {
            previewed_.push_back(pages);
            previewCopies_.push_back(options.copies);
            closed();
        };
        o.print = [this](const platform::report::PageModel& pages, const platform::report::PrintJob& job, QString*) {
            // One lock covers all three vectors, so the same index in printed_, printedCopies_ and
            // printedTexts_ belongs to the same job even when jobs arrive from different threads.
            std::lock_guard lock(printedMutex_);
            // Rebuilds the model on the same paper page by page; each page is added, filled and
            // finished before the next is begun.
            platform::report::PageModel kept(pages.paper());
            for (int n = 1; n <= pages.pageCount(); ++n) {
                kept.addPage() = pages.page(n);
                kept.finishPage();
            }
            printed_.push_back(kept);
            printedCopies_.push_back(job.copies);
            printedTexts_.push_back(allTexts(pages));
            return true;
        };
        return o;
    }

    // env_ belongs to the base class and is therefore ready before this member is built. Files
    // opened through the context stay open for the life of the fixture.
    platform::data::DataContext seed_{env_};
    PrintOutputs previousOutputs_;
    QString logo_;
    QString picture_;
    // Entry i here goes with entry i of previewCopies_.
    std::vector<platform::report::PageModel> previewed_;
    std::vector<int> previewCopies_;
    std::mutex printedMutex_;
    std::vector<platform::report::PageModel> printed_;
    std::vector<int> printedCopies_;
    std::vector<QStringList> printedTexts_;
};

}  // namespace printtest
