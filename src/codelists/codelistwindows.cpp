/*
 * Describes five code lists as data and leaves the windows themselves to the platform's openList
 * and openForm. Each list declaration names its file, its columns and the Update procedure that
 * its buttons call; each lookup names a code field, a name field, their keys and the Browse
 * procedure as its picker. A field in another form thus leads through a lookup to the list, and
 * from there to the form of one record. The declarations are function-local statics, built at the
 * first call and shared as const references afterwards, so whatever departs from the common shape
 * must be set before the static is initialised.
 */
#include "codelists/codelistwindows.h"

#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;

namespace {

// The shape the five lists share: every record, sorted by the first column until a
// heading is clicked, the window's place kept, the member's form for its buttons.
ListDeclaration codeList(QString procedure, QString title, QString file, std::vector<ListColumn> columns,
                         FormCall form)
{
    // Only the common part is set here; a list that wants colours, a query mode or another button
    // text changes the returned copy before it becomes the shared constant.
    ListDeclaration d;
    d.procedure = std::move(procedure);
    d.title = std::move(title);
    d.file = std::move(file);
    d.columns = std::move(columns);
    // A heading without a key of its own sorts by its field.
    d.sortsColumnsByValue = true;
    // Columns count from 1, so a list opens ordered by its first one: BE for cost centres, Šifra
    // for the other four.
    d.defaultSortColumn = 1;
    d.form = std::move(form);
    return d;
}

// Rows in bands, drawn again after a form returns.
const RowBands kBands{QColor(249, 228, 206), QColor(241, 197, 148), QColor(97, 121, 235)};
// The highlighted row of the lists without bands.
const QColor kSelectedBlue(97, 121, 235);

// The shape the five forms share: one tab, "V redu" and "Prekliči", the mode in the
// status bar unless the member puts it into the title, every field recalled by Ctrl+'.
FormDeclaration codeForm(QString procedure, QString file, QString title, std::vector<FormField> fields)
{
    FormDeclaration d;
    d.procedure = std::move(procedure);
    d.file = std::move(file);
    d.title = std::move(title);
    // The tab text unless the member sets its own, as updateSFSTRMForm does with "STRM".
    d.tab = QStringLiteral(" PODATKI");
    d.fields = std::move(fields);
    // Goes over d.fields because the move above has emptied the parameter; a loop over `fields`
    // would mark nothing. Read-only and check fields are marked as well.
    for (FormField& f : d.fields)
        f.recall = true;
    return d;
}

// A required field whose prompt, message and tip are the same text.
FormField required(FormField field, const QString& prompt, const QString& name)
{
    // The message is copied from the tip, so withTip has to be applied before the field is passed
    // in. std::move is only a cast, which leaves field.tip intact while it is read as the
    // argument. The prompt comes separately and may be shorter: the currency code has the prompt
    // "Šifra" but the message "Šifra valute".
    return std::move(field).withMsg(field.tip).asRequired(prompt, name);
}

// Pairs each field with the key that finds a record by it. `target` is the caller's own field; the
// other texts name fields and keys of the code list's file, and the picker is that list's Browse
// procedure.
LookupDeclaration lookup(const char* code, const char* name, QString target, const char* codeKey,
                         const char* nameKey, WindowProcedure picker)
{
    // Designated initialisers must follow the order in which LookupDeclaration declares its
    // members, so a new one has to go in at its declared place.
    return LookupDeclaration{.codeField = QString::fromUtf8(code),
                             .nameField = QString::fromUtf8(name),
                             .target = std::move(target),
                             .codeKey = QString::fromUtf8(codeKey),
                             .nameKey = QString::fromUtf8(nameKey),
                             .picker = std::move(picker)};
}

// --- cost centres ------------------------------------------------------------------------

// The firm of the balance unit, its name shown beside it (blank when there is none).
void showFirm(FormController& form)
{
    // The pointer is used at once, so a form that calls this must have APPINS among its files;
    // updateSFSTRMForm names it in otherFiles.
    platform::data::FileAccess* firms = form.file(u"APPINS");
    // Emptied first, so that nothing of the firm shown before stays in the buffer beside the new
    // key value.
    firms->record().clear();
    firms->record().set(u"SIFRAPODJETJA", form.value(form.fieldIndex(u"SFSTRM:BILANCNAENOTA")));
    // A balance unit without a firm is not reported. Clearing again also removes the number set
    // above, so the name shown below comes out blank and not as the last firm's.
    if (firms->fetch(u"APPINS:FIRMAKLJUC", platform::data::Report::Quiet) != platform::data::Status::Ok)
        firms->record().clear();
    form.accept(form.fieldIndex(u"APPINS:NAZIVPODJETJA"));  // shows the window again
}

}  // namespace

