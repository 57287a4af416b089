// Every window procedure of the program in one table, each row saying what its window
// does of the common conventions: whether its place (and size) is kept in the settings
// file under its procedure's name, its date entries, its default button and where it
// departs from the common rules. One test makes sure that no window procedure of the
// sources is missing from the table; another opens every window it can reach through
// its own entry point (a menu item or toolbar button of the frame, or the name under
// which other windows call it) and checks its row against the running window: F6 on
// each date entry opens the calendar, Enter in each entry moves the focus on and presses
// nothing, and the place is restored on opening and stored on closing where the row
// says so (and neither where it says not).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/cancelnoteopener.h"
#include "app/parts.h"
#include "dictionary/dictionary.h"
#include "delivery/notecancel.h"
#include "delivery/customerchange.h"
#include "delivery/invoicetransfer.h"
#include "delivery/notelineform.h"
#include "delivery/notelist.h"
#include "delivery/noteexport.h"
#include "delivery/noteholds.h"
#include "delivery/terminalimport.h"
#include "exchange/catalogupload.h"
#include "exchange/filestep.h"
#include "exchange/purchaseexchange.h"
#include "codelists/codelistwindows.h"
#include "codelists/notes.h"
#include "codelists/purposecodes.h"
#include "codelists/salesrepreport.h"
#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/unitpartnerlinks.h"
#include "codelists/vatrates.h"
#include "codelists/warehouses.h"
#include "invoices/einvoiceparameters.h"
#include "invoices/einvoiceattachments.h"
#include "invoices/einvoicerun.h"
#include "invoices/fiscalconfirmation.h"
#include "invoices/invoicecopy.h"
#include "invoices/invoicerecords.h"
#include "invoices/invoicelistactions.h"
#include "invoices/invoicepassword.h"
#include "invoices/invoicelist.h"
#include "invoices/serviceheaderform.h"
#include "invoices/servicelineform.h"
#include "invoices/paymentform.h"
#include "orders/ordercall.h"
#include "orders/proposals.h"
#include "partners/addressprint.h"
#include "partners/bankbic.h"
#include "partners/banks.h"
#include "partners/banksissuer.h"
#include "partners/contacts.h"
#include "partners/contracts.h"
#include "partners/countries.h"
#include "partners/partneraccounts.h"
#include "partners/partnerform.h"
#include "partners/partnerreport.h"
#include "partners/partnersearch.h"
#include "partners/postoffices.h"
#include "products/buyback.h"
#include "products/groupproducts.h"
#include "products/labels.h"
#include "products/markedstockreport.h"
#include "products/pricelistreport.h"
#include "delivery/noteprint.h"
#include "orders/orderprint.h"
#include "orders/proposals.h"
#include "proforma/proformaprint.h"
#include "purchasing/receiptprint.h"
#include "reports/productturnover.h"
#include "reports/turnoverrankingprint.h"
#include "stock/fiforeport.h"
#include "stock/stockcardreport.h"
#include "stock/valuewithoutquantity.h"
#include "products/buybackreport.h"
#include "products/pricepasswords.h"
#include "products/retailcalc.h"
#include "purchasing/purchasecalc.h"
#include "purchasing/purchasereports.h"
#include "purchasing/receiptlineform.h"
#include "purchasing/receiptlist.h"
#include "purchasing/returnlist.h"
#include "stock/serialforms.h"
#include "stock/serialhandover.h"
#include "reports/customeroverview.h"
#include "reports/declarations.h"
#include "reports/partnerturnover.h"
#include "reports/periodsales.h"
#include "reports/turnoverreports.h"
#include "invoices/paidunpaidreport.h"
#include "invoiceprint/printoptions.h"
#include "invoiceprint/printrun.h"
#include "products/catalogreport.h"
#include "products/negativestockreport.h"
#include "stock/groupquantities.h"
#include "stock/stockreport.h"
#include "stock/supplierstockreport.h"
#include "platform/report/reportrun.h"
#include "products/groups.h"
#include "products/groupsreport.h"
#include "products/subgroups.h"
#include "proforma/proformalist.h"
#include "proforma/proformaprint.h"
#include "platform/config/settings.h"
#include "platform/core/picture.h"
#include "platform/report/optionwindow.h"
#include "platform/report/preview.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/entrywidth.h"
#include "platform/ui/formview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/accesspassword.h"
#include "shell/discountchoice.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/perioddialog.h"
#include "shell/mainframe.h"
#include "shell/procedures.h"
#include "shell/procedurewindow.h"
#include "support/datafolder.h"
#include "support/documentrecords.h"
#include "support/frametest.h"
#include "support/loopbackservers.h"
#include "platform/config/inifile.h"
#include "support/testsupport.h"
#include "support/waiting.h"

namespace test_windowtable {

using platform::ui::Request;

// What kind of window a procedure shows.
enum class Kind : std::uint8_t {
    List,      // a list of one file, also called as a picker
    Form,      // the form of one record
    Options,   // an option window (a report's or a run's parameters)
    Dialog,    // a small window of its own (a choice, a password, a settings window)
    Progress,  // the progress window of a pass (a preparation, a transfer)
    Report,    // a report: the progress window of its pass, then its preview
};
using enum Kind;

// Where the window stands when it opens again.
enum class Place : std::uint8_t {
    Kept,       // its place is restored and stored, not its size
    KeptSized,  // its place and size (a resizable window)
    NotKept,    // it opens at its default place and stores nothing
};
using enum Place;

// How the test opens a window.
enum class How : std::uint8_t {
    EntryPoint,  // the frame's menu item or button, or the name other windows call it by
    Elsewhere,   // only from inside another window's work (see `why`)
};

struct Opening {
    How how = How::EntryPoint;
    Request request = Request::None;  // for a window called by name
    const char* why = nullptr;        // Elsewhere: where it opens and why the test does not go there
    // For a window its callers open through a function of its own: the call, made in a
    // window of the frame as its callers make it.
    std::function<void(platform::ui::WindowContext&)> call = {};
};
Opening calledAs(Request request) { return {How::EntryPoint, request}; }
Opening calledBy(std::function<void(platform::ui::WindowContext&)> call)
{
    return {How::EntryPoint, Request::None, nullptr, std::move(call)};
}
Opening elsewhere(const char* why) { return {How::Elsewhere, Request::None, why}; }

// An entry whose own rule takes Enter elsewhere than on to the next control, as the test
// opens the window: what the test sees instead ("kept the focus": the rule sends it
// back, "opened IzborVRPROMEFilter": it opens that window).
struct EnterRoute {
    const char* entry;  // by object name or else by caption
    const char* seen;
};

struct Row {
    const char* procedure;
    Kind kind;
    Place place;
    std::vector<const char*> dates = {};  // its date entries, by object name or else by caption
    const char* defaultButton = nullptr;  // the caption of its default button; none: Enter presses no button
    const char* exception = nullptr;      // where it departs from the common conventions
    Opening opening = {};
    std::vector<EnterRoute> enterRoutes = {};  // the entries of `exception` where Enter does not move on
    const char* placeSection = nullptr;  // the section its place is kept in as it opens; none: its procedure
};

// The right password typed into the password window just opened for `context`: Enter in
// its entry moves on only past a right one (a wrong one keeps the entry, as it should).
void typePassword(platform::ui::WindowContext& context)
{
    if (products::GesloArtDialog* dialog = products::GesloArtDialog::openFor(context))
        dialog->entry()->setText(QStringLiteral("GESLO"));
}
void typeDocumentPassword(platform::ui::WindowContext& context, QStringView password)
{
    if (invoices::VnosGeslaUpdateRacunaDialog* dialog = invoices::VnosGeslaUpdateRacunaDialog::openFor(context))
        dialog->entry()->setText(password.toString());
}

// A window that other windows call by name, called as a document list of the demo's
// warehouse calls it: with the list's document context in its values.
std::function<void(platform::ui::WindowContext&)> calledInDocuments(const char16_t* procedure, Request request,
                                                                     shell::DocumentContext documents)
{
    return [procedure, request, documents](platform::ui::WindowContext& c) {
        documents.copyInto(c.values);
        if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
            (*call)(c, request, {});
    };
}
// A line form called by name as its document's line list calls it: the document (number 1
// of the demo's warehouse, stored by the test) in the values beside its context.
std::function<void(platform::ui::WindowContext&)> calledForLines(const char16_t* procedure, Request request,
                                                                  shell::DocumentContext documents)
{
    return [procedure, request, documents](platform::ui::WindowContext& c) {
        documents.copyInto(c.values);
        c.values.insert(QStringLiteral("DOK:STEVILKADOKUMENTA"), 1);
        if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
            (*call)(c, request, {});
    };
}
// A window called by name over document number 1 of a kind, with everything the lists
// hand over for their highlighted document: its context, its number, its identity as
// each family hands it, and its record in the DOKUMENT buffer.
void handDocumentOfKind(platform::ui::WindowContext& c, const shell::DocumentContext& documents)
{
    documents.copyInto(c.values);
    c.values.insert(QStringLiteral("DOK:STEVILKADOKUMENTA"), 1);
    c.values.insert(shell::handover::StevilkaDokumenta, 1);
    const delivery::NoteId id{documents.vrstaProdaje, documents.enota, documents.oznakaDokumenta,
                              documents.vrstaPrometa, 1};
    proforma::handDocument(c.values, id);
    orders::OrderCall order;
    order.order = id;
    order.context = documents;
    order.datum = platform::today();
    order.copyInto(c.values);
    purchasing::ReceiptLineCall{{id.vrstaProdaje, id.enota, id.oznakaDokumenta, id.vrstaPrometa, 1},
                                documents.prometNaZalogo, 0}
        .copyInto(c.values);
    platform::data::FileAccess& dokument = *c.data().file(u"DOKUMENT");
    if (!dokument.isOpen())
        (void)dokument.open();
    dokument.record().clear();
    id.setInto(dokument.record());
    (void)dokument.fetch(u"DOK:ENOTASTEVILKAKLJUC", platform::data::Report::Quiet);
}
// The next question the window asks is answered with its first button (Yes, go on).
void goOn()
{
    if (auto* messages = dynamic_cast<platform::ScriptedMessageService*>(&platform::MessageService::current()))
        messages->answer(1);
}
std::function<void(platform::ui::WindowContext&)> calledOver(const char16_t* procedure, Request request,
                                                             shell::DocumentContext documents)
{
    return [procedure, request, documents](platform::ui::WindowContext& c) {
        handDocumentOfKind(c, documents);
        if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
            (*call)(c, request, {});
    };
}
// A report run as its option window or list runs it when the user prints, over the
// values that caller leaves in the context.
void runPrint(platform::ui::WindowContext& c, platform::report::ReportProcedure report,
              std::vector<platform::report::ProcessProcedure> preparations = {})
{
    platform::report::runReport(c, std::move(preparations), std::move(report), {}, c.settings);
}
// The report of an option window with its preparations, as its print button runs it.
void runOptions(platform::ui::WindowContext& c, const platform::report::OptionWindowDeclaration& window)
{
    runPrint(c, window.report(),
             window.preparations ? window.preparations() : std::vector<platform::report::ProcessProcedure>{});
}
// One work row of the calling window's own (a turnover list's row, a FIFO card's
// layer), written as its preparation writes it before the list prints.
void addWorkRow(platform::ui::WindowContext& c, const char16_t* file,
                const std::function<void(platform::data::Record&)>& fill)
{
    platform::data::FileAccess& work = *c.data().file(file);
    if (!work.isOpen())
        (void)work.open();
    (void)work.prime();  // its record number
    fill(work.record());
    (void)work.insert();
}
void addTurnoverWorkRow(platform::ui::WindowContext& c)
{
    addWorkRow(c, u"TEMPBLAG", [](platform::data::Record& r) {
        r.setInteger(u"VRSTAPROMETA", 31);
        r.setInteger(u"ENOTA", 1);
        r.setText(u"EAN", QStringLiteral("3830001000011"));
        r.setDay(u"DATUMDOKUMENTA", platform::today());
        r.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setText(u"PARTNER", QStringLiteral("1"));
        r.setDecimal(u"KOLICINAIZDAJE", 2);
        r.setDecimal(u"PRODAJNAVREDNOST", 20);
        r.setDecimal(u"ZALOGAVREDNOST", 4);
    });
}
void addFifoLayer(platform::ui::WindowContext& c)
{
    addWorkRow(c, u"FifoTmp", [](platform::data::Record& r) {
        r.setInteger(u"ENOTA", 1);
        r.setText(u"EAN", QStringLiteral("3830001000011"));
        r.setDay(u"DATUM", platform::today());
        r.setDecimal(u"CENAPREJEM", 8);
        r.setDecimal(u"KOLICINAPREJEM", 2);
        r.setDecimal(u"ZALOGA", 2);
        r.setInteger(u"STATUSRAZKNJIZBE", 0);  // a layer that still holds stock
    });
}
// What the invoice list's report menu hands over for the fixture's invoice.
void handInvoice(platform::ui::WindowContext& c)
{
    invoices::ReportsMenuCall call;
    call.stevilkaDokumenta = 1;
    call.datumRacuna = platform::today();
    call.sifraStranke = 1;
    call.vrstaProdaje = QStringLiteral("V");
    call.oznakaDokumenta = QStringLiteral("F");
    call.vrstaPrometa = 51;
    c.values.insert(call.values());
}
// The choices the print windows hand over for document number 1 of a kind.
proforma::ProformaPrintOptions proformaPrint(std::uint16_t kind)
{
    proforma::ProformaPrintOptions o;
    o.document = {QStringLiteral("V"), 1, QStringLiteral("P"), kind, 1};
    return o;
}
delivery::NotePrintOptions notePrint()
{
    delivery::NotePrintOptions o;
    o.note = {QStringLiteral("V"), 1, QStringLiteral("I"), 31, 1};
    o.issuingUnit = 1;
    return o;
}
purchasing::ReceiptPrintCall receiptPrint(purchasing::ReceiptPrintMode mode,
                                          products::LabelSheetKind sheet = products::LabelSheetKind::Normal)
{
    purchasing::ReceiptPrintCall call;
    call.receipt = {QStringLiteral("V"), 1, QStringLiteral("N"), 11, 1};
    call.mode = mode;
    call.sheet = sheet;
    return call;
}
// What the purchase report menu hands its period windows: the receipts' context, the
// last month and the demo's first partner as the supplier.
void purchasePeriod(platform::ui::WindowContext& c)
{
    shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 1}.copyInto(c.values);
    c.values.insert(purchasing::purchasekey::OdDatuma, qint64{platform::today() - 30});
    c.values.insert(purchasing::purchasekey::DoDatuma, qint64{platform::today()});
    c.values.insert(purchasing::purchasekey::OdSifreStranke, 1);
}
orders::OrderPrintOptions orderPrint()
{
    orders::OrderPrintOptions o;
    o.order = {QStringLiteral("V"), 1, QStringLiteral("L"), 41, 1};
    return o;
}

shell::DocumentContext documentsOf(const char* mark, std::uint16_t kind, const char* stockSign)
{
    return {QStringLiteral("V"), QString::fromLatin1(mark), kind, QString::fromLatin1(stockSign), 1};
}

// The invoice list of the fixture's invoices (V, F, 51, warehouse 1) with its button "x-izpis"
// pressed on the fixture's invoice (number 1); the list goes after the press, its pass stays.
void neiClearPrintedMarkInInvoiceList(platform::ui::WindowContext& c)
{
    documentsOf("F", 51, "").copyInto(c.values);
    invoices::InvoiceList list(c, invoices::InvoiceListKind::Selection);
    if (!list.open())
        return;
    platform::ui::ListController& rows = list.invoices();
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.rowRecord(row).integer(u"STEVILKADOKUMENTA") == 1)
            rows.highlight(row);
    if (rows.highlighted() < 0 || rows.rowRecord(rows.highlighted()).integer(u"STEVILKADOKUMENTA") != 1)
        return;
    for (const platform::ui::ListExtraButton& b : rows.declaration().extraButtons)
        if (b.caption == invoices::kClearPrintedMarkButton && rows.isEnabled(b))
            b.action(rows);
}

// --- the windows called with what a list hands over for its highlighted record ------------

// What those windows read besides the test's documents: a line of the delivery note, a
// receipt of the transfer kind (16), a row of the order proposals, the default VAT code,
// and the FTP settings with the local transfer folders, as the program reads them from
// section "PrenosFTP".
void fixtureC103(platform::data::DataEnvironment& env, shell::Globals& globals, const QString& folder)
{
    platform::data::DataContext setup(env);
    platform::data::FileAccess& dokument = *setup.file(u"DOKUMENT");
    ASSERT_EQ(dokument.open(), platform::data::Status::Ok);
    ASSERT_EQ(dokument.prime(), platform::data::Status::Ok);
    platform::data::Record& r = dokument.record();
    r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    r.setInteger(u"ENOTA", 1);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
    r.setInteger(u"VRSTAPROMETA", 16);
    r.setInteger(u"STEVILKADOKUMENTA", 1);
    r.setInteger(u"PARTNER", 1);
    r.setDay(u"DATUMDOKUMENTA", platform::today());
    r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
    ASSERT_EQ(dokument.insert(), platform::data::Status::Ok);
    ASSERT_EQ(dokument.close(), platform::data::Status::Ok);
    // A line of one piece of the demo's first product on the test's delivery note, which
    // the transfer into invoices needs.
    platform::data::FileAccess& lines = *setup.file(u"DOKPROME");
    ASSERT_EQ(lines.open(), platform::data::Status::Ok);
    ASSERT_EQ(lines.prime(), platform::data::Status::Ok);
    delivery::NoteLineId{{QStringLiteral("V"), 1, QStringLiteral("I"), 31, 1}, 1}.setInto(lines.record());
    lines.record().setText(u"EAN", QStringLiteral("3830001000011"));
    lines.record().setDecimal(u"KOLICINA", platform::Decimal(1));
    lines.record().setText(u"PROMETNAZALOGO", QStringLiteral("-"));
    lines.record().setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    lines.record().setDay(u"DATUMDOKUMENTA", platform::today());
    ASSERT_EQ(lines.insert(), platform::data::Status::Ok);
    ASSERT_EQ(lines.close(), platform::data::Status::Ok);
    platform::data::FileAccess& proposals = *setup.file(u"NAROC");
    ASSERT_EQ(proposals.open(), platform::data::Status::Ok);
    ASSERT_EQ(proposals.prime(), platform::data::Status::Ok);
    proposals.record().setText(u"EAN", QStringLiteral("3830001000011"));
    proposals.record().setInteger(u"ENOTA", 1);
    proposals.record().setDecimal(u"ZANAROCITI", platform::Decimal(5));
    ASSERT_EQ(proposals.insert(), platform::data::Status::Ok);
    ASSERT_EQ(proposals.close(), platform::data::Status::Ok);

    globals.SifraDDV = 1;  // a new product and service line propose VAT code 1, as on the demo workstation
    const QString local = folder + QStringLiteral("/prenos");
    ASSERT_TRUE(QDir().mkpath(local) && QDir().mkpath(local + QStringLiteral("1")) &&
                QDir().mkpath(local + QStringLiteral("2")));
    globals.STREZNIKFTP = QStringLiteral("127.0.0.1");
    globals.RACUNFTP = QStringLiteral("poslovalnica");
    globals.GESLOFTP = QStringLiteral("geslo");
    globals.FTPDIR = QStringLiteral("/");
    globals.FTPDIRZALOGE1 = QStringLiteral("/zaloge1");
    globals.FTPDIRZALOGE2 = QStringLiteral("/zaloge2");
    globals.ARTIKLIFTP = QStringLiteral("artikli.zip");
    globals.ZALOGEFTP = QStringLiteral("zaloge.zip");
    globals.KARTICEFTP = QStringLiteral("kartice.zip");
    globals.LOKALNIDIR = local;
    globals.LOKALNIIMENIKZALOGE1 = local + QStringLiteral("1");
    globals.LOKALNIIMENIKZALOGE2 = local + QStringLiteral("2");
}

