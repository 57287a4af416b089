#include "codelists/vatrates.h"

#include "codelists/codeuse.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/list.h"
#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;
using platform::Decimal;
using platform::data::Record;

namespace {

const QString kRatePicture = QStringLiteral("@n8`2~ %~");
const QString kSharePicture = QStringLiteral("@n10`4~ %~B");
const QString kAccountPicture = QStringLiteral("@n06B");

// The rate accepted: its share beside it. Also on OK, so a rate put back with Ctrl+'
// is saved with its own share.
bool recomputeShare(FormController& form)
{
    form.setValue(form.fieldIndex(u"SFDDV:PRERACUNANASTOPNJA"), PreracunDDV(form.file().record().decimal(u"STOPNJADDV")));
    return true;
}

// Set while the warning shown as "V redu" took the focus stands for the press that
// may follow it (a click gives the button the focus first): that press is refused
// without telling it twice.
const QString kWarnedOnFocus = QStringLiteral("vatrates.oneRateWarned");

bool bothRates(FormController& form)
{
    const Record& r = form.file().record();
    return !r.decimal(u"STOPNJADDV").isZero() && !r.decimal(u"STOPNJADDVOBR").isZero();
}

void warnBothRates(FormController& form)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral(" Vnesete lahko samo osnovno davčno stopnjo ali pa samo obrnjeno davčno "
                                         "stopnjo !|"),
                          platform::MessageIcon::Exclamation, {QStringLiteral("&OK")}, 1, form.context().window);
    form.setFocus(form.fieldIndex(u"SFDDV:STOPNJADDVOBR"));
}

// A record holds either the basic rate or the reverse-charge rate: told when "V redu"
// receives the focus ...
void oneRateOnOk(FormController& form)
{
    if (!bothRates(form))
        return;
    warnBothRates(form);
    form.context().values[kWarnedOnFocus] = true;
}

// ... and checked again when OK is pressed, however it is reached, before anything is
// written.
bool oneRateOnly(FormController& form)
{
    const bool warned = form.context().values.take(kWarnedOnFocus).toBool();
    if (!bothRates(form))
        return true;
    if (warned)
        form.setFocus(form.fieldIndex(u"SFDDV:STOPNJADDVOBR"));
    else
        warnBothRates(form);
    return false;
}

}  // namespace

Decimal PreracunDDV(const Decimal& rate)
{
    return Decimal::divide(Decimal(100) * rate, Decimal(100) + rate, 4).value_or(Decimal());
}

const ListDeclaration& browseSFDDVList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFDDV");
        d.title = QStringLiteral(" ŠIFRANT DAVČNIH STOPENJ");
        d.file = QStringLiteral("SFDDV");
        d.sortsColumnsByValue = true;
        d.columns = {
            column("Šifra", "SFDDV:SIFRADDV", "@n2B", 5).aligned(Qt::AlignCenter, Qt::AlignCenter)
                .sortedBy("SFDDV:SIFRADDVKLJUC"),
            column("Stopnja DDV", "SFDDV:STOPNJADDV", kRatePicture, 11).aligned(Qt::AlignRight),
            column("Prerač. stopnja", "SFDDV:PRERACUNANASTOPNJA", kSharePicture, 15).aligned(Qt::AlignRight),
            column("Obrnjena stopnja", "SFDDV:STOPNJADDVOBR", kRatePicture, 16).aligned(Qt::AlignRight),
            column("Vplačilni račun", "SFDDV:VPLACILNIRACUN", "@s34", 34),
            column("Konto vhod.", "SFDDV:KONTOVHODNEGADAVKA", kAccountPicture, 11).sortedBy("SFDDV:KONTOVHODNIKLJUC"),
            column("Konto izhod.", "SFDDV:KONTOIZHODNEGADAVKA", kAccountPicture, 12)
                .sortedBy("SFDDV:KONTOIZHODNIKLJUC"),
        };
        d.form = UpdateSFDDV;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFDDVForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFDDV");
        d.file = QStringLiteral("SFDDV");
        d.title = QStringLiteral(" AŽURIRANJE  DAVČNIH STOPENJ");
        d.tab = QStringLiteral(" PODATKI");
        d.fields = {
            entryField("SFDDV:SIFRADDV", "Šifra DDV:", "@n2B")
                .withTip("Šifra DDV  (1 = 19%,  2 = 8%, ...)")
                .asRequired("Šifra DDV", "SFDDV:SifraDDV")
                .withRecall(),
            entryField("SFDDV:STOPNJADDV", "Stopnja DDV:", kRatePicture)
                .withTip("Stopnja DDV (%)")
                .checkedBy(recomputeShare)
                .withRecall(),
            entryField("SFDDV:PRERACUNANASTOPNJA", "Preračunana stopnja:", kSharePicture)
                .withTip("Preracunana stopnja DDV")
                .asReadOnly()
                .withRecall(),
            entryField("SFDDV:STOPNJADDVOBR", "Stopnja DDV:", kRatePicture)
                .withTip("Obrnjena stopnja DDV (%)")
                .withRecall()
                .inGroup(QStringLiteral("Za potrebe obrnjene davčne obveznosti")),
            entryField("SFDDV:VPLACILNIRACUN", "Vplačilni račun:", "@s34").withTip("Vplacilni racun").withRecall(),
            entryField("SFDDV:KONTOVHODNEGADAVKA", "Vhodnega davka:", kAccountPicture)
                .withTip("Konto vhodnega davka")
                .withRecall()
                .inGroup(QStringLiteral(" KONTO ")),
            entryField("SFDDV:KONTOIZHODNEGADAVKA", "Izhodnega davka:", kAccountPicture)
                .withTip("Konto izhodnega davka")
                .withRecall()
                .inGroup(QStringLiteral(" KONTO ")),
        };
        // The share is the rate's: the focus passes it by.
        d.fieldSelected = [](FormController& form, int field) {
            if (field == form.fieldIndex(u"SFDDV:PRERACUNANASTOPNJA"))
                form.setFocus(form.fieldIndex(u"SFDDV:STOPNJADDVOBR"));
        };
        d.okSelected = oneRateOnOk;
        d.beforeWrite = oneRateOnly;
        return d;
    }();
    return form;
}

