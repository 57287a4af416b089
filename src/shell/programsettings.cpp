#include "shell/programsettings.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

#include <QDir>

#include <type_traits>

namespace shell {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSplosno = u"SPLOŠNO"_s;
const QString kProdajaVP = u"PRODAJAVP"_s;
const QString kIzpisi = u"IZPISI"_s;
const QString kEracuni = u"Eracuni"_s;
const QString kPdf = u"PDF"_s;

// A setting of a member of Globals: numbers as their digits, decimals with their
// places, texts as they are.
template <auto Member>
ProgramSetting setting(const char* name, const QString& section, const char* key, Written written)
{
    using T = std::remove_cvref_t<decltype(std::declval<Globals&>().*Member)>;
    ProgramSetting s;
    s.name = QString::fromUtf8(name);
    s.section = section;
    s.key = QString::fromUtf8(key);
    s.written = written;
    s.text = [](const Globals& g) -> QString {
        const T& v = g.*Member;
        if constexpr (std::is_integral_v<T>)
            return QString::number(v);
        else if constexpr (std::is_same_v<T, platform::Decimal>)
            return QString::fromStdString(v.toString(2));
        else
            return v.text();
    };
    s.take = [](Globals& g, const QString& text) {
        T& v = g.*Member;
        if constexpr (std::is_integral_v<T>)
            v = platform::settingWhole<T>(text);
        else if constexpr (std::is_same_v<T, platform::Decimal>)
            v = platform::settingDecimal(text, 2);
        else
            v = text;
    };
    return s;
}

std::vector<ProgramSetting> makeSettings()
{
    using W = Written;
    using G = Globals;
    return {
        // " &SPLOŠNO "
        setting<&G::OSNOVNAENOTA>("OSNOVNAENOTA", kSplosno, "OsnovnoSkladisce", W::AtOnce),
        setting<&G::ENOSKLADISCE>("ENOSKLADISCE", kSplosno, "EnoSkladisce", W::AtOnce),
        setting<&G::VRSTAIZPISARACUNA>("VRSTAIZPISARACUNA", kSplosno, "Vrsta izpisa racuna", W::Confirmed),
        setting<&G::DOVOLJENOSPREMINJANJE>("DOVOLJENOSPREMINJANJE", kSplosno, "Popravki", W::Confirmed),
        setting<&G::VALUTAKAPITALA>("VALUTAKAPITALA", kSplosno, "Valuta kapitala", W::Confirmed),
        setting<&G::POSEBENPOPUST>("POSEBENPOPUST", kSplosno, "PosebenPopust", W::OnClosing),
        setting<&G::VRSTAPROMETALP>("VRSTAPROMETALP", kSplosno, "Vrsta prometa LP", W::Confirmed),
        setting<&G::STAROSTRACUNA>("STAROSTRACUNA", kSplosno, "StarostRacuna", W::Confirmed),
        setting<&G::UPORABASTRM>("UPORABASTRM", kSplosno, "UporabaSTRM", W::Confirmed),
        setting<&G::PARTNERJINORKAL>("PARTNERJINORKAL", kSplosno, "PartnerjiFIN", W::Confirmed),
        setting<&G::VRSTAPRODAJEVP>("VRSTAPRODAJEVP", kProdajaVP, "VrstaProdajeVP", W::Confirmed),
        setting<&G::POGONUSB>("POGONUSB", u"PRENOSI"_s, "PogonUSB", W::OnClosing),
        setting<&G::OZNAKADOKNABAVAVP>("OZNAKADOKNABAVAVP", kProdajaVP, "OznakaDokNabavaVP", W::Confirmed),
        setting<&G::OZNAKADOKIZDAJAVP>("OZNAKADOKIZDAJAVP", kProdajaVP, "OznakaDokIzdajaVP", W::Confirmed),
        setting<&G::OZNAKADOKRACUNVP>("OZNAKADOKRACUNVP", kProdajaVP, "OznakaDokRacunVP", W::Confirmed),
        setting<&G::VRSTAPROMENABAVAVP>("VRSTAPROMENABAVAVP", kProdajaVP, "VrstaPromeNabavaVP", W::Confirmed),
        setting<&G::VRSTAPROMEIZDAJAVP>("VRSTAPROMEIZDAJAVP", kProdajaVP, "VrstaPromeIzdajaVP", W::Confirmed),
        setting<&G::VRSTAPROMERACUNVP>("VRSTAPROMERACUNVP", kProdajaVP, "VrstaPromeRacunVP", W::Confirmed),
        setting<&G::PodgrupaDobavitelj>("PodgrupaDobavitelj", kIzpisi, "PodgrupaDobavitelj", W::AtOnce),
        setting<&G::FIKSNAOPOMBARACUNA>("FIKSNAOPOMBARACUNA", kSplosno, "Fiksna opomba računa", W::Confirmed),
        setting<&G::SPODNJAVRSTA1>("SPODNJAVRSTA1", kSplosno, "Spodnja vrstica 1", W::Confirmed),
        setting<&G::SPODNJAVRSTA2>("SPODNJAVRSTA2", kSplosno, "Spodnja vrstica 2", W::Confirmed),
        // " IZPISI DOKUMENTOV "
        setting<&G::IZPISZAKLJUCNICA>("IZPISZAKLJUCNICA", kSplosno, "Izpis zakljucnice", W::Confirmed),
        setting<&G::TEKSTTOVORNILIST>("TEKSTTOVORNILIST", kSplosno, "Zakljucnica tekst", W::Confirmed),
        setting<&G::IZPISSKLADISCA>("IZPISSKLADISCA", kSplosno, "Izpis skladišča", W::Confirmed),
        setting<&G::SKLICPREDRACUN>("SKLICPREDRACUN", kSplosno, "SklicPredracun", W::Confirmed),
        setting<&G::IZPISOVPREVZEMA>("IZPISOVPREVZEMA", kSplosno, "IzpisovPrevzema", W::Confirmed),
        setting<&G::POPUSTZAGOTOVINO>("POPUSTZAGOTOVINO", kSplosno, "PopustZaGotovino", W::Confirmed),
        setting<&G::IZPISPREDRACUNAPODROBNO>("IZPISPREDRACUNAPODROBNO", kSplosno, "IzpisPredracunaPodrobno",
                                             W::Confirmed),
        setting<&G::TAKOJIZPISRACUNA>("TAKOJIZPISRACUNA", kSplosno, "IzpisRacunaPoPrenosuDob", W::Confirmed),
        setting<&G::KALOSIFRA>("KALOSIFRA", kIzpisi, "SifraKalo", W::OnClosing),
        setting<&G::WORDPREDOGLED>("WORDPREDOGLED", kSplosno, "WordPredogled", W::OnClosing),
        setting<&G::PREDOGLEDDOBAVNICE>("PREDOGLEDDOBAVNICE", kIzpisi, "PredogledDobavnice", W::OnClosing),
        setting<&G::IZPISINFOKOLICINE>("IZPISINFOKOLICINE", kSplosno, "IzpisInfoKolicine", W::Confirmed),
        setting<&G::OSVEZITEVDOK>("OSVEZITEVDOK", kSplosno, "OsvezitevPoPrenosuDob", W::Confirmed),
        setting<&G::PREDOGLEDRACUNA>("PREDOGLEDRACUNA", kIzpisi, "PredogledRacuna", W::Confirmed),
        setting<&G::SLIKAPODPISA>("SLIKAPODPISA", kIzpisi, "SlikaPodpisa", W::OnClosing),
        setting<&G::IZPISSLIKEPODPISA>("IZPISSLIKEPODPISA", kIzpisi, "IzpisSlikePodpisa", W::OnClosing),
        setting<&G::PDFDEFAULTIZPIS>("PDFDEFAULTIZPIS", kPdf, "Izpis na PDF tiskalnik", W::OnClosing),
        setting<&G::PDFTISKALNIK>("PDFTISKALNIK", kPdf, "PDF tiskalnik", W::OnClosing),
        setting<&G::IMENIKPDFIZPISOV>("IMENIKPDFIZPISOV", kPdf, "Imenik s PDF izpisi", W::OnClosing),
        // " e-RAČUNI "
        setting<&G::ERACUN>("ERACUN", kEracuni, "Uporaba", W::Confirmed),
        setting<&G::PRIVZETAKODANAMENA>("PRIVZETAKODANAMENA", kEracuni, "Privzeta koda namena", W::Confirmed),
        setting<&G::DODAJANJEPRILOG>("DODAJANJEPRILOG", kEracuni, "Rocno dodajanje prilog", W::Confirmed),
        setting<&G::POTDOERACUNOV>("POTDOERACUNOV", kEracuni, "PotDoEracunov", W::Confirmed),
        setting<&G::IMENIKARHIVERACUNI>("IMENIKARHIVERACUNI", kEracuni, "PotDoArhivaErac", W::Confirmed),
        setting<&G::POTDOXMLRACUNOV>("POTDOXMLRACUNOV", kEracuni, "PotDoXMLRacunov", W::Confirmed),
        setting<&G::IMEXMLEXE>("IMEXMLEXE", kEracuni, "PotImeXMLexe", W::Confirmed),
        setting<&G::GLNKODA>("GLNKODA", kEracuni, "GLNkoda", W::AfterCheck),
        setting<&G::ZZIBIC>("ZZIBIC", u"Global"_s, "ZZIBIC", W::AfterCheck),
        // " IZPIS RAČUNOV - DODATNO "
        setting<&G::SKLICSISTEM>("SKLICSISTEM", kEracuni, "SklicSistem", W::Confirmed),
        setting<&G::VSITRRNARACUNU>("VSITRRNARACUNU", kIzpisi, "VsiTRRnaRacunu", W::Confirmed),
        setting<&G::SIFRAOPOMBENARACUNIH>("SIFRAOPOMBENARACUNIH", kIzpisi, "SifraOpombeNaRacunih", W::Confirmed),
        // keys without a control
        setting<&G::VRSTAPROMETAOTVORITEV>("VRSTAPROMETAOTVORITEV", kSplosno, "VrstaPrometaOtvoritev", W::Confirmed),
        setting<&G::NACINVODENJAZALOG>("NACINVODENJAZALOG", kSplosno, "NacinVodenjaZalog", W::OnClosing),
        setting<&G::DatumZakljuceneMesecneObdelave>("DatumZakljuceneMesecneObdelave", kSplosno,
                                                    "DatumZakljuceneMesecneObdelave", W::OnClosing),
        setting<&G::DatumDovoljeneObdelave>("DatumDovoljeneObdelave", kSplosno, "DatumDovoljeneObdelave",
                                            W::OnClosing),
        setting<&G::VRSTAPROMETARACUN>("VRSTAPROMETARACUN", kSplosno, "VrstaPrometaRacun", W::OnClosing),
        setting<&G::KALKULACIJAMP>("KALKULACIJAMP", kSplosno, "KalkulacijaMP", W::OnClosing),
        setting<&G::KalkulacijaVP>("KalkulacijaVP", kSplosno, "KalkulacijaVP", W::OnClosing),
    };
}

ProgramSettingsWindows& installedWindows()
{
    static ProgramSettingsWindows windows;
    return windows;
}

}  // namespace

