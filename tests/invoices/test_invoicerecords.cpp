// The protection of an invoice, read from its stored header and its own warehouse's
// closed-to date: a closed invoice can only be viewed, and so can a fiscally confirmed
// one; a printed one is deleted only when corrections are allowed and its change is
// warned against.

#include "invoices/invoicerecords.h"

#include "invoices/amounts.h"

#include <gtest/gtest.h>

#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_invoicerecords {

using invoices::InvoiceId;
using invoices::Protection;
using platform::ui::Request;

// The boundary day of the tests: an invoice dated on this day counts as closed, one dated the day
// after as open.
const platform::DayNumber kClosedTo = platform::dayFromCivil(2026, 3, 31);

// The message texts are compared character for character, so the leading space and the bars belong
// to the expected value.
const QString kClosed = QStringLiteral(" Dokument je že zaključen, zato ga| ne morete popravljati !");
const QString kNoDelete = QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !");
const QString kChangeWarning =
    QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno odgovornost.");

// The fixture stores two warehouses that differ in one point: the first has a closed-to date, the
// second has none. Tests add headers with addInvoice and then ask storedProtection, which takes
// only the identity, the request and the corrections value, so date, print date, warehouse and
// confirmation must come from the stored rows.
class InvoiceRecordsTest : public testsupport::WindowTest {
protected:
    InvoiceRecordsTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        // The closed-to field is left unset here, so no date of an invoice in this warehouse
        // counts as closed.
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}});
    }

    // Kind and sales type are the same for every invoice, so the number alone must tell them
    // apart. A zero date means the invoice has no date yet, a zero print date that it was not
    // printed, and an empty eor that it was not confirmed.
    void addInvoice(std::int32_t number, std::uint16_t unit, platform::DayNumber date, platform::DayNumber printed,
                    const char* eor = "")
    {
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{51}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"ENOTA", std::int64_t{unit}},
                        {u"DATUMDOKUMENTA", std::int64_t{date}},
                        {u"DATUMIZPISADOKUMENTA", std::int64_t{printed}},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"NACINPLACILA", QStringLiteral("B")},
                        {u"EOR", QString::fromUtf8(eor)},
                        {u"EORDATUM", std::int64_t{*eor ? platform::dayFromCivil(2026, 4, 2) : 0}}});
    }
};

// Code and date must match what addInvoice stores: the code given for invoices 8 and 9 and its
// fixed confirmation date, 2 April 2026, shown as 02.04.2026.
const QString kConfirmed = QStringLiteral(
    " Račun je davčno potrjen: EOR 4c7d2e1a-0b6f-4f1e-9a3d-2b8c5e7f9a01 z dne 02.04.2026 !|| Potrjenega računa ni "
    "dovoljeno spreminjati, brisati| ali brisati njegovih postavk.");

// Covers each stored state against the requests, including invoices in two states at once, which
// fix the order of the rules: closed comes before confirmed, and confirmed before printed.
TEST_F(InvoiceRecordsTest, ProtectionFollowsTheStoredHeaderAndItsOwnWarehouse)
{
    // 1 April 2026, the first day after the closed period of warehouse 1.
    const platform::DayNumber open = kClosedTo + 1;
    addInvoice(1, 1, kClosedTo, 0);         // closed
    addInvoice(2, 1, open, 0);              // open, not printed
    addInvoice(3, 1, open, open);           // printed
    // Same date as invoice 1, so only the warehouse explains why this one is not refused as
    // closed.
    addInvoice(4, 2, kClosedTo, kClosedTo);  // printed; its warehouse closed nothing
    addInvoice(5, 1, 0, 0);                 // no date yet
    addInvoice(6, 1, kClosedTo, open);      // closed and printed
    addInvoice(8, 1, open, open, "4c7d2e1a-0b6f-4f1e-9a3d-2b8c5e7f9a01");       // confirmed (and printed)
    addInvoice(9, 1, kClosedTo, open, "4c7d2e1a-0b6f-4f1e-9a3d-2b8c5e7f9a01");  // confirmed and closed
    using V = Protection::Verdict;
    struct Case {
        std::int32_t number;
        Request request;
        std::uint16_t corrections;
        V verdict;
        // Null stands for an empty text, as expected when the request is allowed or the invoice
        // does not exist.
        const QString* text;
        const char* title;
        const char* button;
    };
    // The corrections value changes one outcome only: deleting printed invoice 3 is refused with 0
    // and allowed with 1. Changing it is warned against either way, and closed or confirmed
    // invoices stay refused even with 1. Title and button differ by rule in case and leading
    // space, so they are compared exactly. Number 7 is never stored: changing it is refused
    // without a message, viewing it is allowed.
    const Case cases[] = {
        {1, Request::View, 0, V::Allowed, nullptr, "", ""},
        {1, Request::Change, 0, V::Refused, &kClosed, "OPOZORILO", "ZAPRI"},
        {1, Request::Delete, 1, V::Refused, &kClosed, "OPOZORILO", "ZAPRI"},
        {2, Request::Change, 0, V::Allowed, nullptr, "", ""},
        {2, Request::Delete, 0, V::Allowed, nullptr, "", ""},
        {3, Request::View, 0, V::Allowed, nullptr, "", ""},
        {3, Request::Change, 0, V::Warned, &kChangeWarning, " OPOZORILO", "Zapri"},
        {3, Request::Change, 1, V::Warned, &kChangeWarning, " OPOZORILO", "Zapri"},
        {3, Request::Delete, 0, V::Refused, &kNoDelete, " OPOZORILO", "OK"},
        {3, Request::Delete, 1, V::Allowed, nullptr, "", ""},
        {4, Request::Delete, 0, V::Refused, &kNoDelete, " OPOZORILO", "OK"},
        {4, Request::Change, 0, V::Warned, &kChangeWarning, " OPOZORILO", "Zapri"},
        {5, Request::Change, 0, V::Allowed, nullptr, "", ""},
        {6, Request::Delete, 1, V::Refused, &kClosed, "OPOZORILO", "ZAPRI"},
        {7, Request::Change, 0, V::Refused, nullptr, "", ""},  // no such invoice
        {7, Request::View, 0, V::Allowed, nullptr, "", ""},
        {8, Request::View, 0, V::Allowed, nullptr, "", ""},
        {8, Request::Change, 0, V::Refused, &kConfirmed, " OPOZORILO", "Zapri"},
        {8, Request::Change, 1, V::Refused, &kConfirmed, " OPOZORILO", "Zapri"},
        {8, Request::Delete, 1, V::Refused, &kConfirmed, " OPOZORILO", "Zapri"},
        {9, Request::Delete, 1, V::Refused, &kClosed, "OPOZORILO", "ZAPRI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " request " + std::to_string(int(c.request)) + " corrections " +
                     std::to_string(c.corrections));
        const Protection p = invoices::storedProtection(
            context_.data(), {QStringLiteral("V"), QStringLiteral("F"), 51, c.number}, c.request, c.corrections);
        EXPECT_EQ(p.verdict, c.verdict);
        // A warning still allows the request; only a refusal stops it.
        EXPECT_EQ(p.allows(), c.verdict != V::Refused);
        EXPECT_EQ(p.text, c.text ? *c.text : QString());
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.button, QString::fromUtf8(c.button));
    }
}

