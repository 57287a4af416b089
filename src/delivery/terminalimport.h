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
//    posting (terminal variant), the note's lock and every product's stock checked again
//    there: a failure leaves nothing written and says why. A new line takes the position
//    of its reading in the file as its number; where the note holds that number already
//    (or an earlier new line took it), the next number after the note's last line;
// 5. shows "|| Prenos n podatkov je končan.||" with the lines written.
// The file stays as it is.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QDialog>
#include <QString>

#include "delivery/notelineform.h"
#include "delivery/openwindows.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/data/terminalfile.h"
#include "platform/report/progressdialog.h"
#include "platform/services/deferredmessages.h"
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
// A line an import plans: a new one, or a change of a stored line.
struct PlannedLine {
    int reading = 0;  // the file line that made it (the last one that changed it)
    int position = 0;  // a new line: the file line that made it first
    QString ean;
    bool isNew = true;
    std::int64_t storedLine = 0;  // a change: the stored line's number ...
    platform::Decimal before;     // ... and its quantity when read
    platform::Decimal quantity;   // the quantity it gets
    bool goods = true;
    QString name, unitName;                      // shown in the question of a later reading
    std::optional<platform::data::Record> line;  // a new line's fields, all but number and quantity

    // The change of `stored` (shown as `name`, `unitName`) to `quantity`.
    static PlannedLine change(const QString& ean, const StoredLine& stored, const QString& name,
                              const QString& unitName, const platform::Decimal& quantity);
};
// The line numbers the document holds, and the number a new line of it takes: one past
// its last stored line (1 on a document without lines); DOKPROME's record is left holding
// the document's key.
std::set<std::int64_t> lineNumbersOf(platform::data::DataContext& data,
                                     const std::function<void(platform::data::Record&)>& setDocument);
std::int64_t nextLineNumber(platform::data::DataContext& data,
                            const std::function<void(platform::data::Record&)>& setDocument);

// The terminal file at `path` read and checked whole: Missing (a file that is not there
// or cannot be read) and Faults (wrong lines) have shown their message.
enum class FileCheck : std::uint8_t { Ok, Missing, Faults };
struct CheckedFile {
    FileCheck check = FileCheck::Ok;
    platform::data::TerminalFileContent content;
};
CheckedFile readCheckedFile(const QString& path, QWidget* window);
// readCheckedFile for an import answering `result`: the file's readings, or nothing
// with `result` saying why (FileMissing; FileFaults with the wrong lines).
template <typename Result>
std::optional<platform::data::TerminalReadings> readingsFor(Result& result, const QString& path, QWidget* window)
{
    CheckedFile file = readCheckedFile(path, window);
    if (file.check == FileCheck::Ok)
        return std::move(file.content.readings);
    const bool faults = file.check == FileCheck::Faults;
    result.outcome = faults ? Result::Outcome::FileFaults : Result::Outcome::FileMissing;
    if (faults)
        result.faults = std::move(file.content.faults);
    return std::nullopt;
}

// The messages the imports share: a code not in the catalogue; the question for a
// product already on the document (1 replace, 2 add, 3 or anything else skip); the
// transaction's refusal; the count written.
void showUnknownProduct(const QString& ean, QWidget* window);
int askReplaceOrAdd(const QString& ean, const QString& name, const platform::Decimal& current, const QString& unitName,
                    const platform::Decimal& reading, QWidget* window);
void showNotImported(const QString& title, const QString& failure, QWidget* window);
void showImported(int written, QWidget* window);

// An import's answer once its transaction has ended: a cancelled import wrote nothing;
// one without a failure imported; a failure wrote nothing, shows the messages held back
// (`held`, where there are any) and then `failure` under `title`.
template <typename Result>
Result finishImport(Result result, bool cancelled, const QString& failure, const QString& title, QWidget* window,
                    const platform::DeferredMessages& held = {})
{
    if (cancelled) {
        result.outcome = Result::Outcome::Cancelled;
        result.written = 0;
        return result;
    }
    if (failure.isEmpty()) {
        result.outcome = Result::Outcome::Imported;
        return result;
    }
    result.written = 0;
    (void)held.run();
    showNotImported(title, failure, window);
    return result;
}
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

// --- the import window, shared by the imports into a note and into an order ----------------

namespace terminal {

// The document's key as the window shows it, one field a box.
template <typename Id>
QStringList documentKey(const Id& id)
{
    return {id.vrstaProdaje, id.oznakaDokumenta, QString::number(id.vrstaPrometa),
            QString::number(id.stevilkaDokumenta)};
}

// What an import window declares of its own.
template <typename Call, typename Result>
struct ImportDeclaration {
    using Import = Result (*)(platform::data::DataContext&, const Call&, const QString&, QWidget*,
                              const TerminalProgress&);
    QString procedure;
    Import import = nullptr;
    QString arrow;   // between "[ TERMINAL ]" and the document
    QString target;  // the document: "[ DOKUMENT ]"
    QStringList (*key)(const Call&) = nullptr;
    // The window closes before "V redu" starts the import and before "Prekliči" answers.
    bool closesFirst = false;
};

// The window, without widgets (tests drive it; ImportView shows it).
template <typename Call, typename Result>
class ImportWindow {
public:
    using Declaration = ImportDeclaration<Call, Result>;
    ImportWindow(platform::ui::WindowContext& context, Call call, platform::ui::Continuation done,
                 Declaration declaration)
        : context_(context), call_(std::move(call)), done_(std::move(done)), declaration_(std::move(declaration))
    {
    }

