/*
 * Runs the option window for turnover by product, prepares the work rows from its choices and
 * shows them in a list with reports and an Excel export. The window's entries keep their values in
 * the shared context; a press of the start button reads them into options, runs the preparation
 * and, if that completes, stores a copy of the choices and opens the list. The list's panel and
 * reports read that copy, not the live entries, so they describe the rows as they were prepared.
 * Pickers open without blocking, so their callbacks check that the window still exists, and one
 * flag on the window keeps a second picker from opening.
 */
#include "reports/productturnoverwindows.h"

#include <memory>
#include <optional>

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/transactionkinds.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "platform/ui/lookupentries.h"
#include "products/productlist.h"
#include "products/productreportfields.h"
#include "reports/turnoverexports.h"
#include "reports/turnover.h"
#include "reports/turnoverwindows.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace reports {

using namespace platform::report;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::ListController;
using platform::ui::ListDeclaration;
using platform::ui::LookupField;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

// Turns a map of window values into options. It serves both the live values at the start press and
// the copy kept for the list, so whatever it reads has to be among the keys copied in
// prepareAndShowProductTurnover.
ProductTurnoverOptions productTurnoverOptionsOf(const QVariantMap& v)
{
    ProductTurnoverOptions o;
    o.kind = products::codeOf(v.value(productkey::VrstaPrometa));
    // The mark counts only together with a kind. With kind 0 a mark left in the values is dropped,
    // so that it cannot narrow a preparation meant for every kind.
    o.mark = o.kind ? v.value(productkey::OznakaDokumenta).toString().trimmed() : QString();
    // The switch is the first group's name, not its code: a name of blanks leaves the code range
    // in force, even if a group code is set.
    o.byGroups = !v.value(productkey::OdGrupe).toString().trimmed().isEmpty();
    o.firstGroup = products::codeOf(v.value(productkey::OdSkupine));
    o.lastGroup = products::codeOf(v.value(productkey::DoSkupine));
    takeCodesAndPeriod(v, o);
    return o;
}

namespace {

// Key in the window's values under which the choices of the last completed preparation are kept as
// a nested map.
const QString kProductChoices = QStringLiteral("LOC:ProductTurnoverChoices");
// Object names of the panel's labels. The panel's make sets them and its refresh finds the labels
// by them, so the two have to use the same names.
const char* const kProductCount = "productCount";
const char* const kProductPeriod = "productPeriod";
const char* const kProductKind = "productKind";
const char* const kProductPartner = "productPartner";
const QString kKindDescription = QStringLiteral("GLO:VrstaPrometa/opis");

std::optional<Record> partnerOfRow(DataContext& data, const Record& row)
{
    // The work row keeps the partner as text; a number of 0 means there is no partner to look up.
    const std::int64_t code = codeNumber(row.text(u"PARTNER"));
    if (code == 0)
        return std::nullopt;
    return shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                            [code](Record& r) { r.setInteger(u"SIFRA", code); });
}

// LOC:PARTNER: the post code and the post office's name.
QString postOfficeText(DataContext& data, const Record& partner)
{
    const QString code = platform::clipped(partner.text(u"POSTNASTEVILKA"));
    // The post office is looked up by country and post code together, since the key needs both. If
    // none is found the code is still shown, followed by a blank: "1000 " in place of "1000
    // Ljubljana".
    const std::optional<Record> post =
        shell::readAside(*data.file(u"SFPTT"), u"SFPTT:STEVILKAKLJUC", [&partner, &code](Record& r) {
            r.setText(u"OZNAKADRZAVE", platform::clipped(partner.text(u"DRZAVA")));
            r.setText(u"POSTNASTEVILKA", code);
        });
    return code + u' ' + (post ? platform::clipped(post->text(u"NAZIVPOSTE")) : QString());
}

