// The hidden main window while the program runs and when it ends: the
// ordered shut-down, the hotel's start relayed to every window, plates
// dropped from the protocol pane, a second copy's restore request, the
// two-sided instrument's front panel, wizard and baton.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QTabWidget>
#include <QTest>
#include <QMimeData>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "../instrument/AcqScanSupport.h"
#include "StealthSupport.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/PlateDrag.h"
#include "app/panels/ProtocolGrid.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/DefaultIniFile.h"
#include "database/servers/Servers.h"
#include "devices/instrument/Device.h"
#include "devices/windows/MotorConfiguration.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// A front panel that records what the hidden main window asked of it.
struct TPanelCalls {
    int Focus = 0, Closed = 0;
    std::vector<bool> SafetyChecked;
    std::vector<std::pair<int, QString>> PlateNames;
};

class TRecordingPanel : public TRemotePanel {
public:
    explicit TRecordingPanel(TPanelCalls& calls) : FCalls(calls) {}
    void FocusPanel() override { ++FCalls.Focus; }
    void SetSafetyChecked(bool Checked) override { FCalls.SafetyChecked.push_back(Checked); }
    void ClosePanel() override { ++FCalls.Closed; }
    void ShowPlateName(int Side, const QString& Name) override { FCalls.PlateNames.emplace_back(Side, Name); }

private:
    TPanelCalls& FCalls;
};

class StealthCloseTest : public TStealthTest {
protected:
    // Two instruments on the stepper simulators, each moved off its home.
    TStealth& MakeTwo() {
        Gizmo({{"GizmoModel", "DRUV"}, {"DeviceName", "One"}, {"GizmoModel2", "DRUV"}, {"DeviceName2", "Two"}});
        AddStepperLines("One");
        AddStepperLines("Two");
        TStealth& s = Make();
        for (TAcqForm* w : s.DeviceList.Windows()) EXPECT_TRUE(w->Instrument->Gear()->MoveWait(20, 30));
        return s;
    }
    // An unsaved plate with a sample: the window's safety check asks.
    static void GiveUnsavedPlate(TAcqForm& w) {
        AddScannedSample(*w.Instrument->Plate, "N001");
        w.Instrument->Plate->Saved = false;
    }
    // The two-sided instrument with its panel recorded.
    TStealth& MakeTwoSided() {
        AddPelsoraDrives();
        Gizmo({{"GizmoModel", "PELSORA"}, {"DeviceName", "SideA"}, {"GizmoModel2", "PELSORA"},
               {"DeviceName2", "SideB"}});
        Options.MakeRemote = [this](TStealth&, TAcqForm& a, TAcqForm& b) {
            PanelSides = {&a, &b};
            return std::make_unique<TRecordingPanel>(Panel);
        };
        return Make();
    }
    TPanelCalls Panel;
    std::pair<TAcqForm*, TAcqForm*> PanelSides{};
};

TEST_F(StealthCloseTest, CloseChecksThenStartsTheWatchdogThenSendsHomeAndClosesInOrder) {
    std::vector<QString> trace;
    std::vector<float> xAtWatchdog;
    Options.StartWatchdog = [&](int seconds) {
        trace.push_back("watchdog " + QString::number(seconds));
        for (TAcqForm* w : Stealth->DeviceList.Windows()) xAtWatchdog.push_back(w->Instrument->Gear()->Xpos());
    };
    TStealth& s = MakeTwo();
    const std::vector<TAcqForm*> windows = s.DeviceList.Windows();
    for (TAcqForm* w : windows) GiveUnsavedPlate(*w);
    TDialogHook hook = DefaultDialogHook();
    hook.MessageBox = [&](const TMessageBoxRequest&) {
        trace.push_back("check");
        return mrNo;
    };
    const TDialogHook previous = SetDialogHook(hook);
    s.CloseRequest(0, 0);
    SetDialogHook(previous);
    EXPECT_EQ(trace, std::vector<QString>({"check", "check", "watchdog 20"}));
    EXPECT_EQ(xAtWatchdog, std::vector<float>({20, 20}));
    for (TAcqForm* w : windows) {
        EXPECT_TRUE(w->SafetyChecked);
        EXPECT_FLOAT_EQ(w->Instrument->Gear()->Xpos(), 0);
        EXPECT_FLOAT_EQ(w->Instrument->Gear()->Ypos(), 0);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_TRUE(s.Closed());
    const int one = LogIndex("One Stopped"), two = LogIndex("Two Stopped");
    EXPECT_GE(one, 0);
    EXPECT_GT(two, one);
    EXPECT_EQ(LogIndex("Zentrel Stopped"), -1);
    Stealth.reset();
    EXPECT_GT(LogIndex("Zentrel Stopped"), two);
}

TEST_F(StealthCloseTest, CancelInTheSecondQuestionClosesNothing) {
    TStealth& s = MakeTwo();
    for (TAcqForm* w : s.DeviceList.Windows()) GiveUnsavedPlate(*w);
    Dialogs->Answer(mrNo);
    Dialogs->Answer(mrCancel);
    s.CloseRequest(0, 0);
    EXPECT_EQ(Dialogs->Texts().size(), 2);
    EXPECT_TRUE(s.DeviceList.Window(0)->SafetyChecked);
    EXPECT_FALSE(s.DeviceList.Window(1)->SafetyChecked);
    for (TAcqForm* w : s.DeviceList.Windows()) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_FLOAT_EQ(w->Instrument->Gear()->Xpos(), 20);
    }
    EXPECT_EQ(WatchdogSeconds, -1);
    EXPECT_FALSE(s.Closed());
    // A window's close request goes to the hidden main window.
    EXPECT_EQ(s.DeviceList.Window(0)->OwnerHandle, s.Handle());
    EXPECT_EQ(s.DeviceList.Window(1)->OwnerHandle, s.Handle());
}

