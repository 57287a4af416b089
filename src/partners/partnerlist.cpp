#include "partners/partnerlist.h"

#include "partners/partnerform.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace partners {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

constexpr std::uint32_t kLastSupplierBound = 999;
constexpr std::uint32_t kLastCustomerBound = 99999;
constexpr std::uint32_t kLowestCustomer = 9999;

// Columns 1 to 8 of a partner with a bad rating: 5 blocked, 4 a non-payer.
CellColours ratingColours(const Record& partner)
{
    switch (partner.integer(u"BONITETA")) {
    case 5:
        return {Qt::black, QColor(253, 165, 157)};
    case 4:
        return {Qt::black, QColor(241, 209, 150)};
    default:
        return {};
    }
}

// The name of the partner's post office (country and post code), empty when there is
// none; the context's SFPTT buffer is left as it was.
Value postOfficeName(DataContext& data, const Record& partner)
{
    platform::data::FileAccess* offices = data.file(u"SFPTT");
    if (!offices || offices->open(Report::Quiet) != Status::Ok)
        return Value(QString());
    const auto saved = offices->saveBuffer();
    offices->record().clear();
    offices->record().set(u"OZNAKADRZAVE", partner.value(u"DRZAVA"));
    offices->record().set(u"POSTNASTEVILKA", partner.value(u"POSTNASTEVILKA"));
    const bool found = offices->fetch(u"SFPTT:STEVILKAKLJUC", Report::Quiet) == Status::Ok;
    const QString name = found ? offices->record().text(u"NAZIVPOSTE") : QString();
    offices->restoreBuffer(saved);
    (void)offices->close(Report::Quiet);
    return Value(name);
}

// The post code as the number it stands for (0, shown blank, when it is not one).
Value postCodeNumber(const Record& partner)
{
    bool ok = false;
    const qlonglong number = partner.text(u"POSTNASTEVILKA").trimmed().toLongLong(&ok);
    return Value(std::int64_t{ok ? number : 0});
}

// The VAT identification: the country mark (two places) and the tax number.
Value vatId(const Record& partner)
{
    const QString mark = partner.text(u"DRZAVAOZNAKA");
    const QString number = partner.text(u"DAVCNASTEVILKA");
    return Value((mark.leftJustified(2) + number).trimmed());
}

ListColumn rated(ListColumn c)
{
    c.colours = &ratingColours;
    return c;
}

// The highest code at or below `bound` (0 when none) in the file's key of codes.
std::uint32_t highestCodeUpTo(platform::data::FileAccess& partners, std::uint32_t bound)
{
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", bound);
    if (partners.setPosition(u"SFPARTN:SIFRAKLJUC") != Status::Ok || partners.previous(Report::Quiet) != Status::Ok)
        return 0;
    return static_cast<std::uint32_t>(partners.record().integer(u"SIFRA"));
}

// The chosen-partner globals after the list closed.
void leaveChosenPartner(WindowContext& context, Request request, Response response)
{
    shell::Globals& g = shell::globals();
    if (request == Request::Select && response != Response::Completed) {
        g.SifraIzbranegaPartnerja = 0;
        g.NazivIzbranegaPartnerja = QString();
        return;
    }
    const Record& partner = context.data().file(u"SFPARTN")->record();
    g.SifraIzbranegaPartnerja = static_cast<std::uint32_t>(partner.integer(u"SIFRA"));
    g.NazivIzbranegaPartnerja = partner.text(u"NAZIV");
}

// Opening: with product subgroups as suppliers the last codes in use.
void workOutLastCodes(DataContext& data)
{
    shell::Globals& g = shell::globals();
    if (g.PodgrupaDobavitelj != 1)
        return;
    const LastPartnerCodes codes = lastPartnerCodes(data);
    g.ZADNJIDOBAVITELJ = codes.supplier;
    g.ZADNJIKUPEC = codes.customer;
}

}  // namespace

LastPartnerCodes lastPartnerCodes(DataContext& data)
{
    LastPartnerCodes codes;
    platform::data::FileAccess* partners = data.file(u"SFPARTN");
    if (!partners || partners->open(Report::Quiet) != Status::Ok)
        return codes;
    const auto saved = partners->saveBuffer();
    const auto position = partners->savePosition();
    codes.supplier = highestCodeUpTo(*partners, kLastSupplierBound);
    codes.customer = std::max(highestCodeUpTo(*partners, kLastCustomerBound), kLowestCustomer);
    partners->restorePosition(position);
    partners->restoreBuffer(saved);
    (void)partners->close(Report::Quiet);
    return codes;
}

const ListDeclaration& browseSFPARTNList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFPARTN");
        d.title = QStringLiteral("  PREGLED POSLOVNIH PARTNERJEV");
        d.file = QStringLiteral("SFPARTN");
        d.columns = {
            rated(column("NAZIV", "SFPARTN:NAZIV", "@s40", 40).sortedBy("SFPARTN:NAZIVKLJUC")),
            rated(column("ŠIFRA", "SFPARTN:SIFRA", "@n_10B", 10).aligned(Qt::AlignRight)
                      .sortedBy("SFPARTN:SIFRAKLJUC")),
            rated(column("NASLOV", "SFPARTN:NASLOV", "@s40", 40)),
            rated(column("PTT", {}, "@n_6B", 6).aligned(Qt::AlignRight).computedBy(&postCodeNumber)),
            rated(column("NAZIV POŠTE", {}, "@s40", 40).relatedBy(&postOfficeName)),
            rated(column("ID za DDV", {}, "@s17", 17).computedBy(&vatId).sortedBy("SFPARTN:DAVCNASTEVKLJUC")),
            rated(column("e-MAIL", "SFPARTN:EMAIL", "@s40", 40)),
            rated(column("Država", "SFPARTN:DRZAVA", "@s5", 5).aligned(Qt::AlignCenter)),
            column("Telefon", "SFPARTN:TELEFON", "@s30", 30),
            column("Naziv-drugi del", "SFPARTN:NAZIV2", "@s40", 40),
        };
        d.defaultSortColumn = 1;
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFPARTN;
        return d;
    }();
    return list;
}

void BrowseSFPARTN(WindowContext& context, Request request, Continuation done)
{
    workOutLastCodes(context.data());
    openList(browseSFPARTNList(), context, request, [&context, request, done = std::move(done)](Response r) {
        leaveChosenPartner(context, request, r);
        if (done)
            done(r);
    });
}

QWidget* startBrowseSFPARTN(WindowContext& context)
{
    workOutLastCodes(context.data());
    return openListChild(browseSFPARTNList(), context);
}

void installPartnerListProcedure() { shell::installEntryProcedure(u"BrowseSFPARTN", &startBrowseSFPARTN); }

}  // namespace partners
