#include "codelists/transactionkinds.h"

#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;
using platform::data::Record;

namespace {

bool locked(const Record& kind) { return kind.integer(u"ZAPECENO") == 1; }

// What the two lists share: the form, the lock and the click-sort of the first column.
ListDeclaration kindsList(QString procedure, QString title, RecordTest filter)
{
    ListDeclaration d;
    d.procedure = std::move(procedure);
    d.title = std::move(title);
    d.file = QStringLiteral("SFVRPROM");
    d.filter = std::move(filter);
    d.defaultSortColumn = 1;
    d.form = UpdatesfVRPROM;
    d.buttons.changeAllowed = d.buttons.deleteAllowed = [](const Record& kind) { return !locked(kind); };
    d.recordNote = [](const Record& kind) { return locked(kind) ? QStringLiteral("Zaklenjeno") : QString(); };
    return d;
}

// The document marks with their captions.
const std::vector<FieldChoice> kMarks = {
    {" Nabava", "N"},       {" Izdaja", "I"},       {" Račun", "F"},
    {" Predračun-ponudba", "P"}, {" Račun za predplačilo", "A"}, {" Naročilo", "L"},
    {" Konsignacija", "K"}, {"  Rezervacija", "R"}, {" Ostalo", "O"},
};

constexpr int kMarkField = 1;
constexpr int kNumberField = 2;
constexpr int kOwnUseField = 4;

// The own-use box belongs to issue kinds only; its value stays when it is hidden.
void showOwnUse(FormController& form)
{
    form.setHidden(kOwnUseField, form.text(kMarkField) != QLatin1String("I"));
}

}  // namespace

const ListDeclaration& browseSFVRPROMList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d = kindsList(QStringLiteral("BrowseSFVRPROM"), QStringLiteral("  VRSTE PROMETA"),
                                      [](const Record& kind) { return kind.integer(u"NEPOKAZI") == 0; });
        d.columns = {
            column("Vrsta", "SFVRPROM:VRSTAPRODAJE", "@s1", 5).aligned(Qt::AlignCenter)
                .sortedBy("SFVRPROM:PRIMARYKEY"),
            column("Oznaka", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 6).aligned(Qt::AlignCenter),
            column("Številka", "SFVRPROM:VRSTAPROMETA", "@n2", 8).aligned(Qt::AlignRight, Qt::AlignCenter),
            column("Opis", "SFVRPROM:OPISPROMETA", "@s40", 30),
            column("Naziv dokumenta", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 30),
            column("Tip zaloge", "SFVRPROM:PROMETNAZALOGO", "@s1", 10).aligned(Qt::AlignCenter),
            // Hardly shown.
            column("Zaklenjeno", "SFVRPROM:ZAPECENO", "@n1", 1),
            column("Ne pokaži", "SFVRPROM:NEPOKAZI", "@n1", 1),
            column("Lastna poraba", "SFVRPROM:LASTNAPORABA", "@n1", 1),
        };
        d.rowBands = RowBands{QColor(249, 228, 206), QColor(241, 197, 148)};
        return d;
    }();
    return list;
}

const ListDeclaration& browseSFVRPROMVELEList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d = kindsList(QStringLiteral("BrowseSFVRPROMVELE"),
                                      QStringLiteral("  VRSTE PROMETA V PRODAJI NA DEBELO"), [](const Record& kind) {
                                          return kind.text(u"VRSTAPRODAJE") == QLatin1String("V") &&
                                                 kind.text(u"OZNAKADOKUMENTA") != QLatin1String("F") &&
                                                 kind.integer(u"NEPOKAZI") == 0;
                                      });
        d.columns = {
            column("VR.", "SFVRPROM:VRSTAPRODAJE", "@s1", 3).aligned(Qt::AlignCenter)
                .sortedBy("SFVRPROM:PRIMARYKEY"),
            column("OZN.", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 4).aligned(Qt::AlignCenter),
            column("ŠT.", "SFVRPROM:VRSTAPROMETA", "@n2", 3).aligned(Qt::AlignRight, Qt::AlignCenter),
            column("OPIS", "SFVRPROM:OPISPROMETA", "@s40", 30),
            column("DOKUMENT", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 30),
            column("NA ZAL.", "SFVRPROM:PROMETNAZALOGO", "@s1", 7).aligned(Qt::AlignCenter),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        return d;
    }();
    return list;
}

const FormDeclaration& updatesfVRPROMForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdatesfVRPROM");
        d.file = QStringLiteral("SFVRPROM");
        d.title = QStringLiteral("  AŽURIRANJE VRSTE PROMETA");
        d.tab = QStringLiteral(" PODATKI");
        d.fields = {
            radioField("SFVRPROM:VRSTAPRODAJE", "Vrsta prodaje",
                       {{"  Prodaja na DROBNO", "M"}, {"  Prodaja na DEBELO", "V"}})
                .withTip("Prodaja na drobno ali prodaja na debelo (M / V)")
                .withRecall(),
            radioField("SFVRPROM:OZNAKADOKUMENTA", "Oznaka dokumenta", kMarks)
                .withTip("Oznaka dokumenta ( Nabava, Izdaja, Račun, Predračun - ponudba,Račun za predplačilo, "
                         "NaročiLo, Konsignacija, Rezervacija,Ostalo )")
                .withRecall(),
            entryField("SFVRPROM:VRSTAPROMETA", "Šifra vrste prometa:", "@n2B")
                .withTip("Vrsta prometa - transakcije v trgovini")
                .asRequired("Vrsta prometa", "SFVRPROM:VrstaPrometa")
                .withRecall(),
            entryField("SFVRPROM:OPISPROMETA", "Opis prometa:", "@s40")
                .withTip("Opis prometa")
                .asRequired("Opis prometa", "SFVRPROM:OpisPrometa")
                .withRecall(),
            checkField("SFVRPROM:LASTNAPORABA", " Lastna poraba")
                .withTip("Ali se vrsta prometa nanaša na lastno porabo")
                .withRecall(),
            entryField("SFVRPROM:NAZIVDOKUMENTA", "Naziv dokumenta:", "@s40")
                .withTip("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)")
                .asRequired("Naziv dokumenta", "SFVRPROM:NazivDokumenta")
                .withRecall(),
            radioField("SFVRPROM:PROMETNAZALOGO", " Kako vrsta prometa vpliva na zalogo blaga ",
                       {{" Povečuje zalogo", "+"}, {" Zmanjšuje zalogo", "-"}, {" Ne vpliva", "0"}})
                .withTip("Ali vrsta prometa povečuje / zmanjšuje zalogo ali ne vpliva nanjo")
                .withRecall(),
        };
        d.opening = showOwnUse;
        d.fieldSelected = [](FormController& form, int field) {
            if (field == kNumberField)
                showOwnUse(form);
        };
        return d;
    }();
    return form;
}

void BrowseSFVRPROM(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFVRPROMList(), context, request, std::move(done));
}

void BrowseSFVRPROMVELE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFVRPROMVELEList(), context, request, std::move(done));
}

void UpdatesfVRPROM(WindowContext& context, Request request, Continuation done)
{
    openForm(updatesfVRPROMForm(), context, request, std::move(done));
}

QWidget* startBrowseSFVRPROM(WindowContext& context) { return openListChild(browseSFVRPROMList(), context); }
QWidget* startBrowseSFVRPROMVELE(WindowContext& context)
{
    return openListChild(browseSFVRPROMVELEList(), context);
}

}  // namespace codelists
