#include "shell/documentlist.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace shell {

using platform::data::FileAccess;
using platform::data::Report;

KeptList::KeptList(platform::ui::WindowContext& context, QStringList relatedFiles)
    : context_(context), files_(std::move(relatedFiles))
{
}

KeptList::~KeptList() { close(); }

bool KeptList::open(const platform::ui::ListDeclaration& declaration,
                    const std::function<void(platform::ui::ListController&)>& prepare)
{
    if (open_)
        return false;
    for (const QString& file : files_)
        if (FileAccess* f = context_.data().file(file))
            (void)f->open(Report::Quiet);  // a file that cannot be opened shows nothing in its columns
    list_ = std::make_unique<platform::ui::ListController>(context_, declaration, context_.settings);
    if (prepare)
        prepare(*list_);
    if (!list_->open()) {
        closeFiles();
        list_.reset();
        return false;
    }
    open_ = true;
    return true;
}

void KeptList::close()
{
    if (!open_)
        return;
    open_ = false;
    list_->close();
    closeFiles();
}

std::optional<std::int32_t> oneDocumentOf(const QVariantMap& values)
{
    if (values.value(kFilterDokumenta).toInt() != 1)
        return std::nullopt;
    return static_cast<std::int32_t>(values.value(kStevilkaDokumenta).toInt());
}

void KeptList::closeFiles()
{
    for (const QString& file : files_)
        if (FileAccess* f = context_.data().file(file))
            (void)f->close(Report::Quiet);
}

}  // namespace shell