const std::vector<ProgramSetting>& programSettings()
{
    static const std::vector<ProgramSetting> settings = makeSettings();
    return settings;
}

QString joinSettingsPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + name;
    const QChar separator = folder.contains(u'/') && !folder.contains(u'\\') ? u'/' : u'\\';
    return folder + separator + name;
}

bool isPdfPrinterName(const QString& name) { return name.contains(u"PDF"_s, Qt::CaseInsensitive); }

ProgramSettingsWindows& programSettingsWindows() { return installedWindows(); }

ProgramSettingsEdit::ProgramSettingsEdit(Globals& shared, platform::Settings file)
    : shared_(shared), file_(std::move(file))
{
    // What other windows may have written since the start-up.
    Globals& g = shared_;
    g.DatumDovoljeneObdelave = file_.readDay(kSplosno, u"DatumDovoljeneObdelave"_s, {});
    g.DatumZakljuceneMesecneObdelave = file_.readDay(kSplosno, u"DatumZakljuceneMesecneObdelave"_s, {});
    g.VRSTAPROMETARACUN = file_.readWhole<std::uint16_t>(kSplosno, u"VrstaPrometaRacun"_s, {});
    g.VRSTAPROMETANABAVA = file_.readWhole<std::uint16_t>(kSplosno, u"VrstaPrometaNabava"_s, {});
    g.VRSTAPROMETADOBAVNICA = file_.readWhole<std::uint16_t>(kSplosno, u"VrstaPrometaDobavnica"_s, {});
    g.VRSTAPROMETAOTVORITEV = file_.readWhole<std::uint16_t>(kSplosno, u"VrstaPrometaOtvoritev"_s, {});
    g.KALKULACIJAMP = file_.readText(kSplosno, u"KalkulacijaMP"_s, u"N"_s);
    g.KalkulacijaVP = file_.readText(kSplosno, u"KalkulacijaVP"_s, u"N"_s);
    g.WORDPREDOGLED = file_.readWhole<std::uint16_t>(kSplosno, u"WordPredogled"_s, u"0"_s);
    copy_ = shared_;
}

