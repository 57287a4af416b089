/*
 * Turns the press of a document button into the values its window starts with. A static table
 * holds one row per button; documentButton finds the row by its equate and documentContextOf runs
 * it. A press clears e-invoice work if the row asks for it, takes sales type, mark and kind from
 * KAL.INI or the row, then reads two records for the stock sign and the warehouse. The results are
 * built in local objects, and the globals are only read. The invoice hooks sit in one process-wide
 * slot, but a press uses the hooks handed to it.
 */
#include "shell/documentbuttons.h"

#include <algorithm>

#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace shell {

using platform::MessageIcon;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Report;
using platform::data::Status;

namespace {

// The function-local static is built on the first call, so installing hooks does not depend on the
// order in which statics of other sources are initialised.
InvoiceHooks& hooks()
{
    static InvoiceHooks installed;
    return installed;
}

}  // namespace

void installInvoiceHooks(InvoiceHooks installed)
{
    // Replaces both hooks in place: a reference obtained earlier from installedInvoiceHooks sees
    // the new ones.
    hooks() = std::move(installed);
}

const InvoiceHooks& installedInvoiceHooks()
{
    return hooks();
}

namespace frame {
namespace {

const QString kSalesSection = QStringLiteral("PRODAJAVP");

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// " ... ||" + "35 - Record Not Found": a failed read as the frame reports it.
QString withError(const QString& text, const FileError& error)
{
    return text + QString::number(error.code) + QStringLiteral(" - ") + error.text;
}

// Reads the record of `key` that the buffer's key fields name, opening the file first.
Status readByKey(FileAccess& file, QStringView key)
{
    // A file opened here stays open for later presses, as neither this function nor its callers
    // close it. The callers only test for Ok and take the details from lastError().
    if (!file.isOpen() && file.open(Report::Quiet) != Status::Ok)
        return Status::Fatal;
    return file.fetch(key, Report::Quiet);
}

// Steps 3 to 6 of a press: the kind's stock sign and the main warehouse into `context`.
bool readDocumentContext(const DocumentButton& button, const DocumentButtonPress& press, const QString& salesType,
                         DocumentContext& context)
{
    const auto warn = [&press](const QString& text) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), text, MessageIcon::Information, {QStringLiteral("Zapri")},
                              1, press.parent);
    };
    const bool proforma = button.has(ButtonExtra::ProformaWording);

    FileAccess& kinds = *press.frameFiles.file(u"SFVRPROM");
    kinds.record().clear();
    kinds.record().setText(u"VRSTAPRODAJE", salesType);
    kinds.record().setText(u"OZNAKADOKUMENTA", context.oznakaDokumenta);
    kinds.record().setInteger(u"VRSTAPROMETA", context.vrstaPrometa);
    if (readByKey(kinds, u"SFVRPROM:PRIMARYKEY") != Status::Ok) {
        const FileError error = kinds.lastError();
        // Only a record that is not there may be added. Any other read error does not prove that
        // the kind is missing, so it goes to the warning.
        const bool addsKind = button.has(ButtonExtra::AddsAdvanceKind) && press.invoices.addAdvanceInvoiceKind &&
                              error.code == platform::data::RecordNotFound;
        if (!addsKind) {
            warn(withError(proforma ? u8(" Težave z branjem šifranta vrst prometa SFVRPROM :( ... ||")
                                    : u8(" Težave z branjem SFVRPROM :( ... ||"),
                           error));
            return false;
        }
        if (!press.invoices.addAdvanceInvoiceKind(kinds, salesType, context.vrstaPrometa, press.parent))
            return false;
    }
    // After an added kind nothing is read again: the stock sign comes from the record the hook
    // left in this buffer.
    context.prometNaZalogo = kinds.record().text(u"PROMETNAZALOGO");

    FileAccess& units = *press.frameFiles.file(u"SFENOTE");
    units.record().clear();
    units.record().setInteger(u"ENOTA", press.globals.OSNOVNAENOTA);
    if (readByKey(units, u"SFENOTE:ENOTAKLJUC") != Status::Ok) {
        warn(withError(proforma ? u8(" Težave z branjem šifranta enot SFENOTE :( ... ||")
                                : u8(" Težave z branjem SFENOTE :( ... ||"),
                       units.lastError()));
        return false;
    }
    context.enota = static_cast<std::uint16_t>(units.record().integer(u"ENOTA"));
    return true;
}

}  // namespace

