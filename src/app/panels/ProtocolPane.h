#pragma once
// TProtocol, the protocol pane: the plates of one experiment. The operator
// picks the database (DBLabel), a user and an experiment; the grid lists
// the experiment's plates by name, yellow the first instrument's plate and
// aqua the second's; "+" adds a placeholder plate through the plate
// information dialog, "-" removes a placeholder that was never scanned,
// the print buttons print a label for the selected plate or all of them,
// and a plate dragged from the grid onto an instrument window loads its
// project data there. A scanned barcode selects its plate's user and
// experiment.
//
// There is one pane for the program, made and freed by the hidden main
// window. It docks into a panel (DockInto) and floats as a window of its
// own with a task-bar entry (Undock; a double click on its caption does
// either, docking back where it lay last; core/windows/PaneDock.h);
// closing it only narrows it to ClosedWidth. All database work
// goes through MainDB on the database DBLabel names; a step whose
// connection fails does nothing. Main thread only.

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/panels/ProtocolLabels.h"
#include "devices/io/BarcodeReader.h"
#include "platform/Messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrel {

class TProtocolGrid;
class TSavePlateDlg;
struct TPlateDragObj;

// The panes alive now.
int LiveProtocolPanes();

class TProtocol : public QFrame {
public:
    static constexpr int ClosedWidth = 120;

    explicit TProtocol(QWidget* parent = nullptr);
    ~TProtocol() override;

    QString CurrentBarcode() const { return fCurrentBarcode; }
    QString CurrentName() const { return fCurrentName; }
    QString CurrentBarcode1() const { return fCurrentBarcode1; }
    QString CurrentName1() const { return fCurrentName1; }
    void SetCurrentBarcode(const QString& Value);
    void SetCurrentName(const QString& Value);
    void SetCurrentBarcode1(const QString& Value);
    void SetCurrentName1(const QString& Value);
    // The plate of instrument Index (0 the first, 1 the second).
    void SetCurrent(int Index, const QString& Barcode, const QString& Name);

    // Docking: into Panel (filling it), or floating as a window of its own.
    void DockInto(QWidget* Panel);
    void Undock();
    bool Docked() const;
    // The window of WM_BARCODE while the pane floats and is active.
    HWND Handle() const;

    // The rows' colour: yellow for the first instrument's plate, aqua for
    // the second's, else white.
    QColor RowColour(int Row) const;

    // Handlers, public for the program's other windows and for tests.
    void FillUsers();
    void UserChange();
    void ExperimentChange();
    void DBLabelClick();
    void DataBasebtnClick();
    void BarcodeLookup(const QString& Code);
    LRESULT WMBarcode(WPARAM wParam, LPARAM lParam);
    void AddbtnClick();
    void MinusBtnClick();
    void btnPrintClick();
    void PrintAllbtnClick();
    void btnPrinterSetupClick();
    void HelpBtnClick();
    void platesDrawCell(QPainter& Painter, const QRect& Rect, int Row);
    TPlateDragObj platesStartDrag(int Row);
    void platesDblClick(int Row, int Column);
    // The label settings as the edits hold them.
    TLabelLayout LabelLayout() const;
    // Prints one label a plate; a failure's message is shown.
    void PrintLabels(const std::vector<TProtocolPlate>& Plates);

    QStringList names;
    QStringList barcodes;

    TProtocolGrid* plates = nullptr;
    QLabel* Caption = nullptr;
    QLabel* DBLabel = nullptr;
    QComboBox* User = nullptr;
    QComboBox* Experiment = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* MinusBtn = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* PrintAllbtn = nullptr;
    QPushButton* Settingbtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QFrame* BottomPanel = nullptr;
    QFrame* pnlSettings = nullptr;
    QPushButton* btnPrinterSetup = nullptr;
    QPushButton* CloseSettingsbtn = nullptr;
    QCheckBox* twoD = nullptr;
    QPushButton* DataBasebtn = nullptr;
    QLineEdit* VShiftEdit = nullptr;
    QLineEdit* HShiftEdit = nullptr;
    QLineEdit* FontHeightEdit = nullptr;
    QLineEdit* CodeHeightEdit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QFrame* BuildTop();
    QFrame* BuildBottom();
    QFrame* BuildSettings();
    void ConnectControls();
    void FormShow();
    void ConnectSettings();
    void BottomPanelResize();
    bool ConnectDB();
    int SelectedUserId() const;
    int SelectedExperimentId() const;
    void FillExperiments(const QString& Keep);
    void Refresh();
    void RepaintGrid();
    void SetComboText(QComboBox* Box, const QString& Text);

    QString fCurrentBarcode, fCurrentName, fCurrentBarcode1, fCurrentName1;
    TLabelSymbol Symbol;
    std::unique_ptr<TBarcode::TBarcodeEvent> BarcodeEvent;
    TMessageWindow* FMessages = nullptr;
    bool FShownOnce = false;
    // The last connect failed and was reported; a database unreachable at
    // start-up counts as reported (the program's start says so already).
    bool FConnectionLost = true;
    QString FPrinterName;  // [Settings] Printer as read on show
    QPointer<QWidget> FLastSite;  // where the pane was docked last
};

}  // namespace zentrel
