/*
 * Ties each program setting to a section and key of the settings file and to a member of Globals,
 * and lets a settings window edit them on a private copy. Edits go into the copy as text; they
 * reach the file when accepted, confirmed or on closing, depending on the setting, and the shared
 * globals only after the file has taken them. Codes such as the main warehouse are checked against
 * data files and picked through windows that other parts install. The edit object must outlive
 * every picker it starts, because the picker's answer comes back to it.
 */
#include "shell/programsettings.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "shell/documentmarks.h"
#include "shell/handover.h"

#include <QDir>

#include <type_traits>

namespace shell {

namespace {

// Section names as they are spelled in the settings file. The settings table copies them on its
// first use, so programSettings() must not be called while another source file is still
// initialising its own globals.
const QString kSplosno = QStringLiteral("SPLOŠNO");
const QString kProdajaVP = QStringLiteral("PRODAJAVP");
const QString kIzpisi = QStringLiteral("IZPISI");
const QString kEracuni = QStringLiteral("Eracuni");
const QString kPdf = QStringLiteral("PDF");

// A setting of a member of Globals: numbers as their digits, decimals with their
// places, texts as they are.
template <auto Member>
ProgramSetting setting(const char* name, const QString& section, const char* key, Written written)
{
    using T = std::remove_cvref_t<decltype(std::declval<Globals&>().*Member)>;
    // The member is a template argument, so the two functions below capture nothing and work on
    // whichever Globals they are given: the edit's copy or the shared one.
    ProgramSetting s;
    s.name = QString::fromUtf8(name);
    s.section = section;
    // Read as UTF-8 because some keys hold letters outside ASCII, such as "Izpis skladišča";
    // another decoding would look for a different key in the file.
    s.key = QString::fromUtf8(key);
    s.written = written;
    // This text serves three purposes: what a control shows, what the file gets, and what share()
    // compares to see whether a value has changed.
    s.text = [](const Globals& g) -> QString {
        const T& v = g.*Member;
        if constexpr (std::is_integral_v<T>)
            return QString::number(v);
        else if constexpr (std::is_same_v<T, platform::Decimal>)
            return QString::fromStdString(v.toString(2));
        else
            return v.text();
    };
    // The reverse of `text`. Both sides use two places for decimals, so a value that went out as
    // text comes back as the same value when share() passes it on.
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

// The single table of what is edited. A row's name is what find(), codeLookup(), tipOf() and the
// change notice go by, so renaming one means changing all of them. The last column picks the
// moment of writing: AtOnce in accepted() and again in close(), Confirmed and AfterCheck in
// confirm(), OnClosing in close().
std::vector<ProgramSetting> makeSettings()
{
    using W = Written;
    using G = Globals;
    // Row order is also the order of the entries in one write and of the change notices after it.
    // Key and name often differ: KALOSIFRA is stored as SifraKalo under IZPISI, so an existing key
    // has to stay as it is or stored values are no longer found.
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
        setting<&G::POGONUSB>("POGONUSB", QStringLiteral("PRENOSI"), "PogonUSB", W::OnClosing),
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
        setting<&G::ZZIBIC>("ZZIBIC", QStringLiteral("Global"), "ZZIBIC", W::AfterCheck),
        // " IZPIS RAČUNOV - DODATNO "
        setting<&G::SKLICSISTEM>("SKLICSISTEM", kEracuni, "SklicSistem", W::Confirmed),
        setting<&G::VSITRRNARACUNU>("VSITRRNARACUNU", kIzpisi, "VsiTRRnaRacunu", W::Confirmed),
        setting<&G::SIFRAOPOMBENARACUNIH>("SIFRAOPOMBENARACUNIH", kIzpisi, "SifraOpombeNaRacunih", W::Confirmed),
        // keys without a control
        setting<&G::VRSTAPROMETAOTVORITEV>("VRSTAPROMETAOTVORITEV", kSplosno, "VrstaPrometaOtvoritev", W::Confirmed),
        setting<&G::NACINVODENJAZALOG>("NACINVODENJAZALOG", kSplosno, "NacinVodenjaZalog", W::OnClosing),
        setting<&G::DatumZakljuceneMesecneObdelave>("DatumZakljuceneMesecneObdelave", kSplosno,
                                                    "DatumZakljuceneMesecneObdelave", W::OnClosing),
        setting<&G::DatumDovoljeneObdelave>("DatumDovoljeneObdelave", kSplosno, "DatumDovoljeneObdelave", W::OnClosing),
        setting<&G::VRSTAPROMETARACUN>("VRSTAPROMETARACUN", kSplosno, "VrstaPrometaRacun", W::OnClosing),
        setting<&G::KALKULACIJAMP>("KALKULACIJAMP", kSplosno, "KalkulacijaMP", W::OnClosing),
        setting<&G::KalkulacijaVP>("KalkulacijaVP", kSplosno, "KalkulacijaVP", W::OnClosing),
    };
}

// One set of installed windows for the whole program. Being a local static it is created on the
// first call, so a part may install its picker before anything else here has run.
ProgramSettingsWindows& installedWindows()
{
    static ProgramSettingsWindows windows;
    return windows;
}

}  // namespace

const std::vector<ProgramSetting>& programSettings()
{
    // Built once and never changed afterwards, which lets find() and the write groups keep plain
    // pointers to its elements.
    static const std::vector<ProgramSetting> settings = makeSettings();
    return settings;
}

// Gives the full name of a file in a folder the user typed or chose, with or without a separator
// at its end.
QString joinSettingsPath(const QString& folder, const QString& name)
{
    // Without a folder the bare name is returned; a separator put before it would point to the
    // root of the drive instead.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + name;
    // The folder's own style is kept: "/srv/era" has only forward slashes and gives
    // "/srv/era/eRACUNI.TPS", while "C:\era", a mixed path or a plain "era" gets a backslash.
    const QChar separator = folder.contains(u'/') && !folder.contains(u'\\') ? u'/' : u'\\';
    return folder + separator + name;
}

// Decides on a warning in choosePdfPrinter() and nothing more; a printer that fails this test is
// still kept.
bool isPdfPrinterName(const QString& name)
{
    // Only the capitals count: a name with "pdf" in lower or mixed case is warned about.
    return name.contains(QStringLiteral("PDF"), Qt::CaseSensitive);
}

// Returned by reference so that parts can install their pickers in it. The pickers are looked up
// when they are needed, so one installed after an edit was created still works.
ProgramSettingsWindows& programSettingsWindows() { return installedWindows(); }

ProgramSettingsEdit::ProgramSettingsEdit(Globals& shared, platform::Settings file)
    : shared_(shared), file_(std::move(file))
{
    // What other windows may have written since the start-up.
    Globals& g = shared_;
    // These values go straight into the shared globals, without a sharedChanged notice. Most of
    // them are also rows of the table and are written back on confirming or closing; without this
    // reading, an old value from the start-up would then overwrite a newer one in the file.
    g.DatumDovoljeneObdelave = file_.readDay(kSplosno, QStringLiteral("DatumDovoljeneObdelave"), {});
    g.DatumZakljuceneMesecneObdelave = file_.readDay(kSplosno, QStringLiteral("DatumZakljuceneMesecneObdelave"), {});
    g.VRSTAPROMETARACUN = file_.readWhole<std::uint16_t>(kSplosno, QStringLiteral("VrstaPrometaRacun"), {});
    // This one and the delivery note's kind below have no row in the table, so they are refreshed
    // here but not written back by this class.
    g.VRSTAPROMETANABAVA = file_.readWhole<std::uint16_t>(kSplosno, QStringLiteral("VrstaPrometaNabava"), {});
    g.VRSTAPROMETADOBAVNICA = file_.readWhole<std::uint16_t>(kSplosno, QStringLiteral("VrstaPrometaDobavnica"), {});
    g.VRSTAPROMETAOTVORITEV = file_.readWhole<std::uint16_t>(kSplosno, QStringLiteral("VrstaPrometaOtvoritev"), {});
    g.KALKULACIJAMP = file_.readText(kSplosno, QStringLiteral("KalkulacijaMP"), QStringLiteral("N"));
    g.KalkulacijaVP = file_.readText(kSplosno, QStringLiteral("KalkulacijaVP"), QStringLiteral("N"));
    g.WORDPREDOGLED = file_.readWhole<std::uint16_t>(kSplosno, QStringLiteral("WordPredogled"), QStringLiteral("0"));
    // Has to follow the readings above, since the copy is the source of everything written later.
    copy_ = shared_;
}

ProgramSettingsEdit::~ProgramSettingsEdit() = default;

// Compares the exact spelling, capitals included: "KalkulacijaVP" is found, "KALKULACIJAVP" is
// not. Nullptr means that the table has no such row.
const ProgramSetting* ProgramSettingsEdit::find(const QString& name) const
{
    for (const ProgramSetting& s : programSettings())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Reads the edited copy, so a change that has not been saved yet is already seen here. An unknown
// name and an empty setting both give an empty text.
QString ProgramSettingsEdit::text(const QString& name) const
{
    const ProgramSetting* s = find(name);
    return s ? s->text(copy_) : QString();
}

// Changes the copy alone; file and shared globals follow in accepted(), confirm() or close(). A
// text with characters outside code page 1250 is refused before anything is touched, so the
// earlier value stays.
bool ProgramSettingsEdit::setText(const QString& name, const QString& text)
{
    const ProgramSetting* s = find(name);
    if (!s || !platform::fitsCp1250(text))
        return false;
    s->take(copy_, text);
    return true;
}

// To be called once a control's value has been taken into the copy. It writes just the settings
// marked AtOnce; for the others it has nothing to do yet and reports success.
bool ProgramSettingsEdit::accepted(const QString& name)
{
    const ProgramSetting* s = find(name);
    // One return serves two cases: false for an unknown name, true for a setting whose moment
    // comes later.
    if (!s || s->written != Written::AtOnce)
        return s != nullptr;
    return write({s});
}

// Common path of all saving here: the values are taken from the copy, `extra` adds entries that
// have no row in the table, and all go to the file in one call.
bool ProgramSettingsEdit::write(const std::vector<const ProgramSetting*>& settings,
                                std::vector<platform::IniFile::Entry> extra)
{
    std::vector<platform::IniFile::Entry> entries;
    for (const ProgramSetting* s : settings)
        entries.push_back({s->section, s->key, s->text(copy_)});
    entries.insert(entries.end(), extra.begin(), extra.end());
    // File first, globals second. When the file cannot be written, the other windows keep working
    // with the old values and the copy still holds the edits for another try.
    if (!file_.writeAll(entries))
        return false;
    share(settings);
    return true;
}

// Passes written values on to the shared globals and reports each real change by its name.
void ProgramSettingsEdit::share(const std::vector<const ProgramSetting*>& settings)
{
    for (const ProgramSetting* s : settings) {
        const QString value = s->text(copy_);
        // Compared as texts, so writing a whole group raises notices just for the settings that
        // differ. The notice comes after the value is in place, but settings later in the same
        // group may still hold their old value at that moment.
        if (s->text(shared_) == value)
            continue;
        s->take(shared_, value);
        if (sharedChanged)
            sharedChanged(s->name);
    }
}

// Saves what the window's confirmation covers. Both checks come before any writing, so a refusal
// leaves the file and the shared globals as they were and the edits in the copy.
ProgramSettingsEdit::Confirm ProgramSettingsEdit::confirm()
{
    if (lacksPdfPrinter())
        return Confirm::NoPdfPrinter;
    // A work folder is demanded only while e-invoices are in use. With ERACUN at 0 and no folder
    // the rest is saved and the four file names below keep their present values.
    const QString folder = copy_.POTDOERACUNOV.clipped();
    if (folder.isEmpty() && copy_.ERACUN != 0)
        return Confirm::NoWorkFolder;

    // Settings marked AfterCheck are written together with the confirmed ones, and their values
    // are not examined here; a caller that wants them checked has to do it before this call.
    std::vector<const ProgramSetting*> group;
    for (const ProgramSetting& s : programSettings())
        if (s.written == Written::Confirmed || s.written == Written::AfterCheck)
            group.push_back(&s);
    std::vector<platform::IniFile::Entry> names;
    if (!folder.isEmpty()) {
        // The names follow from the folder: "C:\era" gives "C:\era\eRACUNI.TPS". They are worked
        // out anew at each confirmation, so a changed folder moves all three at once.
        copy_.eRACUNI = joinSettingsPath(folder, QStringLiteral("eRACUNI.TPS"));
        copy_.eRACUNIP = joinSettingsPath(folder, QStringLiteral("eRACUNIP.TPS"));
        copy_.eRACPRIL = joinSettingsPath(folder, QStringLiteral("eRACPRIL.TPS"));
        // Stored without the folder, unlike the three names above.
        copy_.eTRR = QStringLiteral("eTRR.TPS");
        names = {{kEracuni, QStringLiteral("eRACUNI"), copy_.eRACUNI},
                 {kEracuni, QStringLiteral("eRACUNIP"), copy_.eRACUNIP},
                 {kEracuni, QStringLiteral("eRACPRIL"), copy_.eRACPRIL},
                 {kEracuni, QStringLiteral("eTRR"), copy_.eTRR}};
    }
    if (!write(group, names))
        return Confirm::NotWritten;
    // These names have no row in the table, so share() does not reach them. They are copied by
    // hand once the write has succeeded, and no change notice is sent for them.
    if (!folder.isEmpty()) {
        shared_.eRACUNI = copy_.eRACUNI;
        shared_.eRACUNIP = copy_.eRACUNIP;
        shared_.eRACPRIL = copy_.eRACPRIL;
        shared_.eTRR = copy_.eTRR;
    }
    return Confirm::Saved;
}

// Saves the settings that wait for the window to close. Confirmed settings that were edited but
// not confirmed are left out, so those edits are lost together with the copy.
bool ProgramSettingsEdit::close()
{
    // Closing may be asked for more than once; after a successful write the later calls do
    // nothing. A failed write leaves the flag false, so the next call tries again.
    if (closed_)
        return true;
    std::vector<const ProgramSetting*> group;
    // The AtOnce settings are written once more, which covers a value that came into the copy
    // without accepted() being called after it.
    for (const ProgramSetting& s : programSettings())
        if (s.written == Written::OnClosing || s.written == Written::AtOnce)
            group.push_back(&s);
    closed_ = write(group);
    return closed_;
}

// Puts the chosen printer into the copy; the file gets it in close(). False means that the user
// chose none and the former printer stays.
bool ProgramSettingsEdit::choosePdfPrinter(QWidget* parent)
{
    // The program's own PDF writer is not a printer the dialog could preselect, so an empty name
    // is proposed in its place.
    const QString proposed = copy_.PDFTISKALNIK.clipped();
    const auto chosen = platform::MessageService::current().choosePrinter(
        {.title = QStringLiteral("   IZBERITE PDF TISKALNIK ZA IZPIS RAČUNA"),
         .printerName = proposed == kOwnPdfWriter ? QString() : proposed,
         .copies = 1,
         .pageCount = 0,
         .parent = parent});
    if (!chosen) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), QStringLiteral("Niste izbrali tiskalnika PDF ... "),
                              platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, parent);
        return false;
    }
    // The dialog's PDF file entry has no printer name: it stands for the program's own
    // PDF writer, which the prints use when they go to PDF.
    const bool ownWriter = chosen->printerName.isEmpty() || !chosen->outputFile.isEmpty();
    // Output to a file counts as the own writer even when the dialog also names a printer; the
    // stored value is then the writer's fixed mark and not that name.
    copy_.PDFTISKALNIK = ownWriter ? kOwnPdfWriter : chosen->printerName;
    // A warning only: the printer is already in the copy, and the result is true either way.
    if (!ownWriter && !isPdfPrinterName(chosen->printerName))
        platform::showMessage(QStringLiteral(" SAMO OPOZORILO"),
                              QStringLiteral("Verjetno niste izbrali tiskalnika PDF ampak nekega drugega ... "),
                              platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, parent);
    return true;
}

