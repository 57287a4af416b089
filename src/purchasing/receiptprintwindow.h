#pragma once
// OknoIzpisNabave " IZPIS NABAVE": the print options of one goods receipt, called by
// both receipt lists' print button (F5) in the list's context with the highlighted
// receipt in its values (GLO:VrstaProdaje, GLO:OznakaDokumenta, GLO:Enota,
// GLO:VrstaPrometa, GLO:STDOKUMZAPRENOS). The window reads the receipt and its lines
// once when it opens and keeps them: what another window writes into the values or
// the globals later does not reach its prints.
//
// At each opening: " Način izpisa" " Prevzemnica", " Izpis nalepk" off, row and
// column 1, " En izdelek ena nalepka" off, the copies the setting "IzpisovPrevzema"
// (1 when 0). The other choices are proposed as this window left them last; the cash
// discount from the setting "PopustZaGotovino", or 0 while " Štev. prevzema na
// nalepki" is ticked: the box and the field act on this window's print only, the
// setting keeps its value.
//
// The rate and " Izpis opombe dobavitelja" show for " Prevzem odkupa" only; the label
// controls and "   NALEPKE   [F7]" only while " Izpis nalepk" is ticked. The warning
// "Več kot  1  list  !" with its picture shows when the labels this print makes (one
// per line, or per unit of quantity) need more than the free places of the sheet that
// prints (the setting "ManjseNalepke" chooses it) from the start place. A column of 4
// or more is set back to 3.
//
// "PREVZEM    [F5]" closes the window and prints IzpisNabaveVele (" Prevzemnica",
// " Otvoritev") or IzpisNabaveOdkupa (" Prevzem odkupa"); "   NALEPKE   [F7]" closes it
// and prints IzpisNalepkNabaveManjse ("ManjseNalepke" 1) or IzpisNalepkNabave, after
// "Izberi tiskalnik".

#include <memory>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/report/optionwindow.h"
#include "purchasing/receiptprint.h"
#include "shell/handover.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace purchasing {

namespace printkey {
inline const QString& NacinIzpisa = shell::handover::CHECKBOX1;
inline const QString& BrezCen = shell::handover::CHECKBOX2;
inline const QString& Katalog = shell::handover::CHECKBOX3;
inline const QString& Poreklo = shell::handover::CHECKBOX4;
inline const QString& OpombeDobavitelja = shell::handover::CHECKBOX5;
inline const QString& Kopije = shell::handover::STEVEC;
inline const QString DdvZaOdkup = QStringLiteral("GLO:DDVZAODKUP");
inline const QString& SifraOpombe = shell::handover::SIFRAOPOMBE;
inline const QString Nalepke = QStringLiteral("GLO:IZPISNALEPK");
inline const QString Vrstica = QStringLiteral("GLO:VRSTICA");
inline const QString Stolpec = QStringLiteral("GLO:STOLPEC");
inline const QString EnaNalepka = QStringLiteral("GLO:ENANALEPKA");
inline const QString StevPrevzema = QStringLiteral("GLO:STEVPREVZNALEPKA");
inline const QString Popust = QStringLiteral("GLO:POPUSTZAGOTOVINO");
}  // namespace printkey

inline const QString kReceiptPrintProcedure = QStringLiteral("OknoIzpisNabave");
inline const QString kSheetWarning = QStringLiteral("Več kot  1  list  !");

// What the window works with, read when it opens.
struct ReceiptPrintOpening {
    stock::DocumentId receipt;
    std::vector<platform::Decimal> quantities;  // of its lines, in line order
    int copies = 1;                             // "IzpisovPrevzema", 1 when 0
    platform::Decimal cashDiscount;             // "PopustZaGotovino"
    products::LabelSheetKind sheet = products::LabelSheetKind::Normal;
    bool supplierMode = false;

    // The receipt named in `values`, its lines read, the settings as they are now.
    static ReceiptPrintOpening of(platform::ui::WindowContext& context);
};

// The labels a print makes of the lines.
std::int64_t receiptLabelTotal(const std::vector<platform::Decimal>& quantities, bool oneEach);

class ReceiptPrintWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    ReceiptPrintWindow(platform::ui::WindowContext& context, std::shared_ptr<const ReceiptPrintOpening> opening,
                       QWidget* parent = nullptr);

    const ReceiptPrintOpening& opening() const { return *opening_; }
    // The choices as they stand now, with the receipt of the opening.
    ReceiptPrintCall call() const;

    bool buyoutShown() const { return buyoutShown_; }
    bool labelControlsShown() const { return labelsShown_; }
    bool warningShown() const { return warningShown_; }
    QLabel* warningText() const { return warning_; }
    QPushButton* labelsButton() const { return labels_; }

    // "   NALEPKE   [F7]" (and F7 while the labels show): closes the window for the labels.
    void printLabels();

    // The choice of a check box or the mode, as a click makes it.
    void setChecked(const QString& key, bool ticked);
    void setMode(ReceiptPrintMode mode);
    // A row or column typed and left.
    void enterNumber(const QString& key, int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void modeChanged();
    void labelsToggled();
    void fitRows();
    void receiptNumberToggled();
    void evaluateWarning();
    void columnEntered();
    void setRowShown(const QString& key, bool shown);
    void pickNote();

    std::shared_ptr<const ReceiptPrintOpening> opening_;
    QPushButton* labels_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* picture_ = nullptr;
    bool buyoutShown_ = false;
    bool labelsShown_ = false;
    bool warningShown_ = false;
};

// The declaration of the window for a receipt (exposed for tests).
platform::report::OptionWindowDeclaration oknoIzpisNabaveOptions(std::shared_ptr<const ReceiptPrintOpening> opening);

// The choices of the values a closed window left (its receipt from the opening).
ReceiptPrintCall receiptPrintCallOf(const ReceiptPrintOpening& opening, const QVariantMap& values);

// The window procedure: the window for the receipt the caller's values name; Completed
// once it started a print.
void OknoIzpisNabave(platform::ui::WindowContext& context, platform::ui::Request request,
                     platform::ui::Continuation done);

// Registers OknoIzpisNabave and the purchase reports menu OknoMenuIzpNabava with the
// shell, so that the receipt lists' print (F5) and other-reports (F7) buttons call them.
void installReceiptPrint();

}  // namespace purchasing