// Changes the declaration in place, so it belongs in the building lambda, before the declaration
// becomes const. The label replaces %1 in the insert and change texts; the view text carries no
// label, and the other mode settings stay as they were.
void useEnglishModeTitles(FormDeclaration& form, const QString& label)
{
    form.modePlace = ModePlace::Title;
    form.modes.view = QStringLiteral("View Record");
    form.modes.insert = QStringLiteral("Adding a %1 Record").arg(label);
    form.modes.change = QStringLiteral("Changing a %1 Record").arg(label);
}

// The fourth column has no key and so sorts by its field's value, while the first three go through
// keys of the file. This list sets neither row bands nor a selected colour, unlike the other four,
// and keeps the declaration's defaults for both.
const ListDeclaration& browseSFSTRMList()
{
    static const ListDeclaration list =
        codeList(QStringLiteral("BrowseSFSTRM"), QStringLiteral(" PREGLED STROŠKOVNIH MEST             SFSTRM"),
                 QStringLiteral("SFSTRM"),
                 {
                     column("BE", "SFSTRM:BILANCNAENOTA", "@n_4", 4).sortedBy("SFSTRM:BESTRMKLJUC"),
                     column("STRM", "SFSTRM:STROSKOVNOMESTOSIFRA", "@n_4", 5).sortedBy("SFSTRM:STRMKLJUC"),
                     column("Naziv STRM", "SFSTRM:NAZIVSTROSKOVNEGAMESTA", "@s60", 40)
                         .sortedBy("SFSTRM:NAZIVSTRMKLJUC"),
                     column("Odgovorna os. STRM", "SFSTRM:ODGOVORNAOSEBAZASTRM", "@s30", 25),
                 },
                 UpdateSFSTRM);
    return list;
}

const FormDeclaration& updateSFSTRMForm()
{
    // Built in a lambda because the result of codeForm still needs changes, and the static itself
    // is const.
    static const FormDeclaration form = [] {
        FormDeclaration d = codeForm(
            QStringLiteral("UpdateSFSTRM"), QStringLiteral("SFSTRM"),
            QStringLiteral(" PODATKI STROŠKOVNEGA MESTA  -  SFSTRM "),
            {
                required(entryField("SFSTRM:BILANCNAENOTA", "Bilančna enota - podjetje:", "@n_4")
                             .withTip("Bilančna enota"),
                         QStringLiteral("Bilančna enota"), QStringLiteral("SFSTRM:BilancnaEnota")),
                entryField("APPINS:NAZIVPODJETJA", "", "@s40").asReadOnly(),
                required(entryField("SFSTRM:STROSKOVNOMESTOSIFRA", "Stroškovno mesto šifra:", "@n_4")
                             .withTip("Stroškovno mesto šifra"),
                         QStringLiteral("Stroškovno mesto šifra"), QStringLiteral("SFSTRM:StroskovnoMestoSifra")),
                required(entryField("SFSTRM:NAZIVSTROSKOVNEGAMESTA", "Naziv stroškovnega mesta:", "@s60")
                             .withTip("Naziv stroškovnega mesta"),
                         QStringLiteral("Naziv stroškovnega mesta"),
                         QStringLiteral("SFSTRM:NazivStroskovnegaMesta")),
                entryField("SFSTRM:ODGOVORNAOSEBAZASTRM", "Odgovorna oseba za STRM:", "@s30")
                    .withTip("Odgovorna oseba za STRM"),
            });
        // Needed for the firm's name, which is a field of APPINS and not of the form's own file;
        // showFirm reads through this file.
        d.otherFiles = {QStringLiteral("APPINS")};
        d.tab = QStringLiteral("STRM");
        d.okCaption = QStringLiteral("Potrdi");
        // Besides the texts this moves the mode from the status bar to the title, so the title bar
        // reads, for example, "Adding a SFSTRM Record".
        useEnglishModeTitles(d, QStringLiteral("SFSTRM"));
        d.opening = showFirm;  // the firm's name is there from the start
        // The cost centre number is the next field open to entry after the balance unit, so
        // selecting it is the moment to read the firm again. With 12 entered as the balance unit,
        // moving on to the number fetches firm 12 and shows its name, or a blank if there is none.
        d.fieldSelected = [](FormController& form, int field) {
            if (field == form.fieldIndex(u"SFSTRM:STROSKOVNOMESTOSIFRA"))
                showFirm(form);
        };
        return d;
    }();
    return form;
}

