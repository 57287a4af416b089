#include "shell/pricecheck.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/ui/windowcontext.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace shell {

using platform::clipped;
using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::report::PassControl;
using platform::report::PassController;
using platform::report::PassOutcome;

namespace {

const QString kProcedure = QStringLiteral("KontrolaCen");

// A group of text fields read as one text: each member padded to its length.
QString groupText(const Record& record, QStringView group)
{
    QString text;
    for (int slot : record.layout().slotsOf(group))
        text += platform::data::valueText(record.at(slot)).leftJustified(record.layout().slotList()[slot].field->size);
    return text;
}

void fillListRecord(const Record& product, Record& line)
{
    line.clear();
    line.setText(u"SIFRA1", product.text(u"EAN").trimmed());
    line.setText(u"OPIS1", clipped(groupText(product, u"NAZIV")).left(50));
    line.setDecimal(u"VREDNOST1", product.decimal(u"CENABREZDDV"));
    line.setDecimal(u"VREDNOST2", product.decimal(u"CENAZDDV"));
    line.setDecimal(u"VREDNOST3", product.decimal(u"MPCENABREZDDV"));
    line.setDecimal(u"VREDNOST4", product.decimal(u"MPCENA"));
}

// The check's window: the pass with its progress window, then "KONEC" and the list.
class PriceCheckWindow : public QWidget {
public:
    explicit PriceCheckWindow(platform::ui::WindowContext& context)
        : context_(context),
          pass_(std::make_unique<PassController>(
              context.data(), kProcedure,
              platform::report::ProgressTexts::process(QStringLiteral("Kontrola cen izdelkov")), &KontrolaCen,
              context.values, this)),
          layout_(new QVBoxLayout(this)),
          waiting_(new QLabel(QStringLiteral("Kontrola cen izdelkov ..."), this))
    {
        // The frame keeps this window's place and size under the procedure; its progress
        // window, which shows only while the check runs, keeps none of its own there.
        setWindowTitle(QStringLiteral("KONTROLA CEN"));
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(waiting_);
        pass_->setReads(platform::report::PassReads::OneState);
        connect(pass_.get(), &PassController::finished, this, [this] { passEnded(); });
        pass_->start();
        // The progress window belongs to this window once the frame has shown it.
        QMetaObject::invokeMethod(
            this, [this] { platform::report::ProgressDialog::open(*pass_, this); },
            Qt::QueuedConnection);
    }

    ~PriceCheckWindow() override
    {
        pass_.reset();  // cancelled and waited for
        delete view_;   // before the list it shows
    }

private:
    void passEnded()
    {
        // A pass ended by a data error has shown it; a list that may lack products is not
        // shown, since the missing ones would pass for products whose prices are right.
        if (pass_->outcome().value_or(PassOutcome::Failed) != PassOutcome::Completed) {
            close();
            return;
        }
        platform::showMessage(QString(), QStringLiteral("KONEC"), platform::MessageIcon::None, {QStringLiteral("OK")},
                              1, this);  // no title
        list_ = std::make_unique<platform::ui::ListController>(context_, priceCheckList(), context_.settings);
        if (!list_->open()) {
            close();
            return;
        }
        delete waiting_;
        waiting_ = nullptr;
        view_ = new platform::ui::ListView(*list_, this);
        view_->finished = [this](platform::ui::Response) { close(); };
        layout_->addWidget(view_);
        view_->show();
    }

    platform::ui::WindowContext& context_;
    std::unique_ptr<PassController> pass_;
    QVBoxLayout* layout_;
    QLabel* waiting_;
    std::unique_ptr<platform::ui::ListController> list_;
    platform::ui::ListView* view_ = nullptr;
};

}  // namespace

bool pricesNeedChecking(const Record& product)
{
    const Decimal wholesale = product.decimal(u"CENABREZDDV");
    const Decimal wholesaleWithVat = product.decimal(u"CENAZDDV");
    const Decimal retail = product.decimal(u"MPCENABREZDDV");
    const Decimal retailWithVat = product.decimal(u"MPCENA");
    return wholesale < retail || retail == retailWithVat || wholesale == wholesaleWithVat || wholesale.isZero() ||
           wholesaleWithVat.isZero() || retail.isZero() || retailWithVat.isZero();
}

