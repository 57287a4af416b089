/*
 * Shows the data files in a table with tick boxes and action buttons, and a progress dialog while
 * an action runs. FileMaintenance holds the state: showRows redraws the table from a copy of its
 * rows, while ticks and the highlighted row go back to it through signals. runAction starts the
 * run first and opens the dialog after, so the dialog has to cope with a run that is already over.
 * The run's signals come from a worker thread; both widgets connect as receivers, so their slots
 * run on the GUI thread.
 */
#include "shell/filemaintenancewindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

#include "platform/services/qtmessageservice.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"

namespace shell {

namespace {

// The values are the table's column indexes, so their order must match the header labels and the
// column count of 4 set in the window's constructor.
enum Column { Tick, Table, Records, File };

// A text shown in a field of `width` characters.
QString shownIn(const QString& text, int width)
{
    // Cut without an ellipsis: at width 20 a text of 25 characters shows its first 20, a shorter
    // one is unchanged.
    return text.left(width);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Progress window

FileMaintenanceProgress::FileMaintenanceProgress(FileMaintenance& run, QWidget* parent)
    : QDialog(parent),
      run_(&run),
      file_(new QLabel(this)),
      action_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      percent_(new QLabel(this)),
      left_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Progress..."));
    bar_->setRange(0, 100);
    // The number stands in percent_ beside the bar instead.
    bar_->setTextVisible(false);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Current File :")), 0, 0);
    grid->addWidget(file_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Action :")), 1, 0);
    grid->addWidget(action_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Progress :")), 2, 0);
    grid->addWidget(bar_, 2, 1);
    grid->addWidget(percent_, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Files Left     :")), 3, 0);
    grid->addWidget(left_, 3, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setMinimumWidth(320);

    connect(cancel_, &QPushButton::clicked, this, &FileMaintenanceProgress::reject);
    connect(&run, &FileMaintenance::progressChanged, this, &FileMaintenanceProgress::refresh);
    connect(&run, &FileMaintenance::finished, this, &QDialog::accept);
    // The run may have ended before finished was connected, and then no signal would close the
    // dialog. The accept is queued so that it takes effect once the event loop runs, not inside
    // the constructor; a second accept from finished does no harm.
    if (!run.isRunning())
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    refresh();
}

void FileMaintenanceProgress::refresh()
{
    // run_ turns null when the maintenance object is destroyed.
    if (!run_)
        return;
    const MaintenanceProgress p = run_->progress();
    constexpr int kShownCharacters = 20;
    file_->setText(shownIn(p.currentFile, kShownCharacters));
    action_->setText(shownIn(p.action, kShownCharacters));
    bar_->setValue(p.percent);
    percent_->setText(QString::number(p.percent));
    left_->setText(QString::number(p.filesLeft));
}

// Reached from the Cancel button, and also from Escape and the title bar's close button, which
// QDialog sends here. During a run it only asks for the stop; the dialog then closes through
// finished and accept.
void FileMaintenanceProgress::reject()
{
    if (!run_ || !run_->isRunning()) {
        QDialog::reject();
        return;
    }
    // The window stays until the run has noticed and ended.
    run_->cancel();
    // Shows that the request was taken; the run may still need a while to end its current step.
    cancel_->setEnabled(false);
}

// ---------------------------------------------------------------------------------
// Main window

FileMaintenanceWindow::FileMaintenanceWindow(platform::data::DataContext& context, QWidget* parent)
    : QWidget(parent), maintenance_(new FileMaintenance(context, this)), list_(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("File Manager"));
    list_->setColumnCount(4);
    list_->setHorizontalHeaderLabels({QString(), QStringLiteral("Table"), QStringLiteral("Records"),
                                      QStringLiteral("File")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    // The rows must exist before showRows puts items into them. The count stays fixed, one row for
    // each label.
    list_->setRowCount(int(FileMaintenance::labels().size()));
    showRows();
    list_->resizeColumnsToContents();
    list_->setColumnWidth(File, 360);
    // Row 0 is also where FileMaintenance starts its highlighted row, so the two agree although
    // currentCellChanged is connected only further down.
    list_->setCurrentCell(0, Table);

    struct Button {
        QString caption;
        QString tip;
        QStyle::StandardPixmap icon;
        std::function<void()> act;
    };
    auto* close = new QPushButton(QStringLiteral("&Done"));
    close->setToolTip(QStringLiteral("Close this window"));
    const std::vector<Button> buttons = {
        {QStringLiteral("&Tag All"), QStringLiteral("Tag all the files"), QStyle::SP_DialogYesButton,
         [this] {
             maintenance_->tagAll();
             showRows();
         }},
        {QStringLiteral("&Untag All"), QStringLiteral("Untag all of the files"), QStyle::SP_DialogNoButton,
         [this] {
             maintenance_->untagAll();
             showRows();
         }},
        {QStringLiteral("&Build"), QStringLiteral("Build the key files for the tagged data files"),
         QStyle::SP_CustomBase, [this] { runAction(MaintenanceAction::Build); }},
        {QStringLiteral("&Pack"), QStringLiteral("Pack the tagged data files"), QStyle::SP_CustomBase,
         [this] { runAction(MaintenanceAction::Pack); }},
        {QStringLiteral("&Release"), QStringLiteral("Release any held records in the tagged files"),
         QStyle::SP_CustomBase, [this] { runAction(MaintenanceAction::Release); }},
        {QStringLiteral("&Fix"), QString(), QStyle::SP_CustomBase, [this] { runAction(MaintenanceAction::Fix); }},
        {QStringLiteral("&Info"), QString(), QStyle::SP_CustomBase, [this] { runAction(MaintenanceAction::Info); }},
    };
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        auto* push = new QPushButton(b.caption);
        // SP_CustomBase serves in the table above as the mark for "no icon".
        if (b.icon != QStyle::SP_CustomBase)
            push->setIcon(style()->standardIcon(b.icon));
        push->setToolTip(b.tip);
        // Qt keeps its own copy of the function, so the click still works after the local list of
        // buttons is gone.
        connect(push, &QPushButton::clicked, this, b.act);
        row->addWidget(push);
    }
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    resize(760, 520);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the first showRows, so filling the table does not reach rowChanged.
    connect(list_, &QTableWidget::cellChanged, this, &FileMaintenanceWindow::rowChanged);
    connect(list_, &QTableWidget::currentCellChanged, this,
            [this](int current, int, int, int) { maintenance_->setCurrent(current); });
    connect(maintenance_, &FileMaintenance::finished, this, &FileMaintenanceWindow::showRows);
}

// Finds a button by its exact text, mnemonic included: "&Build" matches, "Build" does not. Null
// when there is none.
QPushButton* FileMaintenanceWindow::button(const QString& caption) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void FileMaintenanceWindow::showRows()
{
    // Setting the items emits cellChanged; the flag keeps rowChanged from taking these changes for
    // ticks by the user.
    showing_ = true;
    const auto rows = maintenance_->rows();
    // Table row i is row i of FileMaintenance, and rowChanged and setCurrent pass the index back
    // unchanged. Sorting the table would therefore tag the wrong files.
    for (int i = 0; i < int(rows.size()); ++i) {
        const MaintenanceRow& r = rows[std::size_t(i)];
        auto* tick = list_->item(i, Tick);
        // The items of a row are made together on the first call; later calls find the tick item
        // and only update the contents.
        if (!tick) {
            tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            list_->setItem(i, Tick, tick);
            for (int c : {Table, Records, File})
                list_->setItem(i, c, new QTableWidgetItem);
        }
        tick->setCheckState(r.tagged ? Qt::Checked : Qt::Unchecked);
        list_->item(i, Table)->setText(r.label);
        list_->item(i, Records)->setText(r.records);
        list_->item(i, File)->setText(r.file);
    }
    showing_ = false;
}

void FileMaintenanceWindow::rowChanged(int row, int column)
{
    if (showing_ || column != Tick)
        return;
    // The state is read from the item because the signal carries only the position.
    maintenance_->setTagged(row, list_->item(row, Tick)->checkState() == Qt::Checked);
}

// A start that is refused, as while another run is on, opens no dialog. The result callback is
// empty because the rows are refreshed by finished, however the dialog closes.
void FileMaintenanceWindow::runAction(MaintenanceAction action)
{
    if (!maintenance_->start(action))
        return;
    platform::openWindowDialog(
        this, [this](QWidget* parent) { return new FileMaintenanceProgress(*maintenance_, parent); },
        [](QDialog*) {});
}

QWidget* startUpravljanjeDatotek(platform::ui::WindowContext& context)
{
    auto* window = new FileMaintenanceWindow(context.data());
    platform::ui::declareOwnPlace(*window);  // it opens where the frame puts it
    return window;
}

}  // namespace shell
