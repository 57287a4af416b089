#pragma once
// Zapis_eRACUNI: the working data of one e-invoice (eRACUNI, eRACUNIP, eRACPRIL) that
// the outside e-invoice program turns into XML, and the register record (eRACZAP) of
// an e-invoice made.
//
// The working data are a format: every value is text as the shared display pictures
// render it, in the picture's full width (leading blanks and thousands separators
// kept). Every amount comes from the document-amount routine (amounts.h), so the
// e-invoice agrees with the print and the fiscal request to the cent.
//
// One e-invoice is written whole or not at all: header, lines and attachment records
// 1 and 2 in one transaction, in which the identity is taken too (above every identity
// left in any of the three files, so a header never meets lines or attachments another
// writer left). An e-invoice that cannot be written whole (a buyer that cannot be read,
// a line whose rate is neither e-invoice rate nor 0, a value too wide for its picture,
// an XML or PDF name another e-invoice of the working data uses, a refused write) is
// refused with a message and leaves nothing. The register record follows only once the
// run has the PDF (registerEInvoice); a run whose PDF failed takes the e-invoice out
// again (takeOutEInvoice).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "invoices/einvoicerun.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"

class QWidget;

namespace shell {
struct Globals;
}

namespace platform::data {
class DataContext;
}

namespace platform::ui {
class WindowContext;
}

namespace invoices {

class OwnEInvoiceWork;

// The settings and firm data the writer reads, copied when it starts.
struct EInvoiceSettings {
    QString firmName;                // NAZIVFIRME
    QString firmAddress;             // NASLOVFIRME
    std::int32_t firmTaxNumber = 0;  // DAVCNASTEVILKA
    QString firmVatPayer;            // ZavezanecFirme: "D" when liable to VAT
    bool glnCodes = false;           // GLNKODA
    QString exchangeBic;             // ZZIBIC
    platform::Decimal higherRate;    // "Višja stopnja DDV" of section "Eracuni"
    platform::Decimal lowerRate;     // "Nižja stopnja DDV"
    // POTDOXMLRACUNOV as a local folder ending in a separator; empty when not set.
    QString xmlFolder;

    // From the program's globals; the XML folder mapped as every settings path.
    static EInvoiceSettings fromGlobals(const shell::Globals& globals);
};

// --- values as the working data hold them --------------------------------------------

// A date: "2016-03-01T00:00:00"; blank for no date (day 0 is never written).
QString eInvoiceDate(platform::DayNumber day);
// The first and the last day of the date's month, in the same form.
QString eInvoicePeriodStart(platform::DayNumber day);
QString eInvoicePeriodEnd(platform::DayNumber day);
// The unit code of a unit of measure (RACPROME:NAZIVEM): "KOS" "PCE", "KG" "KGM", ...,
// compared in capitals without trailing blanks; any other "PCE".
QString eInvoiceUnitCode(const QString& unit);
// The country code of a partner's country field (SFPARTN:DRZAVA): "SI" for an empty
// one or one beginning with "SI" or "SL" in any case, else its first two characters.
QString eInvoiceCountryCode(const QString& country);
// The payment reference by the reference model: "RK" "00<number>-<partner>-<year>",
// "LK" "00<year>-<number>-<partner>", any other "00<number>-<year>".
QString eInvoicePaymentReference(const QString& model, std::int32_t number, std::uint32_t partner, int year);
// The invoice's mark: the number in picture "N_6", "-", the year ("   123-2016"); the
// key of the register eRACZAP. Empty when the number is too wide for the picture.
QString eInvoiceMark(std::int32_t number, int year);
// The names of attachment records 1 (the XML) and 2 (the PDF).
QString eInvoiceXmlName(std::int32_t number, int year);
QString eInvoicePdfName(std::int32_t number, int year);

// --- the records of one e-invoice, apart from the files -------------------------------

// What the writer reads for one e-invoice.
struct EInvoiceSource {
    std::optional<platform::data::Record> invoice;  // RACUNI
    std::vector<platform::data::Record> lines;      // RACPROME, in line order
    std::optional<platform::data::Record> buyer;    // SFPARTN of RACUNI:PARTNER
    std::optional<QString> representative;          // SFPRODAJ:IME of RACUNI:REFERENT, when it exists
    struct DeliveryNote {
        std::int32_t number = 0;
        platform::DayNumber date = 0;
    };
    std::optional<DeliveryNote> deliveryNote;  // the first RACDOB link
    QString firmPostTown;                      // APPINS:POSTAKRAJ
    QString firmRegistration;                  // APPINS:MATICNAOBRTNO
    QString buyerBankName;                     // SFBANBIC:NAZIVBANKE of the buyer's BIC
};

// Field name and text, in the order written.
using EInvoiceFields = std::vector<std::pair<const char16_t*, QString>>;

struct EInvoiceRecords {
    EInvoiceFields header;                    // eRACUNI, without the identity
    std::vector<EInvoiceFields> lines;        // eRACUNIP, without identity and sequence
    std::array<EInvoiceFields, 2> attachments;  // eRACPRIL records 1 and 2, without identity and number
};

// Why an e-invoice is not written: the message shown.
struct EInvoiceRefusal {
    QString title;
    QString text;
};

// The records of the e-invoice of `run` from what was read, or why it cannot be written.
// Pure: no file is touched.
struct EInvoiceBuild {
    std::optional<EInvoiceRecords> records;
    EInvoiceRefusal refusal;  // when there are no records
};
EInvoiceBuild buildEInvoice(const EInvoiceSource& source, const EInvoiceRun& run, const EInvoiceSettings& settings);

// --- writing -------------------------------------------------------------------------

// Writes the working data of run.invoice in `data`: the delete box first removes this
// workstation's previous e-invoices (OwnEInvoiceWork::removeOwn), then header, lines
// and records 1 and 2 go in one transaction, and the identity is noted in `own` once
// it committed (a failed note is reported). Messages go through the message service,
// belonging to `parent`. Returns the run with identity, PDF name and last attachment
// filled; identity 0 when nothing was written.
EInvoiceRun writeEInvoice(platform::data::DataContext& data, EInvoiceRun run, const EInvoiceSettings& settings,
                          OwnEInvoiceWork& own, QWidget* parent = nullptr);

// Adds the register record of the e-invoice written (eRACZAP: run.registerMark, made
// `madeOn`), its identity taken in the inserting transaction. The run calls it once the
// working data and the PDF are in place. False (reported) when it was not added.
bool registerEInvoice(platform::data::DataContext& data, const EInvoiceRun& run, platform::DayNumber madeOn,
                      QWidget* parent = nullptr);

// Takes the e-invoice `identity` out of the working data again (header, lines and
// attachments in one transaction): the run calls it when the PDF failed. False
// (reported) when the records stay.
bool takeOutEInvoice(platform::data::DataContext& data, std::uint32_t identity, QWidget* parent = nullptr);

// Writes the working data of run.invoice in the context's data, showing the window
// "   IZDELAVA e-RAČUNOV" meanwhile and its messages; the e-invoice is noted in the
// workstation's register run.ownWorkRegister (empty: the default one). `done` gets the
// run with identity and pdfFile filled (identity 0: nothing written).
void Zapis_eRACUNI(platform::ui::WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done);

}  // namespace invoices