bool ProgramSettingsEdit::choosePath(const QString& name, const QString& title, const QString& filter, PathKind kind,
                                     QWidget* parent)
{
    // A file dialog can change the current folder of the whole process. It is put back right after
    // the dialog, so that relative file names used elsewhere keep their meaning.
    const QString current = QDir::currentPath();
    const auto chosen = platform::MessageService::current().chooseFile({.title = title,
                                                                        .folder = {},
                                                                        .fileName = {},
                                                                        .filter = filter,
                                                                        .save = false,
                                                                        .parent = parent,
                                                                        .chooseFolder = kind == PathKind::Folder});
    QDir::setCurrent(current);
    // Cancelling skips setText() and leaves the setting alone. A chosen path can still be refused
    // there for characters outside code page 1250, and the result is false as well.
    return chosen && setText(name, QDir::toNativeSeparators(*chosen));
}

namespace {

// Where a code of the window is looked up and picked.
struct CodeLookup {
    QString file;
    // The index searched for the code. It can have parts before the code itself, which primed()
    // fills in.
    QString key;
    QString field;
    // The field shown beside the code as its description.
    QString nameField;
    // Points to a member of the installed windows instead of holding a picker, so whatever is
    // installed at the time of the call is used, or found to be empty.
    platform::ui::WindowProcedure ProgramSettingsWindows::*picker;
};

// Settings not named here have no record behind them and give nullopt; the callers then read
// nothing and open no picker.
std::optional<CodeLookup> codeLookup(const QString& name)
{
    if (name == QStringLiteral("OSNOVNAENOTA"))
        return CodeLookup{QStringLiteral("SFENOTE"), QStringLiteral("SFENOTE:ENOTAKLJUC"), QStringLiteral("ENOTA"),
                          QStringLiteral("NAZIV"), &ProgramSettingsWindows::warehousePicker};
    if (name == QStringLiteral("VRSTAPROMETALP"))
        return CodeLookup{QStringLiteral("SFVRPROM"), QStringLiteral("SFVRPROM:PRIMARYKEY"),
                          QStringLiteral("VRSTAPROMETA"), QStringLiteral("OPISPROMETA"),
                          &ProgramSettingsWindows::kindPicker};
    // The same file and key as for VRSTAPROMETALP; only the window that offers the choice differs.
    if (name == QStringLiteral("KALOSIFRA"))
        return CodeLookup{QStringLiteral("SFVRPROM"), QStringLiteral("SFVRPROM:PRIMARYKEY"),
                          QStringLiteral("VRSTAPROMETA"), QStringLiteral("OPISPROMETA"),
                          &ProgramSettingsWindows::wholesaleKindPicker};
    if (name == QStringLiteral("PRIVZETAKODANAMENA"))
        return CodeLookup{QStringLiteral("eRACNAM"), QStringLiteral("ERACNAM:PO_KODI"), QStringLiteral("KODA"),
                          QStringLiteral("OPIS"), &ProgramSettingsWindows::purposeCodePicker};
    if (name == QStringLiteral("SIFRAOPOMBENARACUNIH"))
        return CodeLookup{QStringLiteral("SFOPOMBE"), QStringLiteral("SFOPOMBE:VRSTAPROMETAKLJUC"),
                          QStringLiteral("SIFRAOPOMBE"), QStringLiteral("VRSTICA1"),
                          &ProgramSettingsWindows::notePicker};
    return std::nullopt;
}

// The lookup's buffer primed with the code and the key's leading parts.
platform::data::FileAccess* primed(platform::ui::WindowContext& context, const CodeLookup& l, const QString& code,
                                   const Globals& g)
{
    // Prepares the buffer and leaves the file closed: opening, and closing again, is up to the
    // caller. Any read replaces what was prepared, so another search needs another call.
    platform::data::FileAccess* file = context.data().file(l.file);
    if (!file)
        return nullptr;
    // Field values left from an earlier record would otherwise remain beside the new search
    // values.
    file->record().clear();
    if (l.file == QStringLiteral("SFVRPROM")) {
        // Kinds are looked up among wholesale (V) delivery notes, so the same number under another
        // sales type or mark does not count as a match.
        file->record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        file->record().setText(u"OZNAKADOKUMENTA", marks::kDeliveryNote);
    } else if (l.file == QStringLiteral("SFOPOMBE")) {
        // The invoice notes: those of the invoice kind, which the notes list is also given
        // as the calling window's kind (its list and a note added there belong to it).
        const std::uint16_t kind = g.VRSTAPROMERACUNVP != 0 ? g.VRSTAPROMERACUNVP : kinds::kInvoice;
        file->record().setInteger(u"VRSTAPROMETA", kind);
        context.values[handover::VrstaPrometa] = kind;
    }
    // Purpose codes are texts and are cut to seven characters; all other codes here are numbers,
    // and a text that is no number becomes 0.
    file->record().set(l.field, l.file == QStringLiteral("eRACNAM") ? platform::data::Value(code.left(7))
                                                                    : platform::data::Value(code.toLongLong()));
    return file;
}

// The record of the code given to the setting `name`, read by its lookup: handed to
// `read` while its file is open. False (nothing read) when the setting has no lookup,
// the code is empty or 0, or there is no such record.
bool readCodeRecord(platform::ui::WindowContext& context, const QString& name, const QString& code, const Globals& g,
                    const std::function<void(const platform::data::Record&, const CodeLookup&)>& read = {})
{
    const auto lookup = codeLookup(name);
    // The test for "0" is on the text, so callers trim the code first; whole numbers arrive here
    // as plain digits without leading zeros.
    if (!lookup || code.isEmpty() || code == QStringLiteral("0"))
        return false;
    platform::data::FileAccess* file = primed(context, *lookup, code, g);
    // A file that cannot be opened looks the same to the caller as a code that does not exist;
    // nothing is reported to the user.
    if (!file || file->open(platform::data::Report::Quiet) != platform::data::Status::Ok)
        return false;
    const bool found = file->fetch(lookup->key, platform::data::Report::Quiet) == platform::data::Status::Ok;
    // The record is the context's shared buffer, so `read` has to copy what it needs and must not
    // keep the reference.
    if (found && read)
        read(file->record(), *lookup);
    (void)file->close(platform::data::Report::Quiet);  // only read
    return found;
}

}  // namespace

