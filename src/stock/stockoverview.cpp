/*
 * Lets the user choose a warehouse and then lists the ZALOGA records, with the highlighted row's
 * warehouse shown above them. The chosen code travels under overviewkey::Enota: the choice window
 * hands it to shell::startWindow, and the list window reads it from its context values. It does
 * not narrow the rows; it is only passed on to the print windows, while the fields above the list
 * follow the highlighted row. installStockOverview registers the choice window, from which the
 * list is started.
 */
#include "stock/stockoverview.h"

#include <QLabel>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/reportnames.h"
#include "stock/fifocardwindow.h"
#include "stock/valuewithoutquantity.h"

namespace stock {

using namespace shell::reportnames;

// --- the choice ----------------------------------------------------------------------------

OptionWindowDeclaration izborEnotePreglZalogOptions(WindowContext& context)
{
    // Read whenever the options are built, so a changed setting counts from the next opening of
    // the window.
    const std::uint16_t main = shell::globals().OSNOVNAENOTA;
    const OptionField warehouse = warehouseField(overviewkey::Enota, int(main == 0 ? 1 : main));
    // `instead` takes the place of a report run. It reads the warehouse from the caller's values
    // when it is called, not when this declaration is built, so the list gets the user's choice
    // and not the preset. The empty startKey leaves the start button without a shortcut.
    return {
        .procedure = kIzborEnotePreglZalog,
        .title = QStringLiteral("  IZBOR SKLADIŠČA "),
        .fields = {warehouse},
        .startCaption = QStringLiteral("V redu"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = platform::report::OptionRun::AfterClosing,
        .instead =
            [](WindowContext& caller) {
                (void)shell::startWindow(kBrowsePregledZalog,
                                         {{overviewkey::Enota, caller.values.value(overviewkey::Enota)}},
                                         platform::ui::listWindowFactory<BrowsePregledZalogWindow>());
            },
    };
}

// The key given to the base must be the one the options declare their warehouse field with; both
// use overviewkey::Enota.
IzborEnotePreglZalogWindow::IzborEnotePreglZalogWindow(WindowContext& context, QWidget* parent)
    : WarehouseChoiceWindow(context, izborEnotePreglZalogOptions(context), overviewkey::Enota, Unknown::KeepsType,
                            parent)
{
}

// --- the list --------------------------------------------------------------------------------

platform::ui::ListDeclaration browsePregledZalogList(DataContext&, std::uint16_t warehouse)
{
    using platform::ui::column;
    using platform::ui::ListExtraButton;
    // The warehouse is not part of this call, so the rows are not limited to it; only the button
    // actions below use it.
    platform::ui::ListDeclaration d = shownRowsList(
        kBrowsePregledZalog, QStringLiteral(" PREGLED ZALOGE IZDELKOV"), QStringLiteral("ZALOGA"),
        {{}, QStringLiteral("ZALOGA:SIFRAKLJUC"), platform::ui::LocatorKind::Incremental, {}}, QStringLiteral("ZAPRI"));
    const auto right = Qt::AlignRight;
    // Three ways of sorting are in use: by a key of ZALOGA, by a field of a related file, and by
    // the column's value. The short name is a field of ARTIKLI, so its sort names that file, the
    // key to reach it and ZALOGA:EAN as the value to look up.
    d.columns = {
        column(QStringLiteral("Koda izdelka (EAN)"), QStringLiteral("ZALOGA:EAN"), QStringLiteral("@S13B"), 13)
            .aligned(right, Qt::AlignCenter)
            .sortedBy(QStringLiteral("ZALOGA:SIFRAKLJUC")),
        productColumn(QStringLiteral("Kratek naziv"), QStringLiteral("@s20"), 20, u"KRATEKNAZIV")
            .aligned(Qt::AlignLeft, Qt::AlignCenter)
            .sortedByRelated({QStringLiteral("ARTIKLI"),
                              QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                              {QStringLiteral("ZALOGA:EAN")},
                              QStringLiteral("ARTIKLI:KRATEKNAZIV")}),
        column(QStringLiteral("Kataloška oznaka"), QStringLiteral("ZALOGA:KATALOG"), QStringLiteral("@s30"), 18)
            .aligned(Qt::AlignLeft, Qt::AlignCenter)
            .sortedBy(QStringLiteral("ZALOGA:KATALOGENOTA")),
        column(QStringLiteral("Zaloga"), QStringLiteral("ZALOGA:ZALOGA"), QStringLiteral("@n-13`3B"), 12)
            .aligned(right, Qt::AlignCenter)
            .sortedByValue(),
        column(QStringLiteral("Rezervirano"), QStringLiteral("ZALOGA:ZALOGAREZ"), QStringLiteral("@n-13`3B"), 12)
            .aligned(right, Qt::AlignCenter)
            .sortedByValue(),
        column(QStringLiteral("Naročeno"), QStringLiteral("ZALOGA:ZALOGANAROC"), QStringLiteral("@n-13`3B"), 12)
            .aligned(right, Qt::AlignCenter)
            .sortedByValue(),
        column(QStringLiteral("Zadnja nab. cena"), QStringLiteral("ZALOGA:ZADNJANABCENA"), QStringLiteral("@n-14`2B"),
               14)
            .aligned(right, Qt::AlignCenter)
            .sortedByValue(),
        column(QStringLiteral("Vrednost zaloge"), QStringLiteral("ZALOGA:VREDNOSTZALOGE"), QStringLiteral("@n-17`2B"),
               16)
            .aligned(right, Qt::AlignCenter)
            .sortedByValue(),
    };
    d.keepsPosition = true;
    // Each print window a window of its own, handed this list's warehouse.
    ListExtraButton print;
    print.caption = QStringLiteral("   IZPIS   [F5]");
    print.key = Qt::Key_F5;
    // Asked anew at each call, so the button can become available once the print window's
    // procedure has been installed.
    print.enabled = [](const platform::ui::ListController&) { return shell::installedProcedure(kOknoIzpisZaloge); };
    // The warehouse is captured by value, because the parameter no longer exists when the button
    // is pressed. The factory is looked up again and tested here, so the action does not depend on
    // the button's state.
    print.action = [warehouse](platform::ui::ListController&) {
        if (const shell::ProcedureFactory* factory = shell::installedProcedure(kOknoIzpisZaloge))
            (void)shell::startWindow(kOknoIzpisZaloge, {{overviewkey::Enota, int(warehouse)}}, *factory);
    };
    ListExtraButton value;
    value.caption = QStringLiteral("Izpis izdelkov z zalogo 0 in vrednostjo zaloge <> 0");
    value.tip = QStringLiteral("Izpis izdelkov, ki nimajo količinske\nzaloge, imajo pa vrednostno");
    value.enabled = [](const platform::ui::ListController&) {
        return shell::windowProcedure(kOknoIzpisZalogeVrednosti) != nullptr;
    };
    // The code goes under valuekey::Enota, the print window's key, not the overview's. The window
    // class is named directly, so the procedure looked up for `enabled` is not needed here.
    value.action = [warehouse](platform::ui::ListController&) {
        (void)shell::startWindow(kOknoIzpisZalogeVrednosti, {{valuekey::Enota, int(warehouse)}},
                                 [](WindowContext& context) -> QWidget* {
                                     return platform::report::hostOptionWindow<OknoIzpisZalogeVrednostiWindow>(
                                         context, &OptionHost::runInstead);
                                 });
    };
    d.extraButtons = {print, value};
    return d;
}

namespace {

// The overview's list with the declaration it runs on: one object, so that the window
// keeps both until its views are gone and the list closes (keeping its layout by the
// declaration's names) before its declaration goes.
struct OverviewList {
    // The list must be given the member `declaration`; the parameter `d` has been moved from by
    // then and also ends with the constructor.
    OverviewList(WindowContext& context, platform::ui::ListDeclaration d)
        : declaration(std::move(d)), list(context, declaration, context.settings)
    {
    }
    // Has to stay above `list`: members are built in the order they are declared and destroyed in
    // reverse, so swapping the two would hand the list a declaration that does not exist yet.
    platform::ui::ListDeclaration declaration;
    platform::ui::ListController list;
};

}  // namespace

BrowsePregledZalogWindow::BrowsePregledZalogWindow(WindowContext& context, QWidget* parent)
    : platform::ui::ListWindow(context, parent), data_(context.data())
{
    // A missing value turns into 0. The rows are the same in that case, but the print windows
    // would be handed 0.
    const auto warehouse = std::uint16_t(context.values.value(overviewkey::Enota).toUInt());
    auto overview = std::make_unique<OverviewList>(context, browsePregledZalogList(context.data(), warehouse));
    // adopt takes over the ownership and list_ only points into the adopted object. It has to be
    // set before build, whose callbacks dereference it.
    list_ = &adopt(std::move(overview))->list;
    const platform::ui::ListView* view = build({
        .title = list_->declaration().title,
        .open = [this] { return list_->open(); },
        .list = [this]() -> platform::ui::ListController& { return *list_; },
        .strip =
            [] {
                return std::vector<platform::ui::DisplayRowItem>{
                    {.prompt = QStringLiteral("Skladišče:"),
                     .characters = 3,
                     .field = {.name = kShownWarehouse,
                               .tip = QStringLiteral("Skladišce, v katerem je izdelek"),
                               .align = platform::ui::DisplayAlign::Right}},
                    {.characters = 40,
                     .field = {.name = kShownWarehouseName, .tip = QStringLiteral("Naziv (ime) skladišca")}}};
            },
    });
    // Without a view the handler is not hooked up and the two fields are not filled.
    if (!view)
        return;
    // After the view's own refresh: the highlighted row's warehouse above the list.
    list_->changed = [this, shown = list_->changed] {
        // The handler found in place is kept in the capture and called first; dropping it would
        // cut off whoever had set it. It may be empty, hence the test.
        if (shown)
            shown();
        showWarehouse();
    };
    // Fills the fields for the row highlighted at opening, as the handler above was set only after
    // build.
    showWarehouse();
}

// Compares the highlighted row's warehouse with shownCode_ and rewrites both fields only when it
// differs or no row is highlighted.
void BrowsePregledZalogWindow::showWarehouse()
{
    const int row = list_->highlighted();
    const std::int64_t code = row >= 0 ? list_->rowRecord(row).integer(u"ENOTA") : 0;
    // Saves reading the warehouse record on each move. Going through rows of warehouses 3, 3 and
    // 5, it is read for the first 3 and for the 5.
    if (row >= 0 && code == shownCode_)
        return;
    // With no row the remembered code is dropped along with the texts. If it stayed at 3, a later
    // row of warehouse 3 would return above and leave the fields empty.
    shownCode_ = row >= 0 ? code : -1;
    static const platform::Picture picture = platform::Picture::parse(u"@n3B");
    // Empty when there is no row or no such warehouse; in the second case the code is still shown
    // and only the name stays blank.
    const auto w = row >= 0 ? warehouseRecord(data_, code) : std::nullopt;
    if (QLabel* f = field(kShownWarehouse))
        f->setText(row >= 0 ? picture.format(qlonglong{code}).trimmed() : QString());
    if (QLabel* f = field(kShownWarehouseName))
        f->setText(w ? platform::clipped(w->text(u"NAZIV")) : QString());
}

QWidget* startIzborEnotePreglZalog(WindowContext& context)
{
    return platform::report::hostOptionWindow<IzborEnotePreglZalogWindow>(context, &OptionHost::runInstead);
}

void installStockOverview()
{
    // Only the choice window is registered here; the list window gets its factory directly in the
    // startWindow call of the choice.
    shell::installEntryProcedure(kIzborEnotePreglZalog, &startIzborEnotePreglZalog);
}

}  // namespace stock
