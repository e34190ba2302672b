/*
 * Drives a wizard whose parts all hang on one counter, StepNum: it picks the instruction and
 * picture, the side the arrow keys jog, the actions done at Next and the slot of APoints and
 * BPoints that the encoders fill. FormShow checks the instrument and the drives, then sets up the
 * axes, attaches the key filter, loads the stored points and starts the timer. NextBtnClick acts,
 * records and advances; SaveBtnClick turns the points into settings. Save, Cancel and closing the
 * window all end in done, where FormClose undoes the set-up if FSetUp is set. Steps 0 to 6 set up
 * side A and 7 to 13 side B in the same order.
 */
#include "devices/windows/MotorConfiguration.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/services/DefaultIniFile.h"
#include "devices/drives/PELMotor.h"
#include "devices/stages/PelsoraMotors.h"
#include "platform/Dialogs.h"
#include "platform/FormClass.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

const QString Motors = QStringLiteral("Motors");
constexpr int LoweredPeakCurrent = 500, LoweredContCurrent = 400;
constexpr int ImageWidth = 320, ImageHeight = 240;

// Indexed by StepNum. Rows with fewer than four lines are filled up with null pointers, which
// ShowStep skips.
const char* const StepTexts[ConfigurationSteps][4] = {
    {"Remove the front wall and Petri dishes if any.", "All motors must be at home positions.",
     "Move the LEFT side gripper all the way to the RIGHT using keyboard arrow keys", "Click \"Next\""},
    {"Move the RIGHT side gripper ~3 mm before it collides with the LEFT gripper. With both grippers open.",
     "Click \"Next\""},
    {"Move the left gripper to the loading position.", "Put the calibration plate with a lid",
     "Put your sunglasses on", "Click \"Next\""},
    {"Move the gripper to the imaging position.", "Click \"Next\""},
    {"Put second plate on the loading station.",
     "Move the gripper until the plate is about 3 mm from touching the second plate", "Click \"Next\""},
    {"Take away the second plate and move the gripper with the plate to the left pole position.",
     "The \"top\" of the plate must be ~3 mm from the bottom of the pole recess.", "Click \"Next\""},
    {"Move the gripper to superimpose laser beam with the calibration plate center.", "Click \"Next\""},
    {"Move the RIGHT side gripper all the way to the LEFT.", "Click \"Next\""},
    {"Move the LEFT side gripper ~3 mm before it collides with the RIGHT gripper. With both grippers open.",
     "Click \"Next\""},
    {"Move the right gripper to the loading position.", "Put the calibration plate", "Put your sunglasses on",
     "Click \"Next\""},
    {"Move the gripper to the imaging position.", "Click \"Next\""},
    {"Put a second plate on the loading station",
     "Move the gripper until the plate is about 3 mm from hittihg the second plate", "Click \"Next\""},
    {"Take away the second plate and move the gripper with the plate to the right pole position.",
     "The \"top\" of the plate must be ~3 mm from the bottom of the pole recess.", "Click \"Next\""},
    {"Move the gripper to superimpose laser beam with the calibration plate center.", "Click \"Finish\""},
};

// The steps (0-based) during which the arrow keys jog side A.
bool JogsSideA(int step) {
    // Not simply the first seven: step 1 brings the right gripper up to the left one, so it jogs
    // side B, and step 8 is the mirror case and jogs side A.
    static const int steps[] = {0, 2, 3, 4, 5, 6, 8};
    return std::find(std::begin(steps), std::end(steps), step) != std::end(steps);
}

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Where the settings pre-fill a step's point: the step, side A or B, the Y
// (else the X) coordinate and the key.
struct TPointKey {
    int Step;
    bool ASide;
    bool Y;
    const char* Key;
};

