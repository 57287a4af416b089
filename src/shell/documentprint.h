#pragma once
// What the prints of the document families (orders, supplier returns, delivery notes,
// pro-forma and advance invoices) share: the records a print reads beside its document
// (kind, warehouse, partner and post, salesman, standard note, firm), the document's
// lines, the texts of the firm's heading and the page footer by its legal form, and
// the remark code with its lookup in a print's option window. Each print keeps its own
// layout and wording; where the wording of one part differs, the print names its
// variant (FooterWording).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/report/layout.h"
#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/report/preview.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace platform {
class PathMap;
}

namespace shell::documentprint {

// The names a document print reads its records and writes its texts with.
using platform::clipped;
using platform::Decimal;
using platform::data::Record;

using KeySetter = std::function<void(platform::data::Record&)>;

// --- reading ----------------------------------------------------------------------------------

// The record of `file` in `data` by `key`, read beside the file's buffer (readAside);
// nothing when the file is unknown or holds no such record.
std::optional<platform::data::Record> readRecord(platform::data::DataContext& data, QStringView file, QStringView key,
                                                 const KeySetter& setKey);

// The document's header (DOKUMENT) by the key `setKey` puts into its buffer.
std::optional<platform::data::Record> readDocument(platform::data::DataContext& data, const KeySetter& setKey);
// The transaction kind (SFVRPROM) of a sales type, document mark and kind.
std::optional<platform::data::Record> readKind(platform::data::DataContext& data, const QString& salesType,
                                               const QString& mark, std::uint16_t kind);
// The warehouse (SFENOTE).
std::optional<platform::data::Record> readUnit(platform::data::DataContext& data, std::int64_t unit);
// The partner (SFPARTN) and its post (SFPTT by the partner's country and post code).
std::optional<platform::data::Record> readPartner(platform::data::DataContext& data, std::int64_t code);
std::optional<platform::data::Record> readPost(platform::data::DataContext& data,
                                               const std::optional<platform::data::Record>& partner);
// The salesman or representative (SFPRODAJ).
std::optional<platform::data::Record> readSalesman(platform::data::DataContext& data, std::int64_t code);
// The standard note (SFOPOMBE) of a kind; nothing for code 0.
std::optional<platform::data::Record> readStandardNote(platform::data::DataContext& data, std::int64_t kind,
                                                       std::int64_t code);
// The firm (APPINS).
std::optional<platform::data::Record> readFirm(platform::data::DataContext& data, std::int64_t firm);
// The product (ARTIKLI) of an EAN code.
std::optional<platform::data::Record> readProduct(platform::data::DataContext& data, const QString& ean);

// The lines of the document (DOKPROME) whose key `setKey` puts into the buffer, in line
// order; nothing when the file cannot be opened. The file is closed afterwards.
std::optional<std::vector<platform::data::Record>> readDocumentLines(platform::data::DataContext& data,
                                                                     const KeySetter& setKey);

// The header and the lines of a document: no header when there is no such document
// (its lines then not read), `failed` when its lines could not be read.
// What the order and the supplier return read beside their header: the warehouse, the
// transaction kind, the partner, the salesman (REFERENT) and the standard note `noteCode`
// of the kind. `Id` is the document's key (enota, vrstaProdaje, oznakaDokumenta,
// vrstaPrometa).
struct DocumentSurroundings {
    std::optional<platform::data::Record> unit, kind, partner, salesman, note;
};
template <class Id>
DocumentSurroundings readSurroundings(platform::data::DataContext& data, const Id& id,
                                      const platform::data::Record& header, std::int64_t noteCode)
{
    DocumentSurroundings around;
    around.unit = readUnit(data, id.enota);
    around.kind = readKind(data, id.vrstaProdaje, id.oznakaDokumenta, id.vrstaPrometa);
    around.partner = readPartner(data, header.integer(u"PARTNER"));
    around.salesman = readSalesman(data, header.integer(u"REFERENT"));
    around.note = readStandardNote(data, id.vrstaPrometa, noteCode);
    return around;
}

struct DocumentRead {
    std::optional<platform::data::Record> header;
    std::vector<platform::data::Record> lines;
    bool failed = false;
    DocumentSurroundings around;  // read by readWholeDocument only

