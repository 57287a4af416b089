#pragma once
// IzborPrenosDobavnicvRacune "  PRENOS DOBAVNIC V RAČUNE" (main menu, "Prenos dobavnic v
// račune"): every delivery note of sales type "V" and kind 31 not transferred yet, up to
// a date, of one customer or of all, of every warehouse, into invoices of the main
// warehouse: one invoice per customer ("Skupno") or one per note ("Ločeno").
//
// The notes are collected in date order and put in the order of the old work file's
// key: "Skupno" by customer code compared as text ("100" before "25"), then sales type,
// mark, kind and warehouse as text; "Ločeno" by sales type, warehouse as text, mark and
// kind; notes with equal codes keep their date order. Held notes (DOK:STATUS "P") are
// left out.
//
// Each note goes through the one-note transfer (invoicetransfer.h) in a transaction of
// its own: the note is read again there and refused when it was transferred, held or
// linked meanwhile or has no lines (two runs at once never invoice a note twice), then
// the header of a new invoice (number from the data layer, the main warehouse, the
// up-to date, due on it plus the customer's days of credit, the note's date as the
// service date, payment "B"), the link, the lines (reverse-charge rate and amount
// taken over) and the note's mark. In "Skupno" the following notes of the same
// customer go onto the invoice the first one opened. A note refused or failing on its
// own is skipped and listed after the closing message; a failure of the store itself
// stops the run. "Prekliči" in the progress window stops after the current note. The
// note's mark is written with its invoice, in its transaction; the locking step that
// follows reads every transferred note again and checks its mark. A note it cannot read
// or finds without the mark (another station deleted it, or its invoice, meanwhile) is
// listed apart from the notes not transferred: it was invoiced, its mark is not
// confirmed, and nothing writes the mark again. "Prekliči" in the locking step leaves
// every note transferred and says that the remaining marks were not checked. The closing
// message counts the notes transferred.
//
// Everything the window chooses goes to the run by value (BulkOrder); nothing of it is
// program-wide.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentmarks.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::data {
class DataContext;
}

namespace delivery {

namespace bulk {
inline const QString kProcedure = QStringLiteral("IzborPrenosDobavnicvRacune");
inline const QString kTitle = QStringLiteral("  PRENOS DOBAVNIC V RAČUNE");
inline const QString kMissing = QStringLiteral("Vsi podatki za prenos niso določeni !");
inline const QString kNoCustomer =
    QStringLiteral(" Kupec ni izbran. Prenesene bodo vse izdajnice !|| Želite nadaljevati ?");
inline const QString kHelpTitle = QStringLiteral(" INFORMACIJA");
inline const QString kHelp = QStringLiteral(" Zbirno - vse izbrane dobavnice bodo prenešene na skupni račun|| Ločeno - "
                                            "vsaka dobavnica bo prenešena na svoj račun");
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO");
inline const QString kDone =
    QStringLiteral(" PRENOS DOKUMENTOV (DOBAVNIC) NA RAČUNE JE KONČAN.|| Število prenesenih dokumentov: ");
inline const QString kSkippedTitle = QStringLiteral(" OPOZORILO");
inline const QString kProgressCollect = QStringLiteral("Priprava dobavnic za prenos v račune");
inline const QString kProgressTransfer = QStringLiteral("Prenos dobavnic v račune");
inline const QString kProgressLock = QStringLiteral("Zaklepanje prenešenih dobavnic");
inline const QString kLockReadFailed = QStringLiteral(
    " Napaka pri branju dokumenta / dobavnice | pred označitvijo, da je prenesena na račun !|| Oznaka: ");
inline const QString kNotMarked = QStringLiteral(" Dobavnica ni označena kot prenesena na račun !");
// The headings and closing lines of the message after the count.
inline const QString kNotTransferred = QStringLiteral(" Niso bile prenesene dobavnice:");
inline const QString kUnconfirmed = QStringLiteral(" Prenesene dobavnice, katerih označitve ni bilo mogoče potrditi:");
inline const QString kStoppedByStore = QStringLiteral(" Prenos je bil ustavljen zaradi napake pri zapisu.");
inline const QString kCancelled = QStringLiteral(" Prenos je bil prekinjen; preostale dobavnice niso prenesene.");
inline const QString kLockCancelled =
    QStringLiteral(" Vse dobavnice so prenesene; zaklepanje je bilo prekinjeno, oznake preostalih niso preverjene.");
inline const QString kNoteSalesType = QStringLiteral("V");
inline constexpr std::uint16_t kNoteKind = shell::kinds::kDeliveryNote;
}  // namespace bulk

enum class BulkMode : std::uint8_t { Skupno = 1, Loceno = 2 };

// What the run is handed.
struct BulkOrder {
    platform::DayNumber doDatuma = platform::kNoDate;  // notes up to it; the invoices' date
    BulkMode mode = BulkMode::Skupno;
    std::uint32_t customer = 0;        // 0: every customer
    std::uint16_t invoiceKind = shell::kinds::kInvoice;  // RACUNI:VRSTAPROMETA
    std::uint16_t mainUnit = 1;        // GLO:OSNOVNAENOTA: the invoices' warehouse
    std::uint16_t firmDays = 0;        // GLO:DniValuteFirme
    FiscalMarks marks;
};

struct CollectedNote {
    NoteId id;
    std::uint32_t partner = 0;
    platform::DayNumber date = platform::kNoDate;
};

// The notes the run takes, in its order.
std::vector<CollectedNote> collectNotes(platform::data::DataContext& data, const BulkOrder& order);

struct SkippedNote {
    NoteId note;
    QString reason;
};

struct BulkResult {
    int transferred = 0;  // notes transferred
    int invoices = 0;     // invoices opened
    std::vector<SkippedNote> skipped;      // not transferred
    std::vector<SkippedNote> unconfirmed;  // transferred; the locking step could not confirm the mark
    bool cancelled = false;      // stopped before every note was tried
    bool lockCancelled = false;  // every note tried; the locking step stopped before its end
    bool stopped = false;        // the store failed; `stopReason` says how
    QString stopReason;
};

// The run's steps after the collecting, each shown in the progress window with its text.
enum class BulkStage : std::uint8_t {
    Transfer,  // the notes into invoices (kProgressTransfer)
    Lock,      // the transferred notes' marks read again (kProgressLock)
};

// Called at the start of each step (0 done) and after each note with the notes done and
// their count in the step; false stops the run there.
using BulkProgress = std::function<bool(BulkStage stage, int done, int total)>;
// The progress window's text of a step.
QString bulkStageText(BulkStage stage);

// The whole run in `data`; no message is shown.
BulkResult transferNotesInBulk(platform::data::DataContext& data, const BulkOrder& order,
                               const BulkProgress& progress = {});

// The messages after a run: the count, then the notes not transferred, those whose mark
// was not confirmed, and a stop or a cancel.
void showBulkResult(const BulkResult& result, QWidget* parent);

// The window without widgets (tests drive it; BulkTransferView shows it).
class BulkTransferWindow {
public:
    explicit BulkTransferWindow(platform::ui::WindowContext& context);

