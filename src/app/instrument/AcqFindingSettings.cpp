// The settings of colony finding and laser centring: each control applies
// its value at once (to the plate's finding, the laser camera, the colony
// thread or the plate camera's mask) and most store it in the instrument
// settings file. The handlers are connected after the set-up, which applies
// the values it reads itself, and stay quiet while the program fills the
// controls (ProgrammaticChange).

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// The carriage return code, used as one value for both Enter keys. Qt's own key codes for them are
// different numbers, so they have to be translated before the comparison.
constexpr int EnterKey = 13;

// Forwards the key presses of the finding edits to MaxdiameterKeyDown.
class TFindingKeyFilter : public QObject {
public:
    // The form is the parent, so the filter is deleted with it and FForm stays valid for the
    // filter's whole life.
    explicit TFindingKeyFilter(TAcqForm* form) : QObject(form), FForm(form) {}

    // Returning false lets the edit handle the key as usual. The filter sees the press first, so
    // the text does not yet contain the new character when the form is told.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        FForm->MaxdiameterKeyDown(key == Qt::Key_Return || key == Qt::Key_Enter ? EnterKey : key);
        return false;
    }

private:
    TAcqForm* FForm;
};

}  // namespace

// Each step of the bar searches the plate again at once, without waiting for Apply. The position
// is not stored here.
void TAcqForm::ThresholdChange() {
    Thresholdlabel->setText(QString::number(Threshold->value()));
    FindPlateColonies();
    DrawPlate();
}

// Typing stores the setting but starts no search; the spots follow on Enter or Apply. The same
// holds for the two edits below.
void TAcqForm::MinDiameterChange() { Settings().Store("MainForm", "minDiameter"); }

void TAcqForm::MaxdiameterChange() { Settings().Store("MainForm", "maxDiameter"); }

void TAcqForm::RoundnessChange() { Settings().Store("MainForm", "Roundness"); }

void TAcqForm::MaxdiameterKeyDown(int Key) {
    // Any key but Enter enables the button, even one that leaves the text as it is, such as an
    // arrow key.
    if (Key != EnterKey) {
        ApplyBtn->setEnabled(true);
        return;
    }
    ApplyBtnClick();
}

// Reached by the button and by Enter. The plate is drawn after the search so that it shows the new
// spots, and the button goes grey because nothing is left to apply.
void TAcqForm::ApplyBtnClick() {
    FindPlateColonies();
    DrawPlate();
    ApplyBtn->setEnabled(false);
}

// The two bars keep low <= high: each pushes the other along.
void TAcqForm::CenterThresholdLowscrollChange() {
    const int low = CenterThresholdLowscroll->value();
    CenterThresholdLow->setText(QString::number(low));
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->LaserThresholdLow = low;
    // With high at 100, dragging low to 120 moves high to 120. The other handler then finds low no
    // longer above high, so the pushing ends after one turn.
    if (CenterThresholdHighScroll->value() < low) CenterThresholdHighScroll->setValue(low);
}

void TAcqForm::CenterThresholdHighScrollChange() {
    const int high = CenterThresholdHighScroll->value();
    CenterThresholdHigh->setText(QString::number(high));
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->LaserThresholdHigh = high;
    // The mirror case: with low at 64, dragging high down to 50 takes low to 50 as well.
    if (CenterThresholdLowscroll->value() > high) CenterThresholdLowscroll->setValue(high);
}

void TAcqForm::MaxStepsChange() {
    // The thread gets the limit even while the program fills the controls; only the storing is
    // held back then.
    Instrument->GetColonies->maxTrys = MaxSteps->value();
    if (!ProgrammaticChange) Settings().Store("MainForm", "MaxSteps");
}

// The edit, its bar and the front panel's bar show one value: the echo
// guard lets a change reach each of them once.
void TAcqForm::MagicNumberEditChange() {
    // This handler alone passes the number to the colony thread. A move of the bar gets there by
    // way of the edit, so the edit must go on following the bar.
    const int value = MagicNumberEdit->value();
    Instrument->GetColonies->MagicNumber = value;
    if (!MagicNumberCheck->IsDone(MagicNumberBar)) MagicNumberBar->setValue(value);
    QScrollBar* remote = RemoteControls.MagicNumberBar;
    if (remote && !MagicNumberCheck->IsDone(remote)) remote->setValue(value);
    MagicNumberCheck->Done(MagicNumberEdit);
}

void TAcqForm::MagicNumberBarChange() {
    // setValue signals nothing when the value is unchanged, so a bar that was itself moved by the
    // edit does not set off another round.
    if (!MagicNumberCheck->IsDone(MagicNumberEdit))
        MagicNumberEdit->setValue(MagicNumberBar->value());
    MagicNumberCheck->Done(MagicNumberBar);
}

