#pragma once
// TSavePlateDlg: the "Plate Info" dialog, in which the operator describes a
// plate and saves it to a plate file (with an "_HDR" twin for HDR images),
// exports it to a folder, or saves it to the application database through
// MainDB. Three modes: normal (all save paths), protocol (a series of plates,
// each saved by "+" with a fresh barcode) and default-info ("Set Plate Info").
// SaveToPLT and SavePlateToDB also serve the unattended saving of a scanned
// plate without showing the dialog.
//
// Dates in the boxes are written as DateTimeToStr gives them and read back
// by TextToDateTime. Shown, when set, is called from inside the modal loop
// once the dialog shows. WM_BARCODE posted to Handle() looks the scanned
// code up. Main thread only. The program-wide instance is made by
// CreateSavePlateDlg and freed by FreeSavePlateDlg.

#include <QDialog>
#include <functional>
#include <memory>

#include "database/connection/MysqlCustom.h"
#include "platform/Messages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zentrel {

class TIniFile;
class TMessageWindow;
class TPlate;

enum class TDialogMode { dmNormal, dmProtocol, dmTest };

class TSavePlateDlg : public QDialog {
public:
    explicit TSavePlateDlg(QWidget* parent = nullptr);

    void Execute(const QString& ConnectionNick, TPlate* Plate, TIniFile* IniFile, TDialogMode DialogMode);
    // The plate file at exactly FileName (made free with "(1)"); file errors
    // reach the caller.
    bool SaveToPLT(TPlate& Plate, const QString& FileName);
    // True when the plate row is stored in the nick's database.
    bool SavePlateToDB(TPlate& Plate, const QString& ConnectionNick);
    bool SaveHDRToDB(TPlate& Plate);

    void PlateToForm(const TPlate& Plate);
    bool FormToPlate(TPlate& Plate);
    void MakeBarcode();
    void UpdateLists();
    void UpdateCatalogNumbers();
    void CatalogNumberChange();
    void incubationhoursEnter();
    void SaveDefaults();
    void LoadDefaults();
    void BarcodeLookUp();
    HWND Handle() const;

    QLineEdit* Barcode = nullptr;
    QLineEdit* DishName = nullptr;
    QComboBox* UserName = nullptr;
    QLineEdit* DeviceID = nullptr;
    QLineEdit* RobotID = nullptr;
    QLineEdit* PlatingDateTime = nullptr;
    QLineEdit* DateAndTime = nullptr;
    QLineEdit* incubationhours = nullptr;
    QLineEdit* incubationmins = nullptr;
    QLineEdit* Temperature = nullptr;
    QComboBox* Experiment = nullptr;
    QComboBox* CatalogNumber = nullptr;
    QComboBox* Lab = nullptr;
    QComboBox* Media = nullptr;
    QComboBox* Source = nullptr;
    QLabel* originated1 = nullptr;
    QLabel* originated2 = nullptr;
    QLabel* Helper = nullptr;
    QLabel* HoursLbl = nullptr;
    QLabel* MinutesLbl = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* SetPlateInfoBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* SaveToDBBtn = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* PlusBtn = nullptr;

    TPlate* aPlate = nullptr;
    TIniFile* fIniFile = nullptr;
    TListItems OrganismHelper;
    bool protocolmode = false;
    int colonyid = 0;
    std::function<void(TSavePlateDlg&)> OnSaveToDB;
    std::function<void(TSavePlateDlg&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void ConnectButtons();
    void SaveBtnClick();
    void ExportBtnClick();
    void SaveToDBBtnClick();
    void PlusBtnClick();
    void SetPlateInfoBtnClick();
    void CatalogNumberEdit(int id);
    void originated1Click();
    void ShowFailure(const QString& text);
    QString IniDir(const QString& key) const;

    TMessageWindow* FWindow = nullptr;
};

void CreateSavePlateDlg();
void FreeSavePlateDlg();
// The program-wide dialog; raises EAssertionFailed before CreateSavePlateDlg.
TSavePlateDlg& SavePlateDlg();

}  // namespace zentrel