// Must agree with WriteSide, which saves the same keys from the same slots. For example,
// B_PlatePositionX is loaded into step 10 here and written there from 7 + 3. The limits and the
// TranspointX keys are written but not loaded, as they are constants or repeat another point.
const TPointKey PointKeys[] = {
    {0, true, false, "AX_min"},
    {1, false, false, "BXred"},
    {2, true, false, "A_LoadingPositionX"},
    {2, true, true, "A_LoadingPositionY"},
    {3, true, false, "A_PlatePositionX"},
    {3, true, true, "A_PlatePositionY"},
    {4, true, true, "A_OpenLidY"},
    {5, true, true, "ATranspointY"},
    {6, true, false, "A_LaserPositionX"},
    {6, true, true, "A_LaserPositionY"},
    {7, false, false, "BX_min"},
    {8, true, false, "AXred"},
    {9, false, false, "B_LoadingPositionX"},
    {9, false, true, "B_LoadingPositionY"},
    {10, false, false, "B_PlatePositionX"},
    {10, false, true, "B_PlatePositionY"},
    {11, false, true, "B_OpenLidY"},
    {12, false, true, "BTranspointY"},
    {13, false, false, "B_LaserPositionX"},
    {13, false, true, "B_LaserPositionY"},
};

TPELMotor* Motor(int axis) { return PelsoraMotor(axis); }

// Scales mm by the drive's spm and rounds to whole counts, then starts the move with a second
// command: with an spm of 3000, 0.5 sends "LR1500" and then "M". It returns without waiting for
// the axis to arrive.
void MoveRelative(int axis, double mm) {
    TPELMotor* motor = Motor(axis);
    motor->SendCommand("LR" + QString::number(Round(motor->spm * mm)));
    motor->SendCommand(QStringLiteral("M"));
}


}  // namespace

// The application-wide filter that takes the arrow keys to the wizard.
class TConfigurationKeyboardHook : public QObject {
public:
    // Keeps a reference, so the form must outlive the filter; the form owns it through FHook.
    explicit TConfigurationKeyboardHook(TConfigurationForm& form) : FForm(form) {}
    bool Attached = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return FForm.HandleKey(event); }

private:
    TConfigurationForm& FForm;
};

TConfigurationPaintBox::TConfigurationPaintBox(std::function<void()> onPaint, QWidget* parent)
    : QWidget(parent), FOnPaint(std::move(onPaint)) {}

void TConfigurationPaintBox::paintEvent(QPaintEvent*) { FOnPaint(); }

TConfigurationForm::TConfigurationForm(TInstrumentList& Devices, QWidget* Owner, TIniFile* Settings,
                                       const QString& Folder)
    : QDialog(Owner),
      FDevices(Devices),
      FSettings(Settings ? Settings : &MainIniFile()),
      FFolder(Folder.isEmpty() ? ExePath() : Folder),
      FHook(std::make_unique<TConfigurationKeyboardHook>(*this)) {
    SetFormClass(*this, "TConfigurationForm");
    setWindowTitle("Configuration");
    // Receives the message CloseItself posts, so that the form closes from the event loop and not
    // from inside its own show event.
    FMessages = new TMessageWindow(
        [this](unsigned msg, WPARAM, LPARAM) {
            if (msg == WM_USER) close();
            return LRESULT(0);
        },
        this);
    Image = new QLabel(this);
    Image->setFixedSize(ImageWidth, ImageHeight);
    Label1 = new QLabel("Step", this);
    Steplbl = new QLabel("1", this);
    QFont big = Steplbl->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Label1->setFont(big);
    Steplbl->setFont(big);
    AXaxis = new QLabel("0", this);
    AYaxis = new QLabel("0", this);
    BXaxis = new QLabel("0", this);
    BYAxis = new QLabel("0", this);
    PaintBox = new TConfigurationPaintBox([this] { PaintBoxPaint(); }, this);
    PaintBox->setMinimumSize(360, 180);
    Instruction = new QPlainTextEdit(this);
    Instruction->setReadOnly(true);
    // Room for the longest step's lines and one wrapped line more.
    Instruction->setFixedHeight(Instruction->fontMetrics().lineSpacing() * 6 + 12);
    NextBtn = new QPushButton("Next", this);
    Cancelbtn = new QPushButton("Cancel", this);
    SaveBtn = new QPushButton("Save", this);
    BackBtn = new QPushButton("Back", this);
    BackBtn->setVisible(false);
    BackBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    Timer1 = new QTimer(this);
    // In milliseconds; each tick reads all four encoders and repaints the map.
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { CancelbtnClick(); });

    auto* step = new QHBoxLayout;
    step->addWidget(Label1);
    step->addWidget(Steplbl);
    step->addStretch();
    auto* axes = new QFormLayout;
    axes->addRow("AX", AXaxis);
    axes->addRow("AY", AYaxis);
    axes->addRow("BX", BXaxis);
    axes->addRow("BY", BYAxis);
    auto* right = new QVBoxLayout;
    right->addLayout(step);
    right->addLayout(axes);
    right->addWidget(PaintBox, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(Image, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackBtn);
    buttons->addStretch();
    buttons->addWidget(Cancelbtn);
    buttons->addWidget(NextBtn);
    buttons->addWidget(SaveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Instruction);
    layout->addLayout(buttons);
}

