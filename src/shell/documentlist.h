#pragma once
// What the objects behind the document lists (the delivery notes, the invoices, the
// service invoices, the payments, one customer's invoices) share:
// - KeptList: the list with the related files it keeps open while it is open, so that a
//   row's look-ups only read; opened and closed together;
// - HighlightedFigures: figures of the highlighted document (its line count and totals),
//   worked out once per document until the list forgets them;
// - oneDocumentOf: the one document a list is started on (the windows that name one);
// - TwinListWindows: the starts and entry procedures of a list that its selection window
//   starts and the toolbar starts as a twin of the same design.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/ui/list.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "platform/ui/windowcontext.h"
#include "shell/procedures.h"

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
    // Closes the list (it stays, closed) and the related files.
    void close();
    bool isOpen() const { return open_; }
    // Open, with no form of it open: a list that may be read again now.
    bool idle() const { return list_ && !list_->isClosed() && !list_->formOpen(); }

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
inline const QString kFilterDokumenta = QStringLiteral("GLO:FilterDokumenta");
inline const QString kStevilkaDokumenta = QStringLiteral("GLO:StevilkaDokumenta");
// The number of the one document a list is started on; nothing when it lists all.
std::optional<std::int32_t> oneDocumentOf(const QVariantMap& values);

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

}  // namespace shell
