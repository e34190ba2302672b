// The manual help without a help window: F1 over the controls of a window
// laid out as the instrument window, the pages and addresses of topics, and
// the default browser that gets them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "HelpFixture.h"
#include "ScriptedDialogs.h"
#include "app/help/SorvelManualServer.h"
#include "platform/FormClass.h"

using namespace zentrel;

namespace {

// A window that carries the instrument window's class name and the names of
// a few of its panels: LeftPanel with a button of no topic of its own, and
// TopPanel with a disabled one.
struct TInstrumentLayout {
    // Declared first because the panels below take its address as their parent. The window is held
    // by value and deletes its child widgets when the layout goes out of scope.
    QWidget Window;
    QWidget* LeftPanel = new QWidget(&Window);
    QPushButton* Purge = new QPushButton("Purge", LeftPanel);
    QWidget* TopPanel = new QWidget(&Window);
    QPushButton* Live = new QPushButton("Live", TopPanel);

    TInstrumentLayout() {
        SetFormClass(Window, "TAcqForm");
        LeftPanel->setObjectName("LeftPanel");
        Purge->setObjectName("PurgeBtn");
        TopPanel->setObjectName("TopPanel");
        Live->setEnabled(false);
        new QVBoxLayout(LeftPanel);
        LeftPanel->layout()->addWidget(Purge);
        new QVBoxLayout(TopPanel);
        TopPanel->layout()->addWidget(Live);
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(LeftPanel);
        layout->addWidget(TopPanel);
        Window.resize(400, 300);
        Window.show();
        Window.activateWindow();
        // The tests turn widget positions into screen positions, so the window must be laid out
        // and on screen before the mouse is moved.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
};

void PointAt(const QWidget* control) { QCursor::setPos(control->mapToGlobal(control->rect().center())); }

// sendEvent delivers the key before it returns, so a test can look at Opened() on the next line
// without waiting.
void PressF1(QWidget* receiver, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(receiver, &key);
}

class ManualHelpTest : public zentrel::test::HelpFixture {};

}  // namespace

TEST_F(ManualHelpTest, F1OpensThePageOfTheControlUnderTheMouse) {
    InstallManual();
    TInstrumentLayout acq;
    struct TCase {
        QWidget* Control;
        const char* Page;
    };
    // The button has no topic and gets its panel's page. The disabled button still leads to the
    // page of the panel it lies in, and a point on the bare window gives the page of the window
    // itself.
    const TCase cases[] = {
        {acq.LeftPanel, "/scanning/reviewing.html"},
        {acq.Purge, "/scanning/reviewing.html"},
        {acq.Live, "/scanning/exposure.html"},
        {&acq.Window, "/getting-started/tour.html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        Opened().clear();
        // The centre of the window would fall on a panel or button, so this case points at the
        // corner pixel (1, 1), in the layout's margin.
        if (c.Control == &acq.Window)
            QCursor::setPos(acq.Window.mapToGlobal(QPoint(1, 1)));
        else
            PointAt(c.Control);
        // The key goes to the same button in every case, so a different page can come only from
        // the mouse position.
        PressF1(acq.Purge);
        ASSERT_EQ(Opened().size(), 1);
        EXPECT_TRUE(Opened()[0].startsWith("http://127.0.0.1:")) << Opened()[0].toStdString();
        EXPECT_TRUE(Opened()[0].endsWith(c.Page)) << Opened()[0].toStdString();
    }
}

TEST_F(ManualHelpTest, OnlyAPlainF1Counts) {
    InstallManual();
    TInstrumentLayout acq;
    // A plain F1 at this spot opens a page, as the test above shows, so an empty list here is due
    // to the modifier or the auto-repeat.
    PointAt(acq.Purge);
    PressF1(acq.Purge, Qt::ShiftModifier);
    PressF1(acq.Purge, Qt::ControlModifier);
    PressF1(acq.Purge, Qt::AltModifier);
    PressF1(acq.Purge, Qt::NoModifier, true);
    EXPECT_TRUE(Opened().isEmpty());

    // A bare widget stands for the help window: its form class name alone is enough for F1 in it
    // to open nothing.
    QWidget helpWindow;
    SetFormClass(helpWindow, "THelpWindow");
    helpWindow.show();
    helpWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&helpWindow));
    PressF1(&helpWindow);
    EXPECT_TRUE(Opened().isEmpty());
}

