#pragma once
// NastavitveRacuna " NASTAVITVE IZPISA RAČUNA": the two layout options of the printed
// invoice, the number of empty lines at the top of the invoice header
// (GLO:PRAZNEVRSTICERACUN) and the line in the header (GLO:RACUNCRTA), kept in section
// "RAČUN" of ".\KAL.INI".
//
// The two controls edit the shared settings: a value is in effect for every later print
// of this run as soon as its control is left. "V redu" writes both keys as whole numbers
// in one save of the settings file (a failed save names the file); "Prekliči" writes
// nothing, so the values last only for this run. A print already running took its
// settings by value when it started (invoiceprint::PrintSettings) and keeps them.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/config/settings.h"

class QCheckBox;
class QLineEdit;

namespace shell {
struct Globals;
}

namespace platform::ui {
class WindowContext;
}

namespace invoices {

namespace printsettings {
inline const QString kProcedure = QStringLiteral("NastavitveRacuna");
inline const QString kTitle = QStringLiteral(" NASTAVITVE IZPISA RAČUNA");
inline const QString kSection = QStringLiteral("RAČUN");
inline const QString kEmptyLinesKey = QStringLiteral("Stevilo praznih vrstic v glavi racuna");
inline const QString kLineKey = QStringLiteral("Crta v glavi racuna");
}  // namespace printsettings

class InvoicePrintSettingsEdit {
public:
    // `shared`: the program's settings globals; `file`: ".\KAL.INI".
    InvoicePrintSettingsEdit(shell::Globals& shared, platform::Settings file);

    int emptyLines() const { return emptyLines_; }
    bool line() const { return line_; }
    // The field holds up to 2 digits; anything else is cut to them.
    void setEmptyLines(int lines);
    void setLine(bool on) { line_ = on; }
    // The number as the field shows it: blank at 0.
    QString emptyLinesText() const;

    // A control left: the shared settings take the values.
    void share();
    // "V redu": the file, then the shared settings. False (shown, naming the file) when
    // the file could not be written: the shared settings are not changed by it then.
    bool confirm(QWidget* parent = nullptr);

    const platform::Settings& file() const { return file_; }

private:
    shell::Globals& shared_;
    platform::Settings file_;
    int emptyLines_ = 0;
    bool line_ = false;
};

class InvoicePrintSettingsWindow : public QWidget {
public:
    InvoicePrintSettingsWindow(platform::ui::WindowContext& context, platform::Settings file,
                               QWidget* parent = nullptr);

    InvoicePrintSettingsEdit& edit() { return edit_; }
    QLineEdit* emptyLinesField() const { return emptyLines_; }
    QCheckBox* lineBox() const { return line_; }
    // "V redu" and "Prekliči" as the buttons do them.
    void accept();
    void reject();

private:
    void finish();

    platform::ui::WindowContext& context_;
    InvoicePrintSettingsEdit edit_;
    QLineEdit* emptyLines_ = nullptr;
    QCheckBox* line_ = nullptr;
};

// The window started from the menu; nullptr without a settings file.
QWidget* startNastavitveRacuna(platform::ui::WindowContext& context);

}  // namespace invoices
