/*
 * Lets the user choose a warehouse and a product and starts the stock card for them.
 * IzborKarticaArtikla holds the choice and its rules without any widgets, while
 * StockCardChoiceWindow shows it and passes user actions on. A lookup in either name field leads
 * to looked(), which rereads the records by their codes, and then to showValues(), which copies
 * the state into the widgets. The SFENOTE and ARTIKLI record buffers and the global ODEAN are
 * shared state, so the order of reading and clearing matters. open() must succeed before lookups
 * or confirm() have an effect.
 */
#include "products/stockcardchoice.h"

#include <algorithm>
#include <functional>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/ui/choicewindow.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/windowconventions.h"
#include "products/productcalls.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace products {

using platform::data::Value;
using namespace platform::ui;

namespace {

// Used for both calling the picker and testing whether it is there, so the product button is
// enabled exactly when pickProduct would find something to call.
const QString kProductPicker = QStringLiteral("BrowseARTIKLI");

// Without an installed picker the answer is Cancelled, so a caller that waits for the continuation
// still gets one. An empty continuation is skipped.
void pickProduct(WindowContext& context, Request request, Continuation done)
{
    if (const WindowProcedure* picker = shell::windowProcedure(kProductPicker)) {
        // The procedure is copied first, so the running call does not depend on the registry's
        // pointer staying valid.
        const WindowProcedure call = *picker;
        call(context, request, std::move(done));
    } else if (done) {
        done(Response::Cancelled);
    }
}

}  // namespace

// Only the declarations are filled here; the files are opened by open(). The product has no target
// field in a record: the two lambdas read and write product_ instead. They capture this, which is
// one reason why the object must not be copied.
IzborKarticaArtikla::IzborKarticaArtikla(WindowContext& context) : context_(context), lookups_(context)
{
    warehouseDecl_ = codelists::warehouseLookup(warehouse_);
    productDecl_ = LookupDeclaration{.codeField = QStringLiteral("ARTIKLI:EAN"),
                                     .nameField = QStringLiteral("ARTIKLI:KRATEKNAZIV"),
                                     .codeKey = QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                                     .nameKey = QStringLiteral("ARTIKLI:NAZIVKLJUC"),
                                     .picker = &pickProduct};
    productDecl_.targetGet = [this] { return Value{product_}; };
    // Trimming matters because an empty product_ means "no product": a value of blanks alone has
    // to become empty too.
    productDecl_.targetSet = [this](const Value& v) { product_ = platform::data::valueText(v).trimmed(); };
}

// Covers an object that is dropped without an earlier close(), such as one whose window was never
// shown.
IzborKarticaArtikla::~IzborKarticaArtikla() { close(); }

bool IzborKarticaArtikla::open()
{
    // The order fixes the indexes used elsewhere: 0 is the warehouse, 1 is the product. The set
    // gets pointers to the member declarations, which are declared before lookups_ and so are
    // destroyed after it.
    if (!lookups_.open({&warehouseDecl_, &productDecl_}))
        return false;
    // The product chosen last, emptied when it is gone.
    product_ = shell::globals().ODEAN.clipped();
    // readProduct() does nothing for an empty code, and product_ is then read back from this
    // buffer. Without the clearing, a product left there by the caller would become the choice.
    context_.data().file(u"ARTIKLI")->record().clear();
    readProduct();
    product_ = platform::clipped(context_.data().file(u"ARTIKLI")->record().text(u"EAN"));
    // Writing the result back also drops a remembered code whose product is gone, so it is not
    // proposed again.
    shell::globals().ODEAN = product_;
    // Always the main warehouse.
    warehouse_ = shell::globals().OSNOVNAENOTA;
    // Must come before the type text, which is taken from the SFENOTE buffer that this fills.
    readWarehouse();
    if (const QString text = typeText(context_.data().file(u"SFENOTE")->record().text(u"TIP")); !text.isEmpty())
        type_ = text;
    return true;
}

