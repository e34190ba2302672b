#pragma once
// TRemote, the front panel of the two-sided instrument: one maximised
// window with the everyday controls of both sides (A left, B right), the
// selected database's label in the middle of the tool bar and, on the
// right, ProjectPanel, where the protocol pane docks. It drives the two
// instrument windows and does nothing by itself; while it is the active
// window the windows draw their plate image, live laser image and
// thumbnails into its controls (their RemoteControls, wired by Wire).
//
// The hidden main window makes it through its front-panel factory
// (MakeRemote) for two model-5 instruments and runs the shut-down when the
// panel asks to close; the panel closes only once SafetyChecked is set.
// Docking follows docs/front-panel.md. Main thread only.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/shell/RemotePanel.h"
#include "platform/Messages.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QScrollBar;
class QSlider;
class QToolButton;

namespace zentrel {

class TAcqForm;
class TStealth;

// The controls of one side. Their object names carry the side's letter:
// APlateName, ALaserExposure, A1TOP ... and BPlateName, BLaserExposure ...
struct TRemoteSide {
    char Letter = 'A';
    QPointer<TAcqForm> Window;  // the side's instrument window; not owned
    // Tool bar.
    QFrame* Divider = nullptr;
    QToolButton* Eject = nullptr;
    QToolButton* RunBtn = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* SaveBtn = nullptr;
    QToolButton* SideBtn = nullptr;
    // The side's panel: thumbnails beside A1 (the plate name over A1TOP and
    // A1BOTTOM).
    QFrame* Panel = nullptr;
    QListWidget* ThumbView = nullptr;
    QFrame* Part1 = nullptr;
    QLineEdit* PlateName = nullptr;
    QFrame* Top = nullptr;
    QLabel* PlateImage = nullptr;
    QLabel* Logo = nullptr;
    QFrame* Bottom = nullptr;
    QLabel* LaserImage = nullptr;
    QFrame* Row = nullptr;
    QToolButton* LiveLaserBtn = nullptr;
    QToolButton* LaserBtn = nullptr;
    QToolButton* Zoom1 = nullptr;
    QToolButton* Zoom2 = nullptr;
    QToolButton* Zoom4 = nullptr;
    QSlider* LaserExposure = nullptr;
    QCheckBox* AutoExposureBox = nullptr;
    QScrollBar* MagicNumberBar = nullptr;
};

class TRemote : public QWidget, public TRemotePanel {
public:
    // The panel owned by Owner (its handle gets the close request, its
    // protocol pane docks here), not yet wired or shown.
    explicit TRemote(TStealth& Owner);
    ~TRemote() override;

    // The hidden main window's wiring: side A on SideA, side B on SideB;
    // then the panel is shown maximised.
    void Wire(TAcqForm& SideA, TAcqForm& SideB);
    HWND Handle() const;

    // TRemotePanel.
    void FocusPanel() override;
    void SetSafetyChecked(bool Checked) override { SafetyChecked = Checked; }
    void ClosePanel() override { close(); }
    void ShowPlateName(int Side, const QString& Name) override;

    // Events of the form.
    void FormCreate();
    void FormShow();
    void FormActivate();
    // The dock rectangle in screen coordinates for a pane dragged over the
    // panel; none for anything but the protocol pane.
    std::optional<QRect> FormDockOver(const QWidget* Source) const;
    void ProjectPanelDockDrop();
    bool ProjectPanelUnDock();
    void FormResize();
    void SplitterMoved(int ProjectWidth);
    void SideResize(TRemoteSide& Side);
    void FullScreenBtnClick();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // The side handlers, each for A and for B.
    void EjectClick(TRemoteSide& Side);
    void RunBtnClick(TRemoteSide& Side);
    void StopBtnClick(TRemoteSide& Side);
    void SaveBtnClick(TRemoteSide& Side);
    void SideBtnClick(TRemoteSide& Side);
    void LiveLaserBtnClick(TRemoteSide& Side);
    void LaserBtnClick(TRemoteSide& Side);
    void ZoomClick(TRemoteSide& Side, int Zoom);
    void LaserExposureChange(TRemoteSide& Side);
    void AutoExposureBoxClick(TRemoteSide& Side);
    void MagicNumberBarChange(TRemoteSide& Side);
    // True when Data is a plate of the protocol pane; such a drop goes to
    // the side's window as a drop there.
    bool SideDragOver(const QMimeData* Data) const;
    void SideDragDrop(TRemoteSide& Side, const QMimeData* Source);
    // Drag events of a side's controls; true when handled.
    bool SideDragEvent(QObject* watched, QEvent* event);
    void DBLabelClick();
    void CloseBtnClick() { close(); }
    LRESULT WMBarcode(WPARAM wParam, LPARAM lParam);

    // Fields.
    bool FullScreen = false;
    bool SafetyChecked = false;
    TAcqForm* ASide() const { return A.Window; }
    TAcqForm* BSide() const { return B.Window; }

    // Controls.
    QFrame* ToolBar = nullptr;
    QToolButton* FullScreenBtn = nullptr;
    QLabel* DBLabel = nullptr;
    QToolButton* CloseBtn = nullptr;
    QLabel* Logo1 = nullptr;
    QFrame* Splitter = nullptr;
    QFrame* ProjectPanel = nullptr;
    TRemoteSide A, B;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildBody();
    void BuildSideButtons(TRemoteSide& Side);
    void BuildSide(TRemoteSide& Side, QWidget* Parent);
    void BuildImageRow(TRemoteSide& Side);
    void ConnectSide(TRemoteSide& Side);
    void WireSide(TRemoteSide& Side, TAcqForm& Window);
    // The side a barcode is for: by the focused plate-name edit, else by
    // the question; null for Cancel.
    TRemoteSide* BarcodeSide();
    void LoadScannedPlate(TRemoteSide& Side, const QString& Code);
    // Marks the plate of the side's instrument in the protocol pane.
    void ShowPanePlate(const TRemoteSide& Side, const QString& Barcode, const QString& Name);
    // The protocol pane, or null when it is gone.
    QWidget* Pane() const;
    int SideIndex(const TRemoteSide& Side) const { return &Side == &A ? 0 : 1; }
    // The pane goes back to side A's window before the panel is freed.
    void ReleasePane();

    TStealth& FOwner;
    TMessageWindow* FMessages = nullptr;
    Qt::WindowStates FSws;
    QRect FSrect;
    bool FShown = false;
    bool FDestroyed = false;
};

// The factory of the hidden main window's options: the panel made and
// wired to the two sides.
std::unique_ptr<TRemotePanel> MakeRemote(TStealth& Owner, TAcqForm& SideA, TAcqForm& SideB);

}  // namespace zentrel
