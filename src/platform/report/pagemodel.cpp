/*
 * Keeps a report's laid-out pages in memory or, in a spooled model, packed in a temporary file,
 * and gives them out by 1-based number. A page is filled in pages_; finishPage() then has the
 * spool serialise, compress and append it. page() takes numbers above spooledPages_ from pages_
 * and decodes the others into the slot readBack_. Renumbering changes pages in memory at once, but
 * is recorded for spooled pages and replayed when they are read. So finishPage() belongs after
 * each filled page, and renumber() after the last one, because it fixes the page count.
 */
#include "platform/report/pagemodel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QtDebug>

namespace platform::report {

// The finished pages of a spooled model, one after the other in a temporary file
// that nobody else can open (created private and unlinked at once, so it goes with
// the last copy of the model, also when the program ends abruptly). Pictures stay in
// memory, once each: pages share them. Written by one thread while the report is laid
// out; read afterwards, also by copies of the model on other threads.
class PageSpool {
public:
    PageSpool()
    {
        // mkstemp() overwrites the X's in place, so the name has to be a writable byte array.
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zadaver-pages-XXXXXX"));
        fd_ = ::mkstemp(name.data());
        if (fd_ >= 0)
            ::unlink(name.constData());
        else
            qWarning("report pages stay in memory: %s", std::strerror(errno));
    }
    ~PageSpool()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A second object with the same descriptor would close it twice; copies of a model share one
    // spool through a shared_ptr instead.
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    // offsets_ begins with a single 0 and gains one entry per page: three pages make four offsets,
    // and 4 - 1 = 3.
    int count() const { return int(offsets_.size()) - 1; }
    qint64 bytes() const { return offsets_.back(); }

