// What the invoice forms share around their writes: the service forms' refusal of a
// closed or fiscally confirmed invoice, in their own words, by the invoice's own
// warehouse.

#include "invoices/invoiceformcommon.h"

#include "invoiceformfixture.h"
#include "shell/recordlookup.h"

namespace test_invoiceformcommon {

using namespace invoicetest;
using invoices::Protection;

// Stores invoices that differ in date, warehouse, confirmation and printing, reads each header
// back and asks serviceInvoiceProtection about one kind of request. The function gets the header
// as a record, so what it decides on is the stored row and not a form. The closing date belongs to
// a warehouse, which is why dates are tried in two of them. Viewing is allowed throughout, and a
// refusal brings its own text, title and button.
class InvoiceFormCommonTest : public InvoiceFormTest {
protected:
    platform::data::Record stored(std::int32_t number)
    {
        // Finds the header through the key by number, with the remaining key fields filled in by
        // invoice().
        const auto header = shell::readAside(file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                             [number](platform::data::Record& r) { invoice(number).setInto(r); });
        EXPECT_TRUE(header);
        return *header;
    }
};

TEST_F(InvoiceFormCommonTest, TheServiceFormsRefuseAClosedOrConfirmedInvoiceButNotAPrintedOne)
{
    const QString closed = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !");
    const QString confirmed = QStringLiteral(" Račun je davčno potrjen: EOR E-1");
    // The closing date itself counts as closed and the day after it as open, so the first two
    // invoices mark the edge.
    addInvoice(1, 1, kClosedTo);                                                  // closed
    addInvoice(2, 1, kClosedTo + 1);                                              // open
    addInvoice(3, 1, 0);                                                          // no date yet
    addInvoice(4, 2, kClosedTo - 5);                                              // warehouse 2 closed nothing
    addInvoice(5, 2, kToday, {{u"EOR", QStringLiteral("E-1")}});                  // confirmed
    addInvoice(6, 1, kClosedTo, {{u"EOR", QStringLiteral("E-1")}});               // both: closed is said
    addInvoice(7, 2, kToday, {{u"DATUMIZPISADOKUMENTA", std::int64_t{kToday}}});  // printed
    // Invoice 6 is both closed and confirmed and must give the closed text, which fixes the order
    // of the two checks. Invoice 7 has a print date and is still allowed, so printing does not
    // matter to the service forms.
    const struct {
        std::int32_t number;
        Request request;
        const QString* refusal;  // the start of its text; nullptr: allowed
        const char* title;
        const char* button;
    } cases[] = {
        {1, Request::Change, &closed, "", "OK"},
        {1, Request::Insert, &closed, "", "OK"},
        {1, Request::Delete, &closed, "", "OK"},
        {1, Request::View, nullptr, "", ""},
        {2, Request::Change, nullptr, "", ""},
        {3, Request::Change, nullptr, "", ""},
        {4, Request::Delete, nullptr, "", ""},
        {5, Request::Insert, &confirmed, " OPOZORILO", "Zapri"},
        {5, Request::Delete, &confirmed, " OPOZORILO", "Zapri"},
        {5, Request::View, nullptr, "", ""},
        {6, Request::Change, &closed, "", "OK"},
        {7, Request::Change, nullptr, "", ""},
        {7, Request::Delete, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " request " + std::to_string(int(c.request)));
        const Protection p = invoices::serviceInvoiceProtection(context_.data(), stored(c.number), c.request);
        if (!c.refusal) {
            EXPECT_EQ(p.verdict, Protection::Verdict::Allowed) << "nothing to warn of either";
            continue;
        }
        EXPECT_EQ(p.verdict, Protection::Verdict::Refused);
        // Only the start is compared, so more text may follow the reason.
        EXPECT_TRUE(p.text.startsWith(*c.refusal)) << p.text.toStdString();
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.button, QString::fromUtf8(c.button));
    }
}

}  // namespace test_invoiceformcommon
