// The header forms of goods receipts, supplier returns and pro-forma invoices refusing
// OK for an empty required date: the message names the field, the focus stays on that
// field, and the field shows what the record holds (no date proposed behind the
// refusal), so that a date typed next goes into the field the message named.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/core/dates.h"
#include "proforma/proformaheaderform.h"
#include "purchasing/receiptheaderform.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/documenttest.h"

namespace test_headerrefusals {

using platform::data::Record;
using platform::ui::Continuation;
using platform::ui::FormController;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

using HeaderForm = void (*)(WindowContext&, Request, Continuation);

// What a case fills in before OK.
enum Filled : unsigned { Number = 1, Date = 2, Author = 4, Partner = 8 };

// Warehouse 1, the kinds of a goods receipt (N 11), a return (N 13) and a pro-forma
// (P 71), supplier and customer 100, sales representative 1.
class HeaderRefusalTest : public testsupport::DocumentWindowTest {
protected:
    HeaderRefusalTest()
    {
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.DatumZakljuceneMesecneObdelave = 0;
        g.DniValuteFirme = 0;
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")}, {u"TIP", QStringLiteral("V")}});
        for (const auto& [mark, kind, name] : {std::tuple{"N", 11, "PREVZEM"}, std::tuple{"N", 13, "VRAČILO"},
                                                std::tuple{"P", 71, "PREDRAČUN"}})
            add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.mark = QString::fromUtf8(mark),
                                                                .kind = kind,
                                                                .description = QString::fromUtf8(name),
                                                                .title = QString::fromUtf8(name)}));
        partner(100, "Partner d.o.o.", "D", 0);
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{1}}, {u"IME", QStringLiteral("Ana Referent")}});
    }

    // A new header of `kind` as its list calls the form.
    FormController* openNew(HeaderForm header, const char* mark, int kind)
    {
        context_.values.clear();
        shell::DocumentContext{QStringLiteral("V"), QString::fromUtf8(mark), std::uint16_t(kind), {}, 1}.copyInto(
            context_.values);
        file(u"DOKUMENT").record().clear();
        header(context_, Request::Insert, [](Response) {});
        return anyFormOpen() ? &form() : nullptr;
    }

    static void fill(FormController& f, unsigned filled)
    {
        Record& h = f.file().record();
        if (filled & Number)
            h.setInteger(u"STEVILKADOKUMENTA", 1);
        if (filled & Date)
            h.setDay(u"DATUMDOKUMENTA", platform::today());
        if (filled & Author) {
            h.setInteger(u"REFERENT", 1);
            ASSERT_TRUE(f.accept(at(f, "DOK:REFERENT")));
        }
        if (filled & Partner) {
            h.setInteger(u"PARTNER", 100);
            ASSERT_TRUE(f.accept(at(f, "DOK:PARTNER")));
        }
    }
};

TEST_F(HeaderRefusalTest, AnEmptyRequiredDateKeepsTheFocusAndShowsWhatTheRecordHolds)
{
    const struct {
        const char* what;
        HeaderForm header;
        const char* mark;
        int kind;
        unsigned filled;
        const char* refused;
        const char* prompt;
    } cases[] = {
        {"receipt", purchasing::UpdateDOKUMENTNabave1, "N", 11, Number, "DOK:DATUMDOKUMENTA", "Datum prometa"},
        {"return", purchasing::UpdateDOKUMENTVracila, "N", 13, Number, "DOK:DATUMDOKUMENTA", "Datum prometa"},
        {"pro-forma", proforma::UpdateDOKUMENTpredracun, "P", 71, 0, "DOK:DATUMDOKUMENTA", "Datum prometa"},
        {"pro-forma", proforma::UpdateDOKUMENTpredracun, "P", 71, Date, "DOK:DATUMVALUTEPREJETEGARACUNA",
         "Datum valute računa"},
        // No delivery-note mark: entering its date would send the focus back to the mark.
        {"receipt", purchasing::UpdateDOKUMENTNabave1, "N", 11, Number | Date | Author | Partner,
         "DOK:DATUMDOBAVNICE", "Datum prejete dobavnice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.refused);
        messages_.clear();
        FormController* f = openNew(c.header, c.mark, c.kind);
        ASSERT_TRUE(f);
        fill(*f, c.filled);
        f->ok();
        ASSERT_TRUE(anyFormOpen());
        const std::vector<std::pair<QString, QString>> refusal{
            {QStringLiteral(" INFORMACIJA"),
             u'"' + QString::fromUtf8(c.prompt) + QStringLiteral("\" podatek mora biti vnešen !")}};
        EXPECT_EQ(shown(), refusal);
        const int field = at(*f, c.refused);
        EXPECT_EQ(f->focus(), field);
        EXPECT_EQ(f->file().record().day(QString::fromUtf8(c.refused).mid(4)), 0);
        EXPECT_EQ(f->text(field).toStdString(), "");
        messages_.answer(2);  // "Save Record": No
        f->cancel();
        EXPECT_FALSE(anyFormOpen());
    }
}

}  // namespace test_headerrefusals
