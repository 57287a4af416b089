#include "shell/documentprint.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace shell::documentprint {

using platform::Decimal;
using platform::data::Record;
namespace db = platform::data;

// --- reading ----------------------------------------------------------------------------------

std::optional<Record> readRecord(db::DataContext& data, QStringView file, QStringView key, const KeySetter& setKey)
{
    db::FileAccess* access = data.file(file);
    return access ? readAside(*access, key, setKey) : std::nullopt;
}

std::optional<Record> readDocument(db::DataContext& data, const KeySetter& setKey)
{
    return readRecord(data, u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", setKey);
}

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

std::optional<Record> readPost(db::DataContext& data, const std::optional<Record>& partner)
{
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

std::optional<std::vector<Record>> readDocumentLines(db::DataContext& data, const KeySetter& setKey)
{
    db::FileAccess& f = *data.file(u"DOKPROME");
    if (f.open(db::Report::Quiet) != db::Status::Ok)
        return std::nullopt;
    std::vector<Record> lines;
    f.record().clear();
    setKey(f.record());
    if (f.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == db::Status::Ok)
        while (f.next(db::Report::Quiet) == db::Status::Ok)
            lines.push_back(f.record());
    (void)f.close(db::Report::Quiet);
    return lines;
}

DocumentRead readDocumentAndLines(db::DataContext& data, const KeySetter& setKey)
{
    DocumentRead read;
    read.header = readDocument(data, setKey);
    if (!read.header)
        return read;
    if (auto lines = readDocumentLines(data, setKey))
        read.lines = std::move(*lines);
    else
        read.failed = true;
    return read;
}

LinesRead readPassLines(platform::report::PassControl& control, const KeySetter& setKey,
                        const std::function<void(const Record&)>& each)
{
    db::FileAccess& lines = *control.data().file(u"DOKPROME");
    if (lines.open() != db::Status::Ok)
        return LinesRead::Failed;
    lines.record().clear();
    setKey(lines.record());
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) != db::Status::Ok)
        return LinesRead::Failed;
    Status s = db::Status::NotFound;
    while ((s = lines.next(db::Report::Quiet)) == db::Status::Ok) {
        if (control.cancelled())
            return LinesRead::Cancelled;
        each(lines.record());
    }
    return s == db::Status::NotFound ? LinesRead::Read : LinesRead::Failed;
}

// --- texts -------------------------------------------------------------------------------------

QString textOf(const std::optional<Record>& record, QStringView field)
{
    return record ? platform::clipped(record->text(field)) : QString();
}

QString printedDay(platform::DayNumber day)
{
    return day > 0 ? platform::Picture::parse(u"@D06.").format(static_cast<long long>(day)) : QString();
}

std::vector<QString> noteLines(const std::optional<Record>& note, int count)
{
    std::vector<QString> lines;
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
    s.sifraFirme = g.SifraFirme == 0 ? 1 : g.SifraFirme;
    return s;
}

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

FirmFooter firmFooter(const FirmPrintTexts& s, const std::optional<Record>& firm, const FooterWording& w)
{
    const QString place = platform::clipped(s.nazivFirme) + QStringLiteral(", ") + platform::clipped(s.naslovFirme) +
                          QStringLiteral(", ") + platform::clipped(s.postaKraj);
    QString registered;
    if (firm) {
        const platform::DayNumber day = firm->day(u"DATUMSRG");
        if (day > 0 || !w.blankNoDate)
            registered = platform::Picture::parse(w.datePicture).format(static_cast<long long>(day));
    }
    const QString form = textOf(firm, u"PRAVNAOBLIKA");
    FirmFooter f;
    if (w.formInAnyCase ? form.toLower() == u"s.p." : form == u"S.P.") {
        f.line1 = place;
        f.line2 = QStringLiteral("Obrtno dovoljenje št. ") + textOf(firm, u"MATICNAOBRTNO") +
                  QStringLiteral(" z dne ") + registered + w.tradeActivity + textOf(firm, u"SIFRADEJAVNOSTI");
        return f;
    }
    const Decimal capital = firm ? firm->decimal(u"OSNOVNIKAPITAL") : Decimal();
    const QString amount = platform::Picture::parse(w.capitalPicture).format(capital);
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

platform::report::ItemValue shown(const QString& value)
{
    return [&value] { return db::Value(value); };
}

platform::report::ItemValue shown(const Decimal& value)
{
    return [&value] { return db::Value(value); };
}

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
    f.beside = [key, picker = std::move(picker), next = std::move(next)](OptionWindow& window, QLineEdit* entry,
                                                                         QHBoxLayout* row) {
        auto* lookup = new QPushButton(QStringLiteral("..."), &window);
        row->addWidget(lookup);
        QObject::connect(
            lookup, &QPushButton::clicked, &window,
            [key, picker, next, win = QPointer<OptionWindow>(&window), entry = QPointer<QLineEdit>(entry),
             lookup = QPointer<QPushButton>(lookup)] {
                if (!win)
                    return;
                picker(win->context(), platform::ui::Request::Select, [key, next, win, entry, lookup](Response r) {
                    if (!win)
                        return;
                    if (r == Response::Completed && entry) {
                        if (next) {
                            win->setValue(key, win->context().values.value(key));
                            if (QWidget* control = next(*win))
                                control->setFocus();
                        } else {
                            entry->setText(QString::number(win->context().values.value(key).toInt()));
                            entry->setFocus();
                        }
                    } else if (lookup) {
                        lookup->setFocus();
                    }
                });
            });
    };
    return f;
}

}  // namespace shell::documentprint
