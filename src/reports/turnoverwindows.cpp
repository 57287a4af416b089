/*
 * Builds the two option windows of the turnover reports (by representative, all partners) and the
 * list that shows the prepared rows. Starting from a window checks the warehouse, reads the
 * window's values into TurnoverOptions, fills the work file TEMPBLAG under a progress dialog and,
 * when that completes, opens the list over it with the same options. The options travel in the
 * context's values, while the report period is held in the shell globals, so it carries over
 * between windows. Several focus rules rely on zero timers, which run once the current event has
 * been handled.
 */
#include "reports/turnoverwindows.h"

#include <map>
#include <memory>
#include <optional>

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/dates.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/ui/pickerhandback.h"
#include "products/productreportfields.h"
#include "reports/turnoverreports.h"
#include "products/productselect.h"
#include "shell/globals.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"
#include "shell/reportnames.h"

namespace reports {

using namespace platform::report;
using namespace shell::reportnames;

namespace {

// Base name of the two period labels: addTurnoverPeriod appends a suffix, giving
// turnoverPeriodFrom and turnoverPeriodTo.
const char* const kPeriodLabel = "turnoverPeriod";
const char* const kCountLabel = "turnoverCount";

// Works on plain day numbers: for the 17th, taking off 17 lands on the last day of the month
// before, and adding 1 gives the 1st.
platform::DayNumber firstOfMonth(platform::DayNumber day)
{
    return day - platform::dayOf(day) + 1;
}

// Which end of the code range an entry holds. It matters when a changed code is not found: First
// lets the focus rest on "...", Last moves on past it.
enum class TurnoverCodeEnd : std::uint8_t { First, Last };

// The control that Tab moves to from `from`.
QWidget* turnoverNextStop(QWidget* from)
{
    // The focus chain is a ring, so the walk ends when it comes back to the start. Controls that
    // are disabled, hidden within the window or not reachable with Tab are passed over.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window()))
            return w;
    // Null when no other control takes Tab; the caller then leaves the focus where it is.
    return nullptr;
}

// After a changed code was looked up: whether leaving the entry forward skips "...".
struct TurnoverCodeLeft {
    // Set by the lookup of a changed code and taken back once the entry is left forward. Leaving
    // without a change finds it false, so Tab then stops on "..." as usual.
    bool pending = false;
    bool skip = false;
};

// Leaving a product-code entry forward onto its "..." button, after a change that says
// so, moves on past the button (once the entry has taken the change).
class TurnoverCodeLeave : public QObject {
public:
    // The filter is a child of the entry and goes with it; the state is shared with the lookup
    // connected in turnoverCodeField, which writes what this filter reads.
    TurnoverCodeLeave(QLineEdit* entry, QToolButton* button, std::shared_ptr<TurnoverCodeLeft> left)
        : QObject(entry), button_(button), left_(std::move(left))
    {
    }

protected:
    // Observes the focus leaving and passes the event on, so the entry still handles it and emits
    // editingFinished. Shift+Tab is left alone, since going back never lands on the button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::BacktabFocusReason) {
            // A filter sees the event before the entry does, so the lookup has not run yet at this
            // point. The zero timer waits until the code has been looked up and the focus has
            // arrived at its new place. With the button as context, the call is dropped if the
            // button is destroyed meanwhile.
            QTimer::singleShot(0, button_, [button = button_, left = left_] {
                const bool skip = left->pending && left->skip;
                left->pending = false;
                // The focus moves on only if it did arrive on "..."; when it went to another
                // control, for example by a click there, it stays there.
                if (skip && button->hasFocus())
                    if (QWidget* next = turnoverNextStop(button))
                        next->setFocus(Qt::TabFocusReason);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QToolButton> button_;
    std::shared_ptr<TurnoverCodeLeft> left_;
};

// A product-code entry with "..." (the product picker SelectARTIKLI on the product at
// or after the code) and the product's name beside it. A changed code is looked up as
// the entry is left: found, it takes the product's code and name and the focus skips
// "..."; not found, the name goes empty and the focus goes on to "..." (the first code)
// or past it (the last code).
OptionField turnoverCodeField(const QString& key, const QString& prompt, const QString& tip, TurnoverCodeEnd end)
{
    OptionField f = textField(key, prompt, 13, {}, OptionOpening::FromValues, tip);
    // Runs while the window builds the field's row. The lambdas connected here may be called late,
    // so they hold the window through a QPointer and test it before use.
    f.beside = [key, end](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setObjectName(key + QStringLiteral("/izbira"));
        button->setToolTip(QStringLiteral("Select ") + entry->toolTip());
        auto* name = new QLabel;
        name->setObjectName(key + QStringLiteral("/naziv"));
        name->setMinimumWidth(40 * name->fontMetrics().averageCharWidth());
        row->addWidget(button);
        row->addWidget(name, 1);
        QPointer<OptionWindow> self(&window);
        // Shows the name for a code the entry already holds when the window opens; the lookup
        // below acts only on an entry the user has modified and would leave the name empty.
        if (const auto p = productOf(window.context().data(), platform::clipped(entry->text())))
            name->setText(productWholeName(*p));
        auto left = std::make_shared<TurnoverCodeLeft>();
        QObject::connect(entry, &QLineEdit::editingFinished, &window, [self, entry, name, key, left, end] {
            // Qt emits editingFinished on Enter and again when the focus leaves. The modified
            // flag, cleared right below, limits the lookup to once per change.
            if (!self || !entry->isModified())
                return;
            entry->setModified(false);
            const auto p = productOf(self->context().data(), platform::clipped(entry->text()));
            name->setText(p ? productWholeName(*p) : QString());
            // The product's own EAN replaces what was typed. A code that is not found stays in the
            // entry as typed, and only the name beside it is emptied.
            if (p)
                self->setValue(key, platform::clipped(p->text(u"EAN")));
            left->pending = true;
            // A found code skips "..." in both entries. Not found, the first code gives false, so
            // the focus stays on the button to offer the picker, and the last code gives true.
            left->skip = p.has_value() || end == TurnoverCodeEnd::Last;
        });
        entry->installEventFilter(new TurnoverCodeLeave(entry, button, left));
        QObject::connect(button, &QToolButton::clicked, &window, [self, key, button, name] {
            // The mark sits on the window, not on the button, so it is common to both code
            // entries: while one picker is open the other button does nothing. Both use the same
            // ARTIKLI record, which a second picker would overwrite. A window without the property
            // reads as false.
            if (!self || self->property("picking").toBool())
                return;
            WindowContext& context = self->context();
            platform::data::FileAccess* products = context.data().file(u"ARTIKLI");
            if (!products)
                return;
            const QString code = platform::clipped(self->values().value(key).toString());
            // The picker opens on the product of the code, or the next one, left in the
            // product buffer; the file stays open for it until it has closed.
            if (products->open(Report::Quiet) != Status::Ok)
                return;
            // The fetch takes its key value from the record, so the record is emptied first and
            // then given the code alone.
            products->record().clear();
            products->record().setText(u"EAN", code);
            // Without an exact match the record is filled with the code again, the file is
            // positioned by the key and the next record read, which gives the first product after
            // the code. When there is none, as for a code beyond the last product, the record is
            // emptied and the picker opens without a product to start on.
            if (products->fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
                products->record().clear();
                products->record().setText(u"EAN", code);
                if (products->setPosition(u"ARTIKLI:SIFRAKLJUC") != Status::Ok ||
                    products->next(Report::Quiet) != Status::Ok)
                    products->record().clear();
            }
            // Set only after the file has been opened, so the early returns above leave the window
            // free for another press. The response handler resets it.
            self->setProperty("picking", true);
            using platform::ui::FocusBack;
            // After a choice the focus goes on to the control after the button; after a cancel it
            // returns to the button, so that the picker can be opened again.
            platform::ui::callPicker(
                *button, {.picked = FocusBack::after(button), .cancelled = FocusBack::on(button)},
                [&context](platform::ui::Continuation picked) {
                    products::SelectARTIKLI(context, platform::ui::Request::Select, std::move(picked));
                },
                [self, key, name, products](platform::ui::Response r) {
                    (void)products->close(Report::Quiet);
                    // The file is closed before this test, so the open made by the click is
                    // matched by a close even when the window has gone in the meantime.
                    if (!self)
                        return;
                    self->setProperty("picking", false);
                    // The choice comes back through the record of ARTIKLI, which is still read
                    // here after the close. Nothing may use that record between the picker's end
                    // and this line.
                    const QString chosen = platform::clipped(products->record().text(u"EAN"));
                    if (r != platform::ui::Response::Completed || chosen.isEmpty())
                        return;
                    // The value and the name are set together, because setting the value from here
                    // does not pass through the lookup of a modified entry.
                    self->setValue(key, chosen);
                    name->setText(productWholeName(products->record()));
                });
        });
    };
    return f;
}

// The warehouse shows a name; else a beep and the focus back on the name.
bool turnoverWarehouseNamed(OptionWindow& window)
{
    // Judges by the name shown beside the code, not by the code itself, so a code without a name
    // in the code list counts as no warehouse.
    if (!products::codeListNameShown(window, turnoverkey::EnotaVnos).trimmed().isEmpty())
        return true;
    QApplication::beep();
    if (QWidget* name = window.findChild<QWidget*>(turnoverkey::EnotaVnos + QStringLiteral("/naziv")))
        name->setFocus(Qt::OtherFocusReason);
    // False tells the caller not to start; the user is already back on the name with a beep.
    return false;
}

// The start button getting the focus checks the warehouse.
class TurnoverStartFocus : public QObject {
public:
    explicit TurnoverStartFocus(OptionWindow& window) : QObject(&window), window_(&window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The check may move the focus itself, so it waits until the current focus change is
        // finished. If the button has lost the focus by then, there is neither a check nor a beep.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] {
                if (window_ && window_->startButton()->hasFocus())
                    (void)turnoverWarehouseNamed(*window_);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    // Guarded, as the timer's call comes after the event and the window may be closing.
    QPointer<OptionWindow> window_;
};

// The fields in the order they are shown: warehouse, first and last code, period and, for
// representatives, the attribution and the invoiced mark. Both option windows use it, and
// turnoverRangeFields gives the same set without the last two.
std::vector<OptionField> turnoverFields(bool byRepresentative)
{
    using products::CodeEntry;
    using products::CodeList;
    OptionField unit = products::codeListField(
        turnoverkey::EnotaVnos, QStringLiteral("Skladišče:"), QStringLiteral("@n3B"),
        QStringLiteral("Šifra skladišča, v katerem so izdelki"), CodeList::warehouses(), CodeEntry::ByName);
    unit.opening = OptionOpening::Initial;
    // Read when the fields are made, so a window opened later starts with the base unit valid at
    // that time.
    unit.initial = qlonglong{shell::globals().OSNOVNAENOTA};
    // Wraps the code list's own builder instead of replacing it: the captured original runs first
    // and makes the controls beside the code, then the check on the start button is added.
    unit.beside = [lookup = unit.beside](OptionWindow& window, QLineEdit* entry, QHBoxLayout* row) {
        lookup(window, entry, row);
        // The start button is made after the fields.
        QTimer::singleShot(0, &window, [self = QPointer<OptionWindow>(&window)] {
            if (self && self->startButton())
                self->startButton()->installEventFilter(new TurnoverStartFocus(*self));
        });
    };
    OptionField from = dateField(turnoverkey::OdDatuma, QStringLiteral("Od datuma :"), QStringLiteral("@D06.B"),
                                 QStringLiteral("Začetni datum"));
    OptionField to = dateField(turnoverkey::DoDatuma, QStringLiteral("Do datuma :"), QStringLiteral("@D06.B"),
                               QStringLiteral("Začetni datum"));
    from.beside = [](OptionWindow&, QLineEdit*, QHBoxLayout* row) {
        row->addWidget(new QLabel(QStringLiteral("F6 - koledar")));
    };
    // Must come after the F6 hint is set and before the fields are moved into the vector: it wraps
    // whatever builder a field has at this moment and keeps calling it.
    shareReportPeriod(from, to, true);
    std::vector<OptionField> fields;
    fields.push_back(std::move(unit));
    // The product codes chosen last in any report window of the program.
    fields.push_back(shell::shared(turnoverCodeField(turnoverkey::OdEan, QStringLiteral("Od kode izdelka (EAN):"),
                                                     QStringLiteral("Od kode izdelka (EAN)"), TurnoverCodeEnd::First)));
    fields.push_back(shell::shared(turnoverCodeField(turnoverkey::DoEan, QStringLiteral("Do kode izdelka (EAN):"),
                                                     QStringLiteral("Do kode izdelka (EAN)"), TurnoverCodeEnd::Last)));
    fields.push_back(std::move(from));
    fields.push_back(std::move(to));
    // The all-partners window has neither of these. When their values are absent,
    // turnoverOptionsOf reads 0 for both, which gives IssuedBy and not invoiced.
    if (byRepresentative) {
        OptionField by =
            choiceField(turnoverkey::Attribution, QStringLiteral(" IZBOR"),
                        {{QStringLiteral(" Blago izdal(a)"), 1}, {QStringLiteral(" Dokument izdelal(a)"), 2}}, 1);
        by.opening = OptionOpening::Initial;
        OptionField invoiced = checkField(turnoverkey::Invoiced, QStringLiteral(" Fakturiran promet"), 1);
        invoiced.opening = OptionOpening::Initial;
        fields.push_back(std::move(by));
        fields.push_back(std::move(invoiced));
    }
    return fields;
}

// Names of a code list by code, read once per code for the rows of one list.
class TurnoverNames {
public:
    TurnoverNames(QString file, QString key, QString codeField, QString nameField)
        : file_(std::move(file)),
          key_(std::move(key)),
          codeField_(std::move(codeField)),
          nameField_(std::move(nameField))
    {
    }

    // Nothing when no record has the code.
    std::optional<QString> name(platform::data::DataContext& data, std::int64_t code)
    {
        // A remembered empty result counts as known, so a code without a record is looked for once
        // and not again for each repaint. In return, a name changed while the list is open is not
        // seen.
        const auto known = names_.find(code);
        if (known != names_.end())
            return known->second;
        std::optional<QString> name;
        if (platform::data::FileAccess* f = data.file(file_))
            products::readKeepingPlace(*f, [&] {
                // The key's field is set in an emptied record, as the fetch reads the code from
                // there. The read is wrapped in readKeepingPlace because the file's record may be
                // in use elsewhere.
                f->record().clear();
                f->record().setInteger(codeField_, code);
                if (f->fetch(key_, Report::Quiet) == Status::Ok)
                    name = platform::clipped(f->record().text(nameField_));
            });
        // Stored also when the file was not available or the fetch failed; the answer for that
        // code then stays empty for the life of this object.
        names_.emplace(code, name);
        return name;
    }

private:
    QString file_, key_, codeField_, nameField_;
    std::map<std::int64_t, std::optional<QString>> names_;
};

// The object is shared because the list's panel keeps it in a lambda that lives on after
// turnoverList has returned.
std::shared_ptr<TurnoverNames> turnoverPartnerNames()
{
    return std::make_shared<TurnoverNames>(QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                                           QStringLiteral("SIFRA"), QStringLiteral("NAZIV"));
}

// PARTNER is a text field that holds a partner's code, a representative's code or a
// representative's name, depending on the source and the attribution. Call this only where it
// holds a code.
std::int64_t turnoverPartnerCode(const Record& row)
{
    return codeNumber(platform::clipped(row.text(u"PARTNER")));
}

// These names tie the panel's two steps together: make gives them to the labels and refresh finds
// the labels by them.
const char* const kTurnoverPartnerCode = "turnoverPartnerCode";
const char* const kTurnoverPartnerName = "turnoverPartnerName";

QLabel* turnoverLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

ListDeclaration turnoverList(TurnoverSource source, const TurnoverOptions& options)
{
    // Both representative sources, documents and invoices, share one layout; only AllPartners has
    // the other columns, captions and panel.
    const bool byRepresentative = source != TurnoverSource::AllPartners;
    const bool byCode = options.attribution == Attribution::MadeBy;
    ListDeclaration d;
    d.procedure =
        byRepresentative ? QStringLiteral("BrowseTMPBLAGVsiKomerc") : QStringLiteral("BrowseTMPBLAGVsiPartner");
    d.title =
        byRepresentative ? QStringLiteral(" PROMET ZA VSE KOMERCIALISTE") : QStringLiteral(" PROMET ZA VSE PARTNERJE");
    d.file = kTurnoverFile;
    d.sortOrders = {{.caption = {}, .key = {}}};  // the order the preparation wrote
    // Key for sorting by the code and by the representative: both columns are worked out from
    // PARTNER and are no plain fields of their own.
    const QString byText = QStringLiteral("TEMPBLAG:POEANVP");
    const auto partners = turnoverPartnerNames();

    // "Šifra": the partner's code, or the representative's with attribution 2.
    platform::ui::ListColumn code = turnoverColumn("Šifra", u"PARTNER", "@N_8B", 8, Qt::AlignRight)
                                        .computedBy([shows = !byRepresentative || byCode](const Record& r) -> Value {
                                            // By issuer, PARTNER holds the representative's name,
                                            // so there is no code to show. Zero is given instead,
                                            // which the B in the picture turns into a blank.
                                            return shows ? Value{turnoverPartnerCode(r)} : Value{std::int64_t{0}};
                                        })
                                        .sortedBy(byText);
    platform::ui::ListColumn name;
    if (byRepresentative) {
        auto representatives =
            std::make_shared<TurnoverNames>(QStringLiteral("SFPRODAJ"), QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                                            QStringLiteral("SIFRA"), QStringLiteral("IME"));
        // The representative as the rows group: the text itself, or the name of the code.
        name = turnoverColumn("Ime in priimek", u"PARTNER", "@s20", 20)
                   .relatedBy([byCode, representatives](platform::data::DataContext& data, const Record& r) -> Value {
                       // By issuer the text is shown as it stands in the row. By maker it is a
                       // code, and the name comes from SFPRODAJ; a code without a record there
                       // shows an empty name.
                       if (!byCode)
                           return Value{platform::clipped(r.text(u"PARTNER"))};
                       return Value{representatives->name(data, turnoverPartnerCode(r)).value_or(QString())};
                   })
                   .sortedBy(byText);
    } else {
        // The partner's name as the preparation read it: it sorts in the work file.
        name = turnoverColumn("in naziv posl. partnerja", u"NAZIVPARTNERJA", "@s40", 40).sortedByValue();
    }
    d.columns.push_back(turnoverColumn("VP", u"VRSTAPROMETA", "@n2", 3, Qt::AlignRight).sortedByValue());
    d.columns.push_back(std::move(code));
    d.columns.push_back(std::move(name));
    // The invoice number is carried in ZALOGAKOLICINA in these rows, whatever the field is called,
    // and is shown only in the lists by representative.
    if (byRepresentative)
        d.columns.push_back(turnoverColumn("Faktura", u"ZALOGAKOLICINA", "@n_8", 8, Qt::AlignRight).sortedByValue());
    d.columns.push_back(turnoverColumn("Št. dok.", u"STEVILKADOKUMENTA", "@n_8", 8, Qt::AlignRight).sortedByValue());
    d.columns.push_back(turnoverColumn("Datum", u"DATUMDOKUMENTA", "@d05.b", 10, Qt::AlignRight).sortedByValue());
    // The code sorts by a key of the work file, while the columns around it sort by their shown
    // values.
    d.columns.push_back(turnoverColumn("Koda (EAN)", u"EAN", "@S13B", 13, Qt::AlignRight)
                            .sortedBy(QStringLiteral("TEMPBLAG:POEANKODI")));
    d.columns.push_back(turnoverColumn("in kratek naziv izdelka", u"KRATEKNAZIV", "@s20", 20).sortedByValue());
    d.columns.push_back(turnoverColumn("N/I", u"NABAVAIZDAJA", "@s1", 3, Qt::AlignCenter).sortedByValue());
    d.columns.push_back(turnoverColumn("+/-", u"PROMETNAZALOGO", "@s1", 3, Qt::AlignCenter).sortedByValue());
    d.columns.push_back(
        turnoverColumn("Kol. prejema", u"KOLICINAPREJEM", "@n-13`3B", 13, Qt::AlignRight).sortedByValue());
    d.columns.push_back(
        turnoverColumn("Kol. izdaje", u"KOLICINAIZDAJE", "@n-13`3B", 13, Qt::AlignRight).sortedByValue());
    d.columns.push_back(turnoverColumn("Enota", u"ENOTA", "@n_3", 5, Qt::AlignRight).sortedByValue());
    setTurnoverListButtons(d, byRepresentative ? QStringLiteral("&Zapri") : QStringLiteral("&ZAPRI"));
    d.extraButtons = turnoverListButtons(source);
    // Copies for the panel, which is built after this function has returned, when the reference to
    // the options may no longer be valid.
    const platform::DayNumber from = options.from;
    const platform::DayNumber to = options.to;
    const QString countCaption =
        byRepresentative ? QStringLiteral("Število zapisov:") : QStringLiteral("Štev. zapisov:");
    d.panel = {
        .make = [byRepresentative, from, to, countCaption](platform::ui::ListController& l) -> QWidget* {
            auto* w = new QWidget;
            auto* rows = new QVBoxLayout(w);
            rows->setContentsMargins(0, 0, 0, 0);
            // In these lists PARTNER is taken by the representative, so the document's partner has
            // no column and is shown in this line, filled by refresh.
            if (byRepresentative) {
                // The partner of the highlighted row's document.
                auto* partner = new QHBoxLayout;
                partner->addWidget(new QLabel(QStringLiteral("Poslovni partner:"), w));
                QLabel* code = turnoverLabel(kTurnoverPartnerCode, w);
                code->setToolTip(QStringLiteral("Šifra poslovnega partnerja"));
                QLabel* name = turnoverLabel(kTurnoverPartnerName, w);
                name->setToolTip(QStringLiteral("Prvi del 40 mestnega naziva partnerja"));
                partner->addWidget(code);
                partner->addWidget(name, 1);
                rows->addLayout(partner);
            }
            auto* row = new QHBoxLayout;
            addTurnoverPeriod(row, w, QString::fromLatin1(kPeriodLabel), from, to);
            row->addStretch(1);
            row->addWidget(new QLabel(countCaption, w));
            // Counted once, when the list opens; 64-bit, as a year of lines needs.
            const std::int64_t n = l.file().records().value_or(0);
            QLabel* count = turnoverLabel(kCountLabel, w);
            count->setText(platform::Picture::parse(u"@n_12").format(static_cast<long long>(n)).trimmed());
            row->addWidget(count);
            rows->addLayout(row);
            return w;
        },
        .refresh =
            [byRepresentative, partners](QWidget* w, platform::ui::ListController& l) {
                // The partner labels exist only in the lists by representative; going on without
                // them would use null pointers from findChild below.
                if (!byRepresentative)
                    return;
                // Zero and an empty name are what is shown when no row is highlighted, as in an
                // empty list, so nothing remains from the row before.
                std::int64_t partner = 0;
                QString name;
                if (l.highlighted() >= 0) {
                    // In these rows VHODSTEVILKADOKUMENTA holds the partner's code, which is
                    // looked up in SFPARTN.
                    const std::int64_t code = l.rowRecord(l.highlighted()).integer(u"VHODSTEVILKADOKUMENTA");
                    if (const std::optional<QString> found = partners->name(l.context().data(), code)) {
                        partner = code;  // a missing partner shows no code either
                        name = *found;
                    }
                }
                w->findChild<QLabel*>(QString::fromLatin1(kTurnoverPartnerCode))
                    ->setText(platform::Picture::parse(u"@N_8B").format(static_cast<long long>(partner)));
                w->findChild<QLabel*>(QString::fromLatin1(kTurnoverPartnerName))->setText(name);
            },
    };
    d.keepsPosition = true;
    return d;
}

// Both windows differ in procedure, title, fields and the source they prepare. The window stays
// open after the start, so several lists can be prepared from it one after another.
OptionWindowDeclaration turnoverWindow(bool byRepresentative)
{
    return {
        .procedure = byRepresentative ? kOknoPrometPoKomercialistih : kOknoPrometVsiPartnerji,
        .title = byRepresentative ? QStringLiteral(" PREGLEDI IN IZPISI PROMETA - PO KOMERCIALISTIH")
                                  : QStringLiteral(" PREGLEDI IN IZPISI PROMETA - VSI PARTNER"),
        .fields = turnoverFields(byRepresentative),
        .startCaption = QStringLiteral("Priprava na izpis  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .run = OptionRun::KeepsOpen,
        .keepsPlace = false,
        .instead =
            [byRepresentative](WindowContext& context) {
                // The warehouse is checked again here, because F5 can start the window without the
                // focus ever reaching the start button.
                OptionWindow* window = context.window ? context.window->findChild<OptionWindow*>() : nullptr;
                if (window && !turnoverWarehouseNamed(*window))
                    return;
                // The invoiced mark chooses between the two representative sources; for all
                // partners it has no influence, since that case is tested first.
                const bool invoiced = turnoverOptionsOf(context.values).invoiced;
                prepareAndShowTurnover(context, !byRepresentative ? TurnoverSource::AllPartners
                                                : invoiced        ? TurnoverSource::RepresentativeInvoices
                                                                  : TurnoverSource::RepresentativeDocuments);
            },
    };
}

}  // namespace

OptionWindowDeclaration oknoPrometPoKomercialistihOptions()
{
    return turnoverWindow(true);
}
OptionWindowDeclaration oknoPrometVsiPartnerjiOptions()
{
    return turnoverWindow(false);
}

ListDeclaration browseTurnoverList(TurnoverSource source, const TurnoverOptions& options)
{
    return turnoverList(source, options);
}

TurnoverOptions turnoverOptionsOf(const QVariantMap& v)
{
    TurnoverOptions o;
    o.unit = static_cast<std::uint16_t>(v.value(turnoverkey::EnotaVnos).toUInt());
    takeCodesAndPeriod(v, o);
    // Only the value 2 means the document's maker; 1, a missing value or anything else falls to
    // the issuer.
    o.attribution = v.value(turnoverkey::Attribution).toInt() == 2 ? Attribution::MadeBy : Attribution::IssuedBy;
    o.invoiced = v.value(turnoverkey::Invoiced).toInt() == 1;
    return o;
}

void prepareAndShowTurnover(WindowContext& context, TurnoverSource source)
{
    const TurnoverOptions options = turnoverOptionsOf(context.values);  // the choices of this press
    // Shared by the work, which fills it, and the ending, which reads it, so it lives until both
    // are done with it.
    auto result = std::make_shared<TurnoverPassResult>();
    const QString procedure = source == TurnoverSource::AllPartners ? QStringLiteral("ProcesVsiPartnerjiPriprava")
                              : source == TurnoverSource::RepresentativeInvoices
                                  ? QStringLiteral("ProcesVsiKomercialistiFakturePriprava")
                                  : QStringLiteral("ProcesVsiKomercialistiPriprava");
    runTurnoverPreparation(
        context, procedure, turnoverUserText(source),
        [source, options, result](PassControl& control) {
            return prepareTurnover(control, source, options, result.get());
        },
        [result, source, options, &context](QWidget* window, PassOutcome outcome) {
            // Comes before the outcome is tested, so notes found missing are reported also when
            // the preparation was cancelled or failed later on.
            if (!result->missingNotes.isEmpty())
                platform::showMessage(kMissingNoteTitle, missingNotesText(result->missingNotes),
                                      platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, window);
            if (outcome != PassOutcome::Completed)
                return;  // no list; a failure was shown by the file layer
            // Has to be done before the list opens: its buttons take the options from these
            // values, not from the option window, where the user may already be choosing others.
            keepTurnoverOptions(context.values, options);
            // The list's declaration carries this press's options; it lives as long as the
            // option window that shows it.
            auto* held = new TurnoverListHolder(browseTurnoverList(source, options), window);
            platform::ui::openList(held->declaration, context, platform::ui::Request::None, {});
        });
}

// Warehouse, code range and period for other windows, with the same sharing of codes and dates as
// the windows here.
std::vector<OptionField> turnoverRangeFields()
{
    return turnoverFields(false);
}

bool turnoverWarehouseChosen(OptionWindow& window)
{
    return turnoverWarehouseNamed(window);
}

// Ties two date fields to the period in the shell globals, in both directions: the fields open on
// the shared dates, and a date left in a field becomes the shared one. Whatever builder the fields
// already have is kept, so it must be set before this call.
void shareReportPeriod(OptionField& from, OptionField& to, bool proposeMonth)
{
    shell::Globals& g = shell::globals();
    // Fills only the end that has no date yet. On 17 March an empty period becomes 1 to 17 March,
    // while a date entered earlier in the program stays. The proposal is written to the globals at
    // once, even if the window is then cancelled.
    if (proposeMonth) {
        const platform::DayNumber today = platform::today();
        if (g.OdDatuma == platform::kNoDate)
            g.OdDatuma = firstOfMonth(today);
        if (g.DoDatuma == platform::kNoDate)
            g.DoDatuma = today;
    }
    // The member pointer names which global date a field follows, so the same code serves both
    // ends.
    auto share = [](OptionField& field, platform::DayNumber shell::Globals::*shared) {
        field.initial = qlonglong{shell::globals().*shared};
        // The window takes a left entry's date first; the shared period follows it.
        field.beside = [key = field.key, shared, own = std::move(field.beside)](OptionWindow& window,
                                                                               QLineEdit* entry, QHBoxLayout* row) {
            // The field's earlier builder runs first, so that what it connects to the entry is in
            // place before the shared date follows.
            if (own)
                own(window, entry, row);
            const auto keep = [&window, key, shared] {
                shell::globals().*shared = static_cast<platform::DayNumber>(window.values().value(key).toLongLong());
            };
            keep();  // the date the window opened on
            QObject::connect(entry, &QLineEdit::editingFinished, &window, keep);
        };
    };
    share(from, &shell::Globals::OdDatuma);
    share(to, &shell::Globals::DoDatuma);
}

// A column over a field of TEMPBLAG: the field comes without the file's prefix, which is added
// here, and the alignment applies to the heading as well as the values. Heading and picture are
// read as UTF-8.
platform::ui::ListColumn turnoverColumn(const char* heading, const char16_t* field, const char* picture, int width,
                                        Qt::Alignment alignment)
{
    platform::ui::ListColumn c =
        platform::ui::column(QString::fromUtf8(heading), QStringLiteral("TEMPBLAG:") + QString::fromUtf16(field),
                             QString::fromUtf8(picture), width);
    c.alignment = alignment;
    c.headingAlignment = alignment;
    return c;
}

void addTurnoverPeriod(QHBoxLayout* row, QWidget* parent, const QString& name, platform::DayNumber from,
                       platform::DayNumber to)
{
    const platform::Picture date = platform::Picture::parse(u"@D06.B");
    // Makes one end of the period as a label named with the suffix; an empty date gives an empty
    // label.
    auto shown = [&](const char* suffix, platform::DayNumber day, const char* tip) {
        auto* l = new QLabel(date.format(static_cast<long long>(day)).trimmed(), parent);
        l->setObjectName(name + QString::fromLatin1(suffix));
        l->setToolTip(QString::fromUtf8(tip));
        return l;
    };
    row->addWidget(new QLabel(QStringLiteral("Izbrano obdobje:"), parent));
    row->addWidget(shown("From", from, "Začetni datum"));
    row->addWidget(new QLabel(QStringLiteral(" -- "), parent));
    row->addWidget(shown("To", to, "Končni datum"));
}

void setTurnoverListButtons(ListDeclaration& d, const QString& close, const QString& markAllCaption)
{
    // The prepared rows are not edited or picked here, so these captions are emptied and closing
    // is the one that stays.
    d.buttons.select.clear();
    d.buttons.insert.clear();
    d.buttons.change.clear();
    d.buttons.remove.clear();
    d.buttons.close = close;
    // An empty caption leaves marking untouched; any other text turns on the marker and names its
    // button.
    if (!markAllCaption.isEmpty()) {
        d.marker = true;
        d.markAllCaption = markAllCaption;
    }
}

// Runs the work under a progress dialog and hands its outcome to `ended`, but only if the window
// still exists then. So `ended` may use the window without testing it, but must not hold anything
// that has to happen in every case.
void runTurnoverPreparation(WindowContext& context, const QString& procedure, const QString& text, PassWork work,
                            std::function<void(QWidget* window, PassOutcome)> ended)
{
    QPointer<QWidget> window(context.window);
    runWithProgress(
        context,
        {.procedure = procedure,
         .texts = ProgressTexts::process(text),
         .values = context.values,
         .endsWithWindow = false},
        std::move(work), [window, ended = std::move(ended)](PassOutcome outcome) {
            if (window)
                ended(window, outcome);
        });
}

// Takes the function and not a finished declaration: it is called anew each time a window is made,
// so the initial warehouse and period come from the globals as they are at that moment.
void installTurnoverWindow(const QString& procedure, OptionWindowDeclaration (*declaration)())
{
    shell::installEntryProcedure(procedure, [declaration](WindowContext& context) {
        return new OptionHost(
            context, [&context, declaration](QWidget* host) { return new OptionWindow(context, declaration(), host); });
    });
}

// Has to run before either procedure is called by name, as this is where the two names get their
// windows.
void installTurnoverWindows()
{
    installTurnoverWindow(kOknoPrometPoKomercialistih, oknoPrometPoKomercialistihOptions);
    installTurnoverWindow(kOknoPrometVsiPartnerji, oknoPrometVsiPartnerjiOptions);
}

}  // namespace reports
