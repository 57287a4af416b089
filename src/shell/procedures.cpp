/*
 * Finds the code that opens a window by the procedure's name. Factories installed by other parts
 * of the program collect in one table, procedures called from windows in a second, and a single
 * starter opens windows on request. The registry begins as a fixed list of names without
 * factories, then takes the shell's own and after them the installed ones. It copies what it
 * takes, so factories must be installed before entryProcedures() is called.
 */
#include "shell/procedures.h"

#include "shell/about.h"
#include "shell/filemaintenance.h"
#include "shell/ftpsettings.h"
#include "shell/newversion.h"
#include "shell/pricecheck.h"
#include "shell/programsettings.h"

#include <algorithm>

namespace shell {

// Two of the fields go in under two keys each: a unit of 3 is stored as both EnotaVnos and Enota.
// Values already in the map under these keys are replaced, others stay.
void DocumentContext::copyInto(QVariantMap& values) const
{
    values.insert(contextkey::VrstaProdaje, vrstaProdaje);
    values.insert(contextkey::OznakaDokumenta, oznakaDokumenta);
    values.insert(contextkey::VrstaPrometa, vrstaPrometa);
    values.insert(contextkey::PrometNaZalogo, prometNaZalogo);
    values.insert(contextkey::IzbraniPrometNaZalogo, prometNaZalogo);
    values.insert(contextkey::EnotaVnos, enota);
    values.insert(contextkey::Enota, enota);
}

// Reads back only one key of each doubled pair, PrometNaZalogo and Enota; a map that holds just
// EnotaVnos gives unit 0. A missing key gives an empty text or 0.
DocumentContext DocumentContext::from(const QVariantMap& values)
{
    DocumentContext c;
    c.vrstaProdaje = values.value(contextkey::VrstaProdaje).toString();
    c.oznakaDokumenta = values.value(contextkey::OznakaDokumenta).toString();
    c.vrstaPrometa = static_cast<std::uint16_t>(values.value(contextkey::VrstaPrometa).toUInt());
    c.prometNaZalogo = values.value(contextkey::PrometNaZalogo).toString();
    c.enota = static_cast<std::uint16_t>(values.value(contextkey::Enota).toUInt());
    return c;
}

namespace {

// Kept in order of installation, with repeated names left in. Being local to the function, the
// table exists as soon as anyone installs into it, even during static initialisation.
std::vector<std::pair<QString, ProcedureFactory>>& installedProcedures()
{
    static std::vector<std::pair<QString, ProcedureFactory>> installed;
    return installed;
}

}  // namespace

namespace {
// Empty until a starter is installed, which startWindow() has to allow for.
WindowStarter& windowStarter()
{
    static WindowStarter starter;
    return starter;
}
}  // namespace

// There is one starter at a time; a new one replaces the last.
void installWindowStarter(WindowStarter starter) { windowStarter() = std::move(starter); }

// False when no starter is installed, otherwise the starter's own answer. Without a starter
// nothing is called.
bool startWindow(const QString& procedure, const QVariantMap& values, ProcedureFactory build)
{
    const WindowStarter& starter = windowStarter();
    return starter && starter(procedure, values, std::move(build));
}

namespace {
// Unlike the table of factories, this one holds a name only once.
std::vector<std::pair<QString, platform::ui::WindowProcedure>>& calledProcedures()
{
    static std::vector<std::pair<QString, platform::ui::WindowProcedure>> installed;
    return installed;
}
}  // namespace

void installWindowProcedure(QStringView name, platform::ui::WindowProcedure procedure)
{
    auto& installed = calledProcedures();
    for (auto& [known, existing] : installed)
        if (known == name) {
            // Replaced in place, so the name keeps its position and pointers to the entry stay
            // valid.
            existing = std::move(procedure);
            return;
        }
    installed.emplace_back(name.toString(), std::move(procedure));
}

// Null for an unknown name and for one installed with an empty procedure. The pointer leads into
// the table, and installing a further name can move the entries, so use it at once rather than
// keep it.
const platform::ui::WindowProcedure* windowProcedure(QStringView name)
{
    for (const auto& [known, procedure] : calledProcedures())
        if (known == name && procedure)
            return &procedure;
    return nullptr;
}

// Names in order of first installation, including those whose procedure is empty.
QStringList windowProcedureNames()
{
    QStringList out;
    for (const auto& [name, procedure] : calledProcedures())
        out << name;
    return out;
}

// Appends without looking for the name: a later entry hides an earlier one because the lookup
// searches from the end.
void installEntryProcedure(QStringView name, ProcedureFactory factory)
{
    installedProcedures().emplace_back(name.toString(), std::move(factory));
}

// The pointer leads into the table and may dangle after the next installation.
const ProcedureFactory* installedProcedure(QStringView name)
{
    const auto& installed = installedProcedures();
    // The one installed last counts, as in the registry (an empty one: none).
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if (it->first == name)
            return it->second ? &it->second : nullptr;
    return nullptr;
}

// Each name once, at the place of its first installation: A, B, A gives A, B.
QStringList installedProcedureNames()
{
    QStringList out;
    for (const auto& [name, factory] : installedProcedures())
        if (!out.contains(name))
            out << name;
    return out;
}

ProcedureRegistry ProcedureRegistry::entryProcedures()
{
    // Grouped by the part of the program that builds them.
    static const char* const names[] = {
        // shell
        "NastavitvePrograma", "NastavitveFTP", "UpravljanjeDatotek", "VerzijaPrograma", "PrenosNV",
        "KontrolaCen",
        // partners and banks
        "BrowseSFPARTN", "BrowseSFBANKE",
        // (started from the settings window)
        "BrowseAPPINRA", "BrowseTRR_Swift",
        // code lists
        "BrowseSFENPAR", "BrowseSFDDV", "IzbiraSFgrupeDobav",
        // product catalogue
        "BuyBackPregled", "BrowseARTIKLI", "IzborKarticaArtikla", "KalkulacijaSplosna",
        "BrowseARTIKLI_Izbira",
        // delivery notes
        "IzborDokumSkladiscaDobavnica", "IzborPrenosDobavnicvRacune", "BrowseDOBAVNICEBrezHANDY",
        // invoices
        "IzborDokumSkladiscaRacun", "EvidencaKopijFURSRacunov", "IzborDokumSkladiscaRacunSAMOStoritve",
        "OknoFaktureIzbraniPartner", "NastavitveRacuna", "PregledPlacilRacunov", "BrowseRACUNIBrezHANDY",
        // stock
        "IzborEnotePreglZalog", "OknoZalogaIzbraniDobavitelj", "BrowseSNSTEV", "OknoZbirArtiklovPoSkupinah",
        "IzborEnoteFIFO",
        // purchasing and supplier returns
        "IzborDokumSkladiscaNabave", "IzborDokumSkladiscaVraciloDob", "BrowseDOKUMENTNabaveBrezHANDY",
        "BrowseDOKUMENTVracilaBrezHANDY",
        // supplier orders
        "BrowseNarocanje", "IzborDokumSkladiscaNarocila", "BrowseDOKUMENTNarociloBrezHANDY",
        // pro-forma and advance invoices
        "IzborDokumSkladiscaPredracun", "BrowseDOKUMENTpredracunBrezHANDY", "BrowseAvansniRACUNIbrezHandy",
        // sales and turnover reports
        "OknoPrometArtikli", "OknoPrometIzbraniPartner", "OknoPrometIzbraniSTRM", "OknoPrometVsiPartnerji",
        "OknoPrometPoKomercialistih",
        // data exchange
        "BrowseVmesna", "IzborVrsPromSklCitalec", "OknoPrenosBorvekDkDvv", "PrenosPodatkovNaFTPInfo",
    };
    // Every name gets an entry with an empty factory first, since provide() fills existing entries
    // and adds none. A name nobody provides stays listed, but isBuilt() is false for it.
    ProcedureRegistry registry;
    for (const char* name : names)
        registry.entries_.push_back({QString::fromLatin1(name), {}});
    registry.provide(u"VerzijaPrograma", &openVerzijaPrograma);
    registry.provide(u"KontrolaCen", &openKontrolaCen);
    registry.provide(u"NastavitvePrograma", &startNastavitvePrograma);
    registry.provide(u"NastavitveFTP", &startNastavitveFTP);
    registry.provide(u"UpravljanjeDatotek", &startUpravljanjeDatotek);
    registry.provide(u"PrenosNV", &startPrenosNV);
    // Comes after the shell's own, so an installed factory replaces one of the same name. Going in
    // order of installation, the last one wins here as in installedProcedure(), and an empty one
    // clears the entry. A name not in the list above is passed over, as the result is not looked
    // at.
    for (const auto& [name, factory] : installedProcedures())
        registry.provide(name, factory);
    return registry;
}

// False for a name outside the fixed list, and then nothing changes.
bool ProcedureRegistry::provide(QStringView name, ProcedureFactory factory)
{
    Entry* entry = find(name);
    if (!entry)
        return false;
    entry->factory = std::move(factory);
    return true;
}

bool ProcedureRegistry::isBuilt(QStringView name) const
{
    return factory(name) != nullptr;
}

// Null both for an unknown name and for a known one without a factory; names() tells the two
// apart.
const ProcedureFactory* ProcedureRegistry::factory(QStringView name) const
{
    const Entry* entry = find(name);
    return entry && entry->factory ? &entry->factory : nullptr;
}

QStringList ProcedureRegistry::names() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out.push_back(e.name);
    return out;
}

// Compares the whole name, case included.
const ProcedureRegistry::Entry* ProcedureRegistry::find(QStringView name) const
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [name](const Entry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

ProcedureRegistry::Entry* ProcedureRegistry::find(QStringView name)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting const away is allowed because this object is not const here.
    return const_cast<Entry*>(std::as_const(*this).find(name));
}

}  // namespace shell
