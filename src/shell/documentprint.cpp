/*
 * Fetches the records a printed document needs and turns them into texts and positioned items for
 * the print's bands. A print first reads the header and lines, either all at once or line by line
 * under a pass that can be cancelled, then looks up the records beside them; a record not found
 * travels on as an empty optional and prints blank. The layout helpers mostly store references to
 * the caller's values, which therefore have to live until the bands are printed. The rest opens
 * the preview and builds the option window whose values steer the print.
 */
#include "shell/documentprint.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/core/picture.h"
#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/pickerhandback.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace shell::documentprint {

using platform::Decimal;
using platform::data::Record;
namespace db = platform::data;

// --- reading ----------------------------------------------------------------------------------

std::optional<Record> readRecord(db::DataContext& data, QStringView file, QStringView key, const KeySetter& setKey)
{
    // An unknown file gives a null pointer here, which becomes the same empty result as a record
    // that is not there, so callers cannot tell the two apart.
    db::FileAccess* access = data.file(file);
    return access ? readAside(*access, key, setKey) : std::nullopt;
}

// The same setter also fills the key of the line file in the functions below, so it may set just
// fields that both DOKUMENT and DOKPROME have.
std::optional<Record> readDocument(db::DataContext& data, const KeySetter& setKey)
{
    return readRecord(data, u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", setKey);
}

// The key has three parts and all of them must be set: the same kind number can stand under
// several sales types and marks.
std::optional<Record> readKind(db::DataContext& data, const QString& salesType, const QString& mark, std::uint16_t kind)
{
    return readRecord(data, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", [&](Record& k) {
        k.setText(u"VRSTAPRODAJE", salesType);
        k.setText(u"OZNAKADOKUMENTA", mark);
        k.setInteger(u"VRSTAPROMETA", kind);
    });
}

