// The plate's contents: replacing and backing up samples, copies, the path
// and colour setters, selections, the HDR exchange, purging, sorted views,
// names, look-ups, the radial distribution and the colony cache's view.

#include "analysis/plates/Plate.h"
#include "imaging/cache/Caches.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "UniformBitmaps.h"

#include <climits>
#include <cmath>

namespace zentrel {
namespace {

using test::Uniform;

// The index comes from Count() before the sample goes in, so xydr.ind equals the position in the
// plate. The plate owns the sample, and the returned reference has to stay valid while more
// samples are added: the purge tests hold several at once.
TSample& AddSample(TPlate& p, double x = 0, double y = 0, double d = 1, bool checked = true) {
    auto s = std::make_unique<TSample>();
    s->xydr = {p.Count(), x, y, d, 0.5};
    s->Checked = checked;
    s->SetDefaultName();
    return p.Add(std::move(s));
}

std::unique_ptr<TSample> Named(const char* name) {
    auto s = std::make_unique<TSample>();
    s->sName = name;
    return s;
}

QStringList Names(const TPlate& p) {
    QStringList names;
    for (const auto& s : p) names << s->sName;
    return names;
}

TEST(Plate, CreateAndClear) {
    TPlate p;
    EXPECT_TRUE(p.Selected);
    EXPECT_TRUE(p.Saved);
    EXPECT_FALSE(p.CheckedOnlyHash);
    EXPECT_EQ(p.SpotList->Count(), 0);
    AddSample(p);
    p.Image = QImage(4, 4, QImage::Format_Indexed8);
    p.PlateName = "kept";
    p.DPM = 10;
    p.AgarCompensation = 2;
    p.HashBefore = "x";
    p.Saved = false;
    // ClearSampleList drops the samples alone, so the image is still there. Clear also resets
    // image, agar compensation, hash and the Saved flag, while plate name and DPM survive both
    // calls.
    p.ClearSampleList();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_FALSE(p.Image.isNull());
    p.Clear();
    EXPECT_TRUE(p.Image.isNull());
    EXPECT_EQ(p.AgarCompensation, 0.0);
    EXPECT_TRUE(p.HashBefore.isEmpty());
    EXPECT_TRUE(p.Saved);
    EXPECT_EQ(p.PlateName, "kept");
    EXPECT_EQ(p.DPM, 10.0);
}

TEST(Plate, ReplaceKeepsThePositionOrAppends) {
    struct Case {
        int n;
        QStringList expected;
    };
    // Indexes 0 to 2 exist in a plate of three and are replaced in place. -1 and 7 lie outside,
    // and there Replace appends, so the plate grows to four samples.
    const Case cases[] = {
        {0, {"R", "b", "c"}},
        {1, {"a", "R", "c"}},
        {2, {"a", "b", "R"}},
        {-1, {"a", "b", "c", "R"}},
        {7, {"a", "b", "c", "R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TPlate p;
        for (const char* name : {"a", "b", "c"}) p.Add(Named(name));
        p.Replace(c.n, Named("R"));
        EXPECT_EQ(Names(p), c.expected);
    }
}

TEST(Plate, OutOfRangeIndexesAnswerNothing) {
    TPlate p;
    AddSample(p);
    EXPECT_EQ(p.GetSample(1), nullptr);
    EXPECT_EQ(p.GetSample(-1), nullptr);
    p.Delete(5);
    EXPECT_EQ(p.Count(), 1);
    EXPECT_EQ(p.GetSelSample(1), nullptr);
    // There is no fourth checked sample here. CheckedIndex then answers 1, which equals Count(),
    // and not -1, so a caller that uses the result as an index has to compare it with Count()
    // first.
    EXPECT_EQ(p.CheckedIndex(3), 1);
}

TEST(Plate, RegressionSetSampleChecksTheIndexAsGetSampleDoes) {
    // With one sample only index 0 is valid. 1 is just past the end, and INT_MAX would overflow in
    // a check that adds one to the index.
    for (int i : {-1, 1, 2, INT_MAX}) {
        SCOPED_TRACE(i);
        TPlate p;
        p.Add(Named("a"));
        auto s = Named("b");
        // The raw pointer is noted before the move, since s is null afterwards; it shows that the
        // very same object comes back.
        const TSample* given = s.get();
        const std::unique_ptr<TSample> back = p.SetSample(i, std::move(s));
        EXPECT_EQ(back.get(), given);  // handed back, not stored
        EXPECT_EQ(Names(p), QStringList{"a"});
    }
    TPlate p;
    for (const char* name : {"a", "b"}) p.Add(Named(name));
    // For a valid index the return value is the sample that was replaced, now owned by the caller,
    // and the new one takes its position.
    const std::unique_ptr<TSample> old = p.SetSample(1, Named("c"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->sName, "b");
    EXPECT_EQ(Names(p), (QStringList{"a", "c"}));
}

TEST(Plate, BackupAndMoveBack) {
    TPlate p;
    p.DBId = 12;
    for (const char* name : {"a", "b"}) p.Add(Named(name));
    p.MoveToBackup();
    EXPECT_EQ(p.Count(), 0);
    ASSERT_NE(p.GetBackup(), nullptr);
    EXPECT_EQ(p.GetBackup()->DBId, 12);
    p.Add(Named("fake"));
    // The second call must not overwrite the first backup, which still holds a and b and not the
    // sample named fake.
    p.MoveToBackup();  // a backup is there already
    EXPECT_EQ(p.GetBackup()->Count(), 2);
    // MoveBack puts the saved samples in place of what the plate holds, so the fake one
    // disappears, and it leaves no backup behind.
    p.MoveBack();
    EXPECT_EQ(Names(p), (QStringList{"a", "b"}));
    EXPECT_EQ(p.GetBackup(), nullptr);
}

TEST(Plate, AssignPlateInfoAndClonNoSamples) {
    TPlate t;
    t.Lab = "lab";
    t.Barcode = "bc";
    t.PlateName = "pn";
    t.DeviceID = 4;
    t.RobotID = 5;
    t.IncubationTime = 60;
    t.Temperature = 37;
    t.Colonyid = 9;
    t.DPM = 11;
    TPlate p;
    p.AssignPlateInfo(t);
    EXPECT_EQ(p.Lab, "lab");
    EXPECT_EQ(p.Barcode, "bc");
    EXPECT_EQ(p.RobotID, 5);
    EXPECT_EQ(p.Temperature, 37.0f);
    EXPECT_EQ(p.Colonyid, 9);
    EXPECT_EQ(p.DPM, 0.0);  // not plate information

    t.Image = QImage(3, 3, QImage::Format_Indexed8);
    t.Parameters.Threshold = 42;
    AddSample(t);
    // The clone gets a different set of fields than AssignPlateInfo copies: DPM, parameters and
    // image come across, the sample and the barcode do not.
    const auto c = t.ClonNoSamples();
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->DPM, 11.0);
    EXPECT_EQ(c->Parameters.Threshold, 42);
    EXPECT_EQ(c->Image.size(), QSize(3, 3));
    EXPECT_EQ(c->Barcode, "");  // not copied
    // QImage shares its pixels between copies, and constBits() does not detach. The clone may
    // point at the same buffer as long as it counts as a sharer; if it passed for the sole owner,
    // a write to it would change t.Image too.
    EXPECT_FALSE(c->Image.isDetached() && c->Image.constBits() == t.Image.constBits());
}

TEST(Plate, PathSetterNormalisesAndMovesSamplesIntoTheFolder) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"  /a/b ", "/a/b/"}, {"C:\\data\\run5", "C:/data/run5/"}, {"/x/", "/x/"}};
    for (const auto& c : cases) {
        // SetPath trims blanks, turns backslashes into slashes and ends the path with one slash,
        // so C:\data\run5 becomes C:/data/run5/. An empty path stays empty and does not turn into
        // the root folder.
        TPlate p;
        p.SetPath(c.in);
        EXPECT_EQ(p.Path(), c.out) << c.in;
    }