const ProgramSetting* ProgramSettingsEdit::find(const QString& name) const
{
    for (const ProgramSetting& s : programSettings())
        if (s.name == name)
            return &s;
    return nullptr;
}

QString ProgramSettingsEdit::text(const QString& name) const
{
    const ProgramSetting* s = find(name);
    return s ? s->text(copy_) : QString();
}

bool ProgramSettingsEdit::setText(const QString& name, const QString& text)
{
    const ProgramSetting* s = find(name);
    if (!s || !platform::fitsCp1250(text))
        return false;
    s->take(copy_, text);
    return true;
}

bool ProgramSettingsEdit::accepted(const QString& name)
{
    const ProgramSetting* s = find(name);
    if (!s || s->written != Written::AtOnce)
        return s != nullptr;
    return write({s});
}

bool ProgramSettingsEdit::write(const std::vector<const ProgramSetting*>& settings,
                                std::vector<platform::IniFile::Entry> extra)
{
    std::vector<platform::IniFile::Entry> entries;
    for (const ProgramSetting* s : settings)
        entries.push_back({s->section, s->key, s->text(copy_)});
    entries.insert(entries.end(), extra.begin(), extra.end());
    if (!file_.writeAll(entries))
        return false;
    share(settings);
    return true;
}

void ProgramSettingsEdit::share(const std::vector<const ProgramSetting*>& settings)
{
    for (const ProgramSetting* s : settings) {
        const QString value = s->text(copy_);
        if (s->text(shared_) == value)
            continue;
        s->take(shared_, value);
        if (sharedChanged)
            sharedChanged(s->name);
    }
}