// The wholesale kinds of a code (every mark), not hidden.
std::vector<Record> wholesaleKindsOf(DataContext& data, std::uint16_t code)
{
    // Returns copies of the records, so the result stays usable after the file is closed. A file
    // that cannot be opened gives an empty list, which codeTyped treats like a code with no single
    // match.
    std::vector<Record> kinds;
    FileAccess& f = *data.file(u"SFVRPROM");
    if (f.open(Report::Quiet) != Status::Ok)
        return kinds;
    // The scan moves through the same file object the lookup and the picker read from, so its
    // buffer is saved first and put back before closing; otherwise the caller's current kind would
    // be replaced by the last one read.
    const FileAccess::SavedBuffer saved = f.saveBuffer();
    f.record().clear();
    f.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    // The range is fixed on the first key part alone, the wholesale mark "V"; code and hidden flag
    // are then tested record by record. Code 31 kept under two document marks therefore gives two
    // entries.
    if (f.setRange(u"SFVRPROM:PRIMARYKEY", 1) == Status::Ok)
        while (f.next(Report::Quiet) == Status::Ok)
            if (f.record().integer(u"VRSTAPROMETA") == code && f.record().integer(u"NEPOKAZI") == 0)
                kinds.push_back(f.record());
    f.restoreBuffer(saved);
    (void)f.close(Report::Quiet);
    return kinds;
}

// Enables or disables the row of the form that holds `member`, its prompt included.
void setProductRowEnabled(QWidget* window, QWidget* member, bool on)
{
    // The window may have no entry for a key, in which case there is nothing to switch.
    if (!member)
        return;
    for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
            if (!field)
                continue;
            // A field cell holds either the entry itself or a layout of the entry with its button
            // and name. Both shapes are matched, so the search works for entries with and without
            // something beside them.
            QLayout* row = field->layout();
            if (field->widget() != member && !(row && row->indexOf(member) >= 0))
                continue;
            if (row) {
                // Everything placed directly in that layout is switched, so the picker button
                // cannot be used while its entry is disabled.
                for (int i = 0; i < row->count(); ++i)
                    if (QWidget* w = row->itemAt(i)->widget())
                        w->setEnabled(on);
            } else {
                member->setEnabled(on);
            }
            if (QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole); label && label->widget())
                label->widget()->setEnabled(on);
            // An entry sits in one form row, so the search ends at the first match.
            return;
        }
    }
}

// The kind by its description typed (a wholesale kind whose description starts with it;
// several open the picker on the first), stepped through with Up and Down, or by its
// code typed (a code with one wholesale kind takes it, else the picker opens) or picked;
// the mark kept in the window's values.
class KindLookup : public QObject {
public:
    // Builds the description entry and its picker button beside the code entry and connects both
    // ways of choosing. The lookup object is not held by the caller: the window is its parent and
    // deletes it.
    static void attach(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row)
    {
        auto* self = new KindLookup(window, entry);
        // The callback runs once the description has been typed, stepped or picked; the code entry
        // reports separately through editingFinished below.
        auto* entries = new platform::ui::LookupEntries(window, [self] { self->looked(); });
        QLineEdit* description = self->description_ = entries->addName(
            kKindDescription, [self]() -> LookupField& { return self->lookup_; }, {},
            platform::ui::SeveralNames::OpenPicker);
        description->setMaxLength(30);
        description->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
        entries->setEnterMovesOn();
        auto* button = entries->addButton(description);
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        row->addWidget(description, 1);
        row->addWidget(button);
        QObject::connect(entry, &QLineEdit::editingFinished, self, [self] { self->codeTyped(); });
    }

private:
    // The lookup is limited to wholesale kinds by the fixed value "V" and offers those not hidden,
    // the same two conditions wholesaleKindsOf applies to a typed code. Its target is the window's
    // kind value, read through code() and written through setValue, so the entry and the lookup
    // share one value.
    KindLookup(OptionWindow& window, QLineEdit* entry)
        : QObject(&window),
          window_(&window),
          entry_(entry),
          declaration_{.codeField = QStringLiteral("SFVRPROM:VRSTAPROMETA"),
                       .nameField = QStringLiteral("SFVRPROM:OPISPROMETA"),
                       .codeKey = QStringLiteral("SFVRPROM:PRIMARYKEY"),
                       .nameKey = QStringLiteral("SFVRPROM:OPISPROMETAKLJUC"),
                       .picker = codelists::BrowseSFVRPROMVELE,
                       .withinField = QStringLiteral("SFVRPROM:VRSTAPRODAJE"),
                       .withinValue = [] { return Value{QStringLiteral("V")}; },
                       .offers = [](const Record& kind) { return kind.integer(u"NEPOKAZI") == 0; },
                       .targetGet = [this] { return Value{std::int64_t{code()}}; },
                       .targetSet =
                           [this](const Value& v) {
                               window_->setValue(productkey::VrstaPrometa,
                                                 qint64(platform::data::valueText(v).trimmed().toLongLong()));
                           }},
          lookup_(declaration_, window.context())
    {
    }

