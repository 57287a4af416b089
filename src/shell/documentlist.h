#pragma once
// What the objects behind the document lists (the delivery notes, the invoices, the
// service invoices, the payments, one customer's invoices) share:
// - KeptList: the list with the related files it keeps open while it is open, so that a
//   row's look-ups only read; opened and closed together;
// - HighlightedFigures: figures of the highlighted document (its line count and totals),
//   worked out once per document until the list forgets them;
// - oneDocumentOf: the one document a list is started on (the windows that name one);
// - TwinListWindows: the starts and entry procedures of a list that its selection window
//   starts and the toolbar starts as a twin of the same design;
// - the parts a family declares its header list and the lines under it with (below
//   "Declaring a document list"): columns in the old window units, the header list's
//   order within its group, the embedded lines of the highlighted header, the form
//   buttons, the related names of a row, the buttons that hand the highlighted row to
//   another window by name, and a row of figures under a list.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/data/record.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/list.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentstrip.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace shell {

class KeptList {
public:
    KeptList(platform::ui::WindowContext& context, QStringList relatedFiles);
    ~KeptList();
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;

    // Opens the related files (one that cannot be opened shows nothing in its columns),
    // makes the list of `declaration` (which must outlive it), lets `prepare` set it up
    // before its first read and opens it. False when the list did not open: the files
    // are closed again and there is no list.
    bool open(const platform::ui::ListDeclaration& declaration,
              const std::function<void(platform::ui::ListController&)>& prepare = {});
    // open(), then the list moved to its last row (the newest document).
    bool openAtEnd(const platform::ui::ListDeclaration& declaration);
    // Closes the list (it stays, closed) and the related files.
    void close();
    bool isOpen() const { return open_; }
    // Open, with no form of it open: a list that may be read again now.
    bool idle() const { return list_ && !list_->isClosed() && !list_->formOpen(); }
    // When idle: the lists under it read again, after `forget` dropped what was worked
    // out of the rows they showed.
    void readChildrenAgain(const std::function<void()>& forget = {});

    // The list, once made.
    explicit operator bool() const { return list_ != nullptr; }
    platform::ui::ListController* operator->() const { return list_.get(); }
    platform::ui::ListController& operator*() const { return *list_; }

private:
    void closeFiles();

    platform::ui::WindowContext& context_;
    QStringList files_;
    std::unique_ptr<platform::ui::ListController> list_;
    bool open_ = false;
};

template <class Id, class Figures>
class HighlightedFigures {
public:
    // The figures of `id` (none: empty figures), worked out by `work` when they are not
    // those of the same document as last time.
    template <class Work>
    const Figures& of(const std::optional<Id>& id, Work&& work)
    {
        if (!id) {
            forget();
            figures_ = {};
        } else if (!of_ || !(*of_ == *id)) {
            figures_ = std::forward<Work>(work)(*id);
            of_ = id;
        }
        return figures_;
    }
    // Worked out again at the next call (after a form, a print, another row).
    void forget() { of_.reset(); }

private:
    std::optional<Id> of_;
    Figures figures_{};
};

// The values that start a list on one document: "GLO:FilterDokumenta" 1 with the
// document's number in "GLO:StevilkaDokumenta".
inline const QString& kFilterDokumenta = shell::handover::FilterDokumenta;
inline const QString& kStevilkaDokumenta = shell::handover::StevilkaDokumenta;
// The number of the one document a list is started on; nothing when it lists all.
std::optional<std::int32_t> oneDocumentOf(const QVariantMap& values);

// Which of the two lists of one design a list is, where they differ only as their
// declaration's table says: the one its selection window starts, or the toolbar's twin.
enum class TwinListKind : std::uint8_t {
    Selection,
    Toolbar,
};

// The two lists of one design (View, made of a context and a Kind): the list a selection
// window starts with its choice (also by name, on one document, by the windows that name
// one) and the toolbar's twin.
template <class View, class Kind>
struct TwinListWindows {
    QString list;
    Kind listKind;
    QString twin;
    Kind twinKind;

