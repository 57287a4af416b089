/*
 * Builds the values a report layout is declared from: items, bands, group breaks and page setups.
 * Nothing is read or drawn here; data enters only as ItemValue functions stored in the items and
 * called later. The makers return by value, so the chained modifiers of layout.h, which need a
 * temporary, can adjust the result before it moves into a band. What a maker leaves unset keeps
 * the default from layout.h.
 */
#include "platform/report/layout.h"

namespace platform::report {

namespace {

ReportItem item(ItemKind kind, double x, double y, double width, double height)
{
    ReportItem i;
    i.kind = kind;
    i.place = QRectF(x, y, width, height);
    return i;
}

}  // namespace

ItemValue fieldOf(const data::Record& record, QString name)
{
    // The lambda owns the name but only refers to the record, so each call reads whatever row the
    // buffer then holds.
    return [&record, name = std::move(name)] { return record.value(name); };
}

ReportItem text(double x, double y, double width, double height, QString text)
{
    ReportItem i = item(ItemKind::Text, x, y, width, height);
    i.text = std::move(text);
    return i;
}

ReportItem field(double x, double y, double width, double height, ItemValue value, QString picture)
{
    ReportItem i = item(ItemKind::Field, x, y, width, height);
    i.value = std::move(value);
    i.picture = std::move(picture);
    return i;
}

ReportItem total(double x, double y, double width, double height, ItemValue value, QString picture)
{
    ReportItem i = item(ItemKind::Total, x, y, width, height);
    i.value = std::move(value);
    i.picture = std::move(picture);
    return i;
}

ReportItem count(double x, double y, double width, double height, QString picture)
{
    ReportItem i = item(ItemKind::Total, x, y, width, height);
    // No value is set: a count needs only the number of bands that fed it.
    i.total = TotalKind::Count;
    i.picture = std::move(picture);
    return i;
}

ReportItem lastValue(double x, double y, double width, double height, ItemValue value, QString picture)
{
    // Built as a sum first; only the kind of total changes, so the value and picture are handled
    // alike.
    ReportItem i = total(x, y, width, height, std::move(value), std::move(picture));
    i.total = TotalKind::Last;
    return i;
}

ReportItem pageNumber(double x, double y, double width, double height)
{
    return text(x, y, width, height, kPageMarker.toString());
}

ReportItem plainPageNumber(double x, double y, double width, double height)
{
    return text(x, y, width, height, kPlainPageMarker.toString());
}

ReportItem line(double x1, double y1, double x2, double y2)
{
    ReportItem i;
    i.kind = ItemKind::Line;
    // The corners are kept as given: a level line has height 0, and one rising from y 20 to 5 has
    // height -15, so code using the place must not expect a positive size.
    i.place = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    return i;
}

ReportItem box(double x, double y, double width, double height)
{
    return item(ItemKind::Box, x, y, width, height);
}

ReportItem image(double x, double y, double width, double height, QString file)
{
    ReportItem i = item(ItemKind::Image, x, y, width, height);
    i.text = std::move(file);
    return i;
}

ReportItem image(double x, double y, double width, double height, ItemValue file)
{
    ReportItem i = item(ItemKind::Image, x, y, width, height);
    i.value = std::move(file);
    return i;
}

ReportItem barcode(double x, double y, double width, double height, BarcodeType type, ItemValue data)
{
    ReportItem i = item(ItemKind::Barcode, x, y, width, height);
    i.barcode = type;
    i.value = std::move(data);
    return i;
}

Band band(QString name, double height, std::vector<ReportItem> items)
{
    Band b;
    b.name = std::move(name);
    b.height = height;
    b.items = std::move(items);
    return b;
}

GroupBreak group(QString name, ItemValue on)
{
    GroupBreak g;
    g.name = std::move(name);
    g.on = std::move(on);
    return g;
}

PageSetup PageSetup::a4(PageOrientation orientation, QMarginsF margins)
{
    PageSetup p;
    // The paper stays upright at 210 x 297; sheet() swaps the sides when this is set. Swapping
    // them here too would turn the sheet back.
    p.landscape = orientation == PageOrientation::Landscape;
    p.margins = margins;
    return p;
}

}  // namespace platform::report
