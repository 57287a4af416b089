/*
 * Works out a product's retail price and margin, in a part without widgets and a dialog over it.
 * Values typed in the dialog go through enter, type and leave into one price row, and leaving a
 * changed field lets PriceCalc recalculate that row. Closing copies the row to the shared values
 * and makes the answer, which openKalkulacijaMP passes to the caller's continuation. The caller
 * can then write it to a product record with applyTo.
 */
#include "products/retailcalc.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"
#include "products/calcentries.h"
#include "shell/globals.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace products {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

// The places each field keeps.
int retailPlacesOf(KalkulacijaMP::Field field)
{
    // The margin is the one field with its own number of places; the purchase price and both
    // prices share the other.
    return field == KalkulacijaMP::Field::NovaMarza ? kMarginPlaces : kCalculatorPricePlaces;
}

// A file of the caller's context used for a moment: opened, its buffer and position
// given back as they were when done.
class BorrowedFile {
public:
    // Buffer and position are saved before the file is opened, so what comes back later is the
    // caller's state and not one left by open().
    explicit BorrowedFile(FileAccess& file)
        : file_(file), buffer_(file.saveBuffer()), position_(file.savePosition()), open_(file.open() == Status::Ok)
    {
    }
    ~BorrowedFile()
    {
        // The caller's state is given back even when the file did not open; only the close depends
        // on open_.
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        if (open_)
            (void)file_.close(Report::Quiet);  // reading only: nothing to lose
    }
    // A copy would restore the state and close the file a second time.
    BorrowedFile(const BorrowedFile&) = delete;
    BorrowedFile& operator=(const BorrowedFile&) = delete;

    bool isOpen() const { return open_; }
    FileAccess& operator*() { return file_; }
    FileAccess* operator->() { return &file_; }

private:
    // The members are initialised in this order whatever the constructor's list says, so open_
    // must stay last, after both saves.
    FileAccess& file_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
    bool open_;
};

}  // namespace

RetailCalcProduct RetailCalcProduct::from(const platform::data::Record& artikli)
{
    RetailCalcProduct p;
    p.ean = artikli.text(u"EAN");
    // The first part is padded to 20 characters so that the second starts at the 21st: a 5-letter
    // short name gets 15 blanks. A longer first part is not cut.
    p.naziv = artikli.text(u"KRATEKNAZIV").leftJustified(20) + artikli.text(u"DRUGIDELNAZIVA");
    p.naziv = platform::clipped(p.naziv);
    p.davek = std::uint16_t(artikli.integer(u"DAVEK"));
    p.cenaBrezDdv = artikli.decimal(u"CENABREZDDV");
    p.cenaZDdv = artikli.decimal(u"CENAZDDV");
    p.marzaNaDrobno = artikli.decimal(u"MARZANADROBNO");
    return p;
}

bool RetailCalcResult::applyTo(platform::data::Record& artikli) const
{
    if (!taken)
        return false;
    // One price without VAT goes to two fields, and so do the price with VAT and the margin, so
    // each pair is equal after a taken result.
    artikli.setDecimal(u"CENABREZDDV", cenaBrezDdv);
    artikli.setDecimal(u"MPCENABREZDDV", cenaBrezDdv);
    artikli.setDecimal(u"CENAZDDV", cenaZDdv);
    artikli.setDecimal(u"MPCENA", cenaZDdv);
    artikli.setDecimal(u"MARZANADEBELO", marza);
    artikli.setDecimal(u"MARZANADROBNO", marza);
    return true;
}

// --- KalkulacijaMP -----------------------------------------------------------------------