// The delivery-note list of the demo's warehouse, open on its last note (number 1, the
// test's), as its buttons see it while `use` runs.
void withNoteList(platform::ui::WindowContext& c, const std::function<void(delivery::NoteList&)>& use)
{
    documentsOf("I", 31, "-").copyInto(c.values);
    delivery::NoteList notes(c, delivery::NoteListKind::Toolbar);
    if (notes.open() && notes.notes().highlighted() >= 0)
        use(notes);
}
// The delivery-note list's button `caption` pressed on the test's note (number 1) after
// `mark` made the note what the button works on; the button's pass undoes the mark, so
// the note is the test's again once it ran.
std::function<void(platform::ui::WindowContext&)> odkPressedInNoteList(
    const QString& caption, std::function<void(platform::ui::WindowContext&)> mark)
{
    return [caption, mark](platform::ui::WindowContext& c) {
        mark(c);
        withNoteList(c, [&caption](delivery::NoteList& notes) {
            notes.choose(delivery::NoteChoice::All);  // transferred notes too
            platform::ui::ListController& list = notes.notes();
            for (int row = 0; row < list.rowCount(); ++row)  // the test's note, among those other rows made
                if (list.rowRecord(row).integer(u"STEVILKADOKUMENTA") == 1)
                    list.highlight(row);
            if (list.highlighted() < 0 || list.rowRecord(list.highlighted()).integer(u"STEVILKADOKUMENTA") != 1)
                return;
            for (const platform::ui::ListExtraButton& b : list.declaration().extraButtons)
                if (b.caption == caption && list.isEnabled(b))
                    b.action(list);
        });
    };
}
// The test's note as stored, changed by `change`, and the records `more` adds, written
// as another station writes them.
void odkStoreNote(platform::ui::WindowContext& c, const std::function<void(platform::data::Record&)>& change,
                  const std::function<void(platform::data::DataContext&)>& more = {})
{
    platform::data::DataContext station(c.data().environment());
    platform::data::FileAccess& dokument = *station.file(u"DOKUMENT");
    if (dokument.open() != platform::data::Status::Ok)
        return;
    dokument.record().clear();
    delivery::NoteId{QStringLiteral("V"), 1, QStringLiteral("I"), 31, 1}.setInto(dokument.record());
    if (dokument.fetch(u"DOK:ENOTASTEVILKAKLJUC") == platform::data::Status::Ok) {
        change(dokument.record());
        (void)dokument.update();
    }
    (void)dokument.close();
    if (more)
        more(station);
}
// The test's note held back from invoicing (DOK:STATUS "P").
void odkHeldNote(platform::ui::WindowContext& c)
{
    odkStoreNote(c, [](platform::data::Record& r) { r.setText(u"STATUS", QStringLiteral("P")); });
}
// The test's note transferred into invoice 99, which no longer exists: marked, with its
// link (RACDOB).
void odkNoteOfAGoneInvoice(platform::ui::WindowContext& c)
{
    odkStoreNote(
        c, [](platform::data::Record& r) { r.setInteger(u"PRENOSNARACUN", 1); },
        [](platform::data::DataContext& station) {
            platform::data::FileAccess& links = *station.file(u"RACDOB");
            if (links.open() != platform::data::Status::Ok)
                return;
            (void)links.prime();  // its record number
            platform::data::Record& r = links.record();
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"ENOTA", 1);
            r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            r.setInteger(u"VRSTAPROMETA", 31);
            r.setInteger(u"STEVILKADOKUMENTA", 1);
            r.setText(u"RACOZNAKADOKUMENTA", QStringLiteral("F"));
            r.setInteger(u"RACVRSTAPROMETA", 51);
            r.setInteger(u"RACSTEVILKADOKUMENTA", 99);
            (void)links.insert();
            (void)links.close();
        });
}
// The unlock password window answered with the test's note's password.
void odkConfirmUnlockPassword(platform::ui::WindowContext& c)
{
    if (invoices::VnosGeslaUpdateRacunaDialog* dialog = invoices::VnosGeslaUpdateRacunaDialog::openFor(c)) {
        dialog->entry()->setText(QStringLiteral("D1"));
        dialog->okButton()->click();
    }
}
// A window the delivery-note list's buttons call by name, handed the highlighted note and
// the list's context (its print, its transfer into invoices, its terminal import).
std::function<void(platform::ui::WindowContext&)> calledByNoteList(const QString& procedure)
{
    return [procedure](platform::ui::WindowContext& c) {
        withNoteList(c, [&c, &procedure](delivery::NoteList& notes) {
            const std::optional<delivery::LineFormCall> handed = notes.lineFormCall();
            const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure);
            if (!handed || !call)
                return;
            handed->copyInto(c.values);
            (*call)(c, Request::None, {});
        });
    };
}
// A service-invoice form called as the service-invoice list calls it for its highlighted
// invoice (the test's invoice number 1).
std::function<void(platform::ui::WindowContext&)> calledByServiceList(const QString& procedure, Request request)
{
    return [procedure, request](platform::ui::WindowContext& c) {
        invoices::HeaderFormCall{{QStringLiteral("V"), QStringLiteral("F"), 51, 1}, 1}.copyInto(c.values);
        if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
            (*call)(c, request, {});
    };
}
// A serial-number form called by its list for a line of one piece of the demo's first
// product on the test's delivery note.
std::function<void(platform::ui::WindowContext&)> calledBySerialList(const platform::ui::FormDeclaration& (*form)())
{
    return [form](platform::ui::WindowContext& c) {
        stock::SerialNumberLine line;
        line.vrstaProdaje = QStringLiteral("V");
        line.oznakaDokumenta = QStringLiteral("I");
        line.vrstaPrometa = 31;
        line.stevilkaDokumenta = 1;
        line.enota = 1;
        line.datum = platform::today();
        line.ean = QStringLiteral("3830001000011");
        line.kolicina = platform::Decimal(1);
        stock::callSerialNumberForm(form(), c, Request::Insert, line, {});
    };
}
// The receipt list's transfer buttons: the list's context, and the highlighted receipt's
// number where the button needs a receipt (the test's transfer receipt, kind 16).
std::function<void(platform::ui::WindowContext&)> calledByReceiptList(const QString& procedure, bool withReceipt)
{
    return [procedure, withReceipt](platform::ui::WindowContext& c) {
        documentsOf("N", withReceipt ? 16 : 11, "+").copyInto(c.values);
        if (withReceipt) {
            c.values.insert(shell::handover::StevilkaDokumenta, 1);
            goOn();  // " Podatki dokumenta prenosa med skladišči štev. 1 ... bodo preneseni v oblak."
        }
        if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
            (*call)(c, Request::None, {});
    };
}
// The frame's button of this caption pressed, as a user presses it.
void pressFrameButton(const QString& caption)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<shell::MainFrame*>(top))
            for (QAction* action : frame->findChildren<QAction*>())
                if (action->text() == caption && action->isEnabled()) {
                    action->trigger();
                    return;
                }
}

// --- the FTP transfer windows: each file's window, held before its transfer starts ----------

// The folder the loopback FTP server serves, and whether the transfer run the last call
// started has ended (its messages said, its window back or gone).
QString& ftpRootFtp()
{
    static QString root;
    return root;
}
std::function<bool()>& transferEndedFtp()
{
    static std::function<bool()> ended;
    return ended;
}
// The loopback FTP server the exchange's transfers go to, named in the settings, and the
// loyalty cards' file that the catalogue upload sends as it lies in LokalniDir.
std::unique_ptr<testsupport::LoopbackServer> fixtureFtp(shell::Globals& globals, const QString& folder)
{
    ftpRootFtp() = folder + QStringLiteral("/streznikftp");
    EXPECT_TRUE(QDir().mkpath(ftpRootFtp()));
    auto server = testsupport::LoopbackServer::ftp(ftpRootFtp(), globals.RACUNFTP.text().trimmed(),
                                                   globals.GESLOFTP.text().trimmed());
    EXPECT_NE(server->port(), 0) << server->why().toStdString();
    globals.STREZNIKFTP = QStringLiteral("127.0.0.1:%1").arg(server->port());
    QFile cards(QDir(globals.LOKALNIDIR.text().trimmed()).filePath(QStringLiteral("interkar.tps")));
    EXPECT_TRUE(cards.open(QIODevice::WriteOnly) && cards.write(QByteArray(4000, 'k')) == 4000);
    return server;
}
// A slow loopback server with the new version's installer, named in section "NewVersion"
// of the folder's configuration: its download runs, its window up, for as long as the
// row is checked.
// The program's paths are the folder's while the table runs, as the program's are its data
// folder's (the download reads its configuration through them).
struct CurrentPathsOfFolder {
    explicit CurrentPathsOfFolder(const QString& folder) : before(platform::currentPathMap())
    {
        platform::setCurrentPathMap(std::make_shared<const platform::PathMap>(folder));
    }
    ~CurrentPathsOfFolder() { platform::setCurrentPathMap(before); }
    CurrentPathsOfFolder(const CurrentPathsOfFolder&) = delete;
    CurrentPathsOfFolder& operator=(const CurrentPathsOfFolder&) = delete;
    std::shared_ptr<const platform::PathMap> before;
};
std::unique_ptr<testsupport::LoopbackServer> fixtureNewVersion(const QString& folder)
{
    const QString root = folder + QStringLiteral("/novaverzija");
    EXPECT_TRUE(QDir().mkpath(root));
    QFile installer(root + QStringLiteral("/nv.exe"));
    EXPECT_TRUE(installer.open(QIODevice::WriteOnly) && installer.write(QByteArray(1 << 20, 'n')) == 1 << 20);
    testsupport::FtpOptions slow;
    slow.bytesPerSecond = 1;
    auto server = testsupport::LoopbackServer::ftp(root, QStringLiteral("nv"), QStringLiteral("nv"), slow);
    EXPECT_NE(server->port(), 0) << server->why().toStdString();
    const QString section = QStringLiteral("NewVersion");
    EXPECT_TRUE(platform::sharedIniFile(platform::PathMap(folder).configFile())
                    ->setValues({{section, QStringLiteral("Url"), server->address() + QStringLiteral("/nv.exe")},
                                 {section, QStringLiteral("User"), QStringLiteral("nv")},
                                 {section, QStringLiteral("Password"), QStringLiteral("nv")}}));
    return server;
}
// The visible window (or workspace child's content) of this name.
QWidget* shownNamedFtp(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}
// In the exchange window `procedure`, the password of the day for `word` confirmed and
// " NADALJUJ" pressed, as the user does.
void continueWithPasswordFtp(const QString& procedure, const char* word)
{
    QWidget* window = nullptr;
    testsupport::waitFor([&] { return (window = shownNamedFtp(procedure)) != nullptr; }, 10000);
    auto* entry = window ? window->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP")) : nullptr;
    if (!entry)
        return;
    const platform::DayNumber today = platform::today();
    entry->setText(QString::fromLatin1(word) + QStringLiteral("%1%2")
                                                   .arg(platform::dayOf(today), 2, 10, QLatin1Char('0'))
                                                   .arg(platform::monthOf(today), 2, 10, QLatin1Char('0')));
    emit entry->editingFinished();
    if (auto* proceed = window->findChild<QPushButton*>(QStringLiteral("continue")); proceed && proceed->isEnabled())
        proceed->click();
}
// The catalogue upload as the user starts it: the frame's "IZDELKI KARTICE", then the
// password of the day and " NADALJUJ"; its run has ended when the window may run again.
void catalogUploadFtp(platform::ui::WindowContext&)
{
    pressFrameButton(QStringLiteral("IZDELKI KARTICE"));
    continueWithPasswordFtp(exchange::kPrenosPodatkovNaFTPInfo, "IZD");
    transferEndedFtp() = [] {
        QWidget* window = shownNamedFtp(exchange::kPrenosPodatkovNaFTPInfo);
        auto* proceed = window ? window->findChild<QPushButton*>(QStringLiteral("continue")) : nullptr;
        return !proceed || proceed->isEnabled();
    };
}
// The receipt list's cloud buttons as the user presses them, then the password of the
// day and " NADALJUJ": "    PRENOS V OBLAK" over the test's transfer receipt (its
// question answered; no pair on the server, so none is replaced), or " PREVZEM - OBLAK"
// with a pair on the server (that no receipt reads, so nothing is received). The run has
// ended when the button's call has.
std::function<void(platform::ui::WindowContext&)> cloudTransferFtp(bool send)
{
    return [send](platform::ui::WindowContext& c) {
        for (const char* file : {"WDOK.TPS", "WDOKRPOM.TPS"}) {
            QFile onServer(QDir(ftpRootFtp()).filePath(QString::fromLatin1(file)));
            if (send)
                (void)onServer.remove();
            else if (onServer.open(QIODevice::WriteOnly))
                (void)onServer.write(QByteArray(3000, 'w'));
        }
        documentsOf("N", send ? 16 : 11, "+").copyInto(c.values);
        if (send) {
            c.values.insert(shell::handover::StevilkaDokumenta, 1);
            goOn();  // " Podatki dokumenta prenosa med skladišči štev. 1 ... bodo preneseni v oblak."
        }
        auto ended = std::make_shared<bool>(false);
        transferEndedFtp() = [ended] { return *ended; };
        const platform::ui::WindowProcedure* call =
            shell::windowProcedure(send ? purchasing::receiptlist::kToCloud : purchasing::receiptlist::kFromCloud);
        if (!call)
            return;
        (*call)(c, Request::None, [ended](platform::ui::Response) { *ended = true; });
        continueWithPasswordFtp(send ? exchange::kPrenosPodatkovNabaveNaFTP : exchange::kPrenosPodatkovNabaveIzFTP,
                                "NAB");
    };
}
// Whether the step `procedure` holds at its start with its window up; the held steps of
// the files its run moves before it are let go on the way.
bool heldTransferWindowFtp(const QString& procedure)
{
    bool held = false;
    for (const QString& step : exchange::heldSteps()) {
        if (step == procedure)
            held = true;
        else
            exchange::releaseHeldSteps(step);
    }
    return held && shownNamedFtp(procedure);
}
// The held step of `window` let go: its file moves, its window closes, and its run goes
// to its end. False when the window or the run stayed.
bool letHeldTransferEndFtp(const QPointer<QWidget>& window, const QString& procedure)
{
    if (!exchange::heldSteps().contains(procedure))
        return true;
    exchange::releaseHeldSteps(procedure);
    const bool closed = testsupport::waitFor([&window] { return !window || !window->isVisible(); }, 10000);
    const bool ended = testsupport::waitFor([] { return !transferEndedFtp() || transferEndedFtp()(); }, 20000);
    transferEndedFtp() = nullptr;
    return closed && ended;
}

// Document number 2 of a kind (the reports' own, with a line) handed as the lists hand
// their highlighted document, and as the return list hands it to its print.
void handSecondDocument(platform::ui::WindowContext& c, const shell::DocumentContext& documents)
{
    handDocumentOfKind(c, documents);
    c.values.insert(QStringLiteral("DOK:STEVILKADOKUMENTA"), 2);
    c.values.insert(shell::handover::StevilkaDokumenta, 2);
    proforma::handDocument(c.values, {documents.vrstaProdaje, documents.enota, documents.oznakaDokumenta,
                                      documents.vrstaPrometa, 2});
    c.values.insert(shell::handover::VrstaProdaje, documents.vrstaProdaje);
    c.values.insert(shell::handover::OznakaDokumenta, documents.oznakaDokumenta);
    c.values.insert(shell::handover::Enota, documents.enota);
    c.values.insert(shell::handover::VrsPromZaPrenos, documents.vrstaPrometa);
    c.values.insert(shell::handover::STDOKUMZAPRENOS, 2);
}
// The print of the option window just opened for `context`, as its start button gives it.
void pressPrint(platform::ui::WindowContext& context)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* options = qobject_cast<platform::report::OptionWindow*>(top);
            options && options->isVisible() && &options->context() == &context) {
            options->start();
            return;
        }
}
// A turnover row of the demo's first product and customer, issued today, in the work file
// of `context`'s window, as the turnover windows' preparations leave it for their lists.
void addTurnoverRow(platform::ui::WindowContext& context)
{
    platform::data::FileAccess& rows = *context.data().file(reports::kTurnoverFile);
    if (!rows.isOpen())
        (void)rows.open();
    rows.record().clear();
    platform::data::Record& r = rows.record();
    r.setText(u"EAN", QStringLiteral("3830001000011"));
    r.setInteger(u"PARTNER", 1);
    r.setInteger(u"ENOTA", 1);
    r.setInteger(u"VRSTAPROMETA", 31);
    r.setInteger(u"STEVILKADOKUMENTA", 1);
    r.setDay(u"DATUMDOKUMENTA", platform::today());
    r.setText(u"NABAVAIZDAJA", QStringLiteral("I"));
    r.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
    r.setDecimal(u"KOLICINAIZDAJE", platform::Decimal(2));
    (void)rows.insert();
}
// The print of the stored invoice as the print options window hands it to its layout.
invoiceprint::InvoicePrintJob invoicePrintJob(const platform::ui::WindowContext& context)
{
    invoiceprint::InvoicePrintJob job;
    job.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, 2};
    job.options = invoiceprint::lastPrintOptions();
    job.settings = invoiceprint::PrintSettings::fromGlobals(QFileInfo(context.settings->fileName()).absolutePath());
    return job;
}
// A stock row of the demo's first product in the demo's warehouse, in the work file of
// `context`'s window, as the supplier's stock preparation leaves it for its list.
void addSupplierStockRow(platform::ui::WindowContext& context)
{
    platform::data::FileAccess& rows = *context.data().file(u"WZALOGA");
    if (!rows.isOpen())
        (void)rows.open();
    rows.record().clear();
    rows.record().setText(u"EAN", QStringLiteral("3830001000011"));
    rows.record().setInteger(u"ENOTA", 1);
    rows.record().setDecimal(u"ZALOGA", platform::Decimal(2));
    (void)rows.insert();
}
// The choices of a turnover window's press over the demo's warehouse and today.
reports::PartnerTurnoverOptions partnerTurnoverToday()
{
    reports::PartnerTurnoverOptions o;
    o.range.unit = 1;
    o.range.from = platform::today();
    o.range.to = platform::today();
    o.partner = 1;
    return o;
}

