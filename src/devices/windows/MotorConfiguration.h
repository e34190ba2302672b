#pragma once
// TConfigurationForm, the motor set-up wizard of the two-sided instrument
// ("Configuration"). The operator jogs each gripper with the arrow keys to
// fourteen places in turn; at each Next the four encoders (AX, AY, BX, BY)
// are recorded, and Save writes the [Motors] positions of the stage from
// them into the main settings file.
//
// The wizard works on the program-wide drives of PelsoraMotors.h and on the
// first two instruments of the list it is given (side A and side B). While
// it is shown the drives run on lowered currents and an application event
// filter takes every arrow key (the focused control never sees one): a key
// press jogs the step's side, a key release stops all four drives.
// Auto-repeated presses and releases are taken without effect, so a held
// key jogs at one speed until it is let go. Closing restores the currents,
// brings the Y axes and then the X axes to 0 and switches both lasers off;
// a wizard that closed itself before the set-up (wrong model, missing
// drives) leaves the drives as they were.
//
// Messages go through the dialog hook. Main thread only; the drive
// exchanges block it as the wizard's waits did on the instrument.

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "devices/stages/StagedInstrument.h"
#include "devices/windows/TravelMap.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace zentrel {

class TPELMotor;
class TConfigurationKeyboardHook;

// The travel map's control: paints through its owner.
class TConfigurationPaintBox : public QWidget {
public:
    explicit TConfigurationPaintBox(std::function<void()> onPaint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> FOnPaint;
};

class TConfigurationForm : public QDialog {
public:
    // Settings: the main settings file (MainIniFile when null); Folder: the
    // program folder holding "images/" (ExePath when empty).
    explicit TConfigurationForm(TInstrumentList& Devices, QWidget* Owner = nullptr, TIniFile* Settings = nullptr,
                                const QString& Folder = QString());
    ~TConfigurationForm() override;

    QLabel* Image;
    QLabel* Label1;
    QLabel* Steplbl;
    QLabel* AXaxis;
    QLabel* AYaxis;
    QLabel* BXaxis;
    QLabel* BYAxis;
    TConfigurationPaintBox* PaintBox;
    QPushButton* NextBtn;
    QPlainTextEdit* Instruction;
    QPushButton* Cancelbtn;
    QPushButton* SaveBtn;
    QPushButton* BackBtn;
    QTimer* Timer1;

    TStepPoints APoints{}, BPoints{};
    int SavePeakCurrent = 0, SaveContCurrent = 0;
    int StepNum = 0;  // 0 .. 13
    int Axpos = 0, Aypos = 0, Bxpos = 0, Bypos = 0;

    void FormShow();
    void NextBtnClick();
    void SaveBtnClick();
    void CancelbtnClick();
    void FormHide();
    void FormClose();
    void Timer1Timer();
    void PaintBoxPaint();
    QImage DrawTravelMap() const;
    void ShowStepImage();
    // Whether the arrow-key filter is attached.
    bool KeyboardHooked() const;

    // The filter's work: True when the event is an arrow key (then taken).
    bool HandleKey(QEvent* event);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool WrongModel();
    void CloseItself();
    void SetUp();
    void ShowStep();
    void StepActions();
    void ReadPoints();
    void Jog(int key);
    void LoadPoints();
    // The [Motors] keys of one side's seven steps.
    void WriteSide(bool ASide);
    void AttachHook();
    void DetachHook();
    TStagedInstrument* Side(bool ASide) const;
    void SideGripper(bool ASide, bool open) const;
    void SidePlateLight(bool ASide, int OnOff) const;
    void SideLaser(bool ASide, int OnOff) const;
    void ReturnAxes();

    TInstrumentList& FDevices;
    TIniFile* FSettings;
    QString FFolder;
    int FSpeed = 200;         // [Motors] ConfigurationSpeed
    bool FSetUp = false;      // the set-up lowered the currents
    TMessageWindow* FMessages;  // the window's handle; a child of the form
    std::unique_ptr<TConfigurationKeyboardHook> FHook;
};

}  // namespace zentrel
