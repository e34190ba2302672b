#pragma once
// The frame of the instrument window: the tool bar, the thumbnail panel on
// the left, the profile bar and page control on the right, the image panels
// in the middle, the status bar and the three timers. The tabs' own controls
// are in the Acq*Tab headers.

#include <QRect>
#include <QString>
#include <Qt>

class QFrame;
class QAction;
class QLabel;
class QMenu;
class QListWidget;
class QProgressBar;
class QPushButton;
class QComboBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace zentrel {

struct TAcqFrame {
    static constexpr int DesignRightWidth = 520;

    // Tool bar.
    QFrame* Panel2 = nullptr;
    QLabel* DBLabel = nullptr;
    QLabel* LidSensor = nullptr;
    QPushButton* HelpBtn = nullptr;
    QPushButton* ExitBtn = nullptr;
    QToolButton* FullScreenBtn = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* PlateImageBtn = nullptr;
    QPushButton* GetColoniesBtn = nullptr;
    QPushButton* ClearAllbtn = nullptr;
    QPushButton* DangerButton = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* CytomatBtn = nullptr;
    QLabel* PlateNameLBL = nullptr;  // the current plate's name
    // Left: thumbnails.
    QFrame* LeftPanel = nullptr;
    QListWidget* ThumbView = nullptr;
    QPushButton* HideThumbView = nullptr;
    QPushButton* PurgeBtn = nullptr;
    QMenu* ThumbViewPopupMenu = nullptr;
    QAction* SelectAll = nullptr;
    QAction* DeselectAll = nullptr;
    // Right: profile bar and pages.
    QSplitter* Splitter1 = nullptr;
    QFrame* RightPanel = nullptr;
    QFrame* Panel8 = nullptr;
    QComboBox* ProfileName = nullptr;
    QPushButton* SaveProfileBtn = nullptr;
    QPushButton* DelProfileBtn = nullptr;
    QPushButton* ReloadBtn = nullptr;
    QPushButton* HideBtn = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* ServicePages = nullptr;
    // Middle: live images on top, the plate and sample images below.
    QFrame* CentralPanel = nullptr;
    QSplitter* BottomSplitter = nullptr;
    QFrame* TopPanel = nullptr;
    QSplitter* LiveSplitter = nullptr;
    QFrame* LivePlatePanel = nullptr;
    QFrame* LiveLaserPanel = nullptr;
    QFrame* BottomPanel = nullptr;
    QSplitter* CentralSplitter = nullptr;
    QFrame* PlateImagePanel = nullptr;
    QFrame* Panel7 = nullptr;
    QFrame* LaserImagePanel = nullptr;
    QTabWidget* SampleImagePages = nullptr;
    QLabel* PlateImage = nullptr;
    QLabel* LaserImage = nullptr;
    QLabel* hdrimage = nullptr;
    // Status bar: panel 0 holds the progress bar, panel 2 the instrument.
    QStatusBar* StatusBar = nullptr;
    QWidget* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QProgressBar* Progress = nullptr;
    // Timers: the saver timer, the lid lamp and the time-lapse steps.
    QTimer* Timer = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* lapsetimer = nullptr;

    void BuildFrame(QWidget* form);
    // The page of PageControl1 (or of the Service pages) with this title.
    QWidget* Page(const QString& title) const;

private:
    void BuildToolBar(QWidget* form);
    void BuildLeftPanel();
    void BuildRightPanel();
    void BuildCentralPanel();
    void BuildStatusBar(QWidget* form);
    void BuildTimers(QWidget* form);
};

}  // namespace zentrel