    // Reads the code from the window's values, not from the entry's text, and gives 0 when the
    // window is gone.
    std::uint16_t code() const
    {
        return window_ ? products::codeOf(window_->values().value(productkey::VrstaPrometa)) : 0;
    }

    // The kind in the code list's buffer (or none) taken: its code, mark and description.
    void take(const Record* kind)
    {
        // Code, mark and description are changed together. The preparation selects by code and
        // mark, so a code left with the mark of another kind would select the wrong lines.
        WindowContext& context = window_->context();
        if (!kind) {
            window_->setValue(productkey::VrstaPrometa, 0);
            context.values.remove(productkey::OznakaDokumenta);
            description_->clear();
        } else {
            window_->setValue(productkey::VrstaPrometa, qint64(kind->integer(u"VRSTAPROMETA")));
            context.values[productkey::OznakaDokumenta] = platform::clipped(kind->text(u"OZNAKADOKUMENTA"));
            description_->setText(platform::clipped(kind->text(u"OPISPROMETA")));
        }
        // The text was set by the program, so it is marked as not typed.
        description_->setModified(false);
        // Remembers the code just taken on the entry. codeTyped compares with it, so leaving the
        // entry afterwards does not look the same code up again.
        entry_->setProperty("kind", qlonglong(code()));
    }

    // After a description typed, a step or a pick.
    void looked()
    {
        if (!window_)
            return;
        // The mark has to go with the code here too; only the typed description is kept, so that
        // the user can correct it.
        if (lookup_.noMatch()) {  // the text stays; no kind
            window_->setValue(productkey::VrstaPrometa, 0);
            window_->context().values.remove(productkey::OznakaDokumenta);
            entry_->setProperty("kind", qlonglong(0));
            return;
        }
        // By now the lookup has written the code it found, so a nonzero code means that the code
        // list's buffer holds the chosen kind. That record supplies the mark, which the lookup
        // itself does not store.
        take(code() != 0 ? &lookup_.codeList()->record() : nullptr);
    }

    void pick()
    {
        if (!window_ || window_->property("picking").toBool())
            return;
        // The flag is a property of the window, shared with the product code entries. Opening the
        // picker moves the focus, and the editingFinished this sends would otherwise start a
        // second picker.
        window_->setProperty("picking", true);
        // The picker answers later and the window may have closed meanwhile, so the callback holds
        // a guarded pointer instead of plain this.
        QPointer<KindLookup> self(this);
        codelists::BrowseSFVRPROMVELE(window_->context(), Request::Select, [self](Response r) {
            if (!self || !self->window_)
                return;
            // Cleared before the record is taken, and whatever the answer was, since otherwise no
            // picker could be opened in this window again.
            self->window_->setProperty("picking", false);
            if (r == Response::Completed)
                self->take(&self->window_->context().data().file(u"SFVRPROM")->record());
            self->entry_->setFocus();
        });
    }

