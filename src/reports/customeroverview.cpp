/*
 * Prepares, lists and prints one customer's invoices of a period. The option window's "Pregled"
 * goes to pregledPoKupcu, which fills the work rows with the progress shown, puts the partner's
 * name and the value total into the context's values and opens the list over them. F5 in that list
 * prints the same rows, so nothing is prepared a second time. Preparation, list and print share
 * the work file and the context's values, from which each takes the customer's code. In the option
 * window that code lives in the window's values as well, where the customer field's lookup reads
 * and writes it.
 */
#include "reports/customeroverview.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "invoices/invoicelistactions.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/lookupentries.h"
#include "platform/ui/listview.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/listframe.h"
#include "reports/salesreportkeys.h"
#include "reports/salesrows.h"
#include "reports/turnoverwindows.h"
#include "shell/firmheader.h"
#include "shell/optionglobals.h"
#include "shell/recordlookup.h"

namespace reports {

using namespace platform::report;
using platform::data::Record;
using platform::data::Value;
using platform::ui::LookupField;

namespace {

// The partner whose SIFRA is `code`, found through the code key. Callers take an empty result as a
// partner without texts and go on, so a code that has no partner stops neither the list nor the
// print.
std::optional<Record> partnerOf(platform::data::DataContext& data, std::int64_t code)
{
    return shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                            [code](Record& r) { r.setInteger(u"SIFRA", code); });
}

// The row's fields hold `r` by reference and read it when they are printed, not when the layout is
// built. `r` therefore has to live as long as the layout is in use. The partner's texts, by
// contrast, are worked out here once.
ReportLayout overviewLayout(const shell::FirmHeader& firm, const QString& title, std::int64_t code,
                            const std::optional<Record>& partner, const InvoiceRow& r,
                            const InvoiceRowTotals& totals)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> top = shell::firmHeaderItems(firm, title);
    // Without a partner each text is empty: the block keeps its four lines and the headings below
    // stay where they are.
    auto partnerText = [&partner](QStringView f) { return partner ? platform::clipped(partner->text(f)) : QString(); };
    top.push_back(text(0, 24, 18, 5, QStringLiteral("Partner:")).inFont(bold));
    top.push_back(field(18, 24, 20, 5, constantValue(code), QStringLiteral("@N_8B")).inFont(bold));
    top.push_back(field(40, 24, 100, 5, constantValue(partnerText(u"NAZIV")), QStringLiteral("@s40")).inFont(bold));
    top.push_back(field(40, 29, 100, 5, constantValue(partnerText(u"NAZIV2")), QStringLiteral("@s40")));
    top.push_back(field(40, 34, 100, 5, constantValue(partnerText(u"NASLOV")), QStringLiteral("@s40")));
    top.push_back(field(40, 39, 100, 5, constantValue(partnerText(u"KRAJ")), QStringLiteral("@s40")));
    // The partner block's last line stands at 39 and is 5 high, so it ends at 44 and the headings
    // begin 2 lower. They are 5 high too and end at 51; the frame is handed 46 + 6 = 52. A line
    // added to the block has to move `h` with it.
    const double h = 46;
    ReportLayout l = listReportFrame(std::move(top), PageOrientation::Portrait, 8,
                                     {
                                         text(0, h, 12, 5, QStringLiteral("Enota")).right().inFont(bold),
                                         text(14, h, 18, 5, QStringLiteral("Dokument")).right().inFont(bold),
                                         text(35, h, 20, 5, QStringLiteral("Datum")).inFont(bold),
                                         text(56, h, 20, 5, QStringLiteral("Valuta")).inFont(bold),
                                         text(77, h, 27, 5, QStringLiteral("Neto znesek")).right().inFont(bold),
                                         text(105, h, 27, 5, QStringLiteral("Znesek DDV")).right().inFont(bold),
                                         text(133, h, 25, 5, QStringLiteral("Količina")).right().inFont(bold),
                                         text(160, h, 30, 5, QStringLiteral("Vrednost")).right().inFont(bold),
                                     },
                                     h + 6);
    const QString money = QStringLiteral("@N-14.`2B");
    // Each field repeats the left edge and width of its heading above (the net amount 77 and 27 in
    // both), so a column is moved or widened in both places, and in the sums below if it has one.
    l.details = {band(QStringLiteral("Racun"), 5,
                      {
                          field(0, 0, 12, 5, [&r] { return Value{std::int64_t{r.unit}}; }, QStringLiteral("@n6"))
                              .right(),
                          field(14, 0, 18, 5, [&r] { return Value{r.number}; }, QStringLiteral("@n8")).right(),
                          field(35, 0, 20, 5, [&r] { return Value{std::int64_t{r.date}}; }, QStringLiteral("@D06.B")),
                          field(56, 0, 20, 5, [&r] { return Value{std::int64_t{r.due}}; }, QStringLiteral("@D06.B")),
                          field(77, 0, 27, 5, [&r] { return Value{r.figures.net}; }, money).right(),
                          field(105, 0, 27, 5, [&r] { return Value{r.figures.vat}; }, money).right(),
                          field(133, 0, 25, 5, [&r] { return Value{r.figures.quantity}; }, QStringLiteral("@N-12.`3"))
                              .right(),
                          field(160, 0, 30, 5, [&r] { return Value{r.figures.value}; }, money).right(),
                      })};
    // The four sums stand under their columns by the same edges and widths. Their pictures are
    // their own: they lack the trailing B of the rows' money picture, and the value's is wider.
    l.closing = {invoiceTotalsBand(35, 30,
                                   {
                                       invoiceSum(77, 27, totals.net, QStringLiteral("@N-14.`2")),
                                       invoiceSum(105, 27, totals.vat, QStringLiteral("@N-14.`2")),
                                       invoiceSum(133, 25, totals.quantity, QStringLiteral("@N-13.`3")),
                                       invoiceSum(160, 30, totals.value, QStringLiteral("@N-17.`2")),
                                   })};
    // A title left empty in the options: the one they propose.
    l.title = title.trimmed().isEmpty() ? QStringLiteral("Pregled dokumentov za poslovnega partnerja") : title;
    return l;
}

