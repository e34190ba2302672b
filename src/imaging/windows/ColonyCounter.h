#pragma once
// The colony counter window ("Colony Count", modeless): counts the colonies
// of a plate image interactively with TColonyCounting. The operator sets the
// band-pass widths and the threshold, draws polygons on the image that limit
// the count, steps the growth, zooms, looks at single pixels through the
// lens and sees the size and height histograms; the snapshot button puts a
// report of the count on the clipboard. Main thread only.

#include "imaging/counting/ColonyCounting.h"
#include "imaging/windows/ColonyScaler.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QSpinBox;

namespace zentrel {

class TColorScale;
class TCountForm;
class TLumoChart;
class TPlate;

// The threshold text of position p: "p% (sigma*cut-off in sigma)", the
// numbers rounded to two decimals; a sigma within 1e-12 of 0 gives 0 sigmas.
QString ThresholdText(int p, double sigma, double CutOff);

class TColonyCounter : public QDialog {
public:
    explicit TColonyCounter(QWidget* parent = nullptr);
    ~TColonyCounter() override;

    // Counts Plate's image (not owned); no plate hides the window, a plate
    // without an image changes nothing.
    void Execute(TPlate* Plate);
    void DrawCounter();
    void FitZoom();
    // Counting with the window's settings, then the count, the threshold text
    // and the histograms shown.
    void CountColonies();
    void FilterImage();
    QString ThresholdText(int p) const;

    TColonyCounting Counting;
    std::unique_ptr<colonycount::TScaler> scaler;
    TPlate* Plate = nullptr;
    std::unique_ptr<TColorScale> ColorScale;

    QScrollArea* ScrollBox1;
    QLabel* srcImage;
    TLumoChart* SizeHisto;
    TLumoChart* HeightHisto;
    QLabel* Lens;
    QLabel* Scatter;
    QSpinBox* HighPass;
    QSpinBox* LowPass;
    QScrollBar* ScrollBar1;
    QLineEdit* SigmaEdit;
    QLineEdit* MinValue;
    QLineEdit* MaxValue;
    QLineEdit* CountValue;
    QLabel* CurrentValue;
    QSlider* zoom;
    QPushButton* CountBtn;
    QPushButton* StepBtn;
    QPushButton* ApplyBtn;
    QPushButton* ShowBGBtn;
    QPushButton* ResetSelectionBtn;
    QCheckBox* RoundPlate;
    QCheckBox* ShowPits;
    QCheckBox* LogScale;
    QCheckBox* InvertSelection;
    QPushButton* SnapShotBtn;
    // The count report, made at the first snapshot.
    TCountForm* CountForm = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* MakeControls();
    void Connect();
    void ReadSettings();
    void ThresholdMoved(int p);
    void ZoomChanged(int position);
    void ResetSelection();
    void SnapShot();
    void PlotHistograms();
    void ImageMouseDown(const QPoint& at);
    void ImageMouseMove(const QPoint& at, bool leftHeld);
    void ImageMouseUp();
    void ShowLens(const TPoint& p);
    void ShowCurrentValue(const TPoint& p);
    void DrawSelections();

    bool FZoomMuted = false;
};

}  // namespace zentrel
