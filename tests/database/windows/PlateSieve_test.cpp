// The plate sieve window offscreen; its save against the test server.
#include "database/windows/UPlateTable.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "../../imaging/windows/TestPlates.h"
#include "WindowsTestSupport.h"
#include "analysis/plates/PlateList.h"
#include "database/connection/SafeSql.h"
#include "core/services/DefaultIniFile.h"
#include "core/windows/DrawGrid.h"
#include "database/windows/ConnectionEdit.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"
#include "imaging/windows/FindColonidlg.h"
#include "imaging/windows/SizeChart.h"
#include "platform/IniFile.h"

namespace zentrel::test {
namespace {

// D is the diameter; its default lets cases that deal only with positions leave it out.
struct TSpot {
    double X, Y, D = 1.0;
};

// Runs the plate sieve as a user would: AddPlate fills Plates, Open executes the window on that
// list, and Click, Move and Wheel send mouse events to its grid. In the grid row r is plate r,
// column 0 holds the plates themselves and column g + 1 holds group g. The window works on the
// fixture's own list, so sorting and purging can still be checked on Plates after it has closed.
class PlateSieveTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        if (HasFatalFailure()) return;
        // The reply that message boxes get; their texts are collected in Boxes. Cases that refuse
        // consent set another reply.
        Answer = mrYes;
        CreateTriprogress();
        CreateUpdatePlateDlg();
        CreateConnectionEditor();
        CreateSQLMenuForm();
        CreatePlateSieve();
    }
    // Frees the windows in the reverse order of their creation, before the base class takes down
    // its own part.
    void TearDown() override {
        FreePlateSieve();
        FreeSQLMenuForm();
        FreeConnectionEditor();
        FreeUpdatePlateDlg();
        FreeTriprogress();
        TWindowsDbTest::TearDown();
    }

