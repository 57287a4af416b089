#include "orders/terminalimport.h"

#include <map>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "delivery/openwindows.h"
#include "delivery/terminalimport.h"
#include "orders/orderrules.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/displayfield.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::TerminalReading;
using namespace platform::ui;

namespace {

using delivery::terminal::StoredLine;
using delivery::terminal::plainQuantity;

// A line the run plans: a new one, or a change of a stored line.
struct Planned {
    QString ean;
    bool isNew = true;
    std::int64_t storedLine = 0;  // a change: the stored line's number ...
    Decimal before;               // ... and its quantity when read
    Decimal quantity;             // the quantity it gets
    QString name, unitName;       // shown in the question of a later reading
    std::optional<Record> line;   // a new line's fields, all but number and quantity
};

class Importer {
public:
    Importer(DataContext& data, const OrderCall& call, QWidget* window, const delivery::TerminalProgress& progress)
        : data_(data), call_(call), window_(window), progress_(progress)
    {
    }
    OrderImportResult run(const QString& path);

private:
    bool openFiles();
    void closeFiles();
    void loadStoredLines();
    void plan(const TerminalReading& r);
    OrderImportResult write();

    DataContext& data_;
    const OrderCall& call_;
    QWidget* window_;
    const delivery::TerminalProgress& progress_;
    int done_ = 0, total_ = 0;
    bool step() { return !progress_ || progress_(++done_, total_); }
    std::optional<Record> header_;
    std::vector<Planned> plan_;
    std::map<QString, std::size_t> planned_;
    std::map<QString, StoredLine> stored_;
    std::vector<FileAccess*> opened_;
};

bool Importer::openFiles()
{
    for (const char16_t* label : {u"ADOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFDDV", u"SFEM", u"ZALOGA"}) {
        FileAccess* f = data_.file(QStringView(label));
        if (!f || f->open() != Status::Ok)
            return false;  // the layer said why
        opened_.push_back(f);
    }
    return true;
}

void Importer::closeFiles()
{
    for (FileAccess* f : opened_)
        (void)f->close(Report::Quiet);
    opened_.clear();
}

void Importer::loadStoredLines()
{
    stored_ = delivery::terminal::storedLinesOf(data_, [this](Record& r) { call_.order.setInto(r); });
}

void Importer::plan(const TerminalReading& r)
{
    const QString& ean = r.code;
    Planned* earlier = planned_.count(ean) ? &plan_[planned_[ean]] : nullptr;
    const auto stored =
        earlier ? std::nullopt : (stored_.count(ean) ? std::optional<StoredLine>(stored_[ean]) : std::nullopt);
    if (!earlier && !stored) {
        const auto product = shell::readAside(*data_.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                              [&ean](Record& p) { p.setText(u"EAN", ean); });
        if (!product) {
            platform::showMessage(terminal::kProductTitle,
                                  QStringLiteral(" IZDELEK : ") + ean + QStringLiteral("| Oznaka napake: ") +
                                      codeAndText(platform::data::makeFileError(platform::data::RecordNotFound)),
                                  MessageIcon::Exclamation, {}, 1, window_);
            return;
        }
        const auto vat = shell::readAside(*data_.file(u"SFDDV"), u"SFDDV:SIFRADDVKLJUC",
                                          [&](Record& v) { v.setInteger(u"SIFRADDV", product->integer(u"DAVEK")); });
        const auto unit = shell::readAside(*data_.file(u"SFEM"), u"SFEM:SIFRAKLJUC", [&](Record& u) {
            u.setInteger(u"SIFRAEM", product->integer(u"MERSKAENOTA"));
        });
        const auto stock = shell::readAside(*data_.file(u"ZALOGA"), u"ZALOGA:ENOTAKLJUC", [&](Record& s) {
            s.setInteger(u"ENOTA", call_.order.enota);
            s.setText(u"EAN", ean);
        });
        FileAccess& lines = *data_.file(u"DOKPROME");
        Record& l = lines.record();
        l.clear();
        call_.order.setInto(l);
        l.setText(u"EAN", ean);
        l.setText(u"NAZIV", product->text(u"NAZIV"));
        l.setText(u"NAZIVEM", unit ? unit->text(u"NAZIVEM") : QString());
        l.setDecimal(u"NABAVNACENA",
                     proposedPrice(stock ? std::optional(delivery::StockFigures::of(*stock)) : std::nullopt));
        l.setDecimal(u"PRODAJNACENABREZDDV", product->decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", product->decimal(u"CENAZDDV"));
        l.setInteger(u"SIFRADDV", vat ? vat->integer(u"SIFRADDV") : 0);
        l.setDecimal(u"STOPNJADDV", vat ? vat->decimal(u"STOPNJADDV") : Decimal());
        l.setInteger(u"DATUMDOKUMENTA", header_->integer(u"DATUMDOKUMENTA"));
        l.setText(u"PROMETNAZALOGO", QStringLiteral("0"));
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        Planned p;
        p.ean = ean;
        p.quantity = r.quantity;
        p.line = l;
        p.name = l.text(u"NAZIV");
        p.unitName = l.text(u"NAZIVEM");
        planned_[ean] = plan_.size();
        plan_.push_back(std::move(p));
        return;
    }
    // The product is on the order: replace, add or skip.
    const Decimal current = earlier ? earlier->quantity : stored->quantity;
    const QString unitName = platform::clipped(earlier ? earlier->unitName : stored->unitName);
    const QString name = earlier ? earlier->name : stored->name;
    const int choice = platform::showMessage(
        QStringLiteral(" Izdelek : ") + ean + QStringLiteral(" ") + platform::clipped(name),
        QStringLiteral("| Zapis za ta izdelek v naročilnici že obstaja.|| Trenutna količina na naročilnici:    ") +
            plainQuantity(current) + QStringLiteral(" ") + unitName + QStringLiteral("   Iz terminala: ") +
            plainQuantity(r.quantity) + QStringLiteral(" ") + unitName +
            QStringLiteral("||                Izberite eno od možnosti ... "),
        MessageIcon::None, terminal::kQuestionButtons.split(u'|'), 3, window_);
    if (choice != 1 && choice != 2)
        return;  // "3 - preskoči", or the box went away: nothing is written for it
    const Decimal wanted = choice == 1 ? r.quantity : current + r.quantity;
    if (earlier) {
        earlier->quantity = wanted;
        return;
    }
    Planned p;
    p.ean = ean;
    p.isNew = false;
    p.name = name;
    p.unitName = unitName;
    p.storedLine = stored->number;
    p.before = stored->quantity;
    p.quantity = wanted;
    planned_[ean] = plan_.size();
    plan_.push_back(std::move(p));
}

OrderImportResult Importer::write()
{
    OrderImportResult result;
    FileAccess& lines = *data_.file(u"DOKPROME");
    QString failure;
    {
        DataContext::Transaction tx(data_);
        if (!tx.ok()) {
            failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
        } else {
            // The order and its last line as stored now.
            if (!shell::readAside(*data_.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                  [this](Record& r) { call_.order.setInto(r); }))
                failure = QStringLiteral(" Naročila ni več.");
            std::int64_t next = 1;
            lines.record().clear();
            call_.order.setInto(lines.record());
            if (failure.isEmpty() && lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
                while (lines.next(Report::Quiet) == Status::Ok)
                    next = std::max(next, lines.record().integer(u"POSTAVKADOKUMENTA") + 1);
            const platform::ClockValue now = platform::clockNow();
            for (const Planned& p : plan_) {
                if (!failure.isEmpty())
                    break;
                if (!step()) {
                    result.outcome = OrderImportResult::Outcome::Cancelled;
                    break;
                }
                Record& l = lines.record();
                Status s;
                if (p.isNew) {
                    l = *p.line;
                    l.setInteger(u"POSTAVKADOKUMENTA", next++);
                    l.setDecimal(u"KOLICINA", p.quantity);
                    l.setInteger(u"URAZAPISA", now);
                    s = lines.add();
                } else {
                    l.clear();
                    call_.order.setInto(l);
                    l.setInteger(u"POSTAVKADOKUMENTA", p.storedLine);
                    if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok ||
                        platform::clipped(l.text(u"EAN")) != p.ean || l.decimal(u"KOLICINA") != p.before) {
                        failure =
                            QStringLiteral(" Postavka %1 (%2) se je medtem spremenila.").arg(p.storedLine).arg(p.ean);
                        break;
                    }
                    l.setDecimal(u"KOLICINA", p.quantity);
                    l.setInteger(u"URAZAPISA", now);
                    s = lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
                }
                if (s != Status::Ok) {
                    failure = QStringLiteral(" Oznaka napake: ") + codeAndText(lines.lastError()) +
                              QStringLiteral("|| Izdelek: ") + p.ean;
                    break;
                }
                ++result.written;
            }
            const bool cancelled = result.outcome == OrderImportResult::Outcome::Cancelled;
            if (failure.isEmpty() && !cancelled && !tx.commit())
                failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
            if (!failure.isEmpty() || cancelled)
                tx.rollback();
        }
    }
    if (result.outcome == OrderImportResult::Outcome::Cancelled) {
        result.written = 0;
        return result;
    }
    if (failure.isEmpty()) {
        result.outcome = OrderImportResult::Outcome::Imported;
        return result;
    }
    result.written = 0;
    platform::showMessage(terminal::kFailedTitle,
                          failure + QStringLiteral("|| Prenos ni bil izveden: nobena postavka ni zapisana."),
                          MessageIcon::Warning, {}, 1, window_);
    return result;
}

OrderImportResult Importer::run(const QString& path)
{
    OrderImportResult result;
    if (!openFiles()) {
        closeFiles();
        return result;
    }
    const std::shared_ptr<void> closing(nullptr, [this](void*) { closeFiles(); });
    const platform::data::TerminalFileContent content = platform::data::readTerminalFile(path);
    if (content.error) {
        result.outcome = OrderImportResult::Outcome::FileMissing;
        platform::showMessage(terminal::kFileTitle,
                              content.error.code == platform::data::FileNotFound
                                  ? QStringLiteral(" Datoteke terminala ni: ") + path
                                  : QStringLiteral(" Datoteke terminala ") + path +
                                        QStringLiteral(" ni mogoče prebrati !|| Oznaka napake: ") +
                                        codeAndText(content.error),
                              MessageIcon::Warning, {}, 1, window_);
        return result;
    }
    if (content.faultCount > 0) {
        result.outcome = OrderImportResult::Outcome::FileFaults;
        result.faults = content.faults;
        QString text = QStringLiteral(" Datoteka terminala ") + path +
                       QStringLiteral(" ima napačne vrstice, zato ni bilo prenešeno nič:|");
        constexpr std::size_t kListed = 20;
        for (std::size_t i = 0; i < content.faults.size() && i < kListed; ++i)
            text += QStringLiteral("| vrstica %1: %2").arg(content.faults[i].line).arg(content.faults[i].reason);
        if (std::size_t(content.faultCount) > kListed)
            text += QStringLiteral("| ... in še %1 vrstic").arg(std::size_t(content.faultCount) - kListed);
        platform::showMessage(terminal::kFileTitle, text, MessageIcon::Warning, {}, 1, window_);
        return result;
    }
    header_ = shell::readAside(*data_.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                               [this](Record& r) { call_.order.setInto(r); });
    if (!header_)
        return result;
    loadStoredLines();
    total_ = 2 * int(content.readings.size());
    for (const TerminalReading& r : content.readings) {
        if (!step()) {
            result.outcome = OrderImportResult::Outcome::Cancelled;
            return result;
        }
        plan(r);
    }
    done_ = total_ / 2;  // planned; the written lines count from here
    result = write();
    if (result.outcome == OrderImportResult::Outcome::Imported)
        platform::showMessage(terminal::kDoneTitle,
                              QStringLiteral("|| Prenos %1 podatkov je končan.||").arg(result.written),
                              MessageIcon::Information, {}, 1, window_);
    return result;
}

class ImportView : public QDialog {
public:
    ImportView(std::shared_ptr<OrderImportWindow> window, QWidget* parent) : QDialog(parent), window_(std::move(window))
    {
        setWindowTitle(terminal::kTitle);
        const OrderId& n = window_->call().order;
        auto* layout = new QVBoxLayout(this);
        auto* pictures = new QHBoxLayout;
        for (const char* text : {"[ TERMINAL ]", "  ...............->  ", "[ NAROČILO ]"}) {
            auto* l = new QLabel(QString::fromUtf8(text), this);
            l->setAlignment(Qt::AlignCenter);
            pictures->addWidget(l);
        }
        layout->addLayout(pictures);
        layout->addWidget(new QLabel(QStringLiteral("Modul prenese zajete podatke popisa iz ročnega terminala"), this));
        layout->addWidget(new QLabel(QStringLiteral("v trenutno izbrani dokument :"), this));
        auto* key = new QHBoxLayout;
        for (const QString& value :
             {n.vrstaProdaje, n.oznakaDokumenta, QString::number(n.vrstaPrometa), QString::number(n.stevilkaDokumenta)})
            key->addWidget(displayField(this, 0, {.text = value}));
        key->addStretch(1);
        layout->addLayout(key);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("V redu"), this);
        auto* cancel = new QPushButton(QStringLiteral("Prekliči"), this);
        ok->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] {
            auto keep = window_;
            QDialog::accept();
            keep->accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    }
    void reject() override
    {
        auto keep = window_;
        QDialog::reject();
        keep->cancel();
    }

private:
    std::shared_ptr<OrderImportWindow> window_;
};

}  // namespace

