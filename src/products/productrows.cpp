/*
 * Gathers what a product list shows beside the product's own fields, and the panel under the list
 * that displays it for the highlighted row. The value functions take a code from the product
 * record, look it up in its code list through shell::readAside and hand back one field, or an
 * empty value. productDisplay turns those values and the product's own codes into text. The
 * panel's refresh then writes that text into line edits that its make step created, and the two
 * steps are linked by the object names alone.
 */
#include "products/productrows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/core/picture.h"
#include "platform/ui/listcontroller.h"
#include "shell/recordlookup.h"

namespace products {

using platform::data::DataContext;
using platform::data::Record;
using platform::data::Value;
using namespace platform::ui;

namespace {

// One field of the code-list entry with a numbered code; no value for code 0 or no entry.
Value rowEntryField(DataContext& data, const char16_t* label, const char16_t* key, const char16_t* codeField,
                    std::int64_t code, const char16_t* field)
{
    if (code == 0)
        return {};
    // The lambda puts the code into the key field before the lookup runs, so key and codeField
    // have to belong to the file that label names.
    const auto entry = shell::readAside(*data.file(QStringView(label)), QStringView(key),
                                        [&](Record& r) { r.setInteger(QStringView(codeField), code); });
    return entry ? entry->value(QStringView(field)) : Value{};
}

// The kind of value decides the path: an empty value gives a null string, whole numbers and
// decimals go through the picture, and the rest is shown as its plain text. Trimming drops the
// padding of a fixed-width picture.
QString rowShown(const char* picture, const Value& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    const platform::Picture p = platform::Picture::parse(QString::fromLatin1(picture));
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return p.format(static_cast<long long>(*number)).trimmed();
    if (const auto* decimal = std::get_if<platform::Decimal>(&value))
        return p.format(*decimal).trimmed();
    return platform::data::valueText(value).trimmed();
}

// Object names of the panel's entries. The panel's make and refresh both use them, so they must
// stay distinct within the panel.
const QString kUnitName = QStringLiteral("NazivEM");
const QString kVatCode = QStringLiteral("SifraDDV");
const QString kVatRate = QStringLiteral("StopnjaDDV");
const QString kSubgroup = QStringLiteral("Podskupina");
const QString kSubgroupName = QStringLiteral("NazivPodskupine");

}  // namespace

Value unitName(DataContext& data, const Record& product)
{
    return rowEntryField(data, u"SFEM", u"SFEM:SIFRAKLJUC", u"SIFRAEM", product.integer(u"MERSKAENOTA"), u"NAZIVEM");
}

Value vatRate(DataContext& data, const Record& product)
{
    return rowEntryField(data, u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"SIFRADDV", product.integer(u"DAVEK"), u"STOPNJADDV");
}

Value groupName(DataContext& data, const Record& product)
{
    return rowEntryField(data, u"SFGRUPE", u"SFGRUPE:SIFRAKLJUC", u"SIFRA", product.integer(u"SKUPINA"), u"NAZIV");
}

// A subgroup is keyed by its group and its own number together, which is why the one-code helper
// does not serve here. Group 3 with subgroup 2 looks up SIFRA 3, PODSIFRA 2. Only subgroup 0 ends
// early; a group of 0 is still looked up.
Value subgroupName(DataContext& data, const Record& product)
{
    const std::int64_t subgroup = product.integer(u"PODSKUPINA");
    if (subgroup == 0)
        return {};
    const auto entry = shell::readAside(*data.file(u"SFPODGRU"), u"SFPODGRU:SKUPINAKLJUC", [&](Record& r) {
        r.setInteger(u"SIFRA", product.integer(u"SKUPINA"));
        r.setInteger(u"PODSIFRA", subgroup);
    });
    return entry ? entry->value(u"NAZIV") : Value{};
}

// The codes come from the product itself, the rate and the names from the code lists. A product
// with DAVEK 2 and no such entry in SFDDV therefore still shows its code, with the rate left
// empty.
ProductDisplay productDisplay(DataContext& data, const Record& product)
{
    ProductDisplay d;
    d.unit = platform::data::valueText(unitName(data, product)).trimmed();
    d.vatCode = rowShown("@n2B", product.value(u"DAVEK"));
    d.vatRate = rowShown("@n8`2~ %~", vatRate(data, product));
    d.subgroup = rowShown("@n4B", product.value(u"PODSKUPINA"));
    d.subgroupName = platform::data::valueText(subgroupName(data, product)).trimmed();
    return d;
}

ListPanel productDisplayPanel()
{
    ListPanel panel;
    panel.make = [](ListController&) -> QWidget* {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(0, 0, 0, 0);
        const auto entry = [w](const QString& name, const QString& tip, int width) {
            auto* e = new QLineEdit(w);
            e->setObjectName(name);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setToolTip(tip);
            // The width is a limit in average characters, with room for two more and 12 pixels: a
            // width of 20 allows 22 characters plus 12 pixels.
            e->setMaximumWidth((width + 2) * e->fontMetrics().averageCharWidth() + 12);
            return e;
        };
        grid->addWidget(new QLabel(QStringLiteral("Merska enota:"), w), 0, 0);
        grid->addWidget(entry(kUnitName, QStringLiteral("Naziv merske enote"), 20), 0, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("DDV:"), w), 1, 0);
        grid->addWidget(entry(kVatCode, QStringLiteral("Šifra DDV  (1 = 19%,  2 = 8%, ...)"), 2), 1, 1);
        grid->addWidget(entry(kVatRate, QStringLiteral("Stopnja DDV (%)"), 10), 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Podskupina:"), w), 2, 0);
        grid->addWidget(entry(kSubgroup, QStringLiteral("Šifra podskupine izdelkov"), 5), 2, 1);
        grid->addWidget(entry(kSubgroupName, QStringLiteral("Naziv podskupine izdelkov"), 40), 2, 2);
        grid->setColumnStretch(3, 1);
        return w;
    };
    // Without a highlighted row the display is a default one, whose empty texts wipe the values of
    // the product shown before.
    panel.refresh = [](QWidget* w, ListController& list) {
        const ProductDisplay d = list.highlighted() >= 0
                                     ? productDisplay(list.context().data(), list.rowRecord(list.highlighted()))
                                     : ProductDisplay{};
        // The pairs hold references, so d has to stay alive until the loop below has finished.
        const std::pair<const QString&, const QString&> fields[] = {
            {kUnitName, d.unit}, {kVatCode, d.vatCode}, {kVatRate, d.vatRate},
            {kSubgroup, d.subgroup}, {kSubgroupName, d.subgroupName}};
        for (const auto& [name, text] : fields)
            if (auto* e = w->findChild<QLineEdit*>(name))
                e->setText(text);
    };
    return panel;
}

}  // namespace products
