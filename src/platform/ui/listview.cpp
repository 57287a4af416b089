#include "platform/ui/listview.h"

#include <algorithm>
#include <utility>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/core/picture.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/buttonrow.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/longwait.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowconventions.h"

namespace platform::ui {

// The controller's page as a table; columns in the declaration's order (the header
// shows them in the kept order).
class ListModel : public QAbstractTableModel {
public:
    // A highlighted cell's own colours (ListColumn's selected colours).
    static constexpr int kSelectedForegroundRole = Qt::UserRole + 1;
    static constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;

    explicit ListModel(ListController& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_.rowCount(); }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(list_.declaration().columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= list_.rowCount())
            return {};
        const ListColumn& column = list_.declaration().columns[std::size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole: return list_.cellText(index.row(), index.column()).trimmed();
        case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        case Qt::ForegroundRole: {
            const QColor c = list_.cellColours(index.row(), index.column()).foreground;
            if (c.isValid())
                return c;
            return bands() ? QVariant(QColor(Qt::black)) : QVariant();
        }
        case Qt::BackgroundRole: {
            const QColor c = list_.cellColours(index.row(), index.column()).background;
            if (c.isValid())
                return c;
            return bands() && index.row() % 2 == 0 ? QVariant(bands()->band) : QVariant();
        }
        case kSelectedForegroundRole: {
            const QColor c = list_.cellColours(index.row(), index.column()).selectedForeground;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case kSelectedBackgroundRole: {
            const QColor c = list_.cellColours(index.row(), index.column()).selectedBackground;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::FontRole:
            if (list_.isMarked(index.row())) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({}))
            return {};
        const ListColumn& column = list_.declaration().columns[std::size_t(section)];
        if (role == Qt::DisplayRole)
            return column.heading;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.headingAlignment | Qt::AlignVCenter);
        return {};
    }

private:
    const std::optional<RowBands>& bands() const { return list_.declaration().rowBands; }

    ListController& list_;
};

namespace {

// Text that reads at a glance on `background`: black on a light colour, white on a dark one.
QColor readableOn(const QColor& background)
{
    const double luminance = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luminance > 140 ? QColor(Qt::black) : QColor(Qt::white);
}

// Paints a highlighted cell in the colours its row asks for, else in the table's; a row
// that names only its highlight's background gets the text that reads on it.
class SelectedColoursDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant background = index.data(ListModel::kSelectedBackgroundRole);
        const QVariant foreground = index.data(ListModel::kSelectedForegroundRole);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            if (background.isValid())
                option->palette.setColor(group, QPalette::Highlight, background.value<QColor>());
            if (foreground.isValid())
                option->palette.setColor(group, QPalette::HighlightedText, foreground.value<QColor>());
            else if (background.isValid())
                option->palette.setColor(group, QPalette::HighlightedText, readableOn(background.value<QColor>()));
        }
    }
};

// The headings of a list: the heading of the column the list is sorted by shows the
// sort arrow in its direction. No heading keeps room for it: the columns keep the widths
// their characters and headings ask (a list that fits a window goes on fitting it), and
// the arrow stands beside the heading where the column has room.
class ListHeader : public QHeaderView {
public:
    ListHeader(const ListController& list, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), list_(list) {}

    // The arrow as the list is sorted: none while the list runs in its sort order's own
    // order.
    void showSort()
    {
        const int column = list_.sortColumn();
        if (column < 0)
            setSortIndicator(-1, Qt::AscendingOrder);
        else
            setSortIndicator(column, list_.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logical);
        if (isSortIndicatorShown()) {
            // The room QHeaderView keeps for the arrow beside every heading.
            QStyleOptionHeader option;
            initStyleOption(&option);
            size.rwidth() -= size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
        }
        return size;
    }

    const ListController& list_;
};

