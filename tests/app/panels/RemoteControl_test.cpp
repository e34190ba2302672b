// The front panel of the two-sided instrument, made by the hidden main
// window on the two-sided simulator (four servo drives, the GPIO chip) with
// the test database: wiring and mirroring, barcodes, the side buttons,
// close, layout and docking, drops.

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "../shell/StealthSupport.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/PlateDrag.h"
#include "app/panels/RemoteControl.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/BarcodeSource.h"
#include "core/services/DefaultIniFile.h"
#include "core/windows/PaneDock.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// Stands in for the scanner. The tests send WM_BARCODE with both parameters zero, so the code can
// reach the panel only through this source; Code must be set before the message is sent.
class TScannedCode : public TBarcodeSource {
public:
    QString LastCode() const override { return Code; }
    QString Code;
};

// Each test starts with MakePanel, which builds the main window with both sides and the panel.
// Rows that a test needs are stored before that, and Side reaches the two instrument windows
// afterwards.
class RemoteControlTest : public TStealthTest {
protected:
    void SetUp() override {
        TStealthTest::SetUp();
        if (HasFatalFailure()) return;
        SetBarcodeSource(&Scanner);
    }
    void TearDown() override {
        // The source was given by address and Scanner ends with the fixture, so it is withdrawn
        // before anything else is taken down.
        SetBarcodeSource(nullptr);
        TStealthTest::TearDown();
    }
    // Both sides of the two-sided instrument with the panel; SideB starts
    // with auto exposure on and the magic number 137.
    TRemote& MakePanel() {
        // The drives, the settings and the panel's factory all have to be in place before Make,
        // which builds the windows from them. A value written to the settings later would not be
        // the starting value that the tests expect.
        AddPelsoraDrives();
        Gizmo({{"GizmoModel", "PELSORA"}, {"DeviceName", "SideA"}, {"GizmoModel2", "PELSORA"},
               {"DeviceName2", "SideB"}});
        TIniFile sideB(InstrumentFile("SideB"));
        sideB.WriteBool("Main", "AutoExposure", true);
        sideB.WriteInteger("Main", "MagicNumber", 137);
        Options.MakeRemote = MakeRemote;
        TStealth& s = Make();
        auto* panel = dynamic_cast<TRemote*>(s.Remote.get());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    TAcqForm& Side(int i) { return *Stealth->DeviceList.Window(i); }
    // Answers posted messages until Done holds, at most 20 s.
    template <class F>
    static bool ProcessUntil(F Done) {
        // Done is asked before each pass and once more after the last, so a condition met by the
        // final pass still counts.
        for (int i = 0; i < 1000 && !Done(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return Done();
    }
    // The pixel in the middle of an image control's picture.
    static QRgb Middle(const QLabel* image) {
        const QImage picture = image->pixmap().toImage();
        // A missing picture reads as 0, which is black and none of the greys the tests paint (40,
        // 90, 200).
        return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
    }
    static void GivePlateImage(TAcqForm& w, int grey) {
        // One grey over the whole picture: the middle pixel keeps it at whatever scale the picture
        // is drawn.
        w.Plate().Image = QImage(400, 400, QImage::Format_Grayscale8);
        w.Plate().Image.fill(grey);
    }
    void StorePlate(const char* barcode, const char* name) {
        // Both texts are put between quotes as they are, so they must hold no quote themselves.
        Insert("plate", "barcode,name,temperature,date_time",
               QByteArray("'") + barcode + "','" + name + "',370,'2026-01-02 03:04:05'");
    }
    int LogCount(const QString& text) const {
        int n = 0;
        // Adds one for each line that holds the text, however often it occurs in that line.
        for (const QString& line : LogLines()) n += line.contains(text);
        return n;
    }
    TScannedCode Scanner;
};

// Follows the connection from construction to use: the controls are wired at once (Exists), but
// plate pictures go to the panel only while a side's IsOn is set, which happens when the panel is
// activated and ends for a side when its own window is.
TEST_F(RemoteControlTest, WiringMirrorsBothWindowsAndTheActiveWindowGetsTheDrawing) {
    TRemote& panel = MakePanel();
    TAcqForm& a = Side(0);
    TAcqForm& b = Side(1);
    EXPECT_EQ(panel.ASide(), &a);
    EXPECT_EQ(panel.BSide(), &b);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.windowState() & Qt::WindowMaximized);
    for (TAcqForm* w : {&a, &b}) {
        EXPECT_TRUE(w->RemoteControls.Exists);
        EXPECT_FALSE(w->RemoteControls.IsOn);
    }
    EXPECT_EQ(a.RemoteControls.PlateImage, panel.A.PlateImage);
    EXPECT_EQ(b.RemoteControls.MagicNumberBar, panel.B.MagicNumberBar);
    EXPECT_EQ(b.RemoteControls.ThumbView, panel.B.ThumbView);
    // The bar takes the window's range and value; auto exposure shows it.
    EXPECT_EQ(panel.B.MagicNumberBar->minimum(), b.MagicNumberEdit->minimum());
    EXPECT_EQ(panel.B.MagicNumberBar->maximum(), b.MagicNumberEdit->maximum());
    EXPECT_EQ(panel.B.MagicNumberBar->value(), 137);
    EXPECT_TRUE(panel.B.AutoExposureBox->isChecked());
    EXPECT_TRUE(panel.B.MagicNumberBar->isVisibleTo(&panel));
    EXPECT_FALSE(panel.A.AutoExposureBox->isChecked());
    EXPECT_FALSE(panel.A.MagicNumberBar->isVisibleTo(&panel));
    // The window's own controls keep the panel's in step.
    a.LaserExposure->setValue(420);
    EXPECT_EQ(panel.A.LaserExposure->value(), 420);
    a.Zoom4->click();
    EXPECT_TRUE(panel.A.Zoom4->isChecked());

    // Two different greys, so that pictures drawn on the wrong side would show.
    GivePlateImage(a, 40);
    GivePlateImage(b, 200);
    panel.FormActivate();
    EXPECT_TRUE(a.RemoteControls.IsOn);
    EXPECT_TRUE(b.RemoteControls.IsOn);
    EXPECT_EQ(qGray(Middle(panel.A.PlateImage)), 40);
    EXPECT_EQ(qGray(Middle(panel.B.PlateImage)), 200);

    // Activating one window takes the drawing back for that side alone; the other side goes on
    // drawing to the panel.
    a.FormActivate();
    EXPECT_FALSE(a.RemoteControls.IsOn);
    EXPECT_TRUE(b.RemoteControls.IsOn);
    // A third grey tells the new picture from the 40 the panel was given before: the window's own
    // control must show 90, the panel's must not.
    GivePlateImage(a, 90);
    a.DrawPlate();
    EXPECT_EQ(qGray(Middle(a.PlateImage)), 90);
    EXPECT_NE(qGray(Middle(panel.A.PlateImage)), 90);
}

TEST_F(RemoteControlTest, ABarcodeLoadsTheSideOfTheFocusedNameOrTheSideTheOperatorNames) {
    StorePlate("BC-7", "Scanned plate");
    StorePlate("BC-8", "Other plate");
    TRemote& panel = MakePanel();
    TAcqForm& a = Side(0);
    TAcqForm& b = Side(1);
    // Focus in a side's name field is enough to choose that side, so no question may come up.
    panel.B.PlateName->setFocus();
    Scanner.Code = "BC-7";
    SendMessage(panel.Handle(), WM_BARCODE, 0, 0);
    EXPECT_TRUE(Dialogs->Texts().isEmpty());
    EXPECT_EQ(b.Plate().PlateName, "Scanned plate");
    EXPECT_EQ(b.Plate().Barcode, "BC-7");
    EXPECT_EQ(panel.B.PlateName->text(), "Scanned plate");
    EXPECT_EQ(b.PlateNameLBL->text(), "Scanned plate");
    // CurrentBarcode1 belongs to the second side and CurrentBarcode to the first, which is still
    // empty here.
    EXPECT_EQ(Stealth->Protocol->CurrentBarcode1(), "BC-7");
    EXPECT_TRUE(Stealth->Protocol->CurrentBarcode().isEmpty());
    EXPECT_NE(a.Plate().PlateName, "Scanned plate");

    // A button has the focus: the question, Cancel its default.
    panel.A.RunBtn->setFocus();
    Scanner.Code = "BC-8";
    std::vector<TMessageBoxRequest> asked;
    // One answer for each of the two messages sent below, taken from the front: the first scan is
    // cancelled, the second is confirmed as the left side.
    std::vector<TModalResult> answers = {mrCancel, mrYes};
    TDialogHook hook = DefaultDialogHook();
    hook.MessageBox = [&](const TMessageBoxRequest& r) {
        asked.push_back(r);
        const TModalResult answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    const TDialogHook previous = SetDialogHook(hook);
    // Kept to show that Cancel changes neither side, not even the one the question was about.
    const QString nameA = a.Plate().PlateName;
    SendMessage(panel.Handle(), WM_BARCODE, 0, 0);
    EXPECT_EQ(a.Plate().PlateName, nameA);
    EXPECT_EQ(b.Plate().PlateName, "Scanned plate");
    EXPECT_TRUE(Stealth->Protocol->CurrentBarcode().isEmpty());
    SendMessage(panel.Handle(), WM_BARCODE, 0, 0);
    // The hook refers to local variables, so it is put back before the ASSERT below, which can
    // leave the function early.
    SetDialogHook(previous);
    // Checked with ASSERT because the next lines index into the list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Text, "Is This The Left (Yellow) Side?");
    EXPECT_EQ(asked[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
    EXPECT_EQ(asked[0].DefaultButton, unsigned(mbCancel));
    EXPECT_EQ(a.Plate().PlateName, "Other plate");
    EXPECT_EQ(panel.A.PlateName->text(), "Other plate");
    EXPECT_EQ(a.PlateNameLBL->text(), "Other plate");
    EXPECT_EQ(Stealth->Protocol->CurrentBarcode(), "BC-8");
    EXPECT_EQ(b.Plate().PlateName, "Scanned plate");
}

TEST_F(RemoteControlTest, ABarcodeOfNoStoredPlateLeavesBothSidesAsTheyWere) {
    StorePlate("BC-7", "Scanned plate");
    TRemote& panel = MakePanel();
    // The first scan succeeds on purpose: the side then holds a name and a barcode that the
    // failing scan could wrongly clear. With the focus still in the name field, the second scan is
    // aimed at the same side.
    panel.A.PlateName->setFocus();
    Scanner.Code = "BC-7";
    SendMessage(panel.Handle(), WM_BARCODE, 0, 0);
    MarkLog();
    Scanner.Code = "NO-SUCH";
    SendMessage(panel.Handle(), WM_BARCODE, 0, 0);
    EXPECT_EQ(Side(0).Plate().PlateName, "Scanned plate");
    EXPECT_EQ(Side(0).Plate().Barcode, "BC-7");
    EXPECT_EQ(panel.A.PlateName->text(), "Scanned plate");
    EXPECT_EQ(Side(0).PlateNameLBL->text(), "Scanned plate");
    EXPECT_EQ(Stealth->Protocol->CurrentBarcode(), "BC-7");
    EXPECT_TRUE(Side(1).Plate().Barcode.isEmpty());
    EXPECT_TRUE(panel.B.PlateName->text().isEmpty());
    EXPECT_EQ(LogCount("Cannot load plate data : barcode = NO-SUCH"), 1);
    // An unknown barcode is reported in the log only, once, and never by a message box.
    EXPECT_TRUE(Dialogs->Texts().isEmpty());
}

TEST_F(RemoteControlTest, StopStartAndSettingsActOnTheirSideOnly) {
    TRemote& panel = MakePanel();
    TAcqForm& a = Side(0);
    TAcqForm& b = Side(1);
    // Stop with no scan: nothing starts.
    panel.B.StopBtn->click();
    EXPECT_FALSE(b.ScanRunning());
    EXPECT_FALSE(b.ManualPlateImageClick);
    EXPECT_FALSE(b.TakingPlateImage);

    MarkLog();
    // The name is typed on the panel only; that it turns up in the window's plate and in the log
    // shows that the run button hands it over before the scan starts.
    panel.A.PlateName->setText("Front A");
    panel.A.RunBtn->click();
    EXPECT_EQ(a.Plate().PlateName, "Front A");
    EXPECT_TRUE(a.threeinonemode);
    EXPECT_TRUE(LoggedLine("Plate Front A: Scan started"));
    EXPECT_TRUE(a.TakingPlateImage);
    EXPECT_FALSE(b.threeinonemode);
    EXPECT_FALSE(b.TakingPlateImage);

    panel.B.SideBtn->click();
    // The side button brings up that side's window in its normal state, at the panel's position
    // and height. The width may be larger, so it is compared with GE.
    EXPECT_FALSE(b.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    EXPECT_EQ(b.pos(), panel.pos());
    EXPECT_EQ(b.height(), panel.height());
    EXPECT_GE(b.width(), panel.width()) << "no narrower than the window's own minimum";
}

TEST_F(RemoteControlTest, ThePanelsMagicNumberBarReachesTheWindowOnceAChange) {
    TRemote& panel = MakePanel();
    TAcqForm& a = Side(0);
    // Three controls show one number and each passes its changes on, so a change could travel
    // round in circles. Qt emits valueChanged only when the value really differs; a count above 1
    // would mean that another value had come back.
    QSignalSpy edit(a.MagicNumberEdit, &QSpinBox::valueChanged);
    QSignalSpy bar(a.MagicNumberBar, &QScrollBar::valueChanged);
    QSignalSpy remote(panel.A.MagicNumberBar, &QScrollBar::valueChanged);
    panel.A.MagicNumberBar->setValue(150);
    EXPECT_EQ(a.MagicNumberEdit->value(), 150);
    EXPECT_EQ(a.MagicNumberBar->value(), 150);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(bar.count(), 1);
    EXPECT_EQ(remote.count(), 1);
    // The cycle is over: the next change, from the window, comes back.
    a.MagicNumberEdit->setValue(90);
    EXPECT_EQ(panel.A.MagicNumberBar->value(), 90);
    EXPECT_EQ(a.MagicNumberBar->value(), 90);
    // One signal from the bar's own change to 150 and one from the window's change to 90.
    EXPECT_EQ(remote.count(), 2);
    // The other side's members are its own.
    EXPECT_NE(Side(1).MagicNumberEdit->value(), 90);

    // Once the panel is freed, the window neither draws into its controls
    // nor waits for its bar in the echo guard.
    a.MagicNumberCheck->Done(a.MagicNumberEdit);
    a.MagicNumberCheck->Done(a.MagicNumberBar);
    Stealth->Remote.reset();
    EXPECT_FALSE(a.RemoteControls.Exists);
    EXPECT_EQ(a.RemoteControls.MagicNumberBar, nullptr);
    EXPECT_EQ(a.RemoteControls.PlateImage, nullptr);
    // The window's edit field and its own bar remain.
    EXPECT_EQ(a.MagicNumberCheck->Count(), 2);
    // Two changes in a row: the first might still pass a guard that waits for the freed bar, the
    // second only if the first cycle has ended.
    for (int value : {60, 70}) {
        a.MagicNumberEdit->setValue(value);
        EXPECT_EQ(a.MagicNumberBar->value(), value);
    }
    // No check follows, as the point is that drawing works with the panel's controls gone.
    a.DrawPlate();
}

TEST_F(RemoteControlTest, ExitRunsTheWholeShutDownAndAWindowsCloseOnlyFocusesThePanel) {
    TRemote& panel = MakePanel();
    TAcqForm& a = Side(0);
    // Closing a side's window is turned into a switch to the panel: the window stays visible, and
    // the watchdog at -1 shows that no shut-down has begun.
    a.close();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &panel; }));
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(WatchdogSeconds, -1);

    EXPECT_FALSE(panel.FormCloseQuery()) << "not before the shut-down's checks";
    // A QPointer becomes null when its object is destroyed, so the panel's end can be checked
    // without touching the reference.
    QPointer<TRemote> alive(&panel);
    panel.CloseBtn->click();
    // The click returns with the panel still there; the shut-down proceeds while events are
    // processed, and only then is the panel freed.
    EXPECT_TRUE(alive && alive->isVisible());
    ASSERT_TRUE(ProcessUntil([&] { return Stealth->Closed(); }));
    EXPECT_EQ(WatchdogSeconds, 20);
    EXPECT_TRUE(alive.isNull());
    EXPECT_GE(LogIndex("SideA Stopped"), 0);
    EXPECT_GE(LogIndex("SideB Stopped"), 0);
}

TEST_F(RemoteControlTest, TheSidesShareWhatTheDockedPaneLeaves) {
    TRemote& panel = MakePanel();
    QWidget* pane = Stealth->Protocol;
    panel.FormActivate();
    ASSERT_EQ(DockClient(panel.ProjectPanel), pane);
    // All widths below follow from this one, in whole numbers. With a client width of 1000 and a
    // splitter of 4, the pane gets 250 and each side (1000 - 250 - 4) / 2 = 373.
    const int client = panel.width();
    const int splitter = panel.Splitter->width();
    EXPECT_EQ(panel.ProjectPanel->width(), client / 4);
    EXPECT_EQ(panel.A.Panel->width(), (client - client / 4 - splitter) / 2);
    EXPECT_EQ(panel.A.Top->height(), (panel.A.Panel->height() - panel.A.PlateName->height()) / 2);
    EXPECT_EQ(panel.B.Top->height(), (panel.B.Panel->height() - panel.B.PlateName->height()) / 2);
    // The label fills the gap between the two side buttons. QRect::right() is the last column
    // inside the rectangle, hence the + 1 for the column after it.
    EXPECT_EQ(panel.DBLabel->x(), panel.A.SideBtn->geometry().right() + 1);
    EXPECT_EQ(panel.DBLabel->geometry().right() + 1, panel.B.SideBtn->x());
    EXPECT_EQ(panel.ToolBar->height(), 68);
    // The dock rectangle: the right quarter, for the pane only.
    const std::optional<QRect> dock = panel.FormDockOver(pane);
    ASSERT_TRUE(dock);
    // In the example of 1000 the rectangle starts at 750, turned into screen coordinates.
    EXPECT_EQ(dock->left(), panel.mapToGlobal(QPoint(client * 3 / 4, 0)).x());
    EXPECT_EQ(dock->height(), panel.ProjectPanel->height() + 1);
    EXPECT_FALSE(panel.FormDockOver(panel.A.PlateName));

    FloatPane(pane);
    EXPECT_TRUE(pane->isWindow());
    // Without the pane its place shrinks to nothing and the sides share the rest: (1000 - 4) / 2 =
    // 498 each.
    EXPECT_EQ(panel.ProjectPanel->width(), 0);
    EXPECT_EQ(panel.A.Panel->width(), (client - splitter) / 2);
    // A floating pane stays floating when a window is activated.
    Side(1).FormActivate();
    panel.FormActivate();
    EXPECT_TRUE(pane->isWindow());
    DockPane(pane, panel.ProjectPanel);
    // Docking again gives the quarter back, not the width of 0 that floating left behind.
    EXPECT_EQ(panel.ProjectPanel->width(), client / 4);
    // The docked pane follows the active window.
    Side(1).FormActivate();
    EXPECT_EQ(DockClient(Side(1).ProjectPanel), pane);
    EXPECT_EQ(panel.ProjectPanel->width(), 0);
    // A splitter position sets the pane's width directly, even while the pane is docked elsewhere:
    // (1000 - 300 - 4) / 2 = 348 for each side.
    panel.SplitterMoved(300);
    EXPECT_EQ(panel.A.Panel->width(), (client - 300 - splitter) / 2);
}

TEST_F(RemoteControlTest, FullScreenFromMaximisedComesBackMaximised) {
    TRemote& panel = MakePanel();
    // The test means nothing unless the panel starts maximised, since that is the state it has to
    // return to.
    ASSERT_TRUE(panel.windowState() & Qt::WindowMaximized);
    panel.FullScreenBtnClick();
    EXPECT_TRUE(panel.FullScreen);
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    // The whole screen is covered, including what a maximised window leaves to a task bar.
    EXPECT_EQ(panel.geometry(), panel.screen()->geometry());
    panel.FullScreenBtnClick();
    EXPECT_FALSE(panel.FullScreen);
    EXPECT_FALSE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowState() & Qt::WindowMaximized);
}

TEST_F(RemoteControlTest, APlateDroppedOnASideLoadsThereAndAnythingElseIsRefused) {
    StorePlate("BC-9", "Dropped plate");
    TRemote& panel = MakePanel();
    QMimeData text;
    text.setText("BC-9");
    QMimeData bad;
    // Has the right type but contents that cannot be read, so looking at the type alone would
    // wrongly accept it.
    bad.setData(PlateDragMimeType, "not json");
    QMimeData plate;
    TPlateDragObj{"Dropped plate", "BC-9"}.WriteTo(plate);
    const struct {
        const QMimeData* Data;
        bool Accepted;
    } cases[] = {{&text, false}, {&bad, false}, {&plate, true}};
    // The valid plate comes last, so the checks after the loop see its result.
    for (const auto& c : cases) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, c.Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel.B.Panel, &enter);
        EXPECT_EQ(enter.isAccepted(), c.Accepted);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, c.Data, Qt::LeftButton, Qt::NoModifier);
        // The drop goes to a button inside the side, not to the side's panel as the enter event
        // did: a plate let go over a child control must load there too. It is sent even after a
        // refused enter, so the drop has to cope with unsuitable data by itself.
        QApplication::sendEvent(panel.B.RunBtn, &drop);
    }
    EXPECT_EQ(Side(1).Plate().PlateName, "Dropped plate");
    EXPECT_EQ(Side(1).PlateNameLBL->text(), "Dropped plate");
    EXPECT_EQ(panel.B.PlateName->text(), "Dropped plate");
    EXPECT_EQ(Stealth->Protocol->CurrentBarcode1(), "BC-9");
    EXPECT_NE(Side(0).Plate().PlateName, "Dropped plate");
}

}  // namespace
}  // namespace zentrel::test
