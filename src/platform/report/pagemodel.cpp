#include "platform/report/pagemodel.h"

#include <algorithm>

#include <QStringList>

namespace platform::report {

std::uint16_t PageModel::fontIndex(const ReportFont& font)
{
    const auto found = std::find(fonts_.begin(), fonts_.end(), font);
    if (found != fonts_.end())
        return std::uint16_t(found - fonts_.begin());
    fonts_.push_back(font);
    return std::uint16_t(fonts_.size() - 1);
}

void PageModel::renumber(const QString& marker, const QString& word)
{
    const QString total = QString::number(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const QString number =
            word.isEmpty() ? QString::number(i + 1) : QString::number(i + 1) + u' ' + word + u' ' + total;
        for (PageText& text : pages_[i].texts) {
            if (text.text.trimmed() == marker)
                text.text = number;
        }
    }
}

std::vector<PlacedText> PageModel::texts() const
{
    std::vector<PlacedText> all;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        for (const PageText& text : pages_[i].texts)
            all.push_back({int(i + 1), text.place, text.text});
    }
    return all;
}

QStringList PageModel::textsOf(int page) const
{
    QStringList out;
    for (const PageText& text : this->page(page).texts)
        out << text.text;
    return out;
}

std::optional<PlacedText> PageModel::find(const QString& text) const
{
    const QString wanted = text.trimmed();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        for (const PageText& t : pages_[i].texts) {
            if (t.text.trimmed() == wanted)
                return PlacedText{int(i + 1), t.place, t.text};
        }
    }
    return std::nullopt;
}

}  // namespace platform::report
