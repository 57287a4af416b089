#pragma once
// The ordering proposals turned into one order (PrenosNarocila), and its window
// OknoPrenosNarocil "  PRENOS NAROČIL V DOKUMENT", started as a window of its own by the
// proposal list's "Prenos v dokument   [F7]".
//
// The window asks for the warehouse (the main one at opening), an order kind (mark "L",
// IzborVRPROMEFilter), the author, the date (today at opening), the supplier and the
// number, which is proposed when a kind is chosen (the kind's highest number in the
// warehouse plus one) and may be changed; "Zap.št.postavke:" is shown only. "Prenesi
// [F7]" without a warehouse or a kind beeps and takes the focus to the empty one (the
// warehouse first), as the user arrives on it (Tab, a click, F7) and as it is pressed; supplier, date and number are taken as they are (a number of 0: the
// one the data layer gives the header).
//
// The run is one transaction: the number checked free ("Dokument s temi podatki že
// obstaja": nothing written), the header under it (DOK:ID by the data layer), one line
// per proposal row of every warehouse whose quantity to order is above 0, numbered 1, 2,
// 3 ... in the order of NAROC:PO_SIFRI: the product's name, unit, price without VAT as
// purchase price, sale prices, VAT code and rate, its goods mark, the kind's stock sign,
// no discount and no costs (an unknown product: code and quantity only). A failure or a
// cancel leaves nothing. The proposals stay as they are; orders change no stock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "platform/core/dates.h"
#include "platform/services/messages.h"
#include "platform/ui/lookup.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentmarks.h"

class QLabel;
class QLineEdit;

namespace platform::data {
class DataContext;
}

namespace orders {

namespace proposaltransfer {
inline const QString kProcedure = QStringLiteral("OknoPrenosNarocil");
inline const QString kProcessProcedure = QStringLiteral("PrenosNarocila");
inline const QString kTitle = QStringLiteral("  PRENOS NAROČIL V DOKUMENT");
inline const QString kProgressPrompt = QStringLiteral("Kataloška oznaka:");
inline const QString kErrorTitle = QStringLiteral("NAPAKA");
inline const QString kExists = QStringLiteral("Dokument s temi podatki že obstaja");
inline const QString kHeaderFailed = QStringLiteral("Dodajanje v glavo dokumenta ne bilo uspešno!");
inline const QString kLineFailed = QStringLiteral("Dodajanje v pozicjo dokumenta ne bilo uspešno!");
inline const QString kNothingWritten = QStringLiteral("|| Nič ni bilo zapisano.");
inline const QString kCancelled = QStringLiteral(" Prenos naročil v dokument je bil prekinjen.");
inline const QString kMissingTitle = QStringLiteral(" OPOZORILO");
inline const QString kMissing = QStringLiteral("Vsi podatki za prenos niso določeni !");
inline const QString& kOrderMark = shell::marks::kOrder;
}  // namespace proposaltransfer

// The window's choices, handed to the run by value.
struct ProposalTransfer {
    std::uint16_t enota = 0;
    QString vrstaProdaje;  // the kind's sales type
    std::uint16_t kind = 0;
    std::uint16_t referent = 0;
    platform::DayNumber date = platform::kNoDate;
    std::uint32_t partner = 0;
    std::int32_t number = 0;
};

// The highest number of the documents of the sales type, warehouse, mark and kind plus one.
std::int32_t proposedDocumentNumber(platform::data::DataContext& data, const QString& vrstaProdaje, std::uint16_t enota,
                                    const QString& mark, std::uint16_t kind);

struct ProposalTransferResult {
    enum class Outcome : std::uint8_t { Transferred, Refused, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    int lines = 0;
    QString title;
    QString text;
    bool ok() const { return outcome == Outcome::Transferred; }
    void show(QWidget* window) const;
};

// Called after each row read with (done, total, catalogue mark); false stops (nothing kept).
using ProposalProgress = std::function<bool(int done, int total, const QString& catalogue)>;

ProposalTransferResult transferProposals(platform::data::DataContext& data, const ProposalTransfer& choices,
                                         const ProposalProgress& progress = {});

// OknoPrenosNarocil without its widgets.
class ProposalTransferWindow : public std::enable_shared_from_this<ProposalTransferWindow> {
public:
    explicit ProposalTransferWindow(platform::ui::WindowContext& context);
    ~ProposalTransferWindow();
    ProposalTransferWindow(const ProposalTransferWindow&) = delete;
    ProposalTransferWindow& operator=(const ProposalTransferWindow&) = delete;

    // The main warehouse and today; the kind, author, supplier and number kept from the last use.
    void open();

    const ProposalTransfer& choices() const { return choices_; }
    QString warehouseName() const { return warehouseName_; }
    QString warehouseType() const { return warehouseType_; }
    QString kindDescription() const { return kindDescription_; }
    QString documentName() const { return documentName_; }
    QString authorName() const { return authorName_; }
    QString partnerName() const { return partnerName_; }
    int lineNumber() const { return lineNumber_; }  // "Zap.št.postavke:", shown only

    void setWarehouse(std::uint16_t code);
    // A kind of mark "L": the number proposed, the line number back to 1.
    void setKind(std::uint16_t code);
    void setAuthor(std::uint16_t code);
    void setPartner(std::uint32_t code);
    void setDate(platform::DayNumber day) { choices_.date = day; }
    void setNumber(std::int32_t number) { choices_.number = number; }

    // The fields whose record is also found by its name (its description) typed.
    enum class Named : std::uint8_t { Warehouse, Kind, Author, Partner };
    // A name typed and left: the record whose name starts with it gives its code (the
    // kinds: an order kind of the window's sales type); with several the field's picker
    // opens on the first (`done` gets its response), with none the code is 0.
    platform::ui::TypedName typeName(Named field, const QString& text, platform::ui::Continuation done = {});
    // Up / Down in the name: the neighbouring record by name; false at either end.
    bool stepName(Named field, bool down);

    // The pickers beside the fields.
    void pickWarehouse(platform::ui::Continuation done = {});
    void pickKind(platform::ui::Continuation done = {});
    void pickAuthor(platform::ui::Continuation done = {});
    void pickPartner(platform::ui::Continuation done = {});

    // The field "Prenesi [F7]" sends the focus to: the warehouse name when it is empty,
    // else the kind description when that is; none when both are chosen.
    std::optional<Named> missing() const;
    // "Prenesi [F7]": with a field missing a beep and nothing (the window stays open);
    // else the choices for the run (the window closes).
    std::optional<ProposalTransfer> proceed();

    std::function<void()> changed;

private:
    void notify();
    platform::ui::LookupField& lookupOf(Named field);
    void pick(const QString& name, platform::ui::WindowProcedure built, const std::function<void()>& take,
              platform::ui::Continuation done);

    platform::ui::WindowContext& context_;
    ProposalTransfer choices_;
    QString warehouseName_, warehouseType_, kindDescription_, documentName_, authorName_, partnerName_;
    int lineNumber_ = 1;
    QVariant markBefore_;
    std::vector<platform::ui::LookupDeclaration> namedBy_;             // by Named, made with the window
    std::vector<std::unique_ptr<platform::ui::LookupField>> lookups_;  // opened when first used
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window as the content of its own window (the proposal list starts it).
QWidget* startOknoPrenosNarocil(platform::ui::WindowContext& context);
// Runs the transfer with its progress window (headless: at once) and shows its message.
void runProposalTransfer(platform::ui::WindowContext& context, const ProposalTransfer& choices,
                         std::function<void(const ProposalTransferResult&)> done = {});

void installProposalTransfer();

}  // namespace orders