// Headings in two rows: a group's heading over its columns (across those that stand
// side by side), each column's own under it; a column outside the groups has its
// heading at full height.
class GroupedHeader : public ListHeader {
public:
    using ListHeader::ListHeader;

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(2 * s.height());
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        const QString group = list_.groupHeading(logical);
        if (group.isNull()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int half = rect.height() / 2;
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logical);
        // The group's cell spans its neighbours of the same group; each section paints
        // its own part of it.
        int first = visualIndex(logical);
        int last = first;
        while (first > 0 && sameGroup(logicalIndex(first - 1), logical))
            --first;
        while (last + 1 < count() && sameGroup(logicalIndex(last + 1), logical))
            ++last;
        const int left = sectionViewportPosition(logicalIndex(first));
        const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(left, rect.top(), right - left, half);
        option.text = group;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        painter->save();
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

private:
    bool sameGroup(int a, int b) const
    {
        for (const ListColumnGroup& g : list_.declaration().columnGroups)
            if (a >= g.first && a < g.first + g.count)
                return b >= g.first && b < g.first + g.count;
        return false;
    }
};

constexpr int kCellPadding = 8;   // pixels beside a column's characters
constexpr int kCodeLength = 20;   // text columns up to this many characters hold codes and marks
constexpr int kHintRows = 15;     // rows a list asks room for
constexpr int kPageBarEnd = 100;  // the page bar's range: 0 the list's start, this its end

int charWidth(const QWidget* w) { return std::max(1, QFontMetrics(w->font()).averageCharWidth()); }

int digitWidth(const QWidget* w)
{
    const QFontMetrics metrics(w->font());
    int widest = 1;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

}  // namespace

// Widths are kept in characters. Numbers, dates and codes are digits and capitals,
// wider than the font's average character: their columns are measured by the widest
// digit, other texts by the average character.
int ListView::unitWidth(int column) const
{
    const ListColumn& c = list_.declaration().columns[std::size_t(column)];
    const Picture picture = Picture::parse(c.picture);
    const bool digits = picture.kind() == Picture::Kind::Number || picture.kind() == Picture::Kind::Pattern ||
                        picture.kind() == Picture::Kind::Date || picture.kind() == Picture::Kind::Time ||
                        c.width <= kCodeLength;
    return digits ? digitWidth(table_) : charWidth(table_);
}

// The kept width in pixels; never narrower than the column's heading.
int ListView::columnPixels(int column) const
{
    const int cells = list_.columnWidth(column) * unitWidth(column) + kCellPadding;
    return std::max(cells, table_->horizontalHeader()->sectionSizeHint(column));
}

QSize ListView::sizeHint() const
{
    // Every column side by side and kHintRows rows, with the tabs, search line and
    // buttons: the layout's own hint with the table's part replaced.
    const QHeaderView* header = table_->horizontalHeader();
    const int frame = 2 * table_->frameWidth();
    const QSize table(frame + header->length(),
                      frame + header->sizeHint().height() + kHintRows * table_->verticalHeader()->defaultSectionSize());
    const QSize hint = QWidget::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    return {std::max(hint.width(), table.width() + margins.left() + margins.right()),
            hint.height() - table_->sizeHint().height() + table.height()};
}

// A window shown before its list (a waiting text first) grows to show the list,
// within its MDI area; it never shrinks.
void ListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (list_.stale())
        takeChangesLater();
    if (std::exchange(fitted_, true))
        return;
    QMdiSubWindow* child = nullptr;
    for (QWidget* w = parentWidget(); w && !child; w = w->parentWidget())
        child = qobject_cast<QMdiSubWindow*>(w);
    if (!child || !child->mdiArea() || child->isMaximized() || child->isMinimized())
        return;
    if (QLayout* own = child->widget() ? child->widget()->layout() : nullptr)
        own->activate();
    const QSize area = child->mdiArea()->viewport()->size();
    const QSize wanted = child->size().expandedTo(child->sizeHint()).boundedTo(area);
    if (wanted != child->size())
        child->resize(wanted);
    keepWithin(*child, area);  // inside the area, however wide its columns
}

