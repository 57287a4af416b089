/*
 * Runs the window in which a partner is found by text and handed on through the chosen-partner
 * globals. One declaration, built once, describes the list, its contacts, panel and buttons. The
 * start function zeroes the chosen codes, opens the list from that declaration and puts its own
 * search line in place of the engine's query box. Text from that line goes to the list controller
 * as a query, and IZBERI writes the highlighted row into the globals before closing.
 */
#include "partners/partnersearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

#include "partners/partnerform.h"
#include "partners/partnerreport.h"
#include "partners/partnerrows.h"
#include "platform/ui/listquery.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace partners {

using namespace platform::ui;

namespace {

// Shared by the list, its contacts and the window start, so the name has to be the same in all
// three.
const QString kSearchProcedure = QStringLiteral("BrowseSFPARTNVsebina");
constexpr int kSearchLength = 50;

// The highlighted partner becomes the chosen one.
void chooseHighlighted(ListController& list)
{
    // A negative index means no row is highlighted; the globals then keep their values.
    if (list.highlighted() < 0)
        return;
    const platform::data::Record& partner = list.rowRecord(list.highlighted());
    shell::Globals& g = shell::globals();
    g.IzbraniDobavitelj = static_cast<std::uint32_t>(partner.integer(u"SIFRA"));
    // Both globals receive the same code, so they have to be changed together.
    g.SifraIzbranegaPartnerja = g.IzbraniDobavitelj;
    g.NazivIzbranegaPartnerja = partner.text(u"NAZIV");
}

ListDeclaration contactsOfFoundPartner()
{
    return partnerContacts(kSearchProcedure, {
                                                 column("Kontaktna oseba", "SFPAROS:KONTAKTNAOSEBA", "@s30", 30),
                                                 column("Oddelek v podjetju", "SFPAROS:ODDELEKVPODJETJU", "@s30", 30),
                                                 column("Telefon", "SFPAROS:TELEFON1", "@s30", 30),
                                                 column("Telefon 2 ali GSM", "SFPAROS:TELEFON2", "@s30", 30),
                                                 column("E-pošta", "SFPAROS:EMAIL", "@s40", 40),
                                                 column("Opombe", "SFPAROS:OPOMBE", "@s80", 80),
                                             });
}

void colourSelection(QTableView* table, const QColor& colour)
{
    QPalette palette = table->palette();
    // The inactive group is set as well, so that the selection keeps its colour while another
    // window is active.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, colour);
    table->setPalette(palette);
}

}  // namespace

std::function<bool(const QString&)> compileSearch(const QString& query)
{
    // The query is parsed once, when the function is made, and the result is kept inside it;
    // testing many cells does not parse again. The mode comes from the list's declaration, so both
    // read a term without a sign alike.
    return [parsed = ListQuery::parse(query, browseSFPARTNVsebinaList().queryMode)](const QString& cell) {
        return parsed.matches(cell, {});
    };
}

const ListDeclaration& browseSFPARTNVsebinaList()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = kSearchProcedure;
        d.title = QStringLiteral("  ISKANJE POSLOVNIH PARTNERJEV PO 'VSEBINI'");
        d.file = QStringLiteral("SFPARTN");
        d.sortsColumnsByValue = true;
        d.columns = {
            rated(column("Naziv", "SFPARTN:NAZIV", "@s40", 40).sortedBy("SFPARTN:NAZIVKLJUC")),
            rated(column("Šifra", "SFPARTN:SIFRA", "@n_8B", 8).aligned(Qt::AlignRight).sortedBy("SFPARTN:SIFRAKLJUC")),
            rated(column("Identifikacijska štev.", {}, "@s17", 17).computedBy(&vatId).sortedBy("SFPARTN:DAVCNASTEVKLJUC")),
            rated(column("Naslov", "SFPARTN:NASLOV", "@s40", 40)),
            rated(column("Država", "SFPARTN:DRZAVA", "@s5", 5)),
            rated(column("Ptt", "SFPARTN:POSTNASTEVILKA", "@n_6B", 6).computedBy(&postCodeNumber)),
            rated(column("Naziv pošte - kraja", {}, "@s40", 40).relatedBy(&postOfficeName).sortedByRelated(postOfficeOrder())),
            rated(column("E-pošta", "SFPARTN:EMAIL", "@s40", 40)),
            column("Telefon", "SFPARTN:TELEFON", "@s30", 30),
            column("Naziv-drugi del", "SFPARTN:NAZIV2", "@s40", 40),
        };
        // Counted from 1, so this is "Naziv". Putting another column in front would change the one
        // that a search starts on.
        d.defaultSortColumn = 1;
        // compileSearch and both handlers of the search line read the mode from here, so it is set
        // in one place.
        d.queryMode = QueryMode::Contains;
        d.buttons.insert = QStringLiteral("&Dodaj");
        d.buttons.change = QStringLiteral("&Spremeni");
        d.buttons.remove = QStringLiteral("&Briši");
        d.buttons.close = QStringLiteral("Zapri");
        d.extraButtons = {
            {.caption = QStringLiteral("  &IZPIS    [F5]"),
             .action = [](ListController& list) { OknoIzpisaPartnerji(list.context(), Request::None, {}); },
             .key = Qt::Key_F5,
             .tip = QStringLiteral("Izpis seznama poslovnih partnerjev")},
            {.caption = QStringLiteral("&IZBERI"),
             .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
             .action =
                 [](ListController& list) {
                     // The choice is written first, while the list is still open and its
                     // highlighted row can be read.
                     chooseHighlighted(list);
                     list.trigger(ListAction::Close);
                 }},
        };
        d.form = UpdateSFPARTN;
        d.panel = partnerPanel(QStringLiteral("  e-RAČUN"), FirmLine::Without);
        d.children = {contactsOfFoundPartner()};
        d.childrenBelow = true;
        return d;
    }();
    return list;
}

