/*
 * Carries a header form from its call to its answer, and runs invoice writes behind checks made in
 * the same transaction. A HeaderFormOpening is taken from the window's values, opens and reads
 * RACUNI, may pass through the password window, and ends by answering the caller's continuation.
 * The protection functions judge the stored header; refusalShowing and refusalWarning wrap a
 * verdict or text as a WriteRefusal, which checkedWrite calls after its transaction has ended.
 */
#include "invoices/invoiceformcommon.h"

#include "codelists/warehouses.h"
#include "invoices/invoicepassword.h"
#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "platform/ui/formcalls.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::data::DataContext;
using platform::data::Record;
using platform::ui::Request;
using platform::ui::Response;

// The call is read before it is removed from the values, so a later opening cannot pick it up
// again. Without one, `invoice` is a default HeaderFormCall and `handed` is false.
std::shared_ptr<const HeaderFormOpening> HeaderFormOpening::take(platform::ui::WindowContext& context, Request request,
                                                                 platform::ui::Continuation done, QStringList forget)
{
    const std::optional<HeaderFormCall> handed = HeaderFormCall::from(context.values);
    HeaderFormCall::forget(context.values);
    context.zahtevaOkna = request;
    context.odzivOkna = Response::None;
    return std::make_shared<const HeaderFormOpening>(HeaderFormOpening{
        context, handed.value_or(HeaderFormCall{}), request, std::move(done), std::move(forget), handed.has_value()});
}

platform::data::FileAccess& HeaderFormOpening::racuni() const
{
    return *context.data().file(u"RACUNI");
}

// A failed open is answered without a close; a failed read closes RACUNI first. After false the
// caller must just return, or the continuation would run twice.
bool HeaderFormOpening::openStored() const
{
    if (racuni().open() != platform::data::Status::Ok) {
        answer(Response::Cancelled);
        return false;
    }
    if (readStoredHeader(racuni(), invoice.invoice))
        return true;
    closeAndAnswer(Response::Cancelled);  // only read
    return false;
}

// The values are cleaned and OdzivOkna is set before `done` runs, so the continuation already sees
// both.
void HeaderFormOpening::answer(Response r) const
{
    for (const QString& name : forget)
        context.values.remove(name);
    context.odzivOkna = r;
    if (done)
        done(r);
}

void HeaderFormOpening::closeAndAnswer(Response r) const
{
    (void)racuni().close(platform::data::Report::Quiet);
    answer(r);
}

// The lambda's share of `opening` keeps the call alive until the password is answered. After a
// right password RACUNI is still open, and `open` takes over the duty to close and answer.
void askCorrectionPassword(const std::shared_ptr<const HeaderFormOpening>& opening, std::function<void()> open)
{
    openVnosGeslaUpdateRacuna(opening->context, opening->invoice.invoice.stevilkaDokumenta,
                              [opening, open = std::move(open)](bool right) {
                                  if (!right)
                                      return opening->closeAndAnswer(Response::Cancelled);
                                  open();
                              });
}

platform::ui::FormDeclaration headerFormDeclaration(QString procedure, QString title)
{
    platform::ui::FormDeclaration d;
    d.procedure = std::move(procedure);
    d.file = QStringLiteral("RACUNI");
    d.title = std::move(title);
    d.okCaption = QStringLiteral("POTRDI");
    d.cancelCaption = QStringLiteral("PREKLIČI");
    return d;
}

bool readStoredHeader(platform::data::FileAccess& racuni, const InvoiceId& id)
{
    racuni.record().clear();
    id.setInto(racuni.record());
    // Quiet, so that the message below is the one the user gets.
    if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", platform::data::Report::Quiet) == platform::data::Status::Ok)
        return true;
    (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {racuni.name(), {}, {}, {}});
    return false;
}

platform::DayNumber closedToOf(DataContext& data, const Record& headerOrLine)
{
    return codelists::closedToDate(data, static_cast<std::uint16_t>(headerOrLine.integer(u"ENOTA")));
}

QString headerDateRefusal(DataContext& data, const Record& header)
{
    return closedDateRefusal(header.day(u"DATUMDOKUMENTA"), closedToOf(data, header));
}

// The closed date is checked first, so an invoice both closed and confirmed is refused in the
// closed words.
Protection serviceInvoiceProtection(DataContext& data, const Record& stored, Request request)
{
    if (request == Request::View || request == Request::Select || request == Request::None)
        return {};
    if (!headerDateRefusal(data, stored).isEmpty())
        return {Protection::Verdict::Refused, QString(),
                QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !"), QStringLiteral("OK")};
    const Protection confirmed = protectionOf(stored, 0, request, 1);
    // An allowing verdict is replaced by an empty Protection, which drops any text that came with
    // it.
    return confirmed.allows() ? Protection{} : confirmed;
}

std::optional<Record> storedHeader(DataContext& data, const InvoiceId& id)
{
    return shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
}

Protection storedServiceProtection(DataContext& data, const InvoiceId& id, Request request)
{
    const auto stored = storedHeader(data, id);
    // Refused without texts: refusalShowing still makes a refusal of it, so checkedWrite does not
    // write.
    if (!stored)
        return {Protection::Verdict::Refused, {}, {}, {}};
    return serviceInvoiceProtection(data, *stored, request);
}

void readInvoiceKind(platform::ui::FormController& form, const Record& header)
{
    Record& kind = form.file(u"SFVRPROM")->record();
    kind.clear();
    kind.setText(u"VRSTAPRODAJE", header.text(u"VRSTAPRODAJE"));
    kind.setText(u"OZNAKADOKUMENTA", header.text(u"OZNAKADOKUMENTA"));
    kind.setInteger(u"VRSTAPROMETA", header.integer(u"VRSTAPROMETA"));
    (void)readOrClear(form, u"SFVRPROM", u"SFVRPROM:PRIMARYKEY");
}

void showWarning(QWidget* parent, const QString& text)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Exclamation,
                          {QStringLiteral("Zapri")}, 1, parent);
}

// An empty function means leave to write. The protection is copied into the refusal, but `parent`
// is a plain pointer and must still exist when the refusal is called.
WriteRefusal refusalShowing(const Protection& protection, QWidget* parent)
{
    if (protection.allows())
        return {};
    return [protection, parent] { protection.show(parent); };
}

WriteRefusal refusalWarning(const QString& text, QWidget* parent)
{
    if (text.isEmpty())
        return {};
    return [text, parent] { showWarning(parent, text); };
}

bool checkedWrite(platform::ui::FormController& form, const std::function<bool()>& write,
                  const std::function<WriteRefusal()>& check)
{
    DataContext& data = form.context().data();
    WriteRefusal refusal;
    // Kept outside the block because `tx` is gone when the message is shown.
    platform::data::FileError commitError;
    {
        // The block ends the transaction before a message opens, so a message left on the screen
        // does not hold it open.
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return write();  // the layer's own write tells why it cannot begin either
        refusal = check();
        if (!refusal) {
            if (!write())
                return false;  // rolled back; the layer told why
            if (tx.commit())
                return true;
            commitError = tx.error();
        } else {
            tx.rollback();
        }
    }
    // Reached after a failed commit or a refusal; the other outcomes have returned above.
    if (commitError)
        platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                        {form.file().name(), commitError.errorText(), {}, {}});
    else
        refusal();
    return false;
}

}  // namespace invoices
