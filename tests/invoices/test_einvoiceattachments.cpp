// The attachments of an e-invoice in the working data: numbers taken when added, the
// file name the e-bank takes, the format, long folders, the generated attachments and
// other workstations' e-invoices.

#include "invoices/einvoiceattachments.h"

#include "support/windowtest.h"

namespace test_einvoiceattachments {

using namespace platform::ui;
using invoices::EInvoiceAttachments;
using invoices::EInvoiceRun;
using platform::data::Status;
using Texts = std::vector<QString>;

// Higher than the other identity, so in the list, which runs by identity, the run's own
// attachments come after the other workstation's.
constexpr std::uint32_t kOwn = 5;    // the run's e-invoice
constexpr std::uint32_t kOther = 4;  // another workstation's

// Sets up one working file shared by two e-invoices: three attachments of another workstation and
// two of the run's own. Tests act through list_ and its form, with answers to boxes and the file
// chooser queued in messages_ beforehand, and check the stored rows by SQL.
class EInvoiceAttachmentsTest : public testsupport::WindowTest {
protected:
    EInvoiceAttachmentsTest()
    {
        for (int number : {1, 2, 3})
            attachment(kOther, number, number == 3 ? "Dobavnica.pdf" : "Tuja.xml");
        for (int number : {1, 2})
            attachment(kOwn, number, number == 1 ? "eRacun_10_2016.XML" : "ePriloga_10_2016.PDF");
        // The run is given no last attachment number; it has to come from the stored rows.
        EInvoiceRun r;
        r.identity = kOwn;
        r.account.bank = QStringLiteral("Naša banka");
        attachments_ = std::make_unique<EInvoiceAttachments>(r, std::vector<std::uint32_t>{});
        // The order matters: the rows are stored first, then the file is opened, then the
        // attachments object is told of it, and only then is the list opened.
        EXPECT_EQ(file(u"eRACPRIL").open(), Status::Ok);
        attachments_->opened(file(u"eRACPRIL"));
        list_ = openList(attachments_->list());
    }

    // Writes the row straight into the file, past the form and the run's counter, just as an
    // addition made elsewhere would arrive.
    void attachment(std::uint32_t identity, int number, const char* name)
    {
        add(u"eRACPRIL", {{u"IDENTRACUN", std::int64_t{identity}}, {u"ZAPSTEV", std::int64_t{number}},
                          {u"IMEPRILOGE", QString::fromUtf8(name)}, {u"POTDOPRILOGE", QStringLiteral("/xml/")}});
    }

    // The numbers of an e-invoice's attachments, as stored.
    Texts numbers(std::uint32_t identity)
    {
        // Reads the store and not the list, so it shows what was really written. Sorted by number,
        // a gap such as 1, 2, 3, 5 is visible in the result.
        Texts out;
        for (const QString& row : sqlRows(QStringLiteral("SELECT zapstev FROM eracpril WHERE identracun = %1 ORDER "
                                                         "BY zapstev")
                                              .arg(identity)))
            out.push_back(row.trimmed());
        return out;
    }

    // Highlights the row of an attachment.
    void highlight(std::uint32_t identity, int number)
    {
        // Walks down from the top until identity and number both match; the number alone would not
        // do, as both e-invoices have a 1. The limit of 20 steps ends the walk when the row is
        // missing. FAIL() leaves only this helper, so the test goes on after it.
        list_->home();
        for (int guard = 0; guard < 20; ++guard) {
            const auto& r = list_->rowRecord(list_->highlighted());
            if (r.integer(u"IDENTRACUN") == identity && r.integer(u"ZAPSTEV") == number)
                return;
            list_->down();
        }
        FAIL() << "no attachment " << identity << "/" << number;
    }

    // DODAJ with the file `path` chosen; POTRDI.
    void addFile(const QString& path)
    {
        // The file answer has to be queued before the button is pressed, because the press opens
        // the chooser and takes the answer. ok() closes the form only for a name the e-bank takes,
        // so other names need the steps written out.
        list_->trigger(ListAction::Insert);
        FormController& f = form();
        messages_.answerFile(path);
        f.pressButton(f.fieldIndex(u"ERACPRIL:IMEPRILOGE"));
        f.ok();
    }

    // Looks in the form that is open at the moment, so it may be called only after an action has
    // opened one.
    int field(const char16_t* use) { return form().fieldIndex(use); }