ListView::ListView(ListController& controller, QWidget* parent) : QWidget(parent), list_(controller)
{
    const ListDeclaration& decl = list_.declaration();
    setWindowTitle(decl.title);
    auto* layout = new QVBoxLayout(this);
    if (!decl.heading.isEmpty()) {
        auto* heading = new QLabel(decl.heading, this);
        heading->setToolTip(decl.headingTip);
        layout->addWidget(heading);
    }

    if (decl.sortOrders.size() > 1) {
        tabs_ = new QTabBar(this);
        for (const ListSortOrder& order : decl.sortOrders)
            tabs_->addTab(order.caption);
        tabs_->setCurrentIndex(list_.sortOrder());
        connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
            if (!syncing_)
                list_.setSortOrder(tab);
        });
        layout->addWidget(tabs_);
    }

    auto* search = new QHBoxLayout;
    locator_ = new QLabel(this);
    query_ = new QLineEdit(this);
    queryMode_ = new QComboBox(this);
    queryMode_->addItem(QStringLiteral("^"), int(QueryMode::StartsWith));
    queryMode_->addItem(QStringLiteral("*"), int(QueryMode::Contains));
    queryMode_->setCurrentIndex(queryMode_->findData(int(decl.queryMode)));
    search->addWidget(locator_, 1);
    search->addWidget(queryMode_);
    search->addWidget(query_, 1);
    layout->addLayout(search);
    queryMode_->setVisible(!decl.queryLanguage);
    for (QWidget* w : {static_cast<QWidget*>(locator_), static_cast<QWidget*>(query_)})
        w->setVisible(!decl.embedded);
    if (decl.embedded)
        queryMode_->setVisible(false);
    connect(query_, &QLineEdit::returnPressed, this, &ListView::runQuery);
    connect(queryMode_, &QComboBox::currentIndexChanged, this, [this] {
        if (!query_->text().isEmpty())
            runQuery();
    });
    query_->installEventFilter(this);

    model_ = new ListModel(list_, this);
    table_ = new QTableView(this);
    table_->setHorizontalHeader(decl.columnGroups.empty() ? new ListHeader(list_, table_)
                                                          : new GroupedHeader(list_, table_));
    table_->setModel(model_);
    table_->setItemDelegate(new SelectedColoursDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are chosen whole: Tab and backtab leave them for the window's next control
    // (a button, whose check runs as it receives the focus) instead of walking the cells.
    table_->setTabKeyNavigation(false);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->verticalHeader()->hide();
    if (const auto& bands = decl.rowBands) {
        QPalette palette = table_->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, bands->selected);
            palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
        table_->setPalette(palette);
    } else if (decl.selectedColour.isValid()) {
        QPalette palette = table_->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, decl.selectedColour);
            palette.setColor(group, QPalette::HighlightedText, readableOn(decl.selectedColour));
        }
        table_->setPalette(palette);
    }
    table_->setContextMenuPolicy(Qt::DefaultContextMenu);
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);  // the table set its own state while taking the header
    header->setSortIndicatorClearable(true);
    showSort();
    const std::vector<int>& order = list_.columnOrder();
    for (int visual = 0; visual < int(order.size()); ++visual) {
        header->moveSection(header->visualIndex(order[std::size_t(visual)]), visual);
    }
    for (int c = 0; c < model_->columnCount({}); ++c)
        header->resizeSection(c, columnPixels(c));
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        list_.sortByColumn(column);
        showSort();  // a click on a heading that does not sort leaves the arrow where it was
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header] {
        std::vector<int> order;
        for (int visual = 0; visual < header->count(); ++visual)
            order.push_back(header->logicalIndex(visual));
        list_.setColumnOrder(std::move(order));
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!syncing_)
            list_.setColumnWidth(column, std::max(1, (size - kCellPadding) / unitWidth(column)));
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            list_.highlight(index.row());
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            list_.highlight(index.row());
            enter();
        }
    });
    // The rows with their page bar: the list holds a page, not the whole file, so the bar
    // tells whether rows lie before or after it and moves the list as the keys do.
    auto* rows = new QWidget(this);
    auto* rowsLayout = new QHBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    table_->setParent(rows);
    rowsLayout->addWidget(table_, 1);
    pageBar_ = new QScrollBar(Qt::Vertical, rows);
    pageBar_->setRange(0, kPageBarEnd);
    pageBar_->setPageStep(kPageBarEnd / 10);
    pageBar_->setFocusPolicy(Qt::NoFocus);
    rowsLayout->addWidget(pageBar_);
    connect(pageBar_, &QScrollBar::actionTriggered, this, &ListView::movePageBar);
    connect(pageBar_, &QScrollBar::sliderReleased, this, [this] {
        // A handle dragged to an end goes there; elsewhere it goes back to where the page is.
        const int at = pageBar_->sliderPosition();
        if (at <= pageBar_->pageStep())
            list_.home();
        else if (at >= kPageBarEnd - pageBar_->pageStep())
            list_.end();
        showPageBar();
    });
    if (list_.children().empty() || decl.childrenBelow) {
        layout->addWidget(rows, 1);
    } else {
        auto* side = new QHBoxLayout;
        side->addWidget(rows, 1);
        for (auto& child : list_.children()) {
            auto* view = new ListView(*child, this);
            childViews_.push_back(view);
            side->addWidget(view, 1);
        }
        layout->addLayout(side, 1);
    }
    if (decl.panel.make) {
        panel_ = decl.panel.make(list_);
        layout->addWidget(panel_);
    }

    auto* row = new ButtonRow;
    row->setSpacing(layout->spacing());
    auto addButton = [&](ListAction action, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        if (list_.hasCheck(action))
            arrivals_.push_back(ButtonArrival::attach(
                *b, [this, action](ButtonArrival::Moment) { return list_.check(action) == ButtonCheck::Passes; },
                [this, action] { press(action, PressCheck::RanOnFocus); }, ButtonArrival::Mnemonic::OnlyMoves));
        else
            connect(b, &QPushButton::clicked, this, [this, action] { press(action); });
        buttons_.emplace_back(action, b);
        row->addWidget(b);
    };
    addButton(ListAction::Select, decl.buttons.select);
    addButton(ListAction::Insert, decl.buttons.insert);
    addButton(ListAction::Change, decl.buttons.change);
    addButton(ListAction::Delete, decl.buttons.remove);
    buttons_.back().second->setToolTip(decl.buttons.removeTip);
    for (const ListExtraButton& extra : decl.extraButtons) {
        auto* b = new QPushButton(extra.caption, this);
        if (const QIcon picture = extra.icon ? extra.icon() : QIcon(); !picture.isNull()) {
            b->setIcon(picture);
            b->setIconSize(QSize(22, 22));
            b->setText(QString());
            b->setAccessibleName(QString(extra.caption).remove(u'&'));
        }
        b->setToolTip(extra.tip);
        b->setAutoDefault(false);
        if (extra.check)
            arrivals_.push_back(ButtonArrival::attach(
                *b,
                [this, &extra](ButtonArrival::Moment moment) {
                    if (list_.check(extra) == ButtonCheck::Passes)
                        return true;
                    if (moment == ButtonArrival::Moment::Press && extra.refusedPress)
                        extra.refusedPress(list_);
                    return false;
                },
                [this, &extra] { list_.press(extra, PressCheck::RanOnFocus); }, ButtonArrival::Mnemonic::OnlyMoves));
        else
            connect(b, &QPushButton::clicked, this, [this, &extra] { list_.press(extra); });
        extra_.push_back(b);
        row->addWidget(b);
    }
    if (decl.marker) {
        markAll_ = new QCheckBox(decl.markAllCaption, this);
        markAll_->setToolTip(decl.markAllTip);
        connect(markAll_, &QCheckBox::toggled, this, [this](bool all) {
            if (!syncing_)
                all ? list_.markAll() : list_.clearMarks();
        });
        row->addWidget(markAll_);
    }
    if (decl.recordNote) {
        note_ = new QLineEdit(this);
        note_->setReadOnly(true);
        note_->setFocusPolicy(Qt::NoFocus);
        note_->setMaximumWidth(20 * charWidth(note_) + 12);
        row->addWidget(note_);
    }
    if (!decl.embedded) {
        addButton(ListAction::Close, decl.buttons.close);
        row->setTrailing(buttons_.back().second);
    }
    layout->addLayout(row);
    if (decl.childrenBelow && !list_.children().empty()) {
        // The lists that follow the highlighted row, side by side under it.
        auto* below = new QHBoxLayout;
        for (auto& child : list_.children()) {
            auto* view = new ListView(*child, this);
            view->layout()->setContentsMargins(0, 0, 0, 0);
            childViews_.push_back(view);
            below->addWidget(view, 1);
        }
        layout->addLayout(below, 1);
    }

    list_.changed = [this] { refresh(); };
    showRowsOf(list_, [this] { table_->setFocus(Qt::OtherFocusReason); });
    list_.ordering = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    list_.runLong = [this](const std::function<void()>& work) {
        waiting_ = true;
        (void)waitShowingProgress(this, work, LongWait{QStringLiteral("Razvrščam vrstice seznama ...")});
        waiting_ = false;
        if (std::exchange(changesAfterWait_, false))
            takeChangesLater();
    };
    refresh();
    table_->setFocus();
    // Told on the thread that committed: only noted here, taken from the event loop.
    notices_ = &list_.context().data().environment().changes();
    changeListener_ = notices_->listen([this] { takeChangesLater(); });
}

