/*
 * Recalculates a product's margin and selling prices while a purchase is entered, as one retail
 * group or as a wholesale and a distribution group. A request carries the product's figures in, a
 * calculation keeps one price row per group, and the dialog passes each entry's focus and typing
 * on to it as enter, type and leave. Leaving a changed field works out the rest of its row.
 * Closing fixes the answer once; after that the rows no longer change, and the opener copies them
 * to the shared globals and gives the answer to its caller.
 */
#include "purchasing/purchasecalc.h"

#include "platform/core/picture.h"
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

namespace purchasing {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using products::kCalculatorPricePlaces;
using products::kMarginPlaces;
using Group = PurchaseCalculation::Group;
using Field = PurchaseCalculation::Field;

namespace {

// Values are rounded to these places as they are typed, so the row never holds more digits of a
// typed number than its field keeps.
int placesOf(Field field)
{
    return field == Field::NovaMarza ? kMarginPlaces : kCalculatorPricePlaces;
}

// Every group opens with the same purchase price, rate and margin from the request; only the net
// and gross prices differ. The old margins per group are shown in the window but don't enter the
// row.
products::PriceRow openingRow(const PurchaseCalcRequest& r, const Decimal& net, const Decimal& gross)
{
    products::PriceRow row;
    row.purchase = r.netoNabavnaCena.rounded(kCalculatorPricePlaces);
    row.rate = r.stopnjaDdv;
    row.margin = r.marza.rounded(kMarginPlaces);
    row.net = net.rounded(kCalculatorPricePlaces);
    row.gross = gross.rounded(kCalculatorPricePlaces);
    return row;
}

}  // namespace

// --- the request ---------------------------------------------------------------------------

PurchaseCalcRequest PurchaseCalcRequest::forProduct(platform::data::DataContext& data,
                                                    const platform::data::Record& artikli)
{
    // The purchase prices and `marza` aren't set here. The opening rows use netoNabavnaCena and
    // marza, so the caller has to fill them before the calculation is built.
    PurchaseCalcRequest r;
    r.ean = artikli.text(u"EAN");
    // The short name is padded to 20 characters so that the second part starts in a fixed column.
    // A longer short name isn't cut; the second part then follows it directly.
    r.naziv = platform::clipped(artikli.text(u"KRATEKNAZIV").leftJustified(20) + artikli.text(u"DRUGIDELNAZIVA"));
    r.marzaNaDrobno = artikli.decimal(u"MARZANADROBNO");
    r.marzaNaDebelo = artikli.decimal(u"MARZANADEBELO");
    r.marzaDealer = artikli.decimal(u"MARZADEALER");
    r.cenaBrezDdv = artikli.decimal(u"CENABREZDDV");
    r.cenaZDdv = artikli.decimal(u"CENAZDDV");
    r.dealerCenaBrezDdv = artikli.decimal(u"DEALERCENABREZDDV");
    r.dealerCenaZDdv = artikli.decimal(u"DEALERCENAZDDV");
    r.sifraDdv = std::uint16_t(artikli.integer(u"DAVEK"));

    // The product's own VAT record, read for this request whatever the buffer held.
    FileAccess& sfddv = *data.file(u"SFDDV");
    // Other code may be in the middle of using SFDDV, so its buffer and position are kept around
    // the lookup and put back before the file is closed.
    const FileAccess::SavedBuffer buffer = sfddv.saveBuffer();
    const FileAccess::SavedPosition position = sfddv.savePosition();
    const bool opened = sfddv.open() == Status::Ok;
    const auto rate = opened ? products::fetchVatRate(sfddv, r.sifraDdv) : std::nullopt;
    sfddv.restoreBuffer(buffer);
    sfddv.restorePosition(position);
    if (opened)
        (void)sfddv.close(Report::Quiet);  // read only
    // A file that can't be opened and a VAT code without a record end the same way: the rate keeps
    // its initial value and the flag makes the opener show a warning.
    if (rate)
        r.stopnjaDdv = *rate;
    else
        r.vatMissing = true;
    return r;
}

QString PurchaseCalcRequest::vatMissingText() const
{
    return products::calc::vatMissingText(sifraDdv);
}

// --- the calculation ---------------------------------------------------------------------

PurchaseCalculation::PurchaseCalculation(PurchaseCalcRequest request, std::initializer_list<Group> groups)
    : request_(std::move(request))
{
    // The order of `groups` matters: the first becomes the main group, whose prices and margin
    // close() and leaveProposals() hand out.
    for (Group g : groups) {
        GroupState& s = groups_[groupCount_++];
        s.group = g;
        s.row = g == Group::Distribucija ? openingRow(request_, request_.dealerCenaBrezDdv, request_.dealerCenaZDdv)
                                         : openingRow(request_, request_.cenaBrezDdv, request_.cenaZDdv);
    }
}

bool PurchaseCalculation::hasGroup(Group group) const
{
    for (int i = 0; i < groupCount_; ++i)
        if (groups_[i].group == group)
            return true;
    return false;
}

PurchaseCalculation::GroupState& PurchaseCalculation::state(Group group)
{
    for (int i = 0; i < groupCount_; ++i)
        if (groups_[i].group == group)
            return groups_[i];
    // Because of this fallback, a write to a group the window lacks would land in the main row.
    return groups_[0];  // a group the window does not have: its first (callers ask hasGroup)
}

const PurchaseCalculation::GroupState& PurchaseCalculation::state(Group group) const
{
    // Shares the lookup of the other overload, which changes nothing itself; the result is const
    // again here.
    return const_cast<PurchaseCalculation*>(this)->state(group);
}

const Decimal& PurchaseCalculation::value(Group group, Field field) const
{
    const products::PriceRow& row = state(group).row;
    switch (field) {
    case Field::NovaMarza: return row.margin;
    case Field::CenaBrezDdv: return row.net;
    case Field::CenaZDdv: break;
    }
    return row.gross;
}

// Getting the focus already marks the field as changed. Leaving it then runs the calculation even
// if no new number was typed.
void PurchaseCalculation::enter(Group group, Field field)
{
    if (!closed_)
        state(group).changed[int(field)] = true;
}

// Stores the number and marks the field, but leaves the other two values of the row as they are;
// they follow only with leave(). Once the calculation is closed the call does nothing.
void PurchaseCalculation::type(Group group, Field field, const Decimal& value)
{
    if (closed_)
        return;
    GroupState& s = state(group);
    const Decimal kept = value.rounded(placesOf(field));
    switch (field) {
    case Field::NovaMarza: s.row.margin = kept; break;
    case Field::CenaBrezDdv: s.row.net = kept; break;
    case Field::CenaZDdv: s.row.gross = kept; break;
    }
    s.changed[int(field)] = true;
}

bool PurchaseCalculation::leave(Group group, Field field)
{
    GroupState& s = state(group);
    if (closed_ || !s.changed[int(field)])
        return false;
    // Cleared before the calculation, so a second leave() without a new enter() or type() does
    // nothing.
    s.changed[int(field)] = false;
    const products::PriceCalc calc(kCalculatorPricePlaces);
    bool ran = false;
    // The field that was left decides which way the row is worked out, so that the entered value
    // is the starting point for the others.
    switch (field) {
    case Field::NovaMarza: ran = calc.marginLeft(s.row); break;
    case Field::CenaBrezDdv: ran = calc.netLeft(s.row); break;
    case Field::CenaZDdv: ran = calc.grossLeft(s.row); break;
    }
    // Once set, this stays set for the whole window: one calculation that ran in either group is
    // enough for close() to report a confirmed answer.
    rowRan_ = rowRan_ || ran;
    return ran;
}

void PurchaseCalculation::setRezultat(const Decimal& value)
{
    rezultat_ = value.rounded(kCalculatorPricePlaces);
}

PurchaseCalcAnswer PurchaseCalculation::close(bool cancelled)
{
    // The first close decides. Later calls return the same answer, so a cancel can't turn into a
    // confirm when the window goes on to close, nor the reverse.
    if (closed_)
        return answer_;
    closed_ = true;
    const products::PriceRow& main = groups_[0].row;
    answer_.cancelled = cancelled;
    // Confirming without any calculation having run gives an answer that is neither confirmed nor
    // cancelled, so callers must not take one flag as the opposite of the other. The prices and
    // margins are filled in whichever way the window was closed.
    answer_.confirmed = rowRan_ && !cancelled;
    answer_.cenaBrezDdv = main.net;
    answer_.cenaZDdv = main.gross;
    answer_.marza = main.margin;
    if (hasGroup(Group::Distribucija)) {
        const products::PriceRow& dealer = state(Group::Distribucija).row;
        answer_.dealerCenaBrezDdv = dealer.net;
        answer_.dealerCenaZDdv = dealer.gross;
        answer_.dealerMarza = dealer.margin;
    }
    return answer_;
}

PurchaseCalcAnswer PurchaseCalculation::confirm()
{
    return close(false);
}

PurchaseCalcAnswer PurchaseCalculation::cancel()
{
    return close(true);
}

// Copies the current rows without looking at the answer, so the globals are set after a cancel
// too. Of the distribution group only the margin is passed on; its prices are found in the answer
// alone.
void PurchaseCalculation::leaveProposals(shell::Globals& shared) const
{
    shared.NETONABAVNACENA = request_.netoNabavnaCena.rounded(kCalculatorPricePlaces);
    shared.ZADNJANABCENA = request_.zadnjaNabCena.rounded(kCalculatorPricePlaces);
    const products::PriceRow& main = groups_[0].row;
    shared.CENABREZDDV = main.net;
    shared.CENAZDDV = main.gross;
    // The margin goes to the global of the main group's kind; the other one keeps its value.
    if (groups_[0].group == Group::NaDrobno)
        shared.MARZANADROBNO = main.margin;
    else
        shared.MarzaNaDebelo = main.margin;
    if (hasGroup(Group::Distribucija))
        shared.DealerMarza = state(Group::Distribucija).row.margin;
}

KalkulacijaMPpriNabavi::KalkulacijaMPpriNabavi(PurchaseCalcRequest request)
    : PurchaseCalculation(std::move(request), {Group::NaDrobno})
{
}

// The wholesale group comes first and is therefore the main one.
KalkulacijaVPpriNabavi::KalkulacijaVPpriNabavi(PurchaseCalcRequest request)
    : PurchaseCalculation(std::move(request), {Group::NaDebelo, Group::Distribucija})
{
}

// --- the window -----------------------------------------------------------------------------

namespace {

// Parsed once, on first use, and then shared by all windows.
const platform::Picture& pricePicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@n-15`4");
    return p;
}

const platform::Picture& marginPicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@n-9`2~ %~B");
    return p;
}

}  // namespace

