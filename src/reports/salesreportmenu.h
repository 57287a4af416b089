#pragma once
// OknoMenuIzpRacuni " IZPISI DOKUMENTOV PRODAJE": the sales-report menu that both
// issued-invoice lists start with " &OSTALO" (F7) for the highlighted invoice, a window
// of its own. It holds the invoice it was started with (invoices::ReportsMenuCall in
// its values) and hands it with every report; another menu or window cannot change
// it. Its buttons open the option windows in its context and it stays open after each
// report: "Izjava", "Kratkoročna izjava", "Pregled po kupcu", "Minimalna zaloga" (has
// no action), "Prodaja za obdobje"; "Prekliči" closes it.
//
// Proposals shared between windows: the period last used (GLO:OdDatuma, GLO:DoDatuma),
// taken when an option window opens and kept again when it starts its report. The
// overview proposes the invoice's customer.

#include <QWidget>

#include "platform/report/optionwindow.h"
#include "platform/ui/windowcontext.h"

class QPushButton;

namespace reports {

class OknoMenuIzpRacuniWindow : public QWidget {
public:
    explicit OknoMenuIzpRacuniWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);

    QPushButton* button(const QString& caption) const;

    void izjava();
    void kratkoroIzjava();
    void pregledPoKupcu();
    void prodajaObdobje();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(platform::report::OptionWindowDeclaration declaration);

    platform::ui::WindowContext& context_;
};

QWidget* startOknoMenuIzpRacuni(platform::ui::WindowContext& context);

// Installs the menu under invoices::ReportsMenuCall::kProcedure.
void installSalesReportMenu();

}  // namespace reports
