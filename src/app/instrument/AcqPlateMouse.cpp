// The mouse on the plate image: the nearest spot becomes the selected one
// (its thumbnail and radial profile shown), then the tool acts: the cross
// sends the stage to the point (Shift: to the selected spot's mass centre),
// the hand switches the spot between scanned and not scanned, the lasso
// draws a polygon around the colonies to scan. The pixel under the mouse is
// shown in PlateInfo.

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

// Forwards the plate image's mouse events to the window's handlers.
class TPlateMouseFilter : public QObject {
public:
    // The form is the QObject parent, so it deletes the filter and FForm stays valid as long as
    // the filter lives.
    explicit TPlateMouseFilter(TAcqForm* form) : QObject(form), FForm(form) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // The cast is made before the type is known, so mouse may be used only in the mouse cases
        // below. The second press of a double click arrives as a type of its own and is passed
        // over.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            FForm->PlateImageMouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
            break;
        case QEvent::MouseMove: FForm->PlateImageMouseMove(mouse->buttons(), mouse->position().toPoint()); break;
        case QEvent::MouseButtonRelease: FForm->PlateImageMouseUp(mouse->button(), mouse->position().toPoint()); break;
        default: break;
        }
        // False lets the event go on to the label, which keeps its normal handling.
        return false;
    }

private:
    TAcqForm* FForm;
};

bool PlateShown(const TPlate& plate) { return !plate.Image.isNull() && plate.Image.width() > 0; }

// The spot whose mass centre lies nearest to the screen point; -1 without spots.
int NearestSpotOnScreen(const TPlate& plate, const QPoint& Pos) {
    // Squared distances suffice for comparing: 3 across and 4 down give 25. There is no largest
    // distance, so a click anywhere selects some spot, and of two equally near ones the first in
    // the list wins.
    const TSpotList& spots = *plate.SpotList;
    int nearest = -1;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < spots.Count(); ++i) {
        const TPointDouble c = spots[i].MassCenter();
        const double dx = plate.XImageToScreen(c.X) - Pos.x(), dy = plate.YImageToScreen(c.Y) - Pos.y();
        const double d = dx * dx + dy * dy;
        if (d < best) best = d, nearest = i;
    }
    return nearest;
}

}  // namespace

// The buttons' checked states are the only record of the tool; with none of these three down, the
// mouse just selects.
TPlateImageModes TAcqForm::PlateImageMode() const {
    if (CrossBtn->isChecked()) return pimCross;
    if (HandBtn->isChecked()) return pimHand;
    if (NooseBtn->isChecked()) return pimNoose;
    return pimDefault;
}

// Left button only, and not during a scan. The selection comes first because the cross and the
// hand act on the spot it sets.
void TAcqForm::PlateImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Pos) {
    if (Button != Qt::LeftButton || ScanRunning()) return;
    TPlate& plate = Plate();
    TSpotList& spots = *plate.SpotList;
    spots.ItemIndex = NearestSpotOnScreen(plate, Pos);
    if (const TPointList* spot = spots.ActiveSpot()) {
        // A spot can have an index that belongs to no sample; it then has no thumbnail to select,
        // but its radial profile is still shown.
        if (plate.InRange(spot->SampleIndex)) {
            SelectThumbnail(plate.GetSample(spot->SampleIndex));
            ShowSelectedSample();
        }
        RadialAnalysis();
    }
    const TPoint at = plate.ScreenToImage(Pos.x(), Pos.y());
    switch (PlateImageMode()) {
    case pimCross: {
        if (plate.Image.width() < 1) break;
        const TPointList* spot = spots.ActiveSpot();
        // Shift without a selected spot falls back to the clicked point.
        const TPointDouble target = (Shift & Qt::ShiftModifier) && spot ? spot->MassCenter() : TPointDouble(at.X, at.Y);
        // ImageToStage gets the image centre as its origin, (640, 512) for 1280 x 1024; dividing
        // by 2.0 keeps the half pixel of an odd size.
        const TPointDouble origin(plate.Image.width() / 2.0, plate.Image.height() / 2.0);
        const TPointDouble stage = Instrument->ImageToStage(target, origin);
        if (TGizmo* gear = Instrument->Gear()) gear->Move(float(stage.X), float(stage.Y), 0);
        break;
    }
    case pimNoose:
        if (!PlateShown(plate)) break;
        // Each press starts a new lasso with its first point and keeps the earlier ones, so
        // several groups of colonies can be encircled.
        Selections.Add().Add(at);
        break;
    case pimHand:
        if (!PlateShown(plate) || !spots.ActiveSpot()) break;
        // Only the selected spot's own mark is switched, so a second click on it restores the
        // former state.
        spots.ActiveSpot()->Ok = !spots.ActiveSpot()->Ok;
        FillSpotTable();
        break;
    case pimDefault: break;
    }
    const TPlateImageModes mode = PlateImageMode();
    // The lasso is left out, as its redraw comes when the button is released.
    if ((mode == pimDefault || mode == pimHand) && spots.Count() > 0) DrawPlate();
}

