#pragma once
// OknoIzpisDobavnice, the window " IZPIS DOBAVNICE" through which a delivery note is
// printed. The note lists hand it the highlighted note and their context by value
// (LineFormCall in the values, for one call); it reads the note's standard-text code and
// whether its customer receives e-invoices from the stored note, proposes the choices
// and, on " IZPIS   [F5]", runs exactly one print with them by value:
//
//   shrinkage note (the kind "SifraKalo")  -> IzpisDobavnicaKALO
//   " PREDOGLED in izbor tiskalnika" ticked -> IzpisDobavnicaVele
//   otherwise                               -> IzpisDobavnicaVeleNePredogled
//
// Opening: copies as last printed (shell::printProposals(), 2 at the first print); with
// prices; the price difference cleared; the catalogue and origin boxes as last used; a
// shrinkage note, a print to PDF and a customer of e-invoices propose 1 copy. The PDF
// box is enabled and ticked only when PDF output is on in the settings and a PDF
// printer is named; unticking it concerns this print only. The print button receiving
// the focus (and printing) writes the preview choice to "PredogledDobavnice" of section
// "IZPISI": " PREKLIČI" keeps it there only when the focus passed over the button.
// Printing keeps the copies as the next proposal, and the catalogue and origin boxes as
// every document print's (Globals::DocumentPrintBoxes).
//
// NotePrintWindow is the window without widgets (tests drive it); NotePrintView shows it.

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "delivery/documentcontext.h"
#include "delivery/noteprint.h"
#include "delivery/noterecords.h"
#include "platform/ui/windowcontext.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace delivery {

namespace noteprintwindow {
inline const QString kProcedure = QStringLiteral("OknoIzpisDobavnice");
inline const QString kTitle = QStringLiteral(" IZPIS DOBAVNICE");
inline const QString kSettingsSection = QStringLiteral("IZPISI");
inline const QString kPreviewKey = QStringLiteral("PredogledDobavnice");
}  // namespace noteprintwindow

// Which print runs.
enum class NotePrintRoute : std::uint8_t { Shrinkage, Preview, Direct };
NotePrintRoute notePrintRoute(bool shrinkage, bool preview);

class NotePrintWindow : public std::enable_shared_from_this<NotePrintWindow> {
public:
    NotePrintWindow(platform::ui::WindowContext& context, NoteId note, NoteContext noteContext);
    ~NotePrintWindow();
    NotePrintWindow(const NotePrintWindow&) = delete;
    NotePrintWindow& operator=(const NotePrintWindow&) = delete;

    // The opening rules, with the stored note's customer and text code. `done` gets
    // the response when the window closes: Completed after a print that output pages.
    // The window is made with std::make_shared and kept by the open windows until it
    // closes.
    void open(platform::ui::Continuation done);
    bool isOpen() const { return open_; }
    // The window open last in a context (headless callers and tests).
    static NotePrintWindow* topmost(const platform::ui::WindowContext& context);

    // --- the controls ------------------------------------------------------------------
    NotePriceMode prices = NotePriceMode::WithPrices;
    bool preview = false;
    bool catalogue = false;
    bool origin = false;
    bool priceDifference = false;
    std::uint16_t standardText = 0;  // "Šifra besedila :" (2 digits)
    int copies() const { return copies_; }
    void setCopies(int copies);  // 1 to 99
    bool pdf() const { return pdf_; }
    void setPdf(bool on);        // only while the box is enabled

    // What the window shows.
    bool pdfEnabled() const { return pdfEnabled_; }
    bool pdfImageShown() const { return pdf_; }
    bool pdfNoteShown() const { return !pdf_; }
    bool shrinkageShown() const { return noteContext_.isShrinkage(); }
    bool eInvoiceShown() const { return eInvoice_; }

    // The lookup beside the text code: BrowseSFOPOMBE on the note's kind; a chosen
    // text replaces the code. `after` gets whether one was chosen (the focus moves on
    // to the copies, else back to the lookup).
    void pickStandardText(std::function<void(bool chosen)> after = {});

    // The choices by value, and where they go.
    NotePrintOptions options() const;
    NotePrintRoute route() const { return notePrintRoute(noteContext_.isShrinkage(), preview); }

    // " IZPIS   [F5]" receiving the focus: the preview choice becomes the setting the
    // next start reads.
    void keepPreviewChoice();
    // " IZPIS   [F5]": the preview choice written, the proposals kept, the window
    // closed, and the print run.
    void print();
    // " PREKLIČI".
    void cancel();

private:
    void close(platform::ui::Response response);

    platform::ui::WindowContext& context_;
    NoteId note_;
    NoteContext noteContext_;
    int copies_ = 1;
    bool pdf_ = false;
    bool pdfEnabled_ = false;
    bool eInvoice_ = false;
    bool open_ = false;
    platform::ui::Continuation done_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window of a NotePrintWindow.
class NotePrintView : public QDialog {
public:
    NotePrintView(std::shared_ptr<NotePrintWindow> window, QWidget* parent = nullptr);
    ~NotePrintView() override;

    NotePrintWindow& window() { return *window_; }

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display();
    void take();

    std::shared_ptr<NotePrintWindow> window_;
    QRadioButton* withPrices_;
    QRadioButton* quantitiesOnly_;
    QCheckBox* preview_;
    QCheckBox* catalogue_;
    QCheckBox* origin_;
    QCheckBox* difference_;
    QLabel* eInvoice_;
    QSpinBox* text_;
    QPushButton* lookup_;
    QSpinBox* copies_;
    QCheckBox* pdf_;
    QLabel* pdfNote_;
    QLabel* pdfImage_;
    QLabel* shrinkage_;
    QPushButton* print_;
    bool closing_ = false;
};

// The window procedure: the note as the list hands it (LineFormCall in the values).
void OknoIzpisDobavnice(platform::ui::WindowContext& context, platform::ui::Request request,
                        platform::ui::Continuation done);
// Installs it under its name (shell::installWindowProcedure).
void installNotePrint();

}  // namespace delivery
