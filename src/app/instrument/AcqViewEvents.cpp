// Wiring of the plate view, the thumbnails, the tables and the live views:
// control signals, the mouse, key, resize and drag events of the image
// controls, the camera frame message and the instrument's and log's events.

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "devices/instrument/Device.h"

namespace zentrel {

// Handlers on clicked and triggered run on user action, not when code calls setChecked. Call this
// once, after the controls are built, since a second call would connect each handler again.
void TAcqForm::ConnectPlateViewHandlers() {
    connect(HideColonies, &QCheckBox::clicked, this, [this] { HideColoniesClick(); });
    connect(Test1, &QPushButton::clicked, this, [this] { Test1Click(); });
    connect(SelectAll, &QAction::triggered, this, [this] { SelectAllClick(); });
    connect(DeselectAll, &QAction::triggered, this, [this] { DeselectAllClick(); });
    // itemChanged is emitted for a change to an item's data in general, not just its check mark,
    // and also when code makes the change.
    connect(ThumbView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ThumbViewItemChecked(item); });
    connect(ClearAllbtn, &QPushButton::clicked, this, [this] { ClearAllbtnClick(); });
    connect(ClearSamples, &QPushButton::clicked, this, [this] { ClearSamplesClick(); });
    connect(PurgeBtn, &QPushButton::clicked, this, [this] { PurgeBtnClick(); });
    connect(HideThumbView, &QPushButton::clicked, this, [this] { HideThumbViewClick(); });
    // Item views receive their mouse events on the viewport, so the filter goes there and
    // ViewEvent compares against the viewport, not the view. PlateImagePanel is watched for its
    // resizes.
    for (QObject* watched : std::initializer_list<QObject*>{ThumbView->viewport(), Table->viewport(),
                                                            Table1->viewport(), PlateImagePanel})
        watched->installEventFilter(this);
}

// The choice of signal decides who can set off a handler. The valueChanged of sliders and scroll
// bars also fires when code sets a new value, whereas clicked, activated and textEdited answer to
// the user alone, so code can fill those boxes without running their handlers.
void TAcqForm::ConnectLiveViewHandlers() {
    connect(PlateExposure, &QSlider::valueChanged, this, [this] { PlateExposureChange(); });
    connect(LaserExposure, &QSlider::valueChanged, this, [this] { LaserExposureChange(); });
    connect(MicroscopExposure, &QSlider::valueChanged, this, [this] { MicroscopExposureChange(); });
    connect(SaveExposureBtn, &QPushButton::clicked, this, [this] { SaveExposureBtnClick(); });
    connect(LivePlateBtn, &QToolButton::clicked, this, [this] { LivePlateBtnClick(); });
    connect(LiveLaserBtn, &QToolButton::clicked, this, [this] { LiveLaserBtnClick(); });
    connect(LiveMicroscopBtn, &QToolButton::clicked, this, [this] { LiveMicroscopBtnClick(); });
    connect(Zoom1, &QToolButton::clicked, this, [this] { SetZoom(1); });
    connect(Zoom2, &QToolButton::clicked, this, [this] { SetZoom(2); });
    connect(Zoom4, &QToolButton::clicked, this, [this] { SetZoom(4); });
    // activated also fires when the user picks the entry that is already current, so the handler
    // can run without a change.
    connect(DynamicRange, &QComboBox::activated, this, [this] { DynamicRangeClick(); });
    connect(HDRExposure, &QLineEdit::textEdited, this, [this] { HDRExposureChange(); });
    connect(HDRDecades, &QLineEdit::textEdited, this, [this] { HDRDecadesChange(); });
    connect(AutoExposureBox, &QCheckBox::clicked, this, [this] { AutoExposureBoxClick(); });
    connect(AutoExposureAlg, &QComboBox::activated, this, [this] { AutoExposureAlgChange(); });
    connect(AutoexpFraction, &QLineEdit::textEdited, this, [this] { AutoexpFractionChange(); });
    connect(Invert, &QCheckBox::clicked, this, [this] { InvertClick(); });
    connect(NoCorrection, &QCheckBox::clicked, this, [this] { NoCorrectionClick(); });
    connect(NoBackground, &QCheckBox::clicked, this, [this] { NoBackgroundClick(); });
    connect(PositiveImage, &QCheckBox::clicked, this, [this] { PositiveImageClick(); });
    connect(Mapto255box, &QComboBox::activated, this, [this] { Mapto255boxChange(); });
    connect(Autobtn, &QPushButton::clicked, this, [this] { AutobtnClick(); });
    connect(MicroscopBox, &QCheckBox::clicked, this, [this] { MicroscopBoxClick(); });
    // The laser bars report only the end of a drag. Key presses on them take another way, through
    // ViewEvent to ScrollLaserKeyDown.
    connect(ScrollLaserX, &QScrollBar::sliderReleased, this, [this] { ScrollLaserXScroll(); });
    connect(ScrollLaserY, &QScrollBar::sliderReleased, this, [this] { ScrollLaserYScroll(); });
    // These two bars have two handlers each: the Change one follows the value as it moves, and the
    // Scroll one runs once when the user lets go of the slider.
    connect(ScrollX, &QScrollBar::valueChanged, this, [this] { ScrollXChange(); });
    connect(ScrollY, &QScrollBar::valueChanged, this, [this] { ScrollYChange(); });
    connect(ScrollX, &QScrollBar::sliderReleased, this, [this] { ScrollXScroll(); });
    connect(ScrollY, &QScrollBar::sliderReleased, this, [this] { ScrollYScroll(); });
    connect(EmergencyBtn, &QPushButton::clicked, this, [this] { EmergencyBtnClick(); });
    connect(LiveSplitter, &QSplitter::splitterMoved, this, [this] { LiveSplitterMoved(); });
    BindMessage(WM_CAMERAFRAME, [this](WPARAM w, LPARAM l) { return WMCameraFrame(w, l); });
    // Without tracking, Qt sends move events only while a button is held, and
    // LiveLaserImageMouseMove would miss plain hovering.
    LiveLaserImage->setMouseTracking(true);
    // Qt offers drags only to widgets that accept drops. These three are also in the filter list
    // below, which is how their drag events reach ViewEvent.
    for (QWidget* drop : std::initializer_list<QWidget*>{CentralPanel, PlateImage, LivePlateImage})
        drop->setAcceptDrops(true);
    for (QObject* watched : std::initializer_list<QObject*>{LiveLaserImage, LivePlateImage, ScrollLaserX, ScrollLaserY,
                                                            LiveLaserPanel, LivePlatePanel, CentralPanel, PlateImage})
        watched->installEventFilter(this);
}

