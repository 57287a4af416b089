#include "products/stockcardchoice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "products/productcalls.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace products {

using platform::data::Value;
using namespace platform::ui;

namespace {

const QString kProductPicker = QStringLiteral("BrowseARTIKLI");

void pickProduct(WindowContext& context, Request request, Continuation done)
{
    if (const WindowProcedure* picker = shell::windowProcedure(kProductPicker)) {
        const WindowProcedure call = *picker;
        call(context, request, std::move(done));
    } else if (done) {
        done(Response::Cancelled);
    }
}

}  // namespace

IzborKarticaArtikla::IzborKarticaArtikla(WindowContext& context) : context_(context)
{
    warehouseDecl_ = LookupDeclaration{.codeField = QStringLiteral("SFENOTE:ENOTA"),
                                       .nameField = QStringLiteral("SFENOTE:NAZIV"),
                                       .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
                                       .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
                                       .picker = codelists::BrowseSFENOTE};
    warehouseDecl_.targetGet = [this] { return Value{std::int64_t{warehouse_}}; };
    warehouseDecl_.targetSet = [this](const Value& v) {
        warehouse_ = static_cast<std::uint16_t>(platform::data::valueText(v).toUInt());
    };
    productDecl_ = LookupDeclaration{.codeField = QStringLiteral("ARTIKLI:EAN"),
                                     .nameField = QStringLiteral("ARTIKLI:KRATEKNAZIV"),
                                     .codeKey = QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                                     .nameKey = QStringLiteral("ARTIKLI:NAZIVKLJUC"),
                                     .picker = &pickProduct};
    productDecl_.targetGet = [this] { return Value{product_}; };
    productDecl_.targetSet = [this](const Value& v) { product_ = platform::data::valueText(v).trimmed(); };
}

IzborKarticaArtikla::~IzborKarticaArtikla() { close(); }

bool IzborKarticaArtikla::open()
{
    warehouseLookup_ = std::make_unique<LookupField>(warehouseDecl_, context_);
    productLookup_ = std::make_unique<LookupField>(productDecl_, context_);
    opened_ = warehouseLookup_->codeList() && warehouseLookup_->codeList()->isOpen() && productLookup_->codeList() &&
              productLookup_->codeList()->isOpen();
    if (!opened_) {
        close();
        return false;
    }
    // The product chosen last, emptied when it is gone.
    product_ = shell::globals().ODEAN.clipped();
    context_.data().file(u"ARTIKLI")->record().clear();
    readProduct();
    product_ = platform::clipped(context_.data().file(u"ARTIKLI")->record().text(u"EAN"));
    shell::globals().ODEAN = product_;
    // Always the main warehouse.
    warehouse_ = shell::globals().OSNOVNAENOTA;
    readWarehouse();
    if (const QString text = typeText(context_.data().file(u"SFENOTE")->record().text(u"TIP")); !text.isEmpty())
        type_ = text;
    return true;
}

void IzborKarticaArtikla::close()
{
    productLookup_.reset();
    warehouseLookup_.reset();
    opened_ = false;
}

QString IzborKarticaArtikla::warehouseName() const
{
    return opened_ ? platform::clipped(warehouseLookup_->name()) : QString();
}

QString IzborKarticaArtikla::productName() const
{
    return opened_ ? platform::clipped(productLookup_->name()) : QString();
}

bool IzborKarticaArtikla::productPickable() const { return shell::windowProcedure(kProductPicker) != nullptr; }

void IzborKarticaArtikla::readWarehouse()
{
    if (warehouse_ == 0)
        context_.data().file(u"SFENOTE")->record().clear();
    else
        warehouseLookup_->targetAccepted();
}

void IzborKarticaArtikla::readProduct()
{
    if (!product_.isEmpty())
        productLookup_->targetAccepted();
}

void IzborKarticaArtikla::looked()
{
    if (!opened_)
        return;
    if (const QString text = typeText(context_.data().file(u"SFENOTE")->record().text(u"TIP")); !text.isEmpty())
        type_ = text;
    if (warehouse_ != 0)
        readWarehouse();
    readProduct();
    shell::globals().ODEAN = product_;
}

bool IzborKarticaArtikla::okEntered()
{
    if (!warehouseName().isEmpty())
        return true;
    ++beeps_;
    QApplication::beep();
    return false;
}

bool IzborKarticaArtikla::canConfirm() const { return isStartable(procedure::BrowseKarticaArtikla); }

bool IzborKarticaArtikla::confirm()
{
    if (!opened_ || warehouseName().isEmpty())
        return false;
    shell::globals().ODEAN = product_;
    return startStockCard(warehouse_, product_, QStringLiteral("I"));
}

QString IzborKarticaArtikla::typeText(const QString& type)
{
    const QString t = type.trimmed();
    if (t == u"M")
        return QStringLiteral("PRODAJA NA DROBNO");
    if (t == u"V")
        return QStringLiteral("ZADAVER ED EVUZIV");
    if (t == u"R")
        return QStringLiteral("REPRO MATERIAL");
    if (t == u"K")
        return QStringLiteral("KONSIGNACIJA");
    return {};
}

// --- the window ---------------------------------------------------------------------------