QString ProgramSettingsEdit::codeName(platform::ui::WindowContext& context, const QString& name)
{
    // Stays empty when there is no record, but also when the record has no name. Whether a code
    // exists is therefore decided by the result of readCodeRecord(), as codeAccepted() does.
    QString shown;
    readCodeRecord(
        context, name, text(name).trimmed(), copy_,
        [&shown](const platform::data::Record& r, const CodeLookup& l) { shown = r.text(l.nameField).trimmed(); });
    return shown;
}

// Built on the first call and bound to that call's context; later calls return the same field
// whatever context they pass. On each call it is told the current warehouse again, since setText()
// may have changed it in between.
platform::ui::LookupField& ProgramSettingsEdit::warehouseLookup(platform::ui::WindowContext& context)
{
    if (!warehouseLookup_) {
        // Kept as a member beside the field that is made from it. Its functions hold `this`, so
        // the edit object must stay at its address while the lookup exists.
        warehouseDeclaration_ = std::make_unique<platform::ui::LookupDeclaration>(platform::ui::LookupDeclaration{
            .codeField = QStringLiteral("SFENOTE:ENOTA"),
            .nameField = QStringLiteral("SFENOTE:NAZIV"),
            .target = {},
            .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
            .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
            // The picker installed when it is called.
            .picker = [](platform::ui::WindowContext& c, platform::ui::Request request,
                         platform::ui::Continuation done) {
                // With no picker installed the lookup still gets its answer, a cancellation, and
                // does not wait for one that would never come.
                if (const platform::ui::WindowProcedure& picker = programSettingsWindows().warehousePicker)
                    picker(c, request, std::move(done));
                else if (done)
                    done(platform::ui::Response::Cancelled);
            }});
        warehouseDeclaration_->targetGet = [this] { return platform::data::Value{std::int64_t{copy_.OSNOVNAENOTA}}; };
        // A lookup that takes no warehouse (a name that matches none, an emptied name)
        // leaves the main warehouse as it is.
        warehouseDeclaration_->targetSet = [this](const platform::data::Value& v) {
            const auto* code = std::get_if<std::int64_t>(&v);
            // The setting has 16 bits. Without the upper limit a code of 70000 would be cut to
            // 4464 and select another warehouse; 0, negative numbers and values that are not whole
            // numbers are passed over too.
            if (code && *code > 0 && *code <= 0xffff)
                copy_.OSNOVNAENOTA = static_cast<std::uint16_t>(*code);
        };
        warehouseLookup_ = std::make_unique<platform::ui::LookupField>(*warehouseDeclaration_, context);
    }
    // Up and Down step on from the warehouse in force.
    warehouseLookup_->targetAccepted();
    return *warehouseLookup_;
}