// Covers a form destroyed without passing through done: the application must not go on calling
// HandleKey on it.
TConfigurationForm::~TConfigurationForm() { DetachHook(); }

// The window system's own show and hide events (after the form appeared,
// on minimising and restoring) leave the set-up alone: it runs once when
// the form is shown.
void TConfigurationForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TConfigurationForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) FormHide();
    QDialog::hideEvent(event);
}

// QDialog's accept, reject and close arrive here too, so the clean-up sits in one place. The base
// call then hides the form, and FormHide finds the filter already detached.
void TConfigurationForm::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Instrument 0 is side A and instrument 1 side B. Callers check the result for null.
TStagedInstrument* TConfigurationForm::Side(bool ASide) const { return FDevices.Device(ASide ? 0 : 1); }

bool TConfigurationForm::WrongModel() {
    TStagedInstrument* a = Side(true);
    TStagedInstrument* b = Side(false);
    // Side A must be present and of the Pelsora model; side B may be absent, but if present it
    // must be of that model too.
    return !a || a->Info().GetGizmoType() != PelsoraModel || (b && b->Info().GetGizmoType() != PelsoraModel);
}

void TConfigurationForm::CloseItself() { PostMessage(FMessages->Handle(), WM_USER); }

void TConfigurationForm::FormShow() {
    SaveBtn->setEnabled(false);
    // Both checks come before SetUp, so a refused form has FSetUp false and FormClose moves no
    // axis and changes no current.
    if (WrongModel()) {
        ShowMessage("This module for a Pelsora device configuration only");
        CloseItself();
        return;
    }
    if (!PelsoraMotorsExist()) {
        ShowMessage("Did not find motor(s)!");
        CloseItself();
        return;
    }
    StepNum = 0;
    NextBtn->setText("Next");
    ShowStep();
    // Waits for the axes, so the keys and the timer are started only after it.
    SetUp();
    AttachHook();
    LoadPoints();
    Timer1->start();
}

void TConfigurationForm::SetUp() {
    TPELMotor* ax = Motor(axAX);
    TPELMotor* bx = Motor(axBX);
    // Each X axis is brought to at least 20 on side A, or at most -20 on side B, and has stopped
    // before its gripper opens. An axis already past that mark stays where it is.
    if (ax->Position() < 20) {
        ax->Move(20);
        ax->WaitMove(0);
    }
    SideGripper(true, true);
    if (bx->Position() > -20) {
        bx->Move(-20);
        bx->WaitMove(0);
    }
    SideGripper(false, true);
    // Read before the loop below lowers the currents; read after it, the lowered values would be
    // what FormClose puts back. The pair comes from AX and is later written to all four axes.
    SavePeakCurrent = ax->PeakCurrent();
    SaveContCurrent = ax->ContCurrent();
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        Motor(axis)->SetPeakCurrent(LoweredPeakCurrent);
        Motor(axis)->SetContCurrent(LoweredContCurrent);
    }
    FSpeed = ReadMotorSettings(*FSettings).ConfigurationSpeed;
    // Set last, as the sign to FormClose that there are currents to restore and axes to return.
    FSetUp = true;
}