// The passes' progress windows and the lists shown after a pass, opened as the user opens
// them: the window that starts the pass from the frame's menu, and its button.

QString procedureOf(QWidget* window);
// The window of a procedure shown now: its content.
QWidget* windowShowing(const QString& procedure)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<shell::MainFrame*>(top)) {
            for (QMdiSubWindow* child : frame->mdiArea()->subWindowList())
                if (procedureOf(child) == procedure)
                    return child->widget() ? child->widget() : child;
        } else if (top->isVisible() && procedureOf(top) == procedure) {
            return top;
        }
    }
    return nullptr;
}
// Presses the shown button whose caption begins with `caption` in `window`.
bool pressButton(QWidget* window, QStringView caption)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && button->text().remove(u'&').trimmed().startsWith(caption)) {
            button->click();
            return true;
        }
    return false;
}
// The window `procedure` started as the frame's menu item starts it (or called by name, as
// the list that offers it calls it), its entries set by `fill`, and its button `caption`
// pressed.
// With `open`, the window is opened as its callers open it.
std::function<void(platform::ui::WindowContext&)> startedIn(const char* procedure, const char16_t* caption,
                                                             std::function<void(QWidget*)> fill = {},
                                                             std::function<void(platform::ui::WindowContext&)> open = {})
{
    return [procedure, caption, fill, open](platform::ui::WindowContext& c) {
        const QString name = QString::fromLatin1(procedure);
        const shell::ProcedureRegistry entries = shell::ProcedureRegistry::entryProcedures();
        if (open)
            open(c);
        else if (const shell::ProcedureFactory* make = entries.factory(name))
            (void)shell::startWindow(name, {}, *make);
        else if (const platform::ui::WindowProcedure* call = shell::windowProcedure(name))
            (*call)(c, Request::None, {});
        else if (const shell::ProcedureFactory* build = shell::installedProcedure(name))
            (void)shell::startWindow(name, {}, *build);
        QWidget* window = nullptr;
        if (!testsupport::waitFor([&] { return (window = windowShowing(name)) != nullptr; }, 5000))
            return;
        if (fill)
            fill(window);
        pressButton(window, caption);
    };
}
QLineEdit* entryNamed(QWidget* content, const QString& name);
QString captionOf(QWidget* entry);
// Text typed into an entry, which is then left.
void typeInto(QLineEdit* entry, const QString& text)
{
    entry->setFocus();
    entry->setText(text);
    entry->setModified(true);
    emit entry->editingFinished();
}
// An entry of the window, by its object name or its caption, typed in and left.
std::function<void(QWidget*)> typedInto(const char* entry, const char* text)
{
    return [entry, text](QWidget* window) {
        if (QLineEdit* e = entryNamed(window, QString::fromUtf8(entry)))
            typeInto(e, QString::fromUtf8(text));
    };
}
// A check box of the window, by its caption, cleared.
std::function<void(QWidget*)> cleared(const char* caption)
{
    return [caption](QWidget* window) {
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (box->text().trimmed() == QString::fromUtf8(caption))
                box->setChecked(false);
    };
}
void releaseHeldPasses();
// startedIn, and then in the window `next` that shows when its pass has ended, the button
// `caption` pressed.
std::function<void(platform::ui::WindowContext&)> startedThen(const char* procedure, const char16_t* caption,
                                                               const char* next, const char16_t* nextCaption)
{
    return [procedure, caption, next, nextCaption](platform::ui::WindowContext& c) {
        startedIn(procedure, caption)(c);
        QWidget* window = nullptr;
        if (testsupport::waitFor(
                [&] {
                    releaseHeldPasses();
                    return (window = windowShowing(QString::fromLatin1(next))) != nullptr;
                },
                10000))
            pressButton(window, nextCaption);
    };
}
// The call `call`, and then in its window `procedure`, its entries set by `fill`, the button
// `caption` pressed.
std::function<void(platform::ui::WindowContext&)> calledThen(std::function<void(platform::ui::WindowContext&)> call,
                                                              const char* procedure, const char16_t* caption,
                                                              std::function<void(QWidget*)> fill = {})
{
    return [call, procedure, caption, fill](platform::ui::WindowContext& c) {
        call(c);
        QWidget* window = nullptr;
        if (!testsupport::waitFor(
                [&] {
                    releaseHeldPasses();  // a pass the window runs before it shows
                    return (window = windowShowing(QString::fromLatin1(procedure))) != nullptr;
                },
                10000))
            return;
        if (fill)
            fill(window);
        pressButton(window, caption);
    };
}
void noteOfSecondProforma(platform::ui::WindowContext& c);
void orderOfSecondProforma(platform::ui::WindowContext& c);
void checkOfEmptyProforma(platform::ui::WindowContext& c);
// In the note window of a pro-forma, the kind of the note picked as the user picks it: the
// pro-forma's own kind, which the window proposes, is refused and the kinds' list opens, where
// the demo's delivery-note kind (31) is chosen.
void pickNoteKind(QWidget* window)
{
    pressButton(window, u"V redu");
    QWidget* picker = nullptr;
    if (!testsupport::waitFor([&] { return (picker = windowShowing(QStringLiteral("IzborVrstPrometaPrenos"))) != nullptr; },
                              5000))
        return;
    for (platform::ui::ListView* view : picker->findChildren<platform::ui::ListView*>()) {
        platform::ui::ListController& list = view->controller();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.rowRecord(row).integer(u"VRSTAPROMETA") == 31) {
                list.highlight(row);
                (void)list.select();
                return;
            }
    }
}
// The progress window of the pass `procedure` while that pass holds at its first look; a
// held pass of another procedure (one its window runs before) is released on the way.
platform::report::ProgressDialog* heldProgressWindow(const QString& procedure)
{
    for (QWidget* widget : QApplication::allWidgets())  // on its own, or within a window of a run
        if (auto* progress = qobject_cast<platform::report::ProgressDialog*>(widget); progress && progress->isVisible())
            if (platform::report::PassController* pass = progress->pass(); pass && pass->isHeld()) {
                if (pass->procedure() == procedure)
                    return progress;
                pass->resume();
            }
    return nullptr;
}
void releaseHeldPasses()
{
    (void)heldProgressWindow({});
}
// clang-format off
const std::vector<Row>& table()
{
    static const std::vector<Row> rows = {
        {"BrowseAPPINRA", List, KeptSized},
        {"BrowseARTIKLI", List, KeptSized},
        {"BrowseARTIKLISkupine", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             products::BrowseARTIKLISkupine(c, 1, [](std::optional<QString>) {});  // the demo's group
         })},
        {"BrowseARTIKLIStoritev", List, KeptSized},
        {"BrowseARTIKLIVsebina", List, KeptSized},
        {"BrowseARTIKLI_Izbira", List, KeptSized},
        {"BrowseAvansniRACUNIbrezHandy", List, KeptSized},
        {"BrowseDOBAVNICE", List, KeptSized},
        {"BrowseDOBAVNICEBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTNabave1", List, KeptSized},
        {"BrowseDOKUMENTNabaveBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTNarocilo", List, KeptSized},
        {"BrowseDOKUMENTNarociloBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTVracila", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext&) {
             // As its selection window starts it with the return kind and warehouse chosen.
             QVariantMap values;
             documentsOf("N", 13, "+").copyInto(values);
             (void)purchasing::startBrowseDOKUMENTVracila(values);
         })},
        {"BrowseDOKUMENTVracilaBrezHANDY", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext&) { pressFrameButton(QStringLiteral("VRAČILO")); })},
        {"BrowseDOKUMENTpredracun", List, KeptSized},
        {"BrowseDOKUMENTpredracunBrezHANDY", List, NotKept},
        {"BrowseEracPRIL", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::EInvoiceRun run;  // an e-invoice of the demo's first customer, without attachments
             run.customer = 1;
             run.enota = 1;
             run.identity = 1;
             invoices::BrowseEracPRIL(c, run, [](const invoices::EInvoiceRun&) {});
         })},
        {"BrowseFifo", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("IzborEnoteFIFO", u"V redu"))},
        {"BrowseKarticaArtikla", List, NotKept, {"LOC:DATUM"}},
        {"BrowseNabavePartnerja", List, KeptSized},
        {"BrowseNarocanje", List, KeptSized},
        {"BrowsePregledPoDobavitelju", List, KeptSized, {}, nullptr, nullptr,
         calledBy(startedIn("OknoPregledPoDobavitelju", u"Pregled", {}, [](platform::ui::WindowContext& c) { documentsOf("N", 11, "+").copyInto(c.values); platform::report::openOptionWindow(c, purchasing::oknoPregledPoDobaviteljuOptions(), {}); }))},
        {"BrowsePregledPoKupcu", List, KeptSized, {}, nullptr, nullptr,
         calledBy(startedIn("OknoPregledPoKupcu", u"Pregled", {}, [](platform::ui::WindowContext& c) { platform::report::openOptionWindow(c, reports::oknoPregledPoKupcuOptions(), {}); }))},
        {"BrowsePregledZalog", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("IzborEnotePreglZalog", u"V redu"))},
        {"BrowseRACUNI", List, KeptSized},
        {"BrowseRACUNIBrezHANDY", List, KeptSized},
        {"BrowseRACUNIKupec", List, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"BrowseRACUN_SAMOStoritev", List, KeptSized},
        {"BrowseRacuniPartnerja", List, KeptSized},
        {"BrowseSFBANBIC", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFBANBIC(c, Request::Select, {}); })},
        {"BrowseSFBANKE", List, NotKept},
        {"BrowseSFDDV", List, KeptSized},
        {"BrowseSFDRZAVE", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFDRZAVE(c, Request::Select, {}); })},
        {"BrowseSFEM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFEM(c, Request::Select, {}); })},
        {"BrowseSFENOTE", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFENOTE(c, Request::Select, {}); })},
        {"BrowseSFENPAR", List, KeptSized},
        {"BrowseSFGRUPE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::BrowseSFGRUPE(c, Request::Select, {}); })},
        {"BrowseSFNACPL", List, KeptSized},
        {"BrowseSFOPOMBE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFOPOMBE(c, Request::Select, {}); })},
        {"BrowseSFPARPOG", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext&) {
             // As the partner form starts it on its own, for the demo's first partner.
             shell::startWindow(QStringLiteral("BrowseSFPARPOG"), {{partners::kContractPartnerKey, 1}},
                                partners::startBrowseSFPARPOG);
         })},
        {"BrowseSFPARTN", List, KeptSized},
        {"BrowseSFPARTNVsebina", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext&) {
             // As the partner list starts it on its own.
             shell::startWindow(QStringLiteral("BrowseSFPARTNVsebina"), {}, partners::startBrowseSFPARTNVsebina);
         })},
        {"BrowseSFPODGRUPE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::BrowseSFPODGRUPE(c, Request::Select, {}); })},
        {"BrowseSFPOREKL", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFPOREKL(c, Request::Select, {}); })},
        {"BrowseSFPRODAJ", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFPRODAJ(c, Request::Select, {}); })},
        {"BrowseSFPTT", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFPTT(c, Request::Select, {}); })},
        {"BrowseSFSTRM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFSTRM(c, Request::Select, {}); })},
        {"BrowseSFTARIFE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFTARIFE(c, Request::Select, {}); })},
        {"BrowseSFVALUTE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVALUTE(c, Request::Select, {}); })},
        {"BrowseSFVRPROM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVRPROM(c, Request::Select, {}); })},
        {"BrowseSFVRPROMVELE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVRPROMVELE(c, Request::Select, {}); })},
        {"BrowseSNSTEV", List, KeptSized},
        {"BrowseSNSTEVDokument", List, KeptSized},
        {"BrowseSNSTEVenArtikel", List, KeptSized},
        {"BrowseTMPBLAGArtikli", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("OknoPrometArtikli", u"Priprava"))},
        {"BrowseTMPBLAGPartner", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("OknoPrometIzbraniPartner", u"Priprava na izpis"))},
        {"BrowseTMPBLAGVsiKomerc", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("OknoPrometPoKomercialistih", u"Priprava na izpis"))},
        {"BrowseTMPBLAGVsiPartner", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("OknoPrometVsiPartnerji", u"Priprava na izpis"))},
        {"BrowseTRR_Swift", List, NotKept},
        {"BrowseVmesna", List, KeptSized},
        {"BrowseZalogaPartner", List, KeptSized, {}, nullptr, nullptr, calledBy(startedIn("OknoZalogaIzbraniDobavitelj", u"Priprava na izpis"))},
        {"BuyBackPregled", List, KeptSized},
        {"EvidencaKopijFURSRacunov", List, KeptSized},
        {"GesloCenaArt", Dialog, Kept, {}, " V redu", nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::openGesloCenaArt(c, [](bool) {}); typePassword(c); })},
        {"GesloSifraArt", Dialog, Kept, {}, " V redu", nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::openGesloSifraArt(c, [](bool) {}); typePassword(c); })},
        {"IzbiraSFgrupeDobav", Dialog, Kept},
        {"IzborDatuma", Dialog, Kept, {"Od datuma dokumenta:", "Do datuma dokumenta:"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { shell::openIzborDatuma(c, [](const shell::Period&) {}); })},
        {"IzborDokumSkladiscaDobavnica", Dialog, Kept},
        {"IzborDokumSkladiscaNabave", Dialog, Kept},
        {"IzborDokumSkladiscaNarocila", Dialog, Kept},
        {"IzborDokumSkladiscaPredracun", Dialog, Kept},
        {"IzborDokumSkladiscaRacun", Dialog, Kept},
        {"IzborDokumSkladiscaRacunSAMOStoritve", Dialog, Kept},
        {"IzborDokumSkladiscaVraciloDob", Dialog, Kept},
        {"IzborEnoteFIFO", Dialog, Kept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"IzborEnotePreglZalog", Dialog, Kept},
        {"IzborKarticaArtikla", Dialog, Kept},
        {"IzborNacinPopust", Dialog, Kept, {}, "V redu", nullptr,
         calledBy([](platform::ui::WindowContext& c) { shell::openIzborNacinPopust(c, [](shell::DiscountCombination) {}); })},
        {"IzborPrenosDobavnicvRacune", Dialog, Kept, {"Prenos dobavnic do datuma:"}},
        {"IzborSFPARRA", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { invoices::IzborSFPARRA(c, Request::Select, {}); })},
        {"IzborVRPROMEFilter", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::IzborVRPROMEFilter(c, Request::Select, {}); })},
        {"IzborVrsPromSklCitalec", Dialog, KeptSized, {"date"}, nullptr,
         "\"V redu\" taking the focus without a kind sends it to the kind, which opens its picker", {},
         {{"discount", "opened IzborVRPROMEFilter"}}},
        {"IzborVrstPrometaPrenos", List, KeptSized},
        {"IzdelavaDobavniceIzPredracuna", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(calledThen(noteOfSecondProforma, "OknoIzdelavaDobavnice", u"V redu", pickNoteKind))},
        {"IzpisArtikliCenik", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisArtikliCenik()); })},
        {"IzpisArtikliPromet", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, reports::izpisArtikliPromet({})); })},
        {"IzpisArtikliPrometSumarno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, reports::izpisArtikliPrometSumarno({})); })},
        {"IzpisArtiklovIzbranih", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisArtiklovIzbranih({QStringLiteral("3830001000011")}, 1)); })},
        {"IzpisAvansRacunDvojno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { proforma::IzpisAvansRacunDvojno(c, proformaPrint(72)); })},
        {"IzpisAvansRacunEnojno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { proforma::IzpisAvansRacunEnojno(c, proformaPrint(72)); })},
        {"IzpisAvansnegaRacunaVPdf", Report, NotKept, {}, nullptr, nullptr,
         elsewhere("the advance-invoice list's PDF mail: it runs IzpisAvansRacunDvojno in PDF mode, whose preview (that row's window, kept under that name) is all it shows before the mail; it has no window of its own")},
        {"IzpisBBNabave", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisBBNabave({platform::today() - 30, platform::today()})); })},
        {"IzpisBBProdaje", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisBBProdaje({platform::today() - 30, platform::today()})); })},
        {"IzpisBrezZaloge", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, stock::izpisBrezZaloge(), {stock::pripravaBrezZaloge()}); })},
        {"IzpisDobavnicaKALO", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { delivery::IzpisDobavnicaKALO(c, notePrint()); })},
        {"IzpisDobavnicaVele", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // The note's preview print asks for the printer first.
             if (auto* messages = dynamic_cast<platform::ScriptedMessageService*>(&platform::MessageService::current()))
                 messages->answerPrinter(platform::PrinterChoice{});
             delivery::IzpisDobavnicaVele(c, notePrint());
         })},
        {"IzpisDobavnicaVeleNePredogled", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy([](platform::ui::WindowContext& c) { delivery::IzpisDobavnicaVeleNePredogled(c, notePrint()); })},
        {"IzpisFIFOAnaliticno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { addFifoLayer(c); runPrint(c, stock::izpisFIFOAnaliticno({1, QStringLiteral("FIFO"), 0, 0})); })},
        {"IzpisFIFOZbirno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { addFifoLayer(c); runPrint(c, stock::izpisFIFOZbirno({1, QStringLiteral("FIFO"), 0, 0})); })},
        {"IzpisIzjava", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { handInvoice(c); runOptions(c, reports::oknoIzjavaOptions()); })},
        {"IzpisKarticaArtikla", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // The card's print asks for the printer first.
             if (auto* messages = dynamic_cast<platform::ScriptedMessageService*>(&platform::MessageService::current()))
                 messages->answerPrinter(platform::PrinterChoice{});
             stock::IzpisKarticaArtikla(c, {1, QStringLiteral("3830001000011"), 0});
         })},
        {"IzpisKratkoroIzjave", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { handInvoice(c); runOptions(c, reports::oknoKratkoroIzjavaOptions()); })},
        {"IzpisLestviceKomercialistov", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { addTurnoverWorkRow(c); reports::runTurnoverRanking(c, reports::RankingOf::Representatives, {}); })},
        {"IzpisLestvicePartnerjev", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { addTurnoverWorkRow(c); reports::runTurnoverRanking(c, reports::RankingOf::Partners, {}); })},
        {"IzpisNabavaObdobje", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             purchasePeriod(c);
             runOptions(c, purchasing::oknoNabavaObdobjeOptions());
         })},
        {"IzpisNabavaPoDobaviteljuObdobje", Report, NotKept, {}, nullptr,
         "its preview keeps its place and size under its name cut to the 30 characters the preview's settings hold, \"IzpisNabavaPoDobaviteljuObdobj\"; its progress window keeps its place under the whole name",
         calledBy([](platform::ui::WindowContext& c) {
             purchasePeriod(c);
             runPrint(c, purchasing::izpisNabavaPoDobaviteljuObdobje(), {purchasing::procesPripravaPregledPoDobavitelju()});
         })},
        {"IzpisNabaveOdkupa", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, purchasing::izpisNabaveOdkupa(receiptPrint(purchasing::ReceiptPrintMode::Buyout))); })},
        {"IzpisNabaveVele", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, purchasing::izpisNabaveVele(receiptPrint(purchasing::ReceiptPrintMode::Note))); })},
        {"IzpisNalepkIzbranihIzdelkov", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisNalepkIzbranihIzdelkov({{QStringLiteral("3830001000011")}, false, {}, {}})); })},
        {"IzpisNalepkIzbranihIzdelkovManjse", Report, NotKept, {}, nullptr,
         "its preview keeps its place and size under its name cut to the 30 characters the preview's settings hold, \"IzpisNalepkIzbranihIzdelkovMan\"; its progress window keeps its place under the whole name",
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisNalepkIzbranihIzdelkov({{QStringLiteral("3830001000011")}, false, {}, {products::LabelSheetKind::Small}})); })},
        {"IzpisNalepkIzdelka", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisNalepkIzdelka({QStringLiteral("3830001000011"), 2, {}, {}})); })},
        {"IzpisNalepkIzdelkaManjse", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, products::izpisNalepkIzdelka({QStringLiteral("3830001000011"), 2, {}, {products::LabelSheetKind::Small}})); })},
        {"IzpisNalepkNabave", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, purchasing::izpisNalepkNabave(receiptPrint(purchasing::ReceiptPrintMode::Note))); })},
        {"IzpisNalepkNabaveManjse", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, purchasing::izpisNalepkNabave(receiptPrint(purchasing::ReceiptPrintMode::Note, products::LabelSheetKind::Small))); })},
        {"IzpisNarocanje", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { orders::IzpisNarocanje(c, {}); })},
        {"IzpisNarocilaVele", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { runPrint(c, orders::izpisNarocilaVele(orderPrint())); })},
        {"IzpisNaslovaKupcaA4", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::IzpisNaslovaKupcaA4(c, Request::None, {}); })},
        {"IzpisPartnerPromet", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::izpisPartnerPromet(partnerTurnoverToday()), {}, c.settings);
         })},
        {"IzpisPartnerPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::partnerIssueReport(reports::PartnerIssuePrint::Partner, partnerTurnoverToday()), {}, c.settings);
         })},
        {"IzpisPartnerSTRMPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::partnerIssueReport(reports::PartnerIssuePrint::ByCostCentre, partnerTurnoverToday()), {}, c.settings);
         })},
        {"IzpisPartnerSTRMsumarnoPrometIzdaja", Report, NotKept, {}, nullptr,
         "its preview keeps its place and size under its name cut to the 30 characters the preview's settings hold, \"IzpisPartnerSTRMsumarnoPrometI\"; its progress window keeps its place under the whole name",
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::partnerIssueReport(reports::PartnerIssuePrint::ByCostCentreSummary, partnerTurnoverToday()), {}, c.settings);
         })},
        {"IzpisPlacilRacunovPoDatumu", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::runPaidUnpaidReport(c, invoices::PaidUnpaidReport::ByDate, 1);  // the demo's first customer
         })},
        {"IzpisPlacilRacunovPoKupcu", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::runPaidUnpaidReport(c, invoices::PaidUnpaidReport::ByCustomer, 1);  // the demo's first customer
         })},
        {"IzpisPlacilRacunovZaKupca", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::runPaidUnpaidReport(c, invoices::PaidUnpaidReport::ForCustomer, 1);  // the demo's first customer
         })},
        {"IzpisPredracunDvojno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its option window prints the pro-forma handed to it.
             handSecondDocument(c, documentsOf("P", 71, "0"));
             proforma::IzpisPredracunDvojno(c, proforma::ProformaPrintOptions::from(c.values));
         })},
        {"IzpisPredracunEnojno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its option window prints the pro-forma handed to it.
             handSecondDocument(c, documentsOf("P", 71, "0"));
             proforma::IzpisPredracunEnojno(c, proforma::ProformaPrintOptions::from(c.values));
         })},
        {"IzpisPredracunaVPdf", Report, NotKept, {}, nullptr, nullptr,
         elsewhere("the pro-forma list's PDF mail: it runs IzpisPredracunDvojno in PDF mode, whose preview (that row's window, kept under that name) is all it shows before the mail; it has no window of its own")},
        {"IzpisPregledPoPartnerju", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // Over the rows its list's preparation leaves in the window's work files: today's
             // invoices of the demo's first customer, of the kind the invoice list shows.
             c.values.insert(shell::handover::OdDatuma, qint64{platform::today()});
             c.values.insert(shell::handover::DoDatuma, qint64{platform::today()});
             c.values.insert(shell::handover::OdSifreStranke, 1);
             c.values.insert(shell::handover::VrstaProdaje, QStringLiteral("V"));
             c.values.insert(shell::handover::OznakaDokumenta, QStringLiteral("F"));
             c.values.insert(shell::handover::VrstaPrometa, 51);
             platform::report::runReport(c, {reports::procesPripravaPregledPoKupcu()},
                                         platform::report::ofWindowRows(reports::izpisPregledPoPartnerju()), {},
                                         c.settings);
         })},
        {"IzpisProdajaObdobje", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // Today's sales.
             c.values.insert(shell::handover::OdDatuma, qint64{platform::today()});
             c.values.insert(shell::handover::DoDatuma, qint64{platform::today()});
             platform::report::openOptionWindow(c, reports::oknoProdajaObdobjeOptions(), {});
             pressPrint(c);
         })},
        {"IzpisRacunaOdDoVele2", Progress, NotKept, {}, "Prekliči", nullptr,
         calledBy([](platform::ui::WindowContext& c) { invoiceprint::IzpisRacunaOdDoVele2(c, invoicePrintJob(c), 2); })},
        {"IzpisRacunaVele1", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the print options window hands it the stored invoice.
             invoices::PrintCall{{QStringLiteral("V"), QStringLiteral("F"), 51, 2}, 1}.copyInto(c.values);
             (*shell::windowProcedure(u"IzpisRacunaVele1"))(c, Request::None, {});
         })},
        {"IzpisRacunaVele1ABC", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the print options window hands it the stored invoice.
             invoices::PrintCall{{QStringLiteral("V"), QStringLiteral("F"), 51, 2}, 1}.copyInto(c.values);
             (*shell::windowProcedure(u"IzpisRacunaVele1ABC"))(c, Request::None, {});
         })},
        {"IzpisRacunaVele2", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoiceprint::IzpisRacunaVele2(c, invoicePrintJob(c), false, {});
         })},
        {"IzpisRacunaVele2ABC", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the print options window hands it the stored invoice.
             invoices::PrintCall{{QStringLiteral("V"), QStringLiteral("F"), 51, 2}, 1}.copyInto(c.values);
             (*shell::windowProcedure(u"IzpisRacunaVele2ABC"))(c, Request::None, {});
         })},
        {"IzpisRacunaVele2NEpredogled", Report, KeptSized, {}, nullptr,
         "prints straight to the printer, showing only its progress window while its pass runs; a printer that fails offers this preview of the same pages",
         calledBy([](platform::ui::WindowContext& c) {
             // A printer that fails, and " Predogled" chosen in the offer that follows.
             invoiceprint::PrintOutputs failing = invoiceprint::PrintOutputs::standard();
             failing.print = [](const platform::report::PageModel&, const platform::report::PrintJob&, QString* error) {
                 *error = QStringLiteral("tiskalnik ni dosegljiv");
                 return false;
             };
             auto previous = std::make_shared<invoiceprint::PrintOutputs>(invoiceprint::setPrintOutputs(failing));
             goOn();
             invoiceprint::IzpisRacunaVele2NEpredogled(c, invoicePrintJob(c), [previous](const invoiceprint::PrintResult&) {
                 invoiceprint::setPrintOutputs(*previous);
             });
         })},
        {"IzpisSTRMPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::partnerIssueReport(reports::PartnerIssuePrint::CostCentre, partnerTurnoverToday()), {}, c.settings);
         })},
        {"IzpisSifrantArtikli", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             products::OknoIzpisArtikli(c, Request::None, {});
             pressPrint(c);
         })},
        {"IzpisSifrantGrup", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             products::OknoIzpisaGrup(c, Request::None, {});
             pressPrint(c);
         })},
        {"IzpisSifrantPartnerji", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             partners::OknoIzpisaPartnerji(c, Request::None, {});
             pressPrint(c);
         })},
        {"IzpisSifrantReferentov", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::IzpisSifrantReferentov(c); })},
        {"IzpisVracilaDobaviteljuVele", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // The return list's print window over its highlighted return, printed.
             handSecondDocument(c, documentsOf("N", 13, "+"));
             (*shell::windowProcedure(u"OknoIzpisVracila"))(c, Request::None, {});
             pressPrint(c);
         })},
        {"IzpisVsiKomercPromet", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::turnoverReport(reports::TurnoverPrint::RepresentativesReceiptsAndIssues, partnerTurnoverToday().range),
                                         platform::ui::Continuation{});
         })},
        {"IzpisVsiKomercPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::turnoverReport(reports::TurnoverPrint::RepresentativesIssues, partnerTurnoverToday().range),
                                         platform::ui::Continuation{});
         })},
        {"IzpisVsiPartnerjiPromet", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::turnoverReport(reports::TurnoverPrint::PartnersReceiptsAndIssues, partnerTurnoverToday().range),
                                         platform::ui::Continuation{});
         })},
        {"IzpisVsiPartnerjiPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the rows the window's preparation left.
             addTurnoverRow(c);
             platform::report::runReport(c, {}, reports::turnoverReport(reports::TurnoverPrint::PartnersIssues, partnerTurnoverToday().range),
                                         platform::ui::Continuation{});
         })},
        {"IzpisZaloge", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             c.values.insert(shell::handover::Enota, 1);  // the warehouse chosen before, the demo's
             platform::report::openOptionWindowOf<stock::OknoIzpisZalogeWindow>(c, {});
             pressPrint(c);
         })},
        {"IzpisZalogeArtikliNegativno", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             c.values.insert(shell::handover::Enota, 1);  // the warehouse chosen before, the demo's
             platform::report::openOptionWindowOf<products::OknoIzpisNegativnihZalogWindow>(c, {});
             pressPrint(c);
         })},
        {"IzpisZalogeDobavitelja", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the stock rows the supplier's preparation left.
             addSupplierStockRow(c);
             platform::report::runReport(c, {}, stock::izpisZalogeDobavitelja(stock::SupplierPrint{1, 1, QStringLiteral("Dobavitelj"), false}), {},
                                         c.settings);
         })},
        {"IzpisZalogeMerkotinjaDobavitelja", Report, NotKept, {}, nullptr,
         "its preview keeps its place and size under its name cut to the 30 characters the preview's settings hold, \"IzpisZalogeMerkotinjaDobavitel\"; its progress window keeps its place under the whole name",
         calledBy([](platform::ui::WindowContext& c) {
             // As its list's print runs it over the stock rows the supplier's preparation left.
             addSupplierStockRow(c);
             platform::report::runReport(c, {}, stock::izpisZalogeMerkotinjaDobavitelja(stock::SupplierPrint{1, 1, QStringLiteral("Dobavitelj"), true}), {},
                                         c.settings);
         })},
        {"IzpisZbirPoSkupinah", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             platform::report::openOptionWindow(c, stock::oknoZbirArtiklovPoSkupinahOptions(), {});
             pressPrint(c);
         })},
        {"IzvozPodatkovDobavniceExcel", Dialog, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the note line list's export calls it with the first line of its note marked.
             withNoteList(c, [&c](delivery::NoteList& notes) {
                 const delivery::NoteId note = delivery::NoteId::of(notes.notes().rowRecord(notes.notes().highlighted()));
                 delivery::MarkedNoteLines{{delivery::NoteLineId{note, 1}}}.copyInto(c.values);
                 (*shell::windowProcedure(delivery::noteexport::kProcedure))(c, Request::None, {});
             });
         })},
        {"KalkulacijaMP", Dialog, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::openKalkulacijaMP(c, {}, [](const products::RetailCalcResult&) {}); })},
        {"KalkulacijaMPpriNabavi", Dialog, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { purchasing::openKalkulacijaMPpriNabavi(c, {}, [](const purchasing::PurchaseCalcAnswer&) {}); })},
        {"KalkulacijaSplosna", Dialog, Kept},
        {"KalkulacijaVPpriNabavi", Dialog, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { purchasing::openKalkulacijaVPpriNabavi(c, {}, [](const purchasing::PurchaseCalcAnswer&) {}); })},
        {"KontrolaCen", Dialog, KeptSized},
        {"KontrolaKolicinPredracuna", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(checkOfEmptyProforma)},
        {"KontrolaPredracuna", Dialog, KeptSized, {}, nullptr, nullptr,
         calledBy(calledOver(u"KontrolaPredracuna", Request::None, documentsOf("P", 71, "0")))},
        {"MenjavaKupca", Dialog, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             withNoteList(c, [](delivery::NoteList& notes) { delivery::changeCustomerOfHighlightedNote(notes, [](bool) {}); });
         })},
        {"NastavZaPrenosMedSkladisci", Dialog, Kept, {"GLO:DATUMSTORITVE"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             goOn();  // "Želite nadaljevati ?"
             calledOver(u"NastavZaPrenosMedSkladisci", Request::None, documentsOf("N", 11, "+"))(c);
         })},
        {"NastavZaPrenosNabavevIzdajo", Dialog, NotKept, {"GLO:DATUMSTORITVE"}, nullptr, nullptr,
         calledBy(calledOver(u"NastavZaPrenosNabavevIzdajo", Request::None, documentsOf("N", 11, "+")))},
        {"NastavZaPrenosvPrevzem", Dialog, Kept, {"Datum in štev. novega prevzema:", "Datum in oznaka (štev.)  prejete dobavnice:"}, nullptr, nullptr,
         calledBy(calledOver(u"NastavZaPrenosvPrevzem", Request::None, documentsOf("L", 41, "0")))},
        {"NastavZaPrenosvRacune", Dialog, Kept, {"Datum računa:", "Rok plačila računa:", "Datum storitve:"}, nullptr, nullptr,
         calledBy(calledByNoteList(delivery::transfer::kSettingsWindow))},
        {"NastavZaStornoDobavnice", Dialog, Kept, {"GLO:DATUMSTORITVE"}, "IZDELAJ", nullptr,
         calledBy(testsupport::openCancelNoteOfTheDemosFirstNote)},
        {"NastavitveFTP", Dialog, Kept, {}, nullptr,
         "opens on its access code, whose place is kept under GesloFTP (its settings' place once the code is right); a "
         "wrong access code in \" Geslo:\" returns the focus to it", {},
         {{"Geslo:", "kept the focus"}}, "GesloFTP"},
        {"NastavitvePrograma", Dialog, NotKept},
        {"NastavitveRacuna", Dialog, Kept},
        {"Ne_Dob_Na_Racun", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(odkPressedInNoteList(delivery::holds::kHoldButton, odkHeldNote))},
        {"Ne_izpisRacuna", Progress, KeptSized, {}, "Cancel", nullptr, calledBy(neiClearPrintedMarkInInvoiceList)},
        {"OdklepanjeDobavnice", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             odkPressedInNoteList(delivery::holds::kUnlockButton, odkNoteOfAGoneInvoice)(c);
             odkConfirmUnlockPassword(c);
         })},
        {"OknoFaktureIzbraniPartner", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoGrupeArtikli", Options, KeptSized},
        {"OknoIzdelavaAvansiRacuna", Options, KeptSized, {"danes", "datum"}, nullptr, nullptr,
         calledBy(calledOver(u"OknoIzdelavaAvansiRacuna", Request::None, documentsOf("P", 71, "0")))},
        {"OknoIzdelavaDobavnice", Options, KeptSized, {}, nullptr, nullptr,
         calledBy(calledOver(u"OknoIzdelavaDobavnice", Request::None, documentsOf("P", 71, "0")))},
        {"OknoIzjava", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             platform::report::openOptionWindow(c, reports::oknoIzjavaOptions(), {});
         })},
        {"OknoIzpisArtikli", Options, KeptSized},
        {"OknoIzpisAvansnegaRacuna", Options, KeptSized},
        {"OknoIzpisCenik", Options, KeptSized},
        {"OknoIzpisDobavnice", Options, Kept, {}, nullptr, nullptr, calledBy(calledByNoteList(QStringLiteral("OknoIzpisDobavnice")))},
        {"OknoIzpisNabave", Options, KeptSized},
        {"OknoIzpisNalepk", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the product list calls it for its highlighted product (the demo's first).
             products::OknoIzpisNalepk(c, products::LabelCall{QStringLiteral("3830001000011"), {}, 1}, {});
         })},
        {"OknoIzpisNalepkIzbranih", Options, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             products::OknoIzpisNalepkIzbranih(c, products::LabelSheetKind::Normal,
                                               [](const std::optional<products::LabelWindowValues>&) {});
         })},
        {"OknoIzpisNarocila", Options, KeptSized},
        {"OknoIzpisNegativnihZalog", Options, KeptSized},
        {"OknoIzpisPlacilRacunov", Options, KeptSized},
        {"OknoIzpisPredracuna", Options, KeptSized},
        {"OknoIzpisRacunov", Options, Kept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the invoice list prints its highlighted invoice (not confirmed: no copy window first).
             static const auto life = std::make_shared<int>();
             invoices::printInvoice(c, {QStringLiteral("V"), QStringLiteral("F"), 51, 1}, life, {});
         })},
        {"OknoIzpisVracila", Options, KeptSized},
        {"OknoIzpisZaloge", Options, KeptSized},
        {"OknoIzpisZalogeVrednosti", Options, KeptSized},
        {"OknoIzpisaGrup", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::OknoIzpisaGrup(c, Request::None, {}); })},
        {"OknoIzpisaPartnerji", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::OknoIzpisaPartnerji(c, Request::None, {}); })},
        {"OknoIzpisaReferentov", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::OknoIzpisaReferentov(c, Request::None, {}); })},
        {"OknoKopijaRacuna", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::OknoKopijaRacuna(c, 1, [](const invoices::CopyAnswer&) {});  // the stored invoice
         })},
        {"OknoKratkoroIzjava", Options, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             platform::report::openOptionWindow(c, reports::oknoKratkoroIzjavaOptions(), {});
         })},
        {"OknoMenuIzpNabava", Options, KeptSized},
        {"OknoMenuIzpRacuni", Options, KeptSized},
        {"OknoNabavaObdobje", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             documentsOf("N", 11, "+").copyInto(c.values);  // as the purchase report menu opens it
             platform::report::openOptionWindow(c, purchasing::oknoNabavaObdobjeOptions(), {});
         })},
        {"OknoNarociloIzPredracuna", Options, KeptSized, {"datumdobave"}, nullptr, nullptr,
         calledBy(calledOver(u"OknoNarociloIzPredracuna", Request::None, documentsOf("P", 71, "0")))},
        {"OknoPregledPoDobavitelju", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             documentsOf("N", 11, "+").copyInto(c.values);  // as the purchase report menu opens it
             platform::report::openOptionWindow(c, purchasing::oknoPregledPoDobaviteljuOptions(), {});
         })},
        {"OknoPregledPoKupcu", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             platform::report::openOptionWindow(c, reports::oknoPregledPoKupcuOptions(), {});
         })},
        {"OknoPrenosBorvekDkDvv", Options, KeptSized},
        {"OknoPrenosNarocil", Options, KeptSized, {"GLO:DATUMRACUNA"}},
        {"OknoProdajaObdobje", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             platform::report::openOptionWindow(c, reports::oknoProdajaObdobjeOptions(), {});
         })},
        {"OknoPrometArtikli", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometIzbraniPartner", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometIzbraniSTRM", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometPoKomercialistih", Options, NotKept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometVsiPartnerji", Options, NotKept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoRekonstrukcijaZalogIzdelka", Options, KeptSized},
        {"OknoZaSkladisce", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             products::OknoZaSkladisce(c, {});
         })},
        {"OknoZalogaIzbraniDobavitelj", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr,
         "the supplier and the start button taking the focus without a warehouse send it back to the warehouse"},
        {"OknoZbirArtiklovPoSkupinah", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"Parametri_eRacuna", Dialog, Kept, {"Rok plačila :"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::EInvoiceRun run;  // an invoice of the demo's first customer
             run.customer = 1;
             run.enota = 1;
             invoices::Parametri_eRacuna(c, run, [](const invoices::EInvoiceRun&) {});
         })},
        {"PomocSifraPartnerja", Dialog, Kept, {}, "ZAPRI", nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::PomocSifraPartnerja(c); })},
        {"PregledKodNamenov", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::PregledKodNamenov(c, Request::Select, {}); })},
        {"PregledPlacilRacunov", List, KeptSized},
        {"PrenosArtiklovNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(catalogUploadFtp)},
        {"PrenosGrupNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(catalogUploadFtp)},
        {"PrenosKarticNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(catalogUploadFtp)},
        {"PrenosNV", Dialog, Kept},
        {"PrenosNabWDOKRPOMDOLizlFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(cloudTransferFtp(false))},
        {"PrenosNabaveNaKljuc", Dialog, NotKept, {}, nullptr, nullptr,
         elsewhere("the receipt list's \"   PRENOS NA KLJUČ\" shows no window of its own: only its question and notices, through the message service, around the copy into the USB key's folder")},
        {"PrenosNabaveVOblak", Dialog, NotKept, {}, nullptr, nullptr,
         elsewhere("the receipt list's \"    PRENOS V OBLAK\" shows no window of its own: its question goes through the message service, then it opens PrenosPodatkovNabaveNaFTP, whose row is opened through it")},
        {"PrenosNabaveWDOKDOLizlFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(cloudTransferFtp(false))},
        {"PrenosNabaveWDOKNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(cloudTransferFtp(true))},
        {"PrenosNabaveWDOKPROMNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(cloudTransferFtp(true))},
        {"PrenosNarocila", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoPrenosNarocil", u"Prenesi", [](QWidget* w) {
             typedInto("GLO:EnotaVnos", "1")(w);
             typedInto("GLO:VrstaPrometa", "41")(w);
         }))},
        {"PrenosPodGrupNaFTP", Progress, KeptSized, {}, nullptr, nullptr, calledBy(catalogUploadFtp)},
        {"PrenosPodatkovNaFTPInfo", Dialog, Kept, {}, nullptr,
         "a wrong password of the day returns the focus to its entry",
         calledBy([](platform::ui::WindowContext&) { pressFrameButton(QStringLiteral("IZDELKI KARTICE")); }),
         {{"LOC:GESLOFTP", "kept the focus"}}},
        {"PrenosPodatkovNabaveIzFTP", Dialog, Kept, {}, nullptr,
         "a wrong password of the day returns the focus to its entry",
         calledBy(calledByReceiptList(purchasing::receiptlist::kFromCloud, false)), {{"LOC:GESLOFTP", "kept the focus"}}},
        {"PrenosPodatkovNabaveNaFTP", Dialog, Kept, {}, nullptr,
         "a wrong password of the day returns the focus to its entry",
         calledBy(calledByReceiptList(purchasing::receiptlist::kToCloud, true)), {{"LOC:GESLOFTP", "kept the focus"}}},
        {"PrenosPredracNarocilo", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(calledThen(orderOfSecondProforma, "OknoNarociloIzPredracuna", u"V redu", typedInto("dobavitelj", "KOVINAR d.o.o.")))},
        {"PrenosZalogGorFTP", Progress, NotKept, {}, nullptr, nullptr, calledBy(catalogUploadFtp)},
        {"PrevzemPrenosaIzOblaka", Dialog, NotKept, {}, nullptr, nullptr, elsewhere("the receipt list's \" PREVZEM - OBLAK\" shows no window of its own: it opens PrenosPodatkovNabaveIzFTP, whose row is opened through it, and reads what that fetched")},
        {"PrevzemPrenosaSKljuca", Dialog, NotKept, {}, nullptr, nullptr, elsewhere("the receipt list's \" PREVZEM - KLJUČ\" shows no window of its own: only its question and notices, through the message service, around the receipt made from the USB key's files")},
        {"PripravaBrezZaloge", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoIzpisZalogeVrednosti", u"Izpis"))},
        {"PripravaLestviceKomercialistov", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedThen("OknoPrometPoKomercialistih", u"Priprava na izpis", "BrowseTMPBLAGVsiKomerc", u"Lestvica"))},
        {"PripravaLestvicePartnerjev", Progress, KeptSized, {}, "Cancel", nullptr, calledBy(startedThen("OknoPrometVsiPartnerji", u"Priprava na izpis", "BrowseTMPBLAGVsiPartner", u"Lestvica"))},
        {"PripravaZaIzpisNegZalog", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoIzpisNegativnihZalog", u"IZPIS", typedInto("Za skladišče:", "1")))},
        {"ProcesArtikliPriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrometArtikli", u"Priprava"))},
        {"ProcesDobaviteljMerkotnijaPriprava", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             shell::globals().PodgrupaDobavitelj = 1;  // the firm's products numbered by supplier
             startedIn("OknoZalogaIzbraniDobavitelj", u"Priprava na izpis")(c);
             shell::globals().PodgrupaDobavitelj = 0;
         })},
        {"ProcesDobaviteljPriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoZalogaIzbraniDobavitelj", u"Priprava na izpis"))},
        {"ProcesFIFO", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("IzborEnoteFIFO", u"V redu"))},
        {"ProcesIzjava", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoIzjava", u"Tiskaj", {}, [](platform::ui::WindowContext& c) { platform::report::openOptionWindow(c, reports::oknoIzjavaOptions(), {}); }))},
        {"ProcesNabavaObdobje", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoNabavaObdobje", u"IZPIS", {}, [](platform::ui::WindowContext& c) { documentsOf("N", 11, "+").copyInto(c.values); platform::report::openOptionWindow(c, purchasing::oknoNabavaObdobjeOptions(), {}); }))},
        {"ProcesPartnerPriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrometIzbraniPartner", u"Priprava na izpis"))},
        {"ProcesPrenosDdvBorvek", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrenosBorvekDkDvv", u"Prenos v DDV"))},
        {"ProcesPrenosDkBorvek", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrenosBorvekDkDvv", u"Prenos v DK"))},
        {"ProcesPrenosvPrevzem", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(calledThen(calledOver(u"NastavZaPrenosvPrevzem", Request::None, documentsOf("L", 41, "0")), "NastavZaPrenosvPrevzem", u"Prenesi",
                             [](QWidget* w) {
                                 // A new receipt: who made it (the demo's first seller), and the received note's date and number.
                                 typedInto("Dokument izdelal(a):", "Ana Kovač")(w);
                                 for (QLineEdit* e : w->findChildren<QLineEdit*>())
                                     if (platform::ui::DateField::of(e) && captionOf(e) == u"Datum in oznaka (štev.)  prejete dobavnice:")
                                         typeInto(e, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                                     else if (e->toolTip() == u"Številka (oznaka) prejete dobavnice")
                                         typeInto(e, QStringLiteral("D-1"));
                             }))},
        {"ProcesPrenosvRacune", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(calledThen(calledByNoteList(delivery::transfer::kSettingsWindow), "NastavZaPrenosvRacune", u"Prenesi"))},
        {"ProcesPriodajaObdobje", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoProdajaObdobje", u"Tiskaj", {}, [](platform::ui::WindowContext& c) { platform::report::openOptionWindow(c, reports::oknoProdajaObdobjeOptions(), {}); }))},
        {"ProcesPripravaPregledPoDobavitelju", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoPregledPoDobavitelju", u"Pregled", {}, [](platform::ui::WindowContext& c) { documentsOf("N", 11, "+").copyInto(c.values); platform::report::openOptionWindow(c, purchasing::oknoPregledPoDobaviteljuOptions(), {}); }))},
        {"ProcesPripravaPregledPoKupcu", Progress, KeptSized, {}, "Prekliči", nullptr,
         calledBy(startedIn("OknoPregledPoKupcu", u"Pregled", {}, [](platform::ui::WindowContext& c) { platform::report::openOptionWindow(c, reports::oknoPregledPoKupcuOptions(), {}); }))},
        {"ProcesPrometTest", Progress, KeptSized, {}, "Cancel", nullptr, calledBy(startedIn("OknoRekonstrukcijaZalogIzdelka", u"POTRDI", typedInto("GLO:ARTIKEL", "3830001000066")))},
        {"ProcesVsiKomercialistiFakturePriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrometPoKomercialistih", u"Priprava na izpis"))},
        {"ProcesVsiKomercialistiPriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrometPoKomercialistih", u"Priprava na izpis", cleared("Fakturiran promet")))},
        {"ProcesVsiPartnerjiPriprava", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoPrometVsiPartnerji", u"Priprava na izpis"))},
        {"ProcesZbirArtiklovPoSkupinah", Progress, KeptSized, {}, "Prekliči", nullptr, calledBy(startedIn("OknoZbirArtiklovPoSkupinah", u"Tiskaj"))},
        {"RegistracijaRacunaFURS", Dialog, Kept, {"Datum plačila:"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::FiscalCall call;
             call.enota = 1;
             invoices::openRegistracijaRacunaFURS(c, call, [] {});
         })},
        {"RekonstrukcijaZalogIzPrometa", Progress, KeptSized, {}, "Cancel", nullptr, calledBy(startedIn("OknoRekonstrukcijaZalogIzdelka", u"POTRDI"))},
        {"SelectARTIKLI", List, KeptSized},
        {"UpdateAPPINRA", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateAPPINRA(c, Request::Insert, {}); })},
        {"UpdateARTIKLI", Form, NotKept},
        {"UpdateARTIKLISkupine", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As a group's product list calls it (view only) for its highlighted product.
             platform::data::FileAccess& artikli = *c.data().file(u"ARTIKLI");
             if (!artikli.isOpen())
                 (void)artikli.open();
             artikli.record().clear();
             artikli.record().setText(u"EAN", QStringLiteral("3830001000011"));
             (void)artikli.fetch(u"ARTIKLI:SIFRAKLJUC", platform::data::Report::Quiet);
             (*shell::windowProcedure(u"UpdateARTIKLISkupine"))(c, Request::View, {});
         })},
        {"UpdateBB", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateBB(c, Request::Insert, {}); })},
        {"UpdateDOKPROMEDobavnica", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledForLines(u"UpdateDOKPROMEDobavnica", Request::Insert, documentsOf("I", 31, "-")))},
        {"UpdateDOKPROMENabave1", Form, KeptSized, {}, nullptr,
         "Enter in the empty product code of a new line reaches the quantity, which beeps and sends the focus back to the code",
         calledBy([](platform::ui::WindowContext& c) {
             // What the receipt list hands over for its receipt.
             documentsOf("N", 11, "+").copyInto(c.values);
             purchasing::ReceiptLineCall{{QStringLiteral("V"), 1, QStringLiteral("N"), 11, 1}, QStringLiteral("+"), 0}
                 .copyInto(c.values);
             (*shell::windowProcedure(u"UpdateDOKPROMENabave1"))(c, Request::Insert, {});
         }),
         {{"DOKPROME:EAN", "kept the focus"}}},
        {"UpdateDOKPROMENarocPostavka", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // What the order list hands over for its order.
             orders::OrderCall call;
             call.order = {QStringLiteral("V"), 1, QStringLiteral("L"), 41, 1};
             call.context = documentsOf("L", 41, "0");
             call.datum = platform::today();
             call.copyInto(c.values);
             (*shell::windowProcedure(u"UpdateDOKPROMENarocPostavka"))(c, Request::Insert, {});
         })},
        {"UpdateDOKPROMEVracilo", Form, KeptSized, {}, nullptr,
         "Enter in the empty product code of a new line reaches the quantity, which beeps and sends the focus back to the code",
         calledBy([](platform::ui::WindowContext& c) {
             // What the receipt list hands over for its receipt.
             documentsOf("N", 13, "+").copyInto(c.values);
             purchasing::ReceiptLineCall{{QStringLiteral("V"), 1, QStringLiteral("N"), 13, 1}, QStringLiteral("+"), 0}
                 .copyInto(c.values);
             (*shell::windowProcedure(u"UpdateDOKPROMEVracilo"))(c, Request::Insert, {});
         }),
         {{"DOKPROME:EAN", "kept the focus"}}},
        {"UpdateDOKPROMEavansni", Form, KeptSized, {}, nullptr,
         "Enter in the empty product code of a new line reaches the quantity, which beeps and sends the focus back to the code",
         calledBy([](platform::ui::WindowContext& c) {
             // What the pro-forma list hands over for its document.
             documentsOf("P", 72, "0").copyInto(c.values);
             proforma::handDocument(c.values, {QStringLiteral("V"), 1, QStringLiteral("P"), 72, 1});
             (*shell::windowProcedure(u"UpdateDOKPROMEavansni"))(c, Request::Insert, {});
         }),
         {{"DOKPROME:EAN", "kept the focus"}}},
        {"UpdateDOKPROMEpredracun", Form, KeptSized, {}, nullptr,
         "Enter in the empty product code of a new line reaches the quantity, which beeps and sends the focus back to the code",
         calledBy([](platform::ui::WindowContext& c) {
             // What the pro-forma list hands over for its document.
             documentsOf("P", 71, "0").copyInto(c.values);
             proforma::handDocument(c.values, {QStringLiteral("V"), 1, QStringLiteral("P"), 71, 1});
             (*shell::windowProcedure(u"UpdateDOKPROMEpredracun"))(c, Request::Insert, {});
         }),
         {{"DOKPROME:EAN", "kept the focus"}}},
        {"UpdateDOKUMENTDobavnica", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledInDocuments(u"UpdateDOKUMENTDobavnica", Request::Insert, documentsOf("I", 31, "-")))},
        {"UpdateDOKUMENTNabave1", Form, KeptSized, {}, nullptr,
         "Enter in the empty delivery-note mark reaches the delivery-note date, which beeps and sends the focus back to the mark",
         calledBy(calledInDocuments(u"UpdateDOKUMENTNabave1", Request::Insert, documentsOf("N", 11, "+"))),
         {{"DOK:STEVILKADOBAVNICE", "kept the focus"}}},
        {"UpdateDOKUMENTNarocilo", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledInDocuments(u"UpdateDOKUMENTNarocilo", Request::Insert, documentsOf("L", 41, "0")))},
        {"UpdateDOKUMENTVracila", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledInDocuments(u"UpdateDOKUMENTVracila", Request::Insert, documentsOf("N", 13, "+")))},
        {"UpdateDOKUMENTpredracun", Form, KeptSized, {"DOK:DATUMVALUTEPREJETEGARACUNA"}, nullptr, nullptr,
         calledBy(calledInDocuments(u"UpdateDOKUMENTpredracun", Request::Insert, documentsOf("P", 71, "0")))},
        {"UpdateDOKavansniRacun", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledInDocuments(u"UpdateDOKavansniRacun", Request::Insert, documentsOf("P", 72, "0")))},
        {"UpdateERACNAM", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateERACNAM(c, Request::Insert, {}); })},
        {"UpdateERACPRIL", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the attachment list of the e-invoice BrowseEracPRIL's row opens adds one.
             invoices::EInvoiceRun run;
             run.customer = 1;
             run.enota = 1;
             run.identity = 1;
             auto list = std::make_shared<invoices::EInvoiceAttachments>(run, std::vector<std::uint32_t>{});
             list->callForm(c, Request::Insert, [list](platform::ui::Response) {});
         })},
        {"UpdateETRR", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateETRR(c, Request::Insert, {}); })},
        {"UpdateNAROC", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the proposal list changes its highlighted row (the test's), read into the buffer.
             platform::data::FileAccess& proposals = *c.data().file(u"NAROC");
             if (!proposals.isOpen())
                 (void)proposals.open();
             proposals.record().clear();
             proposals.record().setText(u"EAN", QStringLiteral("3830001000011"));
             proposals.record().setInteger(u"ENOTA", 1);
             if (proposals.fetch(u"NAROC:PO_SIFRI", platform::data::Report::Quiet) == platform::data::Status::Ok)
                 orders::UpdateNAROC(c, Request::Change, {});
         })},
        {"UpdatePLRACFIN", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the payments list calls it for a new payment of its highlighted invoice.
             invoices::PaymentFormCall call;
             call.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, 1};
             call.enota = 1;
             call.due = platform::today();
             call.way = QStringLiteral("B");
             call.copyInto(c.values);
             (*shell::windowProcedure(invoices::kPaymentForm))(c, Request::Insert, {});
         })},
        {"UpdateRACPROME_SAMOStoritev", Form, KeptSized, {}, nullptr, nullptr,
         calledBy(calledByServiceList(invoices::kServiceLineForm, Request::Insert))},
        {"UpdateRACUNI", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             // As the invoice list calls it to view its highlighted invoice.
             invoices::HeaderFormCall{{QStringLiteral("V"), QStringLiteral("F"), 51, 1}, 1}.copyInto(c.values);
             (*shell::windowProcedure(invoices::kHeaderForm))(c, Request::View, {});
         })},
        {"UpdateRACUNI_SAMOStoritev", Form, KeptSized, {"RACUNI:DATUMDOKUMENTA", "RACUNI:DATUMSTORITVE", "RACUNI:DATUMVALUTE"}, nullptr, nullptr,
         calledBy(calledByServiceList(invoices::kServiceHeaderForm, Request::Change))},
        {"UpdateSFBANBIC", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFBANBIC(c, Request::Insert, {}); })},
        {"UpdateSFBANKE", Form, KeptSized, {"SFBANKE:DATUMPOGODBE"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFBANKE(c, Request::Insert, {}); })},
        {"UpdateSFDDV", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFDDV(c, Request::Insert, {}); })},
        {"UpdateSFDRZAVE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFDRZAVE(c, Request::Insert, {}); })},
        {"UpdateSFEM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFEM(c, Request::Insert, {}); })},
        {"UpdateSFENOTE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFENOTE(c, Request::Insert, {}); })},
        {"UpdateSFENPAR", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFENPAR(c, Request::Insert, {}); })},
        {"UpdateSFGRUPE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateSFGRUPE(c, Request::Insert, {}); })},
        {"UpdateSFNACPL", Form, KeptSized},
        {"UpdateSFOPOMBE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFOPOMBE(c, Request::Insert, {}); })},
        {"UpdateSFPAROS", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPAROS(c, Request::Insert, {}); })},
        {"UpdateSFPARPOG", Form, KeptSized,
         {"SFPARPOG:DATUMPOGBLAGO", "SFPARPOG:DATUMPREKINBLAGO", "SFPARPOG:DATUMPOGSTORITEV", "SFPARPOG:DATUMPREKINSTORITEV"},
         nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARPOG(c, Request::Insert, {}); })},
        {"UpdateSFPARRA", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARRA(c, Request::Insert, {}); })},
        {"UpdateSFPARTN", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARTN(c, Request::Insert, {}); })},
        {"UpdateSFPODGRU", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateSFPODGRU(c, Request::Insert, {}); })},
        {"UpdateSFPOREKL", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFPOREKL(c, Request::Insert, {}); })},
        {"UpdateSFPRODAJ", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFPRODAJ(c, Request::Insert, {}); })},
        {"UpdateSFPTT", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPTT(c, Request::Insert, {}); })},
        {"UpdateSFSTRM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFSTRM(c, Request::Insert, {}); })},
        {"UpdateSFTARIFE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFTARIFE(c, Request::Insert, {}); })},
        {"UpdateSFVALUTE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFVALUTE(c, Request::Insert, {}); })},
        {"UpdateSNSTEV", Form, KeptSized, {}, nullptr, nullptr, calledBy(calledBySerialList(&stock::updateSNSTEVForm))},
        {"UpdateSNSTEVSvoja", Form, KeptSized, {}, nullptr, nullptr, calledBy(calledBySerialList(&stock::updateSNSTEVSvojaForm))},
        {"UpdateVmesna", Form, KeptSized},
        {"UpdatesfVRPROM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdatesfVRPROM(c, Request::Insert, {}); })},
        {"UpravljanjeDatotek", Dialog, NotKept},
        {"UvozPodatkovTerminalaIzdaja", Dialog, Kept, {}, nullptr, nullptr, calledBy(calledByNoteList(delivery::terminal::kProcedure))},
        {"UvozPodatkovTerminalaNarocilo", Dialog, Kept, {}, nullptr, nullptr,
         calledBy(calledOver(u"UvozPodatkovTerminalaNarocilo", Request::None, documentsOf("L", 41, "0")))},
        {"VerzijaPrograma", Dialog, NotKept},
        {"VnosGeslaOdkleniDobavnico", Dialog, Kept, {}, "Potrdi", nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::openDocumentPassword(c, invoices::DocumentPassword::noteUnlock(), 1, [](bool) {});
             typeDocumentPassword(c, u"D1");
         })},
        {"VnosGeslaUpdateRacuna", Dialog, Kept, {}, "Potrdi", nullptr,
         calledBy([](platform::ui::WindowContext& c) {
             invoices::openVnosGeslaUpdateRacuna(c, 1, [](bool) {});
             typeDocumentPassword(c, u"R1");
         })},
    };
    return rows;
}
// clang-format on

