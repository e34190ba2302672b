#pragma once
// The filter-test window ("FilterTestForm"): a plate image, the result of one
// of five filters and, for some filters, a second result, two by two, computed
// again whenever the filter or one of its two parameters changes. Modeless
// and on top. Main thread only, except the polynomial surface fit: a high
// order takes seconds on a 512 x 512 picture, so it runs on a thread of its
// own, one at a time, the latest request after the running one, and its
// result is shown when it arrives (and only if nothing newer was asked).

#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace zentrel {

// The grey values of a picture as the filters take them: 8, 24 and 32-bit
// pixels directly, a picture in any other layout (a PNG read as RGB888, say)
// converted to 32-bit first instead of giving all zeros.
TDoubleMatrix PictureGreyValues(const QImage& picture);

class TFilterTestForm : public QWidget {
public:
    explicit TFilterTestForm(QWidget* parent = nullptr);

    // Keeps RoundPlate; with a picture shows it as the source and runs the
    // filter; then shows the window.
    void Execute(const QImage& map, bool aRoundPlate);

    // The change handler of both parameters and of the filter list.
    void filterwidthChange();
    // The click handler of the four images: the clicked one is saved next.
    void srcimageClick(QLabel* image);
    // Every source value v becomes 255 - v; the filter is not run again.
    void InvertBtnClick();
    // After the dialogs: loads the file as the source and runs the filter;
    // saves the chosen image (format by the file's extension). Failures are
    // reported to the operator.
    void OpenbtnClick();
    void SavebtnClick();
    // The two file steps of "Open" and "Save"; false when the file could not
    // be read or written.
    bool OpenFile(const QString& FileName);
    bool SaveFile(const QString& FileName) const;

    QLabel* srcimage;
    QLabel* dstimage;
    QLabel* reimage;
    QLabel* imimage;
    QLabel* srcLabel;
    QLabel* dstLabel;
    QLabel* reLabel;
    QLabel* imLabel;
    QLabel* filterwidthLabel;
    QLabel* filterheightLabel;
    QSpinBox* filterwidth;
    QSpinBox* filterheight;
    QComboBox* FilterSelector;
    QPushButton* Savebtn;
    QPushButton* Openbtn;
    QPushButton* InvertBtn;

    TDoubleMatrix src;
    QLabel* imagetosave;
    bool RoundPlate = true;
    // A surface fit is running on its thread.
    bool Fitting() const { return fFitRunning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ImagePane(QLabel*& image, QLabel*& label, const QString& caption);
    void SetCaptions();
    void RankTest(int FilterSize, int RankPercent, TDoubleMatrix& result, TDoubleMatrix& second) const;
    void ShowSource(const QImage& picture);
    // Starts the fit of the latest request unless one is running.
    void StartFit();
    void FitDone(int generation, const TDoubleMatrix& result, const TDoubleMatrix& second);

    int fFitGeneration = 0;  // of the latest request
    int fFitOrder = 0;
    bool fFitPending = false;
    bool fFitRunning = false;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; FilterTestForm() raises EAssertionFailed outside that time.
void CreateFilterTestForm();
void FreeFilterTestForm();
TFilterTestForm& FilterTestForm();

}  // namespace zentrel
