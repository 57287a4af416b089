// The Qt window of NastavitvePrograma over ProgramSettingsEdit: four tabs of
// controls built from one table, the buttons beside them, " POTRDI " and "PREKLIČI".

#include "shell/programsettings.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/services/messages.h"
#include "platform/ui/lookup.h"
#include "platform/ui/lookupentries.h"
#include "platform/ui/pagescroller.h"
#include "platform/ui/pickerhandback.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowconventions.h"

namespace shell {

namespace {

enum class Kind : std::uint8_t { Entry, Check, Option };
enum class Button : std::uint8_t { None, Code, File, Folder, Printer };

struct Control {
    int tab;
    const char* caption;
    const char* name;
    Kind kind = Kind::Entry;
    std::vector<std::pair<const char*, const char*>> choices = {};  // Check: {on, off}; Option: captions and values
    Button button = Button::None;
    const char* dialogTitle = nullptr;
    const char* filter = nullptr;
    // Hidden while e-invoices are not in use. The same fields follow the box as the window
    // opens and at every change of it, the GLN box and the exchange BIC among them: a field
    // that stayed in view at opening only to go with the others at the first change would
    // show settings of a use that is off.
    bool eInvoice = false;
};

const std::vector<Control>& controls()
{
    static const std::vector<Control> table = {
        {0, "Glavno skladišče:", "OSNOVNAENOTA", Kind::Entry, {}, Button::Code},
        {0, " Samo eno skladišče", "ENOSKLADISCE", Kind::Check, {{"D", "N"}}},
        {0, " VRSTA IZPISA RAČUNA (OBLIKA) ", "VRSTAIZPISARACUNA", Kind::Option, {{" Splošna", "S"}, {" Posebna", "P"}}},
        {0, " Popravki", "DOVOLJENOSPREMINJANJE", Kind::Check, {{"1", "0"}}},
        {0, "Valuta osn. kapitala:", "VALUTAKAPITALA"},
        {0, "Poseben popust [%] med partnerji:", "POSEBENPOPUST"},
        {0, "Vrsta prometa lastna proizvodnja:", "VRSTAPROMETALP", Kind::Entry, {}, Button::Code},
        {0, "\"Starost\" računa pri izdelavi iz dobavnice:", "STAROSTRACUNA"},
        {0, " Uporaba STRM pri izdaji blaga", "UPORABASTRM", Kind::Check, {{"1", "0"}}},
        {0, "  Ažuriranje podatkov partnerjev tudi v financah ?", "PARTNERJINORKAL", Kind::Check, {{"D", "N"}}},
        {0, "Vrsta prodaje (na debelo):", "VRSTAPRODAJEVP"},
        {0, "Ključek - pogon USB:", "POGONUSB"},
        {0, "Oznaka dokumenta:", "OZNAKADOKNABAVAVP"},
        {0, "Vrsta prometa:", "VRSTAPROMENABAVAVP"},
        {0, "Oznaka dokumenta:", "OZNAKADOKIZDAJAVP"},
        {0, "Vrsta prometa:", "VRSTAPROMEIZDAJAVP"},
        {0, "Oznaka dokumenta:", "OZNAKADOKRACUNVP"},
        {0, "Vrsta prometa:", "VRSTAPROMERACUNVP"},
        {0, " Uporaba podskupine za šifro dobavitelja (MERK.)", "PodgrupaDobavitelj", Kind::Check, {{"1", "0"}}},
        {0, "Fiksna opomba računa:", "FIKSNAOPOMBARACUNA"},
        {0, "Spodnji vrstici na računu:", "SPODNJAVRSTA1"},
        {0, "", "SPODNJAVRSTA2"},
        {1, "  Izpis zaključnice", "IZPISZAKLJUCNICA", Kind::Check, {{"1", "0"}}},
        {1, "Tekst za tovorni list:", "TEKSTTOVORNILIST"},
        {1, " Izpis skladišča na računu", "IZPISSKLADISCA", Kind::Check, {{"1", "0"}}},
        {1, "Oznaka sklica za predračun:", "SKLICPREDRACUN"},
        {1, "Število kopij izpisa prevzema:", "IZPISOVPREVZEMA"},
        {1, "Popust pri plačilu z gotovino:", "POPUSTZAGOTOVINO"},
        {1, " Dve vrstici izpisa postavke predračuna", "IZPISPREDRACUNAPODROBNO", Kind::Check, {{"1", "0"}}},
        {1, " Izpis računa po prenosu dobavnice v račune", "TAKOJIZPISRACUNA", Kind::Check, {{"1", "0"}}},
        {1, "Kalo - šifra iz šifranta vrst prometa:", "KALOSIFRA", Kind::Entry, {}, Button::Code},
        {1, " Predogled dokumentov pred izpisom v MS Word-u", "WORDPREDOGLED", Kind::Check, {{"1", "0"}}},
        {1, " PREDOGLED pri izpisu dobavnice", "PREDOGLEDDOBAVNICE", Kind::Check, {{"1", "0"}}},
        {1, " Izpis info količina na dobavnicah", "IZPISINFOKOLICINE", Kind::Check, {{"1", "0"}}},
        {1, " Osvežitev pregleda dobavnic po prenosu v račune", "OSVEZITEVDOK", Kind::Check, {{"1", "0"}}},
        {1, " PREDOGLED pri izpisu računa", "PREDOGLEDRACUNA", Kind::Check, {{"1", "0"}}},
        {1, "Ime in pot datoteke s slliko podpisa(nika) računov:", "SLIKAPODPISA", Kind::Entry, {}, Button::File,
         " Izberi imenik, v kateri je datoteka s podpisom in žigom", ".JPG (*.JPG);;.BMP (*.BMP);;.GIF (*.GIF)"},
        {1, " Ali se izpiše na računu slika podpisa ?", "IZPISSLIKEPODPISA", Kind::Check, {{"1", "0"}}},
        {1, " Izpis dobav./računa neposredno v PDF", "PDFDEFAULTIZPIS", Kind::Check, {{"1", "0"}}},
        {1, "PDF tiskalnik:", "PDFTISKALNIK", Kind::Entry, {}, Button::Printer},
        {1, "Mapa s PDF izpisi:", "IMENIKPDFIZPISOV", Kind::Entry, {}, Button::Folder,
         " Izberite imenik, v katerega se shrani PDF datoteka izpisa računa "},
        {2, "  UPORABA  e-RAČUNOV", "ERACUN", Kind::Check, {{"1", "0"}}},
        {2, "Koda namena plačila :", "PRIVZETAKODANAMENA", Kind::Entry, {}, Button::Code, nullptr, nullptr, true},
        {2, " Ročno dodajanje prilog e-RAČUN-om", "DODAJANJEPRILOG", Kind::Check, {{"1", "0"}}, Button::None, nullptr,
         nullptr, true},
        {2, "Pot do (delovnih) datotek e-RAČUNOV :", "POTDOERACUNOV", Kind::Entry, {}, Button::Folder,
         " Izberite imenik, v kateri bodo delovne datoteke eRACUNI", nullptr, true},
        {2, "Pot do ARHIVA datotek e-RAČUNOV :", "IMENIKARHIVERACUNI", Kind::Entry, {}, Button::Folder,
         " Izberite imenik, v kateri bo ARHIV datotek eRACUNI", nullptr, true},
        {2, "Pot do imenika z izdelanimi XML računi in PRILOGAMI :", "POTDOXMLRACUNOV", Kind::Entry, {}, Button::Folder,
         " Izberi mapo za izhodne XML datoteke", nullptr, true},
        {2, "Program za izdelavo XML ovojnice in e-računa :", "IMEXMLEXE", Kind::Entry, {}, Button::File,
         " Izberi program za izdelavo .XML računov in ovojnice", "Programske datoteke (*.EXE *.exe)", true},
        {2, " Uporaba GLN kode kupca - obvezna uporaba 2. vrstice opomb dobavnice ali/in računa !", "GLNKODA",
         Kind::Check, {{"1", "0"}}, Button::None, nullptr, nullptr, true},
        {2, "Uporaba ZZI bizBox preko eBanke -  zziBIC:", "ZZIBIC", Kind::Entry, {}, Button::None, nullptr, nullptr,
         true},
        {3, " SISTEM za SKLIC RAČUNA ", "SKLICSISTEM", Kind::Option,
         {{" Račun-Kupec-Leto", "RK"}, {" Leto-Račun-Kupec", "LK"}, {" Račun-Leto", "RL"}}},
        {3, " Vsi TRR podjetja na izpisu računa", "VSITRRNARACUNU", Kind::Check, {{"1", "0"}}},
        {3, "Šifra opomb na izpisu računa (izpisuje se brez potrjevanja):", "SIFRAOPOMBENARACUNIH", Kind::Entry, {},
         Button::Code},
    };
    return table;
}

// The frame a setting stands in (none: directly on its page): wholesale's marks and
// kinds by the document they are for.
const char* frameOf(QStringView name)
{
    static const std::pair<const char16_t*, const char*> frames[] = {
        {u"OZNAKADOKNABAVAVP", "NABAVA"}, {u"VRSTAPROMENABAVAVP", "NABAVA"},
        {u"OZNAKADOKIZDAJAVP", "IZDAJA"}, {u"VRSTAPROMEIZDAJAVP", "IZDAJA"},
        {u"OZNAKADOKRACUNVP", "RAČUN"},   {u"VRSTAPROMERACUNVP", "RAČUN"},
    };
    for (const auto& [setting, frame] : frames)
        if (name == QStringView(setting))
            return frame;
    return nullptr;
}

class ProgramSettingsWindow : public QWidget {
public:
    ProgramSettingsWindow(platform::ui::WindowContext& context, platform::Settings file)
        : context_(context), edit_(globals(), std::move(file))
    {
        setWindowTitle(ProgramSettingsEdit::kTitle);
        edit_.sharedChanged = [](const QString& name) {
            if (programSettingsWindows().changed)
                programSettingsWindows().changed(name);
        };
        auto* layout = new QVBoxLayout(this);
        auto* tabs = tabs_ = new QTabWidget;
        QFormLayout* forms[4];
        static const char* const captions[] = {" &SPLOŠNO ", " IZPISI DOKUMENTOV ", " e-RAČUNI ",
                                               " IZPIS RAČUNOV - DODATNO "};
        for (int t = 0; t < 4; ++t) {
            auto* page = new QWidget;
            forms[t] = new QFormLayout(page);
            // Each page asks for its whole height and scrolls when the window is lower: the
            // window keeps its buttons in view in a workspace lower than the page.
            tabs->addTab(new platform::ui::PageScroller(page), QString::fromUtf8(captions[t]));
        }
        std::map<QString, QFormLayout*> frames;
        for (const Control& c : controls()) {
            QFormLayout* form = forms[c.tab];
            if (const char* frame = frameOf(QString::fromUtf8(c.name))) {
                QFormLayout*& inFrame = frames[QString::fromUtf8(frame)];
                if (!inFrame) {
                    auto* box = new QGroupBox(QString::fromUtf8(frame));
                    inFrame = new QFormLayout(box);
                    form->addRow(box);
                }
                form = inFrame;
            }
            build(c, *form);
        }
        auto* accounts = new QPushButton(QStringLiteral("POSLOVNI RAČUNI"));
        connect(accounts, &QPushButton::clicked, this, [] {
            if (programSettingsWindows().start)
                programSettingsWindows().start(QStringLiteral("BrowseAPPINRA"));
        });
        forms[3]->addRow(accounts);
        auto* issuer = new QPushButton(QStringLiteral("e-TRR-ji  podjetja"));
        issuer->setToolTip(QStringLiteral("Podatki vseh TRR servisa (agencije)"));
        connect(issuer, &QPushButton::clicked, this, [] {
            if (programSettingsWindows().start)
                programSettingsWindows().start(QStringLiteral("BrowseTRR_Swift"));
        });
        forms[3]->addRow(new QLabel(QStringLiteral("OBVEZNO vnesite vsaj en TRR !")), issuer);
        forms[3]->addRow(QString(), new QLabel(QStringLiteral("VELJA SAMO ZA UPORABO e-RAČUNOV")));
        layout->addWidget(tabs);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral(" POTRDI "));
        auto* cancel = new QPushButton(QStringLiteral("PREKLIČI"));
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        ok->installEventFilter(this);
        ok_ = ok;
        connect(cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
        refresh();
    }
    ~ProgramSettingsWindow() override { edit_.close(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (fitted_)
            return;
        fitted_ = true;
        // Once its MDI child stands in the workspace.
        QTimer::singleShot(0, this, [this] { fitWorkspace(); });
    }

    // " POTRDI " receiving the focus (by Tab, a click, a move) while prints go to PDF and
    // no PDF printer is chosen: the warning, then the focus to the printer. Told after the
    // focus has settled; a click that goes on to press the button is not told twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == ok_ && event->type() == QEvent::FocusIn && edit_.lacksPdfPrinter() && !pdfWarningDue_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                pdfWarningDue_ = true;
                QTimer::singleShot(0, this, [this] {
                    if (edit_.lacksPdfPrinter())
                        warnNoPdfPrinter();
                    pdfWarningDue_ = false;
                });
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void warnNoPdfPrinter()
    {
        platform::showMessage(QStringLiteral(" OPOZORILO"), QStringLiteral(" Niste izbrali PDT tiskalnika !"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, this);
        focusSetting(QStringLiteral("PDFTISKALNIK"));
    }

    // The focus to a setting's field, on its tab.
    void focusSetting(const QString& name)
    {
        for (const Widgets& w : widgets_) {
            if (QString::fromUtf8(w.control->name) != name)
                continue;
            tabs_->setCurrentIndex(w.control->tab);
            w.field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }

    // The window (its MDI child) no larger than the workspace that shows it, or the
    // screen, and within it: the pages scroll, the buttons stay in view.
    void fitWorkspace()
    {
        auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
        QWidget& frame = child ? *static_cast<QWidget*>(child) : *this;
        QSize space;
        if (child && child->mdiArea())
            space = child->mdiArea()->viewport()->size();
        else if (const QScreen* s = screen())
            space = s->availableGeometry().size();
        if (space.isEmpty() || frame.isMaximized())
            return;
        frame.resize(frame.sizeHint().boundedTo(space));
        if (child)
            platform::ui::keepWithin(frame, space);
    }

    struct Widgets {
        const Control* control;
        QWidget* field;
        QWidget* row;
        QLabel* name = nullptr;
        QLabel* label = nullptr;
        QLineEdit* nameEntry = nullptr;  // the main warehouse, chosen by its name
        std::vector<QLabel*> noteLines;  // the invoice note's first three lines
    };

    void build(const Control& c, QFormLayout& form)
    {
        const QString name = QString::fromUtf8(c.name);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        Widgets w{&c, nullptr, row};
        switch (c.kind) {
        case Kind::Check: {
            auto* box = new QCheckBox(QString::fromUtf8(c.caption));
            connect(box, &QCheckBox::toggled, this, [this, &c, name](bool on) {
                if (refreshing_)
                    return;
                edit_.setText(name, QString::fromUtf8(on ? c.choices[0].first : c.choices[0].second));
                edit_.accepted(name);
                refresh();
            });
            w.field = box;
            break;
        }
        case Kind::Option: {
            auto* combo = new QComboBox;
            for (const auto& [caption, value] : c.choices)
                combo->addItem(QString::fromUtf8(caption), QString::fromUtf8(value));
            connect(combo, &QComboBox::activated, this, [this, combo, name](int index) {
                edit_.setText(name, combo->itemData(index).toString());
                edit_.accepted(name);
            });
            w.field = combo;
            break;
        }
        case Kind::Entry: {
            auto* entry = new QLineEdit;
            connect(entry, &QLineEdit::editingFinished, this, [this, entry, name, &c] {
                if (refreshing_ || entry->text() == edit_.text(name))
                    return;
                if (!edit_.setText(name, entry->text())) {
                    refresh();
                    return;
                }
                if (c.button == Button::Code)
                    // A code with no record whose picker was left without a pick: the
                    // code stays as typed and the focus goes back to it.
                    edit_.codeAccepted(context_, name, [this, name, back = QPointer<QLineEdit>(entry)](bool found) {
                        accepted(name);
                        if (!found && back)
                            back->setFocus(Qt::OtherFocusReason);
                    });
                else
                    accepted(name);
            });
            w.field = entry;
            break;
        }
        }
        w.field->setToolTip(ProgramSettingsEdit::tipOf(name));
        w.field->setObjectName(name);
        if (name == QStringLiteral("OSNOVNAENOTA")) {
            // The name typed, Up and Down, Alt+Down: the lookup fields' keys.
            auto* entries = new platform::ui::LookupEntries(*this, [this] {
                if (!edit_.warehouseLooked())
                    QApplication::beep();
                refresh();
            });
            w.nameEntry = entries->addName(QStringLiteral("SFENOTE:NAZIV"), [this]() -> platform::ui::LookupField& {
                return edit_.warehouseLookup(context_);
            });
            w.nameEntry->setToolTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
            // The code only shows what the name or the lookup chose: it takes no focus,
            // which goes on from the name to the lookup button.
            if (auto* code = qobject_cast<QLineEdit*>(w.field)) {
                code->setReadOnly(true);
                code->setFocusPolicy(Qt::NoFocus);
            }
            w.nameEntry->setMinimumWidth(30 * w.nameEntry->fontMetrics().averageCharWidth());
            line->addWidget(w.nameEntry, 1);
        }
        line->addWidget(w.field);
        if (name == QStringLiteral("PDFDEFAULTIZPIS")) {
            // The PDF picture (a stand-in of its image, named after it) beside the box:
            // shown while prints go to PDF.
            pdfPicture_ = new QLabel(QStringLiteral("PDF"));
            pdfPicture_->setObjectName(QStringLiteral("PDF1.GIF"));
            line->addWidget(pdfPicture_);
        }
        if (c.button != Button::None) {
            auto* more = new QPushButton(QStringLiteral("..."));
            more->setAutoDefault(false);
            connect(more, &QPushButton::clicked, this, [this, &c, name, more] { press(c, name, more); });
            line->addWidget(more);
        }
        // A code's name beside it; the invoice note shows its first three lines under it instead.
        if (name == QStringLiteral("SIFRAOPOMBENARACUNIH")) {
            line->addStretch(1);
        } else if (c.button == Button::Code && !w.nameEntry) {
            w.name = new QLabel;
            line->addWidget(w.name, 1);
        }
        const QString note = ProgramSettingsEdit::noteBeside(name);
        // Beside a plain field; under a field with its button, which needs the room.
        if (!note.isEmpty() && c.button == Button::None)
            line->addWidget(new QLabel(note));
        if (c.kind == Kind::Check) {
            form.addRow(row);
        } else {
            w.label = new QLabel(QString::fromUtf8(c.caption));
            form.addRow(w.label, row);
        }
        if (!note.isEmpty() && c.button != Button::None)
            form.addRow(QString(), new QLabel(note));
        if (name == QStringLiteral("ERACUN")) {
            // The e-invoice picture stands where the e-invoice fields would be, while they
            // are hidden.
            eInvoicePicture_ = new QLabel(QStringLiteral("e-RAČUN"));
            eInvoicePicture_->setObjectName(QStringLiteral("eRACUN.GIF"));
            form.addRow(eInvoicePicture_);
        }
        if (name == QStringLiteral("SIFRAOPOMBENARACUNIH"))
            for (int i = 0; i < 3; ++i) {
                w.noteLines.push_back(new QLabel);
                form.addRow(QString(), w.noteLines.back());
            }
        widgets_.push_back(w);
    }

    void accepted(const QString& name)
    {
        edit_.accepted(name);
        refresh();
    }

    void press(const Control& c, const QString& name, QPushButton* button)
    {
        bool chosen = false;
        switch (c.button) {
        case Button::Code:
            // The focus stays on the button, after a pick and after a cancel.
            platform::ui::callPicker(
                *button, {},
                [this, name](platform::ui::Continuation back) {
                    edit_.pickCode(context_, name, [back = std::move(back)](bool picked) {
                        back(picked ? platform::ui::Response::Completed : platform::ui::Response::Cancelled);
                    });
                },
                [this, name](platform::ui::Response) { accepted(name); });
            return;
        case Button::File:
        case Button::Folder:
            chosen = edit_.choosePath(name, QString::fromUtf8(c.dialogTitle),
                                      c.filter ? QString::fromUtf8(c.filter) : QString(),
                                      c.button == Button::Folder ? ProgramSettingsEdit::PathKind::Folder
                                                                 : ProgramSettingsEdit::PathKind::File,
                                      this);
            break;
        case Button::Printer: chosen = edit_.choosePdfPrinter(this); break;
        case Button::None:
            break;
        }
        refresh();
        focusAfterDialog(c, chosen, *button);
    }

    // Where the focus goes when a file, folder or printer dialog closes: the PDF folder's
    // to " POTRDI "; the e-invoice paths' to the control after the button; the signature
    // image's and the PDF printer's there too when something was chosen, else it stays
    // on the button.
    void focusAfterDialog(const Control& c, bool chosen, QPushButton& button)
    {
        const QString name = QString::fromUtf8(c.name);
        if (name == QStringLiteral("IMENIKPDFIZPISOV")) {
            ok_->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!chosen && !c.eInvoice) {
            button.setFocus(Qt::OtherFocusReason);
            return;
        }
        for (QWidget* w = button.nextInFocusChain(); w && w != &button; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    }

    void refresh()
    {
        refreshing_ = true;
        for (Widgets& w : widgets_) {
            const QString name = QString::fromUtf8(w.control->name);
            const QString value = edit_.text(name);
            if (auto* box = qobject_cast<QCheckBox*>(w.field))
                box->setChecked(value == QString::fromUtf8(w.control->choices[0].first));
            else if (auto* combo = qobject_cast<QComboBox*>(w.field))
                combo->setCurrentIndex(std::max(0, combo->findData(value)));
            else if (auto* entry = qobject_cast<QLineEdit*>(w.field))
                entry->setText(value == QStringLiteral("0") || value == QStringLiteral("0.00") ? QString() : value);
            if (w.name)
                w.name->setText(edit_.codeName(context_, name));
            if (w.nameEntry && !(w.nameEntry->hasFocus() && w.nameEntry->isModified()))
                w.nameEntry->setText(edit_.codeName(context_, name));
            if (!w.noteLines.empty()) {
                const QStringList lines = edit_.invoiceNoteLines(context_);
                for (std::size_t i = 0; i < w.noteLines.size(); ++i)
                    w.noteLines[i]->setText(qsizetype(i) < lines.size() ? lines[qsizetype(i)] : QString());
            }
            const bool shown = !w.control->eInvoice || edit_.eInvoiceFieldsShown();
            w.row->setVisible(shown);
            if (w.label)
                w.label->setVisible(shown);
        }
        pdfPicture_->setVisible(edit_.text(QStringLiteral("PDFDEFAULTIZPIS")) == QStringLiteral("1"));
        eInvoicePicture_->setVisible(!edit_.eInvoiceFieldsShown());
        refreshing_ = false;
    }

    void confirm()
    {
        switch (edit_.confirm()) {
        case ProgramSettingsEdit::Confirm::Saved:
            closeWindow();
            return;
        case ProgramSettingsEdit::Confirm::NoPdfPrinter:
            // Told as the button took the focus, unless that warning is still to come.
            if (!pdfWarningDue_)
                warnNoPdfPrinter();
            return;
        case ProgramSettingsEdit::Confirm::NoWorkFolder:
            platform::showMessage(QStringLiteral("OBVESTILO"), QStringLiteral(" Določite poti do podatkov za eRAČUNE."),
                                  platform::MessageIcon::Information, {}, 1, this);
            focusSetting(QStringLiteral("POTDOERACUNOV"));
            return;
        case ProgramSettingsEdit::Confirm::NotWritten:
            platform::showMessage(QStringLiteral("OBVESTILO"), kNotWritten, platform::MessageIcon::Error, {}, 1, this);
            return;
        }
    }

    void closeWindow()
    {
        edit_.close();
        if (QWidget* child = parentWidget())
            child->close();
        else
            close();
    }

    static inline const QString kNotWritten =
        QStringLiteral("Nastavitev ni bilo mogoče shraniti v datoteko nastavitev.");

    platform::ui::WindowContext& context_;
    ProgramSettingsEdit edit_;
    std::vector<Widgets> widgets_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* pdfPicture_ = nullptr;
    QLabel* eInvoicePicture_ = nullptr;
    bool pdfWarningDue_ = false;  // the warning of " POTRDI "'s focus is on its way
    bool refreshing_ = false;
    bool fitted_ = false;
};

QPointer<QWidget>& openWindow()
{
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

QWidget* startNastavitvePrograma(platform::ui::WindowContext& context)
{
    // One settings window at a time.
    if (QWidget* open = openWindow()) {
        open->activateWindow();
        return nullptr;
    }
    if (!context.settings)
        return nullptr;
    auto* window = new ProgramSettingsWindow(context, *context.settings);
    platform::ui::declareOwnPlace(*window);  // it opens where the frame puts it
    openWindow() = window;
    return window;
}

}  // namespace shell