void TAcqForm::PlateImageMouseMove(Qt::MouseButtons Buttons, const QPoint& Pos) {
    const TPlate& plate = Plate();
    if (!PlateShown(plate)) return;
    const TPoint at = plate.ScreenToImage(Pos.x(), Pos.y());
    // Outside the image the intensity is 0. Red alone is enough for a grey image, where the three
    // channels are equal.
    const int red = plate.Image.valid(at.X, at.Y) ? qRed(plate.Image.pixel(at.X, at.Y)) : 0;
    PlateInfo->setText(QStringLiteral("x= %1,y= %2,I= %3").arg(at.X).arg(at.Y).arg(red));
    // The text above follows every move; the lasso grows only while the left button is held.
    if (PlateImageMode() != pimNoose || Selections.Count() == 0 || !(Buttons & Qt::LeftButton)) return;
    TSelection& lasso = Selections[Selections.Count() - 1];
    // Read before the new point is added, so the line runs from the previous point to this one; an
    // empty lasso gives a line of no length.
    const TPoint last = lasso.Points().empty() ? at : lasso.Points().back();
    lasso.Add(at);
    // While the remote controls are on and have a plate image, the line is drawn there instead of
    // in this window.
    QLabel* target = RemoteControls.IsOn && RemoteControls.PlateImage ? RemoteControls.PlateImage : PlateImage;
    QPainter painter(&Canvas(target));
    // XOR with yellow inverts red and green, so the line shows on any ground: yellow on black,
    // blue on white.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QColor(Qt::yellow));
    painter.drawLine(QPointF(plate.XImageToScreen(double(last.X)), plate.YImageToScreen(double(last.Y))),
                     QPointF(plate.XImageToScreen(double(at.X)), plate.YImageToScreen(double(at.Y))));
    // The painter must let go of the canvas before it is shown.
    painter.end();
    ShowCanvas(target);
}

// A lasso of fewer than 4 points is a slip of the mouse, not a polygon.
void TAcqForm::PlateImageMouseUp(Qt::MouseButton, const QPoint&) {
    if (PlateImageMode() != pimNoose || Selections.Count() == 0) return;
    const int last = Selections.Count() - 1;
    // The press gives one point and each move another, so a press with two moves has 3 and is
    // dropped.
    if (Selections[last].Points().size() < 4) {
        Selections.Delete(last);
    } else {
        ApplyLassos();
        FillSpotTable();
    }
    // Also needed after a dropped lasso, whose lines are still on the canvas.
    DrawPlate();
}

// This and the next three handlers change only the cursor; the tool itself follows from which
// button is down.
void TAcqForm::DefCurBtnClick() { PlateImage->setCursor(Qt::ArrowCursor); }

void TAcqForm::CrossBtnClick() { PlateImage->setCursor(Qt::CrossCursor); }

void TAcqForm::HandBtnClick() { PlateImage->setCursor(Qt::PointingHandCursor); }

void TAcqForm::NooseBtnClick() { PlateImage->setCursor(Qt::ArrowCursor); }

// Every spot is set to be scanned again, including those switched off one by one with the hand.
void TAcqForm::NoNooseBtnClick() {
    Selections.Clear();
    TSpotList& spots = *Plate().SpotList;
    for (int i = 0; i < spots.Count(); ++i) spots[i].Ok = true;
    FillSpotTable();
    DrawPlate();
}

void TAcqForm::ConnectPlateToolHandlers() {
    connect(DefCurBtn, &QToolButton::clicked, this, [this] { DefCurBtnClick(); });
    connect(CrossBtn, &QToolButton::clicked, this, [this] { CrossBtnClick(); });
    connect(HandBtn, &QToolButton::clicked, this, [this] { HandBtnClick(); });
    connect(NooseBtn, &QToolButton::clicked, this, [this] { NooseBtnClick(); });
    connect(NoNooseBtn, &QPushButton::clicked, this, [this] { NoNooseBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(SnapButton, &QPushButton::clicked, this, [this] { SnapButtonClick(); });
    connect(ReSnapA, &QPushButton::clicked, this, [this] { ReSnapAClick(); });
    connect(PlateRawImage, &QPushButton::clicked, this, [this] { PlateRawImageClick(); });
    connect(TestPlateImage, &QPushButton::clicked, this, [this] { TestPlateImageClick(); });
    connect(LoadPlateImageBtn, &QPushButton::clicked, this, [this] { LoadPlateImageBtnClick(); });
    connect(SavePlateImageBtn, &QPushButton::clicked, this, [this] { SavePlateImageBtnClick(); });
    // clicked comes only from the user, whereas valueChanged of FilterWidth below also fires when
    // a loaded plate's parameters are set into the control.
    connect(Filter, &QCheckBox::clicked, this, [this] { FilterMouseUp(); });
    connect(FlatField, &QCheckBox::clicked, this, [this] { FlatFieldClick(); });
    connect(RankAveraging, &QCheckBox::clicked, this, [this] { RankAveragingClick(); });
    connect(FilterWidth, &QSpinBox::valueChanged, this, [this] { FilterWidthChange(); });
    connect(testfilter, &QPushButton::clicked, this, [this] { testfilterClick(); });
    // Without tracking, moves would arrive only with a button held, and PlateInfo would not follow
    // the mouse.
    PlateImage->setMouseTracking(true);
    // To be called once per window: a second filter would handle each click twice, and the hand
    // would switch a spot back at once.
    PlateImage->installEventFilter(new TPlateMouseFilter(this));
}

}  // namespace zentrel