void TAcqForm::ColonyLimitChange() {
    if (!ProgrammaticChange) Settings().Store("Main", "ColonyLimit");
}

// The text is kept as typed; only a number reaches the laser camera.
void TAcqForm::LaserBeamDiameterChange() {
    const QString text = LaserBeamDiameter->text();
    Settings().Write("Main", "LaserBeamDiameter", text);
    bool ok = false;
    const double diameter = text.trimmed().toDouble(&ok);
    // The signal comes with every keystroke, so emptying the field already shows the message. The
    // camera keeps the last valid diameter meanwhile.
    if (!ok) {
        ShowMessage(tr("Laser Beam Diameter: ") + QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return;
    }
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->SetLaserDiameter(diameter);
}

void TAcqForm::GroovesChange() {
    bool ok = false;
    // Whole numbers only: "70.5" is refused and GroovesPerMM keeps its value. Unlike the beam
    // diameter, this entry is not written to the settings here.
    const int grooves = Grooves->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowMessage(tr("Grooves: ") + QStringLiteral("'%1' is not a valid integer value").arg(Grooves->text()));
        return;
    }
    GroovesPerMM = grooves;
}

void TAcqForm::OrderChange() { GratingOrder = Order->value(); }

void TAcqForm::ColorifyClick() {
    Settings().Store("Main", "Colorify");
    ShowSelectedSample();
}

void TAcqForm::ShowPlotChange() { Settings().Store("Main", "ShowPlot"); }

void TAcqForm::UseLaserOffsetClick() {
    // The choice is stored even when there is no laser camera to take it.
    Settings().Store("Main", "UseLaserOffset");
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->UseCenterOffset = UseLaserOffset->isChecked();
}

// Needs the controls to be built and is called after the set-up, so values read from the file do
// not run these handlers. Later on, textEdited, clicked and activated report only the operator's
// actions, whereas valueChanged also reports values set by the program, which is why some handlers
// test ProgrammaticChange.
void TAcqForm::ConnectFindingHandlers() {
    connect(Threshold, &QScrollBar::valueChanged, this, [this] { ThresholdChange(); });
    connect(MinDiameter, &QLineEdit::textEdited, this, [this] { MinDiameterChange(); });
    connect(Maxdiameter, &QLineEdit::textEdited, this, [this] { MaxdiameterChange(); });
    connect(Roundness, &QLineEdit::textEdited, this, [this] { RoundnessChange(); });
    // Each edit gets a filter of its own, and all three report to the same MaxdiameterKeyDown.
    for (QLineEdit* edit : {MinDiameter, Maxdiameter, Roundness}) edit->installEventFilter(new TFindingKeyFilter(this));
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(CenterThresholdLowscroll, &QScrollBar::valueChanged, this, [this] { CenterThresholdLowscrollChange(); });
    connect(CenterThresholdHighScroll, &QScrollBar::valueChanged, this, [this] { CenterThresholdHighScrollChange(); });
    connect(MaxSteps, &QSpinBox::valueChanged, this, [this] { MaxStepsChange(); });
    connect(MagicNumberEdit, &QSpinBox::valueChanged, this, [this] { MagicNumberEditChange(); });
    connect(MagicNumberBar, &QScrollBar::valueChanged, this, [this] { MagicNumberBarChange(); });
    connect(ColonyLimit, &QSpinBox::valueChanged, this, [this] { ColonyLimitChange(); });
    connect(LaserBeamDiameter, &QLineEdit::textEdited, this, [this] { LaserBeamDiameterChange(); });
    connect(Grooves, &QLineEdit::textEdited, this, [this] { GroovesChange(); });
    connect(Order, &QSpinBox::valueChanged, this, [this] { OrderChange(); });
    connect(Colorify, &QCheckBox::clicked, this, [this] { ColorifyClick(); });
    connect(ShowPlot, &QComboBox::activated, this, [this] { ShowPlotChange(); });
    connect(UseLaserOffset, &QCheckBox::clicked, this, [this] { UseLaserOffsetClick(); });
    ConnectPlateShapeHandlers();
    ConnectCacheHandlers();
    // The set-up may have moved the bars before the handlers were connected, so the labels are
    // filled once by hand. A threshold read as 90 would otherwise stand beside the built-in text
    // 75.
    Thresholdlabel->setText(QString::number(Threshold->value()));
    CenterThresholdLow->setText(QString::number(CenterThresholdLowscroll->value()));
    CenterThresholdHigh->setText(QString::number(CenterThresholdHighScroll->value()));
}

}  // namespace zentrel