ListView::~ListView()
{
    notices_->unlisten(changeListener_);
    list_.changed = nullptr;
    stopShowingRowsOf(list_);
    list_.ordering = nullptr;
    list_.runLong = nullptr;
}

void ListView::takeChangesLater()
{
    if (changePending_->exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, pending = changePending_] {
            pending->store(false);
            takeChanges();
        },
        Qt::QueuedConnection);
}

void ListView::takeChanges()
{
    // Told while a worker takes the list's order: taken once it has.
    if (waiting_) {
        changesAfterWait_ = true;
        return;
    }
    if (isVisible() && isEnabled() && list_.onTop())
        list_.followChanges();
}

void ListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled() && list_.stale())
        takeChangesLater();
}

QPushButton* ListView::button(ListAction action) const
{
    for (const auto& [a, b] : buttons_)
        if (a == action)
            return b;
    return nullptr;
}

void ListView::showSort() { static_cast<ListHeader*>(table_->horizontalHeader())->showSort(); }

void ListView::refresh()
{
    syncing_ = true;
    model_->reload();
    if (list_.highlighted() >= 0)
        table_->selectRow(list_.highlighted());
    // Another row under a button that kept the focus (the wheel moves the rows without
    // taking it): the check that passed on arrival was about the row before.
    if (const std::int64_t row = list_.highlighted() >= 0 ? list_.rowId(list_.highlighted()) : -1; row != shownRow_) {
        shownRow_ = row;
        for (ButtonArrival* arrival : arrivals_)
            arrival->forget();
    }
    if (tabs_)
        tabs_->setCurrentIndex(list_.sortOrder());
    showSort();
    locator_->setText(list_.locatorText());
    if (note_)
        note_->setText(list_.noteText());
    if (markAll_)
        markAll_->setChecked(list_.allMarked());
    showPageBar();
    if (panel_ && list_.declaration().panel.refresh)
        list_.declaration().panel.refresh(panel_, list_);
    const ListButtons& captions = list_.declaration().buttons;
    for (const auto& [action, b] : buttons_) {
        const QString& caption = action == ListAction::Select   ? captions.select
                                 : action == ListAction::Insert ? captions.insert
                                 : action == ListAction::Change ? captions.change
                                 : action == ListAction::Delete ? captions.remove
                                                                : captions.close;
        const bool shown = action == ListAction::Select ? list_.selectMode()
                                                        : !list_.declaration().embedded || list_.isAvailable(action);
        b->setVisible(!caption.isEmpty() && shown);
        b->setEnabled(list_.isEnabled(action));
    }
    const auto& extras = list_.declaration().extraButtons;
    for (std::size_t i = 0; i < extra_.size(); ++i)
        extra_[i]->setEnabled(list_.isEnabled(extras[i]));
    syncing_ = false;
    if (list_.isClosed() && !reported_) {
        reported_ = true;
        if (finished)
            finished(list_.response());
    }
}