// Prints the work rows in the order of kWorkKey. The company header comes in ready made, and the
// partner is read once before the rows, through the run's own data context.
PassOutcome printOverview(ReportControl& control, const shell::FirmHeader& firm)
{
    const QVariantMap& values = control.values();
    const std::int64_t code = values.value(key::OdSifreStranke).toLongLong();
    const auto partner = partnerOf(control.data(), code);
    // Declared outside the call because the layout's fields and the row step below both refer to
    // them for the whole run: the step writes the current row, the fields read it.
    InvoiceRow r;
    InvoiceRowTotals totals;
    return printInvoiceRows(
        control, kWorkKey,
        [&] { return overviewLayout(firm, values.value(key::NazivIzpisa).toString(), code, partner, r, totals); },
        [&](const InvoiceRow& row) {
            // The row is copied into the `r` the layout refers to. Assigning keeps the object in
            // place, so the references in the fields stay valid; a new object for each row would
            // leave them pointing at the old one.
            r = row;
            totals.add(r.figures);
            // This report keeps its quantity total in a figure of two places: each
            // addition is rounded to the hundredth, so 0,125 + 0,125 totals 0,26.
            totals.quantity = totals.quantity.rounded(2);
        });
}

// The customer's invoices of the period and of the invoice list's kind.
InvoiceSelection customerSelection(const QVariantMap& v)
{
    // The window's declared preparation and the one pregledPoKupcu runs for the list both select
    // through here, so they take the same invoices. A customer or kind that is absent from the
    // values, or is no number, comes out of toUInt as 0.
    return {.by = InvoiceSelection::By::Customer,
            .from = dayOption(v, key::OdDatuma),
            .to = dayOption(v, key::DoDatuma),
            .customer = static_cast<std::uint32_t>(v.value(key::OdSifreStranke).toUInt()),
            .kind = static_cast<std::uint16_t>(v.value(invoices::ReportsMenuCall::kVrstaPrometa).toUInt())};
}