std::optional<Record> readUnit(db::DataContext& data, std::int64_t unit)
{
    return readRecord(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", [unit](Record& k) { k.setInteger(u"ENOTA", unit); });
}

std::optional<Record> readPartner(db::DataContext& data, std::int64_t code)
{
    return readRecord(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", [code](Record& k) { k.setInteger(u"SIFRA", code); });
}

// Takes the partner as readPartner returned it, found or not, so the two calls can be chained
// without a test between them.
std::optional<Record> readPost(db::DataContext& data, const std::optional<Record>& partner)
{
    // Country and post code both come from the partner, so without one there is no key to look up.
    if (!partner)
        return std::nullopt;
    return readRecord(data, u"SFPTT", u"SFPTT:STEVILKAKLJUC", [&partner](Record& k) {
        k.setText(u"OZNAKADRZAVE", partner->text(u"DRZAVA"));
        k.setText(u"POSTNASTEVILKA", partner->text(u"POSTNASTEVILKA"));
    });
}

std::optional<Record> readSalesman(db::DataContext& data, std::int64_t code)
{
    return readRecord(data, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", [code](Record& k) { k.setInteger(u"SIFRA", code); });
}

std::optional<Record> readStandardNote(db::DataContext& data, std::int64_t kind, std::int64_t code)
{
    // Code 0 means that no note was chosen, so the file is not touched; the empty result later
    // prints as blank lines through noteLines.
    if (code == 0)
        return std::nullopt;
    return readRecord(data, u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", [kind, code](Record& k) {
        k.setInteger(u"VRSTAPROMETA", kind);
        k.setInteger(u"SIFRAOPOMBE", code);
    });
}

std::optional<Record> readFirm(db::DataContext& data, std::int64_t firm)
{
    return readRecord(data, u"APPINS", u"APPINS:FIRMAKLJUC",
                      [firm](Record& k) { k.setInteger(u"SIFRAPODJETJA", firm); });
}

std::optional<Record> readProduct(db::DataContext& data, const QString& ean)
{
    return readRecord(data, u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", [&ean](Record& k) { k.setText(u"EAN", ean); });
}

// An empty optional means the file did not open, while an empty vector means it opened but gave no
// lines. readDocumentAndLines turns the first into `failed` and accepts the second as a document
// without lines.
std::optional<std::vector<Record>> readDocumentLines(db::DataContext& data, const KeySetter& setKey)
{
    db::FileAccess& f = *data.file(u"DOKPROME");
    if (f.open(db::Report::Quiet) != db::Status::Ok)
        return std::nullopt;
    std::vector<Record> lines;
    // The buffer may still hold the fields of an earlier record; clearing it first leaves the key
    // setter's values as the sole content the range is built from.
    f.record().clear();
    setKey(f.record());
    // Each line is copied out of the file's one buffer, so the vector stays valid after the next
    // read and after the close below.
    if (f.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == db::Status::Ok)
        while (f.next(db::Report::Quiet) == db::Status::Ok)
            lines.push_back(f.record());
    (void)f.close(db::Report::Quiet);
    return lines;
}

// Runs `setKey` twice, once on the header's buffer and once on the lines', so the setter must give
// the same key each time it is called.
DocumentRead readDocumentAndLines(db::DataContext& data, const KeySetter& setKey)
{
    DocumentRead read;
    read.header = readDocument(data, setKey);
    // Without a header the lines are not looked for and `failed` stays false: a missing document
    // counts as nothing to print, not as an error.
    if (!read.header)
        return read;
    if (auto lines = readDocumentLines(data, setKey))
        read.lines = std::move(*lines);
    else
        read.failed = true;
    return read;
}

// Meant for a read that gave nothing to print, yet Read maps to Completed too, so every value has
// an answer.
platform::report::PassOutcome passOutcome(ReadEnd end)
{
    using platform::report::PassOutcome;
    switch (end) {
    case ReadEnd::Read:
    case ReadEnd::NoDocument: return PassOutcome::Completed;  // nothing to print
    case ReadEnd::Cancelled: return PassOutcome::Cancelled;
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumeration.
    case ReadEnd::Failed: break;
    }
    return PassOutcome::Failed;
}

// Reads in a stream: `each` gets a reference to the file's own buffer, which the next read fills
// again, so it has to copy what it wants to keep. `header` is already filled when the read is
// cancelled or fails later on, so the caller must go by the returned end and not by whether there
// is a header.
ReadEnd readPassDocument(platform::report::PassControl& control, const KeySetter& setKey, std::optional<Record>& header,
                         const std::function<void(const Record&)>& each)
{
    header = readDocument(control.data(), setKey);
    if (!header)
        return ReadEnd::NoDocument;
    db::FileAccess& lines = *control.data().file(u"DOKPROME");
    if (lines.open() != db::Status::Ok)
        return ReadEnd::Failed;
    lines.record().clear();
    setKey(lines.record());
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) != db::Status::Ok)
        return ReadEnd::Failed;
    db::Status s = db::Status::NotFound;
    // The status is kept after the loop because it tells why the loop stopped.
    while ((s = lines.next(db::Report::Quiet)) == db::Status::Ok) {
        // Asked after a line is read and before it is handed over, so the line at which the cancel
        // is noticed does not reach `each`.
        if (control.cancelled())
            return ReadEnd::Cancelled;
        each(lines.record());
    }
    // NotFound is the normal end of the range, also for a document with no lines at all; another
    // status means the read broke off, and the lines handed over so far are incomplete.
    return s == db::Status::NotFound ? ReadEnd::Read : ReadEnd::Failed;
}

// With a count of 0 it returns true and reports no progress. A cancel that arrives during the last
// line is not seen here, so true means that all lines were printed, not that the pass is still
// wanted.
bool printLines(platform::report::PassControl& control, std::size_t count, const std::function<void(std::size_t)>& each)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (control.cancelled())
            return false;
        each(i);
        // Progress counts finished lines from 1: with 3 lines it tells 1 of 3, 2 of 3 and 3 of 3.
        control.progress(qint64(i) + 1, qint64(count));
    }
    return true;
}

