#pragma once
// The program settings window NastavitvePrograma, without its widgets.
//
// The window edits a copy of the shared globals. A setting reaches the shared
// globals (and so the other windows) when its key is written: the main warehouse,
// "one warehouse" and the supplier-subgroup switch at once, the keys of the
// confirmation group on " POTRDI ", the closing group whenever the window closes.
// " POTRDI " checks first (the PDF printer when prints go to PDF, the e-invoice
// work-file folder when e-invoices are in use) and then writes its whole group in
// one save of the settings file; a refused check or a failed save changes nothing.
// "KAL.INI" and ".\KAL.INI" are one file here, so every group is one save.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/config/settings.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"

class QWidget;

namespace platform::ui {
class LookupField;
struct LookupDeclaration;
}  // namespace platform::ui

namespace shell {

// When a setting's key is written.
enum class Written : std::uint8_t {
    AtOnce,     // when its control is accepted, and again on closing
    Confirmed,  // on " POTRDI "
    AfterCheck, // on " POTRDI ", after the e-invoice folder check
    OnClosing,  // whenever the window closes
};

// One setting of the window: its global, key and how the global reads as the key's text.
struct ProgramSetting {
    QString name;     // the global's name without "GLO:" ("OSNOVNAENOTA")
    QString section;
    QString key;
    Written written;
    std::function<QString(const Globals&)> text;          // as stored in the settings file
    std::function<void(Globals&, const QString&)> take;   // from stored text, by the reading rules
};

// Every key the window writes, in the order of the settings tables.
const std::vector<ProgramSetting>& programSettings();

// The e-invoice work-file names: the folder and the file joined with exactly one
// separator ("\" unless the folder uses "/" only); an empty folder gives the name alone.
QString joinSettingsPath(const QString& folder, const QString& name);
// A printer meant for PDF: its name holds "PDF" in any case.
bool isPdfPrinterName(const QString& name);

// The pickers and lists the settings window reaches (parts of the program above the
// shell install them; see installProgramSettingsWindows).
struct ProgramSettingsWindows {
    platform::ui::WindowProcedure warehousePicker;  // BrowseSFENOTE
    platform::ui::WindowProcedure kindPicker;       // BrowseSFVRPROM (own production)
    platform::ui::WindowProcedure wholesaleKindPicker;  // BrowseSFVRPROMVELE (shrinkage)
    platform::ui::WindowProcedure purposeCodePicker;    // PregledKodNamenov
    platform::ui::WindowProcedure notePicker;           // BrowseSFOPOMBE
    // Started as MDI windows of their own ("POSLOVNI RAČUNI", "e-TRR-ji  podjetja").
    std::function<void(const QString& procedure)> start;
    // A shared setting changed (its global's name): the main frame follows it.
    std::function<void(const QString& name)> changed;
};
// The program's one set; the pickers are installed by the parts that build them, the
// main frame adds start and changed.
ProgramSettingsWindows& programSettingsWindows();

class ProgramSettingsEdit {
public:
    static inline const QString kTitle = QStringLiteral(" NASTAVITVE / PRILAGODITVE PROGRAMA");
    // The PDF printer named when the printer dialog's PDF file entry is chosen: the
    // program's own PDF writer (the prints write their PDF files themselves).
    static inline const QString kOwnPdfWriter = QStringLiteral("PDF - izpis programa");

    // `shared`: the program's globals; `file`: the settings file ("KAL.INI").
    // Opening re-reads the keys of section "SPLOŠNO" that other windows may have
    // written into the shared globals and takes the copy.
    ProgramSettingsEdit(Globals& shared, platform::Settings file);
    ~ProgramSettingsEdit();
    ProgramSettingsEdit(const ProgramSettingsEdit&) = delete;
    ProgramSettingsEdit& operator=(const ProgramSettingsEdit&) = delete;

    Globals& values() { return copy_; }
    const Globals& values() const { return copy_; }
    const Globals& shared() const { return shared_; }

    // The stored text of a setting in the copy, and a new one typed (by the reading
    // rules); false for an unknown name or text the settings file cannot hold
    // (outside Windows-1250).
    QString text(const QString& name) const;
    bool setText(const QString& name, const QString& text);
    // A control was accepted: a setting written at once is written and shared now
    // (false when the save failed; the shared value then stays).
    bool accepted(const QString& name);