    QTemporaryDir dir;
    // The file holds grey 80 and the samples start with grey 10, so a pixel value tells whether an
    // image was read from the folder or kept.
    Uniform(80, 64)->AsBitmap().save(dir.filePath("c1.png"));
    TPlate p;
    TSample& s = p.Add(Named("C:\\old\\c1.png"));
    s.SetImage(Uniform(10));
    p.Add(Named("other.png")).SetImage(Uniform(10));
    p.SetPath(dir.path());
    EXPECT_EQ(s.sName, dir.filePath("c1.png"));
    ASSERT_NE(s.Image(), nullptr);
    EXPECT_EQ(s.Image()->Pixel(100, 100), 80);
    EXPECT_EQ(p.GetSample(1)->sName, "other.png");  // no such file in the folder:
    ASSERT_NE(p.GetSample(1)->Image(), nullptr);     // name and image are kept
    EXPECT_EQ(p.GetSample(1)->Image()->Pixel(0, 0), 10);

    s.SetImage(Uniform(10));
    p.SetPath(dir.path() + "/");
    EXPECT_EQ(s.Image()->Pixel(0, 0), 10);  // the same folder: nothing is read again

    TPlate q;
    // The folder in the name equals the new path apart from case, so the name keeps its spelling
    // and the image is left alone.
    q.Add(Named("/DATA/Run5/c1.png")).SetImage(Uniform(10));
    q.SetPath("/data/run5");
    EXPECT_EQ(q.GetSample(0)->sName, "/DATA/Run5/c1.png");  // folders compare without case
    EXPECT_NE(q.GetSample(0)->Image(), nullptr);
}

TEST(Plate, ColorClassesAndSelections) {
    TPlate p;
    const struct {
        bool checked;
        int cls;
    } samples[] = {{true, 1}, {false, 1}, {true, 2}, {true, 1}};
    for (const auto& s : samples) AddSample(p, 0, 0, 1, s.checked).ClassN = s.cls;
    // The checked samples are at positions 0, 2 and 3. ClassCount takes unchecked samples in as
    // well, so class 1 has 0, 1 and 3, whereas GetSelCountofClass leaves out sample 1.
    EXPECT_EQ(p.SelCount(), 3);
    EXPECT_EQ(p.ClassCount(1), 3);
    EXPECT_EQ(p.GetSelCountofClass(1), 2);
    EXPECT_EQ(p.CheckedIndex(1), 2);
    EXPECT_EQ(p.GetSelSample(2), p.GetSample(3));
    EXPECT_EQ(p.GetSelSampleofClass(1, 1), p.GetSample(3));
    EXPECT_EQ(p.GetSelSampleofClass(2, 1), nullptr);
    EXPECT_TRUE(p.Classified());
    p.SetClass(-1);
    EXPECT_FALSE(p.Classified());
    p.SetColor(0x123456);
    EXPECT_EQ(p.Color(), 0x123456u);
    EXPECT_EQ(p.GetSample(1)->Color, 0x123456u);
    // INT_MAX is the answer while no checked sample has an image. Afterwards samples without an
    // image are passed over, and the single image of 512 pixels decides.
    EXPECT_EQ(p.GetMinSelSampleDimention(), INT_MAX);
    p.GetSample(0)->SetImage(Uniform(1));
    EXPECT_EQ(p.GetMinSelSampleDimention(), 512);
    EXPECT_EQ(p.SamplesPoints().size(), 4u);
}

TEST(Plate, SwapHdrTwiceRestoresThePlate) {
    TPlate p;
    TSample& s = AddSample(p);
    // The image comes before the centre, because setting an image moves the centre to its middle,
    // 255. The values 240 and 270 therefore show that SwapHDR keeps the centre although it
    // exchanges the images.
    s.SetImage(Uniform(10));
    s.HDRLog = Uniform(200);
    s.CenterX = 240;
    s.CenterY = 270;
    s.mygoodness = 0.25f;
    s.mygoodnesshdr = 0.75f;
    s.Checked = true;
    s.CheckedHDR = false;
    s.Fingerprint = {1.0f};
    s.Fingerprinthdr = {2.0f, 3.0f};
    EXPECT_TRUE(p.HasHDR());

    p.SwapHDR();
    EXPECT_EQ(s.Image()->Pixel(5, 5), 200);
    EXPECT_EQ(s.HDRLog->Pixel(5, 5), 10);
    // The thumbnail has to follow the exchanged image; one made from the old image would still
    // give 10.
    EXPECT_EQ(s.Thumb().Pixel(5, 5), 200);
    EXPECT_EQ(s.CenterX, 240);
    EXPECT_EQ(s.mygoodness, 0.75f);
    EXPECT_FALSE(s.Checked);
    EXPECT_TRUE(s.CheckedHDR);
    EXPECT_EQ(s.Fingerprint, (TSingleVector{2.0f, 3.0f}));

    p.SwapHDR();
    EXPECT_EQ(s.Image()->Pixel(5, 5), 10);
    EXPECT_EQ(s.HDRLog->Pixel(5, 5), 200);
    EXPECT_EQ(s.CenterX, 240);
    EXPECT_EQ(s.CenterY, 270);
    EXPECT_EQ(s.mygoodness, 0.25f);
    EXPECT_EQ(s.mygoodnesshdr, 0.75f);
    EXPECT_TRUE(s.Checked);
    EXPECT_FALSE(s.CheckedHDR);
    EXPECT_EQ(s.Fingerprint, (TSingleVector{1.0f}));
    EXPECT_EQ(s.Fingerprinthdr, (TSingleVector{2.0f, 3.0f}));
}

TEST(Plate, PurgeKeepsCheckedImagesAndPromotesAcceptedHdrImages) {
    TPlate p;
    AddSample(p, 0, 0, 1, true).SetImage(Uniform(10));    // checked, no HDR
    AddSample(p, 0, 0, 1, false).SetImage(Uniform(20));   // unchecked, no HDR
    TSample& hdr = AddSample(p, 0, 0, 1, false);          // unchecked, HDR checked
    hdr.SetImage(Uniform(30));
    hdr.HDRLog = Uniform(130);
    hdr.CheckedHDR = true;
    hdr.mygoodnesshdr = 0.5f;
    hdr.Fingerprinthdr = {4.0f};
    TSample& both = AddSample(p, 0, 0, 1, false);         // neither: deleted
    both.SetImage(Uniform(40));
    both.HDRLog = Uniform(140);
    TSample& keepNormal = AddSample(p, 0, 0, 1, true);    // checked, HDR not: HDR dropped
    keepNormal.SetImage(Uniform(50));
    keepNormal.HDRLog = Uniform(150);

    // The second and fourth samples, with neither image accepted, are removed. Former positions 0,
    // 2 and 4 become 0, 1 and 2, and names and xydr.ind are numbered anew to match. The reference
    // named both must not be used from here on.
    p.Purge();
    EXPECT_EQ(Names(p), (QStringList{"N001", "N002", "N003"}));
    const TSample& promoted = *p.GetSample(1);
    // The HDR image becomes the normal one: grey 130 replaces 30, its goodness, fingerprint and
    // check mark move along, and the HDR side is left empty.
    EXPECT_EQ(promoted.Image()->Pixel(0, 0), 130);
    EXPECT_EQ(promoted.HDRLog, nullptr);
    EXPECT_TRUE(promoted.Checked);
    EXPECT_FALSE(promoted.CheckedHDR);
    EXPECT_EQ(promoted.mygoodness, 0.5f);
    EXPECT_EQ(promoted.Fingerprint, (TSingleVector{4.0f}));
    EXPECT_TRUE(promoted.Fingerprinthdr.empty());
    EXPECT_EQ(p.GetSample(2)->HDRLog, nullptr);
    for (int i = 0; i < p.Count(); ++i) EXPECT_EQ(p.GetSample(i)->xydr.ind, i);
}

TEST(Plate, PurgeOfTheThreeSampleCase) {
    TPlate p;
    AddSample(p, 0, 0, 1, true).SetImage(Uniform(10));
    AddSample(p, 0, 0, 1, false).SetImage(Uniform(20));
    TSample& hdr = AddSample(p, 0, 0, 1, false);
    hdr.SetImage(Uniform(30));
    hdr.HDRLog = Uniform(130);
    hdr.CheckedHDR = true;
    p.Purge();
    EXPECT_EQ(Names(p), (QStringList{"N001", "N002"}));
    EXPECT_EQ(p.GetSample(1)->Image()->Pixel(0, 0), 130);
}

TEST(Plate, NameTexts) {
    TPlate p;
    p.PlateName = "Plate7";
    p.DBId = 42;
    p.IncubationTime = 90;
    p.DateTime = EncodeDateTime(2024, 1, 31, 13, 45, 1);
    EXPECT_EQ(p.PlateNameWithIncubation(), "Plate7 1 h 30 m");
    EXPECT_EQ(p.Time_PlateName_Incubation(), "20240131_134501_Plate7_1 h 30 m");
    // The id is padded with zeros to six digits. While dbname is empty its underscore is left out
    // as well, so both texts are equal.
    EXPECT_EQ(p.ID_PlateName(), "000042_Plate7");
    EXPECT_EQ(p.DBName_ID_PlateName(), "000042_Plate7");
    p.dbname = "colonies";
    EXPECT_EQ(p.DBName_ID_PlateName(), "colonies_000042_Plate7");
    p.PlateName.clear();
    p.IncubationTime = 0;
    EXPECT_EQ(p.PlateNameWithIncubation(), "0 m");
}

TEST(Plate, SampleLookUps) {
    TPlate p;
    AddSample(p, 0, 0, 2).DBId = 7;
    AddSample(p, 3, 0, 2);
    AddSample(p, -3, 0, 2);
    EXPECT_EQ(p.FindSample(0.9, 0), p.GetSample(0));
    EXPECT_EQ(p.FindSample(1.0, 0), nullptr);  // on the rim: not inside
    // The point is 1.5 away from the centres at 0 and at 3.
    EXPECT_EQ(p.FindClosest(1.5, 0, 5), 0);   // equal distances: the earlier wins
    EXPECT_EQ(p.FindClosest(2.5, 0, 5), 1);
    // The nearest centre, at 3, is 7 away and so beyond the limit of 5; -1 means none.
    EXPECT_EQ(p.FindClosest(10, 0, 5), -1);
    EXPECT_EQ(p.FindSampleByDBID(7), p.GetSample(0));
    EXPECT_EQ(p.FindSampleByDBID(8), nullptr);
    const TSample& s = *p.GetSample(2);
    EXPECT_EQ(p.FindSampleByID(s.ID, false), &s);
    EXPECT_EQ(p.FindSampleByID(s.IDhdr, true), &s);
    EXPECT_EQ(p.FindSampleByID(s.IDhdr, false), nullptr);
}

TEST(Plate, RadialDistributionOfTheActiveSpot) {
    TPlate p;
    p.DPM = 2;
    p.Image = QImage(5, 5, QImage::Format_BGR888);
    p.Image.fill(qRgb(0, 0, 0));
    p.Image.setPixel(1, 2, qRgb(90, 10, 10));
    p.Image.setPixel(3, 2, qRgb(30, 10, 10));
    std::vector<double> r, in;
    EXPECT_FALSE(p.GetRadialDistribution(r, in));
    TPointList* spot = p.SpotList->Add();
    spot->Add(1, 2);
    spot->Add(3, 2);
    p.SpotList->ItemIndex = 0;
    ASSERT_TRUE(p.GetRadialDistribution(r, in));
    // The middle of the spot is (2, 2), so both pixels are one pixel away, and 1 / DPM 2 gives
    // 0.5. The intensities 90 and 30 equal the strongest channel; the mean of 90, 10 and 10 would
    // be about 37.
    EXPECT_EQ(r, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(in, (std::vector<double>{90, 30}));
}

TEST(SortSampleList, SortsByTheChosenKey) {
    TPlate p;
    for (const double d : {2.0, 5.0, 1.0, 3.0}) AddSample(p, 0, 0, d);
    const auto byDiameter = p.CreateSortedList(TSortOrder::soDiameter, true);
    ASSERT_EQ(byDiameter->Count(), 4);
    EXPECT_EQ((*byDiameter)[0]->xydr.D, 5.0);
    EXPECT_EQ((*byDiameter)[3]->xydr.D, 1.0);
    EXPECT_EQ(p.LastSortOrder, TSortOrder::soDiameter);
    EXPECT_TRUE(p.LastSortDesc);

    const auto none = p.CreateSortedList(TSortOrder::soNone, false);
    EXPECT_EQ(none->Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(none->Compare(*p.GetSample(0), *p.GetSample(i)), 0);
    EXPECT_FALSE(p.LastSortDesc);
}

TEST(SortSampleList, CompareByEveryKey) {
    TSample a, b;
    // Each key is smaller in a than in b, so the same results hold for all sort orders in the
    // loop, and a key compared the wrong way round stands out.
    a.xydr = {1, 1, 1, 1, 1};
    b.xydr = {2, 2, 2, 2, 2};
    a.ClassN = 1, b.ClassN = 2;
    a.probability = 0.1, b.probability = 0.2;
    a.CenterX = 1, b.CenterX = 2;
    a.CenterY = 1, b.CenterY = 2;
    TSortSampleList list;
    for (const TSortOrder o : {TSortOrder::soNumber, TSortOrder::soClass, TSortOrder::soProbability, TSortOrder::soX,
                               TSortOrder::soY, TSortOrder::soDiameter, TSortOrder::soRoundness,
                               TSortOrder::soCenterX, TSortOrder::soCenterY}) {
        list.SortOrder = o;
        list.Desc = false;
        EXPECT_EQ(list.Compare(a, b), -1);
        EXPECT_EQ(list.Compare(b, a), 1);
        EXPECT_EQ(list.Compare(a, a), 0);
        list.Desc = true;
        EXPECT_EQ(list.Compare(a, b), 1);
    }
}

TEST(SortSampleList, RegressionUndefinedValuesSortAsSmallestWithoutBreakingTheSort) {
    TPlate p;
    // i % 3 == 0 holds for 0, 3, up to 198, which makes 67 undefined diameters. NaN is neither
    // less nor greater than any number, so a plain comparison would call it equal to all of them
    // and break the strict ordering that std::sort requires.
    for (int i = 0; i < 200; ++i) AddSample(p, 0, 0, i % 3 == 0 ? NAN : double(i));
    const auto list = p.CreateSortedList(TSortOrder::soDiameter, false);
    ASSERT_EQ(list->Count(), 200);
    int nans = 0;
    while (nans < list->Count() && std::isnan((*list)[nans]->xydr.D)) ++nans;
    EXPECT_EQ(nans, 67);
    // The first defined value is at position nans and has only NaN before it, so comparing
    // neighbours begins one further on.
    for (int i = nans + 1; i < list->Count(); ++i) EXPECT_LE((*list)[i - 1]->xydr.D, (*list)[i]->xydr.D);
}

TEST(Plate, TheColonyCacheReadsThePlate) {
    TPlate p;
    p.DPM = 10;
    p.PlateName = "cached";
    p.ColonyLimit = 2;
    p.Bay = 4;
    for (int i = 0; i < 3; ++i) {
        TPointList* spot = p.SpotList->Add();
        spot->Ok = i != 1;
        spot->ActualPoint = TPointDouble(10.0 * i, 5.0);
    }
    const TTrackedPlate& tracked = p;
    EXPECT_EQ(tracked.GetDPM(), 10.0);
    EXPECT_EQ(tracked.GetPlateName(), "cached");
    EXPECT_EQ(tracked.GetBayNumber(), 4);
    EXPECT_EQ(tracked.GetColonyLimit(), 2);
    const TPointDoubleList points = p.OkSpotPoints(0);
    ASSERT_EQ(points.Count(), 2);
    // Index keeps the number the spot has in SpotList, 2, and not its place 1 among the accepted
    // ones; spot 1 is left out because its Ok is false.
    EXPECT_EQ(points[1].Index, 2);
    EXPECT_EQ(points[1].X, 20.0);
    TPlateHistory room;
    EXPECT_EQ(room.Add(p).Count(), 2);
}

}  // namespace
}  // namespace zentrel