PurchaseCalcDialog::PurchaseCalcDialog(platform::ui::WindowContext& context, Kind kind, PurchaseCalcRequest request,
                                       QWidget* parent)
    : products::calc::CalculationDialog(parent), context_(context), kind_(kind)
{
    // Built before any widget: the request is moved into the calculation here, so everything below
    // reads it through `r` and no longer from the parameter.
    if (kind == Kind::Retail)
        calc_ = std::make_unique<KalkulacijaMPpriNabavi>(std::move(request));
    else
        calc_ = std::make_unique<KalkulacijaVPpriNabavi>(std::move(request));
    const bool retail = kind == Kind::Retail;
    const platform::ProcedureScope scope(procedure());
    setObjectName(procedure());
    setWindowTitle(retail ? KalkulacijaMPpriNabavi::kTitle : KalkulacijaVPpriNabavi::kTitle);
    using products::calc::displayField;
    const PurchaseCalcRequest& r = calc_->request();

    auto* layout = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("Koda izdelka (EAN):"), displayField(r.ean));
    head->addRow(QStringLiteral("Naziv izdelka:"), displayField(r.naziv));
    layout->addLayout(head);

    auto* purchase = new QGroupBox(QStringLiteral(" NABAVNA CENA IZDELKA "));
    auto* purchaseForm = new QFormLayout(purchase);
    purchaseForm->addRow(QStringLiteral("Zadnja-stara :"),
                         displayField(pricePicture().format(r.zadnjaNabCena.rounded(4)).trimmed()));
    purchaseForm->addRow(QStringLiteral("Trenutna :"),
                         displayField(pricePicture().format(r.netoNabavnaCena.rounded(4)).trimmed()));
    layout->addWidget(purchase);

    auto* vat = new QGroupBox(QStringLiteral("  DDV  "));
    auto* vatForm = new QFormLayout(vat);
    auto* vatLine = new QHBoxLayout;
    vatLine->addWidget(displayField(platform::Picture::parse(u"@n2B").format(qint64(r.sifraDdv))));
    vatLine->addWidget(displayField(platform::Picture::parse(u"@n6`2~ %~").format(r.stopnjaDdv).trimmed()));
    vatForm->addRow(retail ? QStringLiteral("Šifra  in  stopnja:") : QStringLiteral("Šifra DDV:"), vatLine);
    layout->addWidget(vat);

    // Pictures, prompts and entries are indexed by the number of the Field, so their order has to
    // follow that enum: margin, price without VAT, price with VAT.
    const QString pictures[3] = {QStringLiteral("@n-9`2~ %~B"), QStringLiteral("@n15`4B"), QStringLiteral("@n15`4B")};
    // One group's box: the old margin shown, then the three entries.
    const auto addGroup = [&](Group group, const QString& title, const QString& oldPrompt, const Decimal& oldMargin) {
        auto* box = new QGroupBox(title);
        auto* form = new QFormLayout(box);
        form->addRow(oldPrompt, displayField(marginPicture().format(oldMargin).trimmed()));
        const QString prompts[3] = {QStringLiteral("Nova marža :"), QStringLiteral("Cena brez DDV:"),
                                    QStringLiteral("Cena z DDV:")};
        for (int f = 0; f < 3; ++f) {
            const auto field = Field(f);
            auto* entry = new products::calc::NumberEntry(pictures[f]);
            entry->setObjectName(QStringLiteral("%1.%2").arg(int(group)).arg(f));
            // Both callbacks capture the group and field by value, since the loop variables are
            // gone when the user reaches the entry.
            entry->entered = [this, group, field] { calc_->enter(group, field); };
            entry->left = [this, group, field](std::optional<Decimal> typed) {
                // An entry can still lose the focus while the window closes; the fixed answer and
                // the shown values are then left alone.
                if (calc_->isClosed())
                    return;
                // A typed number has to reach the row before leave() calculates from it. Without
                // one, leave() works from the value already there. showValues() then brings the
                // recalculated fields to the screen.
                if (typed)
                    calc_->type(group, field, *typed);
                calc_->leave(group, field);
                showValues();
            };
            // Entries of groups this window doesn't have stay null, and the loops over all entries
            // rely on that.
            entries_[int(group)][f] = entry;
            form->addRow(prompts[f], entry);
        }
        layout->addWidget(box);
    };

    // The calculator line: the button, then the calculator's last value.
    const auto addCalculator = [&](const QString& prompt, const QString& button, const QString& resultPrompt) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(prompt));
        auto* f8 = new QPushButton(button);
        // Qt would otherwise let Enter in an entry press this button, as push buttons in a dialog
        // are auto-default. The two closing buttons are set the same way.
        f8->setAutoDefault(false);
        connect(f8, &QPushButton::clicked, this, &PurchaseCalcDialog::openCalculator);
        line->addWidget(f8);
        line->addWidget(new QLabel(resultPrompt));
        rezultat_ = new QLineEdit;
        rezultat_->setReadOnly(true);
        // For display only, so the Tab key passes over it.
        rezultat_->setFocusPolicy(Qt::NoFocus);
        rezultat_->setAlignment(Qt::AlignRight);
        line->addWidget(rezultat_);
        layout->addLayout(line);
    };

    // The two windows differ in the place of the calculator line, but both need it: it creates the
    // result field that showValues() writes to.
    if (retail) {
        addCalculator(QStringLiteral("Priročni kalkulator:"), QStringLiteral("   [F8]"), QStringLiteral("Izračun:"));
        addGroup(Group::NaDrobno, QStringLiteral("  IZRAČUNI "), QStringLiteral("Stara marža:"), r.marzaNaDrobno);
    } else {
        addGroup(Group::NaDebelo, QStringLiteral("   NA DEBELO "), QStringLiteral("Marža na debelo:"), r.marzaNaDebelo);
        addGroup(Group::Distribucija, QStringLiteral("   DISTRIBUCIJA "), QStringLiteral("Stara marža:"),
                 r.marzaDealer);
        addCalculator(QStringLiteral("Kalkulator:"), QStringLiteral("  [F8]"), QStringLiteral("Rezultat:"));
    }

    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(retail ? QStringLiteral("POTRDI") : QStringLiteral("V redu"));
    auto* cancel = new QPushButton(retail ? QStringLiteral("PREKLIČI") : QStringLiteral("Prekliči"));
    confirm->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(confirm, &QPushButton::clicked, this, &PurchaseCalcDialog::pressConfirm);
    connect(cancel, &QPushButton::clicked, this, &PurchaseCalcDialog::pressCancel);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Comes after all groups and the calculator line, because it uses the entries and the result
    // field they create.
    showValues();
    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, procedure(), platform::ui::Sizing::Fixed);
    // Typing starts in the new margin of the main group.
    entries_[int(retail ? Group::NaDrobno : Group::NaDebelo)][0]->setFocus();
}