// --- texts -------------------------------------------------------------------------------------

QString textOf(const std::optional<Record>& record, QStringView field)
{
    return record ? platform::clipped(record->text(field)) : QString();
}

// Day numbers of 0 and below count as no date and are kept from the picture, which would otherwise
// have to format them.
QString printedDay(platform::DayNumber day)
{
    return day > 0 ? platform::Picture::parse(u"@D06.").format(static_cast<long long>(day)) : QString();
}

// The result has `count` entries whether or not there is a note, so a caller can index it without
// a test.
std::vector<QString> noteLines(const std::optional<Record>& note, int count)
{
    std::vector<QString> lines;
    // Field names count from 1 and the vector from 0: for a count of 3, entries 0 to 2 hold
    // VRSTICA1 to VRSTICA3.
    for (int i = 0; i < count; ++i)
        lines.push_back(textOf(note, QStringLiteral("VRSTICA%1").arg(i + 1)));
    return lines;
}

FirmPrintTexts FirmPrintTexts::fromGlobals()
{
    const Globals& g = globals();
    FirmPrintTexts s;
    s.nazivFirme = g.NAZIVFIRME;
    s.nazivFirme2 = g.NazivFirme2;
    s.naslovFirme = g.NASLOVFIRME;
    s.postaKraj = g.POSTAKRAJ;
    s.telefon1 = g.TelefonFirme1;
    s.telefon2 = g.TelefonFirme2;
    s.telefaks = g.TelefaksFirme;
    s.email = g.EmailFirme;
    s.splet = g.SpletFirme;
    s.davcnaStevilka = g.DAVCNASTEVILKA;
    s.valutaKapitala = g.VALUTAKAPITALA;
    // A firm number of 0 is taken as unset and becomes 1, the struct's own default, so the lookup
    // in APPINS has a usable key.
    s.sifraFirme = g.SifraFirme == 0 ? 1 : g.SifraFirme;
    return s;
}

// Texts followed by another part are clipped so that their trailing blanks do not open a gap
// before the separator; the last text of each line needs no clipping. The separators and captions
// stand even when a text is empty, so an empty second name leaves the name with a blank at its
// end.
FirmHeading firmHeading(const FirmPrintTexts& s)
{
    return {
        .name = platform::clipped(s.nazivFirme) + u' ' + s.nazivFirme2,
        .address = platform::clipped(s.naslovFirme) + QStringLiteral(", ") + s.postaKraj,
        .phones = QStringLiteral("Telefoni ") + platform::clipped(s.telefon1) + QStringLiteral(", ") +
                  platform::clipped(s.telefon2) + QStringLiteral(", faks ") + s.telefaks,
        .web = QStringLiteral("E-naslov: ") + platform::clipped(s.email) + QStringLiteral(" Internet : ") + s.splet,
    };
}

