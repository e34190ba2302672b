/*
 * Puts the instrument window together around the device it is given and passes outside events on
 * to the form's own methods. Construct takes over the device, builds the pages, connects the
 * handlers and runs the set-up, in an order that matters because each step uses what the earlier
 * ones made. From then on Qt events arrive through the overridden event methods and the event
 * filter, while window messages come through TMessageWindow and are looked up in FMessageHandlers.
 * Closing first asks FormCloseQuery, and a window that does close deletes itself.
 */
#include "app/instrument/AcqForm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QStatusBar>
#include <QTabWidget>

#include "devices/instrument/Device.h"
#include "devices/io/USimplePort.h"
#include "imaging/windows/Plot3D.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"
#include "platform/WindowHandles.h"

namespace zentrel {

// The window has no Qt parent. Its owner's handle is entered only after the constructor, so the
// whole set-up runs with OwnerHandle at 0. The caller must not use the pointer once the window has
// closed, because closing deletes it.
TAcqForm* TAcqForm::CreateNew(HWND AOwnerHandle, std::unique_ptr<TDevice> Gear, TAcqFormOptions options) {
    auto* form = new TAcqForm(nullptr, std::move(Gear), std::move(options));
    form->OwnerHandle = AOwnerHandle;
    return form;
}

TAcqForm::TAcqForm(QWidget* AOwner, std::unique_ptr<TDevice> Gear, TAcqFormOptions options)
    : QWidget(AOwner, Qt::Window) {
    SetFormClass(*this, "TAcqForm");
    OwnerHandle = AOwner ? WindowHandle(AOwner) : 0;
    Construct(std::move(Gear), std::move(options));
}

// Called from the destructor's body, so the members and child widgets still exist while
// FormDestroy runs.
TAcqForm::~TAcqForm() { FormDestroy(); }

void TAcqForm::Construct(std::unique_ptr<TDevice> Gear, TAcqFormOptions options) {
    // Qt deletes the window after an accepted close, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    FClock = std::move(options.Clock);
    FStartTimers = options.StartTimers;
    // The device must be moved in first: the lines below read the settings file and set the
    // callback through Instrument, and Gear is empty from here on.
    Instrument = std::move(Gear);
    ConfigFile = Instrument->ConfigFile;
    FSettings = std::make_unique<TAcqSettings>(this, ConfigFile);
    if (ConfigFile) {
        const QString name = ConfigFile->FileName();
        // Only a dot after the last slash starts an extension: "/data/setup.ini" gives
        // "/data/setup.str", while "/data/unit.1/setup" keeps its full name and gives
        // "/data/unit.1/setup.str".
        const int dot = name.lastIndexOf('.');
        StateFile = (dot > name.lastIndexOf('/') ? name.left(dot) : name) + ".str";
    }
    Instrument->OnChangeDPM = [this](TDeviceInfo*) { DPMChanged(); };
    FMessages = new TMessageWindow(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return DispatchMessage(msg, wParam, lParam); }, this);
    // The controls must exist before they are connected, and both must be done before FormCreate
    // fills them.
    BuildLayout();
    BindMessages();
    ConnectHandlers();
    LoadStateFile();
    FormCreate();
    // After the set-up, whose filling of the exposure bars is no change of
    // the operator's to write back.
    ConnectLiveViewHandlers();
    ConnectFindingHandlers();
    EnableLidLamp();
}

// Gives 0 until Construct has made the message window.
HWND TAcqForm::Handle() const { return FMessages ? FMessages->Handle() : 0; }

// A clock handed over in the options replaces the system time, so code that asks here can be run
// at a chosen time.
TDateTime TAcqForm::NowTime() const { return FClock ? FClock() : Now(); }

// Binding a message a second time replaces its earlier handler.
void TAcqForm::BindMessage(unsigned msg, TAcqMessageHandler handler) { FMessageHandlers[msg] = std::move(handler); }

LRESULT TAcqForm::DispatchMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    const auto handler = FMessageHandlers.find(msg);
    // A message nobody has bound is answered with 0.
    return handler == FMessageHandlers.end() ? 0 : handler->second(wParam, lParam);
}

void TAcqForm::BindMessages() {
    BindMessage(UM_APPIDCHECK, [this](WPARAM w, LPARAM l) { return UMAppIDCheck(w, l); });
    BindMessage(UM_GETAPPHANDLE, [this](WPARAM w, LPARAM l) { return UMGetAppHandle(w, l); });
    BindMessage(UM_RESTOREAPPLICATION, [this](WPARAM w, LPARAM l) { return UMRestoreApplication(w, l); });
}

