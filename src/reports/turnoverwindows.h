#pragma once
// The turnover windows of the main menu:
//
// OknoPrometPoKomercialistih " PREGLEDI IN IZPISI PROMETA - PO KOMERCIALISTIH": the
// warehouse (by its name, the main one at each opening), the product-code range (the one
// chosen last in any report window of the program, shell/optionglobals.h), the
// period (the one last used by a report window of the program; the first of the month
// and today when none was), " IZBOR" (" Blago izdal(a)" or " Dokument izdelal(a)") and
// " Fakturiran promet", both proposed 1 at each opening. "Priprava na izpis  [F5]" prepares the turnover work rows with the
// choices of that press (the documents of the warehouse, or the delivery notes of the
// period's wholesale invoices of every warehouse) and shows them in
// BrowseTMPBLAGVsiKomerc; the window stays open with its choices.
//
// OknoPrometVsiPartnerji " PREGLEDI IN IZPISI PROMETA - VSI PARTNER": the same without
// the attribution and the invoiced box; BrowseTMPBLAGVsiPartner shows the rows by partner.
//
// A cancelled or failed preparation opens no list; the delivery notes that invoices
// name and that are missing are listed once after the pass.

#include <functional>

#include <QObject>
#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "reports/turnover.h"
#include "shell/handover.h"

class QHBoxLayout;
class QWidget;

namespace reports {

namespace turnoverkey {
inline const QString& EnotaVnos = shell::handover::EnotaVnos;
inline const QString& OdEan = shell::handover::ODEAN;
inline const QString& DoEan = shell::handover::DOEAN;
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString& Attribution = shell::handover::CHECKBOX1;
inline const QString& Invoiced = shell::handover::CHECKBOX2;
}  // namespace turnoverkey

inline const QString kOknoPrometPoKomercialistih = QStringLiteral("OknoPrometPoKomercialistih");
inline const QString kOknoPrometVsiPartnerji = QStringLiteral("OknoPrometVsiPartnerji");

// The choices of a window's values, as its button takes them.
TurnoverOptions turnoverOptionsOf(const QVariantMap& values);

// The product-code range (trimmed) and the period of a turnover window's values, into the
// options of any turnover window that has them.
template <class Options>
void takeCodesAndPeriod(const QVariantMap& values, Options& o)
{
    o.firstCode = values.value(turnoverkey::OdEan).toString().trimmed();
    o.lastCode = values.value(turnoverkey::DoEan).toString().trimmed();
    o.from = static_cast<platform::DayNumber>(values.value(turnoverkey::OdDatuma).toLongLong());
    o.to = static_cast<platform::DayNumber>(values.value(turnoverkey::DoDatuma).toLongLong());
}

platform::report::OptionWindowDeclaration oknoPrometPoKomercialistihOptions();
platform::report::OptionWindowDeclaration oknoPrometVsiPartnerjiOptions();

// BrowseTMPBLAGVsiKomerc or BrowseTMPBLAGVsiPartner over the rows of one press, with
// that press's options (the representative's name by its attribution, the period).
// The rows in the order written; "Šifra" (and the representative's name) sort by the
// representative or partner text, "Koda (EAN)" by the code; the query line searches
// the sort column. By representative the partner of the highlighted row's document
// shows above the list.
platform::ui::ListDeclaration browseTurnoverList(TurnoverSource source, const TurnoverOptions& options);

// The preparation with the options of `context`'s values, then its list.
void prepareAndShowTurnover(platform::ui::WindowContext& context, TurnoverSource source);

// The fields the turnover windows share, for windows built on them: the warehouse by
// its name (the main one at each opening; the start button's focus checks it), the
// first and last product code with "..." and the name beside, the first and last date.
std::vector<platform::report::OptionField> turnoverRangeFields();
// The warehouse shows a name; else a beep and the focus back on its name.
bool turnoverWarehouseChosen(platform::report::OptionWindow& window);

// The period the report windows of the program share (shell::globals() OdDatuma and
// DoDatuma): the two date fields open on it (a value the window's context already
// holds comes first), and every date taken by either entry becomes the shared one, so
// the next report window proposes the period used last. With `proposeMonth` an empty
// shared date becomes the first of the current month and today (and is kept so);
// without it an empty date stays empty (no limit).
void shareReportPeriod(platform::report::OptionField& from, platform::report::OptionField& to, bool proposeMonth);

// What the turnover windows share besides their fields: a list's declaration kept by the
// window it is shown over; a column of the work rows (TEMPBLAG), aligned as given, its
// heading too.
class TurnoverListHolder : public QObject {
public:
    TurnoverListHolder(platform::ui::ListDeclaration d, QObject* owner) : QObject(owner), declaration(std::move(d)) {}
    const platform::ui::ListDeclaration declaration;
};
// "Izbrano obdobje:" with the first and the last date ("@D06.B", tips "Začetni datum"
// and "Končni datum", named `name` + "From" and + "To") between " -- ", into `row`.
void addTurnoverPeriod(QHBoxLayout* row, QWidget* parent, const QString& name, platform::DayNumber from,
                       platform::DayNumber to);
platform::ui::ListColumn turnoverColumn(const char* heading, const char16_t* field, const char* picture, int width,
                                        Qt::Alignment alignment = Qt::AlignLeft);
// A work-row list's buttons: no form buttons, only the close button with its caption;
// with `markAllCaption` the rows take marks and that caption marks them all.
void setTurnoverListButtons(platform::ui::ListDeclaration& d, const QString& close, const QString& markAllCaption = {});
// A press's preparation of the work rows under `procedure`, with its progress window
// titled `text` and the window's values; it runs to its end whatever becomes of the
// window, and `ended` gets the window and the outcome only while the window is there.
void runTurnoverPreparation(platform::ui::WindowContext& context, const QString& procedure, const QString& text,
                            platform::report::PassWork work,
                            std::function<void(QWidget* window, platform::report::PassOutcome)> ended);
// Installs under `procedure` the option window of `declaration()` as the content of its
// MDI child (platform::report::OptionHost).
void installTurnoverWindow(const QString& procedure, platform::report::OptionWindowDeclaration (*declaration)());

void installTurnoverWindows();

}  // namespace reports