// Shows the same Protection value that storedProtection returns, so the message is built from its
// text, title and button without another read.
TEST_F(InvoiceRecordsTest, AWarningOrRefusalIsShownWithItsTitleAndButton)
{
    addInvoice(3, 1, kClosedTo + 1, kClosedTo + 1);
    const auto p = invoices::storedProtection(context_.data(), {QStringLiteral("V"), QStringLiteral("F"), 51, 3},
                                              Request::Change, 0);
    p.show();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
    EXPECT_EQ(messages_.shown()[0].text, kChangeWarning);
    EXPECT_EQ(messages_.shown()[0].buttons, QStringList{QStringLiteral("Zapri")});
    // A default Protection has nothing to say, so the count of shown messages stays at one.
    Protection{}.show();
    EXPECT_EQ(messages_.shown().size(), 1u);
}

// Writes a line identity into a record and reads it back whole, then reads only its document part
// from the same record, since a line carries the identity of its invoice.
TEST_F(InvoiceRecordsTest, IdentitiesGoIntoAndComeFromHeadersAndLines)
{
    auto& lines = file(u"RACPROME");
    ASSERT_EQ(lines.open(), platform::data::Status::Ok);
    const invoices::InvoiceLineId id{{QStringLiteral("V"), QStringLiteral("F"), 51, 123}, 7};
    id.setInto(lines.record());
    EXPECT_EQ(invoices::InvoiceLineId::of(lines.record()), id);
    EXPECT_EQ(InvoiceId::of(lines.record()), id.document);

    shell::Globals settings;
    // Untouched settings give kind 51; a kind set there, such as 55, replaces it.
    EXPECT_EQ(invoices::deliveryInvoiceKind(settings), 51);
    settings.VRSTAPROMETARACUN = 55;
    EXPECT_EQ(invoices::deliveryInvoiceKind(settings), 55);
}

// Fills a line record field by field and follows it through fromRecord to the net amount.
TEST_F(InvoiceRecordsTest, AnInvoiceLineGivesTheAmountsItsFields)
{
    auto& lines = file(u"RACPROME");
    ASSERT_EQ(lines.open(), platform::data::Status::Ok);
    auto& r = lines.record();
    // Clearing first matters for the reverse rate: it is not set below and must come out as zero,
    // not as a leftover.
    r.clear();
    // The value is -1500 at three decimals, thus -1.500. It is expected below as -15 at one
    // decimal, so decimals compare by value and not by scale.
    r.setDecimal(u"KOLICINA", platform::Decimal::fromScaled(-1500, 3));
    r.setDecimal(u"PRODAJNACENABREZDDV", platform::Decimal::fromScaled(7770000, 6));
    r.setDecimal(u"POPUSTIRABATI", platform::Decimal(10));
    r.setDecimal(u"STOPNJADDV", platform::Decimal::fromScaled(950, 2));
    r.setDecimal(u"NABAVNACENA", platform::Decimal(4));
    r.setInteger(u"SIFRADDV", 2);
    // The trailing blanks are part of the test: the name must come back trimmed.
    r.setText(u"NAZIV", QStringLiteral("Vijak M8   "));
    const auto line = invoices::AmountLine::fromRecord(r);
    EXPECT_EQ(line.quantity, platform::Decimal::fromScaled(-15, 1));
    EXPECT_EQ(line.price, platform::Decimal::fromScaled(777, 2));
    EXPECT_EQ(line.rate, platform::Decimal::fromScaled(95, 1));
    EXPECT_TRUE(line.reverseRate.isZero());
    EXPECT_EQ(line.costPrice, platform::Decimal(4));
    EXPECT_EQ(line.vatCode, 2);
    EXPECT_EQ(line.name, u"Vijak M8");
    // -1.5 times 7.77 is -11.655; less the 10 % discount that is -10.4895. The net keeps all four
    // decimals, and the 9.5 rate does not enter into it.
    EXPECT_EQ(invoices::lineValues(line).net, platform::Decimal::fromScaled(-104895, 4));
}

}  // namespace test_invoicerecords