    std::unique_ptr<EInvoiceAttachments> attachments_;
    // Declared after attachments_, so it is destroyed first: the list was made from that object's
    // declaration and must not outlive it.
    std::unique_ptr<ListController> list_;
};

TEST_F(EInvoiceAttachmentsTest, ListShowsEveryEInvoicesAttachmentsAndLocatesAnIdentity)
{
    EXPECT_EQ(list_->declaration().title, QStringLiteral(" PREGLED PRILOG eRAČUNOV"));
    EXPECT_EQ(list_->declaration().heading, QStringLiteral("POSLOVNABANKA:  Naša banka"));
    EXPECT_EQ(columnText(*list_, 0), (Texts{"4", "4", "4", "5", "5"}));
    EXPECT_EQ(columnText(*list_, 1), (Texts{"1", "2", "3", "1", "2"}));
    // The highest number of the run's own e-invoice, not the 3 that the other one reaches.
    EXPECT_EQ(attachments_->run().lastAttachment, 2);
    // The highlight is put on the last row, 5/2, so the locator has to go back up to the first row
    // of identity 4.
    list_->end();
    ASSERT_TRUE(list_->locatorKey(u'4'));
    EXPECT_EQ(list_->rowRecord(list_->highlighted()).integer(u"IDENTRACUN"), kOther);
    EXPECT_EQ(list_->rowRecord(list_->highlighted()).integer(u"ZAPSTEV"), 1);
}

// The counter, not the highest stored number, gives the next attachment its number. A number once
// used is therefore not given out again, and gaps in the stored numbers are expected.
TEST_F(EInvoiceAttachmentsTest, TheCounterMovesOnAfterEveryConfirmedAddChangeAndDelete)
{
    const QString folder = folder_.path() + QStringLiteral("/priloge");
    addFile(folder + QStringLiteral("/Pogodba_1.pdf"));
    addFile(folder + QStringLiteral("/Pogodba_2.pdf"));
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(attachments_->run().lastAttachment, 4);

    // A change given up moves nothing; a confirmed one moves the counter to 5.
    highlight(kOwn, 3);
    messages_.answer(1);  // Da
    list_->trigger(ListAction::Change);
    form().cancel();
    EXPECT_EQ(attachments_->run().lastAttachment, 4);
    messages_.answer(1);  // Da
    list_->trigger(ListAction::Change);
    form().setText(field(u"ERACPRIL:OPISPRILOGE"), QStringLiteral("Pogodba"));
    // The changed attachment keeps its number 3, though the counter goes from 4 to 5; the next
    // file added therefore gets 6.
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(attachments_->run().lastAttachment, 5);
    addFile(folder + QStringLiteral("/Pogodba_3.pdf"));
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "4", "6"}));

    // Deleting moves it on as well: the next one is 8, not the deleted 6 again.
    highlight(kOwn, 6);
    messages_.answer(1);  // Da
    list_->trigger(ListAction::Delete);
    form().ok();
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(attachments_->run().lastAttachment, 7);
    // Opening the form only proposes counter plus one. The counter itself moves when the form is
    // confirmed.
    list_->trigger(ListAction::Insert);
    EXPECT_EQ(form().text(field(u"ERACPRIL:ZAPSTEV")).trimmed(), QStringLiteral("8"));

    // Number 8 is taken meanwhile (from another list of this workstation): this one takes 9.
    attachment(kOwn, 8, "Drugi.pdf");
    messages_.answerFile(folder + QStringLiteral("/Pogodba_4.pdf"));
    form().pressButton(field(u"ERACPRIL:IMEPRILOGE"));
    // Cleared so that only the confirmation is judged: taking the next free number must happen
    // without any box.
    messages_.clear();
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "4", "8", "9"}));
    EXPECT_EQ(attachments_->run().lastAttachment, 9);
    EXPECT_EQ(numbers(kOther), (Texts{"1", "2", "3"}));
}

TEST_F(EInvoiceAttachmentsTest, ChangingTheThirdThenAddingGivesFive)
{
    // The counter goes to 3 with this file and to 4 with the confirmed change, although no field
    // is altered; so the second file gets 5.
    addFile(folder_.path() + QStringLiteral("/Pogodba.pdf"));
    highlight(kOwn, 3);
    messages_.answer(1);  // Da
    list_->trigger(ListAction::Change);
    form().ok();
    addFile(folder_.path() + QStringLiteral("/Dobavnica.pdf"));
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "5"}));
}

