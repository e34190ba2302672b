#pragma once
// TOpenPlateDlg: the "Database Control Panel", the browser of the
// application database behind MainDB (the source). Three sortable grids
// list its models, classes and plates; the plate grid follows the
// experiment chosen, the classes selected (with "Class" ticked) and the
// name filter, and the thumbnails of the plate clicked are shown beside it.
// From here plates, classes and models are opened, renamed, copied to a
// second database (the destination, SaveDB, connected only for a copy),
// deleted and exported, plate files are written and read, and experiments
// without plates are purged.
//
// Execute answers True only when an "Open" filled what the caller gave: a
// plate asked for is True only when it was loaded, so that the caller never
// drops its own plate for an empty one.
//
// Ids read from grid cells enter statements only after they have been read
// as integers; a cell that is no integer is left out. File and folder names
// made of plate and class names have the characters a file name may not
// hold replaced by their codes, so that every file stays in the folder the
// operator chose.
//
// A refresh of the plate list clears the plate thumbnail and the colony
// thumbnails, so that no thumbnail of a plate no longer listed stays shown.
//
// Private messages to itself: WM_AFTERSHOW fills the grids once the window
// is on screen; WM_NAMEFILTER filters the plates once per burst of edits of
// the name filter (a pending flag keeps a second one from being posted).
// WM_BARCODE is taken and ignored.
//
// The plate sieve is another window: "Plate Sieve" hands the selected
// plates to the PlateSieve function, set by the program when it makes both
// windows; unset, the button shows "Unknown Error" as any failure of the
// sieve does.
//
// Settings (section "Main"): "ExperimentFilter", "PlateExportDir" and
// "SaveDBConnection". Shown, when set, is called from inside the modal loop
// once the dialog shows, after the grids have been filled. Created by
// CreateOpenPlateDlg and freed by FreeOpenPlateDlg. Main thread only.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zentrel {

class TClassList;
class TDelPlateDlg;
class TMysqlMoltrax;
class TPlate;
class TPlateList;
class TRow;
class TSortStringGrid;

constexpr unsigned WM_NAMEFILTER = WM_USER + 12;  // 1036, name filter changed
constexpr unsigned WM_AFTERSHOW = WM_USER + 24;   // 1048, dialog on screen

// The plate grid's query before its filter text.
extern const QByteArray PlateListQuery;

// Cell formatters of the plate grid: incubation minutes as "1 h 30 m", the
// exposure rounded to 5 decimal places; a cell that is no number stays.
QString FormatIncubationCell(const QByteArray& cell);
QString FormatExposureCell(const QByteArray& cell);
// The id of a row (column 0) as a statement's integer; none when the cell
// is no integer.
std::optional<QByteArray> RowId(const TRow& row);
std::optional<QByteArray> CheckedId(const QByteArray& text);
// A cell of a row; empty when the row is shorter.
QByteArray RowCell(const TRow& row, int column);
// The ids of the selected rows that are integers, joined by ",".
QByteArray SelectedIdList(const TSortStringGrid& grid);

class TOpenPlateDlg : public QDialog {
public:
    explicit TOpenPlateDlg(QWidget* parent = nullptr);
    ~TOpenPlateDlg() override;

    bool Execute(const QString& ConnectionNick, TPlate* aPlate, TPlateList* PlateList, TClassList* ClassList,
                 int CLassN);

    // Lists and selection.
    void GetPlateList();
    void GetClassList();
    void GetModelList();
    void CollectSelection();
    void ShowThumbs(const QByteArray& id);
    void ApplyNameFilter();
    void ExperimentChange();
    // Loads the experiments, "All" first, and selects the remembered one.
    void FillExperiments();

    // Opening.
    void OpenPlateBtnClick();
    void OpenClassBtnClick();
    void AddSelectedPlates(TPlateList& List, int ClassN);
    void PlateGridDblClick();
    void ClassGridDblClick();

