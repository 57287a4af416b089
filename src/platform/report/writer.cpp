/*
 * Turns a report's bands into positioned items on the pages of a PageModel. The constructor
 * compiles the layout's bands once, parsing pictures, looking up fonts and giving each total an
 * accumulator. After that print() checks the group values and sends the detail band through
 * flow(), which decides whether the page ends, runs the tally and calls place() to write the items
 * at the running height y. Page, group and closing bands go through the same place(), so a total
 * shows whatever its accumulator holds at that moment. The order of tallying, placing and
 * resetting is therefore what makes the totals right.
 */
#include "platform/report/writer.h"

#include <QHash>
#include <QImageReader>

#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/report/barcode.h"

namespace platform::report {

namespace {

// Tolerance for comparing heights: y is a running sum of band heights, so a band ending exactly at
// the bottom of the body may come out a hair beyond it through rounding.
constexpr double kEpsilon = 1e-6;  // mm

// The value without a picture, also used for image names and barcode contents; a null value gives
// an empty text. An alternative added to data::Value would fall into the last branch, which treats
// it as a floating number.
QString plainText(const data::Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, Decimal>)
                return QString::fromStdString(v.toString());
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                return QString::fromStdString(Decimal::fromDouble(v, Decimal::kMaxScale).normalized().toString());
        },
        value);
}

// Trailing blanks of a padded value print nothing: they are clipped, so that
// alignment works on what is visible. Leading blanks are part of the value.
QString formatted(const data::Value& value, const Picture& picture)
{
    // Without a usable picture a null value prints nothing, whereas below a null under a picture
    // that is not of kind Text is formatted as the number 0.
    if (!picture.isValid())
        return clipped(plainText(value));
    const QString text = std::visit(
        [&picture](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return picture.kind() == Picture::Kind::Text ? picture.format(QStringView()) : picture.format(0LL);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return picture.format(static_cast<long long>(v));
            else if constexpr (std::is_same_v<T, Decimal>)
                return picture.format(v);
            else if constexpr (std::is_same_v<T, QString>)
                return picture.format(QStringView(v));
            else
                return picture.format(Decimal::fromDouble(v, Decimal::kMaxScale));
        },
        value);
    return clipped(text);
}

// The amount a value adds to a sum: null adds zero, text goes through Decimal::numericValue, and a
// floating number becomes a Decimal first so that the sum itself is kept in decimal arithmetic.
Decimal numberOf(const data::Value& value)
{
    return std::visit(
        [](const auto& v) -> Decimal {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return Decimal();
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return Decimal(static_cast<long long>(v));
            else if constexpr (std::is_same_v<T, Decimal>)
                return v;
            else if constexpr (std::is_same_v<T, QString>)
                return Decimal::numericValue(v.toStdString());
            else
                return Decimal::fromDouble(v, Decimal::kMaxScale);
        },
        value);
}

