#pragma once
// Pictures of a classified plate: the plate image with each checked colony
// ringed in the colour of its class (red for a negative class), optional
// number boxes and the class legend, and the report folder that holds the
// colony table, the ringed picture and the legend as files.
//
// Class names come from the classification project when one is given, else
// from the plate's OnGetNameOfClass, else "N/A".

#include "analysis/report/Legend.h"

#include <QImage>
#include <QString>

namespace zentrel {

class TPlate;
class TSample;
class TClassList;

// OneClass value of DrawColonies that rings every class.
constexpr int AllClasses = -2;

// The class colour of the ring and legend row: red for a negative class,
// else the program palette's colour of the class.
TColor ClassColor(int32_t ClassN);
// NameOfClass of the project; without one OnGetNameOfClass; else "N/A".
QString ClassNameOf(const TPlate& plate, const TClassList* ClassList, int32_t ClassN);

// The legend of all samples of the plate (a null image without samples).
QImage Legend(const TPlate& plate);
// Rings the checked samples with D > 0 of class OneClass (AllClasses for
// all) on b. forReport works in image pixels on a picture 4 times the image
// with a 4 times larger font; else in screen coordinates with a 3-pixel pen.
// The focus sample gets its number in a yellow box ending at its centre;
// ShowMarks boxes every number above its ring; ShowLegend draws the legend
// at the top right.
void DrawColonies(const TPlate& plate, QImage& b, bool forReport, double Scale, const TSample* FocusSample,
                  bool ShowMarks, bool ShowLegend, int OneClass);
// Null without a plate image.
QImage PlateAndColonies(const TPlate& plate, bool forReport, bool showmarks, bool ShowLegend);
// Leaves Result as it is without a plate image.
void ReportPlateAndColonies(const TPlate& plate, QImage& Result, bool showmarks);
// A picture of InchWidth x InchHeight inches at the plate's resolution
// (200 pixels per inch when DPM is 0) with the image unscaled at its top left.
QImage ReportImage(const TPlate& plate, double InchWidth, double InchHeight, int OneClass);
// Whitens the square's corners outside the inscribed circle; nothing unless
// Width equals Height.
void MaskPlateCorners(QImage& b, int Width, int Height);

// Writes "Colonies.txt", "PlateImage.jpg" and "Legend.jpg" into the folder,
// each through a temporary file renamed when complete. A folder that cannot
// be made or a file that cannot be written is shown through the message box
// (with a beep) and ends the report; false then.
bool WriteReport(TPlate& plate, const QString& dirname, const TClassList* ClassList);
// Into the first free Report01, Report02 ... of the plate's Path.
bool WriteReport(TPlate& plate, const TClassList* ClassList);

}  // namespace zentrel