// Names of the window procedures' shape that name no window, each with what it is.
const std::map<QString, const char*>& notWindows()
{
    static const std::map<QString, const char*> names = {
        {QStringLiteral("GesloFTP"), "a settings key, and the section of the place of NastavitveFTP's access code"},
        {QStringLiteral("IzpisArtiklovIzbranihProcedure"), "the call of IzpisArtiklovIzbranih by name"},
        {QStringLiteral("OknoGrupeArtikliProcedure"), "the call of OknoGrupeArtikli by name"},
        {QStringLiteral("callForm"), "a list's call of its form"},
        {QStringLiteral("callProductForm"), "a search entry's call of UpdateARTIKLI"},
        {QStringLiteral("runHeaderForm"), "a list's call of its header form"},
        {QStringLiteral("Izpis"), "a button caption"},
        {QStringLiteral("IzpisInfoKolicine"), "a settings key"},
        {QStringLiteral("IzpisPredracunaPodrobno"), "a settings key"},
        {QStringLiteral("IzpisRacunaPoPrenosuDob"), "a settings key"},
        {QStringLiteral("IzpisSlikePodpisa"), "a settings key"},
        {QStringLiteral("Izpisani"), "a choice caption"},
        {QStringLiteral("Izpisi"), "a menu caption"},
        {QStringLiteral("IzpisovPrevzema"), "a settings key"},
        {QStringLiteral("Izvoz"), "a column heading"},
        {QStringLiteral("KalkulacijaVP"), "a settings key"},
        {QStringLiteral("Nastavitev"), "a report band"},
        {QStringLiteral("Pregled"), "a button caption"},
        {QStringLiteral("PregledDobavnic"), "a settings key"},
        {QStringLiteral("Prenos"), "a column heading"},
        {QStringLiteral("PrenosFTP"), "a settings section"},
        {QStringLiteral("Prevzemnica"), "a report title"},
    };
    return names;
}

