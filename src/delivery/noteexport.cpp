#include "delivery/noteexport.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "delivery/openwindows.h"
#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/listcontroller.h"
#include "shell/procedures.h"

namespace delivery {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;

// --- the hand-over -----------------------------------------------------------------------------

void MarkedNoteLines::copyInto(QVariantMap& values) const
{
    QVariantList list;
    for (const NoteLineId& l : lines)
        list.push_back(QVariantMap{{QStringLiteral("VrstaProdaje"), l.document.vrstaProdaje},
                                   {QStringLiteral("Enota"), l.document.enota},
                                   {QStringLiteral("OznakaDokumenta"), l.document.oznakaDokumenta},
                                   {QStringLiteral("VrstaPrometa"), l.document.vrstaPrometa},
                                   {QStringLiteral("StevilkaDokumenta"), l.document.stevilkaDokumenta},
                                   {QStringLiteral("PostavkaDokumenta"), l.postavkaDokumenta}});
    values.insert(noteexport::kMarked, list);
}

std::optional<MarkedNoteLines> MarkedNoteLines::from(const QVariantMap& values)
{
    const QVariant v = values.value(noteexport::kMarked);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    MarkedNoteLines out;
    for (const QVariant& item : v.toList()) {
        const QVariantMap m = item.toMap();
        NoteLineId id;
        id.document.vrstaProdaje = m.value(QStringLiteral("VrstaProdaje")).toString();
        id.document.enota = static_cast<std::uint16_t>(m.value(QStringLiteral("Enota")).toUInt());
        id.document.oznakaDokumenta = m.value(QStringLiteral("OznakaDokumenta")).toString();
        id.document.vrstaPrometa = static_cast<std::uint16_t>(m.value(QStringLiteral("VrstaPrometa")).toUInt());
        id.document.stevilkaDokumenta = m.value(QStringLiteral("StevilkaDokumenta")).toInt();
        id.postavkaDokumenta = static_cast<std::uint16_t>(m.value(QStringLiteral("PostavkaDokumenta")).toUInt());
        out.lines.push_back(id);
    }
    return out;
}

void MarkedNoteLines::forget(QVariantMap& values) { values.remove(noteexport::kMarked); }

// --- the workbook ----------------------------------------------------------------------------------

const std::vector<QString>& exportHeadings()
{
    static const std::vector<QString> headings = {
        QStringLiteral("DOKPROME:DatumDokumenta"),   QStringLiteral("DOKPROME:StevilkaDokumenta"),
        QStringLiteral("DOKPROME:PostavkaDokumenta"), QStringLiteral("DOKPROME:EAN"),
        QStringLiteral("DOKPROME:Naziv"),             QStringLiteral("DOKPROME:Kolicina"),
        QStringLiteral("DOKPROME:NazivEM"),           QStringLiteral("DOKPROME:ProdajnaCenaBrezDDV"),
        QStringLiteral("DOKPROME:ProdajnaCenazDDV"),  QStringLiteral("DOKPROME:StopnjaDDV"),
        QStringLiteral("DOKPROME:PopustiRabati")};
    return headings;
}

// --- the pass ----------------------------------------------------------------------------------------

NoteExportPass::NoteExportPass(std::vector<NoteLineId> lines, QString path)
    : lines_(std::move(lines)),
      path_(std::move(path)),
      sheet_(std::make_unique<platform::report::XlsxSheet>(QStringLiteral("DOBAVNICA")))
{
    const auto& headings = exportHeadings();
    const double widths[] = {12, 10, 8, 15, 40, 12, 10, 14, 14, 10, 10};
    for (int c = 0; c < int(headings.size()); ++c) {
        sheet_->heading(0, c, headings[std::size_t(c)]);
        sheet_->setColumnWidth(c, widths[c]);
    }
}

NoteExportPass::~NoteExportPass() = default;

int NoteExportPass::percent() const
{
    return lines_.empty() ? 100 : int(next_ * 100 / lines_.size());
}

bool NoteExportPass::step(DataContext& data, int count)
{
    if (result_)
        return false;
    FileAccess& file = *data.file(u"DOKPROME");
    if (file.open(Report::Quiet) != Status::Ok) {
        result_ = NoteExportResult{.ok = false, .rows = rows_, .error = file.lastError().errorText()};
        return false;
    }
    const FileAccess::SavedBuffer saved = file.saveBuffer();
    const QString money = QStringLiteral("0.0000");
    const QString percent = QStringLiteral("0.00\" %\"");
    for (; count > 0 && next_ < lines_.size(); --count, ++next_) {
        Record& l = file.record();
        l.clear();
        lines_[next_].setInto(l);
        const Status s = file.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
        if (s == Status::NotFound)
            continue;  // removed since it was marked
        if (s != Status::Ok) {
            result_ = NoteExportResult{.ok = false, .rows = rows_, .error = file.lastError().errorText()};
            file.restoreBuffer(saved);
            (void)file.close(Report::Quiet);
            return false;
        }
        const int row = ++rows_;
        int c = 0;
        sheet_->date(row, c++, l.day(u"DATUMDOKUMENTA"));
        sheet_->number(row, c++, platform::Decimal(l.integer(u"STEVILKADOKUMENTA")), QStringLiteral("0"));
        sheet_->number(row, c++, platform::Decimal(l.integer(u"POSTAVKADOKUMENTA")), QStringLiteral("0"));
        sheet_->text(row, c++, platform::clipped(l.text(u"EAN")));
        sheet_->text(row, c++, platform::clipped(l.text(u"NAZIV")));
        sheet_->number(row, c++, l.decimal(u"KOLICINA"), QStringLiteral("0.000"));
        sheet_->text(row, c++, platform::clipped(l.text(u"NAZIVEM")));
        sheet_->number(row, c++, l.decimal(u"PRODAJNACENABREZDDV"), money);
        sheet_->number(row, c++, l.decimal(u"PRODAJNACENAZDDV"), money);
        sheet_->number(row, c++, l.decimal(u"STOPNJADDV"), percent);
        sheet_->number(row, c++, l.decimal(u"POPUSTIRABATI"), percent);
    }
    file.restoreBuffer(saved);
    (void)file.close(Report::Quiet);  // only read
    if (next_ < lines_.size())
        return true;
    NoteExportResult done{.ok = false, .rows = rows_, .error = {}};
    done.ok = sheet_->save(path_, &done.error);
    result_ = done;
    return false;
}

NoteExportResult exportNoteLines(DataContext& data, const std::vector<NoteLineId>& lines, const QString& path)
{
    NoteExportPass pass(lines, path);
    while (pass.step(data, 500)) {
    }
    return *pass.result();
}

// --- opening the file --------------------------------------------------------------------------

namespace {
FileOpener& opener()
{
    static FileOpener o;
    return o;
}
}  // namespace

void setFileOpener(FileOpener o) { opener() = std::move(o); }

bool openForUser(const QString& path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// --- the window ------------------------------------------------------------------------------------

NoteExportWindow::NoteExportWindow(WindowContext& context, MarkedNoteLines marked, QString path, Continuation done)
    : context_(context), marked_(std::move(marked)), path_(std::move(path)), done_(std::move(done))
{
}

NoteExportWindow* NoteExportWindow::topmost(const WindowContext& context)
{
    return OpenWindows<NoteExportWindow>::topmost(context);
}

QString NoteExportWindow::userText() const
{
    return QStringLiteral("Pritisni gumb ZAČNI za začetek prenosa podatkov. Označeni (izbrani) zapisi bodo izvoženi v "
                          "Excel datoteko %1. Za vpogled te datoteke pritisni gumb EXCEL. V programu Excel lahko "
                          "podatke poljubno razvrščate, shranjujete in tiskate.\nIme datoteke: '%1'")
        .arg(noteexport::kFileName);
}

QString NoteExportWindow::startCaption() const
{
    switch (state_) {
    case PassState::Running: return QStringLiteral("Ustavi");
    case PassState::Paused: return QStringLiteral("Ponovi");
    case PassState::Waiting: break;
    }
    return QStringLiteral("Začni");
}

void NoteExportWindow::pressStart()
{
    if (!open_)
        return;
    switch (state_) {
    case PassState::Waiting:
        completed_ = false;
        percent_ = 0;
        pass_ = std::make_unique<NoteExportPass>(marked_.lines, path_);
        state_ = PassState::Running;
        break;
    case PassState::Running: state_ = PassState::Paused; break;
    case PassState::Paused: state_ = PassState::Running; break;
    }
    if (changed)
        changed();
}

bool NoteExportWindow::step(int lines)
{
    if (!open_ || state_ != PassState::Running || !pass_)
        return false;
    if (pass_->step(context_.data(), lines)) {
        percent_ = pass_->percent();
        if (changed)
            changed();
        return true;
    }
    last_ = pass_->result();
    pass_.reset();
    state_ = PassState::Waiting;
    if (!last_->ok)
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Datoteke ") + path_ + QStringLiteral(" ni bilo mogoče zapisati !|| ") +
                                  last_->error,
                              platform::MessageIcon::Warning, {}, 1, context_.window);
    completed_ = last_->ok;
    percent_ = 0;  // the window waits again
    if (changed)
        changed();
    return false;
}

bool NoteExportWindow::start()
{
    if (!open_)
        return false;
    if (state_ != PassState::Running)
        pressStart();
    while (step(kLinesPerStep)) {
    }
    return completed_;
}

void NoteExportWindow::excel()
{
    if (!open_ || !completed_)
        return;
    if (!openForUser(path_))
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Datoteke ") + path_ + QStringLiteral(" ni bilo mogoče odpreti !"),
                              platform::MessageIcon::Warning, {}, 1, context_.window);
    opened_ = true;
    if (changed)
        changed();
}

