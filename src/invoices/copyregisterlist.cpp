/*
 * Fills a read-only list of printed invoice copies, whose records hold only the invoice number,
 * with data looked up from the invoice and from its seller. The constructor only declares the list
 * and its column callbacks; open() then reads the invoice identity from the settings, opens the
 * two related files and the list, and goes to the last row. invoiceOf() joins that identity with a
 * row's number into a full invoice key, so the identity has to be set before the first row is
 * drawn.
 */
#include "invoices/copyregisterlist.h"

#include "platform/data/fileaccess.h"
#include "platform/ui/listview.h"
#include "shell/documentmarks.h"

namespace invoices {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Value;

namespace {

const QString kSalesSection = QStringLiteral("PRODAJAVP");
// open() and the destructor both go through this one list, so a file added here is opened and
// closed alike.
const QStringList kRelatedFiles = {QStringLiteral("RACUNI"), QStringLiteral("SFPRODAJ")};

}  // namespace

CopyRegisterList::CopyRegisterList(WindowContext& context) : ctx_(context)
{
    // The callbacks put into the declaration capture this, so the object must stay at its address;
    // the class forbids copying.
    ListDeclaration& d = decl_;
    d.procedure = kProcedure;
    d.title = kTitle;
    d.file = QStringLiteral("RACKOP");
    d.sortOrders = {{.caption = QStringLiteral("PO ŠTEVILKI RAČUNA"),
                     .key = QStringLiteral("RACKOP:RACUNKLJUC"),
                     .locator = LocatorKind::Incremental}};
    // Makes the callback of a column that shows one field of the row's invoice. The field name is
    // captured as a bare pointer, which holds because the callers pass string literals. A row
    // without an invoice gives an empty Value.
    auto invoiceField = [this](const char16_t* field) {
        return [this, field](DataContext&, const Record& copy) -> Value {
            const auto invoice = invoiceOf(copy);
            return invoice ? invoice->value(QStringView(field)) : Value{};
        };
    };
    const auto right = Qt::AlignRight;
    d.columns = {
        column(QStringLiteral("RAČUN"), QStringLiteral("RACKOP:STEVILKADOKUMENTA"), QStringLiteral("@n_10"), 10)
            .aligned(right, right),
        column(QStringLiteral("KOPIJA"), QStringLiteral("RACKOP:STEVILKA"), QStringLiteral("@n_5"), 5).aligned(right),
        column(QStringLiteral("DATUM"), QStringLiteral("RACKOP:DATUM"), QStringLiteral("@d06.b"), 10),
        column(QStringLiteral("URA"), QStringLiteral("RACKOP:URA"), QStringLiteral("@t1b"), 5),
        column(QStringLiteral("OPOMBA"), QStringLiteral("RACKOP:OPOMBA"), QStringLiteral("@s255"), 30),
        column(QStringLiteral("ZOI"), {}, QStringLiteral("@s32"), 32).relatedBy(invoiceField(u"ZOI")),
        column(QStringLiteral("EOR"), {}, QStringLiteral("@s36"), 36).relatedBy(invoiceField(u"EOR")),
        column(QStringLiteral("PRODAJALEC(KA)"), {}, QStringLiteral("@s40"), 24)
            .relatedBy([this](DataContext& data, const Record& copy) -> Value {
                const auto invoice = invoiceOf(copy);
                if (!invoice)
                    return Value{};
                // The second step of the lookup: the seller's code is known only from the invoice,
                // so a row without one has no seller either.
                const auto seller =
                    related_.read(data, QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                                  {{QStringLiteral("SIFRA"), invoice->value(u"REFERENT")}});
                return seller ? seller->value(u"IME") : Value{};
            }),
        column(QStringLiteral("Id"), QStringLiteral("RACKOP:ID"), QStringLiteral("@n_10"), 10).aligned(right, right),
    };
    // It only reads.
    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("ZAPRI");
    list_ = std::make_unique<ListController>(ctx_, decl_, ctx_.settings);
}

CopyRegisterList::~CopyRegisterList()
{
    // The list is closed here only if open() got through and nothing has closed it since. The
    // files go by their own flag, as open() can have opened them and then failed at the list.
    if (opened_ && !list_->isClosed())
        list_->close();
    if (filesOpen_)
        for (const QString& file : kRelatedFiles)
            if (FileAccess* f = ctx_.data().file(file))
                (void)f->close(Report::Quiet);
}

std::optional<Record> CopyRegisterList::invoiceOf(const Record& copy) const
{
    // Three parts of the key come from identity_ and the fourth from the copy: with V, F and 51 a
    // copy numbered 123 looks for V / F / 51 / 123.
    return related_.read(ctx_.data(), QStringLiteral("RACUNI"), QStringLiteral("RACUNI:STEVILKAKLJUC"),
                         {{QStringLiteral("VRSTAPRODAJE"), identity_.vrstaProdaje},
                          {QStringLiteral("OZNAKADOKUMENTA"), identity_.oznakaDokumenta},
                          {QStringLiteral("VRSTAPROMETA"), std::int64_t{identity_.vrstaPrometa}},
                          {QStringLiteral("STEVILKADOKUMENTA"), copy.value(u"STEVILKADOKUMENTA")}});
}

bool CopyRegisterList::open()
{
    if (opened_)
        return false;
    // The identity of the rows' invoices as the settings file names it now.
    identity_ = {QStringLiteral("V"), shell::marks::kInvoice, shell::kinds::kInvoice, 0};
    // Without a settings file the identity set above stands; with one, the same values are passed
    // as the defaults of each entry.
    if (ctx_.settings) {
        const platform::Settings& kal = *ctx_.settings;
        identity_.vrstaProdaje = kal.readText(kSalesSection, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"), 1);
        identity_.oznakaDokumenta =
            kal.readText(kSalesSection, QStringLiteral("OznakaDokRacunVP"), shell::marks::kInvoice, 1);
        identity_.vrstaPrometa = kal.readWhole<std::uint16_t>(kSalesSection, QStringLiteral("VrstaPromeRacunVP"),
                                                              shell::kinds::text(shell::kinds::kInvoice));
    }
    for (const QString& file : kRelatedFiles)
        if (FileAccess* f = ctx_.data().file(file))
            (void)f->open(Report::Quiet);  // a file that cannot be opened leaves its columns blank
    // Set before the list is tried, so that the destructor closes the files even when the list
    // does not open.
    filesOpen_ = true;
    if (!list_->open())
        return false;
    opened_ = true;
    list_->end();
    return true;
}

QWidget* startEvidencaKopijFURSRacunov(WindowContext& context)
{
    // The owner is handed over together with the list, while the opening lambda holds a plain
    // pointer to the same object and so adds no owner of its own.
    auto owner = std::make_shared<CopyRegisterList>(context);
    CopyRegisterList* self = owner.get();
    return openListChild(self->list(), owner, [self] { return self->open(); }, context);
}

}  // namespace invoices