PurchaseCalcDialog::~PurchaseCalcDialog()
{
    // Gone without an answer (its caller's window closed): a cancel.
    if (!calc_->isClosed())
        calc_->cancel();
}

const QString& PurchaseCalcDialog::procedure() const
{
    return kind_ == Kind::Retail ? KalkulacijaMPpriNabavi::kProcedure : KalkulacijaVPpriNabavi::kProcedure;
}

products::calc::NumberEntry* PurchaseCalcDialog::entry(Group group, Field field) const
{
    return entries_[int(group)][int(field)];
}

PurchaseCalcDialog* PurchaseCalcDialog::openFor(const platform::ui::WindowContext& context)
{
    return products::calc::openDialogFor<PurchaseCalcDialog>(context);
}

// Shows every row again after each change, as one field can alter the others. Missing entries must
// be skipped, or value() would answer for them with the main row.
void PurchaseCalcDialog::showValues()
{
    for (int g = 0; g < 3; ++g)
        for (int f = 0; f < 3; ++f)
            if (entries_[g][f])
                entries_[g][f]->show(calc_->value(Group(g), Field(f)));
    products::calc::showResult(*rezultat_, calc_->rezultat());
}

// Takes over numbers still standing in an entry that hasn't been left. It calls type() and not
// leave(), so the rest of the row isn't recalculated from them and they don't count as a
// calculation that ran.
void PurchaseCalcDialog::takeScreenValues()
{
    for (int g = 0; g < 3; ++g)
        for (int f = 0; f < 3; ++f)
            if (entries_[g][f])
                if (const auto typed = entries_[g][f]->typed()) {
                    calc_->type(Group(g), Field(f), *typed);
                    // Marks the text as taken over, since the row now holds the same number.
                    entries_[g][f]->setModified(false);
                }
}

