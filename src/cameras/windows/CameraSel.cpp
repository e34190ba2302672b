/*
 * Previews one chosen camera and edits its duty and picture orientation. Choosing a camera loads
 * its settings from the ini file into the controls; a change by the operator is written back, and
 * an orientation flag is also applied to the device at once. While the window is shown, a timer
 * fetches frames for the preview. The serial text in the combo box links the parts: SelectedCamera
 * looks the device up by it on each use, and frames and flags are handled under the device's lock.
 */
#include "cameras/windows/CameraSel.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <memory>

#include "cameras/drivers/CameraList.h"
#include "core/services/DefaultIniFile.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

const QString GizmoSection = QStringLiteral("Gizmo");
constexpr int PreviewSide = 480;
constexpr int PreviewMilliseconds = 500;

// Holds a widget, so it must be filled after the QApplication is made and reset before that goes.
// CameraSelector() gives null outside that span.
std::unique_ptr<TCameraSelector> TheSelector;

// Holds a camera's device lock for one scope.
class TDeviceLock {
public:
    explicit TDeviceLock(TVideoDevice& device) : FDevice(device) { FDevice.Acquire(); }
    ~TDeviceLock() { FDevice.Release(); }
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

private:
    TVideoDevice& FDevice;
};

QCheckBox* Box(const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setEnabled(false);
    return box;
}

}  // namespace