    // The list as a window of its own with `values` (the selection window's choice);
    // false when none started.
    bool start(const QVariantMap& values) const
    {
        return startWindow(list, values, platform::ui::listWindowFactory<View>(listKind));
    }
    // The selection window (the menu item), the twin and the list as entry procedures.
    void install(const QString& selectionWindow, ProcedureFactory startSelectionWindow) const
    {
        installEntryProcedure(selectionWindow, std::move(startSelectionWindow));
        installEntryProcedure(twin, platform::ui::listWindowFactory<View>(twinKind));
        installEntryProcedure(list, platform::ui::listWindowFactory<View>(listKind));
    }
};

// --- Declaring a document list ----------------------------------------------------------------

// A width in the old window units as the engine's characters.
int listCharacters(int units);
// A column of `field` (none: a related or computed value) whose width is in the old
// window units (unitColumn) or in characters (charColumn).
platform::ui::ListColumn unitColumn(const char* heading, const char* field, const char* picture, int units);
platform::ui::ListColumn charColumn(const char* heading, const char* field, const char* picture, int characters);
// `c` sorted by a click on its heading through `key` (or by its values) when `on` (the
// selection window's list of a twin).
platform::ui::ListColumn sortedBy(platform::ui::ListColumn c, bool on, const char* key);
platform::ui::ListColumn sortedByValue(platform::ui::ListColumn c, bool on);

// The headers of one group (sales type, warehouse, mark, kind) of *context in number
// order (DOK:ENOTASTEVILKAKLJUC), the group read again on every read of rows.
template <class Context>
platform::ui::ListSortOrder documentGroupOrder(const Context* c)
{
    using platform::data::Value;
    return {.key = QStringLiteral("DOK:ENOTASTEVILKAKLJUC"),
            .locator = platform::ui::LocatorKind::Incremental,
            .range = {[c] { return Value{c->vrstaProdaje}; }, [c] { return Value{std::int64_t{c->enota}}; },
                      [c] { return Value{c->oznakaDokumenta}; }, [c] { return Value{std::int64_t{c->vrstaPrometa}}; }}};
}
using StoreFilter = std::vector<std::pair<QString, platform::data::Value>>;
// The store's test of the group of `c`, and of the one document when there is one.
StoreFilter documentGroupFilter(const DocumentContext& c, std::optional<std::int32_t> one);
// Only the one document, when there is one.
StoreFilter oneDocumentFilter(std::optional<std::int32_t> one);

// The lines (DOKPROME) of the header list's highlighted header, embedded under it.
platform::ui::ListDeclaration documentLinesList(const QString& procedure);

// The captions of a list's form buttons (an empty one is not there) and the form whose
// installation (by name) enables them; the lines' insert also wants a header.
struct FormButtonCaptions {
    QString select;
    QString insert = QStringLiteral("&Dodaj");
    QString change = QStringLiteral("&Spremeni");
    QString remove = QStringLiteral("&Briši");
    QString close = QStringLiteral("ZAPRI");
};
void setFormButtons(platform::ui::ListDeclaration& d, const FormButtonCaptions& captions,
                    std::function<QString()> form);
void setLineFormButtons(platform::ui::ListDeclaration& d, const FormButtonCaptions& captions,
                        std::function<QString()> form, std::function<bool()> hasHeader);

// A related value of a row: the `shown` field of the record of `file` by `key` whose
// `field` holds the row's `from`, read through `related` (once per row).
using RelatedValue = std::function<platform::data::Value(platform::data::DataContext&, const platform::data::Record&)>;
RelatedValue relatedValue(RelatedRecords& related, const char* file, const char* key, const char* field,
                          const char* from, const char* shown);
// The partner's name of a header, its author's name, a line's VAT rate (by its code),
// and the name of the unit of a line's product.
RelatedValue partnerName(RelatedRecords& related);
RelatedValue authorName(RelatedRecords& related);
RelatedValue vatRate(RelatedRecords& related);
RelatedValue productField(RelatedRecords& related, const char* shown);
RelatedValue productUnitName(RelatedRecords& related);
// The order of a row by its partner's name and by its author's name (a click on such a
// column's heading, ListColumn::sortedByRelated); `prefix` is the row's file's ("DOK").
platform::ui::RelatedField partnerNameOrder(const char* prefix);
platform::ui::RelatedField authorNameOrder(const char* prefix);
// The order of a row by another field of its partner (SFPARTN:`field`): a column that
// shows the partner's VAT flag, its address or its code in the outside system.
platform::ui::RelatedField partnerFieldOrder(const char* prefix, const char* field);

