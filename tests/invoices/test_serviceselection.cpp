// The service-invoice selection window: opens on the main warehouse with the settings'
// invoice kind (51 when the setting is 0), whatever another window left; passes on the
// kind shown, typed or picked; refuses with a beep a kind that is not an invoice kind of
// the sales type (none, hidden, of another mark or sales type) and a warehouse that does
// not exist; hands the list its context by value.

#include <QFile>

#include "invoicelistfixture.h"
#include "invoices/serviceselection.h"
#include "invoices/servicelist.h"

namespace test_serviceselection {

using invoices::ServiceSelection;
using namespace platform::ui;
using namespace invoicetest;

// Stands in for all that surrounds the selection window: the starter, both pickers, the beep and
// the focus are answered or recorded here. A test drives the window by its own methods and reads
// what it asked for from started_, focus_ and beeps_.
class ServiceSelectionTest : public InvoiceTest {
protected:
    ServiceSelectionTest()
    {
        // The starter is handed to the shell, not to one window, and the lambda keeps a pointer to
        // this object. It opens nothing: the procedure and its values go into started_, and true
        // reports the start as done.
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
                started_.emplace_back(procedure, values);
                return true;
            });
    }
    // The installed lambda captures this, so an empty starter has to replace it before the object
    // is gone; left in, a later start would write into a destroyed started_.
    ~ServiceSelectionTest() override { shell::installWindowStarter({}); }

    // Sets the hooks before open() runs, so that a beep, a focus move or a picker called while the
    // window opens is already caught.
    std::unique_ptr<ServiceSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<ServiceSelection>(context);
        s->beep = [this] { ++beeps_; };
        s->focus = [this](ServiceSelection::Focus f) { focus_.push_back(f); };
        // A picked kind is left as the current SFVRPROM record of the caller's context and
        // reported by Completed; with pickKind_ 0 no record is touched and the answer is
        // Cancelled.
        s->kindPicker = [this](WindowContext& c, Request, Continuation done) {
            auto& kinds = *c.data().file(u"SFVRPROM");
            if (pickKind_) {
                kinds.record().clear();
                // The sales type is taken from the context the window passed in, not from a
                // constant, so the key is looked up under V or M as the row has it.
                kinds.record().setText(u"VRSTAPRODAJE", c.values.value(shell::contextkey::VrstaProdaje).toString());
                kinds.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
                kinds.record().setInteger(u"VRSTAPROMETA", pickKind_);
                EXPECT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), platform::data::Status::Ok);
            }
            done(pickKind_ ? Response::Completed : Response::Cancelled);
        };
        // Takes pickUnit_ and completes each time. As with the kind, the choice travels back as
        // the fetched SFENOTE record, since done() carries only the response.
        s->warehousePicker = [this](WindowContext& c, Request, Continuation done) {
            auto& units = *c.data().file(u"SFENOTE");
            units.record().clear();
            units.record().setInteger(u"ENOTA", pickUnit_);
            EXPECT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), platform::data::Status::Ok);
            done(Response::Completed);
        };
        EXPECT_TRUE(s->open());
        return s;
    }

    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<ServiceSelection::Focus> focus_;
    int beeps_ = 0;
    // At 0 the kind picker answers Cancelled; a test sets a number only round the call that is to
    // pick.
    int pickKind_ = 0;
    int pickUnit_ = 2;
};

