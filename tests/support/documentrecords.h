#pragma once
// The records the fixtures of the document windows store as they stand: kinds of
// document, partners, stock, invoice headers, their lines and their links to delivery
// notes, delivery-note headers and lines, each as the list of its fields for a
// fixture's add(). A field the description leaves alone is written as a cleared record
// has it (blank, zero); `more` adds fields it does not name. Amounts are decimals
// written as text. Header only: the test programs that use it link the data-file layer.

#include <initializer_list>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"

namespace testsupport {

using Fields = std::vector<std::pair<const char16_t*, platform::data::Value>>;

// A decimal written as text; zero where the text is not a number.
inline platform::Decimal d(const char* text)
{
    return platform::Decimal::parse(text).value_or(platform::Decimal());
}

// Texts written as UTF-8 literals.
inline std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}
inline QStringList textList(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

// A kind of document (SFVRPROM).
struct DocumentKind {
    QString sales = QStringLiteral("V");
    QString mark;
    int kind = 0;
    QString description;
    QString title;      // the document's name on its print
    QString stockSign;  // "+", "-" or none
    int ownUse = 0;
    int hidden = 0;
};
inline Fields fieldsOf(const DocumentKind& k)
{
    return {{u"VRSTAPRODAJE", k.sales},
            {u"OZNAKADOKUMENTA", k.mark},
            {u"VRSTAPROMETA", std::int64_t{k.kind}},
            {u"OPISPROMETA", k.description},
            {u"NAZIVDOKUMENTA", k.title},
            {u"PROMETNAZALOGO", k.stockSign},
            {u"LASTNAPORABA", std::int64_t{k.ownUse}},
            {u"NEPOKAZI", std::int64_t{k.hidden}}};
}

// A partner (SFPARTN) with a VAT mark ("D", "N") and e-invoices (SIFRAKIS, 0: none).
struct Partner {
    int code = 0;
    QString name;
    QString vat;
    int eInvoices = 0;
    Fields more;
};
inline Fields fieldsOf(const Partner& p)
{
    Fields out{{u"SIFRA", std::int64_t{p.code}},
               {u"NAZIV", p.name},
               {u"DDV", p.vat},
               {u"SIFRAKIS", std::int64_t{p.eInvoices}}};
    out.insert(out.end(), p.more.begin(), p.more.end());
    return out;
}

// The stock of a product in a warehouse (ZALOGA).
struct StockRecord {
    QString ean;
    int unit = 1;
    const char* quantity = "0";
    const char* value = "0";
    const char* lastPrice = "0";  // the last purchase price
};
inline Fields fieldsOf(const StockRecord& s)
{
    return {{u"EAN", s.ean},
            {u"ENOTA", std::int64_t{s.unit}},
            {u"ZALOGA", d(s.quantity)},
            {u"VREDNOSTZALOGE", d(s.value)},
            {u"ZADNJANABCENA", d(s.lastPrice)}};
}

// An invoice header (RACUNI) of mark "F".
struct InvoiceHeader {
    QString sales = QStringLiteral("V");
    int kind = 51;
    int number = 1;
    int unit = 1;
    platform::DayNumber date = 0;
    platform::DayNumber service = 0;
    platform::DayNumber due = 0;
    int partner = 0;
    int representative = 0;
    QString payment;
    QString zoi;
    QString eor;
    const char* prepayment = "0";
    Fields more;
};
inline Fields fieldsOf(const InvoiceHeader& h)
{
    Fields out{{u"VRSTAPRODAJE", h.sales},
               {u"OZNAKADOKUMENTA", QStringLiteral("F")},
               {u"VRSTAPROMETA", std::int64_t{h.kind}},
               {u"STEVILKADOKUMENTA", std::int64_t{h.number}},
               {u"ENOTA", std::int64_t{h.unit}},
               {u"DATUMDOKUMENTA", std::int64_t{h.date}},
               {u"DATUMSTORITVE", std::int64_t{h.service}},
               {u"DATUMVALUTE", std::int64_t{h.due}},
               {u"PARTNER", std::int64_t{h.partner}},
               {u"REFERENT", std::int64_t{h.representative}},
               {u"NACINPLACILA", h.payment},
               {u"ZOI", h.zoi},
               {u"EOR", h.eor},
               {u"PREDPLACILO", d(h.prepayment)}};
    out.insert(out.end(), h.more.begin(), h.more.end());
    return out;
}

// The document a line was taken from (the VHOD... fields); kind 0: none.
struct LineSource {
    QString mark;
    int kind = 0;
    int number = 0;
    int position = 0;
    int unit = 0;
};

// A line (RACPROME) of invoice (sales, "F", kind, number).
struct InvoiceLine {
    QString sales = QStringLiteral("V");
    int kind = 51;
    int number = 1;
    int position = 1;
    int unit = 1;
    QString ean;
    QString name;
    QString measure;  // the unit of measure's name
    const char* quantity = "0";
    const char* price = "0";
    const char* discount = "0";
    const char* rate = "0";
    const char* reverseRate = "0";
    QString goodsOrService;
    LineSource source;
    Fields more;
};
inline Fields fieldsOf(const InvoiceLine& l)
{
    Fields out{{u"VRSTAPRODAJE", l.sales},
               {u"OZNAKADOKUMENTA", QStringLiteral("F")},
               {u"VRSTAPROMETA", std::int64_t{l.kind}},
               {u"STEVILKADOKUMENTA", std::int64_t{l.number}},
               {u"POSTAVKADOKUMENTA", std::int64_t{l.position}},
               {u"ENOTA", std::int64_t{l.unit}},
               {u"EAN", l.ean},
               {u"NAZIV", l.name},
               {u"NAZIVEM", l.measure},
               {u"KOLICINA", d(l.quantity)},
               {u"PRODAJNACENABREZDDV", d(l.price)},
               {u"POPUSTIRABATI", d(l.discount)},
               {u"STOPNJADDV", d(l.rate)},
               {u"STOPNJADDVOBR", d(l.reverseRate)},
               {u"BLAGOALISTORITEV", l.goodsOrService},
               {u"VHODOZNAKADOKUMENTA", l.source.mark},
               {u"VHODVRSTAPROMETA", std::int64_t{l.source.kind}},
               {u"VHODSTEVILKADOKUMENTA", std::int64_t{l.source.number}},
               {u"VHODPOSTAVKADOKUMENTA", std::int64_t{l.source.position}},
               {u"VHODENOTA", std::int64_t{l.source.unit}}};
    out.insert(out.end(), l.more.begin(), l.more.end());
    return out;
}

// The link (RACDOB) of invoice (sales, "F", invoiceKind, invoiceNumber) to delivery note
// (sales, noteUnit, noteMark, noteKind, noteNumber).
struct InvoiceNoteLink {
    QString sales = QStringLiteral("V");
    int invoiceKind = 51;
    int invoiceNumber = 1;
    QString noteMark = QStringLiteral("I");
    int noteKind = 31;
    int noteNumber = 1;
    int noteUnit = 1;
    platform::DayNumber noteDate = 0;
};
inline Fields fieldsOf(const InvoiceNoteLink& k)
{
    return {{u"VRSTAPRODAJE", k.sales},
            {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
            {u"RACVRSTAPROMETA", std::int64_t{k.invoiceKind}},
            {u"RACSTEVILKADOKUMENTA", std::int64_t{k.invoiceNumber}},
            {u"OZNAKADOKUMENTA", k.noteMark},
            {u"VRSTAPROMETA", std::int64_t{k.noteKind}},
            {u"STEVILKADOKUMENTA", std::int64_t{k.noteNumber}},
            {u"ENOTA", std::int64_t{k.noteUnit}},
            {u"DATUMDOKUMENTA", std::int64_t{k.noteDate}}};
}

// A delivery-note header (DOKUMENT).
struct NoteHeader {
    std::int64_t id = 0;
    QString sales = QStringLiteral("V");
    int unit = 1;
    QString mark = QStringLiteral("I");
    int kind = 31;
    int number = 1;
    platform::DayNumber date = 0;
    int partner = 0;
    int representative = 0;
    int transferred = 0;  // PRENOSNARACUN
    Fields more;
};
inline Fields fieldsOf(const NoteHeader& n)
{
    Fields out{{u"ID", n.id},
               {u"VRSTAPRODAJE", n.sales},
               {u"ENOTA", std::int64_t{n.unit}},
               {u"OZNAKADOKUMENTA", n.mark},
               {u"VRSTAPROMETA", std::int64_t{n.kind}},
               {u"STEVILKADOKUMENTA", std::int64_t{n.number}},
               {u"DATUMDOKUMENTA", std::int64_t{n.date}},
               {u"PARTNER", std::int64_t{n.partner}},
               {u"REFERENT", std::int64_t{n.representative}},
               {u"PRENOSNARACUN", std::int64_t{n.transferred}}};
    out.insert(out.end(), n.more.begin(), n.more.end());
    return out;
}

// A line (DOKPROME) of delivery note (sales, unit, mark, kind, number).
struct NoteLine {
    QString sales = QStringLiteral("V");
    int unit = 1;
    QString mark = QStringLiteral("I");
    int kind = 31;
    int number = 1;
    int position = 1;
    QString ean;
    QString name;
    const char* quantity = "0";
    const char* price = "0";
    const char* discount = "0";
    const char* rate = "0";
    const char* reverseRate = "0";
    const char* cost = "0";
    Fields more;
};
inline Fields fieldsOf(const NoteLine& l)
{
    Fields out{{u"VRSTAPRODAJE", l.sales},
               {u"ENOTA", std::int64_t{l.unit}},
               {u"OZNAKADOKUMENTA", l.mark},
               {u"VRSTAPROMETA", std::int64_t{l.kind}},
               {u"STEVILKADOKUMENTA", std::int64_t{l.number}},
               {u"POSTAVKADOKUMENTA", std::int64_t{l.position}},
               {u"EAN", l.ean},
               {u"NAZIV", l.name},
               {u"KOLICINA", d(l.quantity)},
               {u"PRODAJNACENABREZDDV", d(l.price)},
               {u"POPUSTIRABATI", d(l.discount)},
               {u"STOPNJADDV", d(l.rate)},
               {u"STOPNJADDVOBR", d(l.reverseRate)},
               {u"NABAVNACENA", d(l.cost)}};
    out.insert(out.end(), l.more.begin(), l.more.end());
    return out;
}

}  // namespace testsupport