void IzborKarticaArtikla::close() { lookups_.close(); }

QString IzborKarticaArtikla::warehouseName() const { return lookups_.name(0); }

QString IzborKarticaArtikla::productName() const { return lookups_.name(1); }

bool IzborKarticaArtikla::productPickable() const { return shell::windowProcedure(kProductPicker) != nullptr; }

// Code 0 means no warehouse: the buffer is emptied so that no earlier name or type can be read
// from it. Other codes are read through the lookup.
void IzborKarticaArtikla::readWarehouse()
{
    if (warehouse_ == 0)
        context_.data().file(u"SFENOTE")->record().clear();
    else
        warehouseLookup().targetAccepted();
}

// Unlike readWarehouse(), an empty code leaves the buffer as it is. A caller that needs it empty
// has to clear it first, as open() does.
void IzborKarticaArtikla::readProduct()
{
    if (!product_.isEmpty())
        productLookup().targetAccepted();
}

// Does nothing once the files are closed. The type text comes from the record that the lookup left
// in SFENOTE, and an unknown type keeps the text shown before.
void IzborKarticaArtikla::looked()
{
    if (!lookups_.isOpen())
        return;
    if (const QString text = typeText(context_.data().file(u"SFENOTE")->record().text(u"TIP")); !text.isEmpty())
        type_ = text;
    // With code 0, readWarehouse() would clear the SFENOTE buffer; the test leaves the buffer as
    // the lookup left it.
    if (warehouse_ != 0)
        readWarehouse();
    readProduct();
    // The shared proposal follows each lookup, not just "V redu". Cancelling the window therefore
    // does not bring the former product back.
    shell::globals().ODEAN = product_;
}

// The text is tried as a code first and as a name only when that fails, so an existing code that
// contains letters is still found as a code.
bool IzborKarticaArtikla::typeProductCode(const QString& code)
{
    if (!lookups_.isOpen())
        return false;
    platform::data::FileAccess& products = *context_.data().file(u"ARTIKLI");
    const QString typed = code.trimmed();
    if (typed.isEmpty()) {
        (void)productLookup().typeName(QString());  // no product
        shell::globals().ODEAN = product_;
        return true;
    }
    // The search below overwrites the record buffer. The copy lets a failed search put back the
    // product that was there, in step with the unchanged product_.
    const platform::data::FileAccess::SavedBuffer before = products.saveBuffer();
    products.record().clear();
    products.record().set(u"ARTIKLI:EAN", Value{typed});
    if (products.fetch(u"ARTIKLI:SIFRAKLJUC", platform::data::Report::Quiet) != platform::data::Status::Ok) {
        products.restoreBuffer(before);
        // One letter is enough: with neither being a known code, "12A4" is looked up as a name
        // while "1234" is refused. QChar::isLetter also accepts letters such as "Š".
        if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetter(); })) {
            // No product's code but a name typed where the code goes: looked up as the
            // name (one that no name starts with stays shown, for "V redu" to refuse).
            (void)productLookup().typeName(typed);
            looked();
            return true;
        }
        refuse(kUnknownCode, typed);
        return false;
    }
    // The code is taken from the record found, not from the typed text, so the choice holds it as
    // it is stored.
    product_ = platform::clipped(products.record().text(u"EAN"));
    productLookup().targetAccepted();  // the lookup's own: a name typed before is forgotten
    shell::globals().ODEAN = product_;
    return true;
}

// The parts carry their own spaces: for the value 1234 the text reads " Izdelka s kodo 1234 ni v
// šifrantu izdelkov !".
void IzborKarticaArtikla::refuse(const QString& what, const QString& value) const
{
    platform::showMessage(kUnknownTitle, what + value + kUnknownEnd, platform::MessageIcon::Warning,
                          {QStringLiteral("V redu")}, 1, context_.window);
}

bool IzborKarticaArtikla::okEntered() { return lookups_.named(0); }

bool IzborKarticaArtikla::canConfirm() const { return isStartable(procedure::BrowseKarticaArtikla); }