    TPlate& AddPlate(uint32_t minutes, std::initializer_list<TSpot> spots, const QString& name = QString()) {
        auto plate = std::make_unique<TPlate>();
        plate->PlateName = name.isEmpty() ? QStringLiteral("plate %1").arg(minutes) : name;
        plate->Barcode = plate->PlateName;
        plate->Experiment = QStringLiteral("E");
        plate->IncubationTime = minutes;
        for (const TSpot& s : spots) {
            auto sample = std::make_unique<TSample>();
            sample->xydr.X = s.X;
            sample->xydr.Y = s.Y;
            sample->xydr.D = s.D;
            sample->Checked = true;
            plate->AppendSample(std::move(sample));
        }
        // The reference is taken before Add because the list takes over the plate and the local
        // pointer can't be relied on afterwards. The check below is an EXPECT since an ASSERT
        // can't be used in a function that returns a value.
        TPlate& added = *plate;
        EXPECT_GE(Plates.Add(plate), 0);
        return added;
    }
    // Opens the sieve on Plates, runs work in it and closes it.
    bool Open(const std::function<void(TPlateSieve&)>& work) {
        // A failed ASSERT inside work only leaves work, so reject still runs and the modal window
        // closes instead of blocking the test. Because of the reject, Execute returns false here.
        PlateSieve().Shown = [work](TPlateSieve& s) {
            work(s);
            s.reject();
        };
        return PlateSieve().Execute(Plates);
    }
    // The cell's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the grid. Click(s, 2, 0, Qt::RightButton) hits the sample of group 1 on plate 0.
    static void Click(TPlateSieve& s, int col, int row, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(s.Grid->viewport(), button, modifiers, s.Grid->CellRect(col, row).center());
    }
    // Sends the move event directly, with no button down, so the result doesn't depend on where
    // the real pointer is.
    static void Move(TPlateSieve& s, int col, int row) {
        const QPointF at = s.Grid->CellRect(col, row).center();
        QMouseEvent move(QEvent::MouseMove, at, s.Grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(s.Grid->viewport(), &move);
    }
    // The delta is the vertical wheel angle, where 120 is one notch of a common mouse wheel; the
    // pixel delta stays empty.
    static void Wheel(TPlateSieve& s, int delta) {
        const QPointF at = s.Grid->viewport()->rect().center();
        QWheelEvent wheel(at, s.Grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.Grid->viewport(), &wheel);
    }
    // Counts the line series alone, as the chart may hold series of other types; each comparison
    // adds 0 or 1.
    static int Lines(const TPlateSieve& s) {
        int lines = 0;
        for (QAbstractSeries* series : s.SizeChart->Chart->series())
            lines += series->type() == QAbstractSeries::SeriesTypeLine;
        return lines;
    }
    int ClassCount(const QByteArray& name) { return Cell("SELECT count(*) FROM class WHERE name = '" + name + "'").toInt(); }

    TPlateList Plates;
};

TEST_F(PlateSieveTest, AnEmptyListIsNotShown) {
    bool shown = false;
    // Execute returns without calling Shown when there is no plate, so work never runs.
    EXPECT_FALSE(Open([&](TPlateSieve&) { shown = true; }));
    EXPECT_FALSE(shown);
}

TEST_F(PlateSieveTest, PlatesAreShownInOrderOfIncubationTime) {
    for (uint32_t minutes : {600u, 60u, 240u}) AddPlate(minutes, {{0, 0}});
    QString caption, plateName;
    int rows = 0, columns = 0, fixed = 0;
    // Values are copied out while the window is open, since closing it hides the chart and resets
    // its Plates pointer. Three spots at one position form one group, which with the fixed plate
    // column makes two columns.
    EXPECT_FALSE(Open([&](TPlateSieve& s) {
        caption = s.windowTitle();
        plateName = s.PlateName->text();
        rows = s.Grid->RowCount();
        columns = s.Grid->ColCount();
        fixed = s.Grid->FixedCols();
        EXPECT_TRUE(s.SizeChart->isVisible());
        EXPECT_EQ(s.SizeChart->Chart->title(), "plate 60");
    }));
    EXPECT_EQ(caption, "Purgatory");
    EXPECT_EQ(plateName, "plate 60");
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(Plates.GetList(0)->IncubationTime, 60u);
    EXPECT_EQ(Plates.GetList(1)->IncubationTime, 240u);
    EXPECT_EQ(Plates.GetList(2)->IncubationTime, 600u);
    EXPECT_FALSE(PlateSieve().SizeChart->isVisible());
    EXPECT_EQ(PlateSieve().Plates, nullptr);
}

TEST_F(PlateSieveTest, ApplyRegroupsWithTheToleranceOfTheField) {
    // The two places drift by 0.5 from plate to plate: 0, 0.5, 1 and 20, 20.5, 21. A tolerance of
    // 0.1 leaves all six spots alone, while 1 joins them into two groups. Text that is no number
    // is replaced by "1.0" and applied as such.
    for (int p = 0; p < 3; ++p) AddPlate(60 * (p + 1), {{0.5 * p, 0}, {20 + 0.5 * p, 0}});
    struct Case {
        const char* Text;
        const char* Shown;
        int Groups;
    };
    const Case cases[] = {{"0.1", "0.1", 6}, {"abc", "1.0", 2}, {"1", "1", 2}};
    Open([&](TPlateSieve& s) {
        for (const Case& c : cases) {
            s.ToleranceEdit->setText(QString::fromLatin1(c.Text));
            s.ApplyButton->click();
            EXPECT_EQ(s.ToleranceEdit->text(), c.Shown) << c.Text;
            EXPECT_EQ(s.Samples->Count(), c.Groups) << c.Text;
            EXPECT_EQ(s.Grid->ColCount(), c.Groups + 1) << c.Text;
        }
    });
}

TEST_F(PlateSieveTest, ClicksOnPlatesAndGroupsWithShiftRanges) {
    for (int p = 0; p < 4; ++p) AddPlate(60 * (p + 1), {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    Open([&](TPlateSieve& s) {
        Click(s, 0, 1);
        EXPECT_FALSE(Plates.GetList(1)->Selected);
        // Shift carries the state of the last clicked cell over the range: plate 1 was just
        // unselected, so plates 2 and 3 follow and plate 0 stays selected.
        Click(s, 0, 3, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_TRUE(Plates.GetList(0)->Selected);
        EXPECT_FALSE(Plates.GetList(2)->Selected);
        EXPECT_FALSE(Plates.GetList(3)->Selected);
        Click(s, 2, 0);
        EXPECT_FALSE((*s.Samples)[1].Selected());
        // The same for groups. Columns 2 to 4 are groups 1 to 3, so only group 0 stays selected.
        // The row plays no part, as a left click in a sample column acts on the whole group.
        Click(s, 4, 2, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(s.Samples->SelectedCount(), 1);
        EXPECT_TRUE((*s.Samples)[0].Selected());
        // Without shift each click toggles one group, and the cell is remembered in LastCol and
        // LastRow as the start of the next range.
        Click(s, 1, 0);
        EXPECT_EQ(s.Samples->SelectedCount(), 0);
        Click(s, 1, 0);
        EXPECT_EQ(s.Samples->SelectedCount(), 1);
        EXPECT_EQ(s.LastCol, 1);
        EXPECT_EQ(s.LastRow, 0);
    });
}

TEST_F(PlateSieveTest, ShiftRightClickUnchecksTheRectangle) {
    for (int p = 0; p < 3; ++p) AddPlate(60 * (p + 1), {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    Open([&](TPlateSieve& s) {
        // A right click toggles the single sample, and LastSelection keeps the new state for a
        // range that may follow.
        Click(s, 1, 0, Qt::RightButton);
        EXPECT_FALSE(s.Samples->GetSample(0, 0)->Checked);
        EXPECT_FALSE(s.LastSelection);
        // The rectangle runs from the last cell (1, 0) to (3, 2), that is groups 0 to 2 on all
        // three plates. Group 3 lies outside and stays checked.
        Click(s, 3, 2, Qt::RightButton, Qt::ShiftModifier);
        for (int group = 0; group < 4; ++group)
            for (int plate = 0; plate < 3; ++plate)
                EXPECT_EQ(s.Samples->GetSample(plate, group)->Checked, group == 3) << group << " " << plate;
        Click(s, 4, 1, Qt::RightButton);
        EXPECT_FALSE(s.Samples->GetSample(1, 3)->Checked);
        EXPECT_TRUE(s.Samples->GetSample(0, 3)->Checked);
    });
}

TEST_F(PlateSieveTest, PurgeAfterUnselectingPlateTwoOfFour) {
    for (int p = 0; p < 4; ++p) AddPlate(60 * (p + 1), {{0, 0}, {10, 0}});
    // Kept only to compare addresses; it must not be dereferenced after the purge, which drops
    // this plate.
    const TPlate* second = Plates.GetList(1);
    Open([&](TPlateSieve& s) {
        Click(s, 0, 1);
        Click(s, 2, 0, Qt::RightButton);
        // Purge drops plate 1 with its samples and the unchecked sample of group 1 on plate 0.
        // Group 0 keeps three samples and group 1 keeps two, with a null sample where the
        // unchecked one was.
        s.Purge->click();
        EXPECT_EQ(s.Grid->RowCount(), 3);
        ASSERT_EQ(s.Samples->Count(), 2);
        EXPECT_EQ((*s.Samples)[0].Count(), 3);
        EXPECT_EQ((*s.Samples)[1].Count(), 2);
        EXPECT_EQ(s.Samples->GetSample(0, 1), nullptr);
    });
    ASSERT_EQ(Plates.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(Plates.GetList(i), second);
    EXPECT_EQ(Plates.GetList(0)->Count(), 1);
    // The former third plate, at 180 minutes, has moved up into the gap.
    EXPECT_EQ(Plates.GetList(1)->IncubationTime, 180u);
}

// A purge may drop every plate; the colony finder then has no last plate
// to run on and does nothing.
TEST_F(PlateSieveTest, FindColoniesAfterPurgingEveryPlateDoesNothing) {
    AddPlate(60, {{0, 0}});
    AddPlate(120, {{0, 0}});
    Open([&](TPlateSieve& s) {
        Click(s, 0, 0);
        // Shift extends the unselected state from plate 0 to plate 1, so the purge leaves no
        // plate.
        Click(s, 0, 1, Qt::LeftButton, Qt::ShiftModifier);
        s.Purge->click();
        EXPECT_EQ(s.Grid->RowCount(), 0);
        s.FindColoniesButton->click();
        EXPECT_FALSE(s.FindColonies->isVisible());
        EXPECT_EQ(s.Samples->Count(), 0);
    });
    EXPECT_EQ(Plates.Count(), 0);
}

// Three plates whose colonies the finder sees: the first lacks the third
// colony, the second has one more that the last plate lacks.
class PlateSieveColoniesTest : public PlateSieveTest {
protected:
    void AddImagePlate(uint32_t minutes, const std::vector<testing::TBlob>& blobs) {
        TPlate& plate = AddPlate(minutes, {{0, 0}, {5, 5}});
        plate.Image = testing::BlobImage(120, 120, blobs);
        plate.DPM = 10;
        plate.Parameters.MinDiameter = 0.3;
        plate.Parameters.MaxDiameter = 3.0;
    }
    void SetUp() override {
        PlateSieveTest::SetUp();
        AddImagePlate(60, {{30, 30, 5, 200}, {90, 30, 5, 200}});
        AddImagePlate(120, {{31, 30, 5, 200}, {90, 31, 5, 200}, {30, 90, 5, 200}, {90, 90, 5, 200}});
        AddImagePlate(180, {{30, 31, 5, 200}, {91, 30, 5, 200}, {31, 91, 5, 200}});
        PlateSieve().FindColonies->Threshold->setValue(100);
    }
    void FindColonies(TPlateSieve& s, bool set) {
        // The click below runs the finder's own event loop and returns only when the finder
        // closes. The timer has to be set before it, so that it fires inside that loop and presses
        // the button or cancels; the other way round the test would hang.
        QTimer::singleShot(0, s.FindColonies, [&s, set] {
            set ? s.FindColonies->Button1->click() : s.FindColonies->reject();
        });
        s.FindColoniesButton->click();
    }
};

TEST_F(PlateSieveColoniesTest, FoundColoniesAreGroupedByMutualNearestPairs) {
    Open([&](TPlateSieve& s) {
        FindColonies(s, true);
        ASSERT_EQ(s.Samples->Count(), 3);
        EXPECT_EQ(s.Grid->ColCount(), 4);
        EXPECT_EQ(s.Grid->FixedCols(), 1);
        // The three colonies of the last plate each open a group. The first plate adds 2, the
        // second 3 and the last 3. The second plate's blob at (90, 90) is dropped, because the
        // last plate's nearest colony has a closer partner at (30, 90).
        EXPECT_EQ((*s.Samples)[0].Count() + (*s.Samples)[1].Count() + (*s.Samples)[2].Count(), 8);
        EXPECT_EQ(s.Samples->SelectedCount(), 3);
    });
    EXPECT_EQ(Plates.GetList(0)->Count(), 2);
    EXPECT_EQ(Plates.GetList(1)->Count(), 3);
    EXPECT_EQ(Plates.GetList(2)->Count(), 3);
}

// Linking purges samples; every plate is searched before the plates are
// linked, so each keeps the samples it had before the search in its backup.
TEST_F(PlateSieveColoniesTest, EveryPlateKeepsItsFormerSamplesInItsBackup) {
    Open([&](TPlateSieve& s) { FindColonies(s, true); });
    for (int i = 0; i < Plates.Count(); ++i) {
        ASSERT_NE(Plates.GetList(i)->GetBackup(), nullptr) << i;
        // Two is the number of spots that AddImagePlate put in, not the number of colonies found.
        EXPECT_EQ(Plates.GetList(i)->GetBackup()->Count(), 2) << i;
    }
}

TEST_F(PlateSieveColoniesTest, ACancelledFinderGroupsByPosition) {
    Open([&](TPlateSieve& s) {
        FindColonies(s, false);
        // The last plate already holds its three found colonies when the finder is cancelled,
        // while the others still have their two original spots. The number of groups is left open;
        // what counts is that none of the 2 + 2 + 3 samples is lost.
        EXPECT_EQ(Plates.Last()->Count(), 3);
        EXPECT_EQ(Plates.GetList(0)->Count(), 2);
        EXPECT_EQ(s.Grid->ColCount(), s.Samples->Count() + 1);
        int grouped = 0;
        for (int g = 0; g < s.Samples->Count(); ++g) grouped += (*s.Samples)[g].Count();
        EXPECT_EQ(grouped, 2 + 2 + 3);
    });
}

TEST_F(PlateSieveTest, SaveToStoresTheClassAndTheNickIsOfferedAgain) {
    // Added in the wrong order on purpose: the class is named after the experiment and the first
    // plate by incubation time, so "P" at 60 minutes gives "E_P" although "Q" was added first.
    AddPlate(120, {{0, 0}}, QStringLiteral("Q"));
    AddPlate(60, {{0, 0}}, QStringLiteral("P"));
    // Has to be set before the label is clicked, as the click opens the SQL menu and this callback
    // makes the choice in it.
    SQLMenuForm().Shown = [this](TSQLMenuForm& f) {
        f.SelectNick(DatabaseNick());
        f.OkBtn->click();
    };
    Open([&](TPlateSieve& s) {
        EXPECT_EQ(s.DBLabel->text(), "");
        QTest::mouseClick(s.DBLabel, Qt::LeftButton);
        EXPECT_EQ(s.DBLabel->text(), DatabaseNick());
        s.SaveButton->click();
    });
    EXPECT_EQ(ClassCount("E_P"), 1);
    EXPECT_EQ(Boxes, QStringList{"Are you sure!?"});
    EXPECT_EQ(MainIniFile().ReadString("Main", "SieveDBConnection", ""), DatabaseNick());
    QString offered;
    // A second run of the window must take the nick from the ini file, where the save has put it.
    Open([&](TPlateSieve& s) { offered = s.DBLabel->text(); });
    EXPECT_EQ(offered, DatabaseNick());
}

TEST_F(PlateSieveTest, SaveToTellsWhenTheClassIsNotSaved) {
    AddPlate(60, {{0, 0}}, QStringLiteral("P"));
    // The trigger makes the server refuse every insert into the class table, so the connection and
    // the consent succeed and the save itself fails.
    Exec("CREATE TRIGGER " + SqlIdentifier(DatabaseName) + ".refuse BEFORE INSERT ON " + SqlIdentifier(DatabaseName) +
         ".class FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Answer = mrYes;
    Open([&](TPlateSieve& s) {
        s.DBLabel->setText(DatabaseNick());
        s.SaveButton->click();
    });
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().startsWith("The class was not saved")) << Boxes.last().toStdString();
    EXPECT_EQ(ClassCount("E_P"), 0);
}

TEST_F(PlateSieveTest, SaveToWithoutADatabaseOrConnectionOrConsentSavesNothing) {
    AddPlate(60, {{0, 0}}, QStringLiteral("P"));
    struct Case {
        const char* Name;
        QString Label;
        TModalResult Reply;
        QString LastBox;
    };
    // Each case stops the save at another point, and the last box tells which: no database chosen,
    // the question answered with no, or a connection that can't be made. The label is set
    // directly, without going through the SQL menu.
    const Case cases[] = {
        {"no database", QString(), mrYes, "Select database"},
        {"no consent", DatabaseNick(), mrNo, "Are you sure!?"},
        {"unknown nick", QStringLiteral("/nowhere/1/u/db"), mrYes, "Cannot connect to DB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Answer = c.Reply;
        // Boxes of the previous case would otherwise satisfy the checks below.
        Boxes.clear();
        Open([&](TPlateSieve& s) {
            s.DBLabel->setText(c.Label);
            s.SaveButton->click();
        });
        ASSERT_FALSE(Boxes.isEmpty());
        EXPECT_EQ(Boxes.last(), c.LastBox);
        EXPECT_EQ(ClassCount("E_P"), 0);
    }
}

TEST_F(PlateSieveTest, ScrollBarAndWheelSizeTheCells) {
    AddPlate(60, {{0, 0}});
    Open([&](TPlateSieve& s) {
        EXPECT_EQ(s.ScrollBar1->value(), 128);
        // The wheel delta is added to the cell size, 128 + 120 = 248. The size is held between 16
        // and 1024, so -1200 ends at 16 and a scroll value of 2000 at 1024.
        Wheel(s, 120);
        EXPECT_EQ(s.Grid->DefaultColWidth(), 248);
        EXPECT_EQ(s.Grid->RowHeights(0), 248);
        Wheel(s, -1200);
        EXPECT_EQ(s.Grid->ColWidths(1), 16);
        s.ScrollBar1->setValue(2000);
        EXPECT_EQ(s.Grid->DefaultColWidth(), 1024);
        EXPECT_EQ(s.Grid->DefaultRowHeight(), 1024);
    });
}

TEST_F(PlateSieveTest, TheSizeChartFollowsThePointerAndTheUnselectedGroups) {
    AddPlate(60, {{0, 0, 1.0}, {10, 0, 2.0}});
    AddPlate(120, {{0, 0, 1.5}, {10, 0, 2.5}});
    Open([&](TPlateSieve& s) {
        Move(s, 2, 1);
        EXPECT_EQ(s.fShowCol, 2);
        EXPECT_EQ(s.PlateName->text(), "plate 120");
        ASSERT_EQ(Lines(s), 1);
        const auto* line = static_cast<QLineSeries*>(s.SizeChart->Chart->series()[0]);
        // Column 2 is group 1. Its line has one point per plate, with the incubation time as x and
        // the diameter as y.
        EXPECT_EQ(line->points(), (QList<QPointF>{{60, 2.0}, {120, 2.5}}));
        // From here the lines follow the unselected groups: one after group 0 is unselected, two
        // after group 1 joins it.
        Click(s, 1, 0);
        EXPECT_EQ(Lines(s), 1);
        Click(s, 2, 0);
        EXPECT_EQ(Lines(s), 2);
        s.ShowD->click();
        EXPECT_FALSE(s.SizeChart->isVisible());
    });
}

// Cells of unchecked samples and unselected plates are drawn by exclusive
// or with the white background, which inverts them.
TEST_F(PlateSieveTest, UncheckedSamplesAndUnselectedPlatesAreDrawnInverted) {
    TPlate& plate = AddPlate(60, {{0, 0}, {20, 0}});
    plate.Image = testing::BlobImage(40, 40, {});
    plate.DPM = 1;
    for (int i = 0; i < 2; ++i) {
        QImage grey(32, 32, QImage::Format_Grayscale8);
        grey.fill(50);
        plate.GetSample(i)->SetImage(TSampleBitmap::CreateBMP(grey));
    }
    // Reads the middle of a cell in the first row from a picture of the grid. The cells are grey,
    // so the red channel is enough.
    auto pixel = [](TPlateSieve& s, int col) {
        const QImage shot = s.Grid->viewport()->grab().toImage();
        return QColor(shot.pixel(s.Grid->CellRect(col, 0).center())).red();
    };
    Open([&](TPlateSieve& s) {
        s.ShowD->setChecked(false);
        EXPECT_EQ(pixel(s, 1), 50);
        EXPECT_EQ(pixel(s, 0), 40);
        Click(s, 2, 0, Qt::RightButton);
        // Exclusive or with 255 turns 50 into 205. Only the unchecked sample changes; its
        // neighbour stays at 50.
        EXPECT_EQ(pixel(s, 2), 255 - 50);
        EXPECT_EQ(pixel(s, 1), 50);
        Click(s, 0, 0);
        EXPECT_EQ(pixel(s, 0), 255 - 40);
        // An unselected plate inverts its whole row, so this sample is drawn inverted although it
        // is still checked.
        EXPECT_EQ(pixel(s, 1), 255 - 50);
    });
}

// Four plates of a series with colony images, one plate dropped, one sample
// unchecked and the pointer over a place, saved as "plate-sieve.png" in the
// working directory to be looked at; run under a real X server it is the
// window's screenshot.
TEST_F(PlateSieveTest, WindowSavedForViewing) {
    const std::vector<testing::TBlob> blobs = {{60, 60, 8, 180}, {130, 70, 10, 150}, {90, 140, 6, 200}};
    for (int p = 0; p < 4; ++p) {
        std::vector<testing::TBlob> grown = blobs;
        // The colonies grow by one pixel of radius per plate, so the first one goes from 8 to 11
        // and its diameter from 1.6 to 2.2, which gives the size chart a rising line.
        for (testing::TBlob& b : grown) b.Radius += p;
        // Starts without spots, as the samples are worked out from the plate's image and DPM,
        // which have to be set before the loop below.
        TPlate& plate = AddPlate(120 * (p + 1), {});
        plate.Image = testing::BlobImage(200, 200, grown);
        plate.DPM = 10;
        for (const testing::TBlob& b : grown) {
            auto sample = std::make_unique<TSample>();
            sample->xydr.X = plate.XImagetoPlate(b.X);
            sample->xydr.Y = plate.YImagetoPlate(b.Y);
            sample->xydr.D = 2.0 * b.Radius / plate.DPM;
            sample->Checked = true;
            sample->SetImage(TSampleBitmap::CreateBMP(plate.ColonyImage(*sample)));
            plate.AppendSample(std::move(sample));
        }
    }
    Open([&](TPlateSieve& s) {
        s.resize(760, 620);
        s.ScrollBar1->setValue(112);
        Click(s, 0, 2);
        Click(s, 2, 1, Qt::RightButton);
        Move(s, 3, 0);
        // The window must be on screen before it is grabbed. This is the only check here; whether
        // the pictures were written is not tested.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
        s.grab().save("plate-sieve.png");
        s.SizeChart->grab().save("plate-sieve-size-chart.png");
    });
}

}  // namespace
}  // namespace zentrel::test
