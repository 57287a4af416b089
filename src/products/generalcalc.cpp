/*
 * Works out a wholesale price, or the margin behind a given price, in a window of six number
 * entries. KalkulacijaSplosna holds the numbers and GeneralCalcWindow the widgets: the window
 * stores a typed value with type(), then calls leave(), which runs PriceCalc on the row and
 * answers where the focus goes. All entries are shown again after that, since one calculation can
 * change several of them. Closing copies four values to shell::Globals, once.
 */
#include "products/generalcalc.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"
#include "products/calcentries.h"
#include "shell/calculator.h"
#include "shell/globals.h"
#include "shell/procedures.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace products {

using Field = KalkulacijaSplosna::Field;

namespace {

// Entries 0 to 5 are the first six enumerators of Field; Zapri is 6 and None is 7, so a test
// against this count keeps both out of the arrays. The header sizes changed_ with a plain 6, which
// has to stay equal to it.
constexpr int kFieldCount = 6;

int generalPlacesOf(Field field)
{
    switch (field) {
    case Field::NabavnaCena:
    case Field::CenaBrezDdv:
    case Field::CenaZDdv: return kCalculatorPricePlaces;
    default: return kMarginPlaces;  // rate, discount and margin: 2 places
    }
}

// The double parentheses in decltype make the result a reference that follows the row: const for
// the const row of value(), writable for type(). The default case also catches Zapri and None, for
// which value() answers the gross price.
template <class Row>
auto generalSlot(Row& row, Field field) -> decltype((row.purchase))
{
    switch (field) {
    case Field::NabavnaCena: return row.purchase;
    case Field::StopnjaDdv: return row.rate;
    case Field::Rabat: return row.discount;
    case Field::ZelenaMarza: return row.margin;
    case Field::CenaBrezDdv: return row.net;
    default: return row.gross;
    }
}

}  // namespace

KalkulacijaSplosna::KalkulacijaSplosna(platform::data::DataContext& data, shell::Globals& shared) : shared_(shared)
{
    const platform::ProcedureScope scope(kProcedure);
    if (!shared_.NOVIDDVVISJI.isZero()) {
        row_.rate = shared_.NOVIDDVVISJI.rounded(kMarginPlaces);
    } else if (platform::data::FileAccess* sfddv = data.file(u"SFDDV");
               sfddv && sfddv->open() == platform::data::Status::Ok) {
        row_.rate = fetchVatRate(*sfddv, shared_.NovaSifraVisja).value_or(Decimal());
        (void)sfddv->close(platform::data::Report::Quiet);  // read only
    }
}

const Decimal& KalkulacijaSplosna::value(Field field) const
{
    return generalSlot(row_, field);
}

void KalkulacijaSplosna::type(Field field, const Decimal& value)
{
    if (int(field) >= kFieldCount)
        return;
    // Rounded before it is stored, so calculations and the shared values work with the number as
    // the field keeps it: a margin of 12.5 is kept to kMarginPlaces, a price to
    // kCalculatorPricePlaces.
    generalSlot(row_, field) = value.rounded(generalPlacesOf(field));
    changed_[int(field)] = true;
}

Field KalkulacijaSplosna::leave(Field field)
{
    if (int(field) >= kFieldCount || !changed_[int(field)])
        return Field::None;
    // Cleared before the calculation, so leaving the same field again without typing answers None
    // and calculates nothing. The flags of other fields stay set until those fields are left.
    changed_[int(field)] = false;
    const PriceCalc calc(kCalculatorPricePlaces);
    switch (field) {
    case Field::CenaBrezDdv: return calc.netLeft(row_) ? Field::CenaZDdv : Field::None;
    case Field::CenaZDdv: return calc.grossLeft(row_) ? Field::Zapri : Field::None;
    default: (void)calc.marginLeft(row_); return Field::None;  // the guard decides; the focus goes on
    }
}

Field KalkulacijaSplosna::pocisti()
{
    // PriceRow{} resets the rate too, hence the copy. The flags below go as well, or leaving a
    // field afterwards would calculate from a change that has been wiped.
    const Decimal rate = row_.rate;
    row_ = PriceRow{};
    row_.rate = rate;
    for (bool& c : changed_)
        c = false;
    return Field::NabavnaCena;
}

void KalkulacijaSplosna::setRezultat(const Decimal& value)
{
    rezultat_ = value.rounded(kCalculatorPricePlaces);
}

void KalkulacijaSplosna::close()
{
    // The window calls this from closeEvent and again from its destructor. The second call must
    // not write, as the shared values may have been changed in between.
    if (closed_)
        return;
    closed_ = true;
    shared_.NETONABAVNACENA = row_.purchase;
    shared_.MarzaNaDebelo = row_.margin;
    shared_.CENABREZDDV = row_.net;
    shared_.CENAZDDV = row_.gross;
}

// --- the window ----------------------------------------------------------------------------