// --- the customer field -------------------------------------------------------------------

// The customer by name or by code. The name typed looks the partner up by name (one that
// starts with it; several open BrowseSFPARTN on the first), Up and Down step to the
// neighbouring partner by name, "..." and Alt+Down pick one in BrowseSFPARTN; the code
// typed shows its partner's name. A code no partner has blanks the name. A name typed
// into the code goes to the name when the code is left and is looked up there.
class CustomerLookup : public QObject {
public:
    // Called by the customer field's `beside` step with the code's entry and the row next to it.
    // It adds the name and the button and ties them to the entry.
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row)
    {
        // The window is the QObject parent and deletes the helper with itself, so no one else may
        // delete it. The lambdas below rely on `self` living that long.
        auto* self = new CustomerLookup(window, entry);
        // showName writes into name_, which is set only by the next statement, so this callback
        // must not run before that.
        auto* entries = new platform::ui::LookupEntries(window, [self] { self->showName(); });
        QLineEdit* name = self->name_ = entries->addName(
            QStringLiteral("SFPARTN:NAZIV"), [self]() -> LookupField& { return self->lookup_; }, {},
            platform::ui::SeveralNames::OpenPicker);
        name->setMaxLength(30);
        name->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
        entries->setEnterMovesOn();  // as in the window's own fields
        QPushButton* pick = entries->addButton(name);
        entries->takeNamesTypedIn(entry, name);  // a name typed into the code is looked up as the name
        // The name goes to the front of the row and takes the spare width by its stretch of 1; the
        // button is appended at the end.
        row->insertWidget(0, name, 1);
        row->addWidget(pick);
        entry->setToolTip(QStringLiteral("Šifra poslovnega partnerja"));
        entry->installEventFilter(self);
        // Qt sends editingFinished on Enter and when the entry loses the focus. The lookup takes
        // the code first, because showName asks it whether there was a match and what the name is.
        QObject::connect(entry, &QLineEdit::editingFinished, self, [self] {
            self->lookup_.targetAccepted();
            self->showName();
        });
        // The same two steps once at the start, so that a code proposed from earlier use shows its
        // partner before anything is typed.
        self->lookup_.targetAccepted();
        self->showName();
    }

private:
    // The lookup keeps no code of its own: targetGet and targetSet go through `this` to the
    // window's value OdSifreStranke, the same value the preparation and the print read later.
    CustomerLookup(OptionWindow& window, QLineEdit* entry)
        : QObject(&window),
          window_(&window),
          entry_(entry),
          declaration_{.codeField = QStringLiteral("SFPARTN:SIFRA"),
                       .nameField = QStringLiteral("SFPARTN:NAZIV"),
                       .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                       .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                       .picker = partners::BrowseSFPARTN,
                       .targetGet = [this] { return Value{std::int64_t{code()}}; },
                       .targetSet =
                           [this](const Value& v) {
                               // Whatever type the lookup hands over is turned into text, trimmed
                               // and read as a number, so " 1204 " is stored as 1204. Text that is
                               // no number is stored as 0, for which showName blanks the name.
                               window_->setValue(key::OdSifreStranke,
                                                 qlonglong(platform::data::valueText(v).trimmed().toLongLong()));
                           }},
          lookup_(declaration_, window.context())
    {
    }

    // QPointer becomes null when the window is destroyed, so a late call gets 0, the same as for a
    // code not entered.
    std::int64_t code() const { return window_ ? window_->values().value(key::OdSifreStranke).toLongLong() : 0; }

    // The name of the code's partner; a name that found no partner stays as typed.
    void showName()
    {
        // A typed name that matched nobody is left in place for the user to correct. Without this
        // return the text would be overwritten by the name of the code.
        if (lookup_.noMatch())
            return;
        // Code 0 means no customer, so the lookup's name is not asked for at all.
        name_->setText(code() != 0 ? platform::clipped(lookup_.name()) : QString());
        // The text now comes from the program, so the entry's modified mark stands for typing
        // alone.
        name_->setModified(false);
    }

    // Up, Down and Alt+Down in the code act as in the name.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == entry_ && event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                // The name gets a key event of its own with the same modifiers, so Alt+Down
                // arrives there as Alt+Down and not as a plain step to the next partner. sendEvent
                // returns after the event was handled, which is why one on the stack is enough.
                QKeyEvent forwarded(QEvent::KeyPress, k->key(), k->modifiers());
                QCoreApplication::sendEvent(name_, &forwarded);
                // The key is used up here; passed on, it would reach the code's entry as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    QPointer<OptionWindow> window_;
    QLineEdit* entry_;
    QLineEdit* name_ = nullptr;
    // Must stay declared before lookup_, which is constructed from it: members are initialised in
    // the order of their declaration, whatever the order in the constructor's list.
    const platform::ui::LookupDeclaration declaration_;
    LookupField lookup_;
};

}  // namespace

