/*
 * Checks the window's fixed layout, takes pictures of its long pages, and tests the echo guard
 * TCheckList by itself. The layout tests open the window through the fixture and find controls by
 * object name. The guard tests need no window: one drives the list with plain objects, the other
 * uses it as mirrored controls do, where a control's change handler sets the members not yet done
 * and then reports its own.
 */
#include <QDir>
#include <QLabel>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "AcqFormSupport.h"

namespace zentrel::test {
namespace {

using AcqFormLayoutTest = TAcqFormTest;

TEST_F(AcqFormLayoutTest, ControlsCarryTheirNames) {
    TAcqForm& w = Open();
    for (const char* name : {"Panel2", "DBLabel", "LidSensor", "HelpBtn", "ExitBtn", "FullScreenBtn", "OpenBtn",
                             "SaveBtn", "PlateImageBtn", "GetColoniesBtn", "ClearAllbtn", "DangerButton", "LoadBtn",
                             "CytomatBtn", "LeftPanel", "ThumbView", "HideThumbView", "PurgeBtn", "RightPanel",
                             "Panel8", "ProfileName", "HideBtn", "PageControl1", "BigVelmarTab", "MiniVelmarTab",
                             "CentralPanel", "TopPanel", "LivePlatePanel", "LiveLaserPanel", "BottomPanel",
                             "PlateImagePanel", "LaserImagePanel", "StatusBar", "Progress", "emails", "TestEmails"})
        EXPECT_NE(w.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Both the titles and their order are fixed here, so a new or moved tab has to be entered in
    // this list.
    const QStringList tabs = {"Control", "Find Colonies", "Colony Table", "Options",
                              "Service", "Project",       "Log",          "Jukebox"};
    ASSERT_EQ(w.PageControl1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) EXPECT_EQ(w.PageControl1->tabText(i), tabs[i]);
    // The edit lies two levels below the page, inside a container of its own.
    EXPECT_EQ(w.emails->parentWidget()->parentWidget(), w.Page("Options"));
    EXPECT_FALSE(w.DangerButton->isVisibleTo(&w));
}

// Takes pictures of the window and its long pages when ZENTREL_SCREENSHOTS
// names a folder.
TEST_F(AcqFormLayoutTest, TheWindowOnTheSimulatedModelTwo) {
    TAcqForm& w = Open(2);
    w.resize(1600, 1000);
    w.show();
    w.emails->setPlainText("lab@example.org\noperator@example.org");
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    for (const char* page : {"Control", "Find Colonies", "Options", "Service"}) {
        // The tab control accepts only its own direct pages, and that page is two parents above
        // the widget Page returns.
        w.PageControl1->setCurrentWidget(w.Page(page)->parentWidget()->parentWidget());
        // Gives the event loop time to lay out and paint the newly shown page before it is
        // grabbed.
        QTest::qWait(50);
        const QPixmap picture = w.grab();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(QString("instrument-window-%1.png").arg(QString(page).toLower().replace(' ', '-'))));
    }
}

TEST(CheckListTest, MembersComeOnceAndACycleEndsWhenEveryMemberReported) {
    QObject a, b, c;
    TCheckList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    // Add returns the member's position, or -1 for one already in the list, which then stays as it
    // was.
    EXPECT_EQ(list.Add(&a), -1);
    EXPECT_EQ(list.Add(&c), 2);
    list.Done(&a);
    // A repeated report counts once: b and c are still awaited.
    list.Done(&a);
    EXPECT_TRUE(list.IsDone(&a));
    list.Done(&b);
    EXPECT_TRUE(list.IsDone(&b));
    EXPECT_FALSE(list.IsDone(&c));
    list.Done(&c);
    // The report of c was the last one missing, so the cycle ended and every mark was cleared for
    // the next.
    for (QObject* o : {&a, &b, &c}) EXPECT_FALSE(list.IsDone(o));
    // A member taken out leaves the cycle to the others: with a and b done,
    // taking out c ends it.
    list.Done(&a);
    list.Done(&b);
    list.Remove(&c);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.IsDone(&a));
    list.Done(&a);
    list.Remove(&a);
    // The mark of a goes with its membership; b has not reported, so no cycle ends here.
    EXPECT_FALSE(list.IsDone(&a));
    list.Done(&b);
    EXPECT_FALSE(list.IsDone(&b)) << "b alone makes a whole cycle";
}

// Three spin boxes mirroring one value through the echo guard: a change on
// any of them reaches the two others once and comes back to none.
TEST(CheckListTest, MirroredControlsTakeAChangeOnceEach) {
    QSpinBox edits[3];
    int changes[3] = {0, 0, 0};
    TCheckList list;
    for (QSpinBox& e : edits) {
        e.setRange(0, 255);
        list.Add(&e);
    }
    for (int i = 0; i < 3; ++i)
        QObject::connect(&edits[i], &QSpinBox::valueChanged, [&, i](int value) {
            ++changes[i];
            for (QSpinBox& other : edits)
                if (&other != &edits[i] && !list.IsDone(&other)) other.setValue(value);
            list.Done(&edits[i]);
        });
    // The handlers nest: box 1 sets box 0, which sets box 2. Setting a box to the value it already
    // has sends no signal, so nothing runs twice. The reports then come in the order 2, 0, 1, and
    // the last one clears the list.
    edits[1].setValue(90);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(edits[i].value(), 90) << i;
        EXPECT_EQ(changes[i], 1) << i;
    }
    // Starts from another box and works only if the first change left no marks behind; a box still
    // marked done would be skipped and stay at 90.
    edits[2].setValue(40);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(edits[i].value(), 40) << i;
}

}  // namespace
}  // namespace zentrel::test