void ListView::runQuery()
{
    list_.setQuery(query_->text(), QueryMode(queryMode_->currentData().toInt()));
    table_->setFocus();
}

void ListView::fitPage()
{
    const int rowHeight = std::max(1, table_->verticalHeader()->defaultSectionSize());
    const int rows = std::max(1, table_->viewport()->height() / rowHeight);
    if (rows != list_.pageSize() && !list_.isClosed())
        list_.setPageSize(rows);
}

void ListView::showPageBar()
{
    const bool before = list_.rowsBeforePage(), after = list_.rowsAfterPage();
    const bool outside = !list_.isEmpty() && (before || after);
    // Always beside the rows (the rows keep their width); usable while rows lie outside
    // the page, its handle where the page stands: at the start, at the end, or between.
    const QSignalBlocker quiet(pageBar_);
    pageBar_->setEnabled(outside);
    pageBar_->setRange(0, outside ? kPageBarEnd : 0);
    pageBar_->setSliderPosition(!before ? 0 : !after ? kPageBarEnd : kPageBarEnd / 2);
}

void ListView::movePageBar(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: list_.down(); break;
    case QAbstractSlider::SliderSingleStepSub: list_.up(); break;
    case QAbstractSlider::SliderPageStepAdd: list_.pageDown(); break;
    case QAbstractSlider::SliderPageStepSub: list_.pageUp(); break;
    case QAbstractSlider::SliderToMinimum: list_.home(); break;
    case QAbstractSlider::SliderToMaximum: list_.end(); break;
    default: return;  // a drag moves the list when the handle is let go
    }
    showPageBar();
    table_->setFocus();
}

void ListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPage();
}

void ListView::press(ListAction action, PressCheck checked)
{
    list_.trigger(
        action,
        [this](Response) {
            if (!list_.isClosed())
                table_->setFocus();  // the list gets the focus back after a form
        },
        checked);
}

void ListView::enter() { press(list_.selectMode() ? ListAction::Select : ListAction::Change); }

QMenu* ListView::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<ListAction, const char*> items[] = {{ListAction::Insert, "&Insert"},
                                                        {ListAction::Change, "&Change"},
                                                        {ListAction::Delete, "&Delete"},
                                                        {ListAction::Select, "&Select"}};
    for (const auto& [action, caption] : items) {
        if (!list_.isAvailable(action))
            continue;
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setEnabled(list_.isEnabled(action));
        connect(a, &QAction::triggered, this, [this, action = action] { press(action); });
    }
    return menu;
}

bool ListView::key(QKeyEvent* event)
{
    for (const ListExtraButton& extra : list_.declaration().extraButtons) {
        if (extra.key != 0 && extra.key == event->key() && event->modifiers() == Qt::NoModifier) {
            list_.press(extra);
            return true;
        }
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ctrl ? press(ListAction::Change) : enter();
        return true;
    case Qt::Key_Insert: press(ListAction::Insert); return true;
    case Qt::Key_Delete: press(ListAction::Delete); return true;
    case Qt::Key_Up: list_.up(); return true;
    case Qt::Key_Down: list_.down(); return true;
    case Qt::Key_PageUp: list_.pageUp(); return true;
    case Qt::Key_PageDown: list_.pageDown(); return true;
    case Qt::Key_Home: list_.home(); return true;
    case Qt::Key_End: list_.end(); return true;
    case Qt::Key_Backspace: list_.locatorBackspace(); refresh(); return true;
    case Qt::Key_F6: openCalendar(table_); return true;
    case Qt::Key_A:
        if (ctrl && list_.declaration().marker) {
            list_.markAll();
            return true;
        }
        break;
    case Qt::Key_Space:
        if (ctrl) {
            list_.toggleMark(list_.highlighted());
            return true;
        }
        break;
    default: break;
    }
    const QString text = event->text();
    if (!ctrl && text.size() == 1 && text.at(0).isPrint()) {
        list_.locatorKey(text.at(0));
        refresh();
        return true;
    }
    return false;
}