void TConfigurationForm::LoadPoints() {
    // Starts from zeros, and a missing key also reads as 0, which the travel map takes as a point
    // not yet known.
    APoints = {};
    BPoints = {};
    FSettings->Batch([this] {
        for (const TPointKey& k : PointKeys) {
            TPoint& p = (k.ASide ? APoints : BPoints)[size_t(k.Step)];
            (k.Y ? p.Y : p.X) = FSettings->ReadInteger(Motors, k.Key, 0);
        }
    });
}

void TConfigurationForm::ShowStep() {
    Instruction->clear();
    for (const char* line : StepTexts[StepNum])
        if (line) Instruction->appendPlainText(line);
    Steplbl->setText(QString::number(StepNum + 1));
    ShowStepImage();
}

void TConfigurationForm::ShowStepImage() {
    // Files count from 1 while StepNum counts from 0: step 0 shows images/step1.jpg.
    const QString file = QDir(FFolder).filePath(QStringLiteral("images/step%1.jpg").arg(StepNum + 1));
    QImage picture;
    if (!picture.load(file)) {
        // A missing or unreadable picture becomes a white framed box of the label's size, so the
        // wizard still works without the images.
        picture = QImage(Image->size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setPen(Qt::black);
        p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    }
    // Fits the picture inside the label without distorting it: 640 x 640 becomes 240 x 240 in the
    // 320 x 240 label.
    Image->setPixmap(QPixmap::fromImage(
        picture.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Does nothing when the side or its gear is absent, so callers need not check for a one-sided
// instrument.
void TConfigurationForm::SideGripper(bool ASide, bool open) const {
    TStagedInstrument* side = Side(ASide);
    TGizmo* gear = side ? side->Gear() : nullptr;
    if (!gear) return;
    if (open)
        gear->Drop();
    else
        gear->Grab();
}

void TConfigurationForm::SidePlateLight(bool ASide, int OnOff) const {
    if (TStagedInstrument* side = Side(ASide)) side->Info().PlateLight(OnOff);
}

void TConfigurationForm::SideLaser(bool ASide, int OnOff) const {
    if (TStagedInstrument* side = Side(ASide)) side->Info().Laser(OnOff);
}

// Acts on the step being left, since NextBtnClick calls it before raising StepNum. Leaving steps 2
// and 9 closes that side's gripper on the plate and turns the plate light on; leaving 3 and 10
// turns it off. Leaving step 7 reopens side A's gripper, closed since step 2.
void TConfigurationForm::StepActions() {
    switch (StepNum) {
        case 0:
            MoveRelative(axAX, 0.5);
            break;
        case 2:
            MoveRelative(axAY, -0.5);
            SideGripper(true, false);
            SidePlateLight(true, 1);
            break;
        case 3:
            SidePlateLight(true, 0);
            break;
        case 7:
            SideGripper(true, true);
            MoveRelative(axBX, 0.5);
            break;
        case 9:
            MoveRelative(axBY, -0.5);
            SideGripper(false, false);
            SidePlateLight(false, 1);
            break;
        case 10:
            SidePlateLight(false, 0);
            break;
        default:
            break;
    }
}

void TConfigurationForm::ReadPoints() {
    TPoint& a = APoints[size_t(StepNum)];
    TPoint& b = BPoints[size_t(StepNum)];
    // In axis order AX, AY, BX, BY, since the loop uses the axis number as index. All four are
    // read whichever side was jogged, and a failed axis is reported without stopping the others.
    int* targets[] = {&a.X, &a.Y, &b.X, &b.Y};
    for (int axis = 0; axis < PelsoraAxisCount; ++axis)
        if (Motor(axis)->ReadEncoder(*targets[axis]) != TWaitResult::wrSignaled)
            ShowMessage("Error Reading " + PelsoraAxisName(axis) + " position");
}

void TConfigurationForm::NextBtnClick() {
    if (!PelsoraMotorsExist()) return;
    // Actions and readings use the old StepNum and must stay above the increment, or the points
    // would land in the next step's slot.
    StepActions();
    ReadPoints();
    // The laser is on only while its aiming step is shown: side A's is lit on entering step 6 and
    // put out here on leaving it. Step 13 does the same for side B.
    if (StepNum == 6) SideLaser(true, 0);
    // The last step does not advance, so StepNum stays at 13, within the arrays. Pressing Finish
    // again records that step anew.
    if (StepNum == ConfigurationSteps - 1) {
        SideLaser(false, 0);
        SaveBtn->setEnabled(true);
        return;
    }
    ++StepNum;
    if (StepNum == ConfigurationSteps - 1) NextBtn->setText("Finish");
    ShowStep();
    if (StepNum == 6) SideLaser(true, 1);
    if (StepNum == ConfigurationSteps - 1) SideLaser(false, 1);
}

void TConfigurationForm::WriteSide(bool ASide) {
    const QString side = ASide ? QStringLiteral("A") : QStringLiteral("B");
    const QString other = ASide ? QStringLiteral("B") : QStringLiteral("A");
    const TStepPoints& P = ASide ? APoints : BPoints;
    const TStepPoints& O = ASide ? BPoints : APoints;
    // The same offsets serve both sides: P[o + 2] is the loading place, step 2 for side A and step
    // 9 for side B.
    const size_t o = ASide ? 0 : 7;  // the side's first step: its far end
    auto write = [this](const QString& key, int value) { FSettings->WriteInteger(Motors, key, value); };
    // Loading and imaging places never beyond the far end.
    const int loadingX = std::max(P[o].X, P[o + 2].X);
    write(side + "X_max", 0);
    write(side + "X_min", P[o].X);
    // Recorded on the opposite side, in the step after this side's far end: side A's pass writes
    // BXred from BPoints[1], side B's writes AXred from APoints[8].
    write(other + "Xred", O[o + 1].X);
    write(side + "_LoadingPositionX", loadingX);
    write(side + "TranspointX", loadingX);
    write(side + "_LoadingPositionY", P[o + 2].Y);
    write(side + "Y_max", P[o + 2].Y);
    write(side + "Y_min", 0);
    write(side + "_PlatePositionX", std::max(P[o].X, P[o + 3].X));
    write(side + "_PlatePositionY", P[o + 3].Y);
    write(side + "_OpenLidY", P[o + 4].Y);
    write(side + "TranspointY", P[o + 5].Y);
    write(side + "_LaserPositionX", P[o + 6].X);
    write(side + "_LaserPositionY", P[o + 6].Y);
}

void TConfigurationForm::SaveBtnClick() {
    // The main settings file is read and rewritten once for all the keys.
    FSettings->Batch([this] {
        WriteSide(true);
        WriteSide(false);
    });
    ShowMessage("RESTART THE APPLICATION!!!");
    // Closes through FormClose, so the axes return to 0 after saving as they do after Cancel.
    done(QDialog::Accepted);
}

// The recorded points are dropped with no write to the settings; currents and axes are still
// restored by done.
void TConfigurationForm::CancelbtnClick() {
    DetachHook();
    done(QDialog::Rejected);
}

void TConfigurationForm::FormHide() { DetachHook(); }

void TConfigurationForm::FormClose() {
    // Detached before the axes move, so that an arrow key can no longer jog or stop a drive on its
    // way back.
    DetachHook();
    Timer1->stop();
    if (!FSetUp || !PelsoraMotorsExist()) return;
    // Cleared before the work, so a second close does not repeat it.
    FSetUp = false;
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        Motor(axis)->SetPeakCurrent(SavePeakCurrent);
        Motor(axis)->SetContCurrent(SaveContCurrent);
    }
    // Comes after the currents are restored, so the return runs on the saved values and not on the
    // lowered ones.
    ReturnAxes();
    SideLaser(true, 0);
    SideLaser(false, 0);
}

void TConfigurationForm::ReturnAxes() {
    // Both Y axes must reach 0 before either X axis starts. Within a pair, both moves are started
    // before the first wait, so the two sides travel together.
    for (const auto& pair : {std::pair{axAY, axBY}, std::pair{axAX, axBX}}) {
        Motor(pair.first)->Move(0);
        Motor(pair.second)->Move(0);
        Motor(pair.first)->WaitMove(0);
        Motor(pair.second)->WaitMove(0);
    }
}

void TConfigurationForm::Timer1Timer() {
    if (!PelsoraMotorsExist()) return;
    // Positions and labels share the axis order. An axis that fails to answer keeps its previous
    // label text, with no message box, as this runs on every tick.
    int* positions[] = {&Axpos, &Aypos, &Bxpos, &Bypos};
    QLabel* labels[] = {AXaxis, AYaxis, BXaxis, BYAxis};
    for (int axis = 0; axis < PelsoraAxisCount; ++axis)
        if (Motor(axis)->ReadEncoder(*positions[axis]) == TWaitResult::wrSignaled)
            labels[axis]->setText(QString::number(*positions[axis]));
    PaintBox->update();
}

QImage TConfigurationForm::DrawTravelMap() const {
    // The namespace is needed: the bare name would find this member function and not the free one.
    return zentrel::DrawTravelMap(PaintBox->size(), APoints, BPoints, {Axpos, Aypos}, {Bxpos, Bypos});
}

void TConfigurationForm::PaintBoxPaint() {
    QPainter p(PaintBox);
    p.drawImage(0, 0, DrawTravelMap());
}

void TConfigurationForm::AttachHook() {
    // The flag makes attaching and detaching repeatable, since hiding, closing and destroying the
    // form each detach.
    if (FHook->Attached) return;
    qApp->installEventFilter(FHook.get());
    FHook->Attached = true;
}

void TConfigurationForm::DetachHook() {
    if (!FHook->Attached) return;
    qApp->removeEventFilter(FHook.get());
    FHook->Attached = false;
}

bool TConfigurationForm::KeyboardHooked() const { return FHook->Attached; }

bool TConfigurationForm::HandleKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!IsArrowKey(key->key())) return false;
    // Still taken, though without effect, so that a repeat does not reach the focused control. The
    // repeated releases must be ignored too, or a held key would stop the drives.
    if (key->isAutoRepeat() || !PelsoraMotorsExist()) return true;
    if (event->type() == QEvent::KeyPress) {
        Jog(key->key());
        return true;
    }
    // Stops all four and not just the step's side, so no axis keeps running if the step changed
    // while the key was down.
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) Motor(axis)->SendCommand(QStringLiteral("V0"));
    return true;
}

void TConfigurationForm::Jog(int key) {
    // The Y axes jog at twice the X speed: an FSpeed of 200 gives "V200" for X and "V400" for Y.
    const QString s = QString::number(FSpeed), s2 = QString::number(2 * FSpeed);
    const bool a = JogsSideA(StepNum);
    TPELMotor* x = Motor(a ? axAX : axBX);
    TPELMotor* y = Motor(a ? axAY : axBY);
    switch (key) {
        case Qt::Key_Left:
            // The X axes of the two sides are mirrored, so Left sends "V200" to AX but "V-200" to
            // BX. Up and Down have the same sign on both sides.
            x->SendCommand((a ? "V" : "V-") + s);
            break;
        case Qt::Key_Right:
            x->SendCommand((a ? "V-" : "V") + s);
            break;
        case Qt::Key_Up:
            y->SendCommand("V-" + s2);
            break;
        default:
            y->SendCommand("V" + s2);
            break;
    }
}

}  // namespace zentrel