TEST_F(EInvoiceAttachmentsTest, NameTheEBankDoesNotTakeIsWarnedWhenChosenAndRefusedAtPotrdi)
{
    const QString folder = folder_.path() + QStringLiteral("/priloge");
    // A space and the letter č are refused; a second dot, a hyphen, capitals or a missing
    // extension are not. The format follows the last extension: scan.final.pdf gives PDF, x.docx
    // gives DOC, and a name without an extension gives an empty format.
    const struct {
        const char* name;
        bool accepted;
        const char* format;
    } cases[] = {
        {"Pogodba 1.pdf", false, "PDF"}, {"Račun.pdf", false, "PDF"}, {"Pogodba_1.pdf", true, "PDF"},
        {"scan.final.pdf", true, "PDF"}, {"x.docx", true, "DOC"},     {"a-b.PDF", true, "PDF"},
        {"README", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invoices::isAcceptedAttachmentName(QString::fromUtf8(c.name)), c.accepted);
        // Clears the file requests as well as the boxes, so the counts below belong to this case
        // alone.
        messages_.clear();
        list_->trigger(ListAction::Insert);
        FormController& f = form();
        messages_.answerFile(folder + QStringLiteral("/") + QString::fromUtf8(c.name));
        f.pressButton(field(u"ERACPRIL:IMEPRILOGE"));
        ASSERT_EQ(messages_.fileRequests().size(), 1u);
        EXPECT_EQ(messages_.fileRequests()[0].title,
                  QStringLiteral(" Izberite prilogo, ki jo želite dodati izdelanemu eRAČUNU ..."));
        // The chosen path is split into name and folder, the folder keeping its closing slash. A
        // refused name is still filled in; the warning does not clear the field.
        EXPECT_EQ(f.text(field(u"ERACPRIL:IMEPRILOGE")).trimmed(), QString::fromUtf8(c.name));
        EXPECT_EQ(f.text(field(u"ERACPRIL:FORMATPRILOGE")).trimmed(), QString::fromUtf8(c.format));
        EXPECT_EQ(f.text(field(u"ERACPRIL:POTDOPRILOGE")).trimmed(), folder + QStringLiteral("/"));
        EXPECT_EQ(messages_.shown().size(), c.accepted ? 0u : 1u);
        // Confirming a refused name gives a second box after the one shown at choosing, and the
        // form stays open until it is cancelled.
        f.ok();
        EXPECT_EQ(anyFormOpen(), !c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(messages_.shown().size(), 2u);
            EXPECT_TRUE(messages_.shown()[1].text.contains(QStringLiteral("eBanka ne bo sprejela")));
            form().cancel();
        }
    }
    // Five of the seven names are taken and get 3 to 7 in turn; the cancelled forms use up no
    // number. Number 4 is therefore scan.final.pdf, whose stored format is read next.
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT formatpriloge FROM eracpril WHERE identracun = 5 AND zapstev = 4"))
                  .value(0)
                  .trimmed(),
              QStringLiteral("PDF"));
}

// The name and folder come through the chooser: the focus entering the name goes on to
// its "..." button, entering the folder on to the description. After the chooser (a file
// chosen or the dialog cancelled) a name the e-bank does not take is warned of and the
// focus goes to PREKLIČI, any other name sends it to the description.
TEST_F(EInvoiceAttachmentsTest, TheFocusGoesThroughTheChooserAndToPrekliciAfterTheWarning)
{
    const QString folder = folder_.path() + QStringLiteral("/");
    const struct {
        const char* typed;   // in the name field before the chooser
        const char* chosen;  // nullptr: the dialog cancelled
        bool warned;
    } cases[] = {
        {"", "Pogodba 1.pdf", true}, {"", "Račun.pdf", true},         {"", "Pogodba_1.pdf", false},
        {"Račun.pdf", nullptr, true}, {"Pogodba_1.pdf", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + (c.chosen ? c.chosen : "(cancelled)"));
        messages_.clear();
        list_->trigger(ListAction::Insert);
        FormController& f = form();
        const int name = field(u"ERACPRIL:IMEPRILOGE");
        // The focus still counts as being on the name field, but on its button part, so the two
        // are checked separately.
        f.fieldSelected(name);
        EXPECT_EQ(f.focus(), name);
        EXPECT_TRUE(f.fieldButtonFocused());
        f.fieldSelected(field(u"ERACPRIL:POTDOPRILOGE"));
        EXPECT_EQ(f.focus(), field(u"ERACPRIL:OPISPRILOGE"));
        EXPECT_FALSE(f.fieldButtonFocused());

        // Puts a name in the field as if it were there before the chooser opened. With the dialog
        // cancelled this old name stays, and it is checked just like a newly chosen one.
        f.setValue(name, platform::data::Value{QString::fromUtf8(c.typed)});
        messages_.answerFile(c.chosen ? std::optional<QString>(folder + QString::fromUtf8(c.chosen)) : std::nullopt);
        f.pressButton(name);
        ASSERT_EQ(messages_.shown().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
        }
        EXPECT_EQ(f.focus(), c.warned ? FormController::kCancelFocus : field(u"ERACPRIL:OPISPRILOGE"));
        // The form now holds changes, so cancelling asks whether to save them. The answer must be
        // queued first, and No keeps every case from storing a row.
        messages_.answer(2);  // "Save Record": No
        f.cancel();
        EXPECT_FALSE(anyFormOpen());
    }
}