ProgramSettingsEdit::Confirm ProgramSettingsEdit::confirm()
{
    if (copy_.PDFDEFAULTIZPIS != 0 && copy_.PDFTISKALNIK.isBlank())
        return Confirm::NoPdfPrinter;
    const QString folder = copy_.POTDOERACUNOV.clipped();
    if (folder.isEmpty() && copy_.ERACUN != 0)
        return Confirm::NoWorkFolder;

    std::vector<const ProgramSetting*> group;
    for (const ProgramSetting& s : programSettings())
        if (s.written == Written::Confirmed || s.written == Written::AfterCheck)
            group.push_back(&s);
    std::vector<platform::IniFile::Entry> names;
    if (!folder.isEmpty()) {
        copy_.eRACUNI = joinSettingsPath(folder, u"eRACUNI.TPS"_s);
        copy_.eRACUNIP = joinSettingsPath(folder, u"eRACUNIP.TPS"_s);
        copy_.eRACPRIL = joinSettingsPath(folder, u"eRACPRIL.TPS"_s);
        copy_.eTRR = u"eTRR.TPS"_s;
        names = {{kEracuni, u"eRACUNI"_s, copy_.eRACUNI},
                 {kEracuni, u"eRACUNIP"_s, copy_.eRACUNIP},
                 {kEracuni, u"eRACPRIL"_s, copy_.eRACPRIL},
                 {kEracuni, u"eTRR"_s, copy_.eTRR}};
    }
    if (!write(group, names))
        return Confirm::NotWritten;
    if (!folder.isEmpty()) {
        shared_.eRACUNI = copy_.eRACUNI;
        shared_.eRACUNIP = copy_.eRACUNIP;
        shared_.eRACPRIL = copy_.eRACPRIL;
        shared_.eTRR = copy_.eTRR;
    }
    return Confirm::Saved;
}

