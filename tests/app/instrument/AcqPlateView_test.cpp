// The instrument window's plate view, thumbnails and colony tables on the
// simulated instrument: the overlay's colours, the laser mark, the tour and
// the label drawn into the plate view's picture; the thumbnail items and
// their check marks; the tables, their export and the purge.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqThumbItems.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/instrument/Device.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/IniFile.h"

namespace zentrel::test {
namespace {

constexpr int Side = 200;  // the plate image's side in pixels
// The plate fill of 128 as it comes out in the colour picture. A picture pixel equal to it has
// nothing drawn over it.
const QRgb Grey = qRgb(128, 128, 128);

// A disc of pixels as a spot.
TPointList& AddSpot(TSpotList& spots, int cx, int cy, int radius, bool ok) {
    // The list makes the spot and hands back a pointer. The reference returned at the end points
    // at that same entry, so a test can go on to set SampleIndex, Color or the stage position on
    // it.
    TPointList& spot = *spots.Add();
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) spot.Add(x, y);
    spot.AreaOk = true;
    spot.Ok = ok;
    // The centre is taken from the pixels rather than from cx and cy, so it follows the program's
    // own convention for where a pixel lies. The colony table test depends on this: a disc round
    // 150, 50 is listed as if centred at 150.5, 50.5.
    const TPointDouble centre = spot.MassCenter();
    spot.xydr.X = centre.X;
    spot.xydr.Y = centre.Y;
    // The diameter is in millimetres at the 10 pixels per mm that GreyPlate sets: a radius of 5
    // pixels gives 2 * 5 / 10 = 1.0. A test with another DPM would need another divisor here.
    spot.xydr.D = 2 * radius / 10.0;
    spot.xydr.R = 0.9;
    return spot;
}

// An even image, so that one pixel anywhere in a view tells which image is shown. The grey value
// is the image's identity: AddSample uses 100, and the HDR images in these tests use 200 and 50.
std::unique_ptr<TSampleBitmap> SampleImage(int grey) {
    QImage image(64, 64, QImage::Format_Grayscale8);
    image.fill(grey);
    auto bitmap = std::make_unique<TSampleBitmap>();
    bitmap->Assign(image);
    return bitmap;
}

// The plate takes ownership of the sample, and the reference returned is to the object it now
// holds. It must not be used after the plate has dropped the sample.
TSample& AddSample(TPlate& plate, const QString& name, bool checked) {
    auto sample = std::make_unique<TSample>();
    sample->sName = name;
    sample->Checked = checked;
    sample->SetImage(SampleImage(100));
    return plate.Add(std::move(sample));
}

class AcqPlateViewTest : public TAcqFormTest {
protected:
    // A grey plate image of Side pixels at 10 pixels per mm, the plate view
    // twice its size.
    TPlate& GreyPlate(TAcqForm& w) {
        TPlate& plate = w.Plate();
        plate.Image = QImage(Side, Side, QImage::Format_Grayscale8);
        plate.Image.fill(128);
        plate.DPM = 10;
        // Millimetre positions count from the image's centre, so pixel 100, 100 is the plate's
        // zero point, and the stage conversions in the tests are given this same origin.
        plate.SpotList->Origin = TPointDouble(Side / 2.0, Side / 2.0);
        // A view of 400 by 400 for an image of 200 by 200 makes the scale exactly 2. View()
        // depends on that, so a test that resizes the view afterwards must stop using it.
        w.PlateImage->resize(2 * Side, 2 * Side);
        return plate;
    }
    // Returned by value: QImage shares its data until one side writes, so a picture kept from
    // before a redraw still shows the earlier state.
    QImage Picture(TAcqForm& w) { return w.Canvas(w.PlateImage); }
    // The view pixel of an image pixel at scale 2.
    static QPoint View(int x, int y) { return {2 * x + 1, 2 * y + 1}; }
};

// Combines channel by channel, as an exclusive-or pen does. Grey with yellow is 128^255, 128^255,
// 128^0 = 127, 127, 128; grey with red is 127, 128, 128. Neither is a pure colour, so such marks
// cannot be mistaken for the label's background.
QRgb Xor(QRgb a, QRgb b) { return qRgb(qRed(a) ^ qRed(b), qGreen(a) ^ qGreen(b), qBlue(a) ^ qBlue(b)); }

TEST_F(AcqPlateViewTest, OverlayLaserMarkTourLabelAndCount) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    TSpotList& spots = *plate.SpotList;
    AddSpot(spots, 40, 40, 5, true);
    AddSpot(spots, 160, 40, 5, false);
    AddSpot(spots, 40, 160, 5, true).SampleIndex = 1;
    AddSample(plate, "N001", true);
    AddSample(plate, "N002", true);
    // Selects the third spot, the one whose SampleIndex is 1. The differing numbers show which of
    // them the label prints.
    spots.ItemIndex = 2;
    // A tour of three stops: the first visited, from the second on not yet.
    TSalesman& tour = w.Instrument->GetColonies->Salesman;
    // The stops lie on one horizontal line at y = 100, away from the three discs and from the
    // laser mark at 100, 130, so the pixels tested on the legs carry nothing but the tour.
    const TPointDouble stops[] = {{20, 100}, {100, 100}, {180, 100}};
    for (int i = 0; i < 3; ++i) {
        TPointDouble stage = w.Instrument->ImageToStage(stops[i], spots.Origin);
        // The index starts at 1, not 0, and goes up along the tour. The colour of a leg is checked
        // further down against the stop it leads to.
        stage.Index = i + 1;
        tour.Travel.push_back(stage);
    }
    tour.traveldist = 12.345;
    // The target is chosen in image pixels and converted to a stage position, because the laser
    // mark follows the stage. The point is clear of the spots and the tour.
    const TPointDouble markAt = w.Instrument->ImageToStage(TPointDouble(100, 130), spots.Origin);
    ASSERT_TRUE(w.Instrument->Gear()->MoveWait(float(markAt.X), float(markAt.Y)));
    w.DrawPlate();
    const QImage picture = Picture(w);
    EXPECT_EQ(picture.pixel(View(40, 40)), qRgb(255, 0, 0));
    // A spot that is not Ok is drawn green and one that is Ok red. The next check, at 100, 20,
    // lies outside all the discs and must still be the bare plate.
    EXPECT_EQ(picture.pixel(View(160, 40)), qRgb(0, 255, 0));
    EXPECT_EQ(picture.pixel(View(100, 20)), Grey);
    EXPECT_EQ(plate.PlateImageScale, 2.0);