// No control sees the F1 that opened the manual.
TEST_F(ManualHelpTest, TheHandledKeyReachesNoControl) {
    InstallManual();
    TInstrumentLayout acq;
    // Counts the key presses that get as far as the button's event filters; returning false lets
    // them go on to the button.
    struct TKeySpy : QObject {
        int Presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++Presses;
            return false;
        }
    } spy;
    acq.Purge->installEventFilter(&spy);
    PointAt(acq.Purge);
    PressF1(acq.Purge);
    EXPECT_EQ(Opened().size(), 1);
    EXPECT_EQ(spy.Presses, 0);
    // An auto-repeated F1 is not taken as a help request and goes on to the control. The count of
    // 1 also proves that the spy works, which gives the 0 above its meaning.
    PressF1(acq.Purge, Qt::NoModifier, true);
    EXPECT_EQ(spy.Presses, 1);
}

TEST_F(ManualHelpTest, UnderAModalDialogOtherWindowsDoNotCount) {
    InstallManual();
    TInstrumentLayout acq;
    QDialog organism;
    SetFormClass(organism, "TOrganismDlg");
    // Qt applies a modality when the window is shown, so it has to be set before show().
    organism.setWindowModality(Qt::ApplicationModal);
    organism.resize(200, 100);
    organism.show();
    organism.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&organism));
    // The mouse is put over a panel of the blocked window, yet the control found must belong to
    // the dialog, and the page must be the dialog's.
    PointAt(acq.LeftPanel);
    EXPECT_EQ(ControlUnderMouse()->window(), &organism);
    PressF1(&organism);
    ASSERT_EQ(Opened().size(), 1);
    EXPECT_TRUE(Opened()[0].endsWith("/plates/saving.html#organisms")) << Opened()[0].toStdString();
}

TEST_F(ManualHelpTest, TopicsGiveTheirPagesAndAnchors) {
    InstallManual();
    struct TCase {
        const char* Topic;
        const char* Ending;
    };
    // A topic is a page without its extension, with an optional anchor after "#". If the page does
    // not exist, the start page is opened and the anchor is dropped, since it belonged to the
    // missing page.
    const TCase cases[] = {
        {"scanning/reviewing#the-tables", "/scanning/reviewing.html#the-tables"},
        {"scanning/reviewing", "/scanning/reviewing.html"},
        {"scanning/missing#the-tables", "/index.html"},
        {"", "/index.html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Topic);
        Opened().clear();
        ShowManualTopic(c.Topic);
        ASSERT_EQ(Opened().size(), 1);
        EXPECT_TRUE(Opened()[0].endsWith(c.Ending)) << Opened()[0].toStdString();
    }
    EXPECT_EQ(ResolveTopicPage("scanning/missing#x", Root()).Anchor, "");
    EXPECT_EQ(ResolveTopicPage("plates/saving#organisms", Root()).Page, "plates/saving.html");
}

TEST_F(ManualHelpTest, WithoutTheServerPagesAreFiles) {
    InstallManual();
    FreeManualServer();
    const QString url = ManualPageURL("scanning/reviewing.html", Root());
    EXPECT_EQ(url, "file://" + Root() + "scanning/reviewing.html");
    EXPECT_TRUE(url.startsWith("file:///"));
}

TEST_F(ManualHelpTest, TheInstalledManualComesFirst) {
    InstallManual();
    EXPECT_EQ(FindManualRoot(), Root());
    // The index file is left empty: its existence is enough to make this folder win over the one
    // found before.
    QDir().mkpath(Docs() + "Zentrel/Manual");
    QFile index(Docs() + "Zentrel/Manual/index.html");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_EQ(FindManualRoot(), Docs() + "Zentrel/Manual/");
    // Empty registrations leave no manual to find, although the index file written above is still
    // on disk.
    RegisterManual("", "", "");
    EXPECT_EQ(FindManualRoot(), "");
}

TEST_F(ManualHelpTest, WithoutAManualTheOperatorIsToldWhereItBelongs) {
    // InstallManual() is not called here, so the request ends in a message box, which the scripted
    // mrOk answers.
    zentrel::test::TScriptedDialogs dialogs({mrOk});
    ShowManualTopic("scanning/reviewing");
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_EQ(dialogs.Texts()[0], "The user manual was not found. It is installed in\r\n" + Docs() + "Zentrel/Manual");
    EXPECT_TRUE(Opened().isEmpty());
    EXPECT_FALSE(ManualServerRunning());
}

TEST_F(ManualHelpTest, TopicsAreKeptByKeyInAnyCase) {
    // The key is the form class name, a dot and the panel's object name. The button has no topic,
    // so the lookup climbs to the panel; no control, or one without a registered parent, gives an
    // empty topic.
    RegisterHelpTopic("TAcqForm.LeftPanel", "plates/project");
    TInstrumentLayout acq;
    EXPECT_EQ(HelpTopicFor(acq.Purge), "plates/project");
    EXPECT_EQ(HelpTopicFor(nullptr), "");
    QWidget stray;
    EXPECT_EQ(HelpTopicFor(&stray), "");
}
