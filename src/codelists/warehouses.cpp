/*
 * Declares the list and the edit form of the warehouse units and, for other windows, looks a unit
 * up by code or name, reads the day up to which its turnover is closed and puts its type into
 * words. The list names the form's window procedure, so a unit edited from the picker goes through
 * the same form as one edited by a direct call. The closing day is read from the stored unit and
 * feeds the closed-period test.
 */
#include "codelists/warehouses.h"

#include "platform/data/context.h"
#include "platform/ui/listview.h"
#include "shell/recordlookup.h"

namespace codelists {

using namespace platform::ui;

const ListDeclaration& browseSFENOTEList()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for windows that hold on to it.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFENOTE");
        d.title = QStringLiteral(" SKLADIŠČA BLAGA - ENOTE");
        d.file = QStringLiteral("SFENOTE");
        d.sortsColumnsByValue = true;
        d.columns = {
            column("ŠIFRA", "SFENOTE:ENOTA", "@n3", 5).aligned(Qt::AlignCenter, Qt::AlignCenter)
                .sortedBy("SFENOTE:ENOTAKLJUC"),
            column("NAZIV", "SFENOTE:NAZIV", "@s60", 40).sortedBy("SFENOTE:NAZIVKLJUC"),
            column("TIP", "SFENOTE:TIP", "@s1", 3),
        };
        d.defaultSortColumn = 1;
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFENOTE;
        d.keepsPosition = false;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFENOTEForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFENOTE");
        d.file = QStringLiteral("SFENOTE");
        d.title = QStringLiteral(" AŽURIRANJE SKLADIŠČ / ENOT");
        d.tab = QStringLiteral(" &PODATKI ");
        // The letters behind the radio buttons are the ones listWarehouseType compares with. A
        // type added here shows as blank text there until it gets a branch of its own.
        d.fields = {
            entryField("SFENOTE:ENOTA", "Skladišče:", "@n3B")
                .withTip("Šifra skladišča, v katerem so izdelki")
                .asRequired("Skladišče", "SFENOTE:Enota")
                .withRecall(),
            entryField("SFENOTE:NAZIV", "Naziv:", "@s60")
                .withTip("Naziv (ime) skladišca")
                .asRequired("Naziv", "SFENOTE:Naziv")
                .withRecall(),
            radioField("SFENOTE:TIP", " Tip skladišča / enote ",
                       {{"Maloprodajno", "M"}, {"Veleprodajno", "V"}, {"Repro material", "R"},
                        {"Konsignacija", "K"}})
                .withTip("Vrsta skladišca (Veleprodajno, Maloprodajno, Repro material, Konsignacija)")
                .withRecall(),
        };
        return d;
    }();
    return form;
}

void BrowseSFENOTE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFENOTEList(), context, request, std::move(done));
}

void UpdateSFENOTE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFENOTEForm(), context, request, std::move(done));
}

QWidget* startBrowseSFENOTE(WindowContext& context) { return openListChild(browseSFENOTEList(), context); }

LookupDeclaration warehouseLookup(std::uint16_t& code)
{
    LookupDeclaration d{.codeField = QStringLiteral("SFENOTE:ENOTA"),
                        .nameField = QStringLiteral("SFENOTE:NAZIV"),
                        .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
                        .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
                        .picker = BrowseSFENOTE};
    // Both lambdas hold a reference to the caller's variable, not a copy: the lookup reads and
    // writes the window's own code directly.
    d.targetGet = [&code] { return platform::data::Value{std::int64_t{code}}; };
    // The value goes through its text form, and text that is not a number gives code 0.
    d.targetSet = [&code](const platform::data::Value& v) {
        code = static_cast<std::uint16_t>(platform::data::valueText(v).toUInt());
    };
    return d;
}

// Opens the file only when it is closed and then closes it again, so a file the caller already has
// open stays open. The day is taken only after a successful read, because `stored` may be empty
// otherwise.
platform::DayNumber closedToDate(platform::data::FileAccess& units, std::uint16_t unit, platform::data::Status* status)
{
    using platform::data::Report;
    using platform::data::Status;
    Status result = Status::Ok;
    const bool opened = !units.isOpen();
    if (opened)
        result = units.open(Report::Quiet);
    std::vector<platform::data::Value> stored;
    if (result == Status::Ok)
        result = units.readFieldsAt(u"SFENOTE:ENOTAKLJUC", {std::int64_t{unit}}, {u"PROMETZAKLJUCENDODATUMA"}, stored,
                                    Report::Quiet);
    const auto* day = result == Status::Ok ? std::get_if<std::int64_t>(&stored.front()) : nullptr;
    if (opened && units.isOpen())
        (void)units.close(Report::Quiet);  // a read leaves nothing to complete
    if (status)
        *status = result;
    return day ? platform::DayNumber(*day) : platform::kNoDate;
}

// Drops the status, so a missing unit and a failed read both come back as no date. A caller that
// must tell them apart uses the overload with `status`.
platform::DayNumber closedToDate(platform::data::DataContext& data, std::uint16_t unit)
{
    return closedToDate(*data.file(u"SFENOTE"), unit);
}

// With turnover closed up to 31 March, a document of 31 March is in the closed period and one of 1
// April is not.
bool inClosedPeriod(platform::data::DataContext& data, std::uint16_t unit, platform::DayNumber date)
{
    return inClosedPeriod(date, closedToDate(data, unit));
}

QString listWarehouseType(const QString& tip)
{
    if (tip == u"M")
        return QStringLiteral("MALOPRODAJA");
    if (tip == u"V")
        return QStringLiteral("VELEPRODAJA");
    if (tip == u"R")
        return QStringLiteral("REPRO MATERIAL");
    if (tip == u"K")
        return QStringLiteral("KONSIGNACIJA");
    return {};
}

// Differs from listWarehouseType for "M" alone; the other types share their words.
QString warehouseTypeInFull(const QString& tip)
{
    return tip == u"M" ? QStringLiteral("PRODAJA NA DROBNO") : listWarehouseType(tip);
}

}  // namespace codelists
