#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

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
    const QStringList tabs = {"Control", "Find Colonies", "Colony Table", "Options",
                              "Service", "Project",       "Log",          "Jukebox"};
    ASSERT_EQ(w.PageControl1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) EXPECT_EQ(w.PageControl1->tabText(i), tabs[i]);
    EXPECT_EQ(w.emails->parentWidget()->parentWidget(), w.Page("Options"));
    EXPECT_FALSE(w.DangerButton->isVisibleTo(&w));
}

}  // namespace
}  // namespace zentrel::test
