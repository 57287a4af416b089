#pragma once
// The customer address print IzpisNaslovaKupcaA4: the name and address of the
// partner in the caller's SFPARTN buffer on an A4 sheet, placed for a window
// envelope or a covering letter, printed without preview on the printer chosen
// for this one job (the system's default printer is never changed).
//
// Its window waits for the user: "Izpis" reads the partner on a worker and prints
// the sheet, "Prekliči" ends without printing. The window closes when the print
// has ended; the procedure answers Completed when the sheet was printed.
//
//     IzpisNaslovaKupcaA4(context, Request::None, [](Response) { ... });

#include <cstdint>
#include <memory>

#include <QDialog>
#include <QString>

#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace partners {

// LOC:POSTA: the post code and the town, each without its trailing blanks, with two
// blanks between them; at most 40 characters.
QString postLine(const QString& postCode, const QString& town);

// The report of the partner with this code: one sheet, or no pages when there is no
// such partner.
platform::report::ReportProcedure izpisNaslovaKupcaA4(std::uint32_t partnerCode);

// The progress window " IZPIS NAZIVA -  NASLOVA KUPCA" of the partner whose code is
// in the context's SFPARTN buffer when it opens. It keeps its place in the section
// "IzpisNaslovaKupcaA4" of the context's settings.
class IzpisNaslovaKupcaWindow : public QDialog {
    Q_OBJECT

public:
    explicit IzpisNaslovaKupcaWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    ~IzpisNaslovaKupcaWindow() override;

    // The start button "Izpis": reads the partner and prints (once).
    void start();
    // The print once started; nullptr before.
    const platform::report::ReportRun* run() const { return run_.get(); }
    // Printed: Completed; otherwise Cancelled.
    platform::ui::Response response() const;

    // "Prekliči": before the start the window closes; while the print runs, it is
    // cancelled and the window closes when it has ended.
    void reject() override;
    void done(int result) override;

private:
    void refresh();

    platform::ui::WindowContext& context_;
    std::uint32_t partnerCode_;
    std::unique_ptr<platform::report::ReportRun> run_;
    QProgressBar* bar_;
    QLabel* percentText_;
    QPushButton* start_;
    int ticket_ = 0;  // among the context's open windows
};

// The print as a window procedure (the request is not used).
void IzpisNaslovaKupcaA4(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);

}  // namespace partners