TCameraSelector::TCameraSelector(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    SetFormClass(*this, "TCameraSelector");
    setWindowTitle("Camera Selector");
    Image = new QLabel(this);
    Image->setFixedSize(PreviewSide, PreviewSide);
    Image->setAlignment(Qt::AlignCenter);
    Image->setStyleSheet("background: black");
    Camera = new QComboBox(this);
    Camera->setMinimumContentsLength(10);
    Duty = new QComboBox(this);
    // The idle text takes index 0, so entry i of CameraDuties sits at index i + 1. HasDuty,
    // CameraChange and DutyChange rely on this shift.
    Duty->addItem(DutyIdleText);
    for (const TCameraDuty& duty : CameraDuties) Duty->addItem(duty.Text);
    Duty->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FlipVertical = Box("Flip Vertical", this);
    FlipHorizontal = Box("Flip Horizontal", this);
    Rotate90 = Box("Turn 90 degrees", this);
    Timer = new QTimer(this);
    Timer->setInterval(PreviewMilliseconds);

    auto* controls = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Camera, Duty, FlipVertical, FlipHorizontal, Rotate90})
        controls->addWidget(w);
    controls->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(Image, 0, 0);
    layout->addLayout(controls, 0, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated and clicked come from the operator's actions only. The setCurrentIndex and
    // setChecked calls in CameraChange therefore do not write the loaded settings back to the ini
    // file.
    connect(Camera, &QComboBox::activated, this, [this] { CameraChange(); });
    connect(Duty, &QComboBox::activated, this, [this] { DutyChange(); });
    connect(FlipHorizontal, &QCheckBox::clicked, this, [this] { FlipHorizontalClick(); });
    connect(FlipVertical, &QCheckBox::clicked, this, [this] { FlipVerticalClick(); });
    connect(Rotate90, &QCheckBox::clicked, this, [this] { Rotate90Click(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

void TCameraSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TCameraSelector::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

// The camera shown before stays selected while it is listed; else the first.
void TCameraSelector::FormShow() {
    // Must be read before clear(), which drops the selection.
    const QString before = SelectedSerial();
    Camera->clear();
    if (TCameraList* cameras = CameraList())
        for (int i = 0; i < cameras->Count(); ++i) Camera->addItem(QString::number(cameras->Items(i)->Serial));
    // A serial no longer listed gives -1, raised to 0 for the first camera. With an empty list the
    // index stays -1 and SelectedSerial is empty.
    Camera->setCurrentIndex(std::max(Camera->findText(before), 0));
    // Setting the index in code does not emit activated, so the controls are loaded by hand.
    CameraChange();
    Timer->start();
}

// A hidden window must not go on taking the device's lock at every tick.
void TCameraSelector::FormHide() { Timer->stop(); }

QString TCameraSelector::SelectedSerial() const { return Camera->currentIndex() < 0 ? QString() : Camera->currentText(); }

TVideoDevice* TCameraSelector::SelectedCamera() const {
    TCameraList* cameras = CameraList();
    const QString serial = SelectedSerial();
    if (!cameras || serial.isEmpty()) return nullptr;
    for (int i = 0; i < cameras->Count(); ++i)
        if (QString::number(cameras->Items(i)->Serial) == serial) return cameras->Items(i);
    return nullptr;
}

bool TCameraSelector::HasDuty() const { return Duty->currentIndex() >= 1 && Duty->currentIndex() <= int(CameraDuties.size()); }

void TCameraSelector::EnableBoxes() {
    const bool enabled = HasDuty() && SelectedCamera();
    for (QCheckBox* box : {FlipHorizontal, FlipVertical, Rotate90}) box->setEnabled(enabled);
}

void TCameraSelector::CameraChange() {
    const QString serial = SelectedSerial();
    const TIniFile& ini = MainIniFile();
    int duty = 0;
    // The first matching duty wins and ends the loop: a match at i = 2 selects index 3. No match,
    // or no camera, leaves 0, the idle entry.
    for (size_t i = 0; i < CameraDuties.size() && !serial.isEmpty() && duty == 0; ++i)
        if (ini.ReadString(GizmoSection, CameraDuties[i].Key, "0") == serial) duty = int(i) + 1;
    Duty->setCurrentIndex(duty);
    // The flags are stored per camera, not per duty: serial 1234 uses the keys C1234FlipHor,
    // C1234FlipVert and C1234Rotate_90. BoxClick must build the same names.
    const QString key = "C" + serial;
    FlipHorizontal->setChecked(!serial.isEmpty() && ini.ReadBool(GizmoSection, key + "FlipHor", false));
    FlipVertical->setChecked(!serial.isEmpty() && ini.ReadBool(GizmoSection, key + "FlipVert", false));
    Rotate90->setChecked(!serial.isEmpty() && ini.ReadBool(GizmoSection, key + "Rotate_90", false));
    EnableBoxes();
}

void TCameraSelector::DutyChange() {
    const QString serial = SelectedSerial();
    // HasDuty also guards the subscript below, where index 0 would become -1 and wrap round. A
    // duty's key holds one serial, so the write replaces the camera that had this duty before.
    if (HasDuty() && !serial.isEmpty())
        MainIniFile().WriteString(GizmoSection, CameraDuties[size_t(Duty->currentIndex() - 1)].Key, serial);
    EnableBoxes();
}

void TCameraSelector::BoxClick(QCheckBox* box, const char* ending, void (*apply)(TVideoDevice&, bool)) {
    TVideoDevice* camera = SelectedCamera();
    // The same condition as in EnableBoxes, tested again because the camera list is looked up anew
    // at the click.
    if (!HasDuty() || !camera) return;
    // clicked arrives after the box has toggled, so this is already the new state.
    const bool on = box->isChecked();
    MainIniFile().WriteBool(GizmoSection, "C" + SelectedSerial() + ending, on);
    // Taken after the ini write, so the device is held just for the setter.
    TDeviceLock lock(*camera);
    apply(*camera, on);
}

void TCameraSelector::FlipHorizontalClick() {
    BoxClick(FlipHorizontal, "FlipHor", [](TVideoDevice& c, bool on) { c.SetFlipHor(on); });
}

void TCameraSelector::FlipVerticalClick() {
    BoxClick(FlipVertical, "FlipVert", [](TVideoDevice& c, bool on) { c.SetFlipVert(on); });
}

void TCameraSelector::Rotate90Click() {
    BoxClick(Rotate90, "Rotate_90", [](TVideoDevice& c, bool on) { c.SetRotate90(on); });
}

void TCameraSelector::TimerTimer() {
    TVideoDevice* camera = SelectedCamera();
    if (!camera) return;
    QImage frame;
    {
        // The inner scope frees the device before the slower scaling in ShowPicture. The early
        // return releases it too, and leaves the last picture on show.
        TDeviceLock lock(*camera);
        if (!camera->GetFrame()) return;
        camera->ToBitmap(frame);
    }
    ShowPicture(frame);
}

void TCameraSelector::ShowPicture(const QImage& frame) {
    // Keeps the frame at full size; the label gets a scaled copy.
    FPicture = frame;
    if (frame.isNull()) {
        Image->clear();
        return;
    }
    // The whole frame fits the square: 1280 by 960 becomes 480 by 360, centred with black bars
    // above and below.
    Image->setPixmap(QPixmap::fromImage(frame.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void StartCameraSelector() { TheSelector = std::make_unique<TCameraSelector>(); }

void StopCameraSelector() { TheSelector.reset(); }

TCameraSelector* CameraSelector() { return TheSelector.get(); }

}  // namespace zentrel
