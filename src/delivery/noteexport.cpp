/*
 * Exports the marked delivery-note lines to an Excel workbook. The list button gathers the
 * identities of the marked lines, puts them into the caller's values and calls the registered
 * window procedure, which takes them out again and opens an export window over them. The window
 * gets a factory for passes, so a repeated run starts from the first line with an empty sheet.
 * Each step of a pass reads a batch of lines again from DOKPROME and adds rows to a sheet in
 * memory; the step that reaches the end saves it. As identities travel rather than records, the
 * cells show what is stored at export time.
 */
#include "delivery/noteexport.h"

#include <QDir>

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "shell/procedures.h"

namespace delivery {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;
using platform::report::ExportWindow;

// --- the hand-over -----------------------------------------------------------------------------

void MarkedNoteLines::copyInto(QVariantMap& values) const
{
    // An empty selection still stores a list, which from() tells apart from a call that handed
    // nothing over.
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
    // A missing key gives an invalid QVariant, which is not a list, so the answer is nullopt. An
    // empty list gives a value with no lines instead.
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    MarkedNoteLines out;
    for (const QVariant& item : v.toList()) {
        // A key missing from an item reads as an empty text or 0, so the names below must match
        // those in copyInto. A mismatch would raise no error; it would silently look for a
        // different line.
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
    // The order here is the column order. The constructor pairs each text with the width at the
    // same index, and step() writes its cells in the same sequence, so a column is added or moved
    // in all three places together.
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
    // One width for each heading. The loop below is bounded by the headings, so this array must
    // not be shorter than they are.
    const double widths[] = {12, 10, 8, 15, 40, 12, 10, 14, 14, 10, 10};
    for (int c = 0; c < int(headings.size()); ++c) {
        sheet_->heading(0, c, headings[std::size_t(c)]);
        sheet_->setColumnWidth(c, widths[c]);
    }
}

// Defined here because the header only forward-declares XlsxSheet, and unique_ptr needs the
// complete type to destroy it.
NoteExportPass::~NoteExportPass() = default;

int NoteExportPass::percent() const
{
    // An empty selection counts as finished, which also avoids a division by zero. The
    // multiplication comes first because the division is in whole numbers: 3 of 8 lines give 300 /
    // 8 = 37.
    return lines_.empty() ? 100 : int(next_ * 100 / lines_.size());
}

bool NoteExportPass::step(DataContext& data, int count)
{
    // A result, good or bad, ends the pass for good; another run needs a new object.
    if (result_)
        return false;
    FileAccess& file = *data.file(u"DOKPROME");
    // The file is opened and closed within one step, so it is not held open by the pass between
    // two ticks. A failed open ends the pass and no workbook is written.
    if (file.open(Report::Quiet) != Status::Ok) {
        result_ = NoteExportResult{.ok = false, .rows = rows_, .error = file.lastError().errorText()};
        return false;
    }
    // The loop overwrites the record buffer of the context's own file object, so its content is
    // saved here and put back on both ways out below.
    const FileAccess::SavedBuffer saved = file.saveBuffer();
    const QString money = QStringLiteral("0.0000");
    const QString percent = QStringLiteral("0.00\" %\"");
    // next_ outlives the call, so a step goes on where the last one stopped. With 1200 lines and a
    // count of 500 the steps take 500, 500 and 200 lines, and the third one also saves.
    for (; count > 0 && next_ < lines_.size(); --count, ++next_) {
        Record& l = file.record();
        l.clear();
        lines_[next_].setInto(l);
        const Status s = file.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
        // The loop still advances next_, so the line counts in the percentage, but rows_ stays as
        // it is and the sheet gets no blank row.
        if (s == Status::NotFound)
            continue;  // removed since it was marked
        // Any other status ends the pass unsaved. The error text is taken before the buffer is
        // restored and the file closed, so that it is the one of this fetch.
        if (s != Status::Ok) {
            result_ = NoteExportResult{.ok = false, .rows = rows_, .error = file.lastError().errorText()};
            file.restoreBuffer(saved);
            (void)file.close(Report::Quiet);
            return false;
        }
        // Row 0 holds the headings, so the first line goes to row 1, and rows_ is at once the last
        // row used and the number of lines written.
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
    // True asks the caller for another step; at the end of the list the same call goes on to save.
    if (next_ < lines_.size())
        return true;
    NoteExportResult done{.ok = false, .rows = rows_, .error = {}};
    done.ok = sheet_->save(path_, &done.error);
    result_ = done;
    return false;
}

NoteExportResult exportNoteLines(DataContext& data, const std::vector<NoteLineId>& lines, const QString& path)
{
    // step() returns false only with a result set, so the result can be dereferenced after the
    // loop. An empty list saves a workbook with headings only.
    NoteExportPass pass(lines, path);
    while (pass.step(data, 500)) {
    }
    return *pass.result();
}

// --- the window ------------------------------------------------------------------------------------

namespace {

QString noteExportText()
{
    // The marker %1 stands in the text twice; a single arg() replaces both.
    return QStringLiteral("Pritisni gumb ZAČNI za začetek prenosa podatkov. Označeni (izbrani) zapisi bodo izvoženi v "
                          "Excel datoteko %1. Za vpogled te datoteke pritisni gumb EXCEL. V programu Excel lahko "
                          "podatke poljubno razvrščate, shranjujete in tiskate.\nIme datoteke: '%1'")
        .arg(noteexport::kFileName);
}

}  // namespace

NoteExportWindow::NoteExportWindow(WindowContext& context, MarkedNoteLines marked, QString path, Continuation done)
    : ExportWindow(
          context, noteExportText(), path,
          [lines = std::move(marked.lines), path]() -> std::unique_ptr<platform::report::ExportPass> {
              // The captured lines are copied, not moved, so each run gets the full selection
              // again.
              return std::make_unique<NoteExportPass>(lines, path);
          },
          std::move(done), StartButton::Pauses, ExcelButton::OnStartFocus)
{
    procedure = noteexport::kProcedure;
}

NoteExportWindow* NoteExportWindow::topmost(const WindowContext& context)
{
    // Null when the topmost export window is of another type.
    return dynamic_cast<NoteExportWindow*>(ExportWindow::topmost(context));
}

void IzvozPodatkovDobavniceExcel(WindowContext& context, Request, Continuation done)
{
    const auto marked = MarkedNoteLines::from(context.values);
    MarkedNoteLines::forget(context.values);  // they hold for one call
    // The caller still gets its answer when there is nothing to export; `done` may be empty and is
    // tested before the call.
    if (!marked || marked->lines.empty()) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    const QString path = QDir(platform::currentPathMap()->dataFolder()).filePath(noteexport::kFileName);
    ExportWindow::open(std::make_shared<NoteExportWindow>(context, *marked, path, std::move(done)));
}

ListExtraButton exportButton()
{
    ListExtraButton b;
    b.caption = noteexport::kButton;
    // The list reaches the export only through the registered procedure, so the button is enabled
    // just while the lookup finds one. The action looks it up again rather than rely on this
    // earlier answer.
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
        // The answer may arrive when the list is already gone. `alive` is therefore tested before
        // `lines` is touched, and the context is held by its own pointer so that the values can be
        // cleared without the list; the context itself has to outlive the call.
        WindowContext* context = &lines.context();
        std::weak_ptr<int> alive = lines.lifetime();
        (*call)(lines.context(), Request::None, [context, &lines, alive](Response) {
            // The export procedure removes the lines as it starts. Removing them again does
            // nothing then, and covers a procedure that leaves them in place.
            MarkedNoteLines::forget(context->values);
            if (!alive.expired() && !lines.isClosed())
                platform::ui::focusRows(lines);  // back on the lines
        });
    };
    return b;
}

void installNoteExport() { shell::installWindowProcedure(noteexport::kProcedure, IzvozPodatkovDobavniceExcel); }

}  // namespace delivery