    static ImportWindow* topmost(const platform::ui::WindowContext& context)
    {
        return OpenWindows<ImportWindow>::topmost(context);
    }
    platform::ui::WindowContext& context() const { return context_; }
    const Call& call() const { return call_; }
    const Declaration& declaration() const { return declaration_; }

    // "V redu": the import (on a worker with its progress window when the context has a
    // window, so that a long file does not hold the window); the window closes
    // (Completed). "Prekliči": closes (Cancelled).
    void accept()
    {
        if (!open_ || running_)
            return;
        const QString path = terminalFilePath(context_.data());
        if (!context_.window) {
            result_ = declaration_.import(context_.data(), call_, path, nullptr, {});
            finish(platform::ui::Response::Completed);
            return;
        }
        // The file read, checked and imported on a worker with its own connection.
        auto result = std::make_shared<Result>();
        running_ = true;
        platform::report::runWithProgress(
            context_,
            {.procedure = declaration_.procedure, .texts = platform::report::ProgressTexts::process(kProgressText)},
            [call = call_, path, window = context_.window, import = declaration_.import,
             result](platform::report::PassControl& control) {
                *result = import(control.data(), call, path, window, control.steps());
                return result->outcome == Result::Outcome::Cancelled ? platform::report::PassOutcome::Cancelled
                                                                     : platform::report::PassOutcome::Completed;
            },
            [this, alive = std::weak_ptr<int>(life_), result](platform::report::PassOutcome) {
                if (alive.expired())
                    return;
                result_ = *result;
                running_ = false;
                finish(platform::ui::Response::Completed);
            });
    }
    void cancel()
    {
        if (!running_)
            finish(platform::ui::Response::Cancelled);  // a running import ends through its progress window
    }
    std::optional<Result> result() const { return result_; }

private:
    void finish(platform::ui::Response r)
    {
        if (!open_)
            return;
        open_ = false;
        platform::ui::Continuation done = std::move(done_);
        OpenWindows<ImportWindow>::remove(this);  // may end this object
        if (done)
            done(r);
    }

    platform::ui::WindowContext& context_;
    Call call_;
    platform::ui::Continuation done_;
    Declaration declaration_;
    std::optional<Result> result_;
    bool open_ = true;
    bool running_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window's widgets: the pictures, the document's key, "V redu" and "Prekliči".
class ImportView : public QDialog {
public:
    ImportView(const QString& arrow, const QString& target, const QStringList& key, bool closesFirst,
               std::function<void()> accepted, std::function<void()> cancelled, QWidget* parent = nullptr);
    void reject() override;

private:
    // The dialog closed (`close`) and `then` run, in the declared order.
    void closeAnd(std::function<void()> then, const std::function<void()>& close);

    bool closesFirst_;
    std::function<void()> accepted_, cancelled_;
};

// The procedure: the document handed by value (`call`, nothing: Cancelled at once), its
// window opened (headless: ImportWindow::topmost finds it).
void openImportView(platform::ui::WindowContext& context, const QString& procedure, const QString& arrow,
                    const QString& target, const QStringList& key, bool closesFirst, std::function<void()> accepted,
                    std::function<void()> cancelled);
template <typename Call, typename Result>
void openImportWindow(platform::ui::WindowContext& context, const std::optional<Call>& call,
                      platform::ui::Continuation done, ImportDeclaration<Call, Result> declaration)
{
    if (!call) {
        if (done)
            done(platform::ui::Response::Cancelled);
        return;
    }
    const QStringList key = declaration.key(*call);
    auto window = std::make_shared<ImportWindow<Call, Result>>(context, *call, std::move(done), declaration);
    OpenWindows<ImportWindow<Call, Result>>::add(window);
    if (!context.window)
        return;
    openImportView(
        context, declaration.procedure, declaration.arrow, declaration.target, key, declaration.closesFirst,
        [window] { window->accept(); }, [window] { window->cancel(); });
}

}  // namespace terminal

using TerminalImportWindow = terminal::ImportWindow<LineFormCall, TerminalImportResult>;

class NoteList;

// The line list's "TERMINAL": the note highlighted in `list` and the list's context go
// with the call; the lines are read again afterwards. Disabled without a note or while
// the import is not installed.
platform::ui::ListExtraButton terminalButton(NoteList& list);

void UvozPodatkovTerminalaIzdaja(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);

void installTerminalImport();

}  // namespace delivery