// A button that hands the highlighted row over to the window `procedure` (by name) in
// the list's context: disabled until that window is installed and while no row is
// highlighted (unless it is the whole list's); `prepare` puts what it is handed into the
// context's values (false: not called); `after` follows its end while the list is open
// (default: read again).
struct HandOver {
    QString caption;
    QString procedure;
    QString tip;
    int key = 0;
    bool needsRow = true;
    // The list's rows get the focus back once the called window has closed.
    bool focusesRows = false;
};
platform::ui::ListExtraButton handOverButton(const HandOver& to,
                                             std::function<bool(platform::ui::ListController&)> prepare = {},
                                             std::function<void(platform::ui::ListController&)> after = {});
// Calls the form `procedure` (by name) in `context` with `request` once `hand` put what it
// is handed into the context's values; cancelled at once without the form or when `hand`
// found nothing to hand (false). `after` runs when the form closed, before `done`.
void callFormByName(const QString& procedure, platform::ui::WindowContext& context, platform::ui::Request request,
                    const std::function<bool(QVariantMap&)>& hand, std::function<void()> after,
                    platform::ui::Continuation done);

// The value that hands the stock card (and the other product windows) the product.
inline const QString& kOdEan = shell::handover::ODEAN;
// The highlighted line's product code as the stock card is handed it.
void handLineProduct(platform::ui::ListController& lines);

// A row of figures under a list (each field after its prompt, left to right, the rest of
// the row empty), its fields showing `texts` after every change of the page or the
// highlight.
platform::ui::ListPanel figuresPanel(std::vector<platform::ui::DisplayRowItem> items,
                                     std::function<platform::ui::DisplayTexts(platform::ui::ListController&)> texts);
// The strip's prompts as the lists have them: short ("Tip:", "VP:") or in words ("Vrsta
// skladišča:", "Vrsta prometa:"), with the widths of the warehouse's name and the kind's
// description.
DocumentStripLayout shortStrip(int nameWidth = 30, int descriptionWidth = 25);
DocumentStripLayout wordedStrip(int nameWidth = 30, int descriptionWidth = 25);

// The window of a document list: its title, the strip over it (documentStrip, then the
// kind's document name after `namePrompt` unless that is empty) and, for a window that
// hides some of the header list's extra buttons (DocumentListView), whether a button
// shows (empty: every one).
struct DocumentListWindow {
    QString title;
    DocumentStripLayout strip;
    QString namePrompt;
    int nameWidth = 20;
    QString nameTip;
    std::function<bool(const platform::ui::ListExtraButton&)> showsButton;
};
// What a list window (ListWindow::build) shows of `list`, whose headers `headers` gives:
// it opens and closes with the window.
template <class List>
platform::ui::ListWindowDeclaration documentListWindow(List& list, DocumentListWindow window,
                                                       std::function<platform::ui::ListController&()> headers)
{
    return {.title = window.title,
            .open = [&list] { return list.open(); },
            .list = std::move(headers),
            .strip =
                [&list, window] {
                    std::vector<platform::ui::DisplayRowItem> items = documentStrip(list, window.strip);
                    if constexpr (requires { list.kindTitle(); })
                        if (!window.namePrompt.isEmpty())
                            items.push_back({.prompt = window.namePrompt,
                                             .characters = window.nameWidth,
                                             .field = {.text = list.kindTitle(), .tip = window.nameTip}});
                    return items;
                },
            .close = [&list] { list.close(); }};
}

// A figure with its prompt, right aligned.
platform::ui::DisplayRowItem figure(QString prompt, QString name, int characters, QString tip = {},
                                    platform::ui::DisplayAlign align = platform::ui::DisplayAlign::Right);

}  // namespace shell