QWidget* startBrowseSFPARTNVsebina(WindowContext& context)
{
    shell::Globals& g = shell::globals();
    // Reset before the window opens, so the codes are 0 until IZBERI is used, and also when
    // opening fails.
    g.IzbraniDobavitelj = 0;
    g.SifraIzbranegaPartnerja = 0;
    QWidget* window = openListChild(browseSFPARTNVsebinaList(), context);
    if (!window)
        return nullptr;
    auto* view = window->findChild<ListView*>();
    auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
    // Without the expected view or layout the window is returned as it is, with the engine's query
    // box still visible as the means to search.
    if (!view || !layout)
        return window;
    view->queryBox()->hide();  // the search line takes its place
    colourSelection(view->table(), QColor(97, 121, 235));
    for (ListView* child : view->childViews())
        colourSelection(child->table(), QColor(98, 121, 217));

    auto* row = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral("Is&kanje - naziv vsebuje ..."), window);
    auto* entry = new QLineEdit(window);
    entry->setObjectName(QStringLiteral("IskalniNiz"));
    entry->setMaxLength(kSearchLength);
    // Wide enough for about 40 average characters, although 50 can be typed; longer text scrolls.
    entry->setMinimumWidth(40 * entry->fontMetrics().averageCharWidth());
    entry->setToolTip(QStringLiteral("Enter search data and press tab..."));
    prompt->setBuddy(entry);
    auto* clear = new QPushButton(QStringLiteral("X"), window);
    clear->setObjectName(QStringLiteral("PocistiIskanje"));
    clear->setToolTip(QStringLiteral("Počisti vsebino iskalnega niza"));
    // Keeps Enter in the search line from pressing this button where the window acts as a dialog.
    clear->setAutoDefault(false);
    row->addWidget(prompt);
    row->addWidget(entry, 1);
    row->addWidget(clear);
    row->addStretch(1);
    // Position 0 puts the line above the list; the window's layout takes ownership of the row.
    layout->insertLayout(0, row);

    ListController& list = view->controller();
    // Enter and loss of focus both fire this signal, so text equal to the list's present query is
    // not run again. With the view as context object the connection ends when the view is
    // destroyed, which matters because the handler uses its controller.
    QObject::connect(entry, &QLineEdit::editingFinished, view, [&list, entry] {
        if (entry->text().trimmed() != list.queryText())
            list.setQuery(entry->text(), list.declaration().queryMode);
    });
    // Clearing the entry from code does not fire editingFinished, so the query has to be emptied
    // here explicitly.
    QObject::connect(clear, &QPushButton::clicked, view, [&list, entry] {
        entry->clear();
        list.setQuery(QString(), list.declaration().queryMode);
    });
    return window;
}

bool openBrowseSFPARTNVsebina()
{
    // The start function is passed on, not called here; the chosen codes are reset only when it
    // runs.
    return shell::startWindow(kSearchProcedure, {}, &startBrowseSFPARTNVsebina);
}

}  // namespace partners