// Call it after the lookup has run. A name without a match gives false and writes nothing;
// otherwise the warehouse, which is an AtOnce setting, goes to the file now.
bool ProgramSettingsEdit::warehouseLooked()
{
    if (warehouseLookup_ && warehouseLookup_->noMatch())
        return false;
    accepted(QStringLiteral("OSNOVNAENOTA"));
    return true;
}

bool ProgramSettingsEdit::typeWarehouseName(platform::ui::WindowContext& context, const QString& text)
{
    // A blank text does not start the lookup, so it counts as not found and the main warehouse is
    // kept.
    const bool found =
        !text.trimmed().isEmpty() && warehouseLookup(context).typeName(text) == platform::ui::TypedName::Found;
    // The call stands before `found` on purpose: in the other order a text that was not found
    // would skip it.
    return warehouseLooked() && found;
}

QString ProgramSettingsEdit::noteBeside(const QString& name)
{
    if (name == u"POPUSTZAGOTOVINO")
        return QStringLiteral("Upoštevan pri izpisu nalepk s cenami !");
    if (name == u"IMENIKPDFIZPISOV")
        return QStringLiteral("OPOMBA: samo, če to omogoča izbrani PDF 'tiskalnik'");
    return {};
}

QString ProgramSettingsEdit::tipOf(const QString& name)
{
    // The values quoted in the tips, such as 33 or 51, are advice to the user; setText() does not
    // hold an entry to them.
    static const std::pair<const char16_t*, const char*> tips[] = {
        {u"OSNOVNAENOTA", "Uporabniki z (v glavnem) enim skladiščem"},
        {u"ENOSKLADISCE", "Če uporabljajo samo eno skladišče"},
        {u"DOVOLJENOSPREMINJANJE", "Računov po izpisu ..."},
        {u"VALUTAKAPITALA", "Valuta osnovnega kapitala za izpise (SIT ali EUR)"},
        {u"OZNAKADOKNABAVAVP", "Oznaka dokumenta nabave v VP 'N'"},
        {u"OZNAKADOKIZDAJAVP", "I in N za izdajo in nabavo"},
        {u"OZNAKADOKRACUNVP", "Običajno F"},
        {u"VRSTAPROMENABAVAVP", "Načeloma 33"},
        {u"VRSTAPROMEIZDAJAVP", "Načeloma 31"},
        {u"VRSTAPROMERACUNVP", "Običajno 51"},
        {u"PRIVZETAKODANAMENA", "SALA ... izplačilo plač"},
    };
    for (const auto& [setting, tip] : tips)
        if (name == setting)
            return QString::fromUtf8(tip);
    return {};
}