OrderImportResult importOrderReadings(DataContext& data, const OrderCall& call, const QString& path, QWidget* window,
                                      const delivery::TerminalProgress& progress)
{
    Importer importer(data, call, window, progress);
    return importer.run(path);
}

OrderImportWindow::OrderImportWindow(WindowContext& context, OrderCall call, Continuation done)
    : context_(context), call_(std::move(call)), done_(std::move(done))
{
}

OrderImportWindow* OrderImportWindow::topmost(const WindowContext& context)
{
    return delivery::OpenWindows<OrderImportWindow>::topmost(context);
}

void OrderImportWindow::finish(Response r)
{
    if (!open_)
        return;
    open_ = false;
    Continuation done = std::move(done_);
    delivery::OpenWindows<OrderImportWindow>::remove(this);  // may end this object
    if (done)
        done(r);
}

void OrderImportWindow::accept()
{
    if (!open_ || running_)
        return;
    const QString path = delivery::terminalFilePath(context_.data());
    if (!context_.window) {
        result_ = importOrderReadings(context_.data(), call_, path, nullptr);
        finish(Response::Completed);
        return;
    }
    // The file read, checked and imported on a worker with its own connection, its
    // progress shown: the window stays alive whatever the file holds.
    auto result = std::make_shared<OrderImportResult>();
    const OrderCall call = call_;
    QWidget* window = context_.window;
    auto* pass = new platform::report::PassController(
        context_.data(), terminal::kProcedure,
        platform::report::ProgressTexts::process(delivery::terminal::kProgressText),
        [call, path, window, result](platform::report::PassControl& control) {
            *result = importOrderReadings(control.data(), call, path, window, [&control](int done, int total) {
                control.progress(done, total);
                return !control.cancelled();
            });
            return result->outcome == OrderImportResult::Outcome::Cancelled ? platform::report::PassOutcome::Cancelled
                                                                            : platform::report::PassOutcome::Completed;
        },
        {}, window, window);
    const std::weak_ptr<int> alive = life_;
    QObject::connect(pass, &platform::report::PassController::finished, window, [this, alive, pass, result] {
        pass->deleteLater();
        if (alive.expired())
            return;
        result_ = *result;
        running_ = false;
        finish(Response::Completed);
    });
    running_ = true;
    platform::report::ProgressDialog::open(*pass, window, context_.settings);
    pass->start();
}

void OrderImportWindow::cancel()
{
    if (!running_)
        finish(Response::Cancelled);  // a running import ends through its progress window
}

void UvozPodatkovTerminalaNarocilo(WindowContext& context, Request, Continuation done)
{
    const auto call = OrderCall::from(context.values);
    if (!call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    auto window = std::make_shared<OrderImportWindow>(context, *call, std::move(done));
    delivery::OpenWindows<OrderImportWindow>::add(window);
    if (!context.window)
        return;  // headless: OrderImportWindow::topmost finds it
    platform::openWindowDialog(
        context.window, [window](QWidget* parent) -> QDialog* { return new ImportView(window, parent); },
        [window](QDialog* d) {
            if (!d)
                window->cancel();
        });
}

void installOrderTerminalImport()
{
    shell::installWindowProcedure(terminal::kProcedure, UvozPodatkovTerminalaNarocilo);
}

}  // namespace orders
