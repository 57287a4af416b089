#pragma once
// The progress window of a pass: its title, the user text, a thermometer, the
// percentage text and the cancel button. Closing it cancels the pass too; it
// closes itself when the pass ends.

#include <optional>

#include <QDialog>
#include <QPointer>

#include "platform/config/settings.h"
#include "platform/report/pass.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::report {

class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    ProgressDialog(PassController& pass, QWidget* parent = nullptr);

    // Opens the window of a pass for `owner` (it blocks only that window). With
    // settings, the window keeps its place and size in the section named after the
    // pass's procedure.
    static void open(PassController& pass, QWidget* owner, std::optional<Settings> settings = std::nullopt);

    void reject() override;

private:
    void refresh();

    QPointer<PassController> pass_;
    QLabel* userText_;
    QProgressBar* bar_;
    QLabel* percentText_;
    QPushButton* cancel_;
};

}  // namespace platform::report