// Gives three lines when the note exists, blank ones included, and an empty list when it does not.
QStringList ProgramSettingsEdit::invoiceNoteLines(platform::ui::WindowContext& context)
{
    const QString name = QStringLiteral("SIFRAOPOMBENARACUNIH");
    QStringList lines;
    readCodeRecord(context, name, text(name).trimmed(), copy_,
                   [&lines](const platform::data::Record& r, const CodeLookup&) {
                       // Each line is cut to 100 characters first and clipped afterwards, so
                       // blanks that the cut leaves at the end go too.
                       for (const char16_t* field : {u"VRSTICA1", u"VRSTICA2", u"VRSTICA3"})
                           lines.push_back(platform::clipped(r.text(field).left(100)));
                   });
    return lines;
}

// Tells `done` whether the code can stand. An empty code, 0 and an existing record are answered at
// once, before this returns; for any other code the answer comes from the picker, possibly later,
// so callers must be ready for both.
void ProgramSettingsEdit::codeAccepted(platform::ui::WindowContext& context, const QString& name,
                                       std::function<void(bool)> done)
{
    const QString code = text(name).trimmed();
    // A record without a name is a record all the same.
    if (code.isEmpty() || code == QStringLiteral("0") || readCodeRecord(context, name, code, copy_)) {
        done(true);
        return;
    }
    // Only VRSTAPROMETALP asks for a list that opens near the typed code.
    pickCode(context, name, std::move(done), name == QStringLiteral("VRSTAPROMETALP"));
}