    void codeTyped()
    {
        // Opening a picker takes the focus from the entry, which ends its editing; that signal is
        // ignored.
        if (!window_ || window_->property("picking").toBool())
            return;
        const std::uint16_t typed = code();
        // editingFinished also comes when the user only passes through the entry. The same code
        // with a mark already stored needs no new lookup. The mark is part of the test because a
        // code without one is not yet a full choice, as when the window opens with a code already
        // filled in.
        if (entry_->property("kind").toLongLong() == typed &&
            window_->context().values.contains(productkey::OznakaDokumenta))
            return;  // unchanged
        entry_->setProperty("kind", qlonglong(typed));
        // Code 0 stands for every kind, so mark and description are cleared as well.
        if (typed == 0) {
            take(nullptr);
            return;
        }
        const std::vector<Record> kinds = wholesaleKindsOf(window_->context().data(), typed);
        // The code alone may not identify a kind, since the same code can occur under several
        // marks. One match is taken at once; with none or several, say 31 under two marks, the
        // user chooses in the picker.
        if (kinds.size() == 1) {
            take(&kinds.front());
            return;
        }
        pick();
    }

    // Guarded although the window is the parent: signals and callbacks can still arrive while the
    // window is being torn down.
    QPointer<OptionWindow> window_;
    QLineEdit* entry_;
    QLineEdit* description_ = nullptr;
    // Declared before the lookup because members are built in this order and the lookup is
    // constructed from the declaration.
    const platform::ui::LookupDeclaration declaration_;
    LookupField lookup_;
};

void attachKind(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row)
{
    KindLookup::attach(window, entry, row);
}

// A product-code entry: a code no product has opens the product list at it; the short
// name beside it.
void attachProductCode(OptionWindow& window, QLineEdit* entry, QHBoxLayout* row, const QString& key)
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
    button->setStatusTip(button->toolTip());
    auto* name = new QLabel;
    // The name label is called after its entry's key, so the labels of the first and the last code
    // can be told apart.
    name->setObjectName(key + QStringLiteral("/naziv"));
    name->setMinimumWidth(20 * name->fontMetrics().averageCharWidth());
    row->addWidget(button);
    row->addWidget(name, 1);
    QPointer<OptionWindow> self(&window);
    // Shared by the button and the typed code. The argument says whether a cancelled pick clears
    // the name: yes after an unknown code was typed, since the old name no longer fits, and no
    // after a press of the button.
    auto pick = [self, entry, name, key](bool clearOnCancel) {
        if (!self || self->property("picking").toBool())
            return;
        WindowContext& context = self->context();
        FileAccess& artikli = *context.data().file(u"ARTIKLI");
        // The list opens on the product of the code, or on the next code after it, left
        // in the product buffer; the file stays open for it until it has closed.
        const QString code = self->values().value(key).toString().trimmed();
        // The result is remembered because the callback may close the file only if this open
        // succeeded; a close without its open would upset the pairing.
        const bool opened = artikli.open(Report::Quiet) == Status::Ok;
        artikli.record().clear();
        artikli.record().setText(u"EAN", code);
        // An exact match leaves the product in the buffer, and the list opens on it. An empty code
        // skips the reading and leaves an empty record.
        if (opened && !code.isEmpty() && artikli.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
            artikli.record().clear();
            artikli.record().setText(u"EAN", code);
            // Positions at the code and reads one record forward, which gives the next code in key
            // order. If 120 and 130 exist, typing 125 opens the list on 130. Past the last code
            // there is nothing to read, and the buffer gets the bare code back.
            if (artikli.setPosition(u"ARTIKLI:SIFRAKLJUC") != Status::Ok || artikli.next(Report::Quiet) != Status::Ok) {
                artikli.record().clear();
                artikli.record().setText(u"EAN", code);
            }
        }
        // Set before the list opens, because the list takes the focus and the entry then reports
        // the end of its editing.
        self->setProperty("picking", true);
        products::BrowseARTIKLI(context, Request::Select,
                                [self, entry, name, key, clearOnCancel, opened, &artikli](Response r) {
                                    // Closed even when the window has gone, so the open above is
                                    // always matched; the window is looked at only after this.
                                    if (opened)
                                        (void)artikli.close(Report::Quiet);
                                    if (!self)
                                        return;
                                    self->setProperty("picking", false);
                                    if (r == Response::Completed) {
                                        // A completed pick leaves the chosen product in the file's
                                        // buffer, and code and name are read from there.
                                        const Record& p = self->context().data().file(u"ARTIKLI")->record();
                                        self->setValue(key, platform::clipped(p.text(u"EAN")).trimmed());
                                        name->setText(platform::clipped(p.text(u"KRATEKNAZIV")));
                                    } else if (clearOnCancel) {
                                        name->clear();
                                    }
                                    // Without this the code just filled in could count as typed
                                    // and be looked up again when the focus leaves the entry.
                                    entry->setModified(false);
                                    entry->setFocus();
                                });
    };
    QObject::connect(button, &QToolButton::clicked, &window, [pick] { pick(false); });
    QObject::connect(entry, &QLineEdit::editingFinished, &window, [self, entry, name, pick] {
        // Only text changed by the user is checked; passing through the entry with Tab does
        // nothing.
        if (!self || !entry->isModified() || self->property("picking").toBool())
            return;
        // Reset before the lookup, so that a further signal for the same text, such as the one
        // sent when the list takes the focus, finds nothing to do.
        entry->setModified(false);
        const QString code = entry->text().trimmed();
        if (code.isEmpty()) {
            name->clear();
            return;
        }
        // A known code shows its name without opening the list; an unknown one goes on to the
        // picker below.
        if (const std::optional<Record> product = productOf(self->context().data(), code)) {
            name->setText(platform::clipped(product->text(u"KRATEKNAZIV")));
            return;
        }
        pick(true);
    });
}