// The image scaled into the place with its proportions kept, centred.
QRectF fitted(const QRectF& place, QSize image)
{
    // An image without width or height has no proportions to keep, and dividing by its size below
    // would fail.
    if (image.isEmpty())
        return place;
    // The smaller ratio wins so that neither side sticks out: a 200 x 50 image in a 40 x 20 place
    // gets min(0.2, 0.4) = 0.2, becomes 40 x 10 and leaves 5 free above and below.
    const double scale = std::min(place.width() / image.width(), place.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return QRectF(place.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// When an accumulator starts again: at no point in the report, at the end of each page, or when
// its group opens.
enum class Scope : std::uint8_t { Never, Page, Group };

}  // namespace

// Compiled bands and items hold pointers into `layout`, so the layout must stay unchanged and in
// place for as long as the writer prints.
struct ReportWriter::Impl {
    // The running state of one total item. Sum and Count both work in `sum`, Last keeps the raw
    // value in `last`; `group` is an index into layout.groups and counts only with Scope::Group.
    struct Accumulator {
        TotalKind kind = TotalKind::Sum;
        ItemValue value;
        std::vector<bool> feeds;  // per detail band
        Scope scope = Scope::Never;
        int group = -1;
        Decimal sum;
        data::Value last;

        void reset()
        {
            sum = Decimal();
            last = data::Value();
        }
    };
    struct Item {
        const ReportItem* item;
        Picture picture;
        std::uint16_t font = 0;
        // Index into `accumulators`, -1 for items that are not totals. An index and not a pointer,
        // because the vector still grows while later bands are compiled.
        int accumulator = -1;
    };
    struct CompiledBand {
        const Band* band = nullptr;
        std::vector<Item> items;
    };
    enum class Place : std::uint8_t { PageBand, Group, Other };

    // Must stay declared before `model`: members are initialised in this order, and the model
    // takes its sheet size from the layout already moved in here.
    ReportLayout layout;
    PageModel model;
    std::vector<Accumulator> accumulators;
    std::optional<CompiledBand> pageHeader, pageFooter;
    std::vector<std::optional<CompiledBand>> groupHeaders, groupFooters;
    std::vector<CompiledBand> details, closing;
    QHash<QString, QImage> images;  // by file name; a null image: not readable

    QRectF body;
    QPointF headerAt, footerAt;
    // Top of the next band in the body, in the same coordinates as `body`; meaningful while a page
    // is open.
    double y = 0;
    bool pageOpen = false;
    // A page break asked for but not yet made. It waits for the next band, so a request after the
    // last band leaves no empty page.
    bool breakPending = false;
    bool groupsOpen = false;
    bool finished = false;
    // Break values of the groups now open, one per group, outermost first; compared with the next
    // record's in breakGroups().
    std::vector<data::Value> breakValues;
    qint64 detailsPrinted = 0;
    int pagesEnded = 0;

    Impl(ReportLayout l, PageStorage storage)
        : layout(std::move(l)),
          model(storage == PageStorage::Spooled ? PageModel::spooled(layout.page.sheet()) : PageModel(layout.page.sheet()))
    {
        const PageSetup& page = layout.page;
        const QSizeF sheet = page.sheet();
        const double headerHeight = layout.pageHeader ? layout.pageHeader->height : 0;
        const double footerHeight = layout.pageFooter ? layout.pageFooter->height : 0;
        // Positions the layout leaves out follow from the margins. With a sheet 297 high, margins
        // of 10, a header of 15 and a footer of 8, the footer starts at 297 - 10 - 8 = 279 and the
        // body runs from 25 to 279. The footer comes first because the default body ends where it
        // begins.
        headerAt = page.header.value_or(QPointF(page.margins.left(), page.margins.top()));
        footerAt = page.footer.value_or(
            QPointF(page.margins.left(), sheet.height() - page.margins.bottom() - footerHeight));
        body = page.body.value_or(QRectF(QPointF(page.margins.left(), page.margins.top() + headerHeight),
                                         QPointF(sheet.width() - page.margins.right(), footerAt.y())));

        if (layout.pageHeader)
            pageHeader = compile(*layout.pageHeader, Place::PageBand, -1);
        if (layout.pageFooter)
            pageFooter = compile(*layout.pageFooter, Place::PageBand, -1);
        for (std::size_t g = 0; g < layout.groups.size(); ++g) {
            const GroupBreak& group = layout.groups[g];
            groupHeaders.push_back(group.header ? std::optional(compile(*group.header, Place::Group, int(g)))
                                                : std::nullopt);
            groupFooters.push_back(group.footer ? std::optional(compile(*group.footer, Place::Group, int(g)))
                                                : std::nullopt);
        }
        for (const Band& b : layout.details)
            details.push_back(compile(b, Place::Other, -1));
        for (const Band& b : layout.closing)
            closing.push_back(compile(b, Place::Other, -1));
    }

    // Prepares a band for repeated placing and registers its totals. `place` and `group` say where
    // the band stands, which decides when a total with TotalReset::ByPlace starts again.
    CompiledBand compile(const Band& band, Place place, int group)
    {
        CompiledBand compiled{&band, {}};
        const ReportFont& bandFont = band.font ? *band.font : layout.font;
        for (const ReportItem& item : band.items) {
            // The font is the item's own, else the band's, else the layout's.
            Item c{&item, Picture::parse(item.picture), model.fontIndex(item.font.value_or(bandFont)), -1};
            if (item.kind == ItemKind::Total) {
                Accumulator a;
                a.kind = item.total;
                a.value = item.value;
                // An empty tally list means that each detail band feeds the total; otherwise the
                // named ones do. With details "row" and "extra", a tally of "extra" gives {false,
                // true}.
                a.feeds.resize(layout.details.size(), item.tally.isEmpty());
                for (std::size_t d = 0; d < layout.details.size(); ++d) {
                    if (item.tally.contains(layout.details[d].name))
                        a.feeds[d] = true;
                }
                // An explicit page reset holds wherever the band stands, while ByPlace follows the
                // band: page header or footer per page, group band per group. What matches neither
                // branch keeps Scope::Never and runs through the whole report.
                if (item.reset == TotalReset::Page || (item.reset == TotalReset::ByPlace && place == Place::PageBand)) {
                    a.scope = Scope::Page;
                } else if (item.reset == TotalReset::ByPlace && place == Place::Group) {
                    a.scope = Scope::Group;
                    a.group = group;
                }
                c.accumulator = int(accumulators.size());
                accumulators.push_back(std::move(a));
            }
            compiled.items.push_back(std::move(c));
        }
        return compiled;
    }

    // --- placing -----------------------------------------------------------

    const QImage& imageOf(const QString& name)
    {
        auto found = images.find(name);
        if (found == images.end()) {
            const QString path = currentPathMap()->toLocal(name);
            QImageReader reader(path);
            reader.setAutoTransform(true);
            // A failed read is stored as a null image too, so an unreadable file is tried once and
            // not again for each band that names it.
            found = images.insert(name, path.isEmpty() ? QImage() : reader.read());
        }
        return *found;
    }

    // Writes a band's items to the last page, shifted by `origin`. Needs an open page. Conditions
    // and values are evaluated here, at placing time, so they see the record the report's code
    // stands on now.
    void place(const CompiledBand& band, QPointF origin)
    {
        Page& page = model.lastPage();
        for (const Item& c : band.items) {
            const ReportItem& item = *c.item;
            if (item.shownWhen && !item.shownWhen())
                continue;
            const QRectF where = item.place.translated(origin);
            switch (item.kind) {
            case ItemKind::Text:
                page.texts.push_back({where, item.text, item.alignment, c.font});
                break;
            case ItemKind::Field:
                page.texts.push_back(
                    {where, formatted(item.value ? item.value() : data::Value(), c.picture), item.alignment, c.font});
                break;
            case ItemKind::Total: {
                const Accumulator& a = accumulators[std::size_t(c.accumulator)];
                // Last keeps the type of its value, so a text or a date-like value is formatted as
                // itself; the other kinds show the decimal sum.
                const data::Value shown = a.kind == TotalKind::Last ? a.last : data::Value(a.sum);
                page.texts.push_back({where, formatted(shown, c.picture), item.alignment, c.font});
                break;
            }
            case ItemKind::Line:
                page.lines.push_back({where.topLeft(), where.bottomRight(), item.pen});
                break;
            case ItemKind::Box:
                page.boxes.push_back({where, item.pen, item.filled});
                break;
            case ItemKind::Image: {
                const QString file = item.value ? plainText(item.value()).trimmed() : item.text;
                const QImage& image = file.isEmpty() ? QImage() : imageOf(file);
                // An empty name or an unreadable picture leaves the place blank, without an error.
                if (!image.isNull())
                    page.images.push_back({fitted(where, image.size()), file, image});
                break;
            }
            case ItemKind::Barcode:
                page.barcodes.push_back(
                    makeBarcode(item.barcode, plainText(item.value ? item.value() : data::Value()).trimmed(), where,
                                item.module, item.alignment));
                break;
            }
        }
    }

    void startPage()
    {
        model.addPage();
        pageOpen = true;
        y = body.top();
        // The header is placed before the band that opened the page is tallied. A total reset per
        // page thus shows its empty state here, and one that is not reset shows the amount carried
        // over from earlier pages.
        if (pageHeader)
            place(*pageHeader, headerAt);
    }

    void endPage()
    {
        // The footer goes first: it needs the page before finishPage() closes it, and the page
        // totals before the loop below clears them.
        if (pageFooter)
            place(*pageFooter, footerAt);
        model.finishPage();
        pageOpen = false;
        ++pagesEnded;
        for (Accumulator& a : accumulators) {
            if (a.scope == Scope::Page)
                a.reset();
        }
    }

    // Places a band in the flow of the body; `beforePlacing` runs once its page is
    // settled (the totals of a detail band count on the page it lands on).
    template <class Hook>
    void flow(const CompiledBand& band, Hook beforePlacing)
    {
        const Band& b = *band.band;
        // A page whose body is still empty never ends: a band taller than the body
        // overflows it rather than leave empty pages behind.
        if (pageOpen && y > body.top() + kEpsilon &&
            (breakPending || b.pageBefore || y + b.height > body.bottom() + kEpsilon))
            endPage();
        // Cleared even when no page ended, because a band at the top of a fresh page already has
        // the break it asked for.
        breakPending = false;
        if (!pageOpen)
            startPage();
        // Must come after the page change, or the old page's footer would include this band, and
        // before place(), so that totals inside the band include it.
        beforePlacing();
        place(band, QPointF(body.left(), y));
        y += b.height;
        if (b.pageAfter)
            breakPending = true;
    }

    void flow(const CompiledBand& band)
    {
        flow(band, [] {});
    }

    // --- groups and totals ---------------------------------------------------

    void closeGroups(std::size_t from)
    {
        // Counts down from the innermost group to `from`: with three groups and `from` 1, footers
        // 2 and 1 print. Their totals are still intact, since resetting is left to openGroups().
        for (std::size_t g = groupFooters.size(); g-- > from;) {
            if (groupFooters[g])
                flow(*groupFooters[g]);
        }
    }

    void openGroups(std::size_t from)
    {
        for (std::size_t g = from; g < groupHeaders.size(); ++g) {
            // Reset before the header is placed, so a group's total in its own header starts empty
            // rather than showing the previous group's amount.
            for (Accumulator& a : accumulators) {
                if (a.scope == Scope::Group && a.group == int(g))
                    a.reset();
            }
            if (groupHeaders[g])
                flow(*groupHeaders[g]);
        }
    }

    // Called before the new record's detail band. Footers printed from here evaluate their fields
    // when the report already stands on the new record; a Last total still holds the value tallied
    // before.
    void breakGroups()
    {
        if (layout.groups.empty())
            return;
        std::vector<data::Value> now;
        now.reserve(layout.groups.size());
        for (const GroupBreak& g : layout.groups)
            now.push_back(g.on ? g.on() : data::Value());
        std::size_t changed = 0;
        if (groupsOpen) {
            // Finds the outermost group that changed; those inside it break as well, even with
            // equal values. From (A, 1) to (B, 1) both groups close and reopen, from (A, 1) to (A,
            // 2) just the inner one.
            while (changed < now.size() && now[changed] == breakValues[changed])
                ++changed;
            if (changed == now.size())
                return;
            closeGroups(changed);
        }
        breakValues = std::move(now);
        groupsOpen = true;
        openGroups(changed);
    }

    // Feeds one printing of detail band number `detail` to its totals. The value function runs
    // once per fed total, except for Count, which ignores it.
    void tally(std::size_t detail)
    {
        for (Accumulator& a : accumulators) {
            if (!a.feeds[detail])
                continue;
            switch (a.kind) {
            case TotalKind::Sum: a.sum += numberOf(a.value ? a.value() : data::Value()); break;
            case TotalKind::Count: a.sum += Decimal(1); break;
            case TotalKind::Last: a.last = a.value ? a.value() : data::Value(); break;
            }
        }
    }

    bool print(QStringView name)
    {
        if (finished)
            return false;
        std::size_t index = 0;
        while (index < details.size() && details[index].band->name != name)
            ++index;
        // An unknown name is turned away before groups are compared, so it changes no state.
        if (index == details.size())
            return false;
        breakGroups();
        ++detailsPrinted;
        const CompiledBand& band = details[index];
        // A hidden band takes no space and opens no page, but the group bands around it still
        // print; it counts on the page now open or, if there is none, on the next.
        if (band.band->hidden)
            tally(index);
        else
            flow(band, [this, index] { tally(index); });
        return true;
    }

    void finish()
    {
        if (finished)
            return;
        // Hidden bands count as printed, so a report of hidden details alone still gets its
        // closing bands. Groups close first, which puts the closing bands after the last group
        // footer.
        if (detailsPrinted > 0) {
            if (groupsOpen)
                closeGroups(0);
            for (const CompiledBand& band : closing)
                flow(band);
        }
        if (pageOpen)
            endPage();
        finished = true;
    }
};

ReportWriter::ReportWriter(ReportLayout layout, PageStorage storage)
    : d_(std::make_unique<Impl>(std::move(layout), storage))
{
}

ReportWriter::~ReportWriter() = default;

const ReportLayout& ReportWriter::layout() const { return d_->layout; }

bool ReportWriter::print(QStringView detail) { return d_->print(detail); }

void ReportWriter::newPage()
{
    // Without an open page the next band starts one anyway, so there is nothing to remember.
    if (d_->pageOpen)
        d_->breakPending = true;
}

void ReportWriter::finish() { d_->finish(); }

bool ReportWriter::isFinished() const { return d_->finished; }

qint64 ReportWriter::detailCount() const { return d_->detailsPrinted; }

int ReportWriter::finishedPages() const { return d_->pagesEnded; }

const PageModel& ReportWriter::pages() const { return d_->model; }

// Moves the model out, so call it after finish() and print nothing more: bands are placed into
// that same model.
PageModel ReportWriter::takePages() { return std::move(d_->model); }

}  // namespace platform::report