void NoteExportWindow::close()
{
    if (!open_)
        return;
    open_ = false;
    pass_.reset();  // a running pass stops; its file is not written
    state_ = PassState::Waiting;
    platform::showMessage(noteexport::kClosingTitle, noteexport::kClosing + path_, platform::MessageIcon::Information,
                          {}, 1, context_.window);
    Continuation done = std::move(done_);
    const Response r = completed_ ? Response::Completed : Response::Cancelled;
    OpenWindows<NoteExportWindow>::remove(this);  // may end this object
    if (done)
        done(r);
}

NoteExportView::NoteExportView(std::shared_ptr<NoteExportWindow> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
    setWindowTitle(QStringLiteral("Processing Records"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(window_->userText(), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    percent_ = new QLabel(this);
    layout->addWidget(percent_);
    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(window_->startCaption(), this);
    excel_ = new QPushButton(QStringLiteral("   Excel"), this);
    excel_->setToolTip(QStringLiteral("Vpogled kreiranih podatkov v Excel-u."));
    cancel_ = new QPushButton(this);
    cancel_->setShortcut(Qt::Key_Escape);
    buttons->addWidget(start_);
    buttons->addWidget(excel_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // The pass runs a few lines at each tick of the timer while the window stays usable.
    timer_ = new QTimer(this);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!window_->step(NoteExportWindow::kLinesPerStep))
            timer_->stop();
    });
    connect(start_, &QPushButton::clicked, this, [this] {
        window_->pressStart();
        if (window_->running())
            timer_->start();
        else
            timer_->stop();
    });
    connect(excel_, &QPushButton::clicked, this, [this] { window_->excel(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    window_->changed = [this] { refresh(); };
    refresh();
}

void NoteExportView::refresh()
{
    percent_->setText(window_->percentText());
    progress_->setValue(window_->percent());
    start_->setText(window_->startCaption());
    excel_->setEnabled(window_->excelEnabled());
    cancel_->setText(window_->cancelCaption());
}

void NoteExportView::reject()
{
    auto keep = window_;
    timer_->stop();
    keep->changed = {};
    keep->close();
    QDialog::reject();
}

void IzvozPodatkovDobavniceExcel(WindowContext& context, Request, Continuation done)
{
    const auto marked = MarkedNoteLines::from(context.values);
    MarkedNoteLines::forget(context.values);  // they hold for one call
    if (!marked || marked->lines.empty()) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    const QString path = QDir(platform::currentPathMap()->dataFolder()).filePath(noteexport::kFileName);
    auto window = std::make_shared<NoteExportWindow>(context, *marked, path, std::move(done));
    OpenWindows<NoteExportWindow>::add(window);
    if (!context.window)
        return;  // headless: NoteExportWindow::topmost finds it
    platform::openWindowDialog(
        context.window, [window](QWidget* parent) -> QDialog* { return new NoteExportView(window, parent); },
        [window](QDialog* d) {
            if (!d)
                window->close();
        });
}

ListExtraButton exportButton()
{
    ListExtraButton b;
    b.caption = noteexport::kButton;
    b.enabled = [](const ListController&) { return shell::windowProcedure(noteexport::kProcedure) != nullptr; };
    b.action = [](ListController& lines) {
        const WindowProcedure* call = shell::windowProcedure(noteexport::kProcedure);
        if (!call)
            return;
        MarkedNoteLines marked;
        lines.forEachMarked([&marked](const ListRow& row) { marked.lines.push_back(NoteLineId::of(row.record)); });
        if (marked.lines.empty()) {
            platform::showMessage(noteexport::kNoneMarkedTitle, noteexport::kNoneMarked,
                                  platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1,
                                  lines.context().window);
            return;
        }
        marked.copyInto(lines.context().values);
        WindowContext* context = &lines.context();
        (*call)(lines.context(), Request::None, [context](Response) { MarkedNoteLines::forget(context->values); });
    };
    return b;
}

void installNoteExport() { shell::installWindowProcedure(noteexport::kProcedure, IzvozPodatkovDobavniceExcel); }

}  // namespace delivery