// The instrument's switches and the program log report to this window.
void TAcqForm::BindInstrumentEvents() {
    // The callbacks hold the bare window pointer, so they may be called only while the window
    // exists. The int state is reduced to on or off: 0 is off, any other value is on.
    Instrument->OnLaser = [this](int state) { LaserSwitched(state != 0); };
    Instrument->OnPlateLight = [this](int state) { PlateLightSwitched(state != 0); };
    Instrument->OnHeaterFan = [this](int state) { HeaterFanSwitched(state != 0); };
    Instrument->OnHeaterCoil = [this](int state) { HeaterCoilSwitched(state != 0); };
    // The instrument's callbacks are set before this test, so the switch indicators work even when
    // no log has been started.
    if (!SyslogStarted()) return;
    // The log outlives the window: a line after the window is gone goes nowhere.
    const QPointer<TAcqForm> self(this);
    Syslog().SetOnLog([self](const QString& line) {
        if (self) self->LogMessage(line);
    });
    Syslog().SetOnProgress([self](int percent) {
        if (self) self->LogProgress(percent);
    });
}

// Handles the events of the watched controls. The result follows Qt's filter convention: true ends
// the event here, false lets the control process it as well. Mouse and resize events return false,
// so selection, scrolling and layout go on as usual after the handler has run.
bool TAcqForm::ViewEvent(QObject* watched, QEvent* event) {
    // The cast happens only when the lambda is called, so it must be used in the mouse cases
    // alone, where the event really is a QMouseEvent.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The position is relative to the watched widget, here the viewport, which is the
        // coordinate system that a list view's item lookup expects.
        if (watched == ThumbView->viewport()) ThumbViewMouseDown(mouse()->button(), mouse()->position().toPoint());
        else if (watched == LiveLaserImage) LiveLaserImageMouseDown(mouse()->button(), mouse()->position().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        // Both tables share one handler, which is told which table the button was released over.
        if (watched == LiveLaserImage) LiveLaserImageMouseUp(mouse()->button(), mouse()->position().toPoint());
        else if (watched == Table->viewport()) TableMouseUp(Table, mouse()->button());
        else if (watched == Table1->viewport()) TableMouseUp(Table1, mouse()->button());
        return false;
    case QEvent::MouseMove:
        if (watched == LiveLaserImage) LiveLaserImageMouseMove(mouse()->position().toPoint());
        return false;
    case QEvent::MouseButtonDblClick:
        // Qt sends this event in place of the second press. A double click on LiveLaserImage
        // therefore gives MouseDown, MouseUp, this handler and then MouseUp again, with no second
        // MouseDown.
        if (watched == LivePlateImage) LivePlateImageDblClick();
        else if (watched == LiveLaserImage) LiveLaserImageDblClick();
        return false;
    case QEvent::KeyPress:
        // The handler runs only for the two laser bars, and its result decides whether the key is
        // used up. When it returns false, the bar handles the key itself.
        return (watched == ScrollLaserX || watched == ScrollLaserY) &&
               ScrollLaserKeyDown(static_cast<QKeyEvent*>(event)->key());
    case QEvent::Resize:
        if (watched == LiveLaserPanel) LiveLaserPanelResize();
        else if (watched == LivePlatePanel) LivePlatePanelResize();
        else if (watched == PlateImagePanel) PlateImagePanelResize();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. The answer
        // depends on the data alone, not on which control lies under the pointer.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (CentralPanelDragOver(drag->mimeData())) drag->acceptProposedAction();
        else drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The format is tested again at the drop itself. Foreign data returns false and is left to
        // the control, while a plate drag is accepted first and then handed on.
        if (!CentralPanelDragOver(drop->mimeData())) return false;
        drop->acceptProposedAction();
        CentralPanelDragDrop(drop->mimeData());
        return true;
    }
    default: return false;
    }
}

}  // namespace zentrel
