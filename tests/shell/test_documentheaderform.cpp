// The header forms' shared parts: a header's new date carried to its lines (every line
// or none, the failing line named in each family's way) and the call of a header form
// (a refused delete, a header no longer there, a family's refusal and its delete).

#include "shell/documentheaderform.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/windowtest.h"

namespace test_documentheaderform {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::ui::Request;
using platform::ui::Response;

// Checks two parts shared by the header forms. For the first, lines are stored in DOKPROME, a
// trigger makes one of them fail, and SQL reads back whether the new date reached every line or
// none. For the second, a delete request is run with stub functions that note whether they were
// called, which shows how far the call got: refusal, reading the header, admission, removal. In
// both, a failure must leave no trace, neither a half-changed document nor an open header file.
constexpr platform::DayNumber kDate = 80000;

// Fills the fields that pick out one document. They have to agree with what line() stores, or
// carrying the date would miss the lines; documents 1 and 2 differ only in the number.
void setDocument(Record& r, std::int64_t number)
{
    r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    r.setInteger(u"ENOTA", 1);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
    r.setInteger(u"VRSTAPROMETA", 20);
    r.setInteger(u"STEVILKADOKUMENTA", number);
}

class HeaderFormKitTest : public testsupport::WindowTest {
protected:
    void line(std::int64_t document, std::int64_t position, const char* ean, const char* name)
    {
        add(u"DOKPROME",
            testsupport::fieldsOf(testsupport::NoteLine{
                .mark = QStringLiteral("L"),
                .kind = 20,
                .number = int(document),
                .position = int(position),
                .ean = QString::fromUtf8(ean),
                .name = QString::fromUtf8(name),
                .more = {{u"BLAGOALISTORITEV", QStringLiteral("B")}, {u"DATUMDOKUMENTA", std::int64_t{kDate}}}}));
    }

    // Reads by SQL, past the record buffer, so it shows what the database holds. The order by
    // position makes the list index follow the line.
    QStringList dates(std::int64_t document) const
    {
        return sqlRows(QStringLiteral("SELECT datumdokumenta FROM dokprome WHERE stevilkadokumenta = %1 "
                                      "ORDER BY postavkadokumenta")
                           .arg(document));
    }

