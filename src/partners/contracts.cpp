/*
 * Keeps the contract record of one partner through a list narrowed to that partner, a form with a
 * goods half and a services half, and a reader of two short texts for other windows. Both halves
 * share their helpers, which take a VatHalf to know which code and which rate field they serve.
 * The rates are form variables outside SFPARPOG, so they are worked out from the SFDDV codes when
 * the form opens and again when a code is accepted. Inserts pass through writeContract, which
 * makes its checks in the same transaction as the write.
 */
#include "partners/contracts.h"


#include "codelists/vatrates.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"

namespace partners {

using namespace platform::ui;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kWarning = QStringLiteral(" OPOZORILO");

// The agreed VAT code of one half and the rate shown beside it.
struct VatHalf {
    // Both are field uses with their prefix: vatCode reads the first from the record, showRate
    // looks up the second among the form's fields.
    const char16_t* code;
    const char16_t* rate;
};
// ZNESEK4 and ZNESEK5 hold VAT codes here, not amounts; they are read as decimals and turned into
// integers before the lookup in SFDDV.
constexpr VatHalf kGoods{u"SFPARPOG:ZNESEK4", u"LOC:STOPNJADDVARTIKEL"};
constexpr VatHalf kServices{u"SFPARPOG:ZNESEK5", u"LOC:STOPNJADDVSTORITEV"};

// The rate of a VAT code read into the SFDDV buffer; nothing when there is no such code.
std::optional<Decimal> rateOf(FormController& form, std::int64_t code)
{
    FileAccess& rates = *form.file(u"SFDDV");
    rates.record().clear();
    rates.record().setInteger(u"SIFRADDV", code);
    // The read is quiet, and a failed read counts the same as a missing code: the buffer is
    // cleared and the caller decides what that means.
    if (rates.fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet) != Status::Ok) {
        rates.record().clear();
        return std::nullopt;
    }
    return rates.record().decimal(u"STOPNJADDV");
}

std::int64_t vatCode(FormController& form, const VatHalf& half)
{
    return form.file().record().decimal(QStringView(half.code)).toInt64();
}

void showRate(FormController& form, const VatHalf& half, const Decimal& rate)
{
    form.setValue(form.fieldIndex(QStringView(half.rate)), rate);
}

// Code 0 stands for no agreed VAT and is accepted with a zero rate. A code found in SFDDV is
// accepted with its rate. For an unknown code the picker is opened and the check answers false at
// once; the picker's answer then arrives later, in the continuation.
bool vatCodeAccepted(FormController& form, const VatHalf& half)
{
    const std::int64_t code = vatCode(form, half);
    if (code == 0) {
        showRate(form, half, Decimal());
        return true;
    }
    if (const auto rate = rateOf(form, code)) {
        showRate(form, half, *rate);
        return true;
    }
    FileAccess& rates = *form.file(u"SFDDV");
    // rateOf has just cleared the buffer, so the typed code is put back for the picker to find
    // there.
    rates.record().setInteger(u"SIFRADDV", code);
    // The form may be closed before the picker answers, so the continuation holds it weakly and
    // tests it first. The half is copied into the continuation, because the reference passed in
    // need not live that long.
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    codelists::BrowseSFDDV(form.context(), Request::Select, [alive, half](Response response) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        const int codeField = f->fieldIndex(QStringView(half.code));
        if (response == Response::Completed) {
            const auto& picked = f->file(u"SFDDV")->record();
            f->setValue(codeField, picked.integer(u"SIFRADDV"));
            showRate(*f, half, picked.decimal(u"STOPNJADDV"));
        } else {
            // Without a pick the typed code stays in the field and the focus returns to it, so the
            // user can correct it.
            f->setFocus(codeField);
        }
        f->redisplay();
    });
    return false;  // the code stays as typed until the picker answers
}

void showPartnerAndRates(FormController& form)
{
    FileAccess& partner = *form.file(u"SFPARTN");
    partner.record().clear();
    partner.record().setInteger(u"SIFRA", form.file().record().integer(u"SIFRA"));
    // The form shows the partner's name straight from this buffer. Clearing it after a failed read
    // keeps the name of another partner from appearing beside this code.
    if (partner.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) != Status::Ok)
        partner.record().clear();
    for (const VatHalf& half : {kGoods, kServices}) {
        const std::int64_t code = vatCode(form, half);
        // On opening, an unknown code shows a zero rate and no picker appears; the picker belongs
        // to the check made when the field is accepted.
        showRate(form, half, code == 0 ? Decimal() : rateOf(form, code).value_or(Decimal()));
    }
}