PassOutcome KontrolaCen(PassControl& control)
{
    FileAccess* products = control.data().file(u"ARTIKLI");
    // The work table on a connection of its own: its one transaction then locks the
    // private database only, never the data files. It is the caller's work table.
    DataContext work(control.data().environment(), control.data().workScope());
    FileAccess* list = work.file(u"TmpPrint");
    if (!products || !list || list->open() != Status::Ok)
        return PassOutcome::Failed;
    if (products->open() != Status::Ok) {
        (void)list->close(Report::Quiet);  // nothing written yet
        return PassOutcome::Failed;
    }

    PassOutcome outcome = PassOutcome::Completed;
    {
        // Written through once, at the end; without the transaction row by row.
        DataContext::Transaction transaction(work);
        // Rows of an earlier run must not stay in the list.
        Status read = list->emptyFile();
        const qint64 total = products->records().value_or(0);
        qint64 done = 0;
        if (read == Status::Ok)
            read = products->setToStart(u"ARTIKLI:SIFRAKLJUC");
        while (read == Status::Ok && (read = products->next()) == Status::Ok) {
            if (control.cancelled()) {
                outcome = PassOutcome::Cancelled;
                break;
            }
            control.progress(++done, total);
            if (!pricesNeedChecking(products->record()))
                continue;
            fillListRecord(products->record(), list->record());
            // A product missing from the list would pass for one whose prices are right.
            if (list->insert() != Status::Ok) {
                outcome = PassOutcome::Failed;
                break;
            }
        }
        if (outcome == PassOutcome::Completed && read != Status::NotFound)
            outcome = PassOutcome::Failed;
        // Not written through means not found: the list would pass for one without faults.
        if (!transaction.commit() && transaction.ok()) {
            platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                            {list->name(), transaction.error().errorText(), {}, {}});
            outcome = PassOutcome::Failed;
        }
    }
    (void)products->close(Report::Quiet);  // only read
    if (list->close(Report::Quiet) != Status::Ok && outcome == PassOutcome::Completed)
        outcome = PassOutcome::Failed;
    return outcome;
}

const platform::ui::ListDeclaration& priceCheckList()
{
    using platform::ui::column;
    static const platform::ui::ListDeclaration declaration = [] {
        platform::ui::ListDeclaration d;
        d.procedure = kProcedure;
        d.title = QStringLiteral("KONTROLA CEN");
        d.file = QStringLiteral("TmpPrint");
        d.sortOrders = {{QStringLiteral("Po šifri"),
                         QStringLiteral("TMPPRINT:PO_VSEM"),
                         platform::ui::LocatorKind::Incremental,
                         {}}};
        const auto price = [](const char16_t* heading, const char16_t* field) {
            return column(QString::fromUtf16(heading), QString::fromUtf16(field), QStringLiteral("@n-17`6"), 17)
                .aligned(Qt::AlignRight, Qt::AlignRight);
        };
        d.columns = {
            column(QStringLiteral("ŠIFRA"), QStringLiteral("TMPPRINT:SIFRA1"), QStringLiteral("@s13"), 13),
            column(QStringLiteral("NAZIV"), QStringLiteral("TMPPRINT:OPIS1"), QStringLiteral("@s50"), 40),
            price(u"VP BREZ DDV", u"TMPPRINT:VREDNOST1"),
            price(u"VP Z DDV", u"TMPPRINT:VREDNOST2"),
            price(u"MP BREZ DDV", u"TMPPRINT:VREDNOST3"),
            price(u"MP Z DDV", u"TMPPRINT:VREDNOST4"),
        };
        return d;
    }();
    return declaration;
}

QWidget* openKontrolaCen(platform::ui::WindowContext& context)
{
    return new PriceCheckWindow(context);
}

}  // namespace shell
