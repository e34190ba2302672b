// The manual from the instrument window: its set-up registers the topics,
// each named place of the window finds its page, F1 over the left panel and
// the Help button open their pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "../help/HelpFixture.h"
#include "AcqFormSupport.h"
#include "app/help/ManualHelp.h"

using namespace zentrel;

namespace {

// The help environment surrounds the window: the manual is installed before the base set-up and
// released only after the base tear-down has deleted the window.
class AcqHelpTest : public test::TAcqFormTest {
protected:
    std::unique_ptr<test::THelpEnvironment> Help;

    void SetUp() override {
        Help = std::make_unique<test::THelpEnvironment>();
        Help->InstallManual();
        TAcqFormTest::SetUp();
    }
    void TearDown() override {
        TAcqFormTest::TearDown();
        Help.reset();
    }
};

}  // namespace

TEST_F(AcqHelpTest, EveryNamedPlaceFindsItsPage) {
    Open();
    struct TCase {
        const char* Name;
        const char* Topic;
    };
    // The names are the object names of the controls, not their titles. A topic may end in "#" and
    // a section of its page, and the comparison covers that part too.
    const TCase cases[] = {
        {"Panel2", "reference/toolbar"},
        {"LeftPanel", "scanning/reviewing"},
        {"TopPanel", "scanning/exposure"},
        {"PlateImagePanel", "scanning/plate-image"},
        {"Panel7", "scanning/choosing-colonies"},
        {"LaserImagePanel", "scanning/reviewing#the-large-image"},
        {"Panel8", "reference/profiles"},
        {"TabSheet1", "reference/tabs#control"},
        {"TabSheet2", "scanning/finding-colonies"},
        {"TabSheet3", "scanning/reviewing#the-tables"},
        {"TabSheet5", "reference/tabs#options"},
        {"CalibrationSheet", "instrument/service"},
        {"BigVelmarTab", "instrument/calibration#big-velmar"},
        {"MiniVelmarTab", "instrument/calibration#mini-velmar"},
        {"CameraPage", "instrument/calibration#colour-plate-camera"},
        {"TestDrive", "automation/test-drive"},
        {"TabSheet7", "instrument/service#staff-only"},
        {"CacheTab", "scanning/scanning#following-colonies-over-time"},
        {"ProjectPage", "plates/project"},
        {"TabSheet6", "instrument/service#the-log-tab"},
        {"JukeBox", "instrument/service#the-jukebox-tab"},
    };
    // The window itself has a topic as well, the one for places that no panel inside it claims.
    EXPECT_EQ(HelpTopicFor(Window), "getting-started/tour");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QWidget* place = Child<QWidget>(c.Name);
        // Child only records a missing control and returns null, so the test has to stop here
        // before using it.
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(HelpTopicFor(place), c.Topic);
    }
    // A control inside a panel, without a topic of its own.
    EXPECT_EQ(HelpTopicFor(Child<QWidget>("PurgeBtn")), "scanning/reviewing");
    // Gets the topic of Panel2 in the same way, from the panel around it.
    EXPECT_EQ(HelpTopicFor(Child<QWidget>("HelpBtn")), "reference/toolbar");
}

TEST_F(AcqHelpTest, F1AndTheHelpButtonOpenTheirPages) {
    TAcqForm& w = Open();
    w.show();
    w.activateWindow();
    // The panel's place on the screen is needed next, so the window must be up first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget* panel = Child<QWidget>("LeftPanel");
    // The mouse is put over the panel and the key is sent to the panel too, so both point to the
    // same topic.
    QCursor::setPos(panel->mapToGlobal(panel->rect().center()));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(panel, &key);
    ASSERT_EQ(Help->Opened.size(), 1);
    // Only the start and the end of the address are compared, since the port number between them
    // is left open.
    EXPECT_TRUE(Help->Opened[0].startsWith("http://127.0.0.1:")) << Help->Opened[0].toStdString();
    EXPECT_TRUE(Help->Opened[0].endsWith("/scanning/reviewing.html")) << Help->Opened[0].toStdString();

    Child<QPushButton>("HelpBtn")->click();
    ASSERT_EQ(Help->Opened.size(), 2);
    // The button opens the manual's front page, although F1 on the same button would look up the
    // toolbar topic.
    EXPECT_TRUE(Help->Opened[1].endsWith("/index.html")) << Help->Opened[1].toStdString();
}