TEST_F(EInvoiceAttachmentsTest, TooLongFolderOrNameIsRefusedNotCut)
{
    // 150 letters on top of the temporary folder's own path are over the limit of 150 for certain.
    // The name below has 101 letters and ".pdf", 105 in all, against a limit of 100.
    const QString longFolder = folder_.path() + QStringLiteral("/") + QString(150, u'd');
    const QString longName = QString(101, u'n') + QStringLiteral(".pdf");
    const struct {
        QString path;
        const char* text;
    } cases[] = {
        {longFolder + QStringLiteral("/Pogodba.pdf"), " Pot do priloge je daljša od 150 znakov !"},
        {folder_.path() + QStringLiteral("/") + longName, " Ime priloge je daljše od 100 znakov !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages_.clear();
        list_->trigger(ListAction::Insert);
        FormController& f = form();
        messages_.answerFile(c.path);
        f.pressButton(field(u"ERACPRIL:IMEPRILOGE"));
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(QString::fromUtf8(c.text)));
        // Both fields stay empty even though only one part is too long: a file is taken as a whole
        // or not at all.
        EXPECT_TRUE(f.text(field(u"ERACPRIL:IMEPRILOGE")).trimmed().isEmpty());
        EXPECT_TRUE(f.text(field(u"ERACPRIL:POTDOPRILOGE")).trimmed().isEmpty());
        f.ok();  // nothing to store: the name is required
        ASSERT_TRUE(anyFormOpen());
        form().cancel();
    }
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2"}));
}

TEST_F(EInvoiceAttachmentsTest, GeneratedAttachmentsAndOtherWorkstationsAreNotChanged)
{
    // Adds number 3, the only attachment of the run's own that may be changed or deleted; 1 and 2
    // are the generated ones.
    addFile(folder_.path() + QStringLiteral("/Pogodba.pdf"));
    // Three outcomes: a generated attachment leaves the action enabled but answers with a notice
    // and no form; an added one asks first, and only answer 1 opens the form; another
    // workstation's has the action disabled, and triggering it anyway shows nothing.
    const struct {
        std::uint32_t identity;
        int number;
        ListAction action;
        int answer;  // to the question; 0: none asked
        bool enabled;
        const char* title;  // the box shown; empty: none
        bool formOpens;
    } cases[] = {
        {kOwn, 1, ListAction::Change, 0, true, " OBVESTILO", false},
        {kOwn, 2, ListAction::Delete, 0, true, " OBVESTILO", false},
        {kOwn, 3, ListAction::Change, 2, true, " POMEMBNO OPOZORILO", false},
        {kOwn, 3, ListAction::Delete, 1, true, " POMEMBNO OPOZORILO", true},
        {kOther, 3, ListAction::Change, 0, false, "", false},
        {kOther, 3, ListAction::Delete, 0, false, "", false},
        {kOther, 1, ListAction::Change, 0, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.identity << "/" << c.number << " " << int(c.action));
        highlight(c.identity, c.number);
        EXPECT_EQ(list_->isEnabled(c.action), c.enabled);
        messages_.clear();
        if (c.answer)
            messages_.answer(c.answer);
        list_->trigger(c.action);
        EXPECT_EQ(titles(), c.title[0] ? Texts{QString::fromUtf8(c.title)} : Texts{});
        EXPECT_EQ(anyFormOpen(), c.formOpens);
        if (c.formOpens) {
            EXPECT_EQ(form().windowTitle(), QStringLiteral("Deleting a eRACPRIL Record"));
            // The deletion is given up here, so number 3 is still stored at the end.
            form().cancel();
        }
    }
    EXPECT_EQ(numbers(kOther), (Texts{"1", "2", "3"}));
    EXPECT_EQ(numbers(kOwn), (Texts{"1", "2", "3"}));
}

TEST_F(EInvoiceAttachmentsTest, FormTitlesFollowTheRequest)
{
    list_->trigger(ListAction::Insert);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Adding a eRACPRIL Record"));
    // A new attachment starts with the run's identity and the number after the two stored ones.
    EXPECT_EQ(form().text(field(u"ERACPRIL:IDENTRACUN")).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(form().text(field(u"ERACPRIL:ZAPSTEV")).trimmed(), QStringLiteral("3"));
    // Without a name the form reports the missing field and stays open, so it still has to be
    // cancelled.
    form().ok();  // no name
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" INFORMACIJA"), QStringLiteral("\"Ime priloge\" podatek mora biti vnešen !")}}));
    form().cancel();
}

}  // namespace test_einvoiceattachments