    platform::ui::WindowContext& context() const { return context_; }
    // Reads the kind and the warehouse shown.
    void open();

    platform::DayNumber doDatuma() const { return order_.doDatuma; }
    void setDoDatuma(platform::DayNumber day) { order_.doDatuma = day; }
    BulkMode mode() const { return order_.mode; }
    void setMode(BulkMode mode);
    // The customer: by name as typed (the first partner from it in name order whose
    // name begins so), by code, or picked in BrowseSFPARTN.
    void typeCustomerName(const QString& name);
    void setCustomer(std::uint32_t code);
    void pickCustomer(platform::ui::Continuation done = {});
    std::uint32_t customer() const { return order_.customer; }
    QString customerName() const { return customerName_; }
    QString customerAddress() const { return customerAddress_; }
    // The invoice kind: by code or picked in IzborVRPROMEFilter (mark "F").
    void setInvoiceKind(std::uint16_t kind);
    void pickInvoiceKind(platform::ui::Continuation done = {});
    std::uint16_t invoiceKind() const { return order_.invoiceKind; }
    QString kindDescription() const { return kindDescription_; }
    QString documentName() const { return documentName_; }
    std::uint16_t warehouse() const { return order_.mainUnit; }
    QString warehouseName() const { return warehouseName_; }

    // Where a refused "Prenesi" sends the focus: missing data to "Prekliči - izhod",
    // "Ne" to the question about all customers to the customer's name.
    enum class Focus : std::uint8_t { Cancel, Customer };

    // "Prenesi" received the focus: the checks and the question about all customers;
    // true when the run may go (else `focus` is told where the focus goes).
    bool proceedFocused();
    // "Prenesi": the run (with its progress window when the context has a window),
    // then its messages; the window closes. `done` runs after the messages.
    void proceed(std::function<void(const BulkResult&)> done = {});
    // "Pomoč".
    void help();

    const BulkOrder& order() const { return order_; }

    std::function<void()> changed;
    std::function<void(Focus)> focus;

private:
    void lookUpKind();
    void lookUpCustomer();
    void notify();

    platform::ui::WindowContext& context_;
    BulkOrder order_;
    QString customerName_, customerAddress_, kindDescription_, documentName_, warehouseName_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class BulkTransferView : public QWidget {
public:
    BulkTransferView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    BulkTransferWindow& window() { return window_; }

private:
    void refresh();
    void closeWindow();
    BulkTransferWindow window_;
    QLineEdit* date_ = nullptr;
    QRadioButton* modes_[2] = {};
    QLineEdit* customer_ = nullptr;
    QLabel* address_ = nullptr;
    QLineEdit* kind_ = nullptr;
    QLabel* kindDescription_ = nullptr;
    QLabel* documentName_ = nullptr;
    QLabel* warehouse_ = nullptr;
    bool refreshing_ = false;
};

QWidget* startIzborPrenosDobavnicvRacune(platform::ui::WindowContext& context);

void installBulkTransfer();

}  // namespace delivery