    // Plates, classes and models.
    void SaveasclassClick();
    void RenameBtnClick();
    void RenameClassBtnClick();
    void RenameModelBtnClick();
    void CopyToButtonClick();
    void CopyClassBtnClick();
    void CopyModelBtnClick();
    void DeleteBtnClick();
    void DeleteClassBtnClick();
    void DeleteModelBtnClick();
    void CleanExperimentClick();
    void OpenPlateSieveBtnClick();
    void DBLabelClick();

    // Files.
    void ExportBtnClick();
    void ExportPlates(const QString& dir);
    void ExportClasses(const QString& dir);
    void ExportAsCSVClick();
    void SavePltClick();
    void ImportpltBtnClick();

    HWND Handle() const;

    TSortStringGrid* PlateGrid = nullptr;
    TSortStringGrid* ClassGrid = nullptr;
    TSortStringGrid* ModelGrid = nullptr;
    QTableWidget* ThumbGrid = nullptr;
    QLabel* Thumb = nullptr;
    QLabel* DBName = nullptr;
    QLabel* DBLabel = nullptr;
    QLabel* Counter = nullptr;
    QLineEdit* NameFilter = nullptr;
    QComboBox* Experiment = nullptr;
    QCheckBox* Modelcheck = nullptr;
    QCheckBox* ClassCheck = nullptr;
    QCheckBox* ApplyFilters = nullptr;
    QCheckBox* OneDir = nullptr;
    QComboBox* ExportSize = nullptr;
    QPushButton* OpenPlateBtn = nullptr;
    QPushButton* OpenPlateSieveBtn = nullptr;
    QPushButton* Saveasclass = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* RenameBtn = nullptr;
    QPushButton* CleanExperiment = nullptr;
    QPushButton* CopyToButton = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* ExportAsCSV = nullptr;
    QPushButton* SavePlt = nullptr;
    QPushButton* ImportpltBtn = nullptr;
    QPushButton* CopyClassBtn = nullptr;
    QPushButton* DeleteClassBtn = nullptr;
    QPushButton* RenameClassBtn = nullptr;
    QPushButton* OpenClassBtn = nullptr;
    QPushButton* CopyModelBtn = nullptr;
    QPushButton* DeleteModelBtn = nullptr;
    QPushButton* RenameModelBtn = nullptr;
    QPushButton* OpenModelBtn = nullptr;

    TPlate* Plate = nullptr;
    TPlateList* Plates = nullptr;
    TClassList* Classes = nullptr;
    int fClassN = -2;
    std::unique_ptr<TMysqlMoltrax> SaveDB;
    std::vector<std::unique_ptr<QImage>> Thumbs;
    int SelectedCount = 0;
    std::vector<QByteArray> SelectedIDs;
    // Times the name filter ran, for the burst of edits it coalesces.
    int NameFilterRuns = 0;

    std::function<void(TOpenPlateDlg&)> Shown;
    // Handed to each plate deletion dialog, called once it shows.
    std::function<void(TDelPlateDlg&)> DeleteDialogShown;
    // Shows the plate sieve on the plates given; the list stays the caller's.
    std::function<void(TPlateList&)> PlateSieve;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeModelPanel();
    QWidget* MakeClassPanel();
    QWidget* MakePlatePanel();
    QWidget* MakePlateButtons();
    QWidget* MakeThumbPanel();
    void ConnectControls();
    LRESULT HandleMessage(unsigned msg);
    void NameFilterChange();
    void AfterShow();
    void ClearThumb();
    // Keeps the experiment shown for the next time the browser opens.
    void RememberExperiment();
    void RenameRows(TSortStringGrid& grid, const QByteArray& table, const QString& caption,
                    const QString& prompt);
    void CopyRows(TSortStringGrid& grid, int bar, const std::function<void(const QByteArray&)>& copy);
    void ExportPlate(TPlate& aPlate, const QString& path, bool oneDir);
    bool LoadPlateWithImages(const QByteArray& id, TPlate& aPlate);

    TMessageWindow* Messages = nullptr;
    bool FNameFilterPending = false;
    bool FOpened = false;
};

void CreateOpenPlateDlg();
void FreeOpenPlateDlg();
// The program-wide browser; raises EAssertionFailed before CreateOpenPlateDlg.
TOpenPlateDlg& OpenPlateDlg();

}  // namespace zentrel