TEST_F(StealthCloseTest, TheHotelsStartReachesEveryWindowAndARestoreRequestEveryMinimisedOne) {
    TStealth& s = MakeTwo();
    std::vector<std::pair<int, std::pair<WPARAM, LPARAM>>> received;
    for (int i = 0; i < 2; ++i)
        s.DeviceList.Window(i)->BindMessage(WM_CYTOMATGO, [&received, i](WPARAM w, LPARAM l) -> LRESULT {
            received.push_back({i, {w, l}});
            return 0;
        });
    ASSERT_TRUE(PostMessage(s.Handle(), WM_CYTOMATGO, 5, 6));
    for (int i = 0; i < 100 && received.size() < 2; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, 0);
    EXPECT_EQ(received[1].first, 1);
    for (const auto& r : received) EXPECT_EQ(r.second, std::make_pair(WPARAM(5), LPARAM(6)));

    TAcqForm& second = *s.DeviceList.Window(1);
    second.showMinimized();
    SendMessage(s.Handle(), UM_RESTOREAPPLICATION, 0, 0);
    EXPECT_FALSE(second.windowState() & Qt::WindowMinimized);
}

TEST_F(StealthCloseTest, APlateDroppedOnTheSecondWindowGetsItsProjectData) {
    Insert("plate", "barcode,name,temperature,date_time", "'BC-7','Drop plate',370,'2026-01-02 03:04:05'");
    TStealth& s = MakeTwo();
    TAcqForm& first = *s.DeviceList.Window(0);
    TAcqForm& second = *s.DeviceList.Window(1);
    QMimeData foreign;
    foreign.setData(PlateDragMimeType, "BC-7");
    second.CentralPanelDragDrop(&foreign);
    EXPECT_TRUE(second.PlateNameLBL->text().isEmpty());

    QMimeData drop;
    TPlateDragObj{"Drop plate", "BC-7"}.WriteTo(drop);
    second.CentralPanelDragDrop(&drop);
    const TPlate& plate = *second.Instrument->Plate;
    EXPECT_EQ(plate.PlateName, "Drop plate");
    EXPECT_EQ(plate.Barcode, "BC-7");
    EXPECT_FLOAT_EQ(plate.Temperature, 37);
    EXPECT_EQ(second.PlateNameLBL->text(), "Drop plate");
    EXPECT_EQ(s.Protocol->CurrentBarcode1(), "BC-7");
    EXPECT_EQ(s.Protocol->CurrentName1(), "Drop plate");
    EXPECT_TRUE(s.Protocol->CurrentName().isEmpty());
    EXPECT_NE(first.Instrument->Plate->PlateName, "Drop plate");
    EXPECT_TRUE(first.PlateNameLBL->text().isEmpty());
}