std::vector<OptionField> productFields()
{
    using products::CodeEntry;
    using products::CodeList;
    // Builds the form's fields in the order they are shown. Each one is completed before it is
    // moved into the list at the end, since the moved-from variable must not be used after that.
    OptionField kind = numberField(productkey::VrstaPrometa, QStringLiteral("Vrsta prometa:"), QStringLiteral("@n2"),
                                   QStringLiteral("Vrsta prometa - transakcije v trgovini"));
    kind.opening = OptionOpening::Initial;
    kind.beside = attachKind;
    // The group is entered by name, and the name entry that comes with it is what the window
    // watches to choose between groups and codes.
    OptionField firstGroup =
        products::codeListField(productkey::OdSkupine, QStringLiteral("Od skupine izdelkov:"), QStringLiteral("@n4B"),
                                QStringLiteral("Od skupine izdelkov"), CodeList::groups(), CodeEntry::ByName);
    firstGroup.opening = OptionOpening::Initial;
    OptionField lastGroup =
        products::codeListField(productkey::DoSkupine, QStringLiteral("Do skupine izdelkov:"), QStringLiteral("@n4B"),
                                QStringLiteral("Do skupine izdelkov"), CodeList::groups(), CodeEntry::ByName);
    lastGroup.opening = OptionOpening::Initial;
    // Makes the two product code entries alike. The key is captured by value in the inner function
    // because that one runs later, when the window is built and this call has returned.
    auto code = [](const QString& key, const char* prompt, const char* tip) {
        OptionField f =
            textField(key, QString::fromUtf8(prompt), 13, {}, OptionOpening::Initial, QString::fromUtf8(tip));
        f.beside = [key](OptionWindow& w, QLineEdit* entry, QHBoxLayout* row) {
            attachProductCode(w, entry, row, key);
        };
        return f;
    };
    OptionField from = dateField(productkey::OdDatuma, QStringLiteral("Od datuma:"), QStringLiteral("@D06.B"),
                                 QStringLiteral("Začetni datum"));
    from.opening = OptionOpening::Initial;
    OptionField to = dateField(productkey::DoDatuma, QStringLiteral("Do datuma:"), QStringLiteral("@D06.B"),
                               QStringLiteral("Končni datum"));
    to.opening = OptionOpening::Initial;
    // Called while both date fields are still local and before they are moved below, since it
    // changes the two of them.
    shareReportPeriod(from, to, false);  // the period last used by any report window
    std::vector<OptionField> fields;
    fields.push_back(std::move(kind));
    fields.push_back(std::move(firstGroup));
    fields.push_back(std::move(lastGroup));
    fields.push_back(code(productkey::OdEan, "Od kode izdelka (EAN):", "Od kode izdelka (EAN)"));
    fields.push_back(code(productkey::DoEan, "Do kode izdelka (EAN):", "Do kode izdelka (EAN)"));
    fields.push_back(std::move(from));
    fields.push_back(std::move(to));
    return fields;
}