// The preparation as the option window declares it. It keeps no sums, unlike the run in
// pregledPoKupcu, which passes a place for them.
ProcessProcedure procesPripravaPregledPoKupcu()
{
    return {QStringLiteral("ProcesPripravaPregledPoKupcu"),
            ProgressTexts::process(QStringLiteral("Priprava pregleda za stranko")),
            [](PassControl& control) { return prepareInvoiceRows(control, customerSelection(control.values())); },
            PassReads::OneState};
}

// The header is read from the globals while the procedure is being made and travels inside the
// lambda, so the print itself does not turn to the globals.
ReportProcedure izpisPregledPoPartnerju()
{
    ReportProcedure r;
    r.procedure = QStringLiteral("IzpisPregledPoPartnerju");
    r.print = [firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        return printOverview(control, firm);
    };
    // The default is the rows of the run's own preparation. The list's F5 wraps the procedure in
    // ofWindowRows to print its rows instead.
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

namespace {

// The query the total shown was summed for (a property of the total's label).
constexpr const char* kSummedQuery = "summedQuery";

using platform::ui::ListController;
using platform::ui::ListDeclaration;

// The work rows hold the unit, the document number and both dates in decimal fields. The column
// hands them on as whole numbers, which is how the date pictures get their day number.
platform::data::Value wholeOf(const Record& r, const char16_t* field)
{
    return Value{r.decimal(field).toInt64()};
}

// `field` is kept as a bare pointer in the lambda and read again whenever a row is shown, so pass
// a string literal; the buffer of a temporary string would be gone by then. `whole` chooses
// between the integer and the exact decimal.
platform::ui::ListColumn computedColumn(const char* heading, const char16_t* field, const char* picture, int width,
                                        bool whole)
{
    // Shown as a number, sorted by a click on the field's value.
    platform::ui::ListColumn c =
        platform::ui::column(QString::fromUtf8(heading), QStringLiteral("TMPPRINT:") + QString::fromUtf16(field),
                             QString::fromUtf8(picture), width)
            .sortedByValue();
    c.computed = [field, whole](const Record& r) { return whole ? wholeOf(r, field) : Value{r.decimal(field)}; };
    c.alignment = Qt::AlignRight;
    c.headingAlignment = Qt::AlignRight;
    return c;
}

}  // namespace

// Built at the first call and shared by each later opening, with the reference valid until the
// program ends. Nothing of one particular window may be captured in it; the actions get theirs
// from the ListController they are handed.
const ListDeclaration& browsePregledPoKupcuList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowsePregledPoKupcu");
        d.title = QStringLiteral(" Pregled dokumentov za partnerja");
        d.file = kWorkFile;
        d.sortOrders = {};  // the rows as the preparation added them
        platform::ui::ListColumn number = computedColumn("Št. dok.", u"VREDNOST6", "@N8B", 9, true);
        // Besides the sorting by value that computedColumn gives, the number gets the work file's
        // key, the one the print follows too.
        number.sortKey = kWorkKey;
        // The VREDNOST numbers do not follow the order of the columns: the value is VREDNOST3, the
        // quantity VREDNOST4, the document number VREDNOST6. They have to agree with what the
        // preparation writes, and VREDNOST3 with the field summed in the panel.
        d.columns = {
            computedColumn("Enota", u"VREDNOST8", "@N6", 6, true),
            std::move(number),
            computedColumn("Datum", u"VREDNOST7", "@D06.B", 10, true),
            computedColumn("Valuta", u"VREDNOST5", "@D06.B", 10, true),
            computedColumn("Neto znesek", u"VREDNOST1", "@N-12.`2B", 12, false),
            computedColumn("Znesek DDV", u"VREDNOST2", "@N-12.`2B", 12, false),
            computedColumn("Količina", u"VREDNOST4", "@N-13.`3b", 13, false),
            computedColumn("Vrednost", u"VREDNOST3", "@N-12.`2B", 12, false),
        };
        setTurnoverListButtons(d, QStringLiteral("Zapri"));
        d.extraButtons = {{.caption = QStringLiteral("Tiskaj [F5]"),
                           .action =
                               [](ListController& l) {
                                   // The procedure is made at the key press, so the header is the
                                   // one set at that moment and not the one from when the list was
                                   // declared.
                                   runReport(l.context(), {}, ofWindowRows(izpisPregledPoPartnerju()), {},
                                             l.context().settings);
                               },
                           .key = Qt::Key_F5}};
        d.panel = {.make = [](ListController& l) -> QWidget* {
                       auto* w = new QWidget;
                       auto* row = new QHBoxLayout(w);
                       row->setContentsMargins(0, 0, 0, 0);
                       auto* partner = new QLabel(w);
                       // refresh is given only the panel and finds its labels by object name. The
                       // same two constants are also the keys of the values shown in them, so
                       // changing one affects both uses.
                       partner->setObjectName(kPartnerName);
                       auto* total = new QLabel(w);
                       total->setObjectName(kTotal);
                       row->addWidget(new QLabel(QStringLiteral("Partner:"), w));
                       row->addWidget(partner, 1);
                       row->addWidget(new QLabel(QStringLiteral("Skupaj:"), w));
                       row->addWidget(total);
                       (void)l;
                       return w;
                   },
                   .refresh =
                       [](QWidget* w, ListController& l) {
                           // "Skupaj:" is the sum of the values the list shows: worked out
                           // again whenever the query changed what it shows.
                           auto* total = w->findChild<QLabel*>(kTotal);
                           const QVariant summed = total->property(kSummedQuery);
                           // The property is invalid until the first refresh, which therefore sums
                           // even under an empty query. Comparing the texts alone would not do: an
                           // invalid QVariant also reads as "", equal to an empty query.
                           if (!summed.isValid() || summed.toString() != l.queryText()) {
                               // Set before the rows are read. The refresh that the reading sets
                               // off then finds the query unchanged and does not sum; set
                               // afterwards, the property would let each refresh start another.
                               total->setProperty(kSummedQuery, l.queryText());  // reading refreshes again
                               Decimal sum;
                               l.forEachListed([&sum](const platform::ui::ListRow& r) {
                                   sum += r.record.decimal(u"VREDNOST3");
                               });
                               // The sum travels through the values as text, not as a double, and
                               // so stays exact. It is parsed back below, where text that is no
                               // number shows as 0.
                               l.context().values[kTotal] = QString::fromStdString(sum.toString());
                           }
                           const QVariantMap& v = l.context().values;
                           const QString code = platform::Picture::parse(u"@N_8B").format(
                               static_cast<long long>(v.value(key::OdSifreStranke).toLongLong()));
                           // The formatted code is trimmed so that no padding from the picture
                           // stands around it, then joined to the name by two spaces. With no
                           // partner the code stands alone.
                           w->findChild<QLabel*>(kPartnerName)
                               ->setText(code.trimmed() + QStringLiteral("  ") + v.value(kPartnerName).toString());
                           total->setText(
                               platform::Picture::parse(u"@N-17.`2")
                                   .format(platform::Decimal::parse(v.value(kTotal).toString().toStdString())
                                               .value_or(Decimal())));
                       }};
        d.keepsPosition = true;
        return d;
    }();
    return list;
}