    // The laser mark at the stage's position: its cross is exclusive-or yellow.
    const TPointDouble laser = w.Instrument->StageToImaged({w.LaserX, w.LaserY}, spots.Origin);
    // The stage is not expected to stop at exactly the wanted place, so one image pixel of
    // difference is allowed on each axis.
    EXPECT_NEAR(laser.X, 100, 1);
    EXPECT_NEAR(laser.Y, 130, 1);
    // The mark's place is worked out from the position the stage really reached, not from 100,
    // 130. At scale 2 a miss of one image pixel is two view pixels, enough to step off a thin
    // line.
    const QPoint mark(std::lround(plate.XImageToScreen(laser.X)), std::lround(plate.YImageToScreen(laser.Y)));
    EXPECT_EQ(picture.pixel(mark + QPoint(5, 0)), Xor(Grey, qRgb(255, 255, 0)));
    EXPECT_EQ(picture.pixel(mark + QPoint(0, -5)), Xor(Grey, qRgb(255, 255, 0)));
    // Five pixels along both axes is off the arms of the cross, so the plate must show unchanged
    // there. This tells a cross from a filled square.
    EXPECT_EQ(picture.pixel(mark + QPoint(5, 5)), Grey);

    // The first leg of the tour (to a visited stop) yellow, the second red.
    EXPECT_EQ(picture.pixel(View(60, 100).x(), View(60, 100).y() - 1), Xor(Grey, qRgb(255, 255, 0)));
    // Image x = 140 is halfway between the stops at 100 and 180. View() gives y = 201 for row 100
    // and the line runs on view row 200, hence the step up by one.
    EXPECT_EQ(picture.pixel(View(140, 100).x(), View(140, 100).y() - 1), Xor(Grey, qRgb(255, 0, 0)));
    EXPECT_EQ(w.SnapCenterTable->item(3, 0)->text(), "12.35");
    // Two of the three spots are Ok, which is the count shown here.
    EXPECT_EQ(w.NOF->text(), "2");
    // The first number is the spot's SampleIndex plus one, 1 + 1 = 2, and not its place in the
    // list, which would be 3. The second is the number of spots, since there are just two samples.
    EXPECT_EQ(w.SelectedSpotLabel(), "2/3");
    spots[2].SampleIndex = -1;
    // A spot without a sample has the index -1 and shows a star in place of the number.
    EXPECT_EQ(w.SelectedSpotLabel(), "*/3");
    spots[2].SampleIndex = 5;
    // Index 5 is past the end of the two samples and is treated like no sample at all.
    EXPECT_EQ(w.SelectedSpotLabel(), "*/3");
    // The label sits on a yellow background beside the spot.
    int yellow = 0;
    // Counts the label's background in the lower left of the view, x from 0 to 199 and y from 280
    // to 399, round the third spot at view position 80, 320. The picture was taken before
    // SampleIndex was changed, so the label in it is the one for sample 2. The limit of 50 is low
    // on purpose, as the label's size depends on the font.
    for (int y = 2 * 140; y < 2 * Side; ++y)
        for (int x = 0; x < 2 * 100; ++x) yellow += picture.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 50);
}

