#pragma once
// The entry procedures that the main frame starts, and what a started window is
// handed.
//
// Every menu item and toolbar button of the frame starts a procedure by name. The
// registry lists each such name once; a procedure that exists has a factory that
// builds its window, one that a later part of the program will build has none yet,
// and the frame then shows its menu item and button disabled.
//
// Each start is a new MDI child of the frame with a fresh WindowContext of its own
// (its own record buffers, file-access objects and connection). What the frame
// hands over is copied into WindowContext::values when the window starts, under the
// names of the old globals ("GLO:VrstaProdaje" ...): a later start, or a later
// change of a shared global, never reaches a window that is already open.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

class QWidget;

namespace shell {

// Keys of WindowContext::values for the document context of a document list.
namespace contextkey {
inline const QString& VrstaProdaje = shell::handover::VrstaProdaje;
inline const QString& OznakaDokumenta = shell::handover::OznakaDokumenta;
inline const QString& VrstaPrometa = shell::handover::VrstaPrometa;
inline const QString PrometNaZalogo = QStringLiteral("GLO:PrometNaZalogo");
inline const QString IzbraniPrometNaZalogo = QStringLiteral("GLO:IzbraniPrometNaZalogo");
inline const QString& EnotaVnos = shell::handover::EnotaVnos;
inline const QString& Enota = shell::handover::Enota;
// The sales type read from the settings file when the button was pressed.
inline const QString VRSTAPRODAJEVP = QStringLiteral("GLO:VRSTAPRODAJEVP");
// The mark and kind that a document button chose, under the name of the settings
// global that the old program overwrote with them. The started window reads them
// here; the shared settings globals keep the values of the settings file.
inline const QString OZNAKADOKNABAVAVP = QStringLiteral("GLO:OZNAKADOKNABAVAVP");
inline const QString VRSTAPROMENABAVAVP = QStringLiteral("GLO:VRSTAPROMENABAVAVP");
inline const QString OZNAKADOKIZDAJAVP = QStringLiteral("GLO:OZNAKADOKIZDAJAVP");
inline const QString VRSTAPROMEIZDAJAVP = QStringLiteral("GLO:VRSTAPROMEIZDAJAVP");
inline const QString OZNAKADOKRACUNVP = QStringLiteral("GLO:OZNAKADOKRACUNVP");
inline const QString VRSTAPROMERACUNVP = QStringLiteral("GLO:VRSTAPROMERACUNVP");
inline const QString VrstaPromeAracunVP = QStringLiteral("VrstaPromeAracunVP");
}  // namespace contextkey

// The document context of a document list: the documents of one sales type, mark
// and transaction kind in one warehouse.
struct DocumentContext {
    QString vrstaProdaje;             // sales type: V wholesale, M retail
    QString oznakaDokumenta;          // document mark: N, L, I, F, P
    std::uint16_t vrstaPrometa = 0;   // transaction kind (SFVRPROM)
    QString prometNaZalogo;           // its stock sign: "+", "-", "0"; empty when not read
    std::uint16_t enota = 0;          // the warehouse; 0 when not read

    // Into a window's values: GLO:VrstaProdaje, GLO:OznakaDokumenta, GLO:VrstaPrometa,
    // GLO:PrometNaZalogo and GLO:IzbraniPrometNaZalogo, GLO:EnotaVnos and GLO:Enota.
    void copyInto(QVariantMap& values) const;
    // Back from a window's values (what the started list reads).
    static DocumentContext from(const QVariantMap& values);

    friend bool operator==(const DocumentContext&, const DocumentContext&) = default;
};

// Builds the content of a started procedure's window. `context` is the window's own,
// fresh for this start, with the values handed over already in it; it lives as long
// as the window. Returns the widget that the frame puts into its MDI child (the child
// takes it over), or nullptr when the procedure ended without a window.
using ProcedureFactory = std::function<QWidget*(platform::ui::WindowContext& context)>;

// Gives a procedure its factory in every registry entryProcedures() makes from now on.
// The program's parts install their entry procedures this way before the frame is set
// up (the program does it first thing), since the shell cannot name them itself.
void installEntryProcedure(QStringView name, ProcedureFactory factory);

// Starts a window on its own, as the frame starts an entry procedure: an MDI child with
// a fresh context holding `values`, whose content `build` makes. A window calls it for
// what it starts "on a thread of its own" (a form's list of contracts); false when no
// starter is installed or `build` made nothing. The frame installs the starter while it
// exists (tests install their own); installing an empty one removes it.
using WindowStarter = std::function<bool(const QString& procedure, const QVariantMap& values, ProcedureFactory build)>;
void installWindowStarter(WindowStarter starter);
bool startWindow(const QString& procedure, const QVariantMap& values, ProcedureFactory build);

// The factory installed under a name (installEntryProcedure), also for a window that
// the frame does not list but other windows start on its own by name (a stock card
// chosen in a choice window); nullptr while none is installed (or the last one
// installed is empty, as tests install to remove theirs).
const ProcedureFactory* installedProcedure(QStringView name);
// Every name installEntryProcedure has had, once each.
QStringList installedProcedureNames();

// Windows that other windows call by name, in the caller's context (a form whose
// callers come later, a picker of another part): the part that builds one installs it
// once before the frame is set up; a caller finds it here, or nullptr while it is not
// built (the caller's button then stays disabled).
void installWindowProcedure(QStringView name, platform::ui::WindowProcedure procedure);
const platform::ui::WindowProcedure* windowProcedure(QStringView name);
// Every name installWindowProcedure has had, once each.
QStringList windowProcedureNames();

class ProcedureRegistry {
public:
    // Every procedure the main frame starts. Of them, the About window is built here;
    // the others get their factories from the parts that build them (provide()).
    static ProcedureRegistry entryProcedures();

    // Gives a listed procedure its factory; false for a name that is not listed.
    bool provide(QStringView name, ProcedureFactory factory);

    bool isListed(QStringView name) const { return find(name) != nullptr; }
    bool isBuilt(QStringView name) const;
    // Nullptr when the procedure is not listed or not built.
    const ProcedureFactory* factory(QStringView name) const;
    QStringList names() const;

private:
    struct Entry {
        QString name;
        ProcedureFactory factory;
    };
    const Entry* find(QStringView name) const;
    Entry* find(QStringView name);

    std::vector<Entry> entries_;
};

}  // namespace shell