const Row* rowOf(const QString& procedure)
{
    for (const Row& row : table())
        if (QString::fromLatin1(row.procedure) == procedure)
            return &row;
    return nullptr;
}

// What the reports of the table print besides the documents' headers: a line of the
// demo's first product on each document and on the invoice of the fixture (the second
// line: the first is left to the windows that need one), a buy-back record of the same
// product bought from the first partner and sold today, its stock record in a second
// warehouse (no quantity, a value) and an ordering proposal.
void addReportRecordsR103a(platform::data::DataEnvironment& env)
{
    platform::data::DataContext setup(env);
    platform::data::FileAccess& lines = *setup.file(u"DOKPROME");
    ASSERT_EQ(lines.open(), platform::data::Status::Ok);
    struct DocumentKind {
        const char* mark;
        int kind;
        const char* sign;
    };
    for (const auto& [mark, kind, sign] : std::vector<DocumentKind>{
             {"I", 31, "-"}, {"N", 11, "+"}, {"N", 13, "-"}, {"L", 41, "0"}, {"P", 71, "0"}, {"P", 72, "0"}}) {
        ASSERT_EQ(lines.prime(), platform::data::Status::Ok);  // its record number
        platform::data::Record& r = lines.record();
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", 1);
        r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
        r.setInteger(u"VRSTAPROMETA", kind);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"POSTAVKADOKUMENTA", 2);
        r.setText(u"EAN", QStringLiteral("3830001000011"));
        r.setText(u"NAZIV", QStringLiteral("Izdelek"));
        r.setDecimal(u"KOLICINA", 2);
        r.setDecimal(u"NABAVNACENA", 8);
        r.setDecimal(u"PRODAJNACENABREZDDV", 10);
        r.setDecimal(u"PRODAJNACENAZDDV", platform::Decimal::fromScaled(122, 1));
        r.setInteger(u"SIFRADDV", 1);
        r.setDecimal(u"STOPNJADDV", 22);
        r.setDay(u"DATUMDOKUMENTA", platform::today());
        r.setText(u"PROMETNAZALOGO", QString::fromLatin1(sign));
        r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        ASSERT_EQ(lines.insert(), platform::data::Status::Ok) << mark << kind;
    }
    ASSERT_EQ(lines.close(), platform::data::Status::Ok);
    platform::data::FileAccess& buyBack = *setup.file(u"ARTBB");
    ASSERT_EQ(buyBack.open(), platform::data::Status::Ok);
    ASSERT_EQ(buyBack.prime(), platform::data::Status::Ok);
    platform::data::Record& b = buyBack.record();
    b.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    b.setInteger(u"ENOTA", 1);
    b.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
    b.setInteger(u"VRSTAPROMETA", 11);
    b.setInteger(u"STEVILKADOKUMENTA", 1);
    b.setInteger(u"SIFRADOBAVITELJA", 1);
    b.setDay(u"DATUMNABAVE", platform::today());
    b.setDay(u"DATUMVRACILA", platform::today() + 30);
    b.setText(u"EAN", QStringLiteral("3830001000011"));
    b.setText(u"NAZIV", QStringLiteral("Izdelek"));
    b.setDecimal(u"KOLICINA", 1);
    b.setDecimal(u"NABAVNACENA", 8);
    b.setDay(u"DATUMPRODAJE", platform::today());
    b.setDecimal(u"KOLICINAIZDAJE", 1);
    b.setInteger(u"SIFRAKUPCA", 1);
    ASSERT_EQ(buyBack.insert(), platform::data::Status::Ok);
    ASSERT_EQ(buyBack.close(), platform::data::Status::Ok);
    // A line of the fixture's invoice.
    platform::data::FileAccess& invoiceLines = *setup.file(u"RACPROME");
    ASSERT_EQ(invoiceLines.open(), platform::data::Status::Ok);
    ASSERT_EQ(invoiceLines.prime(), platform::data::Status::Ok);
    platform::data::Record& l = invoiceLines.record();
    invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 1}.setInto(l);
    l.setInteger(u"POSTAVKADOKUMENTA", 2);
    l.setInteger(u"ENOTA", 1);
    l.setText(u"EAN", QStringLiteral("3830001000011"));
    l.setText(u"NAZIV", QStringLiteral("Izdelek"));
    l.setDecimal(u"KOLICINA", 2);
    l.setDecimal(u"PRODAJNACENABREZDDV", 10);
    l.setInteger(u"SIFRADDV", 1);
    l.setDecimal(u"STOPNJADDV", 22);
    l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    ASSERT_EQ(invoiceLines.insert(), platform::data::Status::Ok);
    ASSERT_EQ(invoiceLines.close(), platform::data::Status::Ok);
    // The product's stock record in a second warehouse: no quantity left, a value still.
    platform::data::FileAccess& stockFile = *setup.file(u"ZALOGA");
    ASSERT_EQ(stockFile.open(), platform::data::Status::Ok);
    ASSERT_EQ(stockFile.prime(), platform::data::Status::Ok);
    platform::data::Record& z = stockFile.record();
    z.setText(u"EAN", QStringLiteral("3830001000011"));
    z.setInteger(u"ENOTA", 2);
    z.setDecimal(u"VREDNOSTZALOGE", 5);
    ASSERT_EQ(stockFile.insert(), platform::data::Status::Ok);
    ASSERT_EQ(stockFile.close(), platform::data::Status::Ok);
    // An ordering proposal of the product in the first warehouse.
    platform::data::FileAccess& proposals = *setup.file(u"NAROC");
    ASSERT_EQ(proposals.open(), platform::data::Status::Ok);
    ASSERT_EQ(proposals.prime(), platform::data::Status::Ok);
    platform::data::Record& n = proposals.record();
    n.setText(u"EAN", QStringLiteral("3830001000011"));
    n.setText(u"KATALOG", QStringLiteral("K-1"));
    n.setInteger(u"ENOTA", 1);
    n.setDecimal(u"ZANAROCITI", 3);
    ASSERT_EQ(proposals.insert(), platform::data::Status::Ok);
    ASSERT_EQ(proposals.close(), platform::data::Status::Ok);
}