    // Whether the print has a document to print (a header and its lines).
    bool found() const { return header && !failed; }
    // The end of a pass that has none: failed, or nothing to print (the engine's notice).
    platform::report::PassOutcome nothingToPrint() const
    {
        return failed ? platform::report::PassOutcome::Failed : platform::report::PassOutcome::Completed;
    }
};
DocumentRead readDocumentAndLines(platform::data::DataContext& data, const KeySetter& setKey);

// The header and the lines of the document `id` names and, when both are read, what the
// order and the supplier return read beside them (readSurroundings).
template <class Id>
DocumentRead readWholeDocument(platform::data::DataContext& data, const Id& id, std::int64_t noteCode)
{
    DocumentRead read = readDocumentAndLines(data, [&id](platform::data::Record& k) { id.setInto(k); });
    if (read.found())
        read.around = readSurroundings(data, id, *read.header, noteCode);
    return read;
}

// How the read of a print's document ended: read, no such document (nothing to print),
// cancelled, or failed.
enum class ReadEnd : std::uint8_t { Read, NoDocument, Cancelled, Failed };

// The pass's end for a read that did not end with the document read.
platform::report::PassOutcome passOutcome(ReadEnd end);

// The header of the document of a print's pass, into `header`, then its lines in line
// order, each handed to `each` as it is read. A cancel of the pass stops the read; a
// range that cannot be set or a read that fails fails it. The lines' file stays open for
// the rest of the pass.
ReadEnd readPassDocument(platform::report::PassControl& control, const KeySetter& setKey,
                         std::optional<platform::data::Record>& header,
                         const std::function<void(const platform::data::Record&)>& each);

// The header of the document `id` names and its lines, each as `line` makes it of its
// record, read so (readPassDocument); nothing when the read did not end with the document
// read, `end` then telling how it ended.
template <class Line>
struct PassDocument {
    platform::data::Record header;
    std::vector<Line> lines;
};
template <class Id, class MakeLine>
auto readPassDocument(platform::report::PassControl& control, const Id& id, ReadEnd& end, MakeLine line)
    -> std::optional<PassDocument<std::invoke_result_t<MakeLine&, const platform::data::Record&>>>
{
    std::optional<platform::data::Record> header;
    std::vector<std::invoke_result_t<MakeLine&, const platform::data::Record&>> lines;
    end = readPassDocument(
        control, [&id](platform::data::Record& k) { id.setInto(k); }, header,
        [&lines, &line](const platform::data::Record& r) { lines.push_back(line(r)); });
    if (end != ReadEnd::Read)
        return std::nullopt;
    return PassDocument<typename decltype(lines)::value_type>{std::move(*header), std::move(lines)};
}

// Each of `count` lines of a print by its index, the progress told after each; false
// when the pass is cancelled before a line.
bool printLines(platform::report::PassControl& control, std::size_t count,
                const std::function<void(std::size_t)>& each);

// --- texts -------------------------------------------------------------------------------------

// A field's text without its trailing blanks; blank without a record.
QString textOf(const std::optional<platform::data::Record>& record, QStringView field);
// A date as the prints show it ("@D06."), blank for no date.
QString printedDay(platform::DayNumber day);
// The lines 1 to `count` of a standard note ("VRSTICA1" ...), blank without a note.
std::vector<QString> noteLines(const std::optional<platform::data::Record>& note, int count);

// The firm's texts a print takes from the settings, copied when the print is set up.
struct FirmPrintTexts {
    QString nazivFirme, nazivFirme2, naslovFirme, postaKraj;
    QString telefon1, telefon2, telefaks, email, splet;
    std::int32_t davcnaStevilka = 0;
    QString valutaKapitala;
    std::uint16_t sifraFirme = 1;  // the firm's record in APPINS

