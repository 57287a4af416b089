/*
 * Supplies what partner lists put into their declarations: computed cells, rating colours, a
 * contacts list and the panel underneath. The cell functions work from the row's record alone,
 * except the post office name, which is looked up in SFPTT through the context's shared buffer.
 * The panel is two callbacks that meet through object names: one builds the controls and names
 * them, the other finds them by name and fills them from the highlighted row. A control renamed on
 * one side only would silently stop being filled.
 */
#include "partners/partnerrows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/data/fileaccess.h"
#include "platform/ui/listcontroller.h"
#include "shell/globals.h"

namespace partners {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

CellColours ratingColours(const Record& partner)
{
    // The four colours go by position: text and background of a plain row, then text and
    // background of the highlighted one.
    switch (partner.integer(u"BONITETA")) {
    case 5: return {Qt::black, kBlockedBackground, Qt::white, kBlockedSelected};
    case 4: return {Qt::black, kNonPayerBackground, Qt::white, kNonPayerSelected};
    default: return {};
    }
}

ListColumn rated(ListColumn c)
{
    // Only the function's address is stored, so the colours follow the record it is called with.
    // Any colour function the column already had is replaced.
    c.colours = &ratingColours;
    return c;
}

QString postOfficeNameOf(DataContext& data, const Value& country, const Value& postCode)
{
    platform::data::FileAccess* offices = data.file(u"SFPTT");
    if (!offices || offices->open(Report::Quiet) != Status::Ok)
        return {};
    // The record is the context's shared buffer, so it is saved before the key fields are written.
    // The return above comes before this point and has nothing to restore.
    const auto saved = offices->saveBuffer();
    offices->record().clear();
    offices->record().set(u"OZNAKADRZAVE", country);
    offices->record().set(u"POSTNASTEVILKA", postCode);
    // The key is read from the two fields just set, country and post code; both must be in the
    // record before the fetch.
    const bool found = offices->fetch(u"SFPTT:STEVILKAKLJUC", Report::Quiet) == Status::Ok;
    // The name is copied out before the restore, which overwrites the record it comes from.
    const QString name = found ? offices->record().text(u"NAZIVPOSTE") : QString();
    // Runs after a failed fetch too, otherwise the search values would stay behind in the buffer.
    offices->restoreBuffer(saved);
    (void)offices->close(Report::Quiet);
    return name;
}

Value postOfficeName(DataContext& data, const Record& partner)
{
    // Each call opens SFPTT, does one keyed fetch and closes it again.
    return Value(postOfficeNameOf(data, partner.value(u"DRZAVA"), partner.value(u"POSTNASTEVILKA")));
}

platform::ui::RelatedField postOfficeOrder()
{
    // Uses the same key and the same two partner fields as postOfficeName, so the order agrees
    // with the names shown. Change both together.
    return {QStringLiteral("SFPTT"), QStringLiteral("SFPTT:STEVILKAKLJUC"),
            {QStringLiteral("SFPARTN:DRZAVA"), QStringLiteral("SFPARTN:POSTNASTEVILKA")},
            QStringLiteral("SFPTT:NAZIVPOSTE")};
}

Value postCodeNumber(const Record& partner)
{
    bool ok = false;
    // "1000 " gives 1000; an empty code or "A-1010" fails to convert and gives 0.
    const qlonglong number = partner.text(u"POSTNASTEVILKA").trimmed().toLongLong(&ok);
    return Value(std::int64_t{ok ? number : 0});
}

Value vatId(const Record& partner)
{
    const QString mark = partner.text(u"DRZAVAOZNAKA");
    const QString number = partner.text(u"DAVCNASTEVILKA");
    // "SI" and "12345678" give "SI12345678". An empty mark becomes two blanks, which the trim
    // removes to leave the bare number; a mark longer than two places is kept whole.
    return Value((mark.leftJustified(2) + number).trimmed());
}

ListDeclaration partnerContacts(const QString& procedure, std::vector<ListColumn> columns)
{
    ListDeclaration d;
    d.procedure = procedure;
    d.file = QStringLiteral("SFPAROS");
    // The range takes its value from the partner's code, which limits the contacts to those of the
    // partner highlighted in the list above.
    d.sortOrders = {{.key = QStringLiteral("SFPAROS:SIFRAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .rangeFrom = {QStringLiteral("SFPARTN:SIFRA")}}};
    d.columns = std::move(columns);
    d.embedded = true;
    d.listControl = 2;
    d.keepsPosition = false;
    return d;
}

namespace {

// Display only: no focus (it goes back to the list) and no clicks.
template <class W>
W* shown(W* widget, const QString& name)
{
    widget->setObjectName(name);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

QLabel* legendBox(const QColor& colour, const QString& text)
{
    auto* box = new QLabel(text);
    // A label does not paint its own background by default; without this the legend colour would
    // not show.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(palette);
    box->setMargin(3);
    return box;
}

// Caption and stored DDV value. The value is attached to each radio button and later compared with
// the record's field.
const char* const kVatChoices[][2] = {{"Da", "D"}, {"Ne", "N"}, {"Pavšal", "P"}};

}  // namespace

ListPanel partnerPanel(const QString& eRacunCaption, FirmLine firm)
{
    ListPanel panel;
    // The caption and the firm choice are captured by value, because the callback is stored in the
    // panel and runs after this function has returned.
    panel.make = [eRacunCaption, firm](ListController&) -> QWidget* {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(0, 0, 0, 0);
        const std::pair<const char*, QString> phones[] = {
            {"Telefon:", panelname::Telefon}, {"Telefon - GSM:", panelname::Telefon2}, {"Telefaks:", panelname::Telefaks}};
        int row = 0;
        for (const auto& [prompt, name] : phones) {
            grid->addWidget(new QLabel(QString::fromUtf8(prompt)), row, 0);
            auto* entry = shown(new QLineEdit, name);
            entry->setReadOnly(true);
            entry->setMaxLength(30);
            grid->addWidget(entry, row++, 1);
        }
        grid->addWidget(shown(new QCheckBox(eRacunCaption), panelname::ERacun), 0, 2);
        auto* vat = shown(new QGroupBox(QStringLiteral("Zavezanec")), panelname::Zavezanec);
        auto* vatRow = new QHBoxLayout(vat);
        for (const auto& choice : kVatChoices) {
            auto* radio = new QRadioButton(QString::fromUtf8(choice[0]));
            radio->setProperty("value", QString::fromLatin1(choice[1]));
            // Mouse transparency of the group box covers its children, but the focus policy does
            // not, so each button needs its own.
            radio->setFocusPolicy(Qt::NoFocus);
            vatRow->addWidget(radio);
        }
        // Spans rows 1 and 2, beside the second and third telephone and below the check box.
        grid->addWidget(vat, 1, 2, 2, 1);
        auto* legend = new QHBoxLayout;
        legend->addWidget(legendBox(kNonPayerBackground, QStringLiteral("Neplačnik")));
        legend->addWidget(legendBox(kBlockedBackground, QStringLiteral("Blokada")));
        legend->addStretch(1);
        grid->addLayout(legend, 0, 3);
        if (firm == FirmLine::Shown) {
            auto* firmRow = new QHBoxLayout;
            firmRow->addWidget(new QLabel(QStringLiteral("ZA FIRMO:")));
            auto* name = shown(new QLineEdit(shell::globals().NAZIVFIRME), panelname::ZaFirmo);
            name->setReadOnly(true);
            name->setToolTip(QStringLiteral("Naziv uporabnika programa"));
            firmRow->addWidget(name, 1);
            grid->addLayout(firmRow, 2, 3);
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        return w;
    };
    panel.refresh = [](QWidget* w, ListController& list) {
        // With no highlighted row each field reads as empty, so the panel is blanked instead of
        // keeping the previous partner's data.
        const bool any = list.highlighted() >= 0;
        const auto field = [&list, any](QStringView name) {
            return any ? list.rowRecord(list.highlighted()).text(name).trimmed() : QString();
        };
        for (const QString& name : {panelname::Telefon, panelname::Telefon2, panelname::Telefaks})
            if (auto* entry = w->findChild<QLineEdit*>(name))
                entry->setText(field(name));
        if (auto* box = w->findChild<QCheckBox*>(panelname::ERacun))
            box->setChecked(any && list.rowRecord(list.highlighted()).integer(u"SIFRAKIS") != 0);
        const QString vat = field(u"DDV");
        if (auto* group = w->findChild<QGroupBox*>(panelname::Zavezanec)) {
            for (QRadioButton* radio : group->findChildren<QRadioButton*>()) {
                // Qt refuses to uncheck the checked button of an exclusive group. Going from a "D"
                // partner to one with an empty DDV would leave "Da" checked, so exclusivity is
                // lifted while the state is set.
                radio->setAutoExclusive(false);
                radio->setChecked(radio->property("value").toString() == vat);
                radio->setAutoExclusive(true);
            }
        }
        // Found only when the panel was built with FirmLine::Shown. The global is read again at
        // each refresh, so a changed firm name appears then.
        if (auto* firm = w->findChild<QLineEdit*>(panelname::ZaFirmo))
            firm->setText(shell::globals().NAZIVFIRME);
    };
    return panel;
}

}  // namespace partners