KalkulacijaMP::KalkulacijaMP(platform::data::DataContext& data, RetailCalcProduct product, shell::Globals& shared)
    : shared_(shared), product_(std::move(product))
{
    const platform::ProcedureScope scope(kProcedure);
    // The values last worked on by a calculation: the purchase price and the margin.
    row_.purchase = shared_.NETONABAVNACENA.rounded(kCalculatorPricePlaces);
    row_.margin = shared_.MARZANADROBNO.rounded(kMarginPlaces);

    // The file is borrowed for the whole if and else, and the caller's SFDDV buffer is back before
    // the stock is read.
    if (BorrowedFile sfddv(*data.file(u"SFDDV")); sfddv.isOpen()) {
        if (const auto rate = fetchVatRate(*sfddv, product_.davek)) {
            vatCode_ = product_.davek;
            row_.rate = *rate;
        } else {
            vatMissing_ = true;
        }
    } else {
        // A VAT file that cannot be opened counts as a missing rate as well; vatCode_ then stays
        // 0.
        vatMissing_ = true;
    }

    // The stock of unit 1, else of the lowest unit above it that holds the product.
    if (BorrowedFile zaloga(*data.file(u"ZALOGA")); zaloga.isOpen()) {
        platform::data::Record& z = zaloga->record();
        z.clear();
        z.setText(u"EAN", product_.ean);
        z.setInteger(u"ENOTA", 1);
        // The read starts at the product's code with unit 1 and takes the first record from there.
        // If the product is held in units 3 and 5, that is unit 3. If no unit holds it, the record
        // read belongs to another product or there is none; the comparison of codes rejects the
        // former, and stock_ and lastPurchase_ keep their initial values.
        const bool found = zaloga->setPosition(u"ZALOGA:SIFRAKLJUC") == Status::Ok &&
                           zaloga->next(Report::Quiet) == Status::Ok &&
                           platform::clipped(z.text(u"EAN")) == platform::clipped(product_.ean);
        if (found) {
            lastPurchase_ = z.decimal(u"ZADNJANABCENA").rounded(kCalculatorPricePlaces);
            stock_ = z.decimal(u"ZALOGA");
        }
    }

    // The two prices come from the product handed over, unlike the purchase price and the margin,
    // which come from the shared values.
    row_.net = product_.cenaBrezDdv.rounded(kCalculatorPricePlaces);
    row_.gross = product_.cenaZDdv.rounded(kCalculatorPricePlaces);
}

QString KalkulacijaMP::vatMissingText() const
{
    return calc::vatMissingText(product_.davek);
}

const Decimal& KalkulacijaMP::value(Field field) const
{
    switch (field) {
    case Field::Trenutna: return row_.purchase;
    case Field::NovaMarza: return row_.margin;
    case Field::CenaBrezDdv: return row_.net;
    case Field::CenaZDdv: break;
    }
    return row_.gross;
}

// Entering "Trenutna :" marks the margin and not the purchase price itself. Passing through it
// without typing therefore runs nothing on leaving it, but the margin's row is tried when "Nova
// marža :" is left next.
void KalkulacijaMP::enter(Field field)
{
    if (field == Field::Trenutna || field == Field::NovaMarza)
        changed_[int(Field::NovaMarza)] = true;
    else
        changed_[int(field)] = true;
}

// The value is rounded before it is stored, so the row calculates with what the field can show: a
// price typed as 1.23456 is kept as 1.2346. Nothing is recalculated until leave() is called for
// the field.
void KalkulacijaMP::type(Field field, const Decimal& value)
{
    const Decimal kept = value.rounded(retailPlacesOf(field));
    switch (field) {
    case Field::Trenutna: row_.purchase = kept; break;
    case Field::NovaMarza: row_.margin = kept; break;
    case Field::CenaBrezDdv: row_.net = kept; break;
    case Field::CenaZDdv: row_.gross = kept; break;
    }
    changed_[int(field)] = true;
}

bool KalkulacijaMP::leave(Field field)
{
    if (!changed_[int(field)])
        return false;
    // The mark is used up even when the row's guard then refuses, so leaving the field again does
    // nothing until it is entered or typed in anew.
    changed_[int(field)] = false;
    const PriceCalc calc(kCalculatorPricePlaces);
    bool ran = false;
    switch (field) {
    case Field::Trenutna: ran = calc.purchaseLeft(row_); break;
    case Field::NovaMarza: ran = calc.marginLeft(row_); break;
    case Field::CenaBrezDdv: ran = calc.netLeft(row_); break;
    case Field::CenaZDdv: ran = calc.grossLeft(row_); break;
    }
    // Once true it stays true: a later row that does not run cannot take back an earlier one.
    rowRan_ = rowRan_ || ran;
    return ran;
}

void KalkulacijaMP::setRezultat(const Decimal& value)
{
    rezultat_ = value.rounded(kCalculatorPricePlaces);
}

// The shared values are written at the first close only, and also when cancelled. The answer is
// made anew at each call from that call's own argument, so callers check isClosed() where an
// answer may already have been given.
RetailCalcResult KalkulacijaMP::close(bool cancelled)
{
    if (!closed_) {
        closed_ = true;
        shared_.NETONABAVNACENA = row_.purchase;
        shared_.ZADNJANABCENA = lastPurchase_;
        shared_.TRENUTNAZALOGAIZDELKA = stock_;
        shared_.MARZANADROBNO = row_.margin;
        shared_.CENABREZDDV = row_.net;
        shared_.CENAZDDV = row_.gross;
    }
    return {rowRan_ && !cancelled, row_.net, row_.gross, row_.margin};
}

