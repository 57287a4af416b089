/*
 * Finds a product from the text typed over a list and offers to add it when a full code is
 * unknown. ProductSearchEntry holds the logic: it moves the list to the text, checks a 13-digit
 * code against the product file, and on a miss asks and opens the product form. ProductSearchRow
 * is the widget around it: it passes finished input to search, puts the returned text back into
 * the entry and then copies the warning.
 */
#include "products/productsearchentry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "shell/procedures.h"

namespace products {

using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using namespace platform::ui;

// With no form registered the continuation still gets an answer, Cancelled, so the caller is not
// left waiting.
void callProductForm(WindowContext& context, Request request, Continuation done)
{
    if (const WindowProcedure* form = shell::windowProcedure(u"UpdateARTIKLI"))
        return (*form)(context, request, std::move(done));
    if (done)
        done(Response::Cancelled);
}

ProductSearchEntry::ProductSearchEntry(ListController& list, std::function<void(Record&)> primeNew)
    : list_(list), primeNew_(std::move(primeNew))
{
}

void ProductSearchEntry::notify()
{
    if (changed)
        changed();
}

// Returns the text the entry should show next: the typed text when it was located or its code
// exists, and an empty one for empty input or after the question, whatever the answer.
QString ProductSearchEntry::search(const QString& text)
{
    warning_.clear();
    if (text.isEmpty()) {
        notify();
        return {};
    }
    list_.locateText(text);
    const QString code = platform::clipped(text);
    // A code is exactly 13 characters from 0 to 9: "1234567890123" is checked in the file, "12345"
    // only moves the list.
    bool digits = code.size() == 13;
    for (QChar c : code)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        return text;
    FileAccess& products = list_.file();
    // The lookup uses the list's own file, so record and position are saved first and put back
    // afterwards. The found record must be copied before restoreBuffer overwrites it.
    const FileAccess::SavedBuffer buffer = products.saveBuffer();
    const FileAccess::SavedPosition position = products.savePosition();
    products.record().clear();
    products.record().setText(u"EAN", code);
    const bool exists = products.fetch(u"ARTIKLI:SIFRAKLJUC", platform::data::Report::Quiet) == Status::Ok;
    const FileAccess::SavedBuffer found = products.saveBuffer();
    products.restoreBuffer(buffer);
    products.restorePosition(position);
    if (exists) {
        list_.showRecord(found);  // highlighted where the list shows it; nothing asked
        return text;
    }
    // Announced before the message box, because showMessage returns only with the answer and the
    // warning is cleared right after it.
    warning_ = QStringLiteral("NI izdelka!");
    notify();
    const int answer =
        platform::showMessage(QStringLiteral("NI izdelka"), QStringLiteral("Dodajanje izdelka"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("&Yes"), QStringLiteral("&No")}, 2);
    warning_.clear();
    if (answer == 1)
        offerNew(code);
    notify();
    return {};
}

void ProductSearchEntry::offerNew(const QString& code)
{
    if (!list_.isEnabled(ListAction::Insert))
        return;
    // primeNew_ is copied into the lambda, so the call does not depend on this object later. The
    // code is set before prime runs, which may therefore use or replace it.
    list_.callForm(Request::Insert, {},
                   [code, prime = primeNew_](WindowContext& context, Request request, Continuation done) {
                       Record& product = context.data().file(u"ARTIKLI")->record();
                       product.setText(u"EAN", code);
                       if (prime)
                           prime(product);
                       callProductForm(context, request, std::move(done));
                   });
}

ProductSearchRow::ProductSearchRow(ProductSearchEntry& entry, QWidget* parent) : QWidget(parent), entry_(entry)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* prompt = new QLabel(QStringLiteral("Is&kanje:"), this);
    search_ = new QLineEdit(this);
    search_->setMaxLength(50);
    search_->setToolTip(QStringLiteral("Enter search data and press tab..."));
    prompt->setBuddy(search_);
    setFocusProxy(search_);
    auto* clear = new QToolButton(this);
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Clear Locator"));
    warning_ = new QLabel(this);
    warning_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    row->addWidget(prompt);
    row->addWidget(search_, 1);
    row->addWidget(clear);
    row->addWidget(warning_);
    connect(search_, &QLineEdit::editingFinished, this, [this] {
        // The message box in search takes the focus from the entry, which sends editingFinished
        // again; searching_ stops that second run. Leaving the entry without typing does nothing,
        // as the text is then unmodified.
        if (searching_ || !search_->isModified())
            return;
        searching_ = true;
        search_->setModified(false);
        search_->setText(entry_.search(search_->text()));
        searching_ = false;
        sync();
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        search_->clear();
        entry_.search(QString());
        sync();
    });
    sync();
}

void ProductSearchRow::sync()
{
    warning_->setText(entry_.warning());
    warning_->setVisible(!entry_.warning().isEmpty());
}

}  // namespace products