    // " POTRDI ": the checks, then the group in one save. Nothing is written or
    // shared unless it answers Saved; the window closes only then (close()).
    enum class Confirm : std::uint8_t { Saved, NoPdfPrinter, NoWorkFolder, NotWritten };
    Confirm confirm();
    // Prints go to PDF by default, and no PDF printer is chosen.
    bool lacksPdfPrinter() const { return copy_.PDFDEFAULTIZPIS != 0 && copy_.PDFTISKALNIK.isBlank(); }
    // Closing, after " POTRDI " or "PREKLIČI" alike: the closing group, one save, shared.
    bool close();

    // The e-invoice fields from the purpose code to the exchange BIC are shown while
    // e-invoices are in use.
    bool eInvoiceFieldsShown() const { return copy_.ERACUN != 0; }
    // The " Izpis dobav./računa" picture shows while prints go to PDF.
    bool pdfPictureShown() const { return copy_.PDFDEFAULTIZPIS != 0; }

    // The buttons beside the fields, through the message service (`parent`: the window).
    // The PDF printer: a printer whose name lacks "PDF" (any case) is taken with a
    // warning; the dialog's PDF file entry gives kOwnPdfWriter; a cancelled dialog
    // leaves the printer with a warning.
    // True when a printer was chosen (the dialog was not cancelled).
    bool choosePdfPrinter(QWidget* parent);
    // A file or folder into a setting; a cancelled dialog leaves it.
    enum class PathKind : std::uint8_t { File, Folder };
    bool choosePath(const QString& name, const QString& title, const QString& filter, PathKind kind, QWidget* parent);

    // A code with a picker accepted (own-production kind "VRSTAPROMETALP", shrinkage
    // kind "KALOSIFRA", purpose code "PRIVZETAKODANAMENA", invoice note
    // "SIFRAOPOMBENARACUNIH"): 0 or empty is no code; an existing record is the end;
    // otherwise the picker opens in `context` and a completed pick gives its code.
    // `done` gets true when the code stands (found or picked). The kinds are looked up
    // among the wholesale issue kinds ("V", "I"), the note among the invoice kind's.
    void codeAccepted(platform::ui::WindowContext& context, const QString& name, std::function<void(bool)> done);
    // The "..." button: the picker primed with the current code. `nearCode`: it opens on
    // the first record at or after the code (the own-production kind typed and not found).
    void pickCode(platform::ui::WindowContext& context, const QString& name, std::function<void(bool)> done,
                  bool nearCode = false);
    // The name shown beside a code (the looked-up record's), empty when none.
    QString codeName(platform::ui::WindowContext& context, const QString& name);
    // The main warehouse chosen by its name: the first warehouse whose name starts with
    // the text (case ignored, by SFENOTE:NAZIVKLJUC) becomes "OSNOVNAENOTA" and is
    // accepted; false (the warehouse stays) when none does.
    bool typeWarehouseName(platform::ui::WindowContext& context, const QString& text);
    // The lookup of the main warehouse's name field (made in `context` at the first
    // call, SFENOTE open while it lives), with the current warehouse read into its
    // buffer: Up and Down step to the previous and the next warehouse by name, Alt+Down
    // opens the warehouse picker. It never empties the main warehouse: a name no
    // warehouse starts with leaves it.
    platform::ui::LookupField& warehouseLookup(platform::ui::WindowContext& context);
    // After the lookup moved: a warehouse it took is accepted (written at once).
    // False when it took none (the name matched nothing).
    bool warehouseLooked();
    // The note beside a setting's control ("Upoštevan pri izpisu nalepk s cenami !"
    // beside the cash discount); empty when it has none.
    static QString noteBeside(const QString& name);
    // The tip of a setting's control ("Običajno 51" on the invoice's kind); empty when
    // it has none.
    static QString tipOf(const QString& name);
    // The first three lines of the invoice note "SIFRAOPOMBENARACUNIH" (100 characters
    // each), empty when there is no such note.
    QStringList invoiceNoteLines(platform::ui::WindowContext& context);

    // Called with the name of each shared setting that changed (the frame follows
    // "PodgrupaDobavitelj" with its "SKUPINE" button).
    std::function<void(const QString& name)> sharedChanged;

private:
    const ProgramSetting* find(const QString& name) const;
    bool write(const std::vector<const ProgramSetting*>& settings, std::vector<platform::IniFile::Entry> extra = {});
    void share(const std::vector<const ProgramSetting*>& settings);

    Globals& shared_;
    platform::Settings file_;
    Globals copy_;
    bool closed_ = false;
    std::unique_ptr<platform::ui::LookupDeclaration> warehouseDeclaration_;
    std::unique_ptr<platform::ui::LookupField> warehouseLookup_;
};

// The window started from the menu (a factory of the main frame's registry).
QWidget* startNastavitvePrograma(platform::ui::WindowContext& context);

}  // namespace shell