// The sources' text without its // comments.
QString codeOf(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (quoted && line[i] == u'\\') {
                ++i;
            } else if (!quoted && line[i] == u'\'') {
                i = std::max(i, line.indexOf(u'\'', i + (line.mid(i + 1, 1) == u"\\" ? 3 : 2)));
            } else if (line[i] == u'"') {
                quoted = !quoted;
            } else if (!quoted && line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
                line.truncate(i);
                break;
            }
        }
    }
    return lines.join(u'\n');
}

// Where the sources name a window procedure: a name of the procedures' shape written
// out, or a function declared as a window procedure (a context, a request and a
// continuation) in a header, with the file that names it first.
std::map<QString, QString> proceduresOfTheSources()
{
    static const QRegularExpression quoted(QStringLiteral(
        R"re("((?:Browse|Update|Select|Okno|Izbor|Izbira|Nastav|Pregled|Vnos|Pomoc|Menjava|Kontrola|Kalkulacija|)re"
        R"re(Proces|Priprava|Prenos|Prevzem|Izpis|Izvoz|Uvoz|Izdelava|Rekonstrukcija|Registracija|Upravljanje|)re"
        R"re(Verzija|Odklepanje|Evidenca|BuyBack|Parametri|Geslo|Ne_)[A-Za-z0-9_]*)")re"));
    static const QRegularExpression declared(QStringLiteral(
        R"re(\bvoid\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*(?:platform::ui::)?WindowContext&[^,()]*,\s*)re"
        R"re((?:platform::ui::)?Request[^,()]*,\s*(?:platform::ui::)?Continuation)re"));
    std::map<QString, QString> out;
    const QString root = testsupport::sourceDir() + QStringLiteral("/src/");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = codeOf(QString::fromUtf8(file.readAll()));
        for (auto m = quoted.globalMatch(text); m.hasNext();)
            out.emplace(m.next().captured(1), path.mid(root.size()));
        if (path.endsWith(u".h"))  // the procedures a header offers to other windows
            for (auto m = declared.globalMatch(text); m.hasNext();)
                out.emplace(m.next().captured(1), path.mid(root.size()));
    }
    return out;
}

TEST(WindowTable, EveryWindowProcedureOfTheProgramHasItsRow)
{
    app::installParts();
    std::map<QString, QString> names = proceduresOfTheSources();
    ASSERT_GT(names.size(), 200u) << "the sources were not found under " << testsupport::sourceDir().toStdString();
    // The windows the frame starts and those installed for other windows to call by name.
    for (const QString& name : shell::ProcedureRegistry::entryProcedures().names())
        names.emplace(name, QStringLiteral("the frame's menu and toolbar"));
    for (const QString& name : shell::installedProcedureNames())
        names.emplace(name, QStringLiteral("the windows started by name"));
    for (const QString& name : shell::windowProcedureNames())
        names.emplace(name, QStringLiteral("the windows called by name"));
    for (const auto& [name, where] : names)
        EXPECT_TRUE(rowOf(name) || notWindows().contains(name))
            << name.toStdString() << " (" << where.toStdString() << ") is a window procedure without a row";
    // No row or exception outlives its window.
    for (const Row& row : table())
        EXPECT_TRUE(names.contains(QString::fromLatin1(row.procedure)))
            << row.procedure << " has a row but the program has no such window";
    for (const auto& [name, what] : notWindows())
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is listed as no window but nothing names it";
    QSet<QString> seen;
    for (const Row& row : table())
        EXPECT_TRUE(!seen.contains(QString::fromLatin1(row.procedure)) && (seen.insert(row.procedure), true))
            << row.procedure << " has two rows";
}

void press(QWidget* to, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &up);
    QApplication::processEvents();
}

// The windows shown now: the frame's children and the windows of their own.
QList<QWidget*> shownWindows(const shell::MainFrame& frame)
{
    QList<QWidget*> out;
    for (QMdiSubWindow* child : frame.mdiArea()->subWindowList())
        out << child;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &frame)
            out << top;
    return out;
}

// The procedure a window shows, as far as the window can tell.
QString procedureOf(QWidget* window)
{
    if (auto* progress = qobject_cast<platform::report::ProgressDialog*>(window))
        return progress->pass() ? progress->pass()->procedure() : QString();
    if (auto* child = qobject_cast<shell::ProcedureWindow*>(window))
        if (!child->procedure().isEmpty() && child->widget() && !child->widget()->findChild<platform::ui::ListView*>() &&
            !child->widget()->inherits("platform::report::OptionWindow"))
            return child->procedure();
    QWidget* content = window;
    if (auto* child = qobject_cast<QMdiSubWindow*>(window); child && child->widget())
        content = child->widget();
    if (auto* options = qobject_cast<platform::report::OptionWindow*>(content))
        return options->declaration().procedure;
    if (auto* form = qobject_cast<platform::ui::FormView*>(content))
        return form->form().declaration().procedure;
    for (platform::ui::ListView* list : content->findChildren<platform::ui::ListView*>())
        if (list->window() == content->window())
            return list->controller().declaration().procedure;
    if (auto* child = qobject_cast<shell::ProcedureWindow*>(window))
        return child->procedure();
    return content->objectName();
}

// The caption of an entry: the label that names it as its buddy, or the label before it
// in its row of a grid or form layout; empty when it has none.
QString captionOf(QWidget* entry)
{
    QWidget* window = entry->window();
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == entry)
            return label->text().remove(u'&').trimmed();
    // The field within its row: the entry, or the box holding it with its button.
    for (QWidget* field = entry; field && field != window; field = field->parentWidget()) {
        QWidget* parent = field->parentWidget();
        if (!parent)
            break;
        for (QLayout* layout : parent->findChildren<QLayout*>()) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                const int index = grid->indexOf(field);
                if (index < 0)
                    continue;
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                for (int c = column - 1; c >= 0; --c)
                    if (QLayoutItem* item = grid->itemAtPosition(row, c))
                        if (auto* label = qobject_cast<QLabel*>(item->widget()))
                            return label->text().remove(u'&').trimmed();
            } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                if (form->indexOf(field) < 0)
                    continue;
                if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
                    return label->text().remove(u'&').trimmed();
            } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
                const int index = box->indexOf(field);
                for (int i = index - 1; i >= 0; --i)
                    if (auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget()))
                        return label->text().remove(u'&').trimmed();
            }
        }
    }
    return {};
}