// Finds the code by SFSTRM:STRMKLJUC, the key behind the STRM column, and not by the key behind
// the BE column. The balance unit is no part of the lookup.
LookupDeclaration costCentreLookup(QString target)
{
    return lookup("SFSTRM:STROSKOVNOMESTOSIFRA", "SFSTRM:NAZIVSTROSKOVNEGAMESTA", std::move(target),
                  "SFSTRM:STRMKLJUC", "SFSTRM:NAZIVSTRMKLJUC", BrowseSFSTRM);
}

// Passes the request on unchanged, which lets one procedure serve both as the window for upkeep
// and, with Request::Select, as the picker of costCentreLookup.
void BrowseSFSTRM(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFSTRMList(), context, request, std::move(done));
}

// Has the signature that the list's form call expects, so browseSFSTRMList can hand it over by
// name; `done` is moved on and must not be used here afterwards.
void UpdateSFSTRM(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFSTRMForm(), context, request, std::move(done));
}

// --- currencies ------------------------------------------------------------------------------

const ListDeclaration& browseSFVALUTEList()
{
    // A mark such as the one in "Oznaka valute" is sorted by value, as is the number of units;
    // only the code and the name have keys.
    static const ListDeclaration list = [] {
        ListDeclaration d = codeList(QStringLiteral("BrowseSFVALUTE"), QStringLiteral(" ŠIFRANT TUJIH VALUT"),
                                     QStringLiteral("SFVALUTE"),
                                     {
                                         column("Šifra", "SFVALUTE:SIFRAVALUTE", "@n03B", 5)
                                             .sortedBy("SFVALUTE:SIFRAKLJUC"),
                                         column("Oznaka valute", "SFVALUTE:OZNAKAVALUTE", "@s3", 13),
                                         column("Naziv valute", "SFVALUTE:NAZIVVALUTE", "@s25", 25)
                                             .sortedBy("SFVALUTE:NAZIVKLJUC"),
                                         column("Štev. enot", "SFVALUTE:STEVILOENOT", "@n4B", 10),
                                     },
                                     UpdateSFVALUTE);
        d.rowBands = kBands;
        // The only one of the five lists that sets a query mode; the others keep the default of
        // ListDeclaration.
        d.queryMode = QueryMode::Contains;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFVALUTEForm()
{
    // Needs no lambda, since nothing departs from the common shape: the mode stays in the status
    // bar and the tab keeps its shared text. The name is the one field not wrapped in required, so
    // a currency can be saved without it.
    static const FormDeclaration form =
        codeForm(QStringLiteral("UpdateSFVALUTE"), QStringLiteral("SFVALUTE"),
                 QStringLiteral("  AŽURIRANJE TUJE DENARNE VALUTE"),
                 {
                     required(entryField("SFVALUTE:SIFRAVALUTE", "Šifra:", "@n03B").withTip("Šifra valute"),
                              QStringLiteral("Šifra"), QStringLiteral("SFVALUTE:SifraValute")),
                     required(entryField("SFVALUTE:OZNAKAVALUTE", "Oznaka valute:", "@s3")
                                  .withTip("Kratka oznaka valute"),
                              QStringLiteral("Oznaka valute"), QStringLiteral("SFVALUTE:OznakaValute")),
                     required(entryField("SFVALUTE:STEVILOENOT", "Štev. enot:", "@n4B")
                                  .withTip("Koliko enot se uporablja pri preracunavanju"),
                              QStringLiteral("Štev. enot"), QStringLiteral("SFVALUTE:SteviloEnot")),
                     entryField("SFVALUTE:NAZIVVALUTE", "Naziv valute:", "@s25").withTip("Dolg naziv valute (devize)"),
                 });
    return form;
}

// Uses the same two keys as the list's Šifra and Naziv columns, so a key renamed in the file has
// to be changed in both places.
LookupDeclaration currencyLookup(QString target)
{
    return lookup("SFVALUTE:SIFRAVALUTE", "SFVALUTE:NAZIVVALUTE", std::move(target), "SFVALUTE:SIFRAKLJUC",
                  "SFVALUTE:NAZIVKLJUC", BrowseSFVALUTE);
}

// Also the picker of currencyLookup, so a change to this list shows in the forms that look up a
// currency.
void BrowseSFVALUTE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFVALUTEList(), context, request, std::move(done));
}