QString productPeriodText(const ProductTurnoverOptions& o)
{
    return platform::Picture::parse(u"@D6.B").format(static_cast<long long>(o.from)) + QStringLiteral(" - ") +
           platform::Picture::parse(u"@D06.B").format(static_cast<long long>(o.to));
}

// The options the list's rows were prepared with.
ProductTurnoverOptions listOptions(ListController& l)
{
    // Reads the stored copy instead of the live entries, which may have been changed since the
    // rows were prepared.
    return productTurnoverOptionsOf(l.context().values.value(kProductChoices).toMap());
}

// The focus back on the list when what a button ran has ended.
platform::ui::Continuation productListFocusBack(ListController& l)
{
    // The report or export may end after the list has closed. The lifetime is tested first,
    // because the captured reference may be used only while the list still exists.
    return [&l, alive = l.lifetime()](Response) {
        if (!alive.expired() && !l.isClosed())
            platform::ui::focusRows(l);
    };
}

void runProductReport(ListController& l, bool summary)
{
    // The reports print their criteria from these options, so they have to be those of the
    // preparation; otherwise the heading would not describe the printed rows.
    const ProductTurnoverOptions o = listOptions(l);
    runReport(l.context(), {}, summary ? izpisArtikliPrometSumarno(o) : izpisArtikliPromet(o), productListFocusBack(l),
              l.context().settings);
}