bool ProgramSettingsEdit::close()
{
    if (closed_)
        return true;
    std::vector<const ProgramSetting*> group;
    for (const ProgramSetting& s : programSettings())
        if (s.written == Written::OnClosing || s.written == Written::AtOnce)
            group.push_back(&s);
    closed_ = write(group);
    return closed_;
}

void ProgramSettingsEdit::choosePdfPrinter(QWidget* parent)
{
    const auto chosen = platform::MessageService::current().choosePrinter(
        {.title = u"   IZBERITE PDF TISKALNIK ZA IZPIS RAČUNA"_s, .printerName = copy_.PDFTISKALNIK, .copies = 1,
         .pageCount = 0, .parent = parent});
    if (!chosen) {
        platform::showMessage(u" OPOZORILO"_s, u"Niste izbrali tiskalnika PDF ... "_s, platform::MessageIcon::Exclamation,
                              {u"Zapri"_s}, 1, parent);
        return;
    }
    copy_.PDFTISKALNIK = chosen->printerName;
    if (!isPdfPrinterName(chosen->printerName))
        platform::showMessage(u" SAMO OPOZORILO"_s,
                              u"Verjetno niste izbrali tiskalnika PDF ampak nekega drugega ... "_s,
                              platform::MessageIcon::Exclamation, {u"Zapri"_s}, 1, parent);
}

bool ProgramSettingsEdit::choosePath(const QString& name, const QString& title, const QString& filter, bool folder,
                                     QWidget* parent)
{
    const QString current = QDir::currentPath();
    const auto chosen = platform::MessageService::current().chooseFile(
        {.title = title, .folder = {}, .fileName = {}, .filter = filter, .save = false, .parent = parent, .chooseFolder = folder});
    QDir::setCurrent(current);
    return chosen && setText(name, QDir::toNativeSeparators(*chosen));
}