// Reached from the list through the form call in browseSFVALUTEList.
void UpdateSFVALUTE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFVALUTEForm(), context, request, std::move(done));
}

// --- units of measure ------------------------------------------------------------------------

const ListDeclaration& browseSFEMList()
{
    // Both columns have a key, so the general sorting by value is not used by any heading here.
    static const ListDeclaration list = [] {
        ListDeclaration d =
            codeList(QStringLiteral("BrowseSFEM"), QStringLiteral(" ŠIFRANT MERSKIH ENOT"), QStringLiteral("SFEM"),
                     {
                         column("Šifra", "SFEM:SIFRAEM", "@n3B", 5).sortedBy("SFEM:SIFRAKLJUC"),
                         column("Naziv merske enote", "SFEM:NAZIVEM", "@s20", 20).sortedBy("SFEM:NAZIVKLJUC"),
                     },
                     UpdateSFEM);
        d.rowBands = kBands;
        // Replaces only the caption of the close button; the other buttons keep their default
        // texts.
        d.buttons.close = QStringLiteral("ZAPRI");
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFEMForm()
{
    // Both fields are required, and here prompt, message and tip do carry the same text, as in
    // "Šifra merske enote".
    static const FormDeclaration form = codeForm(
        QStringLiteral("UpdateSFEM"), QStringLiteral("SFEM"), QStringLiteral(" AŽURIRANJE MERSKE ENOTE"),
        {
            required(entryField("SFEM:SIFRAEM", "Šifra merske enote:", "@n3B").withTip("Šifra merske enote"),
                     QStringLiteral("Šifra merske enote"), QStringLiteral("SFEM:SifraEM")),
            required(entryField("SFEM:NAZIVEM", "Naziv merske enote:", "@s20").withTip("Naziv merske enote"),
                     QStringLiteral("Naziv merske enote"), QStringLiteral("SFEM:NazivEM")),
        });
    return form;
}

// Takes the unit's number as the code and SFEM:NAZIVEM as the name; `target` is the field of the
// calling form that receives the code.
LookupDeclaration unitLookup(QString target)
{
    return lookup("SFEM:SIFRAEM", "SFEM:NAZIVEM", std::move(target), "SFEM:SIFRAKLJUC", "SFEM:NAZIVKLJUC", BrowseSFEM);
}

// The list takes the caller's context, which is where the caller finds the chosen unit's record
// afterwards.
void BrowseSFEM(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFEMList(), context, request, std::move(done));
}

void UpdateSFEM(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFEMForm(), context, request, std::move(done));
}

// --- origins ---------------------------------------------------------------------------------