TEST_F(ServiceSelectionTest, EachWayOfChoosingEndsInABeepOrTheListsContext)
{
    // Sales type M gets kind 50 and not 52, so that under M a typed 50 is accepted and a typed 52
    // is refused.
    kind("M", "F", 50, "Storitveni MP");
    enum class How { Shown, Typed, Picked };
    const struct {
        const char* name;
        const char* salesSetting;  // "VrstaProdajeVP"; nullptr: none
        int kindSetting;           // VrstaPrometaRacun
        int noteKindLeft;          // GLO:VrstaPrometa as a delivery-note window left it
        How how;
        int kind;           // typed or picked
        int unit;           // typed; 0: left as opened; -1: picked (2)
        const char* sales;  // expected: the list's sales type
        int expectedKind;   // 0: refused at the kind
        int expectedUnit;   // 0: refused at the warehouse
    } cases[] = {
        {"setting's kind shown", nullptr, 51, 0, How::Shown, 0, 0, "V", 51, 1},
        {"setting 0 is 51", nullptr, 0, 0, How::Shown, 0, 0, "V", 51, 1},
        {"note kind left elsewhere", nullptr, 51, 31, How::Shown, 0, 0, "V", 51, 1},
        {"typed", nullptr, 51, 31, How::Typed, 50, 0, "V", 50, 1},
        {"picked", nullptr, 51, 31, How::Picked, 50, 0, "V", 50, 1},
        {"none typed", nullptr, 51, 0, How::Typed, 0, 0, "V", 0, 0},
        {"hidden", nullptr, 51, 0, How::Typed, 52, 0, "V", 0, 0},
        {"of another mark", nullptr, 51, 0, How::Typed, 31, 0, "V", 0, 0},
        {"not a kind at all", nullptr, 51, 0, How::Typed, 49, 0, "V", 0, 0},
        {"setting's kind missing", nullptr, 53, 0, How::Shown, 0, 0, "V", 0, 0},
        {"sales type M", "M", 51, 0, How::Typed, 50, 0, "M", 50, 1},
        {"kind of V only under M", "M", 51, 0, How::Typed, 52, 0, "M", 0, 0},
        {"warehouse typed", nullptr, 51, 0, How::Shown, 0, 2, "V", 51, 2},
        {"warehouse picked", nullptr, 51, 0, How::Shown, 0, -1, "V", 51, 2},
        {"warehouse missing", nullptr, 51, 0, How::Shown, 0, 9, "V", 51, 0},
    };
    // Each row has its own context and window, and the shared values and recorders are set anew,
    // so no row depends on the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the M written by one row would still be in the file for the rows after it.
        QFile::remove(ini());
        WindowContext context(env_, QStringLiteral("selection"));
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        if (c.salesSetting) {
            ASSERT_TRUE(context.settings->write(QStringLiteral("PRODAJAVP"), QStringLiteral("VrstaProdajeVP"),
                                                QString::fromUtf8(c.salesSetting)));
        }
        // Two separate shared values: in "note kind left elsewhere" the first is 51 and the second
        // 31. A window that opened on the second would show 31, which the row "of another mark"
        // expects to be refused.
        shell::globals().VRSTAPROMETARACUN = std::uint16_t(c.kindSetting);
        shell::globals().VrstaPrometa = std::uint16_t(c.noteKindLeft);
        beeps_ = 0;
        focus_.clear();
        started_.clear();
        auto s = openSelection(context);
        // Checked before anything is entered: rows with unit 0 go on with this warehouse.
        EXPECT_EQ(s->warehouse(), 1);
        if (c.how == How::Typed)
            s->typeKind(std::uint16_t(c.kind));
        if (c.how == How::Picked) {
            // Focusing the kind field is what calls the picker here. The number goes back to 0 at
            // once, so a picker called again later in the row would cancel instead of choosing for
            // it.
            pickKind_ = c.kind;
            s->kindFocused();
            pickKind_ = 0;
        }
        if (c.unit > 0)
            s->typeWarehouse(std::uint16_t(c.unit));
        if (c.unit < 0)
            s->pickWarehouse();
        const ServiceSelection::Outcome outcome = s->proceed();
        // A kind of 0 decides the expected outcome first, because rows refused at the kind carry 0
        // for the warehouse too. "warehouse missing" has kind 51 and unit 0, so it expects
        // UnknownWarehouse.
        if (c.expectedKind == 0 || c.expectedUnit == 0) {
            const bool atKind = c.expectedKind == 0;
            EXPECT_EQ(outcome,
                      atKind ? ServiceSelection::Outcome::UnknownKind : ServiceSelection::Outcome::UnknownWarehouse);
            EXPECT_EQ(beeps_, 1);
            // The whole vector is compared, so a second focus move would fail the row as well as a
            // wrong one.
            EXPECT_EQ(focus_, std::vector{atKind ? ServiceSelection::Focus::Kind : ServiceSelection::Focus::Warehouse});
            EXPECT_TRUE(started_.empty());
            continue;
        }
        EXPECT_EQ(outcome, ServiceSelection::Outcome::Started);
        EXPECT_EQ(beeps_, 0);
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].first, invoices::servicelist::kProcedure);
        // Read back from the values the starter received, so the checks below cover what the list
        // is handed and not what the selection window holds.
        const shell::DocumentContext chosen = shell::DocumentContext::from(started_[0].second);
        EXPECT_EQ(chosen.vrstaProdaje, QString::fromUtf8(c.sales));
        EXPECT_EQ(chosen.oznakaDokumenta, u"F");
        EXPECT_EQ(chosen.vrstaPrometa, c.expectedKind);
        EXPECT_EQ(chosen.enota, c.expectedUnit);
        // The note windows' shared kind is not touched.
        EXPECT_EQ(shell::globals().VrstaPrometa, c.noteKindLeft);
    }
}

// The kind is typed before the shared values change and proceed() comes after, so a window that
// read them again on proceeding would pass on 31 or 52 instead of 50.
TEST_F(ServiceSelectionTest, ALaterChangeOfTheSharedKindDoesNotReachTheChoice)
{
    shell::globals().VRSTAPROMETARACUN = 51;
    WindowContext context(env_, QStringLiteral("selection"));
    auto s = openSelection(context);
    s->typeKind(50);
    shell::globals().VrstaPrometa = 31;  // another window chooses meanwhile
    shell::globals().VRSTAPROMETARACUN = 52;
    ASSERT_EQ(s->proceed(), ServiceSelection::Outcome::Started);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(shell::DocumentContext::from(started_[0].second).vrstaPrometa, 50);
    // Opening again: the setting's kind, not the one chosen last.
    shell::globals().VRSTAPROMETARACUN = 51;
    // The first window still holds 50 and VrstaPrometa is still 31, so the expected 51 differs
    // from both and matches the setting just put back.
    WindowContext again(env_, QStringLiteral("again"));
    EXPECT_EQ(openSelection(again)->kind(), 51);
}

}  // namespace test_serviceselection