void TAcqForm::BuildLayout() {
    setWindowTitle(QStringLiteral("Zentrel Beta"));
    resize(1400, 900);
    BuildFrame(this);
    BuildLiveViews(LivePlatePanel, LiveLaserPanel);
    BuildControlTab(Page(tr("Control")));
    BuildFindTab(Page(tr("Find Colonies")));
    BuildColonyTableTab(Page(tr("Colony Table")));
    BuildOptionsTab(Page(tr("Options")));
    BuildServiceTab(Page(tr("Service")));
    BuildProjectTab(Page(tr("Project")));
    BuildLogTab(Page(tr("Log")));
    BuildJukeboxTab(Page(tr("Jukebox")));
    BuildDeviceControls(*this);
    BuildTimeLapseTab(Page(tr("Test Drive")));
    BuildPlateTools(Panel7);
    // QSplitter takes these as proportions and fits them to the width it really has.
    Splitter1->setSizes({1000, DesignRightWidth});
}

// Runs before the set-up, so these handlers can be called while FormCreate fills the controls. A
// handler that writes settings, such as emailsChange, therefore has to check ProgrammaticChange
// itself.
void TAcqForm::ConnectHandlers() {
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(DangerButton, &QPushButton::clicked, this, [this] { DangerButtonClick(); });
    connect(TestEmails, &QPushButton::clicked, this, [this] { TestEmailsClick(); });
    connect(AutoExposureTest, &QPushButton::clicked, this, [this] { AutoExposureTestClick(); });
    connect(TakeStackofImages, &QPushButton::clicked, this, [this] { TakeStackofImagesClick(); });
    connect(emails, &QPlainTextEdit::textChanged, this, [this] { emailsChange(); });
    connect(FullScreenBtn, &QToolButton::clicked, this, [this] { FullScreenBtnClick(); });
    connect(HideBtn, &QPushButton::clicked, this, [this] { HideBtnClick(); });
    connect(CentralSplitter, &QSplitter::splitterMoved, this, [this] { CentralSplitterMoved(); });
    connect(BottomSplitter, &QSplitter::splitterMoved, this, [this] { BottomSplitterMoved(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Only these widgets send their events through eventFilter; a new branch there for another
    // widget needs it added to this list.
    for (QObject* watched : std::initializer_list<QObject*>{DBLabel, TopPanel, BottomPanel, PageControl1, Panel3,
                                                            StatusPanels[0]})
        watched->installEventFilter(this);
    ConnectPlateViewHandlers();
    ConnectScanHandlers();
    ConnectDeviceHandlers();
    ConnectPlateToolHandlers();
    ConnectPlateFileHandlers();
    ConnectCytomatHandlers();
    ConnectCalibrationHandlers();
    ConnectRobotHandlers();
    ConnectTimeLapseHandlers();
}

bool TAcqForm::eventFilter(QObject* watched, QEvent* event) {
    // ViewEvent has the first say: when it returns true the event ends here, and neither the tests
    // below nor the widget see it.
    if (ViewEvent(watched, event)) return true;
    // Letting go of the mouse button over the label counts as a click, and the event is used up.
    if (event->type() == QEvent::MouseButtonRelease && watched == DBLabel) {
        DBLabelClick();
        return true;
    }
    // Resizing is only observed; the event still goes on to the widget.
    if (event->type() == QEvent::Resize) {
        if (watched == TopPanel) TopPanelResize();
        else if (watched == BottomPanel) BottomPanelResize();
        else if (watched == PageControl1) PageControl1Resize();
        else if (watched == Panel3) Panel3Resize();
        else if (watched == StatusPanels[0]) StatusBarDrawPanel(0);
    }
    return QWidget::eventFilter(watched, event);
}

void TAcqForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time a hidden window appears again, but FormShow belongs to the
    // first time only.
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TAcqForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TAcqForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes when the window gains and when it loses the focus; the second test keeps
    // only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TAcqForm::closeEvent(QCloseEvent* event) {
    // A refusal leaves the window open and FormClose is not run. Otherwise FormClose comes first
    // and the deletion, with FormDestroy, follows once the event is accepted.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

}  // namespace zentrel