// The closing step keeps `context` by reference, so the context has to live until the run has
// ended.
void pregledPoKupcu(platform::ui::WindowContext& context, std::function<void(bool shown)> ended)
{
    // Shared because two steps hold it beyond this function's own scope: the work fills the sums
    // and the closing step reads them after the run.
    auto totals = std::make_shared<InvoiceRowTotals>();
    const ProcessProcedure prep = procesPripravaPregledPoKupcu();
    PassWork work = [run = prep.run, totals](PassControl& control) {
        // The same pass, its sums kept for the list.
        return prepareInvoiceRows(control, customerSelection(control.values()), totals.get());
    };
    // The window may be closed while the preparation runs; the QPointer then turns null, and the
    // closing step returns without opening a list or calling `ended`.
    QPointer<QWidget> window(context.window);
    auto listed = [totals, window, &context, ended = std::move(ended)](PassOutcome outcome) {
        if (!window)
            return;
        // Only a cancelled run gets a message here. It then falls into the next test as well, so
        // cancelled and failed runs both report false.
        if (outcome == PassOutcome::Cancelled)
            platform::showMessage(kNoticeTitle.toString(), kCancelledReportText.toString(),
                                  platform::MessageIcon::Warning, {QStringLiteral("OK")}, 1, window);
        if (outcome != PassOutcome::Completed) {
            if (ended)
                ended(false);
            return;  // no list; a failure was shown by the file layer
        }
        // The name and the total must be in the values before openList, because the panel reads
        // both from there. The total set here comes from the preparation; the panel's first
        // refresh replaces it with its own sum over the listed rows.
        const std::int64_t code = context.values.value(key::OdSifreStranke).toLongLong();
        const auto partner = partnerOf(context.data(), code);
        context.values[kPartnerName] = partner ? platform::clipped(partner->text(u"NAZIV")) : QString();
        context.values[kTotal] = QString::fromStdString(totals->value.toString());
        platform::ui::openList(browsePregledPoKupcuList(), context, platform::ui::Request::None, {});
        // Reported after the list was opened, since the option window closes on true. `ended` may
        // be empty by default, and calling an empty std::function would throw.
        if (ended)
            ended(true);
    };
    // The name, the texts and the way of reading come from the declared preparation, so both ways
    // of running it look alike to the user.
    runWithProgress(context,
                    {.procedure = prep.procedure,
                     .texts = prep.progress,
                     .values = context.values,
                     .reads = prep.reads,
                     .endsWithWindow = false},
                    std::move(work), std::move(listed));
}