// A new contract: its partner must exist and have none yet, checked in the insert's
// transaction so that two windows cannot both add one.
bool writeContract(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    // Changes and other writes go straight through; the two questions below concern a new
    // contract.
    if (what != FormWrite::Insert)
        return write();
    platform::data::DataContext::Transaction tx(form.context().data());
    if (!tx.ok())
        return write();  // the layer reports why it cannot write
    FileAccess& contracts = form.file();
    // The buffer holds what the user entered. The search for an existing contract overwrites it,
    // so it is saved first and restored before the write; without that, the write would store the
    // search's record.
    const auto saved = contracts.saveBuffer();
    const std::int64_t partnerCode = contracts.record().integer(u"SIFRA");
    contracts.record().clear();
    contracts.record().setInteger(u"SIFRA", partnerCode);
    const Status existing = contracts.fetchFirstWith(u"SIFRA", Report::Quiet);
    contracts.restoreBuffer(saved);
    FileAccess& partner = *form.file(u"SFPARTN");
    partner.record().clear();
    partner.record().setInteger(u"SIFRA", partnerCode);
    // Partner code 0 is refused without a read, since it names no partner.
    const Status known = partnerCode == 0 ? Status::NotFound : partner.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet);
    QString refusal;
    // An existing contract is reported ahead of a missing partner when both hold.
    if (existing == Status::Ok)
        refusal = QStringLiteral("Partner %1 že ima pogodbo - spremenite obstoječo !").arg(partnerCode);
    else if (known != Status::Ok)
        refusal = QStringLiteral("Partnerja %1 ni več med poslovnimi partnerji - pogodbe ni mogoče dodati !")
                      .arg(partnerCode);
    if (!refusal.isEmpty()) {
        platform::showMessage(kWarning, refusal, platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1,
                              form.context().window);
        return false;
    }
    // The commit follows a successful write and nothing else; a refusal above returns before
    // anything has been written.
    return write() && tx.commit();
}

FormField withCalendar(FormField field)
{
    return std::move(field).withCalendar(QStringLiteral("..."));
}

// The declaration outlives the list's window: the window owns it.
class ListHolder : public QObject {
public:
    explicit ListHolder(ListDeclaration d) : declaration(std::move(d)) {}
    ListDeclaration declaration;
};

}  // namespace

// Returned by value, not kept as one static declaration like the form's, because the range below
// is bound to the partner of this one window.
ListDeclaration browseSFPARPOGList(std::uint32_t partner)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("BrowseSFPARPOG");
    d.title = QStringLiteral(" POGODBE  BLAGO - STORITEV");
    d.file = QStringLiteral("SFPARPOG");
    d.sortOrders = {{.key = QStringLiteral("SFPARPOG:SIFRAKLJUC"),
                     .locator = LocatorKind::Step,
                     .range = {[partner] { return platform::data::Value{std::int64_t{partner}}; }}}};
    d.sortsColumnsByValue = true;
    d.columns = {
        column("ŠTEVILKA", "SFPARPOG:SIFRA", "@n_8B", 8).aligned(Qt::AlignRight).sortedBy("SFPARPOG:SIFRAKLJUC"),
        column("POG-BLAG", "SFPARPOG:IMAPOGBLAGO", "@s1", 8).aligned(Qt::AlignCenter),
        column("DATUM", "SFPARPOG:DATUMPOGBLAGO", "@d6.B", 10),
        column("POG -STOR", "SFPARPOG:IMAPOGSTORITEV", "@s1", 9).aligned(Qt::AlignCenter),
        column("DATUM", "SFPARPOG:DATUMPOGSTORITEV", "@d6.B", 10),
    };
    // The range admits one partner's records, so an empty list means that this partner has no
    // contract yet.
    d.buttons.insertAllowed = [](const ListController& list) { return list.isEmpty(); };
    d.form = UpdateSFPARPOG;
    return d;
}

