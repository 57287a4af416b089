// Window places kept in the settings file.

#include "platform/ui/placement.h"

#include "platform/config/inifile.h"
#include "support/testsupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace test_placement {

using namespace platform;
using namespace platform::ui;

// Checks that a window's place survives the trip through a settings file. The write and read
// functions are tried first with plain rectangles, then the store and restore functions with real
// widgets. Each test starts with an empty temporary folder and works in one section of one file,
// so a key is there only if that test wrote it.
class PlacementTest : public ::testing::Test {
protected:
    // Declared before settings_, whose initializer asks it for the file's path; members are built
    // in the order of declaration.
    testsupport::TempFolder folder_;
    Settings settings_{std::make_shared<IniFile>(folder_.file(QStringLiteral("kal.ini")))};
    const QString section_ = QStringLiteral("UpdateNAMES");
};

TEST_F(PlacementTest, KeysWrittenAndReadBack)
{
    EXPECT_FALSE(readWindowPlacement(settings_, section_));
    // A minimized window writes no Maximize key, so its icon-time rectangle cannot pass for a
    // stored place.
    writeWindowPlacement(settings_, section_, WindowShown::Minimized, QRect(1, 2, 3, 4), Sizing::Resizable);
    EXPECT_FALSE(settings_.value(section_, QStringLiteral("Maximize")));
    writeWindowPlacement(settings_, section_, WindowShown::Normal, QRect(10, 20, 300, 200), Sizing::Resizable);
    auto p = readWindowPlacement(settings_, section_);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->maximized);
    EXPECT_EQ(p->geometry, QRect(10, 20, 300, 200));
    // Maximizing changes the flag but keeps the position stored before: 99,99 is passed in, and
    // 10,20 is read back.
    writeWindowPlacement(settings_, section_, WindowShown::Maximized, QRect(99, 99, 9, 9), Sizing::Resizable);
    p = readWindowPlacement(settings_, section_);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->maximized);
    EXPECT_EQ(p->geometry.topLeft(), QPoint(10, 20));
}

TEST_F(PlacementTest, FixedSizeWindowKeepsOnlyItsPosition)
{
    // Without Width and Height keys, the size reads back as 0 by 0 while the position stays 5,6.
    writeWindowPlacement(settings_, section_, WindowShown::Normal, QRect(5, 6, 70, 80), Sizing::Fixed);
    EXPECT_FALSE(settings_.value(section_, QStringLiteral("Width")));
    EXPECT_FALSE(settings_.value(section_, QStringLiteral("Height")));
    const auto p = readWindowPlacement(settings_, section_);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->geometry, QRect(5, 6, 0, 0));
}

TEST_F(PlacementTest, IncompleteOrUnreadablePlaceIsIgnored)
{
    struct Case {
        const char* maximize;
        const char* xPos;
    };
    // Each case spoils one key and keeps the other good. YPos is not written at all, and the last
    // read still succeeds without it.
    for (const Case c : {Case{"Mogoče", "10"}, Case{"", "10"}, Case{"No", ""}, Case{"No", "levo"}}) {
        settings_.write(section_, QStringLiteral("Maximize"), QString::fromUtf8(c.maximize));
        settings_.write(section_, QStringLiteral("XPos"), QString::fromUtf8(c.xPos));
        EXPECT_FALSE(readWindowPlacement(settings_, section_)) << c.maximize << " / " << c.xPos;
    }
    settings_.write(section_, QStringLiteral("Maximize"), QStringLiteral("yes"));  // any case
    settings_.write(section_, QStringLiteral("XPos"), QStringLiteral(" 7 "));
    const auto p = readWindowPlacement(settings_, section_);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->maximized);
    EXPECT_EQ(p->geometry.x(), 7);
}

TEST_F(PlacementTest, WindowTakesItsStoredPlaceAndGivesItBack)
{
    QWidget stored;
    stored.setGeometry(30, 40, 320, 210);
    storeWindowPlacement(stored, settings_, section_, Sizing::Resizable);

    QWidget resizable;
    resizable.resize(100, 100);
    restoreWindowPlacement(resizable, settings_, section_, Sizing::Resizable);
    EXPECT_EQ(resizable.pos(), stored.pos());
    EXPECT_EQ(resizable.size(), QSize(320, 210));

    // The section holds 320 by 210, but a fixed window takes only the position from it.
    QWidget fixed;
    fixed.resize(100, 100);
    restoreWindowPlacement(fixed, settings_, section_, Sizing::Fixed);
    EXPECT_EQ(fixed.pos(), stored.pos());
    EXPECT_EQ(fixed.size(), QSize(100, 100));

    QWidget untouched;
    untouched.setGeometry(1, 2, 50, 60);
    restoreWindowPlacement(untouched, settings_, QStringLiteral("OtherSection"), Sizing::Resizable);
    EXPECT_EQ(untouched.geometry(), QRect(1, 2, 50, 60));
}

}  // namespace test_placement
