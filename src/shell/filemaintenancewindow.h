#pragma once
// The widgets of the data-file maintenance "File Manager" (filemaintenance.h): the
// list with its buttons, and the progress window of a run.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "shell/filemaintenance.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace shell {

class FileMaintenanceProgress : public QDialog {
    Q_OBJECT
public:
    FileMaintenanceProgress(FileMaintenance& run, QWidget* parent = nullptr);
    void reject() override;

    QLabel* currentFile() const { return file_; }
    QLabel* actionText() const { return action_; }
    QLabel* filesLeft() const { return left_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void refresh();

    QPointer<FileMaintenance> run_;
    QLabel* file_;
    QLabel* action_;
    QProgressBar* bar_;
    QLabel* percent_;
    QLabel* left_;
    QPushButton* cancel_;
};

class FileMaintenanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit FileMaintenanceWindow(platform::data::DataContext& context, QWidget* parent = nullptr);

    FileMaintenance& maintenance() { return *maintenance_; }
    QTableWidget* list() const { return list_; }
    QPushButton* button(const QString& caption) const;

    // A button of the five actions: the run with its progress window.
    void runAction(MaintenanceAction action);

private:
    void showRows();
    void rowChanged(int row, int column);

    FileMaintenance* maintenance_;
    QTableWidget* list_;
    bool showing_ = false;
};

}  // namespace shell