void PurchaseCalcDialog::takeResult(const Decimal& value)
{
    calc_->setRezultat(value);
}

void PurchaseCalcDialog::pressConfirm()
{
    // Must come before confirm(), because a closed calculation ignores type().
    takeScreenValues();
    // The answer is fixed before accept(), so a close event that follows finds nothing left to
    // decide.
    calc_->confirm();
    accept();
}

void PurchaseCalcDialog::pressCancel()
{
    calc_->cancel();
    reject();
}

void PurchaseCalcDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame confirms rather than cancels. The answer still reports a
    // confirmation only if a calculation ran.
    if (!calc_->isClosed())
        calc_->confirm();
    QDialog::closeEvent(event);
}

namespace {

void openCalculation(platform::ui::WindowContext& context, PurchaseCalcDialog::Kind kind,
                     const PurchaseCalcRequest& request, std::function<void(const PurchaseCalcAnswer&)> done)
{
    platform::openWindowDialog(
        context.window,
        [&context, kind, request](QWidget* parent) {
            auto* dialog = new PurchaseCalcDialog(context, kind, request, parent);
            // The warning has the window's parent as its own and doesn't stop the opening; the
            // user can go on with the rate the request holds.
            if (request.vatMissing)
                platform::showMessage(QStringLiteral(" OPOZORILO"), request.vatMissingText(),
                                      platform::MessageIcon::Warning, {}, 1, parent);
            return dialog;
        },
        [&context, done = std::move(done)](QDialog* finished) {
            auto* dialog = static_cast<PurchaseCalcDialog*>(finished);
            // Starts as a cancel, which is what the caller receives if there is no dialog to ask.
            PurchaseCalcAnswer answer;
            answer.cancelled = true;
            if (dialog) {
                // Covers a dialog that finished without its buttons or a close event having closed
                // the calculation. It must be closed before the answer is read, as close() is what
                // fills it.
                if (!dialog->calculation().isClosed())
                    dialog->calculation().confirm();
                answer = dialog->answer();
                dialog->calculation().leaveProposals(shell::globals());
                if (context.settings)
                    platform::ui::storeWindowPlacement(*dialog, *context.settings, dialog->procedure(),
                                                       platform::ui::Sizing::Fixed);
            }
            // Called on every path and without a test for an empty function, so callers have to
            // pass a real one.
            done(answer);
        });
}

}  // namespace

void openKalkulacijaMPpriNabavi(platform::ui::WindowContext& context, const PurchaseCalcRequest& request,
                                std::function<void(const PurchaseCalcAnswer&)> done)
{
    openCalculation(context, PurchaseCalcDialog::Kind::Retail, request, std::move(done));
}

void openKalkulacijaVPpriNabavi(platform::ui::WindowContext& context, const PurchaseCalcRequest& request,
                                std::function<void(const PurchaseCalcAnswer&)> done)
{
    openCalculation(context, PurchaseCalcDialog::Kind::Wholesale, request, std::move(done));
}

}  // namespace purchasing