// The calendar starts from the focused control's contents: the query line's text, or
// the highlighted row's text in the sort column. A chosen date goes into the query
// line and runs it, as if typed; the list box takes no text.
void ListView::openCalendar(QWidget* control)
{
    QString start;
    if (control == query_) {
        start = query_->text();
    } else if (list_.highlighted() >= 0 && !list_.declaration().columns.empty()) {
        start = list_.cellText(list_.highlighted(), std::max(0, list_.sortColumn())).trimmed();
    }
    openCalendarPopup(this, start, Picture(), [view = QPointer<ListView>(this), control](const QString& chosen) {
        if (!view || chosen.isEmpty() || control != view->query_ || view->list_.isClosed())
            return;
        view->query_->setText(chosen);
        view->runQuery();
    });
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress)
        return key(static_cast<QKeyEvent*>(event));
    if (watched == table_ && event->type() == QEvent::FocusIn && list_.stale())
        takeChangesLater();
    if (watched == query_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6) {
        openCalendar(query_);
        return true;
    }
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            delta > 0 ? list_.up() : list_.down();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            const QModelIndex index = table_->indexAt(e->pos());
            if (index.isValid())
                list_.highlight(index.row());
            buildMenu()->popup(e->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && list_.declaration().marker) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex index = table_->indexAt(e->position().toPoint());
            if (index.isValid() && e->button() == Qt::LeftButton &&
                ((e->modifiers() & Qt::ControlModifier) || list_.declaration().marksByClick)) {
                list_.highlight(index.row());
                list_.toggleMark(index.row());
                return true;
            }
        }
        if (event->type() == QEvent::Resize)
            fitPage();
    }
    return QWidget::eventFilter(watched, event);
}

// --- a list as a window of its own --------------------------------------------------------------

namespace {

class ListDialog : public QDialog {
public:
    ListDialog(WindowContext& context, const ListDeclaration& declaration, std::optional<Settings> settings,
               QWidget* parent)
        : QDialog(parent), list_(context, declaration, std::move(settings))
    {
        setWindowTitle(declaration.title);
        setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        opened_ = list_.open();
        view_ = new ListView(list_, this);
        view_->finished = [this](Response r) { done(r == Response::Completed ? Accepted : Rejected); };
        layout->addWidget(view_);
        if (auto& s = list_.settings(); s && declaration.keepsPosition)
            restoreWindowPlacement(*this, *s, declaration.procedure, Sizing::Resizable);
    }
    ~ListDialog() override
    {
        storePlacement();
        finishing_ = true;
        delete view_;  // before the list it shows
    }