// An empty product is allowed, but a typed product name that matched nothing is not, and that
// refusal is the only one with a message.
bool IzborKarticaArtikla::confirm()
{
    // Tests the name and not the code, because a code without a warehouse record stays in
    // warehouse_ and would look like a valid choice.
    if (!lookups_.isOpen() || warehouseName().isEmpty())
        return false;
    if (productLookup().noMatch()) {
        refuse(kUnknownName, productName().trimmed());
        return false;
    }
    shell::globals().ODEAN = product_;
    return startStockCard(warehouse_, product_, shell::marks::kDeliveryNote);
}

// Blanks around the type are ignored and case counts: "V " gives "VELEPRODAJA", "v" gives an empty
// text.
QString IzborKarticaArtikla::typeText(const QString& type)
{
    const QString t = type.trimmed();
    if (t == u"M")
        return QStringLiteral("PRODAJA NA DROBNO");
    if (t == u"V")
        return QStringLiteral("VELEPRODAJA");
    if (t == u"R")
        return QStringLiteral("REPRO MATERIAL");
    if (t == u"K")
        return QStringLiteral("KONSIGNACIJA");
    return {};
}

// --- the window ---------------------------------------------------------------------------

namespace {

// Keeps no copy of the choice: the widgets are refilled from choice_ after each lookup, and the
// handlers ask choice_ again when they run.
class StockCardChoiceWindow : public ChoiceWindow {
public:
    explicit StockCardChoiceWindow(WindowContext& context) : ChoiceWindow(context), choice_(context)
    {
        // A failure is only recorded here and the constructor carries on.
        // startIzborKarticaArtikla() tests the flag and discards the window.
        opened_ = choice_.open();
        setWindowTitle(IzborKarticaArtikla::kTitle);
        platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        const auto display = [this](const QString& tip, int width) {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);  // the focus passes it by
            e->setToolTip(tip);
            // Room for the given number of characters plus two, and 12 pixels more: a width of 20
            // with an average character of 7 pixels gives 22 * 7 + 12 = 166.
            e->setMaximumWidth((width + 2) * e->fontMetrics().averageCharWidth() + 12);
            return e;
        };
        // Uses lookups_, so it may be called only after the assignment below. The lookup is passed
        // as a function and not as a reference.
        const auto nameEntry = [this](const char* name, std::function<LookupField&()> lookup, int length,
                                      std::function<bool()> pickable = {}) {
            QLineEdit* e = lookups_->addName(QString::fromUtf8(name), std::move(lookup), std::move(pickable));
            e->setMaxLength(length);
            e->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
            return e;
        };
        lookups_ = new LookupEntries(*this, [this] { lookedUp(); });
        lookups_->setEnter([this] { focusNextChild(); });  // Enter acts as Tab
        warehouseName_ = nameEntry("SFENOTE:NAZIV", [this]() -> LookupField& { return choice_.warehouseLookup(); }, 60);
        warehouseCode_ = display(QStringLiteral("Šifra skladišča, v katerem so izdelki"), 3);
        warehouseCode_->setObjectName(shell::handover::EnotaVnos);
        warehouseButton_ = lookups_->addButton(warehouseName_);
        type_ = display({}, 20);
        type_->setObjectName(QStringLiteral("LOC:TIPSKLADISCA"));
        productName_ = nameEntry("ARTIKLI:KRATEKNAZIV", [this]() -> LookupField& { return choice_.productLookup(); },
                                 20, [this] { return choice_.productPickable(); });
        productButton_ = lookups_->addButton(productName_);
        productCode_ = display(QStringLiteral("Od kode izdelka (EAN)"), 13);
        // Room for a whole 13-digit code: digits are wider than the font's average letter.
        productCode_->setMaximumWidth(productCode_->fontMetrics().horizontalAdvance(QString(14, u'8')) + 12);
        productCode_->setObjectName(shell::handover::ODEAN);  // shown only: the product is picked by its name
        auto* warehousePrompt = new QLabel(QStringLiteral("Skladišče:"), this);
        warehousePrompt->setBuddy(warehouseName_);
        auto* productPrompt = new QLabel(QStringLiteral("Naziv izdelka:"), this);
        productPrompt->setBuddy(productName_);
        grid->addWidget(warehousePrompt, 0, 0);
        grid->addWidget(warehouseName_, 0, 1);
        grid->addWidget(warehouseCode_, 0, 2);
        grid->addWidget(warehouseButton_, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Tip skladišča:"), this), 1, 0);
        grid->addWidget(type_, 1, 1);
        grid->addWidget(productPrompt, 2, 0);
        grid->addWidget(productName_, 2, 1);
        // Column 2 stays free in this row, so that the button lines up with the warehouse button
        // in column 3.
        grid->addWidget(productButton_, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("EAN Koda:"), this), 3, 0);
        grid->addWidget(productCode_, 3, 1);
        layout->addLayout(grid);
        const ConfirmButtons buttons =
            addConfirmButtons(*this, *layout, QStringLiteral("V redu"), QStringLiteral("Prekliči - izhod"));
        ok_ = buttons.confirm;
        cancel_ = buttons.cancel;
        layout->addStretch(1);
        checkOnEntry(ok_, [this] { return choice_.okEntered(); }, warehouseName_);