TEST_F(AcqPlateViewTest, HiddenColoniesShowTheirMeanColourOnAColourPlateAndNothingOnAGreyOne) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    // A mean colour that is neither the red of a selected spot nor the green of a deselected one,
    // so each pixel checked below has one possible source.
    AddSpot(*plate.SpotList, 40, 40, 5, true).Color = MakeColor(10, 200, 30);
    w.HideColonies->setChecked(true);
    w.DrawPlate();
    EXPECT_EQ(Picture(w).pixel(View(40, 40)), Grey);
    // Same size and same grey as before, but in a colour format. It is the format that decides
    // between showing the mean colour and showing nothing, not the pixels' values.
    plate.Image = QImage(Side, Side, QImage::Format_BGR888);
    plate.Image.fill(QColor(128, 128, 128));
    ASSERT_TRUE(plate.IsImageColor());
    // The tests from here on do not call DrawPlate, so they also show that the click redraws the
    // view by itself.
    w.HideColonies->click();  // unchecked: the selection colours again
    EXPECT_EQ(Picture(w).pixel(View(40, 40)), qRgb(255, 0, 0));
    w.HideColonies->click();
    EXPECT_EQ(Picture(w).pixel(View(40, 40)), qRgb(10, 200, 30));
    EXPECT_EQ(Picture(w).pixel(View(100, 100)), Grey);
}

