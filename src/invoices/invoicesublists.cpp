/*
 * Builds what an invoice list shows below its highlighted row: two embedded list declarations,
 * columns looked up in other files, and a row of totals. Both lists take their range from the same
 * four RACUNI fields, so they move together with the parent's highlight. The functions only
 * declare; the lambdas they store run later, when a cell or the panel needs its value. Lookups go
 * through the caller's RelatedRecords, and a lookup that finds nothing yields an empty cell. The
 * totals row is made with named fields, and refreshing finds them again by those names.
 */
#include "invoices/invoicesublists.h"

#include <QHBoxLayout>
#include <QWidget>

#include "platform/core/picture.h"
#include "platform/ui/displayrow.h"

namespace invoices {

using namespace platform::ui;
using platform::Picture;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Value;

namespace {

// A line refers to its product by EAN alone. Both product columns come through here, so they read
// the product with the same key and the same RelatedRecords. The result is empty when the product
// is not found, and callers must test it.
std::optional<Record> productOf(shell::RelatedRecords& related, DataContext& data, const Record& line)
{
    return related.read(data, QStringLiteral("ARTIKLI"), QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                        {{QStringLiteral("EAN"), line.value(u"EAN")}});
}

}  // namespace

// Both lists below use these fields as their range, so changing a field or the order here changes
// which rows both of them show.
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
    // The headings include letters outside ASCII ("Skladišče", "Račun"), so the texts must be
    // converted as UTF-8.
    auto col = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), QString::fromUtf8(field), QString::fromUtf8(picture), width);
    };
    d.columns = {
        col("DOBAVNICA", "RACDOB:STEVILKADOKUMENTA", "@n_8", 8).aligned(Qt::AlignRight),
        col("DATUM", "RACDOB:DATUMDOKUMENTA", "@d06.b", 10),
        col("IZDAL", "", "@s20", 14).relatedBy([&related](DataContext& data, const Record& link) {
            // The issuer is not taken from RACDOB but read from DOKUMENT by the five fields that
            // identify the note. STEVILKADOKUMENTA is the note's number here; the invoice's own
            // number is in RACSTEVILKADOKUMENTA.
            const auto note = related.read(data, QStringLiteral("DOKUMENT"), QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
                                           {{QStringLiteral("VRSTAPRODAJE"), link.value(u"VRSTAPRODAJE")},
                                            {QStringLiteral("ENOTA"), link.value(u"ENOTA")},
                                            {QStringLiteral("OZNAKADOKUMENTA"), link.value(u"OZNAKADOKUMENTA")},
                                            {QStringLiteral("VRSTAPROMETA"), link.value(u"VRSTAPROMETA")},
                                            {QStringLiteral("STEVILKADOKUMENTA"), link.value(u"STEVILKADOKUMENTA")}});
            // A link whose note is gone still shows its row, with this cell empty.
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

ListDeclaration invoiceLinesList(const QString& procedure, int listControl, LocatorKind locator)
{
    ListDeclaration d;
    d.procedure = procedure;
    d.file = QStringLiteral("RACPROME");
    d.listControl = listControl;
    d.keepsPosition = false;
    d.embedded = true;
    d.sortOrders = {{.key = QStringLiteral("RACPROME:STEVILKAKLJUC"), .locator = locator, .rangeFrom = invoiceOfParent()}};
    d.buttons = ListButtons{.select = {}, .insert = {}, .change = {}, .remove = {}, .close = {}};
    return d;
}

// Two lookups in a chain: the line's EAN gives the product, and the product's MERSKAENOTA gives
// the SFEM row whose NAZIVEM is shown.
ListColumn productUnitColumn(shell::RelatedRecords& related, int width)
{
    return column(QStringLiteral("EM"), {}, QStringLiteral("@s20"), width)
        .relatedBy([&related](DataContext& data, const Record& line) {
            const auto product = productOf(related, data, line);
            // Without a product there is no unit code to look up, so the second read is skipped.
            if (!product)
                return Value{};
            const auto unit = related.read(data, QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                           {{QStringLiteral("SIFRAEM"), product->value(u"MERSKAENOTA")}});
            return unit ? unit->value(u"NAZIVEM") : Value{};
        });
}

ListColumn productCatalogueColumn(shell::RelatedRecords& related, const QString& heading, int width)
{
    // The field name is empty because the value comes from the lookup and not from the line's own
    // record.
    return column(heading, {}, QStringLiteral("@s30"), width).relatedBy([&related](DataContext& data, const Record& line) {
        const auto product = productOf(related, data, line);
        return product ? product->value(u"KATALOG") : Value{};
    });
}

ListPanel lineTotalsPanel(LineTotalsLayout layout, std::function<InvoiceTotals()> totals)
{
    ListPanel panel;
    // The layout is captured by copy, since this runs after lineTotalsPanel has returned.
    panel.make = [layout](ListController&) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        // The leading widgets go in before the display row, so they stand to its left. An empty
        // std::function must not be called, hence the test.
        if (layout.lead)
            layout.lead(*widget, *row);
        addDisplayRow(widget, *row,
                      {{.prompt = layout.countPrompt,
                        .characters = layout.countWidth,
                        .field = {.name = QStringLiteral("postavk"), .tip = layout.countTip, .align = DisplayAlign::Right},
                        .place = RowPlace::Right},
                       {.prompt = layout.netPrompt,
                        .characters = layout.amountWidth,
                        .field = {.name = QStringLiteral("brezDDV"), .tip = layout.netTip, .align = DisplayAlign::Right}},
                       {.prompt = layout.grossPrompt,
                        .characters = layout.amountWidth,
                        .field = {.name = QStringLiteral("zDDV"), .tip = layout.grossTip, .align = DisplayAlign::Right}}});
        return widget;
    };
    // The pictures are parsed once here and kept by the closure, so a refresh only formats. With
    // an empty countPicture there is no picture for the count, and 12 lines show as plain "12".
    panel.refresh = [count = layout.countPicture.isEmpty() ? std::optional<Picture>()
                                                           : std::optional<Picture>(Picture::parse(layout.countPicture)),
                     money = Picture::parse(layout.moneyPicture),
                     totals = std::move(totals)](QWidget* widget, ListController&) {
        // Asked for once per refresh, so the three texts belong to the same totals.
        const InvoiceTotals t = totals();
        // The names must match those given to the fields in make. Blanks that a picture pads with
        // are trimmed.
        showDisplayTexts(widget, {{QStringLiteral("postavk"), count ? count->format(static_cast<long long>(t.lines)).trimmed()
                                                                    : QString::number(t.lines)},
                                  {QStringLiteral("brezDDV"), money.format(t.net).trimmed()},
                                  {QStringLiteral("zDDV"), money.format(t.gross).trimmed()}});
    };
    return panel;
}

}  // namespace invoices