namespace {

// Where a code of the window is looked up and picked.
struct CodeLookup {
    QString file;
    QString key;
    QString field;
    QString nameField;
    platform::ui::WindowProcedure ProgramSettingsWindows::*picker;
};

std::optional<CodeLookup> codeLookup(const QString& name)
{
    if (name == u"OSNOVNAENOTA"_s)
        return CodeLookup{u"SFENOTE"_s, u"SFENOTE:ENOTAKLJUC"_s, u"ENOTA"_s, u"NAZIV"_s,
                          &ProgramSettingsWindows::warehousePicker};
    if (name == u"VRSTAPROMETALP"_s)
        return CodeLookup{u"SFVRPROM"_s, u"SFVRPROM:PRIMARYKEY"_s, u"VRSTAPROMETA"_s, u"OPISPROMETA"_s,
                          &ProgramSettingsWindows::kindPicker};
    if (name == u"KALOSIFRA"_s)
        return CodeLookup{u"SFVRPROM"_s, u"SFVRPROM:PRIMARYKEY"_s, u"VRSTAPROMETA"_s, u"OPISPROMETA"_s,
                          &ProgramSettingsWindows::wholesaleKindPicker};
    if (name == u"PRIVZETAKODANAMENA"_s)
        return CodeLookup{u"eRACNAM"_s, u"ERACNAM:PO_KODI"_s, u"KODA"_s, u"OPIS"_s,
                          &ProgramSettingsWindows::purposeCodePicker};
    if (name == u"SIFRAOPOMBENARACUNIH"_s)
        return CodeLookup{u"SFOPOMBE"_s, u"SFOPOMBE:VRSTAPROMETAKLJUC"_s, u"SIFRAOPOMBE"_s, u"VRSTICA1"_s,
                          &ProgramSettingsWindows::notePicker};
    return std::nullopt;
}

// The lookup's buffer primed with the code and the key's leading parts.
platform::data::FileAccess* primed(platform::ui::WindowContext& context, const CodeLookup& l, const QString& code,
                                   const Globals& g)
{
    platform::data::FileAccess* file = context.data().file(l.file);
    if (!file)
        return nullptr;
    file->record().clear();
    if (l.file == u"SFVRPROM"_s) {
        file->record().setText(u"VRSTAPRODAJE", u"V"_s);
        file->record().setText(u"OZNAKADOKUMENTA", u"I"_s);
    } else if (l.file == u"SFOPOMBE"_s) {
        file->record().setInteger(u"VRSTAPROMETA", g.VRSTAPROMERACUNVP != 0 ? g.VRSTAPROMERACUNVP : 51);
    }
    file->record().set(l.field, l.file == u"eRACNAM"_s ? platform::data::Value(code.left(7))
                                                        : platform::data::Value(code.toLongLong()));
    return file;
}

}  // namespace

QString ProgramSettingsEdit::codeName(platform::ui::WindowContext& context, const QString& name)
{
    const auto lookup = codeLookup(name);
    const QString code = text(name).trimmed();
    if (!lookup || code.isEmpty() || code == u"0"_s)
        return {};
    platform::data::FileAccess* file = primed(context, *lookup, code, copy_);
    if (!file || file->open(platform::data::Report::Quiet) != platform::data::Status::Ok)
        return {};
    const bool found = file->fetch(lookup->key, platform::data::Report::Quiet) == platform::data::Status::Ok;
    const QString shown = found ? file->record().text(lookup->nameField).trimmed() : QString();
    (void)file->close(platform::data::Report::Quiet);
    return shown;
}

void ProgramSettingsEdit::codeAccepted(platform::ui::WindowContext& context, const QString& name,
                                       std::function<void(bool)> done)
{
    const QString code = text(name).trimmed();
    if (code.isEmpty() || code == u"0"_s || !codeName(context, name).isEmpty()) {
        done(true);
        return;
    }
    // A record without a name is a record all the same.
    const auto lookup = codeLookup(name);
    platform::data::FileAccess* file = lookup ? primed(context, *lookup, code, copy_) : nullptr;
    if (file && file->open(platform::data::Report::Quiet) == platform::data::Status::Ok) {
        const bool found = file->fetch(lookup->key, platform::data::Report::Quiet) == platform::data::Status::Ok;
        (void)file->close(platform::data::Report::Quiet);
        if (found) {
            done(true);
            return;
        }
    }
    pickCode(context, name, std::move(done));
}

void ProgramSettingsEdit::pickCode(platform::ui::WindowContext& context, const QString& name,
                                   std::function<void(bool)> done)
{
    const auto lookup = codeLookup(name);
    const platform::ui::WindowProcedure* picker =
        lookup ? &(programSettingsWindows().*(lookup->picker)) : nullptr;
    if (!picker || !*picker) {
        done(false);
        return;
    }
    primed(context, *lookup, text(name).trimmed(), copy_);
    const CodeLookup l = *lookup;
    (*picker)(context, platform::ui::Request::Select,
              [this, &context, name, l, done = std::move(done)](platform::ui::Response r) {
                  platform::data::FileAccess* file = context.data().file(l.file);
                  const bool picked = r == platform::ui::Response::Completed && file;
                  if (picked)
                      setText(name, file->record().text(l.field).trimmed());
                  done(picked);
              });
}

}  // namespace shell