namespace {

constexpr int kNameWidth = 40;  // characters shown of a name

class StockCardChoiceWindow : public QWidget {
public:
    explicit StockCardChoiceWindow(WindowContext& context) : context_(context), choice_(context)
    {
        if (!context_.window) {
            context_.window = this;
            ownsWindow_ = true;
        }
        opened_ = choice_.open();
        setWindowTitle(IzborKarticaArtikla::kTitle);
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        const auto display = [this](const QString& tip, int width) {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);  // the focus passes it by
            e->setToolTip(tip);
            e->setMaximumWidth((width + 2) * e->fontMetrics().averageCharWidth() + 12);
            return e;
        };
        const auto nameEntry = [this](int length) {
            auto* e = new QLineEdit(this);
            e->setMaxLength(length);
            e->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
            e->setStatusTip(LookupField::kNameTip);
            e->setMinimumWidth(kNameWidth * e->fontMetrics().averageCharWidth());
            e->installEventFilter(this);
            return e;
        };
        const auto lookupButton = [this] {
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setToolTip(LookupField::kButtonTip);
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            return b;
        };
        warehouseName_ = nameEntry(60);
        warehouseName_->setObjectName(QStringLiteral("SFENOTE:NAZIV"));
        warehouseCode_ = display(QStringLiteral("Šifra skladišča, v katerem so izdelki"), 3);
        warehouseCode_->setObjectName(QStringLiteral("GLO:EnotaVnos"));
        warehouseButton_ = lookupButton();
        type_ = display({}, 20);
        type_->setObjectName(QStringLiteral("LOC:TIPSKLADISCA"));
        productName_ = nameEntry(20);
        productName_->setObjectName(QStringLiteral("ARTIKLI:KRATEKNAZIV"));
        productButton_ = lookupButton();
        productCode_ = display(QStringLiteral("Od kode izdelka (EAN)"), 13);
        productCode_->setObjectName(QStringLiteral("GLO:ODEAN"));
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
        grid->addWidget(productButton_, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("EAN Koda:"), this), 3, 0);
        grid->addWidget(productCode_, 3, 1);
        layout->addLayout(grid);
        auto* row = new QHBoxLayout;
        ok_ = new QPushButton(QStringLiteral("V redu"), this);
        cancel_ = new QPushButton(QStringLiteral("Prekliči - izhod"), this);
        for (QPushButton* b : {ok_, cancel_}) {
            b->setAutoDefault(false);
            row->addWidget(b);
        }
        row->insertStretch(0, 1);
        layout->addLayout(row);
        layout->addStretch(1);
        ok_->installEventFilter(this);

        connect(warehouseName_, &QLineEdit::editingFinished, this, [this] {
            if (warehouseName_->isModified()) {
                warehouseName_->setModified(false);
                choice_.warehouseLookup().typeName(warehouseName_->text());
                lookedUp();
            }
        });
        connect(productName_, &QLineEdit::editingFinished, this, [this] {
            if (productName_->isModified()) {
                productName_->setModified(false);
                choice_.productLookup().typeName(productName_->text());
                lookedUp();
            }
        });
        connect(warehouseButton_, &QPushButton::clicked, this, [this] { pick(choice_.warehouseLookup()); });
        connect(productButton_, &QPushButton::clicked, this, [this] { pick(choice_.productLookup()); });
        connect(ok_, &QPushButton::clicked, this, [this] {
            if (choice_.warehouseName().isEmpty()) {
                warehouseName_->setFocus();
                return;
            }
            if (choice_.confirm())
                closeChild();
        });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeChild(); });
        showValues();
        warehouseName_->setFocus();
    }

    ~StockCardChoiceWindow() override
    {
        if (ownsWindow_)
            context_.window = nullptr;
    }

    bool opened() const { return opened_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == ok_ && event->type() == QEvent::FocusIn) {
            if (!choice_.okEntered())
                QMetaObject::invokeMethod(warehouseName_, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            return false;
        }
        if (event->type() != QEvent::KeyPress || (watched != warehouseName_ && watched != productName_))
            return QWidget::eventFilter(watched, event);
        LookupField& lookup = watched == warehouseName_ ? choice_.warehouseLookup() : choice_.productLookup();
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            pick(lookup);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            key->key() == Qt::Key_Up ? lookup.stepPrevious() : lookup.stepNext();
            lookedUp();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();  // Enter acts as Tab
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (!ending_) {
            ending_ = true;
            context_.closeWindows();  // a picker still open
            choice_.close();
        }
        QWidget::closeEvent(event);
    }

private:
    void pick(LookupField& lookup)
    {
        if (&lookup == &choice_.productLookup() && !choice_.productPickable())
            return;
        setEnabled(false);
        lookup.pick([window = QPointer<StockCardChoiceWindow>(this)](Response) {
            if (!window)
                return;
            window->setEnabled(true);
            window->lookedUp();
        });
    }

    void lookedUp()
    {
        choice_.looked();
        showValues();
    }

    void showValues()
    {
        warehouseName_->setText(choice_.warehouseName());
        warehouseCode_->setText(choice_.warehouse() == 0 ? QString() : QString::number(choice_.warehouse()));
        type_->setText(choice_.warehouseType());
        productName_->setText(choice_.productName());
        productCode_->setText(choice_.productCode());
        productButton_->setEnabled(choice_.productPickable());
        ok_->setEnabled(choice_.canConfirm());
        ok_->setToolTip(choice_.canConfirm() ? QString() : QStringLiteral("Kartica izdelka še ni na voljo"));
    }

    void closeChild()
    {
        if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
            child->close();
        else
            close();
    }

    WindowContext& context_;
    IzborKarticaArtikla choice_;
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
    bool ownsWindow_ = false;
    bool ending_ = false;
};

}  // namespace

QWidget* startIzborKarticaArtikla(WindowContext& context)
{
    auto window = std::make_unique<StockCardChoiceWindow>(context);
    return window->opened() ? window.release() : nullptr;
}

}  // namespace products