const ListDeclaration& browseSFPOREKLList()
{
    // The EU and Izven EU columns show the stored letters and, having no key, sort by them.
    static const ListDeclaration list = [] {
        ListDeclaration d =
            codeList(QStringLiteral("BrowseSFPOREKL"), QStringLiteral(" ŠIFRANT POREKLO"), QStringLiteral("SFPOREKL"),
                     {
                         column("Šifra", "SFPOREKL:SIFRA", "@s5", 5).sortedBy("SFPOREKL:PO_SIFRI"),
                         column("Opis", "SFPOREKL:OPIS", "@s30", 30).sortedBy("SFPOREKL:PO_NAZIVU"),
                         column("EU", "SFPOREKL:EVRUNIJA", "@s1", 3),
                         column("Izven EU", "SFPOREKL:IZVENEU", "@s1", 8),
                     },
                     UpdateSFPOREKL);
        // Set in place of row bands; the colour equals the third one in kBands, so a new shade has
        // to be changed in both constants.
        d.selectedColour = kSelectedBlue;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFPOREKLForm()
{
    static const FormDeclaration form = [] {
        // Each box stores "D" or "N" in a field of its own and nothing here ties the two together,
        // so a record may hold the same letter in both.
        FormDeclaration d = codeForm(
            QStringLiteral("UpdateSFPOREKL"), QStringLiteral("SFPOREKL"), QStringLiteral(" AŽURIRANJE POREKLO"),
            {
                entryField("SFPOREKL:SIFRA", "Šfra:", "@s5").withTip("Šifra porekla"),
                entryField("SFPOREKL:OPIS", "Opis:", "@s30").withTip("Opis porekla"),
                checkField("SFPOREKL:EVRUNIJA", " Članica EU", QStringLiteral("D"), QStringLiteral("N"))
                    .withTip("Članica evropske skupnosti"),
                checkField("SFPOREKL:IZVENEU", " Izven EU", QStringLiteral("D"), QStringLiteral("N"))
                    .withTip("Ni članica evropske skupnosti"),
            });
        // Moves only the place of the mode. Without useEnglishModeTitles the mode texts remain the
        // defaults of FormDeclaration.
        d.modePlace = ModePlace::Title;
        return d;
    }();
    return form;
}

// The origin's code is text of up to five characters ("@s5"), unlike the numeric codes of the
// three lists above, so the target field has to hold text.
LookupDeclaration originLookup(QString target)
{
    return lookup("SFPOREKL:SIFRA", "SFPOREKL:OPIS", std::move(target), "SFPOREKL:PO_SIFRI", "SFPOREKL:PO_NAZIVU",
                  BrowseSFPOREKL);
}

void BrowseSFPOREKL(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFPOREKLList(), context, request, std::move(done));
}

void UpdateSFPOREKL(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPOREKLForm(), context, request, std::move(done));
}

// --- tariff numbers ----------------------------------------------------------------------------

const ListDeclaration& browseSFTARIFEList()
{
    // Code and name are both text with a key each; the lambda is there only to add the selected
    // colour.
    static const ListDeclaration list = [] {
        ListDeclaration d =
            codeList(QStringLiteral("BrowseSFTARIFE"), QStringLiteral(" ŠIFRANT TARIFNIH ŠTEVILK"),
                     QStringLiteral("SFTARIFE"),
                     {
                         column("Šifra", "SFTARIFE:SIFRA", "@s20", 20).sortedBy("SFTARIFE:PO_SIFRI"),
                         column("Naziv", "SFTARIFE:NAZIV", "@s30", 30).sortedBy("SFTARIFE:PO_NAZIVU"),
                     },
                     UpdateSFTARIFE);
        d.selectedColour = kSelectedBlue;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFTARIFEForm()
{
    // Neither field goes through required, so no message is set and the tips serve only as tips.
    static const FormDeclaration form = [] {
        FormDeclaration d = codeForm(QStringLiteral("UpdateSFTARIFE"), QStringLiteral("SFTARIFE"),
                                     QStringLiteral("  AŽURIRANJE TARIFNE ŠTEVILKE"),
                                     {
                                         entryField("SFTARIFE:SIFRA", "Šifra:", "@s20").withTip("Šifra tarifne številke"),
                                         entryField("SFTARIFE:NAZIV", "Naziv:", "@s30").withTip("Naziv tarifne številke"),
                                     });
        d.modePlace = ModePlace::Title;
        return d;
    }();
    return form;
}

// Ties the tariff code to SFTARIFE:PO_SIFRI and the name to SFTARIFE:PO_NAZIVU, the keys the
// list's two columns sort by.
LookupDeclaration tariffLookup(QString target)
{
    return lookup("SFTARIFE:SIFRA", "SFTARIFE:NAZIV", std::move(target), "SFTARIFE:PO_SIFRI", "SFTARIFE:PO_NAZIVU",
                  BrowseSFTARIFE);
}

void BrowseSFTARIFE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFTARIFEList(), context, request, std::move(done));
}

// Opens the form for whichever request the list passes on; the outcome reaches the list through
// `done`.
void UpdateSFTARIFE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFTARIFEForm(), context, request, std::move(done));
}

}  // namespace codelists