RetailCalcResult KalkulacijaMP::confirm()
{
    return close(false);
}

RetailCalcResult KalkulacijaMP::cancel()
{
    return close(true);
}

// --- the window ---------------------------------------------------------------------------

KalkulacijaMPDialog::KalkulacijaMPDialog(platform::ui::WindowContext& context, RetailCalcProduct product,
                                         QWidget* parent)
    : calc::CalculationDialog(parent), context_(context), calc_(context.data(), std::move(product), shell::globals())
{
    setObjectName(KalkulacijaMP::kProcedure);
    setWindowTitle(KalkulacijaMP::kTitle);
    using calc::displayField;
    const platform::Picture stockPicture = platform::Picture::parse(u"@n-14`2B");
    const platform::Picture pricePicture = platform::Picture::parse(u"@n-15`4");
    const platform::Picture marginPicture = platform::Picture::parse(u"@n-9`2B");

    auto* layout = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("Koda izdelka (EAN):"), displayField(calc_.product().ean));
    head->addRow(QStringLiteral("Naziv izdelka:"), displayField(calc_.product().naziv));
    head->addRow(QStringLiteral("Zaloga:"), displayField(stockPicture.format(calc_.stock()).trimmed()));
    layout->addLayout(head);

    auto* purchase = new QGroupBox(QStringLiteral("NABAVNA CENA IZDELKA"));
    auto* purchaseForm = new QFormLayout(purchase);
    purchaseForm->addRow(QStringLiteral("Zadnja-stara :"),
                         displayField(pricePicture.format(calc_.lastPurchase()).trimmed()));
    // In the order of KalkulacijaMP::Field, since the loop uses one index for the picture, the
    // field and the entry. A change to the enum must be made here too.
    const QString pictures[4] = {QStringLiteral("@n-15`4"), QStringLiteral("@n-9`2~ %~B"),
                                 QStringLiteral("@n15`4B"), QStringLiteral("@n15`4B")};
    for (int i = 0; i < 4; ++i) {
        const auto field = KalkulacijaMP::Field(i);
        auto* entry = new calc::NumberEntry(pictures[i]);
        entry->entered = [this, field] { calc_.enter(field); };
        entry->left = [this, field](std::optional<Decimal> typed) {
            // A field can still lose the focus while the window is closing; by then the values are
            // shared and the answer is made, so the row must not change any more.
            if (calc_.isClosed())
                return;
            // type() has to come before leave(): it marks the field changed, and without that mark
            // leave() would return at once. All fields are shown again because a row may change
            // more than the field just left.
            if (typed)
                calc_.type(field, *typed);
            calc_.leave(field);
            showValues();
        };
        entries_[i] = entry;
    }
    // The entries were made without a parent; adding them to the forms here and below gives them
    // their place and their owner.
    purchaseForm->addRow(QStringLiteral("Trenutna :"), entries_[0]);
    layout->addWidget(purchase);

    auto* vat = new QGroupBox(QStringLiteral("DDV"));
    auto* vatForm = new QFormLayout(vat);
    auto* vatLine = new QHBoxLayout;
    vatLine->addWidget(displayField(platform::Picture::parse(u"@n2B").format(qint64(calc_.vatCode()))));
    vatLine->addWidget(displayField(platform::Picture::parse(u"@n6`2~ %~").format(calc_.vatRate()).trimmed()));
    vatForm->addRow(QStringLiteral("Šifra  in  stopnja:"), vatLine);
    layout->addWidget(vat);

    auto* results = new QGroupBox(QStringLiteral("IZRAČUNI"));
    auto* resultsForm = new QFormLayout(results);
    resultsForm->addRow(QStringLiteral("Stara marža:"),
                        displayField(marginPicture.format(calc_.product().marzaNaDrobno).trimmed()));
    resultsForm->addRow(QStringLiteral("Nova marža :"), entries_[1]);
    resultsForm->addRow(QStringLiteral("Cena brez DDV:"), entries_[2]);
    resultsForm->addRow(QStringLiteral("Cena z DDV:"), entries_[3]);
    layout->addWidget(results);

    rezultat_ = calc::addCalculatorLine(*layout, QStringLiteral("Priročni kalkulator:"), QStringLiteral("Izračun:"), this,
                                        [this] { openCalculator(); });

    auto* buttons = new QHBoxLayout;
    auto* potrdi = new QPushButton(QStringLiteral("POTRDI"));
    auto* preklici = new QPushButton(QStringLiteral("PREKLIČI"));
    // Buttons in a dialog are auto-default otherwise, and Enter in a field would press one of
    // them.
    potrdi->setAutoDefault(false);
    preklici->setAutoDefault(false);
    connect(potrdi, &QPushButton::clicked, this, &KalkulacijaMPDialog::pressPotrdi);
    connect(preklici, &QPushButton::clicked, this, &KalkulacijaMPDialog::pressPreklici);
    buttons->addStretch();
    buttons->addWidget(potrdi);
    buttons->addWidget(preklici);
    layout->addLayout(buttons);

    // Only now, because it writes to all four entries and to rezultat_, which must exist by then.
    showValues();
    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, KalkulacijaMP::kProcedure,
                                             platform::ui::Sizing::Fixed);
    entries_[0]->setFocus();
}