const FormDeclaration& updateSFPARPOGForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPARPOG");
        d.file = QStringLiteral("SFPARPOG");
        d.otherFiles = {QStringLiteral("SFDDV"), QStringLiteral("SFPARTN")};
        d.title = QStringLiteral(" AŽURIRANJE POGODBA BLAGO - STORITEV");
        d.tab = QStringLiteral(" PODATKI");
        const QString discount = QStringLiteral("@n8`2~ %~B");
        d.fields = {
            entryField("SFPARPOG:SIFRA", "Partner:", "@n_10B").withTip("Šifra poslovnega partnerja").asReadOnly()
                .skippedByTab().withRecall(),
            entryField("SFPARTN:NAZIV", {}, "@s40").withTip("Prvi del 40 mestnega naziva partnerja").asReadOnly()
                .skippedByTab(),
            entryField("SFPARPOG:POGODBABLAGO", "Pogodba:", "@s20").withTip("Pogodba za blago").withRecall(),
            platform::ui::checkField("SFPARPOG:IMAPOGBLAGO", " Ima pogodbo", "D", "N").withTip("Ima pogodbo za blago").withRecall(),
            withCalendar(entryField("SFPARPOG:DATUMPOGBLAGO", "Datum pogodbe:", "@d6.B").withTip("Datum pogodbe za blago")
                .withRecall()),
            withCalendar(entryField("SFPARPOG:DATUMPREKINBLAGO", "Datum prekinitve:", "@d6.B")
                .withTip("Datum prekinitve pogodbe za blago").withRecall()),
            entryField("SFPARPOG:DNIVALUTEBLAGO", "Valuta plačila (dni):", "@n3B")
                .withTip("Plačilni rok za partnerja v dnevih za blago").withRecall(),
            entryField("SFPARPOG:POPUSTBLAGO", "Popust:", discount).withTip("Popust za blago").withRecall(),
            entryField("SFPARPOG:ZNESEK4", "Stopnja in % dogovorjenega DDV:", "@n3B").withRecall()
                .checkedBy([](FormController& form) { return vatCodeAccepted(form, kGoods); }),
            entryField("LOC:STOPNJADDVARTIKEL", {}, discount).withTip("Stopnja DDV (%)").asReadOnly().skippedByTab(),
            entryField("SFPARPOG:POGODBASTORITEV", "Pogodba:", "@s20").withTip("Pogodba za storitve").withRecall(),
            platform::ui::checkField("SFPARPOG:IMAPOGSTORITEV", " Ima pogodbo", "D", "N").withTip("Ima pogodbo za storitev")
                .withRecall(),
            withCalendar(entryField("SFPARPOG:DATUMPOGSTORITEV", "Datum pogodbe:", "@d6.B").withTip("Datum pogodbe za storitve")
                .withRecall()),
            withCalendar(entryField("SFPARPOG:DATUMPREKINSTORITEV", "Datum prkinitve:", "@d6.B")
                .withTip("Datum prekinitve pogodbe za storitve").withRecall()),
            entryField("SFPARPOG:DNIVALUTESTORITEV", "Valuta plačila (dni):", "@n3B")
                .withTip("Plačilni rok za partnerja v dnevih za storitev").withRecall(),
            entryField("SFPARPOG:POPUSTSTORITEV", "Popust:", discount).withTip("Popust za storitve").withRecall(),
            entryField("SFPARPOG:ZNESEK5", "Stopnja in % dogovorjenega DDV:", "@n3B").withRecall()
                .checkedBy([](FormController& form) { return vatCodeAccepted(form, kServices); }),
            entryField("LOC:STOPNJADDVSTORITEV", {}, discount).withTip("Stopnja DDV (%)").asReadOnly().skippedByTab(),
        };
        // The goods half and the services half, each in a frame of its own.
        QString half;
        // The frame name carries forward from field to field, so the order of the fields matters.
        // The partner's code and name come before POGODBABLAGO and stay without a frame;
        // DNIVALUTEBLAGO follows it and gets " BLAGO "; from POGODBASTORITEV on, the name is "
        // STORITVE ". A field moved across one of these two lands in the other frame.
        for (FormField& f : d.fields) {
            if (f.use == u"SFPARPOG:POGODBABLAGO")
                half = QStringLiteral(" BLAGO ");
            else if (f.use == u"SFPARPOG:POGODBASTORITEV")
                half = QStringLiteral(" STORITVE ");
            f.group = half;
        }
        d.opening = showPartnerAndRates;
        d.writing = writeContract;
        return d;
    }();
    return form;
}

QWidget* startBrowseSFPARPOG(WindowContext& context)
{
    const auto partner = static_cast<std::uint32_t>(context.values.value(kContractPartnerKey).toULongLong());
    // The window is opened on the declaration inside the holder, so the holder must exist first.
    // It has no parent yet, which is why the failure branch deletes it by hand.
    auto* holder = new ListHolder(browseSFPARPOGList(partner));
    QWidget* window = openListChild(holder->declaration, context);
    if (!window) {
        delete holder;
        return nullptr;
    }
    // From here on Qt deletes the holder together with the window.
    holder->setParent(window);
    return window;
}

void UpdateSFPARPOG(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPARPOGForm(), context, request, std::move(done));
}

// Reads through the context's own SFPARPOG buffer and leaves it changed: it holds the partner's
// contract, or is cleared when there is none. A caller with an unsaved contract in that buffer
// would lose it.
ContractTexts contractTexts(platform::data::DataContext& context, std::uint32_t partner)
{
    ContractTexts texts;
    FileAccess& contracts = *context.file(u"SFPARPOG");
    // When the file cannot be opened both texts stay empty, and the early return skips the close
    // that would have no open to match.
    if (contracts.open(Report::Quiet) != Status::Ok)
        return texts;
    contracts.record().clear();
    contracts.record().setInteger(u"SIFRA", partner);
    // Partner 0 is not looked up and gives two empty texts, the same answer as a partner without a
    // contract.
    if (partner != 0 && contracts.fetch(u"SFPARPOG:SIFRAKLJUC", Report::Quiet) == Status::Ok) {
        if (contracts.record().text(u"IMAPOGBLAGO").trimmed() == u"D")
            texts.goods = QStringLiteral("Ima pogodbo za blago");
        if (contracts.record().text(u"IMAPOGSTORITEV").trimmed() == u"D")
            texts.services = QStringLiteral("Ima pogodbo za storitev");
    } else {
        contracts.record().clear();
    }
    (void)contracts.close(Report::Quiet);  // read only
    return texts;
}

}  // namespace partners