    bool opened() const { return opened_; }
    Response response() const { return list_.response(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // As wide as its columns, but on the screen: its own bars scroll the rest.
        if (!std::exchange(fitted_, true))
            keepOnScreen(*this);
    }

    void done(int result) override
    {
        // Esc or the title bar's close button act as the close button, which waits
        // while a form that the list called is open.
        if (finishing_ || (list_.formOpen() && !list_.isClosed()))
            return;
        finishing_ = true;
        storePlacement();
        list_.close();
        QDialog::done(result);
    }

private:
    void storePlacement()
    {
        auto& s = list_.settings();
        if (placed_ || !s || !list_.declaration().keepsPosition)
            return;
        placed_ = true;
        storeWindowPlacement(*this, *s, list_.declaration().procedure, Sizing::Resizable);
    }

    ListController list_;
    ListView* view_ = nullptr;
    bool opened_ = false;
    bool placed_ = false;
    bool finishing_ = false;
    bool fitted_ = false;
};

}  // namespace

void openListWindow(WindowContext& context, const ListDeclaration& declaration, QWidget* owner,
                    std::optional<Settings> settings, Continuation done)
{
    openWindowDialog(
        owner,
        [&context, &declaration, settings](QWidget* parent) -> QDialog* {
            auto* window = new ListDialog(context, declaration, settings, parent);
            if (!window->opened())
                QMetaObject::invokeMethod(window, [window] { window->reject(); }, Qt::QueuedConnection);
            return window;
        },
        [&context, done = context.answering(std::move(done))](QDialog* dialog) {
            const auto* window = static_cast<ListDialog*>(dialog);
            const Response response = window ? window->response() : Response::Cancelled;
            context.odzivOkna = response;
            if (done)
                done(response);
        });
}

void openList(const ListDeclaration& declaration, WindowContext& context, Request request, Continuation done)
{
    context.zahtevaOkna = request;
    openListWindow(context, declaration, context.window, context.settings, std::move(done));
}

namespace {

// The content of a list's MDI child; it keeps the child's place in the list's section.
// `owner` keeps the list's controller (with what else keeps it) as long as the window.
class ListChild : public QWidget {
public:
    ListChild(WindowContext& context, ListController& list, std::shared_ptr<void> owner,
              const std::function<bool()>& open)
        : context_(context), owner_(std::move(owner)), list_(list)
    {
        if (!context_.window) {
            context_.window = this;
            ownsWindow_ = true;
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        opened_ = open ? open() : list_.open();
        view_ = new ListView(list_, this);
        view_->finished = [this](Response) {
            if (!ending_)
                mdiChild() ? mdiChild()->close() : close();
        };
        layout->addWidget(view_);
        setWindowTitle(list_.declaration().title);
        // It keeps its child's place itself, in its list's section, where its list keeps one.
        declareOwnPlace(*this);
    }
    ~ListChild() override
    {
        if (ownsWindow_)
            context_.window = nullptr;
        delete view_;  // before the list it shows
    }

    bool opened() const { return opened_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (placed_)
            return;
        placed_ = true;
        QMdiSubWindow* child = mdiChild();
        if (!child || !keepsPosition())
            return;
        restoreWindowPlacement(*child, *list_.settings(), list_.declaration().procedure, Sizing::Resizable);
        // A place kept by the same list shown as a picker on its own is a place on the
        // screen: inside the frame it must still lie within the area.
        if (child->mdiArea() && !child->isMaximized())
            keepWithin(*child, child->mdiArea()->viewport()->size());
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (!ending_) {
            ending_ = true;
            if (QMdiSubWindow* child = mdiChild(); child && keepsPosition())
                storeWindowPlacement(*child, *list_.settings(), list_.declaration().procedure, Sizing::Resizable);
            context_.closeWindows();  // the forms and pickers it called, then the list
        }
        QWidget::closeEvent(event);
    }

private:
    QMdiSubWindow* mdiChild() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }
    bool keepsPosition() { return list_.settings() && list_.declaration().keepsPosition; }

    WindowContext& context_;
    std::shared_ptr<void> owner_;
    ListController& list_;
    ListView* view_ = nullptr;
    bool opened_ = false;
    bool ownsWindow_ = false;
    bool placed_ = false;
    bool ending_ = false;
};

}  // namespace

QWidget* openListChild(ListController& list, std::shared_ptr<void> owner, const std::function<bool()>& open,
                       WindowContext& context)
{
    auto child = std::make_unique<ListChild>(context, list, std::move(owner), open);
    return child->opened() ? child.release() : nullptr;
}

QWidget* openListChild(const ListDeclaration& declaration, WindowContext& context)
{
    auto list = std::make_shared<ListController>(context, declaration, context.settings);
    return openListChild(*list, list, {}, context);
}

}  // namespace platform::ui