// Chooses between two wordings by the legal form in the firm's record. Without a record the form
// is blank, so the company wording is used, with a capital of zero and blank registration data.
FirmFooter firmFooter(const FirmPrintTexts& s, const std::optional<Record>& firm, const FooterWording& w)
{
    const QString place = platform::clipped(s.nazivFirme) + QStringLiteral(", ") + platform::clipped(s.naslovFirme) +
                          QStringLiteral(", ") + platform::clipped(s.postaKraj);
    QString registered;
    if (firm) {
        const platform::DayNumber day = firm->day(u"DATUMSRG");
        // A day of 0 stays blank with `blankNoDate`; without it the 0 goes through the wording's
        // date picture and prints as that picture shows it.
        if (day > 0 || !w.blankNoDate)
            registered = platform::Picture::parse(w.datePicture).format(static_cast<long long>(day));
    }
    const QString form = textOf(firm, u"PRAVNAOBLIKA");
    FirmFooter f;
    // With `formInAnyCase` the form "S.p." is lowered to "s.p." and counts as a sole trader;
    // without it just the exact "S.P." does, and "S.p." gets the company wording.
    if (w.formInAnyCase ? form.toLower() == u"s.p." : form == u"S.P.") {
        f.line1 = place;
        f.line2 = QStringLiteral("Obrtno dovoljenje št. ") + textOf(firm, u"MATICNAOBRTNO") +
                  QStringLiteral(" z dne ") + registered + w.tradeActivity + textOf(firm, u"SIFRADEJAVNOSTI");
        return f;
    }
    const Decimal capital = firm ? firm->decimal(u"OSNOVNIKAPITAL") : Decimal();
    const QString amount = platform::Picture::parse(w.capitalPicture).format(capital);
    // The picture can pad the amount with blanks; trimming them closes the gap between the caption
    // and the currency, and a wording that wants the padding turns `trimCapital` off.
    f.line1 =
        place + w.capitalCaption + (w.trimCapital ? amount.trimmed() : amount) + w.beforeCurrency + s.valutaKapitala;
    f.line2 = QStringLiteral("SRG št. ") + textOf(firm, u"STEVILKASRG") + QStringLiteral(" z dne ") + registered +
              QStringLiteral(", sodišče ") + textOf(firm, u"REGISTRACIJAPRISODISCU") + QStringLiteral(", matična št.") +
              textOf(firm, u"MATICNAOBRTNO") + w.companyActivity + textOf(firm, u"SIFRADEJAVNOSTI");
    return f;
}

// --- layout ------------------------------------------------------------------------------------

platform::report::ReportLayout uprightA4(double points)
{
    platform::report::ReportLayout r;
    r.page = platform::report::PageSetup::a4();
    r.font = {.points = points};
    return r;
}

// --- the page of a document to a supplier --------------------------------------------------

std::vector<platform::report::ReportItem> supplierPageHeader(const SupplierPage& p, const SupplierPagePlaces& at)
{
    using platform::report::field;
    const platform::report::ReportFont bold{.bold = true};
    // The value goes in by reference through `shown`, so `p` itself must stay alive and in place
    // until the header band has printed, not just until this function returns.
    const auto placed = [](const Box& b, const QString& value, const QString& picture) {
        return field(b.x, b.y, b.width, b.height, shown(value), picture);
    };
    // Built ahead of the list because its font depends on a flag; the other items have a fixed
    // look.
    platform::report::ReportItem unitName = placed(at.unitName, p.unitName, QStringLiteral("@s60"));
    if (at.boldUnit)
        unitName.font = bold;
    // These pictures cap the text at 120 and 40 characters.
    const QString firmPicture = QStringLiteral("@s120");
    const QString supplierPicture = QStringLiteral("@s40");
    return {
        field(0, 0, 120, 5, shown(p.heading.name), firmPicture).inFont({.points = 11, .bold = true}),
        unitName,
        placed(at.address, p.heading.address, firmPicture),
        placed(at.phones, p.heading.phones, firmPicture),
        placed(at.web, p.heading.web, firmPicture),
        placed(at.vat, p.vat, QStringLiteral("@s40")),
        placed(at.unitPhone, p.unitPhone, QStringLiteral("@s30")),
        placed(at.unitFax, p.unitFax, QStringLiteral("@s30")),
        platform::report::line(0, at.rule, 190, at.rule),
        placed(at.unitAddress, p.unitAddress, at.unitAddressPicture),
        field(0, at.document, 90, 6, shown(p.title), QStringLiteral("@s30")).inFont({.points = 12, .bold = true}),
        field(0, at.document + 6, 90, 5, shown(p.number), at.numberPicture).inFont(bold),
        field(0, at.document + 11, 90, at.dateHeight, shown(p.date), QStringLiteral("@s30")),
        field(100, at.supplier, 90, 5, shown(p.supplier1), supplierPicture).inFont(bold),
        field(100, at.supplier + 5, 90, 4, shown(p.supplier2), supplierPicture),
        field(100, at.supplier + 9, 90, 4, shown(p.supplierStreet), supplierPicture),
        field(100, at.supplier + 13, 90, 4, shown(p.supplierTown), at.townPicture),
    };
}