LookupDeclaration vatRateLookup(QString target)
{
    return LookupDeclaration{.codeField = QStringLiteral("SFDDV:SIFRADDV"),
                             .nameField = QStringLiteral("SFDDV:STOPNJADDV"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFDDV:SIFRADDVKLJUC"),
                             .nameKey = {},  // rates are picked or typed by code, not looked up by a name
                             .picker = BrowseSFDDV};
}

void BrowseSFDDV(WindowContext& context, Request request, Continuation done)
{
    // To select: the list opens on the caller's code (left in the buffer), or on the next
    // code after it; the file stays open for it until it has closed.
    platform::data::FileAccess* rates = context.data().file(u"SFDDV");
    const std::int64_t code = rates ? rates->record().integer(u"SIFRADDV") : 0;
    const bool opened = request == Request::Select && code != 0 &&
                        rates->open(platform::data::Report::Quiet) == platform::data::Status::Ok;
    if (opened) {
        rates->record().clear();
        rates->record().setInteger(u"SIFRADDV", code);
        if (rates->setPosition(u"SFDDV:SIFRADDVKLJUC") == platform::data::Status::Ok &&
            rates->next(platform::data::Report::Quiet) == platform::data::Status::Ok) {
            context.values.insert(kPickerOpensOnCallersRecord, true);
        } else {
            rates->record().clear();
            rates->record().setInteger(u"SIFRADDV", code);
        }
    }
    openList(browseSFDDVList(), context, request, [&context, rates, opened, done = std::move(done)](Response r) {
        context.values.remove(kPickerOpensOnCallersRecord);
        if (opened)
            (void)rates->close(platform::data::Report::Quiet);
        if (done)
            done(r);
    });
}

void UpdateSFDDV(WindowContext& context, Request request, Continuation done)
{
    if (request == Request::Delete) {
        // Products keep their VAT code: deleting a rate that one names would price it at 0 %.
        const std::int64_t code = context.data().file(u"SFDDV")->record().integer(u"SIFRADDV");
        const auto message = [code](const Record& product) {
            return QStringLiteral("Davčne stopnje %1 ni mogoče brisati:|ima jo izdelek %2 %3.")
                .arg(code)
                .arg(product.text(u"EAN").trimmed(), product.text(u"KRATEKNAZIV").trimmed());
        };
        if (refusedWhileNamed(context.data(), u"ARTIKLI", u"DAVEK", code, message, context.window)) {
            answerCancelled(context, done);
            return;
        }
    }
    openForm(updateSFDDVForm(), context, request, std::move(done));
}

QWidget* startBrowseSFDDV(WindowContext& context) { return openListChild(browseSFDDVList(), context); }

}  // namespace codelists