// A redraw keeps the picture under the marks while nothing under them
// changed, and shows every change: a spot's selection, the plate image
// changed in place, the view's size; marks of the last draw do not stay.
TEST_F(AcqPlateViewTest, RedrawsShowEveryChangeUnderTheMarksAndNoOldMark) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    AddSpot(*plate.SpotList, 40, 40, 5, true);
    const TPointDouble markAt = w.Instrument->ImageToStage(TPointDouble(100, 130), plate.SpotList->Origin);
    ASSERT_TRUE(w.Instrument->Gear()->MoveWait(float(markAt.X), float(markAt.Y)));
    w.DrawPlate();
    const QImage first = Picture(w);
    // The laser mark is drawn with exclusive-or, so drawing it a second time over itself would
    // wipe it out. The two pictures are equal only if the second draw starts from the picture
    // without marks.
    w.DrawPlate();
    EXPECT_EQ(Picture(w), first);

    (*plate.SpotList)[0].Ok = false;
    // The spot was changed in the list directly, with nothing told to the window, so DrawPlate has
    // to find the difference on its own.
    w.DrawPlate();
    EXPECT_EQ(Picture(w).pixel(View(40, 40)), qRgb(0, 255, 0));

    // Written straight into the pixels: the image's size and format and the spots stay the same,
    // so a redraw that compared just those would keep showing the old plate.
    plate.Image.scanLine(100)[100] = 20;
    w.DrawPlate();
    EXPECT_EQ(Picture(w).pixel(View(100, 100)), qRgb(20, 20, 20));

    // The stage moves on: the mark is drawn at its new place only.
    const QPoint oldMark(std::lround(plate.XImageToScreen(100)), std::lround(plate.YImageToScreen(130)));
    // The new place is 50 pixels right and 70 up from the old one, far enough that the two crosses
    // do not overlap.
    const TPointDouble nextAt = w.Instrument->ImageToStage(TPointDouble(150, 60), plate.SpotList->Origin);
    ASSERT_TRUE(w.Instrument->Gear()->MoveWait(float(nextAt.X), float(nextAt.Y)));
    w.DrawPlate();
    // This pixel lay on the cross's right arm before the move. Grey here means that the old mark
    // is gone and that the plate under it came back unharmed.
    EXPECT_EQ(Picture(w).pixel(oldMark + QPoint(5, 0)), Grey);

    // The view is now as large as the image, so the scale is 1 and picture and image coordinates
    // are the same. That is why the last check uses 100, 100 directly and not View().
    w.PlateImage->resize(Side, Side);
    w.DrawPlate();
    EXPECT_EQ(Picture(w).size(), QSize(Side, Side));
    EXPECT_EQ(plate.PlateImageScale, 1.0);
    EXPECT_EQ(Picture(w).pixel(100, 100), qRgb(20, 20, 20));
}

