#pragma once
// UvozPodatkovTerminalaIzdaja " PRENOS (uvoz) PODATKOV IZ TERMINALA": the readings of a
// handheld terminal's file (INVASCI, platform/data/terminalfile.h) become lines of the
// note highlighted in a note list.
//
// The note lists' "TERMINAL" calls it by name in the list's context, handing it the
// highlighted note and the list's context by value (LineFormCall); the window shows the
// note and starts on "V redu". The import then:
// 1. refuses a note that is invoiced or closed, with the line buttons' messages;
// 2. reads the whole file and checks every line: a missing file is named, a file with
//    wrong lines lists them (line and reason) and nothing is written;
// 3. plans every reading in file order, asking and telling as it goes: a product not in
//    the catalogue, a reverse-charge code for a customer who is not a VAT payer, short
//    stock (the quantities planned earlier in the run counted) skip the reading with
//    their message; a product already on the note (or planned earlier in the run) asks
//    "1 - zamenjaj|2 - dodaj|3 - preskoči" (the third the default);
// 4. writes the planned lines with their stock in one transaction through the stock
//    posting (terminal variant), new lines numbered after the note's last line inside
//    the transaction, the note's lock and every product's stock checked again there: a
//    failure leaves nothing written and says why;
// 5. shows "|| Prenos n podatkov je končan.||" with the lines written.
// The file stays as it is.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "delivery/notelineform.h"
#include "platform/core/decimal.h"
#include "platform/data/terminalfile.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

namespace platform::data {
class DataContext;
class Record;
}

namespace delivery {

namespace terminal {
inline const QString kProcedure = QStringLiteral("UvozPodatkovTerminalaIzdaja");
inline const QString kTitle = QStringLiteral(" PRENOS (uvoz) PODATKOV IZ TERMINALA");
inline const QString kQuestionButtons = QStringLiteral("1 - zamenjaj|2 - dodaj|3 - preskoči");
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO");
inline const QString kProductTitle = QStringLiteral(" BRANJE ŠIFRANTA IZDELKOV");
inline const QString kStockTitle = QStringLiteral(" OPOZORILO");
inline const QString kFileTitle = QStringLiteral(" OPOZORILO - TERMINAL");
inline const QString kProgressText = QStringLiteral("Prenos podatkov iz terminala");

// What the imports into a note and into an order share.
// A quantity as their messages show it: the plain number, no trailing zeros.
QString plainQuantity(const platform::Decimal& value);
// A document's first stored line of a product (by line number).
struct StoredLine {
    std::int64_t number = 0;
    platform::Decimal quantity;
    QString unitName;  // DOKPROME:NAZIVEM
    QString name;      // DOKPROME:NAZIV
};
// The first stored line of each product (by its code) of the document whose key
// `setDocument` puts into DOKPROME's cleared record; the file's buffer stays as it was.
std::map<QString, StoredLine> storedLinesOf(platform::data::DataContext& data,
                                            const std::function<void(platform::data::Record&)>& setDocument);
}  // namespace terminal

// What the import did.
struct TerminalImportResult {
    enum class Outcome : std::uint8_t {
        Imported,     // the planned lines were written (possibly none)
        Refused,      // the note may not change (its message shown)
        FileMissing,  // no terminal file (named)
        FileFaults,   // wrong lines (listed); nothing written
        Failed,       // the transaction failed; nothing written
        Cancelled,    // stopped in the progress window; nothing written
    };
    Outcome outcome = Outcome::Failed;
    int written = 0;  // lines added or changed
    std::vector<platform::data::TerminalLineFault> faults;
};

// The import of the file at `path` into the note `call` names, in `data`; messages
// belong to `window`. The whole run of steps 1-5.
// `progress` gets the readings planned and written so far of all (twice the
// readings); false stops the run before anything is written.
using TerminalProgress = std::function<bool(int done, int total)>;
TerminalImportResult importTerminalReadings(platform::data::DataContext& data, const LineFormCall& call,
                                            const QString& path, QWidget* window = nullptr,
                                            const TerminalProgress& progress = {});

// The terminal file's path: the name of INVASCI as the settings give it.
QString terminalFilePath(platform::data::DataContext& data);

// The window, without widgets (tests drive it; TerminalImportView shows it).
class TerminalImportWindow {
public:
    TerminalImportWindow(platform::ui::WindowContext& context, LineFormCall call, platform::ui::Continuation done);

    static TerminalImportWindow* topmost(const platform::ui::WindowContext& context);
    platform::ui::WindowContext& context() const { return context_; }
    const LineFormCall& call() const { return call_; }

    // "V redu": the import (on a worker with its progress window when the context has a
    // window); the window closes (Completed). "Prekliči": closes (Cancelled).
    void accept();
    void cancel();
    std::optional<TerminalImportResult> result() const { return result_; }

private:
    void finish(platform::ui::Response r);
    platform::ui::WindowContext& context_;
    LineFormCall call_;
    platform::ui::Continuation done_;
    std::optional<TerminalImportResult> result_;
    bool open_ = true;
    bool running_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class TerminalImportView : public QDialog {
public:
    TerminalImportView(std::shared_ptr<TerminalImportWindow> window, QWidget* parent = nullptr);
    void reject() override;

private:
    std::shared_ptr<TerminalImportWindow> window_;
};

class NoteList;

// The line list's "TERMINAL": the note highlighted in `list` and the list's context go
// with the call; the lines are read again afterwards. Disabled without a note or while
// the import is not installed.
platform::ui::ListExtraButton terminalButton(NoteList& list);

void UvozPodatkovTerminalaIzdaja(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);

void installTerminalImport();

}  // namespace delivery