    // Adds the page after the others; false when it could not be written.
    bool append(const Page& page)
    {
        if (fd_ < 0)
            return false;
        buffer_.clear();
        {
            QDataStream out(&buffer_, QIODevice::WriteOnly);
            write(out, page);
        }
        // A page's texts repeat themselves: packed, the file is a fraction of the size.
        const QByteArray packed = qCompress(buffer_, 1);
        qint64 done = 0;
        while (done < packed.size()) {
            // pwrite() may take fewer bytes than asked, so the loop goes on from `done` until the
            // whole page is out.
            const ssize_t written = ::pwrite(fd_, packed.constData() + done, std::size_t(packed.size() - done),
                                             off_t(offsets_.back() + done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                qWarning("report pages stay in memory: %s", std::strerror(errno));
                return false;
            }
            done += written;
        }
        // Reached only when the whole page is written. After a failure offsets_ still ends with
        // the last complete page, so earlier pages stay readable. With {0, 500} and 300 packed
        // bytes it becomes {0, 500, 800}.
        offsets_.push_back(offsets_.back() + packed.size());
        return true;
    }

    // The page at `index` (0-based) as it was added; an empty page when it cannot be read.
    Page read(int index) const
    {
        Page page;
        if (fd_ < 0 || index < 0 || index >= count())
            return page;
        const qint64 from = offsets_[std::size_t(index)];
        // With offsets {0, 500, 800}, index 1 is the 300 bytes from 500. The buffer needs no zero
        // fill: the loop overwrites all of it or the page is given up.
        QByteArray bytes(offsets_[std::size_t(index) + 1] - from, Qt::Uninitialized);
        qint64 done = 0;
        while (done < bytes.size()) {
            // pread() names its own position and leaves the descriptor's alone, so copies of the
            // model reading on other threads do not move each other's place.
            const ssize_t got = ::pread(fd_, bytes.data() + done, std::size_t(bytes.size() - done), off_t(from + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ends before the page does; it has to count as a failure, or the
            // loop would never finish.
            if (got <= 0) {
                qWarning("a report page cannot be read back: %s", std::strerror(errno));
                return page;
            }
            done += got;
        }
        QDataStream in(qUncompress(bytes));
        read(in, page);
        return page;
    }

private:
    // The order and the integer widths here are the file's format, and read() must take the same
    // fields in the same order. Each list is preceded by its length; enums and flags go out as
    // integers of a fixed width.
    void write(QDataStream& out, const Page& page)
    {
        out << quint32(page.texts.size());
        for (const PageText& t : page.texts)
            out << t.place << t.text << qint32(t.alignment) << t.font;
        out << quint32(page.lines.size());
        for (const PageLine& l : page.lines)
            out << l.from << l.to << l.pen;
        out << quint32(page.boxes.size());
        for (const PageBox& b : page.boxes)
            out << b.place << b.pen << b.filled;
        out << quint32(page.images.size());
        // Only the picture's number in images_ goes into the file, not its pixels.
        for (const PageImage& i : page.images)
            out << i.place << i.file << imageIndex(i.image);
        out << quint32(page.barcodes.size());
        for (const PageBarcode& b : page.barcodes) {
            out << b.place << quint8(b.type) << b.data << b.error << quint32(b.bars.size());
            for (const QRectF& bar : b.bars)
                out << bar;
            out << quint32(b.texts.size());
            for (const PageBarcode::Text& t : b.texts)
                out << t.baseline << qint32(t.alignment) << t.height << t.text;
        }
    }

    void read(QDataStream& in, Page& page) const
    {
        quint32 n = 0;
        in >> n;
        page.texts.resize(n);
        for (PageText& t : page.texts) {
            qint32 alignment = 0;
            in >> t.place >> t.text >> alignment >> t.font;
            t.alignment = Qt::Alignment(alignment);
        }
        in >> n;
        page.lines.resize(n);
        for (PageLine& l : page.lines)
            in >> l.from >> l.to >> l.pen;
        in >> n;
        page.boxes.resize(n);
        for (PageBox& b : page.boxes)
            in >> b.place >> b.pen >> b.filled;
        in >> n;
        page.images.resize(n);
        for (PageImage& i : page.images) {
            quint32 index = 0;
            in >> i.place >> i.file >> index;
            // A number outside images_ leaves the picture null instead of reading past the list.
            if (index < images_.size())
                i.image = images_[index];
        }
        in >> n;
        page.barcodes.resize(n);
        for (PageBarcode& b : page.barcodes) {
            quint8 type = 0;
            in >> b.place >> type >> b.data >> b.error >> n;
            b.type = BarcodeType(type);
            // n is reused for the nested lists. That does not disturb the outer loop, whose range
            // was fixed by the resize before it began.
            b.bars.resize(n);
            for (QRectF& bar : b.bars)
                in >> bar;
            in >> n;
            b.texts.resize(n);
            for (PageBarcode::Text& t : b.texts) {
                qint32 alignment = 0;
                in >> t.baseline >> alignment >> t.height >> t.text;
                t.alignment = Qt::Alignment(alignment);
            }
        }
    }

    quint32 imageIndex(const QImage& image)
    {
        // Copies of a QImage that share their data have the same cacheKey(), so a logo passed
        // along to 100 pages is held once. The same picture loaded twice has two keys and is held
        // twice.
        const auto found = imageIndex_.constFind(image.cacheKey());
        if (found != imageIndex_.cend())
            return *found;
        // Entries are only ever added at the end, so the numbers already written to the file stay
        // right.
        images_.push_back(image);
        return *imageIndex_.insert(image.cacheKey(), quint32(images_.size() - 1));
    }

    int fd_ = -1;
    std::vector<qint64> offsets_{0};  // where each page starts, and the end of the last
    QByteArray buffer_;
    std::vector<QImage> images_;
    QHash<qint64, quint32> imageIndex_;  // by QImage::cacheKey()
};

namespace {

// Replaces a text only when all of it, without surrounding blanks, is the marker; a marker inside
// a longer text stays. Page 2 of 5 with the word "od" gives "2 od 5", with an empty word "2".
void renumberPage(Page& page, int number, int pages, const QString& marker, const QString& word)
{
    const QString text = word.isEmpty() ? QString::number(number)
                                        : QString::number(number) + u' ' + word + u' ' + QString::number(pages);
    for (PageText& t : page.texts) {
        if (t.text.trimmed() == marker)
            t.text = text;
    }
}

}  // namespace

PageModel PageModel::spooled(QSizeF paper)
{
    PageModel model(paper);
    // No file exists yet; finishPage() creates it with the first finished page.
    model.spooling_ = true;
    return model;
}

const Page& PageModel::page(int number) const
{
    // With 4 pages spooled, page 6 is at index 6 - 4 - 1 = 1 of pages_. Without spooling
    // spooledPages_ stays 0 and page 1 is at index 0. The caller keeps `number` within 1 to
    // pageCount().
    if (number > spooledPages_)
        return pages_[std::size_t(number - spooledPages_ - 1)];
    if (!readBack_ || readBackNumber_ != number) {
        // A new Page each time, not the old one overwritten: copies of the model share readBack_,
        // and another copy may still be reading it.
        auto page = std::make_shared<Page>(spool_->read(number - 1));
        for (const Renumbering& r : renumberings_)
            renumberPage(*page, number, r.pages, r.marker, r.word);
        readBack_ = std::move(page);
        readBackNumber_ = number;
    }
    return *readBack_;
}

void PageModel::finishPage()
{
    // A model that keeps its pages returns here, so the writer can call this after every page of
    // either kind.
    if (!spooling_ || spoolFailed_ || pages_.empty())
        return;
    if (!spool_)
        spool_ = std::make_shared<PageSpool>();
    // Once a page stays in memory, the pages after it stay there too: they keep their
    // order. So do the pages of a copy that goes on after another copy added to the file.
    if (pages_.size() > 1 || spool_->count() != spooledPages_ || !spool_->append(pages_.back())) {
        // The page is still in pages_, so nothing is lost. Say two copies share 3 spooled pages
        // and one adds a fourth: count() is 4 but the other's spooledPages_ is 3, so that one
        // keeps its own fourth page in memory and still reads 1 to 3 from the file.
        spoolFailed_ = true;
        return;
    }
    // References from addPage() or lastPage() end here.
    pages_.clear();
    ++spooledPages_;
}

qint64 PageModel::spooledBytes() const { return spool_ ? spool_->bytes() : 0; }

void PageModel::clear()
{
    pages_.clear();
    // Drops this model's share only; copies that still hold the spool can go on reading it. The
    // fonts, the paper and the spooling mode stay as they were.
    spool_.reset();
    spoolFailed_ = false;
    spooledPages_ = 0;
    renumberings_.clear();
    readBack_.reset();
    readBackNumber_ = 0;
}

std::uint16_t PageModel::fontIndex(const ReportFont& font)
{
    // Fonts are compared by all their fields, and clear() does not remove them, so an index once
    // given stays valid.
    const auto found = std::find(fonts_.begin(), fonts_.end(), font);
    if (found != fonts_.end())
        return std::uint16_t(found - fonts_.begin());
    fonts_.push_back(font);
    return std::uint16_t(fonts_.size() - 1);
}

void PageModel::renumber(const QString& marker, const QString& word)
{
    // The count is taken now; pages added later are not in it.
    const int pages = pageCount();
    if (spooledPages_ > 0) {
        renumberings_.push_back({marker, word, pages});
        // The slot may hold a page read without this renumbering, and page() would return it
        // unchanged.
        readBack_.reset();
    }
    for (std::size_t i = 0; i < pages_.size(); ++i)
        renumberPage(pages_[i], spooledPages_ + int(i) + 1, pages, marker, word);
}

std::vector<PlacedText> PageModel::texts() const
{
    std::vector<PlacedText> all;
    for (int number = 1; number <= pageCount(); ++number) {
        // Each text is copied out before the next page() call, which may end the reference.
        for (const PageText& text : page(number).texts)
            all.push_back({number, text.place, text.text});
    }
    return all;
}

QStringList PageModel::textsOf(int page) const
{
    QStringList out;
    // The parameter hides the method of the same name, hence this->.
    for (const PageText& text : this->page(page).texts)
        out << text.text;
    return out;
}

std::optional<PlacedText> PageModel::find(const QString& text) const
{
    // Blanks are ignored on both sides, but the result keeps the text as it stands on the page.
    // After renumber() a search sees "2 od 5", no longer the marker.
    const QString wanted = text.trimmed();
    for (int number = 1; number <= pageCount(); ++number) {
        for (const PageText& t : page(number).texts) {
            if (t.text.trimmed() == wanted)
                return PlacedText{number, t.place, t.text};
        }
    }
    return std::nullopt;
}

}  // namespace platform::report