ListDeclaration productList()
{
    ListDeclaration d;
    d.procedure = kBrowseTMPBLAGArtikli;
    d.title = QStringLiteral(" PROMET PO IZDELKIH");
    d.file = kTurnoverFile;
    d.sortOrders = {{.caption = {}, .key = {}}};
    platform::ui::ListColumn partner = turnoverColumn("Partner", u"PARTNER", "@N_8B", 8, Qt::AlignRight);
    // The partner is stored as text but shown through a number picture, so the column works out a
    // number for display. Sorting goes by the file's own partner key, set where the column is
    // added.
    partner.computed = [](const Record& r) { return Value(codeNumber(r.text(u"PARTNER"))); };
    d.columns = {
        turnoverColumn("Koda izdelka (EAN)", u"EAN", "@S13B", 13).sortedBy(QStringLiteral("TEMPBLAG:POEANKODI")),
        turnoverColumn("Kratek naziv", u"KRATEKNAZIV", "@s20", 20).sortedByValue(),
        turnoverColumn("Sklad.", u"ENOTA", "@n4", 4, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Datum prome.", u"DATUMDOKUMENTA", "@d06.b", 10).sortedByValue(),
        turnoverColumn("N/I", u"NABAVAIZDAJA", "@s1", 3).sortedByValue(),
        turnoverColumn("Štev. dok.", u"STEVILKADOKUMENTA", "@n_8", 8, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Kol. prejema", u"KOLICINAPREJEM", "@n-13`3B", 13, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Kol. izdaje", u"KOLICINAIZDAJE", "@n-13`3B", 13, Qt::AlignRight).sortedByValue(),
        std::move(partner).sortedBy(QStringLiteral("TEMPBLAG:POPARTNERJU")),
        // The partner's name as the preparation read it.
        turnoverColumn("Naziv", u"NAZIVPARTNERJA", "@s40", 40).sortedByValue(),
        turnoverColumn("Promet", u"PROMETNAZALOGO", "@s1", 3).sortedByValue(),
    };
    setTurnoverListButtons(d, QStringLiteral("&ZAPRI"), QStringLiteral("IZBERI VSE"));
    d.marksByClick = true;
    // The two reports run over all work rows, whatever is marked; only the Excel export takes the
    // marks.
    d.extraButtons = {
        {.caption = QStringLiteral("   &NATISNI VSE    [F5]"),
         .action = [](ListController& l) { runProductReport(l, false); },
         .key = Qt::Key_F5},
        {.caption = QStringLiteral("EXCEL"),
         .action = [](ListController& l) { IzvozPrometaExcel(l.context(), l.marks(), productListFocusBack(l)); },
         .tip = QStringLiteral("Izvoz podatkov prometa po izdelkih v Excel")},
        {.caption = QStringLiteral("   &SUMARNO po EAN    [F7]"),
         .action = [](ListController& l) { runProductReport(l, true); },
         .key = Qt::Key_F7},
    };
    d.panel = {
        .make = [](ListController&) -> QWidget* {
            auto* w = new QWidget;
            auto* grid = new QFormLayout(w);
            grid->setContentsMargins(0, 0, 0, 0);
            // The labels get the panel as parent, which makes them findable by name in refresh and
            // deletes them along with it.
            auto label = [w](const char* name) {
                auto* l = new QLabel(w);
                l->setObjectName(QString::fromLatin1(name));
                return l;
            };
            grid->addRow(QStringLiteral("Vrsta prometa:"), label(kProductKind));
            grid->addRow(QStringLiteral("Partner:"), label(kProductPartner));
            grid->addRow(QStringLiteral("Število zapisov:"), label(kProductCount));
            grid->addRow(QStringLiteral("Izbrano datumsko obdobje: "), label(kProductPeriod));
            return w;
        },
        .refresh =
            [](QWidget* w, ListController& l) {
                DataContext& data = l.context().data();
                // The list's current row is read from the work file's buffer, so kind and partner
                // follow the row the user stands on.
                const Record& row = data.file(kTurnoverFile)->record();
                const std::uint16_t kind = static_cast<std::uint16_t>(row.integer(u"VRSTAPROMETA"));
                // The mark comes from the row itself, not from the choices: a preparation for
                // every kind mixes kinds, and code and mark are both needed to find the
                // description. A row of kind 31 shows as "31  DOBAVNICA"; kind 0 shows nothing.
                const QString kindText = kind == 0 ? QString()
                                                   : QStringLiteral("%1  %2").arg(kind).arg(wholesaleKindDescription(
                                                         data, platform::clipped(row.text(u"NABAVAIZDAJA")), kind));
                w->findChild<QLabel*>(QString::fromLatin1(kProductKind))->setText(kindText);
                // A row without a partner, or whose partner is not found, clears the label, so the
                // partner of the row before does not stay on the screen.
                const std::optional<Record> partner = partnerOfRow(data, row);
                w->findChild<QLabel*>(QString::fromLatin1(kProductPartner))
                    ->setText(partner ? platform::clipped(partner->text(u"NAZIV")) + QStringLiteral("   ") +
                                            postOfficeText(data, *partner)
                                      : QString());
                // Counts the rows of the work file, not the marked ones; if the count cannot be
                // had, 0 is shown.
                const std::int64_t n = data.file(kTurnoverFile)->records().value_or(0);
                w->findChild<QLabel*>(QString::fromLatin1(kProductCount))
                    ->setText(platform::Picture::parse(u"@n_12").format(static_cast<long long>(n)).trimmed());
                // The period is the one the rows were prepared with, taken from the stored
                // choices, so it stays right after the dates in the option window change.
                w->findChild<QLabel*>(QString::fromLatin1(kProductPeriod))->setText(productPeriodText(listOptions(l)));
            }};
    d.keepsPosition = true;
    return d;
}

}  // namespace

// The window stays open after a start, so the user can change the choices and prepare again. The
// start button runs the preparation and the list in place of a report.
OptionWindowDeclaration oknoPrometArtikliOptions()
{
    return {
        .procedure = kOknoPrometArtikli,
        .title = QStringLiteral(" PREGLEDI IN IZPISI PROMETA NA DEBELO - IZDELKI"),
        .fields = productFields(),
        .text = QStringLiteral("Če ni zbrana VRSTA PROMETA, se izvede\npriprava podatkov za vse VRSTE PROMETA !"),
        .startCaption = QStringLiteral("  Priprava   [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .run = OptionRun::KeepsOpen,
        .instead = [](WindowContext& context) { prepareAndShowProductTurnover(context); },
    };
}

OknoPrometArtikliWindow::OknoPrometArtikliWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoPrometArtikliOptions(), parent)
{
    // The mark and the first group's name have no entry of their own kind among the fields, so
    // values left in the context from earlier could act without being seen: a leftover name would
    // switch the preparation to groups. Both start out empty.
    context.values.remove(productkey::OznakaDokumenta);
    context.values.remove(productkey::OdGrupe);
    // The group's name entry is found by its key with "/naziv" added. Each change of its text is
    // stored, which keeps the value productTurnoverOptionsOf tests in step with what is shown.
    if (auto* name = findChild<QLineEdit*>(productkey::OdSkupine + QStringLiteral("/naziv")))
        connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
            this->context().values[productkey::OdGrupe] = text;
            followFirstGroup();
        });
    // Run once at the start as well, because textChanged is sent only on a change and the rows
    // would otherwise keep their default state.
    followFirstGroup();
}

