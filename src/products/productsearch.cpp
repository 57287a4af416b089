/*
 * Builds the window that searches products by content, marks rows and hands the marked products to
 * prints. A list declaration describes columns, marking and buttons, and openMarkerWindow opens it
 * and puts its own search line in place of the list's query box. The buttons act on the list
 * controller: a marked print collects the product codes when it is called, while the stock card
 * takes the highlighted row. Prints and card report back through continuations, which test that
 * the list still exists before they touch it.
 */
#include "products/productsearch.h"

#include <memory>
#include <set>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/text.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "products/markedhold.h"
#include "products/productcalls.h"
#include "products/productlists.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace products {

using namespace platform::ui;

namespace {

const QString kContentSearchProcedure = QStringLiteral("BrowseARTIKLIVsebina");
constexpr int kSearchLength = 50;

// Builds one of two declarations that differ in the label button alone: small labels on F8, or
// labels with bar code on F7. The F7 button also gives the focus back to the rows after the print.
ListDeclaration contentSearch(bool smallLabels)
{
    ListDeclaration d;
    d.procedure = kContentSearchProcedure;
    d.title = QStringLiteral(" IZDELKI - ISKANJE PO VSEBINI");
    d.file = QStringLiteral("ARTIKLI");
    stockView(d, CodeLists::None);
    d.sortsColumnsByValue = true;
    d.columns = {
        column("Naziv izdelka", "ARTIKLI:NAZIV", "@s60", 40).sortedBy("ARTIKLI:NAZIVKLJUC"),
        column("Koda  (EAN)", "ARTIKLI:EAN", "@s13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
        column("ZALOGA", "ZALOGA:ZALOGA", "@n-12`3B", 12).aligned(Qt::AlignRight, Qt::AlignRight),
        column("SKLAD.", "ZALOGA:ENOTA", "@n3B", 6).aligned(Qt::AlignCenter, Qt::AlignCenter),
        column("brez DDV", "ARTIKLI:CENABREZDDV", "@n14`4B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
        column("z DDV", "ARTIKLI:CENAZDDV", "@n14`4B", 14)
            .aligned(Qt::AlignRight, Qt::AlignRight)
            .sortedBy("ARTIKLI:CENAKLJUC"),
        column("Na drobno", "ARTIKLI:MPCENA", "@n14`4B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
        column("Kataloška oznaka", "ARTIKLI:KATALOG", "@s30", 20).sortedBy("ARTIKLI:KATALOGKLJUC"),
        column("Skladišče", "ZALOGA:ENOTA", "@n3B", 9).aligned(Qt::AlignCenter, Qt::AlignCenter),
    };
    // The heading starts at column 4, counted from 0, and spans two columns: "brez DDV" and "z
    // DDV". Inserting or moving a column before them means changing these numbers too.
    d.columnGroups = {{QStringLiteral("C E N A na debelo"), 4, 2}};
    // This has to follow the assignment of the columns, since a column added after the loop would
    // not get the row colours.
    for (ListColumn& c : d.columns)
        c.rowColours = &reversedStockColours;
    d.defaultSortColumn = 1;
    d.marker = true;
    d.marksByClick = true;
    d.markAllCaption = QStringLiteral("Izberi vse izdelke:");
    d.queryMode = QueryMode::Contains;
    d.buttons.select = QStringLiteral("&Izberi");
    d.buttons.insert = {};
    d.buttons.change = {};
    d.buttons.remove = {};
    d.buttons.close = QStringLiteral("  ZAPRI");
    d.extraButtons = {
        markedPrintButton(QStringLiteral("IZPIS IZBRANIH"), procedure::IzpisArtiklovIzbranih, 0,
                          QStringLiteral("Izpis izbranih izdelkov")),
        {.caption = QStringLiteral("IZPIS VSEH [F5]"),
         .enabled = [](const ListController&) { return isCallable(procedure::OknoIzpisArtikli); },
         .action = [](ListController& list) { callByName(list.context(), procedure::OknoIzpisArtikli, {}); },
         .key = Qt::Key_F5,
         .tip = QStringLiteral("Izpis vseh izdelkov (kasnejša izbira pogojev izpisa)")},
        smallLabels
            ? markedPrintButton(QStringLiteral(" NALEPKE [F8]"), procedure::IzpisNalepkIzbranihIzdelkovManjse,
                                Qt::Key_F8,
                                QStringLiteral("Izpis nalepk brez črtne kode\nz ločenimi številkami v kodi"))
            : markedPrintButton(QStringLiteral(" NALEPKE [F7]"), procedure::IzpisNalepkIzbranihIzdelkov, Qt::Key_F7,
                                QStringLiteral("Izpis nalepk s črtno kodo\nin ceno za izbrane izdelke"), true),
        stockCardButton(QStringLiteral("KARTICA   [F9]"),
                        QStringLiteral("Vpogled in izpis kartice prometa\nza označeni izdelek")),
    };
    return d;
}

}  // namespace

ListExtraButton markedPrintButton(QString caption, QString print, int key, QString tip, bool focusesRows)
{
    return {.caption = std::move(caption),
            .enabled = [print](const ListController&) { return isCallable(print); },
            .action =
                [print, focusesRows](ListController& list) {
                    // The marked rows are taken only when the print is called (not after the
                    // message that another list holds them).
                    auto called = std::make_shared<bool>(false);
                    // Both callbacks share the flag through a shared_ptr, because the second may
                    // run after this action has returned and its locals are gone. The first sets
                    // it when the codes are asked for, the second reads it to learn whether the
                    // print was really called.
                    runMarkedPrint(
                        list.context(), print,
                        [&list, called] {
                            *called = true;
                            return markedProductCodes(list);
                        },
                        [&list, alive = list.lifetime(), called, focusesRows](Response) {
                            // The order of the tests matters: list is held by reference, so its
                            // lifetime is checked before isClosed is called on it. When the codes
                            // were never asked for, the focus stays where it is.
                            if (focusesRows && *called && !alive.expired() && !list.isClosed())
                                platform::ui::focusRows(list);
                        });
                },
            .key = key,
            .tip = std::move(tip)};
}

// The action reads the highlighted row without a check of its own and relies on the enabled
// condition, which requires such a row and an installed card window.
ListExtraButton stockCardButton(QString caption, QString tip)
{
    return {.caption = std::move(caption),
            .enabled =
                [](const ListController& list) {
                    return list.highlighted() >= 0 && isCallable(procedure::BrowseKarticaArtikla);
                },
            .action =
                [](ListController& list) {
                    const ListRow row = list.row(list.highlighted());
                    // A row with no joined stock record passes warehouse 0.
                    const auto warehouse =
                        static_cast<std::uint16_t>(row.joined ? row.joined->integer(u"ENOTA") : 0);
                    // The card may delete the product: the list is read again afterwards.
                    callStockCard(list.context(), warehouse, platform::clipped(row.record.text(u"EAN")),
                                  [&list, alive = list.lifetime()](Response) {
                                      // The card can outlast the list, so the lifetime comes first
                                      // here as well. The focus goes to the rows after the
                                      // refresh, when they have been read again.
                                      if (alive.expired() || list.isClosed())
                                          return;
                                      list.refresh();
                                      platform::ui::focusRows(list);
                                  });
                },
            .key = Qt::Key_F9,
            .tip = std::move(tip)};
}

// Both variants are built on the first call and kept until the program ends, so a window may hold
// the returned reference for as long as it needs.
const ListDeclaration& browseARTIKLIVsebinaList(bool smallLabels)
{
    static const ListDeclaration withBarCode = contentSearch(false);
    static const ListDeclaration small = contentSearch(true);
    return smallLabels ? small : withBarCode;
}

// The set does both jobs: it drops repeated codes and sorts them. The order is that of text and
// not of numbers, so "10" comes before "9".
QStringList markedProductCodes(ListController& list)
{
    std::set<QString> codes;
    list.forEachMarked([&codes](const ListRow& row) { codes.insert(platform::clipped(row.record.text(u"EAN"))); });
    return QStringList(codes.begin(), codes.end());
}

// Returns nullptr when the list window cannot open. When the window has no list view or its layout
// is not a vertical box, it is returned as it is, with the list's own query box still in place.
QWidget* openMarkerWindow(const ListDeclaration& declaration, WindowContext& context, QueryMode mode,
                          const QString& searchTip)
{
    QWidget* window = openListChild(declaration, context);
    if (!window)
        return nullptr;
    auto* view = window->findChild<ListView*>();
    auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
    if (!view || !layout)
        return window;
    view->queryBox()->hide();  // the search line takes its place
    auto* row = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("X"), window);
    clear->setObjectName(QStringLiteral("PocistiIskanje"));
    clear->setToolTip(QStringLiteral("Počisti iskalno polje"));
    // In a dialog an auto-default button can take the Enter key, which here would clear the text
    // just typed.
    clear->setAutoDefault(false);
    auto* prompt = new QLabel(QStringLiteral("&Najdi:"), window);
    auto* entry = new QLineEdit(window);
    entry->setObjectName(QStringLiteral("Najdi"));
    entry->setMaxLength(kSearchLength);
    entry->setMinimumWidth(40 * entry->fontMetrics().averageCharWidth());
    entry->setToolTip(searchTip);
    prompt->setBuddy(entry);
    row->addWidget(clear);
    row->addWidget(prompt);
    row->addWidget(entry, 1);
    row->addStretch(1);
    // Position 0 puts the line above the list. The window's layout becomes the owner of the row
    // here.
    layout->insertLayout(0, row);

    ListController& list = view->controller();
    // Qt sends editingFinished on Enter and again when the focus leaves. After "vijak" and Enter
    // the query is set; on leaving, the text equals queryText and the search is not repeated. With
    // view as the context object the connection ends with the view, so the lambda does not outlive
    // the controller it refers to.
    QObject::connect(entry, &QLineEdit::editingFinished, view, [&list, entry, mode] {
        if (entry->text().trimmed() != list.queryText())
            list.setQuery(entry->text().trimmed(), mode);
    });
    // Clearing a line edit from code does not send editingFinished, so the empty query is set here
    // directly.
    QObject::connect(clear, &QPushButton::clicked, view, [&list, entry, mode] {
        entry->clear();
        list.setQuery(QString(), mode);
    });
    return window;
}

// The setting is read when the window opens; a later change shows in the next window opened.
QWidget* startBrowseARTIKLIVsebina(WindowContext& context)
{
    return openMarkerWindow(browseARTIKLIVsebinaList(shell::globals().ManjseNalepke == 1), context,
                            QueryMode::Contains, QString());
}

}  // namespace products