// The pane's own drag of a row onto window 2: the window loads the plate
// and the pane paints the row aqua, the second instrument's colour.
TEST_F(StealthCloseTest, APlateDraggedFromThePaneOntoWindowTwoIsMarkedAsItsPlate) {
    const int user = Insert("user", "name", "'Ann'");
    const int experiment = Insert("experiment", "name", "'Growth'");
    const QByteArray ids = "," + QByteArray::number(user) + "," + QByteArray::number(experiment);
    Insert("plate", "barcode,name,temperature,userid,experimentid", "'BC-1','First',300" + ids);
    Insert("plate", "barcode,name,temperature,userid,experimentid", "'BC-2','Second',310" + ids);
    Servers().SetSelected(DatabaseNick());
    TStealth& s = MakeTwo();
    TProtocol& pane = *s.Protocol;
    pane.User->setEditText("Ann");
    pane.Experiment->setEditText("Growth");
    ASSERT_EQ(pane.names, (QStringList{"First", "Second"}));
    std::unique_ptr<QMimeData> dragged;
    pane.plates->ExecDrag = [&](QDrag& drag) {
        dragged = std::make_unique<QMimeData>();
        for (const QString& format : drag.mimeData()->formats()) dragged->setData(format, drag.mimeData()->data(format));
    };
    QWidget* view = pane.plates->viewport();
    const QPoint start = pane.plates->visualRect(pane.plates->model()->index(1, 0)).center();
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 12), view->mapToGlobal(start + QPoint(0, 12)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(0, 12));
    ASSERT_TRUE(dragged);

    TAcqForm& second = *s.DeviceList.Window(1);
    second.CentralPanelDragDrop(dragged.get());
    EXPECT_EQ(second.Instrument->Plate->PlateName, "Second");
    EXPECT_FLOAT_EQ(second.Instrument->Plate->Temperature, 31);
    EXPECT_EQ(pane.RowColour(1), QColor(Qt::cyan));
    EXPECT_EQ(pane.RowColour(0), QColor(Qt::white));
    const QImage grid = view->grab().toImage();
    const QRect cell = pane.plates->visualRect(pane.plates->model()->index(1, 0));
    EXPECT_EQ(QColor(grid.pixel(cell.right() - 4, cell.center().y())), QColor(Qt::cyan));

    // The window that holds the pane (it follows the active window), its
    // Project tab shown; with ZENTREL_SCREENSHOTS set it is saved there.
    auto* holder = dynamic_cast<TAcqForm*>(pane.window());
    ASSERT_NE(holder, nullptr);
    TAcqForm& first = *holder;
    first.resize(1400, 900);
    first.PageControl1->setCurrentWidget(first.Page("Project")->parentWidget()->parentWidget());
    pane.SetCurrentName("First");
    QTest::qWait(50);
    const QPixmap picture = first.grab();
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) EXPECT_TRUE(picture.save(QDir(folder).filePath("protocol-pane-docked.png")));
}

TEST_F(StealthCloseTest, TwoSidedInstrumentPanelWizardAndClose) {
    TStealth& s = MakeTwoSided();
    ASSERT_EQ(s.DeviceCount(), 2);
    TAcqForm& a = *s.DeviceList.Window(0);
    TAcqForm& b = *s.DeviceList.Window(1);
    EXPECT_EQ(PanelSides, std::make_pair(&a, &b));
    ASSERT_NE(s.Remote, nullptr);

    // The wizard sees both sides through the window's instrument list.
    ASSERT_EQ(a.Instruments, &s.DeviceList);
    EXPECT_EQ(a.Instruments->DeviceCount(), 2);
    EXPECT_EQ(a.Instruments->Device(0)->Gear(), a.Instrument->Gear());
    EXPECT_EQ(a.Instruments->Device(1)->Gear(), b.Instrument->Gear());
    {
        TConfigurationForm wizard(*a.Instruments, &a);
        wizard.show();
        EXPECT_TRUE(wizard.KeyboardHooked());
        wizard.reject();
    }
    EXPECT_FALSE(Dialogs->Texts().contains("This module for a Pelsora device configuration only"));

    // A window's close request only brings the panel forward.
    s.CloseRequest(0, 0);
    EXPECT_EQ(Panel.Focus, 1);
    EXPECT_EQ(WatchdogSeconds, -1);
    EXPECT_TRUE(a.isVisible());
    s.CloseRequest(1, 0);
    EXPECT_EQ(Panel.SafetyChecked, std::vector<bool>({false, true}));
    EXPECT_EQ(Panel.Closed, 1);
    EXPECT_EQ(WatchdogSeconds, 20);
    EXPECT_TRUE(s.Closed());
}

// Side A holds the baton and is idle while side B's worker waits for it;
// the shut-down sends both home and waits answering A's window, which has
// A leave the shared zone, so B gets home too.
TEST_F(StealthCloseTest, TheSideWaitingForTheBatonGetsHome) {
    TStealth& s = MakeTwoSided();
    TGizmo& a = *s.DeviceList.Window(0)->Instrument->Gear();
    TGizmo& b = *s.DeviceList.Window(1)->Instrument->Gear();
    ASSERT_TRUE(a.MoveWait(100, 80));
    ASSERT_EQ(s.Baton.Holder(), &a);
    ASSERT_TRUE(b.Move(-100, 80, 0));  // into the zone: B's worker asks for the baton
    // Whatever happens, the test ends: a release after 20 s lets B through.
    TManualResetEvent closed;
    std::thread guard([&] {
        if (!closed.WaitFor(20s)) s.Baton.ReleaseBaton(&a);
    });
    s.CloseRequest(1, 0);
    closed.SetEvent();
    guard.join();
    EXPECT_TRUE(s.Closed());
    EXPECT_GT(std::abs(a.Xpos() - 100), 1);  // A has left its place in the zone
    EXPECT_NEAR(b.Xpos(), 0, 0.01);
    EXPECT_NEAR(b.Ypos(), 0, 0.01);
    EXPECT_EQ(s.Baton.Holder(), nullptr);
}

}  // namespace
}  // namespace zentrel::test