// Applies the same test as the options: with a first group named, the two code rows are disabled
// and the last group is enabled; with the name empty or blank it is the other way round. Disabled
// entries keep their values, so clearing the name brings the code range back as it was typed.
void OknoPrometArtikliWindow::followFirstGroup()
{
    const bool named = !context().values.value(productkey::OdGrupe).toString().trimmed().isEmpty();
    setProductRowEnabled(this, entry(productkey::OdEan), !named);
    setProductRowEnabled(this, entry(productkey::DoEan), !named);
    setProductRowEnabled(this, entry(productkey::DoSkupine), named);
}

const ListDeclaration& browseTMPBLAGArtikliList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for as long as a list uses it.
    static const ListDeclaration list = productList();
    return list;
}

// Options for the pass and the copy for the list are both taken before the pass starts, from the
// same values. Changes made to the entries while it runs reach neither, so the rows and their
// description agree.
void prepareAndShowProductTurnover(WindowContext& context)
{
    const ProductTurnoverOptions options = productTurnoverOptionsOf(context.values);  // the choices of this press
    // Holds what productTurnoverOptionsOf needs to work out the same options again, including the
    // mark and the group's name. An option read from a new key has to have that key added here, or
    // the list's reports would see it empty.
    QVariantMap choices;
    for (const QString& key :
         {productkey::VrstaPrometa, productkey::OznakaDokumenta, productkey::OdGrupe, productkey::OdSkupine,
          productkey::DoSkupine, productkey::OdEan, productkey::DoEan, productkey::OdDatuma, productkey::DoDatuma})
        choices.insert(key, context.values.value(key));
    runTurnoverPreparation(
        context, kProcesArtikliPriprava, QStringLiteral("Priprava podatkov - izdelki"),
        [options](PassControl& control) { return prepareProductTurnover(control, options); },
        [choices, &context](QWidget*, PassOutcome outcome) {
            if (outcome != PassOutcome::Completed)
                return;  // no list; a failure was shown by the file layer
            // Stored before the list opens, because its panel and reports read the choices from
            // here, and only after a completed pass, so that a cancelled one leaves the earlier
            // choices as they were.
            context.values[kProductChoices] = choices;
            platform::ui::openList(browseTMPBLAGArtikliList(), context, Request::None, {});
        });
}

// Makes the option window reachable under its procedure name. Has to run before that procedure is
// called; the window itself is created at the call.
void installProductTurnoverWindows()
{
    shell::installEntryProcedure(
        kOknoPrometArtikli, [](WindowContext& context) { return hostOptionWindow<OknoPrometArtikliWindow>(context); });
}

}  // namespace reports
