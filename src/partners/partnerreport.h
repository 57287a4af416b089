#pragma once
// The printed list of business partners (SFPARTN).
//
// The option window OknoIzpisaPartnerji "  IZPIS ŠIFRANTA POSLOVNIH PARTNERJEV" is
// called from the partner list and the partner search in their contexts. It shows
// the ranges of code, name and post code, the VAT status, the order, the title and
// whether to print telephones; "  Izpis   F5]" puts them into the context's values
// under the names of the old globals and starts the report IzpisSifrantPartnerji,
// which copies those values when it starts: a later change in any window does not
// reach a run. Each opening proposes the title "Šifrant poslovnih partnerjev" and
// " Vsi"; the ranges and the order are those chosen last in any report option window of
// the program, the telephones as chosen last in this window (shell/optionglobals.h).
//
// The report reads every partner in the chosen order (1 by name, 2 by code, 3 by the
// tax-number key: country mark, then number, 4 by tax number, then code) and prints
// those that pass the filters, in this order: the VAT status, the post-code range
// (a post code that is not a number counts as 0), the code range, the name range
// (the name and the ends compared padded with blanks); a range counts only when its
// upper end is set. Each partner prints on three lines; the settings block follows
// the last one, and prints also when no partner passed.
//
//     OknoIzpisaPartnerji(context, Request::None, [](Response r) { ... });

#include <cstdint>

#include <QString>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"

namespace partners {

// Keys of WindowContext::values for the report's options.
namespace partnerreportkey {
inline const QString& OdSifre = shell::handover::ODSIFRE;
inline const QString& DoSifre = shell::handover::DOSIFRE;
inline const QString& OdNaziva = shell::handover::ODNAZIVA;
inline const QString& DoNaziva = shell::handover::DONAZIVA;
inline const QString& OdPoste = shell::handover::ODPOSTE;
inline const QString& DoPoste = shell::handover::DOPOSTE;
inline const QString& Zavezanec = shell::handover::CHECKBOX1;  // 1 all, 2 "D", 3 "N", 4 "P"
inline const QString& Sort = shell::handover::SORT;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
inline const QString& Telefoni = shell::handover::CHECKBOX2;  // 1: the telephone line
}  // namespace partnerreportkey

// The options of one run, copied from a window's values when the run starts.
struct PartnerReportOptions {
    enum Order : int { ByName = 1, ByCode = 2, ByMark = 3, ByTaxNumber = 4 };
    enum Vat : int { All = 1, Payers = 2, EndCustomers = 3, FlatRate = 4 };

    std::uint32_t odSifre = 0, doSifre = 0;
    QString odNaziva, doNaziva;
    std::uint32_t odPoste = 0, doPoste = 0;
    int zavezanec = All;
    int sort = ByName;
    QString nazivIzpisa;
    bool telefoni = false;

    static PartnerReportOptions from(const QVariantMap& values);
};

// The tax number as the report prints it: a plain number of up to 8 digits as 8 digits
// with leading zeros (blank when 0 or empty), anything else as stored.
QString printedTaxNumber(const QString& stored);
// The telephone line: "tel.: ", the telephone, ", " and the second one, " faks: " and
// the fax, " odgovorna oseba: " and the responsible person (empty parts left out but
// the first and the last); at most 100 characters.
QString telephoneLine(const QString& telefon, const QString& telefon2, const QString& telefaks,
                      const QString& odgovornaOseba);
// Whether a partner passes the filters of `options` (the post code as stored).
bool partnerPasses(const PartnerReportOptions& options, std::uint32_t code, const QString& naziv,
                   const QString& postCode, const QString& ddv);

platform::report::OptionWindowDeclaration oknoIzpisaPartnerjiOptions();

class OknoIzpisaPartnerjiWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoIzpisaPartnerjiWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    // The post office's name shown after a post-code entry.
    QString postOfficeShown(const QString& key) const;
};

// The option window as a window procedure (the request is not used).
void OknoIzpisaPartnerji(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);

// The report with the options of the values it is started with, and the firm's name,
// address and today's date as the program's globals hold them now.
platform::report::ReportProcedure izpisSifrantPartnerji();

}  // namespace partners