    // Carries `date` to the lines of document 1 in a transaction of its own, committed
    // when every line took it; the buffer holds "held" before.
    std::optional<shell::LineDateFailure> carry(platform::DayNumber date, shell::LineDateWay way, QString* buffer)
    {
        DataContext& data = context_.data();
        FileAccess& lines = *data.file(u"DOKPROME");
        EXPECT_EQ(lines.open(), Status::Ok);
        // "held" marks the buffer, so that the test can tell whether carrying the date put the old
        // contents back or left a line's record there.
        lines.record().clear();
        lines.record().setText(u"NAZIV", QStringLiteral("held"));
        // Held by pointer so that the transaction can be ended by reset() while the file is still
        // open and its buffer can be read.
        auto tx = std::make_unique<DataContext::Transaction>(data);
        const auto failure = shell::carryDateToLines(
            lines, [](Record& r) { setDocument(r, 1); }, date, way);
        // Carrying the date does not commit. The caller does so only without a failure, and that
        // is what makes the change all or nothing.
        if (!failure) {
            EXPECT_TRUE(tx->commit());
        }
        tx.reset();  // rolled back unless committed
        *buffer = lines.record().text(u"NAZIV");
        (void)lines.close();
        return failure;
    }
};

TEST_F(HeaderFormKitTest, TheDateGoesToEveryLineOrNoneNamingTheLineInTheFamilysWay)
{
    line(1, 1, "A", "Vijak");
    // The spaces around both values let the cases below tell trimming at both ends from trimming
    // at the right end only.
    line(1, 2, " 38312 ", " Matica  ");
    line(1, 3, "C", "Podložka");
    // A second document with the same date, which must keep it when document 1 changes.
    line(2, 1, "D", "Drugi dokument");
    const QString before = QString::number(kDate);
    const QString after = QString::number(kDate + 5);

    struct Case {
        const char* family;
        shell::LineDateWay way;
        const char* ean;
        const char* name;
        const char* buffer;  // what the lines' buffer holds afterwards
    };
    // By default the texts in the failure are trimmed at both ends. clipsNames removes only the
    // trailing spaces, so " 38312 " becomes " 38312". keepsBuffer trims like the default but
    // leaves "held" in the buffer, where the other two leave the failing line.
    const Case cases[] = {
        {"notes and orders", {}, "38312", "Matica", "Matica"},
        {"receipts", {.clipsNames = true}, " 38312", " Matica", " Matica"},
        {"pro-formas", {.keepsBuffer = true}, "38312", "Matica", "held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // ABORT undoes only the statement that failed. Lines updated earlier in the transaction
        // would keep the new date, so the unchanged dates below depend on the rollback.
        runSql(
            "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 2 "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QString buffer;
        const auto failure = carry(kDate + 5, c.way, &buffer);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->line, 2);
        EXPECT_EQ(failure->ean, QString::fromUtf8(c.ean));
        EXPECT_EQ(failure->name, QString::fromUtf8(c.name));
        EXPECT_TRUE(failure->error.text.contains(u"disk full")) << failure->error.text.toStdString();
        EXPECT_TRUE(
            failure->text().startsWith(u" Spremenili ste datum dokumenta.|| Program je skušal spremeniti "
                                       u"datum| tudi na postavkah, a je naletel na težavo.|| Oznaka napake: "));
        EXPECT_TRUE(failure->text().endsWith(QStringLiteral("|| Postavka: 2| Izdelek: ") + QString::fromUtf8(c.ean) +
                                             QStringLiteral(" - ") + QString::fromUtf8(c.name)));
        // Trimmed on both sides, as this asks only whose record is in the buffer, not how its
        // spaces were treated.
        EXPECT_EQ(buffer.trimmed(), QString::fromUtf8(c.buffer).trimmed());
        EXPECT_EQ(dates(1), (QStringList{before, before, before}));

        runSql("DROP TRIGGER refuse");
        // The same call without the trigger succeeds, which shows that the trigger alone caused
        // the failure. An empty result means that every line took the date.
        EXPECT_FALSE(carry(kDate + 5, c.way, &buffer).has_value());
        EXPECT_EQ(dates(1), (QStringList{after, after, after}));
        EXPECT_EQ(dates(2), QStringList{before});
        // Puts back the value of kDate for the next family; the number here has to change together
        // with that constant.
        runSql("UPDATE dokprome SET datumdokumenta = 80000");
    }
}

const platform::ui::FormDeclaration& noForm()
{
    // Static because the function returns a reference. It can stay empty, since these delete
    // requests are answered without a form.
    static const platform::ui::FormDeclaration form;
    return form;
}

TEST_F(HeaderFormKitTest, TheCallRefusesReadsAdmitsAndDeletesAsTheFamilySays)
{
    struct Case {
        const char* what;
        bool refusesDelete;
        bool found;
        bool admitted;
        bool removed;
        Response answer;
        const char* message;  // the title shown, none: ""
        bool read;
        bool askedToRemove;
    };
    // Each of the first four rows gets one step further: refused before the read, header not
    // found, not admitted, removed. The last row gets as far as the removal, which fails, so it
    // ends as Cancelled like the first three.
    const Case cases[] = {
        {"a delete the family refuses", true, true, true, true, Response::Cancelled, "Invalid Request", false, false},
        {"a header no longer there", false, false, true, true, Response::Cancelled, "", true, false},
        {"a delete the family does not admit", false, true, false, true, Response::Cancelled, "", true, false},
        {"a delete that removes the header", false, true, true, true, Response::Completed, "", true, true},
        {"a delete that removes nothing", false, true, true, false, Response::Cancelled, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        bool read = false;
        bool asked = false;
        // Each stub notes its call and then returns the case's answer; in "read = true, c.found"
        // the comma operator returns c.found.
        const shell::HeaderFormCall call{
            .declaration = noForm,
            .read = [&](platform::ui::WindowContext&, FileAccess&) { return read = true, c.found; },
            .admits = [&](platform::ui::WindowContext&, FileAccess&, Request) { return c.admitted; },
            .remove = [&](platform::ui::WindowContext&, FileAccess&) { return asked = true, c.removed; },
            .refusesDelete = c.refusesDelete};
        std::optional<Response> answer;
        // Reset so that an answer left by the case before cannot pass for this one. The call must
        // both set odzivOkna and hand the same answer to the callback.
        context_.odzivOkna = Response::None;
        shell::runHeaderForm(call, context_, Request::Delete, [&answer](Response r) { answer = r; });
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(context_.odzivOkna, c.answer);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(asked, c.askedToRemove);
        if (*c.message) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].first, QString::fromUtf8(c.message));
            EXPECT_EQ(shown()[0].second, u"This form cannot be used to delete a record");
        } else if (!c.found) {
            // The read stub shows nothing itself, so this message comes from runHeaderForm.
            EXPECT_EQ(shown().size(), 1u);  // the record-changed message
        } else {
            EXPECT_TRUE(shown().empty());
        }
        // Whichever step ended the call, the header file must be closed afterwards.
        EXPECT_FALSE(context_.data().file(u"DOKUMENT")->isOpen());
    }
}

}  // namespace test_documentheaderform