namespace {

class GeneralCalcWindow : public QWidget {
public:
    explicit GeneralCalcWindow(platform::ui::WindowContext& context)
        : context_(context), calc_(context.data(), shell::globals())
    {
        setWindowTitle(KalkulacijaSplosna::kTitle);
        setObjectName(KalkulacijaSplosna::kProcedure);
        platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
        // In the order of Field, because the index i picks the picture, the field and the place in
        // entries_ alike.
        const QString pictures[kFieldCount] = {
            QStringLiteral("@n-15`4"),      QStringLiteral("@n9`2~ %~"),  QStringLiteral("@n-11`2~ %~"),
            QStringLiteral("@n-9`2~ %~"), QStringLiteral("@n15`4B"),    QStringLiteral("@n15`4B"),
        };
        for (int i = 0; i < kFieldCount; ++i) {
            const auto field = Field(i);
            auto* entry = new calc::NumberEntry(pictures[i]);
            entry->setObjectName(QStringLiteral("field%1").arg(i));
            entry->left = [this, field](std::optional<Decimal> typed) {
                if (calc_.isClosed())
                    return;
                if (typed)
                    calc_.type(field, *typed);
                // Runs even without a typed value: takeScreenValues may have stored it already,
                // and the flag it left in calc_ still has to trigger the calculation.
                const Field next = calc_.leave(field);
                showValues();
                focusOn(next);
            };
            entries_[i] = entry;
        }

        auto* layout = new QVBoxLayout(this);
        auto* input = new QGroupBox(QStringLiteral("VHODNI PODATKI"));
        auto* inputForm = new QFormLayout(input);
        inputForm->addRow(QStringLiteral("Nabavna cena"), entries_[0]);
        inputForm->addRow(QStringLiteral("Stopnja DDV"), entries_[1]);
        inputForm->addRow(QStringLiteral("Rabat"), entries_[2]);
        layout->addWidget(input);
        auto* output = new QGroupBox(QStringLiteral("IZRAČUN"));
        auto* outputForm = new QFormLayout(output);
        outputForm->addRow(QStringLiteral("Želena marža"), entries_[3]);
        outputForm->addRow(QStringLiteral("Cena brez DDV"), entries_[4]);
        outputForm->addRow(QStringLiteral("Cena z DDV"), entries_[5]);
        layout->addWidget(output);

        rezultat_ = calc::addCalculatorLine(*layout, QStringLiteral("Priročni kalkulator"), QStringLiteral("Rezultat:"),
                                            this, [this] { openCalculator(); });

        auto* buttons = new QHBoxLayout;
        auto* pocisti = new QPushButton(QStringLiteral("Počisti"));
        zapri_ = new QPushButton(QStringLiteral("ZAPRI"));
        connect(pocisti, &QPushButton::clicked, this, [this] {
            // Takes in entries not yet left, so that a rate just typed survives the clearing: with
            // a price of 120 and a rate of 22 typed, the price goes to 0 and 22 stays.
            takeScreenValues();
            const Field next = calc_.pocisti();
            showValues();
            focusOn(next);
        });
        connect(zapri_, &QPushButton::clicked, this, [this] {
            takeScreenValues();
            close();
        });
        buttons->addStretch();
        buttons->addWidget(pocisti);
        buttons->addWidget(zapri_);
        layout->addLayout(buttons);

        showValues();
        entries_[0]->setFocus();
    }

    // Covers a window that is deleted without a close event; after closeEvent it does nothing.
    ~GeneralCalcWindow() override { calc_.close(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // The focus goes to "Nabavna cena" once the frame has shown the window.
        if (!shownOnce_) {
            shownOnce_ = true;
            // Queued, so it runs once control is back in the event loop; shownOnce_ keeps a later
            // show from moving the user's focus.
            QMetaObject::invokeMethod(this, [this] { entries_[0]->setFocus(); }, Qt::QueuedConnection);
        }
    }

    void closeEvent(QCloseEvent* event) override
    {
        calc_.close();
        QWidget::closeEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F8) {
            openCalculator();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void showValues()
    {
        for (int i = 0; i < kFieldCount; ++i)
            entries_[i]->show(calc_.value(Field(i)));
        calc::showResult(*rezultat_, calc_.rezultat());
    }

    void takeScreenValues()
    {
        // Stores the values without calculating. The change flags set by type() remain, so the
        // calculation still runs when the field is left.
        for (int i = 0; i < kFieldCount; ++i)
            if (const auto typed = entries_[i]->typed()) {
                calc_.type(Field(i), *typed);
                entries_[i]->setModified(false);
            }
    }

    void focusOn(Field field)
    {
        // Zapri is a button, not an entry. None fails both tests, so the focus moves on as usual.
        if (field == Field::Zapri)
            zapri_->setFocus();
        else if (int(field) < kFieldCount)
            entries_[int(field)]->setFocus();
    }

    void openCalculator()
    {
        // The answer below rewrites all entries from calc_, so text still being typed has to be
        // stored first or it would be lost.
        takeScreenValues();
        // The calculator can answer after this window is gone; the QPointer is null then and the
        // value is dropped.
        shell::openKalkulator(this, {}, [self = QPointer(this)](const Decimal& value) {
            if (!self)
                return;
            self->calc_.setRezultat(value);
            self->showValues();
        });
    }

    platform::ui::WindowContext& context_;
    KalkulacijaSplosna calc_;
    calc::NumberEntry* entries_[kFieldCount] = {};
    QLineEdit* rezultat_ = nullptr;
    QPushButton* zapri_ = nullptr;
    bool shownOnce_ = false;
};

}  // namespace

QWidget* startKalkulacijaSplosna(platform::ui::WindowContext& context)
{
    return new GeneralCalcWindow(context);
}

void installGeneralCalculatorProcedure()
{
    // The name is the same text as kProcedure but a separate literal, so the two have to be
    // changed together.
    shell::installEntryProcedure(u"KalkulacijaSplosna", &startKalkulacijaSplosna);
}

}  // namespace products
