#pragma once
// Files a run of many records keeps open for its length (outside its transaction):
// each opened on construction, its record buffer saved, and given back and closed
// when the run ends. ok() is false when one of them could not be opened.
#include <initializer_list>
#include <vector>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace platform::data {

class OpenedFiles {
public:
    OpenedFiles(DataContext& data, std::initializer_list<const char16_t*> labels)
    {
        for (const char16_t* label : labels) {
            FileAccess* f = data.file(QStringView(label));
            if (!f || f->open() != Status::Ok) {
                ok_ = false;
                return;
            }
            opened_.push_back(f);
            saved_.push_back(f->saveBuffer());
        }
    }
    ~OpenedFiles()
    {
        for (std::size_t i = 0; i < opened_.size(); ++i) {
            opened_[i]->restoreBuffer(saved_[i]);
            (void)opened_[i]->close(Report::Quiet);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
    std::vector<FileAccess*> opened_;
    std::vector<FileAccess::SavedBuffer> saved_;
};

}  // namespace platform::data
