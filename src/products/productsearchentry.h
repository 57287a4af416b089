#pragma once
// The search entry of the product lists ("Is&kanje:" with "Clear Locator"): the text
// accepted locates the list in its sorted column; a code of exactly 13 digits is then
// looked up by ARTIKLI:SIFRAKLJUC: a product that exists is highlighted, a missing one
// is offered for adding ("NI izdelka!" beside the entry, the question "Dodajanje
// izdelka", No the default; Yes opens the product form UpdateARTIKLI on a new product
// with that code). ProductSearchEntry holds it without widgets (tests drive it);
// ProductSearchRow is its row of widgets over or under a product list.

#include <functional>

#include <QString>
#include <QWidget>

#include "platform/data/record.h"
#include "platform/ui/windowcontext.h"

class QLabel;
class QLineEdit;

namespace platform::ui {
class ListController;
}

namespace products {

// The product form UpdateARTIKLI by name (answers Cancelled while it is not installed).
void callProductForm(platform::ui::WindowContext& context, platform::ui::Request request,
                     platform::ui::Continuation done);

class ProductSearchEntry {
public:
    // `primeNew`: what a product offered for adding gets besides its code.
    explicit ProductSearchEntry(platform::ui::ListController& list,
                                std::function<void(platform::data::Record&)> primeNew = {});

    // The search text accepted; returns the text to show (emptied after the offer).
    QString search(const QString& text);
    // "NI izdelka!" while the offer is asked, else empty.
    const QString& warning() const { return warning_; }

    // The entry's look changed (the warning).
    std::function<void()> changed;

private:
    void notify();
    void offerNew(const QString& code);

    platform::ui::ListController& list_;
    std::function<void(platform::data::Record&)> primeNew_;
    QString warning_;
};

class ProductSearchRow : public QWidget {
public:
    ProductSearchRow(ProductSearchEntry& entry, QWidget* parent = nullptr);
    // Shows the entry's warning again.
    void sync();

private:
    ProductSearchEntry& entry_;
    QLineEdit* search_ = nullptr;
    QLabel* warning_ = nullptr;
    bool searching_ = false;
};

}  // namespace products
