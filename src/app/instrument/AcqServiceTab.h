#pragma once
// The "Service" tab's pages: the calibration pages of the two stage kinds
// ("Big Velmar": the full calibration, its results and the positions set by
// hand; "Mini Velmar": the rotary stage's calibration), "Color Camera",
// "Test Drive" (ports and motors), "Staff Only" (measures, imaging internals
// and the printed calibration targets) and "Cache".

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QToolButton;
class QWidget;

namespace zentrel {

class TLumoChart;

// The measures auto-exposure can aim at, by MagicNumberMethod (0 to 7).
QStringList AutoExposureItems();

struct TAcqServiceTab {
    QWidget* BigVelmarTab = nullptr;
    QWidget* MiniVelmarTab = nullptr;
    // Big Velmar: the full calibration, its inputs and its results.
    QPushButton* StartFullCalibration = nullptr;
    QPushButton* StopBtn = nullptr;
    QLineEdit* IntensityDropEdit = nullptr;
    QLineEdit* CalError = nullptr;
    QLineEdit* MaxCalError = nullptr;
    QLineEdit* CalibratedRad = nullptr;
    QCheckBox* ShortCalibrationChk = nullptr;
    QCheckBox* Exposurecb = nullptr;
    QCheckBox* DistorsionCB = nullptr;
    QToolButton* LiveMicroscopBtn = nullptr;
    QSlider* MicroscopExposure = nullptr;
    QCheckBox* MicroscopBox = nullptr;
    // The stage positions set by hand.
    QPushButton* SetPlatePostion = nullptr;
    QPushButton* SetLaserPosition = nullptr;
    QPushButton* SetMicroscopPositionBtn = nullptr;
    QPushButton* GotoMicroscop = nullptr;
    QCheckBox* Panorama = nullptr;
    QLineEdit* XStart = nullptr;
    QLineEdit* XStep = nullptr;
    QLineEdit* XEnd = nullptr;
    QLineEdit* YStart = nullptr;
    QLineEdit* YStep = nullptr;
    QLineEdit* YEnd = nullptr;
    // Mini Velmar.
    QPushButton* SaveExposureBtn = nullptr;
    QPushButton* MiniCalibrationBtn = nullptr;
    QLineEdit* RotationCenterTXT = nullptr;
    QLineEdit* DeviationTxt = nullptr;
    QLineEdit* CalibrationPlateAngleTxt = nullptr;
    // Color Camera.
    QPushButton* Autobtn = nullptr;
    // Test Drive.
    QComboBox* MotorPortPicker = nullptr;
    QComboBox* RelayPortPicker = nullptr;
    QComboBox* HeaterPortPicker = nullptr;
    QComboBox* BiomekPortPicker = nullptr;
    QCheckBox* Biomek = nullptr;
    QLabel* BiomekLabel = nullptr;
    QCheckBox* VXMSpeedPrefix = nullptr;
    QPushButton* MotorConfigBtn = nullptr;
    QPushButton* TestPlateImage = nullptr;
    // Staff Only.
    QTableWidget* SnapCenterTable = nullptr;  // rows 0 to 7: the laser frame's measures
    QLineEdit* SnapSide = nullptr;            // the laser camera's width
    QPushButton* SetEclipseBtn = nullptr;
    QComboBox* AutoExposureAlg = nullptr;
    QLineEdit* AutoexpFraction = nullptr;
    QComboBox* Mapto255box = nullptr;
    QLabel* DistanceToCamera = nullptr;
    QLabel* LabeX = nullptr;
    QLabel* LabeY = nullptr;
    QPushButton* Test1 = nullptr;  // "Image2Stage"
    QCheckBox* NoCorrection = nullptr;
    QCheckBox* NoBackground = nullptr;
    QLineEdit* EditDPI = nullptr;
    QPushButton* PrintMap = nullptr;
    // The printed targets; dotdiam is their dot diameter in tenths of a mm.
    QLineEdit* dotdiam = nullptr;
    QPushButton* PrintRoundCalibrationPlate = nullptr;
    QPushButton* PrintRectCalibrationPlate = nullptr;
    QPushButton* PrintRoundTestPlate = nullptr;
    QPushButton* Fineplate = nullptr;
    // The plate image: a picture file instead of the camera, the number of
    // frames summed and the gamma of the sum.
    QCheckBox* TestFindColonies = nullptr;
    QLineEdit* PlateImageReps = nullptr;
    QLineEdit* PlateGain = nullptr;
    // The plate image's pixel under the mouse, and plate images from and to files.
    QLabel* PlateInfo = nullptr;
    QPushButton* LoadPlateImageBtn = nullptr;
    QPushButton* SavePlateImageBtn = nullptr;
    QPushButton* testfilter = nullptr;
    // Cache.
    QCheckBox* ClearCytomatCache = nullptr;
    QCheckBox* UseCache = nullptr;
    QPushButton* ClearCacheBtn = nullptr;
    QPushButton* ExportCacheBtn = nullptr;
    // Test Drive: the laser camera's test series (AcqTestSeries.cpp).
    QPushButton* AutoExposureTest = nullptr;
    QPushButton* TakeStackofImages = nullptr;
    TLumoChart* LumoChart1 = nullptr;

    void BuildServiceTab(QWidget* page);

private:
    void BuildBigVelmar(QWidget* page);
    void BuildCalibration(QWidget* page, QFormLayout* f);
    void BuildTargets(QWidget* page, QFormLayout* f);
    void BuildMiniVelmar(QWidget* page);
    void BuildTestDrive(QWidget* page);
    void BuildStaffOnly(QWidget* page);
    void BuildCache(QWidget* page);
    void BuildTestSeries(QWidget* page);
};

}  // namespace zentrel