    static FirmPrintTexts fromGlobals();
};

// The firm's heading lines as the order and the return print them: the name with its
// second line, the address, "Telefoni ..., faks ..." and "E-naslov: ... Internet : ...";
// the other prints take the name and the address.
struct FirmHeading {
    QString name, address, phones, web;
};
FirmHeading firmHeading(const FirmPrintTexts& firm);

// How a print words the firm's page footer; the two legal forms are the same everywhere
// ("Obrtno dovoljenje št. ..." for a sole trader "S.P.", "SRG št. ..." with the capital
// otherwise), the variants differ in small things the prints have always printed.
struct FooterWording {
    bool formInAnyCase = false;  // "s.p." in any case counts as a sole trader
    QString datePicture = QStringLiteral("@D06.");
    bool blankNoDate = true;  // no registration date prints blank (else as the picture shows 0)
    QString tradeActivity = QStringLiteral(" šifra dejavnosti ");
    QString capitalCaption = QStringLiteral(", osnovni kapital podjetja ");
    QString capitalPicture = QStringLiteral("@n15`2B");
    bool trimCapital = true;
    QString beforeCurrency = QStringLiteral(" ");
    QString companyActivity = QStringLiteral(", šifra dejav. ");
};

struct FirmFooter {
    QString line1, line2;
};

// The footer's two lines from the firm's texts and its APPINS record.
FirmFooter firmFooter(const FirmPrintTexts& firm, const std::optional<platform::data::Record>& record,
                      const FooterWording& wording = {});

// --- layout ------------------------------------------------------------------------------------

// An A4 page upright in `points` (the document prints' page).
platform::report::ReportLayout uprightA4(double points = 8);

// A band item's value read from a local of the print when the band prints.
platform::report::ItemValue shown(const QString& value);
platform::report::ItemValue shown(const platform::Decimal& value);
platform::report::ItemValue shown(const platform::data::Value& value);

// One field a text from `top` down, `step` apart, each `width` by `height` at `x`: the
// lines of a note or of the remarks.
template <std::size_t N>
std::vector<platform::report::ReportItem> lineFields(double x, double top, double width, double height, double step,
                                                     const std::array<QString, N>& texts, const QString& picture)
{
    std::vector<platform::report::ReportItem> items;
    for (std::size_t i = 0; i < N; ++i)
        items.push_back(platform::report::field(x, top + step * double(i), width, height, shown(texts[i]), picture));
    return items;
}

// --- the page of a document to a supplier --------------------------------------------------
// The order and the supplier return print a document to a supplier on the same page: the
// firm's heading beside the warehouse, the document's name, number and date and the
// supplier's name and address above the lines, the first six fields of a line, the total
// and the page number. Each print places them and adds its own.

// A place in a band, in mm.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// A column of a line band: its left edge and its width, in mm.
struct Column {
    double x = 0, width = 0;
};

// The texts of the page header.
struct SupplierPage {
    FirmHeading heading;
    QString unitName, vat, unitAddress, unitPhone, unitFax;
    QString title, number, date;
    QString supplier1, supplier2, supplierStreet, supplierTown;
};

// Where a print places them. The firm's name stands at the top left, the document's name,
// number and date at the left one under another, the supplier's lines at the right.
struct SupplierPagePlaces {
    Box unitName, address, phones, web, vat, unitPhone, unitFax, unitAddress;
    double rule = 0;      // the line across the page under the firm's block
    double document = 0;  // the top of the document's name
    double supplier = 0;  // the top of the supplier's name
    // How the two prints differ in showing them.
    bool boldUnit = false;
    double dateHeight = 5;
    QString unitAddressPicture, numberPicture, townPicture;
};

std::vector<platform::report::ReportItem> supplierPageHeader(const SupplierPage& page, const SupplierPagePlaces& at);

// A line's first fields: its position, name, EAN code, quantity, unit and price.
struct SupplierLine {
    QString position, name, ean, unit;
    platform::Decimal quantity, price;
};

// The fields in the columns of the line band (5 high), in the order above.
std::vector<platform::report::ReportItem> supplierLineFields(const SupplierLine& line,
                                                             const std::array<Column, 6>& columns,
                                                             const QString& pricePicture);

// The band "Skupaj": a line across, the caption and the total in bold.
platform::report::Band totalBand(const QString& caption, Column captionAt, const platform::Decimal& total,
                                 Column totalAt, const QString& picture);

// A line across the page at `y` and "Stran:" with "n od m" under it at the right.
std::vector<platform::report::ReportItem> pageNumberItems(double y);

// A line of a block of texts: its text and its picture.
struct BlockLine {
    const QString& text;
    QString picture;
};

// The fields of a block of texts one under another from `top`, each `step` below the one
// before and as high, `width` wide at `x`; the first in bold with `boldFirst`.
std::vector<platform::report::ReportItem> textBlock(double x, double top, double width, double step,
                                                    std::initializer_list<BlockLine> lines, bool boldFirst = false);

// A heading text of a document print in 12 points bold, 6 high at the band's top: the
// firm's name, the document's title.
platform::report::ReportItem headingField(double x, double width, const QString& text, const QString& picture);

// The logo at `place` added to `items` when there is one.
void addLogo(std::vector<platform::report::ReportItem>& items, const Box& place, const QString& logo);

// A heading text (headingField) at `titleAt` over a block of texts (textBlock) at `block`,
// whose height is the step of its lines: the firm's name over its address, a document's
// title over its number and date.
std::vector<platform::report::ReportItem> titledBlock(Column titleAt, const QString& title, const QString& picture,
                                                      const Box& block, std::initializer_list<BlockLine> lines);

// The end of a print's heading band: a line across the page at `rule`, then the logo at
// `place` when there is one.
void closeHeading(std::vector<platform::report::ReportItem>& items, double rule, const Box& place, const QString& logo);

// How a line column's heading and field stand in their place.
enum class Align : std::uint8_t { Left, Right, Centre };

// A column of a print's line band with its heading in the band above, both 4.5 high at
// the same place: the heading's caption in bold (none without a heading; an empty one
// prints nothing) and the line's field (none for a heading alone).
struct LineColumn {
    double x = 0, y = 0, width = 0;
    std::optional<QString> caption;
    platform::report::ItemValue value;
    QString picture;
    Align align = Align::Left;
    double captionWidth = 0;   // the heading's width where it differs from the field's
    bool captionLeft = false;  // the heading at the left over a field at the right
};

// The headings of `columns` added to `headings` and their fields to `fields`, in order.
void addColumns(std::vector<platform::report::ReportItem>& headings, std::vector<platform::report::ReportItem>& fields,
                std::initializer_list<LineColumn> columns);

// `more` added at the end of `items`.
void append(std::vector<platform::report::ReportItem>& items, std::vector<platform::report::ReportItem> more);

// --- preview ----------------------------------------------------------------------------------

// The preview of `pages` as a dialog over `window`; its result goes to `done` (when the
// caller gave one) as the preview closes.
void openPreview(QWidget* window, const platform::report::PageModel& pages,
                 const platform::report::PreviewOptions& preview, platform::ui::Continuation done);

// --- option window -----------------------------------------------------------------------------

// "Šifra opombe :" (value `key`, "@n2") with its lookup button "...", which calls
// `picker` (the standard notes of the print's kind): a note chosen puts its code into
// the entry and the focus there, or, with `next`, sets the window's value and moves the
// focus to the control `next` names; a picker left without a choice gives the focus back
// to the button.
platform::report::OptionField remarkCodeField(
    const QString& key, platform::ui::WindowProcedure picker,
    std::function<QWidget*(platform::report::OptionWindow& window)> next = {});

// A print's names: its option window (installed by name) with the window's title, its
// report, and the preview's title (empty: the report's name).
struct PrintNames {
    QString window, title, report, previewTitle;
};
// The option window of a print with `fields`, " Tiskaj [F5]" and " Prekliči"; the caller
// sets its report.
platform::report::OptionWindowDeclaration printOptionWindow(const PrintNames& names,
                                                            std::vector<platform::report::OptionField> fields);
// The report of a print that `print` writes, its printer chosen under "Izberi tiskalnik".
platform::report::ReportProcedure printReport(const PrintNames& names, platform::report::ReportWork print);
// The print's option window, as `window` declares it, installed by its name: its report
// is the one `report` makes of the Options the window leaves in its context's values
// (Options::from), as they are when its start button is pressed.
template <class Options>
void installPrintWindow(const PrintNames& names, std::function<platform::report::OptionWindowDeclaration()> window,
                        platform::report::ReportProcedure (*report)(const Options&))
{
    shell::installWindowProcedure(
        names.window, [window = std::move(window), report](platform::ui::WindowContext& context, platform::ui::Request,
                                                           platform::ui::Continuation done) {
            platform::report::OptionWindowDeclaration d = window();
            d.report = [&context, report] { return report(Options::from(context.values)); };
            platform::report::openOptionWindow(context, std::move(d), std::move(done));
        });
}

// --- the options of a print to a supplier -----------------------------------------------------
// The order and the supplier return print, as their option windows say, each line's
// catalogue number and the product's origin, and the standard note of the code chosen;
// " Izpis opombe dobavitelja" is kept and prints nothing. The window's values:
namespace supplieroptions {
inline const QString& kCatalogue = shell::handover::CHECKBOX3;
inline const QString& kOrigin = shell::handover::CHECKBOX4;
inline const QString& kSupplierNote = shell::handover::CHECKBOX5;
inline const QString& kNoteCode = shell::handover::SIFRAOPOMBE;
}  // namespace supplieroptions

struct SupplierLineOptions {
    bool catalogue = false;
    bool origin = false;
    int noteCode = 0;

    // The options in `values`.
    static SupplierLineOptions from(const QVariantMap& values);
};

// The folder of the PDF prints: the "Imenik s PDF izpisi" setting as this station reaches
// it, the data folder when the setting is empty.
QString pdfPrintsFolder(const QString& folderSetting, const platform::PathMap& paths);

// Their fields: " Izpis kataloške številke", " Izpis poreklo izdelka", " Izpis opombe
// dobavitelja" and "Šifra opombe :" whose "..." calls `notePicker`.
std::vector<platform::report::OptionField> supplierLineFields(platform::ui::WindowProcedure notePicker);

}  // namespace shell::documentprint