TEST_F(AcqPlateViewTest, APlateWithoutImageTurnsTheViewWhiteOnce) {
    TAcqForm& w = Open();
    w.PlateImage->resize(2 * Side, 2 * Side);
    w.Plate().Image = QImage();
    // The flag is cleared and the view blackened by hand, so the white found afterwards must come
    // from this draw and not from the window's start.
    w.BitmapErased = false;
    w.Canvas(w.PlateImage).fill(Qt::black);
    w.DrawPlate();
    EXPECT_EQ(Picture(w).pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_TRUE(w.BitmapErased);
    // A single odd pixel as a probe: a second whitening would cover it, so its survival proves
    // that the view is left alone once BitmapErased is set.
    w.Canvas(w.PlateImage).setPixel(10, 10, qRgb(1, 2, 3));
    w.DrawPlate();
    EXPECT_EQ(Picture(w).pixel(10, 10), qRgb(1, 2, 3));
    GreyPlate(w);
    w.DrawPlate();
    // Drawing a real plate clears the flag again; without that, the next plate without an image
    // would leave the old picture standing.
    EXPECT_FALSE(w.BitmapErased);
    EXPECT_EQ(Picture(w).pixel(10, 10), Grey);
}

class AcqThumbnailsTest : public AcqPlateViewTest {
protected:
    TAcqForm& OpenWithSamples() {
        TAcqForm& w = Open();
        // The window is given a size and shown so that the list lays out its items. The mouse
        // clicks below need real item rectangles.
        w.resize(1400, 900);
        w.show();
        TPlate& plate = GreyPlate(w);
        for (int i = 0; i < 3; ++i) {
            AddSpot(*plate.SpotList, 30 + 60 * i, 100, 5, true).SampleIndex = i;
            // Spot i, sample i and xydr.ind all carry the same number, which the selection and
            // check mark tests build on. The name is a whole path, while the thumbnails show just
            // N001 and so on.
            AddSample(plate, QStringLiteral("/data/plate/N00%1.png").arg(i + 1), true).xydr.ind = i;
        }
        // The HDR image must be in place before the thumbnails are filled, since it is what gives
        // the sample its second item. Its grey of 200 sets it apart from the plain image's 100.
        plate.GetSample(1)->HDRLog = SampleImage(200);
        w.FillThumbView();
        return w;
    }
    void ClickItem(TAcqForm& w, int row, Qt::MouseButton button = Qt::LeftButton) {
        QListWidget* list = w.ThumbView;
        // The item is scrolled into view first because the click goes to viewport coordinates, and
        // an item outside the viewport could not be hit.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(AcqThumbnailsTest, AnHDRSampleHasASecondItemThatShowsTheHDRTab) {
    TAcqForm& w = OpenWithSamples();
    QStringList captions;
    for (int i = 0; i < w.ThumbView->count(); ++i) captions << w.ThumbView->item(i)->text();
    // Three samples give four items, so from the HDR item on a row is one more than the sample's
    // index: row 3 is sample 2.
    EXPECT_EQ(captions, QStringList({"N001", "N002", "N002 HDR", "N003"}));
    EXPECT_EQ(SampleOf(w.ThumbView->item(2)), w.Plate().GetSample(1));
    ClickItem(w, 2);
    EXPECT_EQ(w.SampleImagePages->currentWidget(), w.hdrimage);
    EXPECT_EQ(w.Plate().SpotList->ItemIndex, 1);
    // The middle of the view shows 200, the HDR image, and not the 100 of the plain image of the
    // same sample.
    EXPECT_EQ(w.Canvas(w.hdrimage).pixel(w.hdrimage->width() / 2, w.hdrimage->height() / 2), qRgb(200, 200, 200));
    ClickItem(w, 3);
    EXPECT_EQ(w.SampleImagePages->currentWidget(), w.LaserImage);
    EXPECT_EQ(w.Plate().SpotList->ItemIndex, 2);
    // Refilling keeps the selected sample selected.
    w.FillThumbView();
    // Refilling replaces the list's contents, so the selection is compared by the sample the
    // current item stands for and not by row or item.
    EXPECT_EQ(SampleOf(w.ThumbView->currentItem()), w.Plate().GetSample(2));
}

TEST_F(AcqThumbnailsTest, ANewSampleIsAddedAtTheBottomWithoutRebuilding) {
    TAcqForm& w = OpenWithSamples();
    // The item pointers are kept because a rebuilt list could show the same captions. Equal
    // addresses afterwards show that the old items were left in place.
    std::vector<QListWidgetItem*> before;
    for (int i = 0; i < w.ThumbView->count(); ++i) before.push_back(w.ThumbView->item(i));
    TSample& added = AddSample(w.Plate(), "N004", true);
    added.HDRLog = SampleImage(50);
    w.ScrollInThumbnail(&added);
    ASSERT_EQ(w.ThumbView->count(), 6);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(w.ThumbView->item(int(i)), before[i]);
    EXPECT_EQ(w.ThumbView->item(4)->text(), "N004");
    EXPECT_EQ(w.ThumbView->item(5)->text(), "N004 HDR");
    // Lets the event loop run, so that a layout or scroll still pending is done before the last
    // item's rectangle is looked at.
    QTest::qWait(20);
    EXPECT_TRUE(w.ThumbView->viewport()->rect().intersects(w.ThumbView->visualItemRect(w.ThumbView->item(5))));
}

TEST_F(AcqThumbnailsTest, CheckMarksSelectSamplesAndSpots) {
    TAcqForm& w = OpenWithSamples();
    TPlate& plate = w.Plate();
    // Row 3 is the third sample, because the HDR item takes row 2. Changing the check mark must
    // carry through to the sample, to the spot pointing at it and to the count of selected spots.
    w.ThumbView->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(plate.GetSample(2)->Checked);
    EXPECT_FALSE((*plate.SpotList)[2].Ok);
    EXPECT_TRUE((*plate.SpotList)[1].Ok);
    EXPECT_EQ(w.NOF->text(), "2");
    w.ThumbView->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(plate.GetSample(2)->Checked);
    EXPECT_TRUE((*plate.SpotList)[2].Ok);
    // The right button opens the menu; its items set every check mark.
    ClickItem(w, 0, Qt::RightButton);
    // The menu is already up when the click returns, so it is opened without waiting for a choice.
    // It is hidden again and its actions are triggered directly.
    EXPECT_TRUE(w.ThumbViewPopupMenu->isVisible());
    w.ThumbViewPopupMenu->hide();
    w.DeselectAll->trigger();
    // The items and the samples are checked in separate loops because there are more items than
    // samples: the HDR item must follow as well.
    for (int i = 0; i < w.ThumbView->count(); ++i) EXPECT_EQ(w.ThumbView->item(i)->checkState(), Qt::Unchecked);
    for (int i = 0; i < plate.Count(); ++i) EXPECT_FALSE(plate.GetSample(i)->Checked);
    w.SelectAll->trigger();
    for (int i = 0; i < w.ThumbView->count(); ++i) EXPECT_EQ(w.ThumbView->item(i)->checkState(), Qt::Checked);
    for (int i = 0; i < plate.Count(); ++i) EXPECT_TRUE(plate.GetSample(i)->Checked);
}

using AcqColonyTablesTest = AcqPlateViewTest;

// A cell without an item reads as an empty string, so a missing cell and a blank one compare
// equal.
QStringList Row(const QTableWidget* table, int row) {
    QStringList cells;
    for (int col = 0; col < table->columnCount(); ++col)
        cells << (table->item(row, col) ? table->item(row, col)->text() : QString());
    return cells;
}

TEST_F(AcqColonyTablesTest, EmptyPlateGivesTwoRowsAndSpotsAreInPlateMillimetres) {
    TAcqForm& w = Open();
    w.FillColonyTable();
    w.FillSpotTable();
    const QStringList header = {"Number", "X(mm)", "Y(mm)", "Diameter", "Roundness", "StageX", "StageY"};
    for (QTableWidget* table : {w.Table, w.Table1}) {
        // Row 0 is the header, written as ordinary cells, and a table without data still keeps one
        // blank row under it.
        EXPECT_EQ(table->rowCount(), 2);
        EXPECT_EQ(Row(table, 0), header);
        EXPECT_EQ(Row(table, 1), QStringList(7, QString()));
    }
    TPlate& plate = GreyPlate(w);
    // This spot is not Ok and gets no row before the next one, which is how a spot's row number
    // and its place in the list come to differ.
    AddSpot(*plate.SpotList, 40, 40, 5, false);
    TPointList& spot = AddSpot(*plate.SpotList, 150, 50, 5, true);
    spot.StageX = 12.5;
    spot.StageY = -3.25;
    TSample& sample = AddSample(plate, "N001", true);
    sample.xydr = {0, 1.234, -5.678, 0.9, 0.75};
    sample.StageX = 7;
    w.FillColonyTable();
    w.FillSpotTable();
    // "1(2)" is the first row, for the second spot in the list. With the centre at 150.5, 50.5 and
    // the origin at 100, 100, X is (150.5 - 100) / 10 = 5.05 and Y is (100 - 50.5) / 10 = 4.95: Y
    // grows upwards on the plate though rows grow downwards in the image.
    EXPECT_EQ(Row(w.Table1, 1), QStringList({"1(2)", "5.05", "4.95", "1.00", "0.90", "12.50", "-3.25"}));
    // A sample's values are already in millimetres and are just rounded to two places: 1.234
    // becomes 1.23 and -5.678 becomes -5.68. StageY was not set and shows as 0.00.
    EXPECT_EQ(Row(w.Table, 1), QStringList({"1", "1.23", "-5.68", "0.90", "0.75", "7.00", "0.00"}));
    EXPECT_EQ(w.Table->rowCount(), 2);
}

TEST_F(AcqColonyTablesTest, ExportWritesTheTableAndKeepsTheFolderOnlyWhenWritten) {
    TAcqForm& w = Open();
    w.FillColonyTable();
    TScriptedDialogs boxes({mrOk});
    QString chosen;
    // Setting an empty hook returns the one in force. The copy gets a file dialog and goes back
    // in, so the scripted message boxes keep answering.
    TDialogHook hook = SetDialogHook({});
    hook.FileDialog = [&](const TFileDialogRequest& request) {
        EXPECT_EQ(request.Kind, TFileDialogKind::fdSave);
        return chosen;
    };
    SetDialogHook(hook);
    // The settings file is opened anew on each call, so the check sees what is on disk. The
    // default "none" stands for a key that was never written.
    const auto folder = [this] { return TIniFile(IniName()).ReadString("Main", "ExportTableDir", "none"); };
    w.TableMouseUp(w.Table, Qt::RightButton);  // cancelled
    EXPECT_EQ(folder(), "none");
    chosen = Dir.filePath("t.txt");
    // The left button does not export even though a file name is ready; the right button does.
    w.TableMouseUp(w.Table, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(chosen));
    w.TableMouseUp(w.Table, Qt::RightButton);
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Cells are parted by tabs and rows end in CR LF. The blank row is seven empty cells, hence
    // six tabs.
    EXPECT_EQ(written.readAll(), "Number\tX(mm)\tY(mm)\tDiameter\tRoundness\tStageX\tStageY\r\n\t\t\t\t\t\t\r\n");
    EXPECT_EQ(folder(), Dir.path());
    // A folder that cannot be made (a plain file stands in its way).
    QFile blocker(Dir.filePath("plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chosen = Dir.filePath("plain/t.txt");
    w.TableMouseUp(w.Table, Qt::RightButton);
    // One box in all, so neither the cancelled nor the successful export showed a message, and the
    // failed one names the file it could not write.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(chosen)) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(folder(), Dir.path());
}

TEST_F(AcqColonyTablesTest, PurgeKeepsTheSpotsPointingToTheSamplesNewPlaces) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    for (int i = 0; i < 5; ++i) {
        AddSpot(*plate.SpotList, 20 + 35 * i, 100, 4, true).SampleIndex = i;
        // The third sample alone is unchecked and so is the one the purge removes. It sits in the
        // middle so that samples on both sides of the gap are tested.
        AddSample(plate, QStringLiteral("N00%1").arg(i + 1), i != 2);
    }
    // The pointers are taken before the purge to show that the remaining samples are the same
    // objects moved up, not copies.
    TSample* kept[] = {plate.GetSample(0), plate.GetSample(1), plate.GetSample(3), plate.GetSample(4)};
    w.PurgeBtn->click();
    ASSERT_EQ(plate.Count(), 4);
    // The third spot loses its sample and gets -1. The spots behind it move down by one, from 3 to
    // 2 and from 4 to 3, while those before it keep their index.
    const int expected[] = {0, 1, -1, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*plate.SpotList)[i].SampleIndex, expected[i]) << i;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(plate.GetSample(j), kept[j]);
    EXPECT_EQ(w.ThumbView->count(), 4);
}

TEST_F(AcqColonyTablesTest, ClearingEmptiesThePlateAndTheViews) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    AddSpot(*plate.SpotList, 40, 40, 5, true).SampleIndex = 0;
    AddSample(plate, "N001", true);
    w.FillThumbView();
    w.DrawPlate();
    w.ClearSamples->click();
    EXPECT_EQ(plate.Count(), 0);
    // Clearing the samples leaves the spot in the list, so its index must be reset or it would
    // point at a sample that no longer exists.
    EXPECT_EQ((*plate.SpotList)[0].SampleIndex, -1);
    EXPECT_EQ(w.ThumbView->count(), 0);
    w.CalibrationMode = true;
    w.ClearAllbtn->click();
    EXPECT_TRUE(plate.Image.isNull());
    EXPECT_EQ(plate.SpotList->Count(), 0);
    // With the image gone the view is whitened as part of the click, without a DrawPlate call
    // here.
    EXPECT_EQ(Picture(w).pixel(10, 10), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace zentrel::test
