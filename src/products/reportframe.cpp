/*
 * Opens a report's data files as one group and closes them again through the object's lifetime,
 * and puts the firm's lines at the head of the platform's list frame.
 */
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
    // All files are listed before the first is opened, because ok() compares opened_ with the full
    // count: of three files with the second failing, opened_ stays 1 and ok() is false.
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
        // Index 0 was opened through its relations when relations_ is set, so it must be closed
        // the same way.
        if (opened_ == 0 && relations_)
            (void)relations_->close();
        else
            (void)files_[opened_]->close();  // the file layer says what went wrong
    }
}

ReportLayout listReportFrame(const shell::FirmHeader& firm, const QString& title, PageOrientation orientation,
                             double points, std::vector<ReportItem> headings, double lineAt)
{
    return platform::report::listReportFrame(shell::firmHeaderItems(firm, title), orientation, points,
                                             std::move(headings), lineAt);
}

}  // namespace products