        // The warehouse is tested first, so its field gets the focus even if the product is wrong
        // as well. When confirm() fails for another reason than an unmatched product name, the
        // window stays open and the focus is not moved.
        connect(ok_, &QPushButton::clicked, this, [this] {
            if (choice_.warehouseName().isEmpty()) {
                warehouseName_->setFocus();
                return;
            }
            if (choice_.confirm())
                platform::ui::closeWindowOrChild(*this);
            else if (choice_.productLookup().noMatch())
                productName_->setFocus();
        });
        connect(cancel_, &QPushButton::clicked, this, [this] { platform::ui::closeWindowOrChild(*this); });
        // Has to follow the creation of all the widgets, since showValues() uses their pointers
        // without checks.
        showValues();
        warehouseName_->setFocus();
    }

    bool opened() const { return opened_; }

protected:
    void closing() override { choice_.close(); }

private:
    // looked() must run first: it brings the codes, names and type up to date that showValues()
    // then displays.
    void lookedUp()
    {
        choice_.looked();
        showValues();
    }

    void showValues()
    {
        warehouseName_->setText(choice_.warehouseName());
        // Code 0 stands for no warehouse and is shown as an empty field, not as "0".
        warehouseCode_->setText(choice_.warehouse() == 0 ? QString() : QString::number(choice_.warehouse()));
        type_->setText(choice_.warehouseType());
        productName_->setText(choice_.productName());
        productCode_->setText(choice_.productCode());
        productButton_->setEnabled(choice_.productPickable());
        // Evaluated at opening and after each lookup. The tooltip explains a disabled button and
        // is removed once a card can be started.
        ok_->setEnabled(choice_.canConfirm());
        ok_->setToolTip(choice_.canConfirm() ? QString() : QStringLiteral("Kartica izdelka še ni na voljo"));
    }

    IzborKarticaArtikla choice_;
    LookupEntries* lookups_ = nullptr;
    QLineEdit* warehouseName_ = nullptr;
    QLineEdit* warehouseCode_ = nullptr;
    QPushButton* warehouseButton_ = nullptr;
    QLineEdit* type_ = nullptr;
    QLineEdit* productName_ = nullptr;
    QPushButton* productButton_ = nullptr;
    QLineEdit* productCode_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool opened_ = false;
};

}  // namespace

QWidget* startIzborKarticaArtikla(WindowContext& context)
{
    // The unique_ptr destroys a window that could not open; otherwise release() hands the window
    // to the caller, who then owns it.
    auto window = std::make_unique<StockCardChoiceWindow>(context);
    return window->opened() ? window.release() : nullptr;
}

}  // namespace products
