#include "invoices/invoicesublists.h"

namespace invoices {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Value;

std::vector<QString> invoiceOfParent()
{
    return {QStringLiteral("RACUNI:VRSTAPRODAJE"), QStringLiteral("RACUNI:OZNAKADOKUMENTA"),
            QStringLiteral("RACUNI:VRSTAPROMETA"), QStringLiteral("RACUNI:STEVILKADOKUMENTA")};
}

ListDeclaration invoiceNotesList(const QString& procedure, shell::RelatedRecords& related, LocatorKind locator)
{
    ListDeclaration d;
    d.procedure = procedure;
    d.file = QStringLiteral("RACDOB");
    d.listControl = 2;
    d.keepsPosition = false;
    d.embedded = true;
    d.sortOrders = {
        {.key = QStringLiteral("RACDOB:ENOTASTEVILKAKLJUC"), .locator = locator, .rangeFrom = invoiceOfParent()}};
    auto col = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), QString::fromUtf8(field), QString::fromUtf8(picture), width);
    };
    d.columns = {
        col("DOBAVNICA", "RACDOB:STEVILKADOKUMENTA", "@n_8", 8).aligned(Qt::AlignRight),
        col("DATUM", "RACDOB:DATUMDOKUMENTA", "@d06.b", 10),
        col("IZDAL", "", "@s20", 14).relatedBy([&related](DataContext& data, const Record& link) {
            const auto note = related.read(data, QStringLiteral("DOKUMENT"), QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
                                           {{QStringLiteral("VRSTAPRODAJE"), link.value(u"VRSTAPRODAJE")},
                                            {QStringLiteral("ENOTA"), link.value(u"ENOTA")},
                                            {QStringLiteral("OZNAKADOKUMENTA"), link.value(u"OZNAKADOKUMENTA")},
                                            {QStringLiteral("VRSTAPROMETA"), link.value(u"VRSTAPROMETA")},
                                            {QStringLiteral("STEVILKADOKUMENTA"), link.value(u"STEVILKADOKUMENTA")}});
            return note ? note->value(u"IZDAL") : Value{};
        }),
        col("Oznaka", "RACDOB:OZNAKADOKUMENTA", "@s1", 2),
        col("VP", "RACDOB:VRSTAPROMETA", "@n2", 2),
        col("Skladišče", "RACDOB:ENOTA", "@n4", 4),
        col("Račun", "RACDOB:RACSTEVILKADOKUMENTA", "@n_8", 8).aligned(Qt::AlignRight),
    };
    d.buttons = ListButtons{.select = {}, .insert = {}, .change = {}, .remove = {}, .close = {}};
    return d;
}

}  // namespace invoices