// How a row names an entry: its object name, or else its caption.
QString nameOf(QLineEdit* entry)
{
    return entry->objectName().isEmpty() ? captionOf(entry) : entry->objectName();
}

QLineEdit* entryNamed(QWidget* content, const QString& name)
{
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (entry->objectName() == name)
            return entry;
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (captionOf(entry) == name)
            return entry;
    return nullptr;
}

// The entries in which Enter is to move on: one-line entries of the window's own.
QList<QLineEdit*> entriesOf(QWidget* content)
{
    QList<QLineEdit*> out;
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (entry->isVisibleTo(content) && entry->isEnabled() && !entry->isReadOnly() &&
            !qobject_cast<QAbstractSpinBox*>(entry->parentWidget()) && !qobject_cast<QComboBox*>(entry->parentWidget()))
            out << entry;
    return out;
}

// Whether `window`, standing at `at`, took the stored place `stored` as far as its room
// lets it: the place itself, or on an axis where the window would reach past its room
// from there, a place nearer the room's corner (the frame keeps its windows within its
// area, and a window of its own stays within its screen).
bool tookStoredPlace(const QWidget& window, QPoint at, QPoint stored)
{
    QRect room;
    if (auto* child = qobject_cast<const QMdiSubWindow*>(&window); child && child->mdiArea())
        room = QRect(QPoint(), child->mdiArea()->viewport()->size());
    else if (window.screen())
        room = window.screen()->availableGeometry();
    const QSize size = window.frameGeometry().size();
    const auto axis = [](int at, int stored, int extent, int end) {
        return at == stored || (at < stored && stored + extent > end);
    };
    return axis(at.x(), stored.x(), size.width(), room.right() + 1) &&
           axis(at.y(), stored.y(), size.height(), room.bottom() + 1);
}

// Windows that do not keep their row yet, with what each does instead (figures written
// as #). A row here fails when its window changes, for the better or the worse, so that
// the list stays true and shrinks as the windows are mended. A window whose own rule
// takes Enter elsewhere says so in its row (its exception and enterRoutes), not here.
const std::map<QString, QString>& knownGaps()
{
    static const std::map<QString, QString> gaps = {
    };
    return gaps;
}

// Every report's preview is titled with the report's own title, as the report prints it
// over the demo's records and the documents of the test (and its PDF is proposed under
// it), never with the report's procedure name.
const std::map<QString, QString>& previewTitles()
{
    static const std::map<QString, QString> titles = {
        {"IzpisArtikliCenik", "CENIK IZDELKOV"},
        {"IzpisArtikliPromet", "Promet za izdelke"},
        {"IzpisArtikliPrometSumarno", "Promet za izdelke"},
        {"IzpisArtiklovIzbranih", "Izpis izbranih artiklov - ZALOGE"},
        {"IzpisAvansRacunDvojno", "AVANSNI RAČUN 1"},
        {"IzpisAvansRacunEnojno", "AVANSNI RAČUN 1"},
        {"IzpisBBNabave", "NABAVE IN PREDVIDENA VRAČILA  PO SISTEMU BUY BACK  V OBDOBJU"},
        {"IzpisBBProdaje", "PRODAJA   PO SISTEMU  BUY BACK  V OBDOBJU"},
        {"IzpisBrezZaloge", "Izdelki brez količinske zaloge : 0"},
        {"IzpisDobavnicaKALO", "Dobavnica 1"},
        {"IzpisDobavnicaVele", "Dobavnica 1"},
        {"IzpisFIFOAnaliticno", "FIFO"},
        {"IzpisFIFOZbirno", "FIFO"},
        {"IzpisIzjava", "IZJAVA"},
        {"IzpisKarticaArtikla", "Kartica za izdelek:   3830001000011 -  Vijak M8 x 40"},
        {"IzpisKratkoroIzjave", "KRATKOROČNA IZJAVA"},
        {"IzpisLestviceKomercialistov", "Lestvica komercialistov - prodaja"},
        {"IzpisLestvicePartnerjev", "Lestvica poslovnih partnerjev - prodaja"},
        {"IzpisNabavaObdobje", "Nabava za obdobje"},
        {"IzpisNabavaPoDobaviteljuObdobje", "Pregled dokumentov za dobavitelja"},
        {"IzpisNabaveOdkupa", "Odkup"},
        {"IzpisNabaveVele", "Prevzemnica"},
        {"IzpisNalepkIzbranihIzdelkov", "IZPIS NALEPK za izbrane izdelke"},
        {"IzpisNalepkIzbranihIzdelkovManjse", "IZPIS NALEPK za izbrane izdelke"},
        {"IzpisNalepkIzdelka", "IZPIS NALEPK"},
        {"IzpisNalepkIzdelkaManjse", "IZPIS NALEPK"},
        {"IzpisNalepkNabave", "IZPIS NALEPK"},
        {"IzpisNalepkNabaveManjse", "IZPIS NALEPK"},
        {"IzpisNarocanje", "PREGLED NAROČANJA"},
        {"IzpisNarocilaVele", "NAROČILO Številka: 1"},
        {"IzpisPartnerPromet", "Promet za partnerja 1 - KOVINAR d.o.o."},
        {"IzpisPartnerPrometIzdaja", "Promet za partnerja 1 - KOVINAR d.o.o."},
        {"IzpisPartnerSTRMPrometIzdaja", "Promet za partnerja 1 - KOVINAR d.o.o."},
        {"IzpisPartnerSTRMsumarnoPrometIzdaja", "Promet za partnerja 1 - KOVINAR d.o.o."},
        {"IzpisPlacilRacunovPoDatumu", "EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO DATUMU RAČUNOV"},
        {"IzpisPlacilRacunovPoKupcu", "EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO KUPCIH"},
        {"IzpisPlacilRacunovZaKupca", "EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV ZA KUPCA: KOVINAR d.o.o."},
        {"IzpisPredracunDvojno", "PREDRAČUN 2"},
        {"IzpisPredracunEnojno", "PREDRAČUN 2"},
        {"IzpisPregledPoPartnerju", "Pregled dokumentov za poslovnega partnerja"},
        {"IzpisProdajaObdobje", "Izpis prodaje za obdobje"},
        {"IzpisRacunaVele1", "Račun 2"},
        {"IzpisRacunaVele1ABC", "Račun 2"},
        {"IzpisRacunaVele2", "Račun 2"},
        {"IzpisRacunaVele2ABC", "Račun 2"},
        {"IzpisRacunaVele2NEpredogled", "Račun 2"},
        {"IzpisSTRMPrometIzdaja", "Promet za STRM 0 -"},
        {"IzpisSifrantArtikli", "IZPIS ŠIFRANTA IZDELKOV"},
        {"IzpisSifrantGrup", "IZPIS ŠIFRANTA SKUPIN IN PODSKUPIN"},
        {"IzpisSifrantPartnerji", "IZPIS ŠIFRANTA POSLOVNIH PARTNERJEV"},
        {"IzpisSifrantReferentov", "Šifrant referentov / prodajalcev"},
        {"IzpisVracilaDobaviteljuVele", "Vračilo dobavitelju"},
        {"IzpisVsiKomercPromet", "Promet za vse komercialiste"},
        {"IzpisVsiKomercPrometIzdaja", "Promet za vse komercialiste - samo prodaja"},
        {"IzpisVsiPartnerjiPromet", "Promet za vse partnerje"},
        {"IzpisVsiPartnerjiPrometIzdaja", "Promet za vse partnerje - samo prodaja"},
        {"IzpisZaloge", "IZPIS ZALOGE IZDELKOV"},
        {"IzpisZalogeArtikliNegativno", "IZPIS IZDELKOV Z NEGATIVNO ZALOGO"},
        {"IzpisZalogeDobavitelja", "Zaloga izdelkov za izbranega dobavitelja: Dobavitelj 1 GLAVNO SKLADIŠČE"},
        {"IzpisZalogeMerkotinjaDobavitelja", "Zaloga izdelkov za izbranega dobavitelja: Dobavitelj 1 GLAVNO SKLADIŠČE"},
        {"IzpisZbirPoSkupinah", "ZBIR IZDELKOV PO SKUPINAH"},
    };
    return titles;
}

// What is wrong with the title of the preview of `procedure`; empty when nothing.
QString previewTitleProblem(const QString& procedure, platform::report::PreviewWindow& preview)
{
    const QString shown = preview.windowTitle();
    const auto title = previewTitles().find(procedure);
    if (shown == procedure)
        return QStringLiteral("its preview is titled with its procedure name");
    if (title == previewTitles().end())
        return QStringLiteral("its preview's title \"%1\" is not in previewTitles()").arg(shown);
    if (shown != title->second)
        return QStringLiteral("its preview is titled \"%1\", its report's title is \"%2\"").arg(shown, title->second);
    QString file = shown;  // with "-" for what a file name cannot hold
    for (QChar& c : file)
        if (QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    if (preview.controller().options().pdfFileName() != file + QStringLiteral(".pdf"))
        return QStringLiteral("its PDF is proposed as \"%1\"").arg(preview.controller().options().pdfFileName());
    return {};
}

// What the reports from IzpisPartnerPromet to IzpisZbirPoSkupinah print besides the
// demo firm and the documents of the test: number 2 of the pro-forma, the supplier return
// and the invoice, each of the demo's first customer, dated today, with one line of the
// demo's first product; that product's stock record, below zero; a PDF printer for the
// pro-forma's PDF print. Documents numbered 1 stay as the other rows open them.
void addReportRecordsR103b(platform::data::DataContext& setup, shell::Globals& globals)
{
    using testsupport::Fields;
    const auto add = [&setup](const char16_t* label, const Fields& fields) {
        platform::data::FileAccess& file = *setup.file(label);
        ASSERT_EQ(file.open(), platform::data::Status::Ok) << QString::fromUtf16(label).toStdString();
        ASSERT_EQ(file.prime(), platform::data::Status::Ok);
        for (const auto& [name, value] : fields)
            file.record().set(name, value);
        ASSERT_EQ(file.insert(), platform::data::Status::Ok) << QString::fromUtf16(label).toStdString();
        ASSERT_EQ(file.close(), platform::data::Status::Ok);
    };
    const QString product = QStringLiteral("3830001000011");
    const auto today = std::int64_t{platform::today()};
    for (const auto& [mark, kind] : std::vector<std::pair<const char*, int>>{{"P", 71}, {"N", 13}}) {
        add(u"DOKUMENT", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{2}},
                          {u"PARTNER", std::int64_t{1}},
                          {u"DATUMDOKUMENTA", today},
                          {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                          {u"STATUSPARTNERJA", QStringLiteral("D")}});
        add(u"DOKPROME", testsupport::fieldsOf(testsupport::NoteLine{.mark = QString::fromLatin1(mark), .kind = kind,
                                                                     .number = 2, .ean = product,
                                                                     .name = QStringLiteral("Izdelek"), .quantity = "1",
                                                                     .price = "10", .rate = "22", .cost = "8",
                                                                     .more = {{u"BLAGOALISTORITEV", QStringLiteral("B")}}}));
    }
    add(u"RACUNI", testsupport::fieldsOf(testsupport::InvoiceHeader{
                       .number = 2, .date = platform::today(), .service = platform::today(), .due = platform::today(),
                       .partner = 1, .payment = QStringLiteral("B"),
                       .more = {{u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                                {u"STATUSPARTNERJA", QStringLiteral("D")}}}));
    add(u"RACPROME", testsupport::fieldsOf(testsupport::InvoiceLine{.number = 2, .ean = product,
                                                                    .name = QStringLiteral("Izdelek"), .quantity = "1",
                                                                    .price = "10", .rate = "22",
                                                                    .goodsOrService = QStringLiteral("B")}));
    // The demo keeps a stock record of each product: the first product's goes below zero.
    platform::data::FileAccess& stock = *setup.file(u"ZALOGA");
    ASSERT_EQ(stock.open(), platform::data::Status::Ok);
    stock.record().clear();
    stock.record().setText(u"EAN", product);
    stock.record().setInteger(u"ENOTA", 1);
    ASSERT_EQ(stock.fetch(u"ZALOGA:SIFRAKLJUC"), platform::data::Status::Ok);
    stock.record().setDecimal(u"ZALOGA", testsupport::d("-1"));
    stock.record().setDecimal(u"VREDNOSTZALOGE", testsupport::d("-8"));
    stock.record().setDecimal(u"ZADNJANABCENA", testsupport::d("8"));
    ASSERT_EQ(stock.update(), platform::data::Status::Ok);
    ASSERT_EQ(stock.close(), platform::data::Status::Ok);
    globals.PDFTISKALNIK = QStringLiteral("PDF");
}

// Two pro-formas of the demo's first customer of their own (P 71 numbers 4 and 5), the
// first with one line of the demo's second product, which the demo's stock covers, so that
// a delivery note can be made of it, the second without lines.
void fixtureP103(platform::data::DataContext& setup)
{
    platform::data::FileAccess& dokument = *setup.file(u"DOKUMENT");
    ASSERT_EQ(dokument.open(), platform::data::Status::Ok);
    for (int number : {4, 5}) {
        ASSERT_EQ(dokument.prime(), platform::data::Status::Ok);
        platform::data::Record& h = dokument.record();
        h.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        h.setInteger(u"ENOTA", 1);
        h.setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
        h.setInteger(u"VRSTAPROMETA", 71);
        h.setInteger(u"STEVILKADOKUMENTA", number);
        h.setInteger(u"PARTNER", 1);
        h.setDay(u"DATUMDOKUMENTA", platform::today());
        h.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        h.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        ASSERT_EQ(dokument.insert(), platform::data::Status::Ok);
    }
    ASSERT_EQ(dokument.close(), platform::data::Status::Ok);
    platform::data::FileAccess& lines = *setup.file(u"DOKPROME");
    ASSERT_EQ(lines.open(), platform::data::Status::Ok);
    ASSERT_EQ(lines.prime(), platform::data::Status::Ok);
    platform::data::Record& r = lines.record();
    r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    r.setInteger(u"ENOTA", 1);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
    r.setInteger(u"VRSTAPROMETA", 71);
    r.setInteger(u"STEVILKADOKUMENTA", 4);
    r.setInteger(u"POSTAVKADOKUMENTA", 1);
    r.setText(u"EAN", QStringLiteral("3830001000028"));
    r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    r.setDecimal(u"KOLICINA", *platform::Decimal::parse("1"));
    r.setDay(u"DATUMDOKUMENTA", platform::today());
    ASSERT_EQ(lines.insert(), platform::data::Status::Ok);
    ASSERT_EQ(lines.close(), platform::data::Status::Ok);
}
// A window of pro-forma `number` called as its line list calls it, with the pro-forma handed over.
void overProforma(platform::ui::WindowContext& c, QStringView procedure, int number)
{
    const shell::DocumentContext documents = documentsOf("P", 71, "0");
    handDocumentOfKind(c, documents);
    c.values.insert(QStringLiteral("DOK:STEVILKADOKUMENTA"), number);
    c.values.insert(shell::handover::StevilkaDokumenta, number);
    proforma::handDocument(c.values, delivery::NoteId{documents.vrstaProdaje, documents.enota,
                                                      documents.oznakaDokumenta, documents.vrstaPrometa, number});
    if (const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure))
        (*call)(c, Request::None, {});
}
// The delivery note made of the one with a line: OknoIzdelavaDobavnice, confirmed once its
// stock check ended.
void noteOfSecondProforma(platform::ui::WindowContext& c)
{
    overProforma(c, u"OknoIzdelavaDobavnice", 4);
}
// The stock check of the one without lines: it ends without the note window.
void checkOfEmptyProforma(platform::ui::WindowContext& c)
{
    overProforma(c, u"OknoIzdelavaDobavnice", 5);
}
// The supplier order made of the marked line of the one with a line: OknoNarociloIzPredracuna.
void orderOfSecondProforma(platform::ui::WindowContext& c)
{
    c.values.insert(QStringLiteral("Glo:OznaceniZapisi"), QVariantList{1});  // the line the list marked
    overProforma(c, u"OknoNarociloIzPredracuna", 4);
}

// The entries of a window that show a picture, with the characters each shows: a form's
// entry fields as its declaration gives them, and the entries a window declared (an option
// window's, a date's).
std::vector<std::pair<QLineEdit*, int>> picturedEntries(QWidget& content)
{
    std::vector<std::pair<QLineEdit*, int>> out;
    QSet<QLineEdit*> taken;
    if (auto* form = qobject_cast<platform::ui::FormView*>(&content))
        for (int i = 0; i < form->form().fieldCount(); ++i) {
            const platform::ui::FormField& field = form->form().field(i);
            auto* entry = qobject_cast<QLineEdit*>(form->fieldWidget(i));
            const int characters = platform::Picture::parse(field.picture).width();
            if (field.kind == platform::ui::FieldKind::Entry && entry && characters > 0) {
                out.emplace_back(entry, characters);
                taken.insert(entry);
            }
        }
    for (QLineEdit* entry : content.findChildren<QLineEdit*>())
        if (const int characters = platform::ui::shownCharacters(*entry);
            characters > 0 && !taken.contains(entry) && entry->window() == content.window())
            out.emplace_back(entry, characters);
    return out;
}

// The width the window has room for: its frame's area for a child window, else its screen.
int roomOf(const QWidget& window)
{
    if (const auto* child = qobject_cast<const QMdiSubWindow*>(&window); child && child->mdiArea())
        return child->mdiArea()->viewport()->width();
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry().width() : std::numeric_limits<int>::max();
}

// Where an entry is cut off: the viewport of a page that scrolls it, else its window.
const QWidget* clipOf(const QLineEdit& entry, const QWidget& content)
{
    for (const QWidget* w = &entry; w && w != &content; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            area && area->viewport() == w)
            return w;
    return &content;
}

