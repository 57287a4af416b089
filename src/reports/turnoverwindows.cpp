#include "reports/turnoverwindows.h"

#include <memory>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "reports/turnoverreports.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace reports {

using namespace platform::report;
using platform::data::Record;
using platform::data::Value;
using platform::ui::ListController;
using platform::ui::ListDeclaration;
using platform::ui::Request;
using platform::ui::WindowContext;

TurnoverOptions turnoverOptionsOf(const QVariantMap& v)
{
    TurnoverOptions o;
    o.unit = static_cast<std::uint16_t>(v.value(turnoverkey::EnotaVnos).toUInt());
    o.firstCode = v.value(turnoverkey::OdEan).toString().trimmed();
    o.lastCode = v.value(turnoverkey::DoEan).toString().trimmed();
    o.from = static_cast<platform::DayNumber>(v.value(turnoverkey::OdDatuma).toLongLong());
    o.to = static_cast<platform::DayNumber>(v.value(turnoverkey::DoDatuma).toLongLong());
    o.attribution = v.value(turnoverkey::Attribution).toInt() == 2 ? Attribution::MadeBy : Attribution::IssuedBy;
    o.invoiced = v.value(turnoverkey::Invoiced).toInt() == 1;
    return o;
}

namespace {

const char* const kPeriodLabel = "turnoverPeriod";
const char* const kCountLabel = "turnoverCount";
const QString kChoicesKey = QStringLiteral("LOC:TurnoverPeriod");

platform::DayNumber firstOfMonth(platform::DayNumber day)
{
    return day - platform::dayOf(day) + 1;
}

std::vector<OptionField> turnoverFields(bool byRepresentative)
{
    using products::CodeEntry;
    using products::CodeList;
    OptionField unit = products::codeListField(
        turnoverkey::EnotaVnos, QStringLiteral("Skladišče:"), QStringLiteral("@n3B"),
        QStringLiteral("Šifra skladišča, v katerem so izdelki"), CodeList::warehouses(), CodeEntry::ByName);
    unit.opening = OptionOpening::Initial;
    unit.initial = qlonglong{shell::globals().OSNOVNAENOTA};
    const platform::DayNumber today = platform::today();
    OptionField from = dateField(turnoverkey::OdDatuma, QStringLiteral("Od datuma :"), QStringLiteral("@D06.B"),
                                 QStringLiteral("Začetni datum"));
    from.initial = qlonglong{firstOfMonth(today)};
    OptionField to = dateField(turnoverkey::DoDatuma, QStringLiteral("Do datuma :"), QStringLiteral("@D06.B"),
                               QStringLiteral("Začetni datum"));
    to.initial = qlonglong{today};
    std::vector<OptionField> fields;
    fields.push_back(std::move(unit));
    fields.push_back(textField(turnoverkey::OdEan, QStringLiteral("Od kode izdelka (EAN):"), 13, {},
                               OptionOpening::FromValues, QStringLiteral("Od kode izdelka (EAN)")));
    fields.push_back(textField(turnoverkey::DoEan, QStringLiteral("Do kode izdelka (EAN):"), 13, {},
                               OptionOpening::FromValues, QStringLiteral("Do kode izdelka (EAN)")));
    fields.push_back(std::move(from));
    fields.push_back(std::move(to));
    if (byRepresentative) {
        OptionField by =
            choiceField(turnoverkey::Attribution, QStringLiteral(" IZBOR"),
                        {{QStringLiteral(" Blago izdal(a)"), 1}, {QStringLiteral(" Dokument izdelal(a)"), 2}}, 1);
        by.opening = OptionOpening::Initial;
        OptionField invoiced = checkField(turnoverkey::Invoiced, QStringLiteral(" Fakturiran promet"), 1);
        invoiced.opening = OptionOpening::Initial;
        fields.push_back(std::move(by));
        fields.push_back(std::move(invoiced));
    }
    return fields;
}

QString periodText(const TurnoverOptions& o)
{
    const platform::Picture date = platform::Picture::parse(u"@D06.B");
    return date.format(static_cast<long long>(o.from)) + QStringLiteral(" -- ") +
           date.format(static_cast<long long>(o.to));
}

platform::ui::ListColumn rowColumn(const char* heading, const char16_t* field, const char* picture, int width,
                                   bool right = false)
{
    platform::ui::ListColumn c =
        platform::ui::column(QString::fromUtf8(heading), QStringLiteral("TEMPBLAG:") + QString::fromUtf16(field),
                             QString::fromUtf8(picture), width);
    if (right) {
        c.alignment = Qt::AlignRight;
        c.headingAlignment = Qt::AlignRight;
    }
    return c;
}

ListDeclaration turnoverList(TurnoverSource source)
{
    const bool byRepresentative = source != TurnoverSource::AllPartners;
    ListDeclaration d;
    d.procedure =
        byRepresentative ? QStringLiteral("BrowseTMPBLAGVsiKomerc") : QStringLiteral("BrowseTMPBLAGVsiPartner");
    d.title =
        byRepresentative ? QStringLiteral(" PROMET PO KOMERCIALISTIH") : QStringLiteral(" PROMET - VSI PARTNERJI");
    d.file = kTurnoverFile;
    d.sortOrders = {{.caption = {}, .key = {}}};
    platform::ui::ListColumn who = rowColumn(byRepresentative ? "Ime in priimek" : "Partner", u"PARTNER", "@s20", 20);
    d.columns = {
        rowColumn("VP", u"VRSTAPROMETA", "@n2", 3),
        std::move(who),
        rowColumn(byRepresentative ? "Faktura" : "Šifra",
                  byRepresentative ? u"ZALOGAKOLICINA" : u"VHODSTEVILKADOKUMENTA", "@n_8", 8, true),
        rowColumn("Št. dok.", u"STEVILKADOKUMENTA", "@n_8", 8, true),
        rowColumn("Datum", u"DATUMDOKUMENTA", "@d05.b", 10),
        rowColumn("Koda (EAN)", u"EAN", "@S13B", 13),
        rowColumn("in kratek naziv izdelka", u"KRATEKNAZIV", "@s20", 20),
        rowColumn("N/I", u"NABAVAIZDAJA", "@s1", 3),
        rowColumn("+/-", u"PROMETNAZALOGO", "@s1", 3),
        rowColumn("Kol. prejema", u"KOLICINAPREJEM", "@n-13`3B", 13, true),
        rowColumn("Kol. izdaje", u"KOLICINAIZDAJE", "@n-13`3B", 13, true),
        rowColumn("Prodajna vrednost", u"PRODAJNAVREDNOST", "@n-15`2B", 15, true),
        rowColumn("Enota", u"ENOTA", "@n_3", 5, true),
    };
    d.buttons.select.clear();
    d.buttons.insert.clear();
    d.buttons.change.clear();
    d.buttons.remove.clear();
    d.buttons.close = byRepresentative ? QStringLiteral("&Zapri") : QStringLiteral("&ZAPRI");
    d.extraButtons = turnoverListButtons(source);
    d.panel = {.make = [](ListController& l) -> QWidget* {
                   auto* w = new QWidget;
                   auto* row = new QHBoxLayout(w);
                   row->setContentsMargins(0, 0, 0, 0);
                   auto* period = new QLabel(w);
                   period->setObjectName(QString::fromLatin1(kPeriodLabel));
                   auto* count = new QLabel(w);
                   count->setObjectName(QString::fromLatin1(kCountLabel));
                   row->addWidget(new QLabel(QStringLiteral("Izbrano obdobje:"), w));
                   row->addWidget(period, 1);
                   row->addWidget(new QLabel(QStringLiteral("Število zapisov:"), w));
                   row->addWidget(count);
                   (void)l;
                   return w;
               },
               .refresh =
                   [](QWidget* w, ListController& l) {
                       w->findChild<QLabel*>(QString::fromLatin1(kPeriodLabel))
                           ->setText(l.context().values.value(kChoicesKey).toString());
                       const std::int64_t n = l.context().data().file(kTurnoverFile)->records().value_or(0);
                       w->findChild<QLabel*>(QString::fromLatin1(kCountLabel))
                           ->setText(platform::Picture::parse(u"@n_12").format(static_cast<long long>(n)).trimmed());
                   }};
    d.keepsPosition = true;
    return d;
}

// An option window as the content of its MDI child: it closes the child when it ends.
class TurnoverHost : public QWidget {
public:
    TurnoverHost(WindowContext& context, OptionWindowDeclaration declaration) : QWidget(nullptr)
    {
        if (!context.window)
            context.window = this;
        setWindowTitle(declaration.title);
        auto* layout = new QVBoxLayout(this);
        auto* options = new OptionWindow(context, std::move(declaration), this);
        options->setWindowFlags(Qt::Widget);
        layout->addWidget(options, 0, Qt::AlignTop | Qt::AlignLeft);
        QObject::connect(options, &QDialog::finished, this, [this] {
            QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
            QTimer::singleShot(0, w, [w] { w->close(); });
        });
    }
};

OptionWindowDeclaration turnoverWindow(bool byRepresentative)
{
    return {
        .procedure = byRepresentative ? kOknoPrometPoKomercialistih : kOknoPrometVsiPartnerji,
        .title = byRepresentative ? QStringLiteral(" PREGLEDI IN IZPISI PROMETA - PO KOMERCIALISTIH")
                                  : QStringLiteral(" PREGLEDI IN IZPISI PROMETA - VSI PARTNER"),
        .fields = turnoverFields(byRepresentative),
        .startCaption = QStringLiteral("Priprava na izpis  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .run = OptionRun::KeepsOpen,
        .keepsPlace = false,
        .instead =
            [byRepresentative](WindowContext& context) {
                const bool invoiced = turnoverOptionsOf(context.values).invoiced;
                prepareAndShowTurnover(context, !byRepresentative ? TurnoverSource::AllPartners
                                                : invoiced        ? TurnoverSource::RepresentativeInvoices
                                                                  : TurnoverSource::RepresentativeDocuments);
            },
    };
}

}  // namespace

OptionWindowDeclaration oknoPrometPoKomercialistihOptions()
{
    return turnoverWindow(true);
}
OptionWindowDeclaration oknoPrometVsiPartnerjiOptions()
{
    return turnoverWindow(false);
}

const ListDeclaration& browseTurnoverList(TurnoverSource source)
{
    static const ListDeclaration byRepresentative = turnoverList(TurnoverSource::RepresentativeDocuments);
    static const ListDeclaration allPartners = turnoverList(TurnoverSource::AllPartners);
    return source == TurnoverSource::AllPartners ? allPartners : byRepresentative;
}

void prepareAndShowTurnover(WindowContext& context, TurnoverSource source)
{
    const TurnoverOptions options = turnoverOptionsOf(context.values);  // the choices of this press
    auto result = std::make_shared<TurnoverPassResult>();
    const QString procedure = source == TurnoverSource::AllPartners ? QStringLiteral("ProcesVsiPartnerjiPriprava")
                              : source == TurnoverSource::RepresentativeInvoices
                                  ? QStringLiteral("ProcesVsiKomercialistiFakturePriprava")
                                  : QStringLiteral("ProcesVsiKomercialistiPriprava");
    auto* pass = new PassController(
        context.data(), procedure, ProgressTexts::process(turnoverUserText(source)),
        [source, options, result](PassControl& control) {
            return prepareTurnover(control, source, options, result.get());
        },
        context.values, context.window);
    QPointer<QWidget> window(context.window);
    QObject::connect(pass, &PassController::finished, pass, [pass, result, window, source, options, &context] {
        pass->deleteLater();
        if (!window)
            return;
        if (!result->missingNotes.isEmpty())
            platform::showMessage(kMissingNoteTitle, missingNotesText(result->missingNotes),
                                  platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, window);
        if (pass->outcome() != PassOutcome::Completed)
            return;  // no list; a failure was shown by the file layer
        context.values[kChoicesKey] = periodText(options);
        keepTurnoverOptions(context.values, options);
        platform::ui::openList(browseTurnoverList(source), context, Request::None, {});
    });
    ProgressDialog::open(*pass, context.window, context.settings);
    pass->start();
}

void installTurnoverWindows()
{
    shell::installEntryProcedure(kOknoPrometPoKomercialistih, [](WindowContext& context) -> QWidget* {
        return new TurnoverHost(context, oknoPrometPoKomercialistihOptions());
    });
    shell::installEntryProcedure(kOknoPrometVsiPartnerji, [](WindowContext& context) -> QWidget* {
        return new TurnoverHost(context, oknoPrometVsiPartnerjiOptions());
    });
}

}  // namespace reports