// Column `c[i]` belongs to the i-th field below, so the array must follow this order: position,
// name, EAN, quantity, unit, price. The fields refer to `line`, so a print can build them once and
// refill the same object before each line's band.
std::vector<platform::report::ReportItem> supplierLineFields(const SupplierLine& line, const std::array<Column, 6>& c,
                                                             const QString& pricePicture)
{
    using platform::report::field;
    const double h = 5;
    return {
        field(c[0].x, 0, c[0].width, h, shown(line.position), QStringLiteral("@s8")),
        field(c[1].x, 0, c[1].width, h, shown(line.name), QStringLiteral("@s60")),
        field(c[2].x, 0, c[2].width, h, shown(line.ean), QStringLiteral("@s13")),
        field(c[3].x, 0, c[3].width, h, shown(line.quantity), QStringLiteral("@n-12`3B")).right(),
        field(c[4].x, 0, c[4].width, h, shown(line.unit), QStringLiteral("@s20")),
        field(c[5].x, 0, c[5].width, h, shown(line.price), pricePicture).right(),
    };
}

// The total is read when the band prints, so a print may declare the band first and add up the sum
// while its lines run; the variable must outlive the band.
platform::report::Band totalBand(const QString& caption, Column captionAt, const Decimal& total, Column totalAt,
                                 const QString& picture)
{
    using namespace platform::report;
    const ReportFont bold{.bold = true};
    return band(QStringLiteral("Skupaj"), 8,
                {
                    line(0, 1, 190, 1),
                    text(captionAt.x, 2, captionAt.width, 5, caption).inFont(bold),
                    field(totalAt.x, 2, totalAt.width, 5, shown(total), picture).right().inFont(bold),
                });
}

std::vector<platform::report::ReportItem> pageNumberItems(double y)
{
    using namespace platform::report;
    return {
        line(0, y, 190, y),
        text(150, y + 1, 12, 4, QStringLiteral("Stran:")),
        pageNumber(162, y + 1, 28, 4),
    };
}

// BlockLine holds its text by reference and `shown` keeps that reference, so the strings named in
// the list must outlive the items, although the list itself need not.
std::vector<platform::report::ReportItem> textBlock(double x, double top, double width, double step,
                                                    std::initializer_list<BlockLine> lines, bool boldFirst)
{
    std::vector<platform::report::ReportItem> items;
    for (const BlockLine& line : lines) {
        // The number of items so far gives the row: with top 20 and step 4 the fields stand at 20,
        // 24 and 28.
        items.push_back(
            platform::report::field(x, top + step * double(items.size()), width, step, shown(line.text), line.picture));
        // Tested after the push, so a size of 1 means the item just added is the first.
        if (boldFirst && items.size() == 1)
            items.back().font = platform::report::ReportFont{.bold = true};
    }
    return items;
}

platform::report::ReportItem headingField(double x, double width, const QString& text, const QString& picture)
{
    return platform::report::field(x, 0, width, 6, shown(text), picture).inFont({.points = 12, .bold = true});
}

void addLogo(std::vector<platform::report::ReportItem>& items, const Box& place, const QString& logo)
{
    if (!logo.isEmpty())
        items.push_back(platform::report::image(place.x, place.y, place.width, place.height, logo));
}