// Each entry of the window that shows a picture is at least as wide as the picture's
// characters in average letters of its font, unless the window is as wide as its room; and
// it lies whole across its window (or the page that scrolls it). A form's every tab page
// is looked at.
QStringList entryWidthProblems(QWidget& window, QWidget& content)
{
    QStringList problems;
    QSet<QLineEdit*> seen;
    const auto look = [&] {
        for (const auto& [entry, characters] : picturedEntries(content)) {
            if (seen.contains(entry) || !entry->isVisible())
                continue;
            seen.insert(entry);
            const int letter = std::max(1, entry->fontMetrics().averageCharWidth());
            const int width = window.frameGeometry().width();
            const bool roomFilled = width + 4 * letter >= roomOf(window);
            if (entry->width() < characters * letter && !roomFilled)
                problems << QStringLiteral("%1 shows %2 of its %3 characters in a window %4 of %5 wide")
                                .arg(nameOf(entry))
                                .arg(entry->width() / letter)
                                .arg(characters)
                                .arg(width)
                                .arg(roomOf(window));
            const QWidget* clip = clipOf(*entry, content);
            const int left = entry->mapTo(clip, QPoint()).x();
            if (left < 0 || left + entry->width() > clip->width())
                problems << QStringLiteral("%1 reaches past its window's edge (%2 to %3 of %4)")
                                .arg(nameOf(entry))
                                .arg(left)
                                .arg(left + entry->width())
                                .arg(clip->width());
        }
    };
    // Nor does the window grow past its room for them (beyond a window frame's width, which
    // a title may ask for): they give back what it lacks.
    constexpr int kFrame = 8;
    if (const int width = window.frameGeometry().width();
        width > roomOf(window) + kFrame && !picturedEntries(content).empty())
        problems << QStringLiteral("is %1 wide, its room %2").arg(width).arg(roomOf(window));
    look();
    if (qobject_cast<platform::ui::FormView*>(&content))
        for (QTabWidget* tabs : content.findChildren<QTabWidget*>())
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                look();
            }
    return problems;
}

// What a run over the table checks in each window it opens.
enum class Check : std::uint8_t {
    Conventions,  // its row: its place, its date entries, its default button, Enter
    EntryWidths,  // its entries as wide as their pictures (entryWidthProblems)
};

class WindowTableTest : public testsupport::DataFolderTest {
protected:
    WindowTableTest() : DataFolderTest(dictionary::files()) {}
    // Opens every window of the table through its entry point over the demo folder and
    // the documents of the test, and checks it as `check` says.
    void openEveryWindow(Check check);
};

TEST_F(WindowTableTest, EveryWindowKeepsItsRowWhenOpenedThroughItsEntryPoint)
{
    openEveryWindow(Check::Conventions);
}

void WindowTableTest::openEveryWindow(Check check)
{
    app::installParts();
    shell::Globals& globals = shell::globals();
    const shell::Globals saved = globals;
    {
        platform::data::DataContext setup(env_);
        ASSERT_TRUE(shell::createDataFiles(setup));
        // The demo firm: partners, products, a warehouse and the kinds of its documents,
        // that the windows called over a record read.
        ASSERT_TRUE(shell::setUpDemoData(setup, globals, platform::PathMap(folder_.path())));
        // Document number 1 of each kind the line forms are called for, of the demo's first
        // customer, dated today.
        platform::data::FileAccess& dokument = *setup.file(u"DOKUMENT");
        ASSERT_EQ(dokument.open(), platform::data::Status::Ok);
        const std::vector<std::pair<const char*, int>> kinds = {{"I", 31}, {"N", 11}, {"N", 13},
                                                                {"L", 41}, {"P", 71}, {"P", 72}};
        for (const auto& [mark, kind] : kinds) {
            ASSERT_EQ(dokument.prime(), platform::data::Status::Ok);  // its record number
            platform::data::Record& r = dokument.record();
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"ENOTA", 1);
            r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
            r.setInteger(u"VRSTAPROMETA", kind);
            r.setInteger(u"STEVILKADOKUMENTA", 1);
            r.setInteger(u"PARTNER", 1);
            r.setDay(u"DATUMDOKUMENTA", platform::today());
            r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
            r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
            ASSERT_EQ(dokument.insert(), platform::data::Status::Ok) << mark << kind;
        }
        ASSERT_EQ(dokument.close(), platform::data::Status::Ok);
        // Invoice number 1 of the same customer, dated today.
        platform::data::FileAccess& racuni = *setup.file(u"RACUNI");
        ASSERT_EQ(racuni.open(), platform::data::Status::Ok);
        ASSERT_EQ(racuni.prime(), platform::data::Status::Ok);
        platform::data::Record& r = racuni.record();
        invoices::InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 51, 1}.setInto(r);
        r.setInteger(u"ENOTA", 1);
        r.setInteger(u"PARTNER", 1);
        r.setDay(u"DATUMDOKUMENTA", platform::today());
        r.setDay(u"DATUMSTORITVE", platform::today());
        r.setDay(u"DATUMVALUTE", platform::today());
        r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        r.setText(u"NACINPLACILA", QStringLiteral("B"));
        ASSERT_EQ(racuni.insert(), platform::data::Status::Ok);
        ASSERT_EQ(racuni.close(), platform::data::Status::Ok);
        addReportRecordsR103b(setup, globals);
        fixtureP103(setup);
    }
    globals.OSNOVNAENOTA = 1;
    addReportRecordsR103a(env_);
    ASSERT_FALSE(HasFatalFailure());
    globals.GesloDostopa = shell::AccessPassword::fromPassword(u"GESLO", 1);
    globals.Imenik = folder_.path() + u'/';  // the fiscal exchange's folder
    globals.RacunZaFurs = folder_.path() + QStringLiteral("/RacunZaFurs.TXT");
    fixtureC103(env_, globals, folder_.path());
    const std::unique_ptr<testsupport::LoopbackServer> ftpServer = fixtureFtp(globals, folder_.path());
    const CurrentPathsOfFolder currentPaths(folder_.path());
    const std::unique_ptr<testsupport::LoopbackServer> newVersionServer = fixtureNewVersion(folder_.path());
    ASSERT_FALSE(HasFatalFailure());
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    frame.showNormal();
    frame.resize(1200, 900);
    QApplication::processEvents();
    const shell::ProcedureRegistry procedures = shell::ProcedureRegistry::entryProcedures();
    platform::Settings settings = platform::Settings::open(platform::PathMap(folder_.path()), u"KAL.INI");
    const auto key = [&](const QString& section, const char* name) {
        return settings.value(section, QString::fromLatin1(name)).value_or(QString());
    };

    QStringList failures;
    int checked = 0;
    for (const Row& row : table()) {
        if (row.opening.how == How::Elsewhere)
            continue;
        if (check == Check::EntryWidths && row.kind == Progress)
            continue;  // held at its pass, it shows no entry
        const QString name = QString::fromLatin1(row.procedure);
        QStringList problems;
        // Where its place is kept as the test opens it.
        const QString section = row.placeSection ? QString::fromLatin1(row.placeSection) : name;
        if (qEnvironmentVariableIsSet("ZV_WINDOWTABLE_TRACE"))
            qInfo("%s", row.procedure);
        // A place the window has not got by itself.
        for (const char* k : {"Maximize", "XPos", "YPos", "Width", "Height"})
            settings.write(section, QString::fromLatin1(k), QString());
        settings.write(section, QStringLiteral("Maximize"), QStringLiteral("No"));
        settings.write(section, QStringLiteral("XPos"), 37);
        settings.write(section, QStringLiteral("YPos"), 41);
        if (row.place != Kept) {  // a size that fits the frame's area
            settings.write(section, QStringLiteral("Width"), 500);
            settings.write(section, QStringLiteral("Height"), 400);
        }

        const QList<QWidget*> before = shownWindows(frame);
        const QList<QWidget*> topsBefore = QApplication::topLevelWidgets();
        messages_.clear();
        const Request request = row.opening.request != Request::None ? row.opening.request
                                : row.kind == List                   ? Request::Select
                                : row.kind == Form                   ? Request::Insert
                                                                     : Request::None;
        // A call made in a window of the frame, as the window's callers make it.
        const auto callInHost = [&](std::function<void(platform::ui::WindowContext&)> call) {
            return frame.startBuilt(u"Host", {}, [call](platform::ui::WindowContext& context) -> QWidget* {
                auto* host = new QWidget;
                host->setObjectName(QStringLiteral("Host"));
                context.window = host;
                QPointer<QWidget> alive = host;
                QMetaObject::invokeMethod(
                    host, [&context, call, alive] { if (alive) call(context); }, Qt::QueuedConnection);
                return host;
            }) != nullptr;
        };
        // A progress window stays up while its pass holds at its first look.
        platform::report::PassController::holdStartingPasses(row.kind == Progress);
        bool started = false;
        if (row.opening.call) {
            started = callInHost(row.opening.call);
        } else if (procedures.factory(name)) {
            started = frame.start(name) != nullptr;
        } else if (const platform::ui::WindowProcedure* call = shell::windowProcedure(name)) {
            const platform::ui::WindowProcedure procedure = *call;
            started = callInHost([procedure, request](platform::ui::WindowContext& context) {
                procedure(context, request, {});
            });
        } else if (const shell::ProcedureFactory* make = shell::installedProcedure(name)) {
            started = frame.startBuilt(name, {}, *make) != nullptr;
        } else {
            failures << name + QStringLiteral(": no entry point opens it");
            continue;
        }
        QApplication::processEvents();
        QApplication::processEvents();
        if (row.kind == Progress) {
            // The pass holds at its first look with its progress window up; any pass before it
            // goes on.
            testsupport::waitFor([&name] { return heldProgressWindow(name) != nullptr || heldTransferWindowFtp(name); },
                                 10000);
            platform::report::PassController::holdStartingPasses(false);
        } else {
            // A pass the window runs first (over the demo's records) ends before the window is
            // looked at, so that what its progress window keeps does not depend on the time.
            testsupport::waitFor([] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->inherits("platform::report::ProgressDialog"))
                        return false;
                return true;
            }, 10000);
        }
        QList<QPointer<QWidget>> opened;
        for (QWidget* w : shownWindows(frame))
            if (!before.contains(w))
                opened << w;
        const auto closeAll = [&] {
            // A form whose record the keys changed asks whether to save it: not.
            if (row.kind == Form)
                for (int i = 0; i < 2; ++i)
                    messages_.answer(2);
            for (qsizetype i = opened.size() - 1; i >= 0; --i)
                if (QPointer<QWidget> w = opened[i]; w && w->isVisible())
                    w->close();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!topsBefore.contains(top) && top != &frame && top->isVisible())
                    top->close();
            // What the called windows leave for deletion goes before the context they used.
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            frame.mdiArea()->closeAllSubWindows();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (qEnvironmentVariableIsSet("ZV_WINDOWTABLE_TRACE"))
            for (const QPointer<QWidget>& w : opened)
                qInfo("  opened %s (%s)", w ? qPrintable(procedureOf(w)) : "-", w ? w->metaObject()->className() : "-");
        QPointer<QWidget> window;
        for (const QPointer<QWidget>& w : opened)
            if (!window && w && procedureOf(w) == name)
                window = w;
        if (!window) {
            QStringList what;
            for (const QPointer<QWidget>& w : opened)
                if (w)
                    what << procedureOf(w);
            for (const auto& m : messages_.shown())  // what it said instead
                what << QStringLiteral("\"") + m.title.trimmed() + QStringLiteral(": ") + m.text.trimmed() +
                            QStringLiteral("\"");
            failures << name + QStringLiteral(": did not open (%1; shown: %2)")
                                   .arg(started ? QStringLiteral("started") : QStringLiteral("no window"),
                                        what.join(u", "));
            closeAll();
            continue;
        }
        ++checked;
        // Windows it opened over itself go first (a picker a selection window opens at once).
        for (qsizetype i = opened.size() - 1; i >= 0; --i)
            if (QPointer<QWidget> w = opened[i]; w && w != window && w->isVisible() && procedureOf(w) != u"Host" &&
                                                 !w->isAncestorOf(window) && row.kind != Progress)
                w->close();
        QApplication::processEvents();
        if (!window) {
            failures << name + QStringLiteral(": closed with the windows it opened");
            closeAll();
            continue;
        }
        QWidget* content = window;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window.data()); child && child->widget())
            content = child->widget();
        if (check == Check::EntryWidths) {
            for (const QString& problem : entryWidthProblems(*window, *content))
                failures << name + QStringLiteral(": ") + problem;
            (void)letHeldTransferEndFtp(window, name);
            closeAll();
            continue;
        }

        // A report's preview: titled with the report's own title.
        if (auto* preview = qobject_cast<platform::report::PreviewWindow*>(content))
            if (const QString problem = previewTitleProblem(name, *preview); !problem.isEmpty())
                problems << problem;

        // Its place: taken from the settings file where the row says it is kept.
        const QPoint at = window->geometry().topLeft();
        if (row.place == NotKept && at == QPoint(37, 41))
            problems << QStringLiteral("took a stored place it does not keep");
        if (row.place != NotKept && !tookStoredPlace(*window, at, QPoint(37, 41)))
            problems << QStringLiteral("did not take its stored place (opened at %1,%2)").arg(at.x()).arg(at.y());

        // Its date entries: F6 opens the calendar.
        QList<QLineEdit*> dates;
        for (QLineEdit* entry : content->findChildren<QLineEdit*>())
            if (platform::ui::DateField::of(entry))
                dates << entry;
        for (const char* date : row.dates) {
            QLineEdit* entry = entryNamed(content, QString::fromUtf8(date));
            if (!entry) {
                problems << QStringLiteral("has no date entry %1").arg(QString::fromUtf8(date));
                continue;
            }
            dates.removeAll(entry);
            if (!entry->isEnabled() || !entry->isVisibleTo(content))
                continue;
            QApplication::setActiveWindow(entry->window());
            entry->setFocus();
            press(entry, Qt::Key_F6);
            platform::ui::CalendarPopupDialog* popUp = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(top); d && d->isVisible())
                    popUp = d;
            if (!popUp)
                problems << QStringLiteral("F6 in %1 opened no calendar").arg(QString::fromUtf8(date));
            else
                press(popUp, Qt::Key_Escape);
        }
        if (!dates.isEmpty()) {
            QStringList names;
            for (QLineEdit* entry : dates)
                names << nameOf(entry);
            problems << QStringLiteral("date entries the row does not name: ") + names.join(u", ");
        }

        // Its default button.
        QString defaultButton;
        for (QPushButton* button : content->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisibleTo(content))
                defaultButton = button->text();
        const QString rowDefault = row.defaultButton ? QString::fromUtf8(row.defaultButton) : QString();
        if (defaultButton != rowDefault)
            problems << QStringLiteral("default button \"%1\", the row says \"%2\"").arg(defaultButton, rowDefault);

        // Enter in each entry: the focus moves on, no button is pressed, the window stays.
        int pressed = 0;
        for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
            QObject::connect(button, &QAbstractButton::clicked, content, [&pressed] { ++pressed; });
        std::map<QString, QString> routes;  // the row's entries where Enter does not move on
        for (const EnterRoute& route : row.enterRoutes)
            routes.emplace(QString::fromUtf8(route.entry), QString::fromUtf8(route.seen));
        for (QLineEdit* entry : entriesOf(content)) {
            if (!window || !window->isVisible())
                break;
            if (!entry->isVisible() || !entry->isEnabled())
                continue;
            const QList<QWidget*> shown = shownWindows(frame);
            QApplication::setActiveWindow(entry->window());
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            if (QApplication::focusWidget() != entry)
                continue;
            const QString what = nameOf(entry);
            press(entry, Qt::Key_Return);
            QStringList seen;  // what Enter did other than moving on
            const bool closed = !window || !window->isVisible();
            if (closed) {
                seen << QStringLiteral("closed the window");
            } else {
                if (QApplication::focusWidget() == entry)
                    seen << QStringLiteral("kept the focus");
                if (pressed != 0)
                    seen << QStringLiteral("pressed a button");
                for (QWidget* w : shownWindows(frame))
                    if (!shown.contains(w)) {
                        seen << QStringLiteral("opened %1").arg(procedureOf(w));
                        w->close();
                        QApplication::processEvents();
                    }
            }
            pressed = 0;
            if (const auto route = routes.find(what); route != routes.end()) {
                if (seen.join(u", ") != route->second)
                    problems << QStringLiteral("Enter in %1: %2, the row says it %3")
                                    .arg(what, seen.isEmpty() ? QStringLiteral("moved on") : seen.join(u", "),
                                         route->second);
                routes.erase(route);
            } else {
                for (const QString& s : seen)
                    problems << QStringLiteral("Enter in %1 %2").arg(what, s);
            }
            if (closed)
                break;
        }
        for (const auto& [entry, route] : routes)
            problems << QStringLiteral("Enter in %1, which the row says %2, was not tried").arg(entry, route);

        // Closing stores its place where the row keeps it.
        if (window) {  // its client area's place, as the settings file keeps it
            window->setGeometry(QRect(QPoint(53, 59), window->size()));
            QApplication::processEvents();
        }
        // A progress window's pass is released and runs to its end, which closes the window.
        if (auto* progress = window ? qobject_cast<platform::report::ProgressDialog*>(window.data()) : nullptr;
            progress || (window && (progress = window->findChild<platform::report::ProgressDialog*>()))) {
            if (platform::report::PassController* pass = progress->pass())
                pass->resume();
            if (!testsupport::waitFor([&window] { return !window || !window->isVisible(); }, 10000))
                problems << QStringLiteral("stayed after its pass was released");
        }
        if (!letHeldTransferEndFtp(window, name))  // an exchange's file transfer held likewise
            problems << QStringLiteral("stayed after its transfer was released");
        closeAll();
        if (row.place == NotKept) {
            if (key(section, "XPos") != u"37")
                problems << QStringLiteral("stored a place it does not keep");
            if (key(section, "Width") != u"500")
                problems << QStringLiteral("stored a size it does not keep");
        } else {
            if (key(section, "XPos") != u"53" || key(section, "YPos") != u"59")
                problems << QStringLiteral("did not store its place (stored %1,%2)")
                                .arg(key(section, "XPos"), key(section, "YPos"));
            if (row.place == Kept && !key(section, "Width").isEmpty())
                problems << QStringLiteral("stored a size, though its size is fixed");
            if (row.place == KeptSized && key(section, "Width").isEmpty())
                problems << QStringLiteral("did not store its size");
        }
        QString found = problems.join(QStringLiteral("; "));
        found.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
        if (const auto gap = knownGaps().find(name); gap != knownGaps().end()) {
            if (found != gap->second)
                failures << name + QStringLiteral(": its known gap changed, now: ") +
                                (found.isEmpty() ? QStringLiteral("none (take its row out of knownGaps)") : found);
        } else if (!problems.isEmpty()) {
            failures << name + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        }
    }
    platform::report::PassController::holdStartingPasses(false);
    EXPECT_GT(checked, 100);
    for (const QString& failure : failures)
        ADD_FAILURE() << failure.toStdString();
    frame.close();
    globals = saved;
}

// Every entry that shows a picture is as wide as the picture (or as the window's room lets
// it be), in every window the table opens. Widths do not depend on the store: once, over
// the folder's own (not again on the server store, as the table's rows are).
class WindowTableWidthTest : public WindowTableTest {};

TEST_F(WindowTableWidthTest, EveryEntryIsAsWideAsItsPictureWithinItsWindow)
{
    openEveryWindow(Check::EntryWidths);
}

}  // namespace test_windowtable
