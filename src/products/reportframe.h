#pragma once
// What the catalogue's list reports set up alike: the data files a pass reads, opened
// and closed together; a record read by key into its buffer, cleared when there is
// none; the page frame with the firm's lines, the title, the column headings and the
// footer line; and the closing block "Nastavitev izpisa:".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QString>
#include <QStringView>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/layout.h"
#include "platform/report/listframe.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"

namespace products {

// The data files of one report pass, opened in the order given (the first one with its
// relations, so its related files open with it, when asked) and closed in the reverse
// order when the pass ends, however it ends. When one cannot be opened (the file layer
// has said why) ok() is false and those opened before it are closed again.
class PassFiles {
public:
    enum class First : std::uint8_t { Alone, WithRelations };

    PassFiles(platform::data::DataContext& data, std::initializer_list<QStringView> labels, First first = First::Alone);
    ~PassFiles();
    PassFiles(const PassFiles&) = delete;
    PassFiles& operator=(const PassFiles&) = delete;

    bool ok() const { return opened_ == files_.size(); }
    // The files in the order given.
    platform::data::FileAccess& operator[](std::size_t index) const { return *files_[index]; }

private:
    platform::data::FileRelations* relations_ = nullptr;
    std::vector<platform::data::FileAccess*> files_;
    std::size_t opened_ = 0;
};

using shell::fetchOrClear;

// The list report frame (listframe.h) whose page header starts with the firm's lines
// and the title.
platform::report::ReportLayout listReportFrame(const shell::FirmHeader& firm, const QString& title,
                                               platform::report::PageOrientation orientation, double points,
                                               std::vector<platform::report::ReportItem> headings,
                                               double lineAt = 32);

using platform::report::frameWidth;
using platform::report::settingsBand;

}  // namespace products