// The report and its preparation are declared in the usual way, but insteadWhileOpen puts
// pregledPoKupcu in their place, so "Pregled" leads to the list and printing starts from there.
OptionWindowDeclaration oknoPregledPoKupcuOptions()
{
    OptionField customer = numberField(key::OdSifreStranke, QStringLiteral("Kupec:"), QStringLiteral("@N_8B"),
                                       QStringLiteral("Šifra poslovnega partnerja"));
    // The field itself is a plain number entry; the name, the button and the lookup are added when
    // the window builds its row.
    customer.beside = [](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        CustomerLookup::attach(window, entry, row);
    };
    customer = shell::shared(std::move(customer));  // the code of earlier use
    // The empty key sequence leaves "Pregled" without a shortcut. `customer` is moved into the
    // fields and must not be used after this.
    return {
        .procedure = QStringLiteral("OknoPregledPoKupcu"),
        .title = QStringLiteral(" Priprava pregleda po kupcu"),
        .fields = {std::move(customer), dateField(key::OdDatuma, QStringLiteral("Od datuma:")),
                   dateField(key::DoDatuma, QStringLiteral("Do datuma:")),
                   reportTitleField(QStringLiteral("Pregled dokumentov za poslovnega partnerja"))},
        .startCaption = QStringLiteral("Pregled"),
        .startKey = QKeySequence(),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .report = izpisPregledPoPartnerju,
        .preparations = [] { return std::vector<ProcessProcedure>{procesPripravaPregledPoKupcu()}; },
        .insteadWhileOpen = pregledPoKupcu,
    };
}

}  // namespace reports