std::span<const DocumentButton> documentButtons()
{
    namespace k = contextkey;
    namespace M = marks;
    namespace K = kinds;
    // The rows hold references to the key and mark strings, so those must live as long as this
    // table. Row -60 can have mark and kind overridden in KAL.INI, row -71 only its kind.
    static const DocumentButton buttons[] = {
        {-58, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, nullptr, M::kOrder, nullptr, K::kOrder},
        {-60, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, "OznakaDokNabavaVP", M::kReceipt, "VrstaPromeNabavaVP",
         K::kReceipt},
        {-62, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP, nullptr, M::kReceipt, nullptr, K::kReturn},
        {-64, k::OZNAKADOKIZDAJAVP, k::VRSTAPROMEIZDAJAVP, "OznakaDokIzdajaVP", M::kDeliveryNote, "VrstaPromeIzdajaVP",
         K::kDeliveryNote},
        {-66, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, M::kInvoice, nullptr, K::kInvoice,
         ButtonExtra::RemovesEInvoiceWork},
        {-68, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, M::kProforma, nullptr, K::kProforma,
         ButtonExtra::ProformaWording},
        {-71, k::OZNAKADOKRACUNVP, k::VrstaPromeAracunVP, nullptr, M::kProforma, "VrstaPromeAracunVP",
         K::kAdvanceInvoice, ButtonExtra::AddsAdvanceKind},
        // menu item "Pregled plačani - neplačani računi"
        {-27, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP, nullptr, M::kInvoice, nullptr, K::kInvoice,
         ButtonExtra::StartsOnFailure},
    };
    return buttons;
}

const DocumentButton* documentButton(int equate)
{
    const auto buttons = documentButtons();
    const auto it = std::find_if(buttons.begin(), buttons.end(),
                                 [equate](const DocumentButton& b) { return b.equate == equate; });
    return it == buttons.end() ? nullptr : &*it;
}

std::optional<QVariantMap> documentContextOf(const DocumentButton& button, const DocumentButtonPress& press)
{
    // This runs before any setting or record is read, so the removal stands even when the press
    // later stops on a failed read.
    if (button.has(ButtonExtra::RemovesEInvoiceWork) && press.invoices.removeOwnEInvoiceWork) {
        if (press.refreshEInvoiceNames)
            press.refreshEInvoiceNames();
        press.invoices.removeOwnEInvoiceWork(press.data, press.parent);
    }

    // The keys are read again at every press.
    platform::Settings settings = platform::Settings::open(press.paths, u".\\KAL.INI");
    const QString salesType = settings.readText(kSalesSection, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"), 2);
    const QString mark =
        button.markKey ? settings.readText(kSalesSection, u8(button.markKey), button.mark, 2) : button.mark;
    const auto kind = platform::settingWhole<std::int32_t>(
        button.kindKey ? settings.readText(kSalesSection, u8(button.kindKey), kinds::text(button.kind))
                       : kinds::text(button.kind));

    QVariantMap values;
    values.insert(contextkey::VRSTAPRODAJEVP, salesType);
    // The values take the whole mark and the 32-bit kind, while the context below keeps one
    // character and 16 bits; the two kinds agree only from 0 to 65535.
    values.insert(button.markGlobal, mark);
    values.insert(button.kindGlobal, kind);

    DocumentContext context;
    context.vrstaProdaje = salesType.left(1);
    context.oznakaDokumenta = mark.left(1);
    context.vrstaPrometa = static_cast<std::uint16_t>(kind);

    // With StartsOnFailure the context goes on with whatever was filled before the failure: if the
    // kind could not be read, the warehouse was not read either.
    if (!readDocumentContext(button, press, salesType, context) && !button.has(ButtonExtra::StartsOnFailure))
        return std::nullopt;
    context.copyInto(values);
    return values;
}

}  // namespace frame
}  // namespace shell