void ProgramSettingsEdit::pickCode(platform::ui::WindowContext& context, const QString& name,
                                   std::function<void(bool)> done, bool nearCode)
{
    const auto lookup = codeLookup(name);
    const platform::ui::WindowProcedure* picker =
        lookup ? &(programSettingsWindows().*(lookup->picker)) : nullptr;
    // Covers both a setting without a lookup and a picker that is not installed. The setting keeps
    // the text it has.
    if (!picker || !*picker) {
        done(false);
        return;
    }
    // The picker runs in the same context and so shares this buffer: it finds the leading key
    // parts there, and its choice is read from there afterwards.
    platform::data::FileAccess* primedFile = primed(context, *lookup, text(name).trimmed(), copy_);
    // Near the code: the picker opens on the first record at or after it, the file open
    // for it until it has closed.
    const bool opened =
        nearCode && primedFile && primedFile->open(platform::data::Report::Quiet) == platform::data::Status::Ok;
    if (opened) {
        // With kinds 31 and 51 on file, a typed 40 opens the list on 51. Past the last record
        // there is nothing to stand on, so the buffer is prepared afresh and the picker opens
        // without the mark.
        if (primedFile->setPosition(lookup->key) == platform::data::Status::Ok &&
            primedFile->next(platform::data::Report::Quiet) == platform::data::Status::Ok)
            context.values.insert(platform::ui::kPickerOpensOnCallersRecord, true);
        else
            primed(context, *lookup, text(name).trimmed(), copy_);
    }
    // A copy for the answer below, which may arrive after this method has returned and `lookup` is
    // gone. The context is held by reference and has to live until then.
    const CodeLookup l = *lookup;
    (*picker)(context, platform::ui::Request::Select,
              [this, &context, name, l, opened, done = std::move(done)](platform::ui::Response r) {
                  context.values.remove(platform::ui::kPickerOpensOnCallersRecord);  // a picker that is no list left it
                  platform::data::FileAccess* file = context.data().file(l.file);
                  if (opened && file)
                      (void)file->close(platform::data::Report::Quiet);
                  // Any answer but Completed leaves the setting unchanged.
                  const bool picked = r == platform::ui::Response::Completed && file;
                  // The code is stored before `done` is called, so the caller already reads the
                  // new one there.
                  if (picked)
                      setText(name, file->record().text(l.field).trimmed());
                  done(picked);
              });
}

}  // namespace shell
