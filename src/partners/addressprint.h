#pragma once
// The customer address print IzpisNaslovaKupcaA4: the name and address of the
// partner in the caller's SFPARTN buffer on an A4 sheet, placed for a window
// envelope or a covering letter, printed without preview on the printer chosen
// for this one job (the system's default printer is never changed).
//
// Its window waits for the user: "Izpis" reads the partner on a worker and prints
// the sheet (the button then reads "Izpiši" and pauses the print, reading "Restart",
// which resumes it), "Prekliči" ends without printing. The window closes when the print
// has ended; the procedure answers Completed when the sheet was printed.
//
//     IzpisNaslovaKupcaA4(context, Request::None, [](Response) { ... });

#include <cstdint>

#include <QString>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace partners {

// LOC:POSTA: the post code and the town, each without its trailing blanks, with two
// blanks between them; at most 40 characters.
QString postLine(const QString& postCode, const QString& town);

// The report of the partner with this code: one sheet, or no pages when there is no
// such partner.
platform::report::ReportProcedure izpisNaslovaKupcaA4(std::uint32_t partnerCode);

// The progress window " IZPIS NAZIVA -  NASLOVA KUPCA" of the partner whose code is
// in the context's SFPARTN buffer when it opens: "Izpis" reads the partner on a
// worker and prints, the window showing the progress. It keeps its place in the
// section "IzpisNaslovaKupcaA4" of the context's settings.
class IzpisNaslovaKupcaWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit IzpisNaslovaKupcaWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
};

// The print as a window procedure (the request is not used).
void IzpisNaslovaKupcaA4(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);

}  // namespace partners
