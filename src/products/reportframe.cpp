#include "products/reportframe.h"

namespace products {

using namespace platform::report;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

PassFiles::PassFiles(DataContext& data, std::initializer_list<QStringView> labels, First first)
{
    for (QStringView label : labels)
        files_.push_back(data.file(label));
    for (FileAccess* file : files_) {
        if (!file)
            return;
        if (opened_ == 0 && first == First::WithRelations) {
            relations_ = data.relations(labels.begin()[0]);
            if (!relations_ || relations_->open() != Status::Ok) {
                relations_ = nullptr;
                return;
            }
        } else if (file->open() != Status::Ok) {
            return;
        }
        ++opened_;
    }
}

PassFiles::~PassFiles()
{
    while (opened_ > 0) {
        --opened_;
        if (opened_ == 0 && relations_)
            (void)relations_->close();
        else
            (void)files_[opened_]->close();  // the file layer says what went wrong
    }
}

namespace {

constexpr double kUprightWidth = 190;

}  // namespace

double frameWidth(const ReportLayout& layout)
{
    const PageSetup& page = layout.page;
    return page.sheet().width() - page.margins.left() - page.margins.right();
}

ReportLayout listReportFrame(const shell::FirmHeader& firm, const QString& title, PageOrientation orientation,
                             double points, std::vector<ReportItem> headings, double lineAt)
{
    ReportLayout l;
    l.page = PageSetup::a4(orientation);
    l.font = ReportFont{.points = points};
    const double width = frameWidth(l);
    std::vector<ReportItem> header = shell::firmHeaderItems(firm, title);
    for (ReportItem& item : header) {  // date and page at the right edge of a wider page
        if (item.place.left() >= 150)
            item.place.translate(width - kUprightWidth, 0);
    }
    header.insert(header.end(), std::make_move_iterator(headings.begin()), std::make_move_iterator(headings.end()));
    header.push_back(line(0, lineAt, width, lineAt));
    l.pageHeader = band(QStringLiteral("Glava"), lineAt + 2, std::move(header));
    l.pageFooter = band(QStringLiteral("Noga"), 3, {line(0, 1, width, 1)});
    return l;
}

Band settingsBand(double width, const std::vector<ItemValue>& lines)
{
    std::vector<ReportItem> items = {
        text(0, 3, 60, 5, QStringLiteral("Nastavitev izpisa:")).inFont(ReportFont{.bold = true}),
        line(0, 9, width, 9),
    };
    double top = 10;
    for (const ItemValue& value : lines) {
        items.push_back(field(0, top, width, 5, value, QStringLiteral("@s100")));
        top += 5;
    }
    return band(QStringLiteral("Nastavitev"), top + 1, std::move(items));
}

}  // namespace products