// `more` is taken by value and its items are moved out, so a caller with a temporary pays for no
// copies.
void append(std::vector<platform::report::ReportItem>& items, std::vector<platform::report::ReportItem> more)
{
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The heading stands at the band's top and is 6 high, whatever `block.y` says, so a block that
// starts above 6 would overlap it where their widths meet.
std::vector<platform::report::ReportItem> titledBlock(Column titleAt, const QString& title, const QString& picture,
                                                      const Box& block, std::initializer_list<BlockLine> lines)
{
    std::vector<platform::report::ReportItem> items{headingField(titleAt.x, titleAt.width, title, picture)};
    append(items, textBlock(block.x, block.y, block.width, block.height, lines));
    return items;
}

void closeHeading(std::vector<platform::report::ReportItem>& items, double rule, const Box& place, const QString& logo)
{
    items.push_back(platform::report::line(0, rule, 190, rule));
    addLogo(items, place, logo);
}

namespace {

// Takes the item by value and hands it back changed; Left needs no call because it is how an item
// stands by default.
platform::report::ReportItem aligned(platform::report::ReportItem item, Align align)
{
    switch (align) {
    case Align::Left: break;
    case Align::Right: return std::move(item).right();
    case Align::Centre: return std::move(item).centred();
    }
    return item;
}

}  // namespace

// Headings and fields go to separate lists because they belong to different bands, but both use
// the column's `x` and `y`, which keeps a caption in line with its values.
void addColumns(std::vector<platform::report::ReportItem>& headings, std::vector<platform::report::ReportItem>& fields,
                std::initializer_list<LineColumn> columns)
{
    for (const LineColumn& c : columns) {
        if (c.caption) {
            // A caption width of 0 means the same as the field's: a column 20 wide with
            // captionWidth 0 gets a heading 20 wide, with captionWidth 35 one of 35.
            const double width = c.captionWidth > 0 ? c.captionWidth : c.width;
            headings.push_back(
                aligned(platform::report::text(c.x, c.y, width, 4.5, *c.caption), c.captionLeft ? Align::Left : c.align)
                    .inFont({.bold = true}));
        }
        // A column without a value function is a heading alone; adding a field for it would leave
        // an item with nothing to call when the band prints.
        if (c.value)
            fields.push_back(aligned(platform::report::field(c.x, c.y, c.width, 4.5, c.value, c.picture), c.align));
    }
}

// `done` may be empty, and a dialog that is null when the continuation runs is answered as
// Cancelled, so a caller that gave one hears an answer in both cases.
void openPreview(QWidget* window, const platform::report::PageModel& pages,
                 const platform::report::PreviewOptions& preview, platform::ui::Continuation done)
{
    using platform::report::PreviewWindow;
    platform::openWindowDialog(
        window, [&](QWidget* parent) { return new PreviewWindow(pages, preview, parent); },
        [done = std::move(done)](QDialog* dialog) {
            if (done)
                done(dialog ? static_cast<PreviewWindow*>(dialog)->result() : platform::ui::Response::Cancelled);
        });
}

// Keeps a reference, not a copy: the string is read each time the item asks for its value, so a
// print can change the variable between bands. It must outlive the item, and a temporary must not
// be passed.
platform::report::ItemValue shown(const QString& value)
{
    return [&value] { return db::Value(value); };
}

platform::report::ItemValue shown(const Decimal& value)
{
    return [&value] { return db::Value(value); };
}

// The same lifetime rule holds as for the other two; the value is copied out at each call, so a
// type chosen at run time prints as it stands then.
platform::report::ItemValue shown(const db::Value& value)
{
    return [&value] { return value; };
}

// --- option window -----------------------------------------------------------------------------

platform::report::OptionField remarkCodeField(const QString& key, platform::ui::WindowProcedure picker,
                                              std::function<QWidget*(platform::report::OptionWindow&)> next)
{
    using platform::report::OptionWindow;
    using platform::ui::Response;
    platform::report::OptionField f =
        platform::report::numberField(key, QStringLiteral("Šifra opombe :"), QStringLiteral("@n2"));
    // `picker` and `next` are copied on into the click handler, not moved, since the button can be
    // pressed more than once.
    f.beside = [key, picker = std::move(picker), next = std::move(next)](OptionWindow& window, QLineEdit* entry,
                                                                         QHBoxLayout* row) {
        auto* lookup = new QPushButton(QStringLiteral("..."), &window);
        row->addWidget(lookup);
        // The window is the connection's context object, so the handler is disconnected when the
        // window is destroyed. The guarded pointers cover the time a picker is open, when the
        // window or one of its controls may go away.
        QObject::connect(
            lookup, &QPushButton::clicked, &window,
            [key, picker, next, win = QPointer<OptionWindow>(&window), entry = QPointer<QLineEdit>(entry),
             lookup = QPointer<QPushButton>(lookup)] {
                if (!win || !entry)
                    return;
                // A note chosen moves on to the window's next control (else back to the
                // code); a cancel leaves the focus on the button.
                QWidget* onward = next ? next(*win) : nullptr;
                platform::ui::callPicker(
                    *entry,
                    {.picked = platform::ui::FocusBack::on(onward ? onward : entry.data()),
                     .cancelled = platform::ui::FocusBack::on(lookup)},
                    [&picker, &win](platform::ui::Continuation back) {
                        picker(win->context(), platform::ui::Request::Select, std::move(back));
                    },
                    [key, next, win, entry](Response r) {
                        // The picker's answer can arrive after the window or the entry is gone, so
                        // both are tested again here; a response other than Completed leaves the
                        // code as it was.
                        if (!win || r != Response::Completed || !entry)
                            return;
                        // The picker leaves the chosen code in the context's values under `key`.
                        // With `next` it is set through the window, otherwise it is written into
                        // the entry as a whole number.
                        if (next)
                            win->setValue(key, win->context().values.value(key));
                        else
                            entry->setText(QString::number(win->context().values.value(key).toInt()));
                    });
            });
    };
    return f;
}

// The `report` given here is an empty procedure that just fills the place; the caller must set the
// real one before the window is opened, as installPrintWindow does.
platform::report::OptionWindowDeclaration printOptionWindow(const PrintNames& names,
                                                            std::vector<platform::report::OptionField> fields)
{
    return {
        .procedure = names.window,
        .title = names.title,
        .fields = std::move(fields),
        .startCaption = QStringLiteral(" Tiskaj [F5]"),
        .cancelCaption = QStringLiteral(" Prekliči"),
        .report = [] { return platform::report::ReportProcedure{}; },
    };
}

platform::report::ReportProcedure printReport(const PrintNames& names, platform::report::ReportWork print)
{
    platform::report::ReportProcedure report;
    report.procedure = names.report;
    report.title = names.previewTitle;
    report.printerTitle = QStringLiteral("Izberi tiskalnik");
    report.print = std::move(print);
    return report;
}

// A key missing from `values` reads as 0, so the check is off and the note code is 0, for which
// readStandardNote gives no note. The supplier's note check is not read.
SupplierLineOptions SupplierLineOptions::from(const QVariantMap& values)
{
    SupplierLineOptions o;
    o.catalogue = values.value(supplieroptions::kCatalogue).toInt() != 0;
    o.origin = values.value(supplieroptions::kOrigin).toInt() != 0;
    o.noteCode = values.value(supplieroptions::kNoteCode).toInt();
    return o;
}

// Shares its name with the function for a line's band fields above; the argument types tell them
// apart. The remark code gets no `next`, so a chosen note goes into the entry and the focus
// returns there.
std::vector<platform::report::OptionField> supplierLineFields(platform::ui::WindowProcedure notePicker)
{
    using platform::report::checkField;
    return {checkField(supplieroptions::kCatalogue, QStringLiteral(" Izpis kataloške številke")),
            checkField(supplieroptions::kOrigin, QStringLiteral(" Izpis poreklo izdelka")),
            checkField(supplieroptions::kSupplierNote, QStringLiteral(" Izpis opombe dobavitelja")),
            remarkCodeField(supplieroptions::kNoteCode, std::move(notePicker))};
}

QString pdfPrintsFolder(const QString& folderSetting, const platform::PathMap& paths)
{
    const QString folder = paths.toLocal(folderSetting);
    // The test is on the mapped path, so a setting that maps to nothing falls back to the data
    // folder as well.
    return folder.isEmpty() ? paths.dataFolder() : folder;
}

}  // namespace shell::documentprint
