#pragma once
// What the catalogue's reports share: the names of their options in a window's
// values, the ranges as the options give them, the code-list fields of their option
// windows (a code with the name of its record beside it and the code list's picker),
// and the installation of the reports' windows for the product lists that call them.
//
// An option window keeps its choices in the values of the window that called it (the
// product list, the group list): what the window resets is set when it opens, the rest
// is that window's last choice. The report copies the values when it starts.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace products {

// Keys of WindowContext::values for the options of the catalogue's reports.
namespace productreportkey {
inline const QString& Enota = shell::handover::Enota;        // the warehouse
inline const QString& OdNaziva = shell::handover::ODNAZIVA;  // name range (20 characters)
inline const QString& DoNaziva = shell::handover::DONAZIVA;
inline const QString& OdSkupine = shell::handover::OdSkupine;  // group range
inline const QString& DoSkupine = shell::handover::DoSkupine;
inline const QString& Checkbox1 = shell::handover::CHECKBOX1;
inline const QString& Checkbox2 = shell::handover::CHECKBOX2;
inline const QString& Checkbox3 = shell::handover::CHECKBOX3;
inline const QString NabavnaProdajna = QStringLiteral("GLO:NABAVNAPRODAJNAZALOGA");  // "N" or "P"
inline const QString& Sort = shell::handover::SORT;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
// The codes of the marked products (a QStringList of ARTIKLI:EAN) that a marker list
// hands to a print in its own values for the length of the call.
inline const QString OznaceniZapisi = QStringLiteral("Glo:OznaceniZapisi");
}  // namespace productreportkey

// A whole number of the values as a 16-bit code (held within 0..65535).
std::uint16_t codeOf(const QVariant& value);

// A range of group codes: an upper bound of 0 is no upper bound (the lower one still
// applies); a start above a set end holds nothing.
struct GroupRange {
    std::uint16_t from = 0;
    std::uint16_t to = 0;

    bool contains(std::uint16_t group) const { return group >= from && (to == 0 || group <= to); }
    // The last code worth reading in the order of codes.
    std::uint16_t last() const { return to == 0 ? std::uint16_t(0xFFFF) : to; }
    static GroupRange of(const QVariantMap& values);
};

// A range of short names (their first 20 characters), compared as the name key orders
// them (Slovenian letters, small and capital equal): a blank upper bound is no upper
// bound (the lower one still applies).
struct NameRange {
    static constexpr int kLength = 20;
    QString from;
    QString to;

    bool contains(const QString& shortName) const { return !beforeStart(shortName) && !pastEnd(shortName); }
    bool beforeStart(const QString& shortName) const;
    bool pastEnd(const QString& shortName) const;
    static NameRange of(const QVariantMap& values);
};

// A report of the catalogue: its empty and cancelled notices with the information icon.
// It reads one state of the data files `opens` (every file its pass reads).
platform::report::ReportProcedure catalogueReport(QString procedure, QStringList opens,
                                                  platform::report::ReportWork print);

// Runs `read` on `file`, opened for it, and puts the file's record buffer and position
// back afterwards, so that a window reading the file aside keeps its own record; false
// (without running it) when the file cannot be opened.
bool readKeepingPlace(platform::data::FileAccess& file, const std::function<void()>& read);

// The name of a group, a warehouse, a unit of measure; blank when no record has the code.
QString groupNameOf(platform::data::DataContext& data, std::uint16_t group);
QString unitNameOf(platform::data::DataContext& data, std::uint16_t unit);

// The code of the first warehouse (unit) from `from` up in the order of codes; nothing
// when there is none (or it cannot be read).
std::optional<std::uint16_t> firstUnitFrom(platform::data::DataContext& data, std::uint16_t from);

// A code list as an option window's field looks it up.
struct CodeList {
    QString file;      // "SFGRUPE"
    QString codeKey;   // "SFGRUPE:SIFRAKLJUC"
    QString codeField;
    QString nameKey;   // "SFGRUPE:NAZIVKLJUC"
    QString nameField;
    platform::ui::WindowProcedure picker;

    static CodeList groups();
    static CodeList warehouses();
};

// How a code-list field behaves.
enum class CodeEntry : std::uint8_t {
    ByName,         // the name is typed, stepped through with Up and Down or picked with
                    // Alt+Down or the lookup button, as every lookup field of the program
                    // (platform/ui/lookupentries.h): one name that starts with the text
                    // takes it, several open the picker on the first, none leaves the code
                    // blank and the text typed; the code shows beside it and may be typed
    ByNameOnly,     // as ByName, the code shown only (the focus passes over it)
    ByCode,         // the code is typed; a code no record has opens the picker, and a
                    // cancelled pick clears the name and keeps the focus on the code
    ByCodePicking,  // as ByCode, and the code's focus while it is 0 presses "..."
};

// A number field `key` of an option window with the code list's name beside it and a
// button "..." that opens its picker. By code: on the record of the code (or the next
// one); a completed pick sets the code and the name and moves the focus on, a cancelled
// one leaves the focus on the button. By name: the lookup field's button.
platform::report::OptionField codeListField(const QString& key, const QString& prompt, const QString& picture,
                                            const QString& tip, CodeList list, CodeEntry entry);

// The name a code-list field shows now (tests).
QString codeListNameShown(const platform::report::OptionWindow& window, const QString& key);

// Installs the report windows under their procedure names for the lists that call them:
// OknoIzpisArtikli, OknoIzpisCenik, OknoIzpisNegativnihZalog, IzpisArtiklovIzbranih.
void installCatalogueReports();

}  // namespace products