KalkulacijaMPDialog::~KalkulacijaMPDialog()
{
    // Gone without an answer (its caller's window closed): the values stay shared.
    if (!calc_.isClosed())
        calc_.cancel();
}

KalkulacijaMPDialog* KalkulacijaMPDialog::openFor(const platform::ui::WindowContext& context)
{
    return calc::openDialogFor<KalkulacijaMPDialog>(context);
}

void KalkulacijaMPDialog::showValues()
{
    for (int i = 0; i < 4; ++i)
        entries_[i]->show(calc_.value(KalkulacijaMP::Field(i)));
    calc::showResult(*rezultat_, calc_.rezultat());
}

// Takes over what is typed but not yet handed to the calculation. No row is run here: the value is
// stored and its field marked, and whether the answer is taken still depends on the rows that ran
// before.
void KalkulacijaMPDialog::takeScreenValues()
{
    for (int i = 0; i < 4; ++i)
        if (const auto typed = entries_[i]->typed()) {
            calc_.type(KalkulacijaMP::Field(i), *typed);
            entries_[i]->setModified(false);
        }
}

void KalkulacijaMPDialog::takeResult(const Decimal& value)
{
    // The calculator's value goes to "Izračun:" alone and does not touch the price row.
    calc_.setRezultat(value);
}

void KalkulacijaMPDialog::pressPotrdi()
{
    // Before confirm(), which copies the row to the shared values and into the answer; a value
    // taken later would be missing from both.
    takeScreenValues();
    result_ = calc_.confirm();
    accept();
}

void KalkulacijaMPDialog::pressPreklici()
{
    // Text still being typed is not read, but values from fields left earlier do reach the shared
    // values.
    result_ = calc_.cancel();
    reject();
}

void KalkulacijaMPDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window itself counts as "POTRDI", so the answer is taken if a row ran. An answer
    // already given by a button is kept, so that a cancelled one does not turn into a confirmed
    // one.
    if (!calc_.isClosed())
        result_ = calc_.confirm();
    // QDialog treats a close as a rejection, so the dialog's own result code does not tell whether
    // the values are taken; result_ does.
    QDialog::closeEvent(event);
}

void openKalkulacijaMP(platform::ui::WindowContext& context, const RetailCalcProduct& product,
                       std::function<void(const RetailCalcResult&)> done)
{
    // The product is copied into the first function, while the context is held by reference and
    // must outlive the dialog.
    platform::openWindowDialog(
        context.window,
        [&context, product](QWidget* parent) {
            auto* dialog = new KalkulacijaMPDialog(context, product, parent);
            if (dialog->calculation().vatMissing())
                platform::showMessage(QStringLiteral(" OPOZORILO"), dialog->calculation().vatMissingText(),
                                      platform::MessageIcon::Warning, {}, 1, parent);
            return dialog;
        },
        [&context, done = std::move(done)](QDialog* finished) {
            // The dialog is null when the caller's window went away first. It is tested before the
            // context, which is then not read at all.
            auto* dialog = static_cast<KalkulacijaMPDialog*>(finished);
            if (dialog && context.settings)
                platform::ui::storeWindowPlacement(*dialog, *context.settings, KalkulacijaMP::kProcedure,
                                                   platform::ui::Sizing::Fixed);
            // This result() is the calculation's answer and hides QDialog's number of the same
            // name. Without a dialog the caller gets an empty answer with taken false, and
            // applyTo() then leaves the record alone.
            done(dialog ? dialog->result() : RetailCalcResult{});
        });
}

}  // namespace products
