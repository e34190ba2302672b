/*
 * Drives the chart editor through its own controls and checks both what it shows and what it
 * changes in the chart, then tests the helpers for CSV text, colour conversion and window
 * placement. Execute blocks while the dialog is open, so checks are queued as a callback that runs
 * inside its modal loop and ends by closing it. Export tests replace the file and message dialogs
 * for the length of a scope, so nothing waits for a user.
 */
#include "chart/windows/LumoChartEdit.h"

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"
#include "chart/windows/ChartCsv.h"
#include "core/windows/ColorBox.h"
#include "platform/Dialogs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Takes the column first, the reverse of QTableWidget::item. A missing item and an empty one both
// read as an empty string, so tests cannot tell them apart.
QString Cell(const QTableWidget& grid, int col, int row) {
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

TLumoSeries* AddSeries(TLumoChart& chart, const QString& caption, const std::vector<std::pair<float, float>>& points) {
    auto* s = new TLumoPointSeries(&chart);
    s->Caption = caption;
    for (auto [x, y] : points) s->AddXY(x, y);
    return s;
}

// Opens the editor on the chart, runs whileOpen inside the modal loop and
// closes it with Ok or Cancel.
int RunOpen(TLumoChartEdit& editor, TLumoChart& chart, const std::function<void()>& whileOpen, bool ok) {
    // Must be queued before Execute, which does not return until the dialog closes. Capturing by
    // reference works for the same reason. A failing ASSERT inside whileOpen leaves only that
    // callback, so the button below is still clicked and the test cannot hang.
    QTimer::singleShot(0, &editor, [&] {
        whileOpen();
        (ok ? editor.OkBtn : editor.CancelBtn)->click();
    });
    return editor.Execute(chart);
}

// Answers save dialogs with a fixed path and records message boxes.
struct ExportDialogs {
    explicit ExportDialogs(QString path) {
        // SetDialogHook hands back the hook that was active, which the destructor puts back. The
        // new hook captures this, so the object has to stay where it is until then.
        previous = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                      messages << r.Text;
                                      return mrOk;
                                  },
                                  [this, path](const TFileDialogRequest& r) {
                                      // What the editor asked for is recorded, but the fixed path
                                      // is returned whatever it proposed.
                                      proposed = r.FileName;
                                      suffix = r.DefaultSuffix;
                                      return path;
                                  }});
    }
    ~ExportDialogs() { SetDialogHook(previous); }
    TDialogHook previous;
    QStringList messages;
    QString proposed;
    QString suffix;
};

// Members are destroyed in reverse order, so the editor goes before the chart it worked on.
struct ChartEditor : ::testing::Test {
    ChartEditor() { chart.resize(300, 200); }
    TLumoChart chart;
    TLumoChartEdit editor;
    QTemporaryDir dir;
};

TEST_F(ChartEditor, ChartWithoutSeriesGivesEmptyBoxTwoByTwoGridAndTwoLineCsv) {
    chart.Caption = QStringLiteral("empty");
    RunOpen(editor, chart, [&] {
        EXPECT_EQ(editor.SeriesBox->count(), 0);
        EXPECT_EQ(editor.Grid->rowCount(), 2);
        EXPECT_EQ(editor.Grid->columnCount(), 2);
        EXPECT_EQ(Cell(*editor.Grid, 0, 0), "#");
        EXPECT_EQ(Cell(*editor.Grid, 0, 1), "");
        ExportDialogs dialogs(dir.filePath("empty.csv"));
        editor.Exportascsv->click();
        // The proposed file name is built from the chart's caption.
        EXPECT_EQ(dialogs.proposed, "empty.csv");
        EXPECT_EQ(dialogs.suffix, "csv");  // the dialog adds it before asking to overwrite
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }, false);
    // With no series the line of names is empty and the second line holds only the number column's
    // heading.
    EXPECT_EQ(test::ReadFile(dir.filePath("empty.csv")), QByteArray("\r\n#\r\n"));
}

TEST_F(ChartEditor, SeriesListAndGridNameEverySeries) {
    // The blanks and the tab around the caption are trimmed in the grid headings. The second
    // series has no caption and is named by its index, counted from 0: "Series 1" in the box but
    // "Ser1" in the grid.
    AddSeries(chart, QStringLiteral("  A\t"), {{1, 2}});
    AddSeries(chart, QString(), {{3, 4}});
    RunOpen(editor, chart, [&] {
        ASSERT_EQ(editor.SeriesBox->count(), 2);
        EXPECT_EQ(editor.SeriesBox->itemText(1), "Series 1");
        EXPECT_EQ(Cell(*editor.Grid, 1, 0), "A X");
        EXPECT_EQ(Cell(*editor.Grid, 2, 0), "A Y");
        EXPECT_EQ(Cell(*editor.Grid, 3, 0), "Ser1 X");
        EXPECT_EQ(Cell(*editor.Grid, 4, 0), "Ser1 Y");
    }, false);
}

TEST_F(ChartEditor, GoldenCsvOfTwoNamedSeries) {
    AddSeries(chart, QStringLiteral("A"), {{1.5f, -2}});
    AddSeries(chart, QStringLiteral("B"), {{0, 1e-5f}});
    // Each name spans two columns, hence the empty field after it. The values are floats widened
    // to double, so 1e-5f appears as 9.99999974737875E-0006, and a space stands where a minus sign
    // would be.
    EXPECT_EQ(ChartCsvBytes(chart), QByteArray(",A,,B,\r\n#,X,Y,X,Y\r\n"
                                               "0, 1.50000000000000E+0000,-2.00000000000000E+0000,"
                                               " 0.00000000000000E+0000, 9.99999974737875E-0006\r\n"));
}

TEST_F(ChartEditor, ShorterSeriesLeavesEmptyCellsAndDoubleCommas) {
    AddSeries(chart, QStringLiteral("A"), {{0, 1}, {1, 2}, {2, 3}});
    AddSeries(chart, QStringLiteral("B"), {{0, 5}});
    const QList<QByteArray> lines = ChartCsvBytes(chart).split('\n');
    // Two heading lines, three data lines and the empty piece after the last line break make six.
    ASSERT_EQ(lines.size(), 6);
    // Piece 3 is the data line for index 1, where B has already ended; its two empty fields leave
    // the commas at the end of the line.
    EXPECT_TRUE(lines[3].startsWith("1,")) << lines[3].constData();
    EXPECT_TRUE(lines[3].endsWith(",,\r")) << lines[3].constData();
    RunOpen(editor, chart, [&] {
        EXPECT_EQ(editor.Grid->rowCount(), 4);
        EXPECT_EQ(Cell(*editor.Grid, 3, 1), "0");
        EXPECT_EQ(Cell(*editor.Grid, 3, 2), "");
        EXPECT_EQ(Cell(*editor.Grid, 4, 3), "");
        EXPECT_EQ(Cell(*editor.Grid, 0, 3), "2");
    }, false);
}

TEST_F(ChartEditor, DigitsRoundTheGridToPowersOfTen) {
    AddSeries(chart, QStringLiteral("A"), {{1234, 0.12345f}});
    RunOpen(editor, chart, [&] {
        EXPECT_EQ(Cell(*editor.Grid, 2, 1), "0.123");
        // The number is a power of ten, not a count of significant digits: 1 rounds 1234 to tens
        // and gives 1230. Changing it refills the open grid.
        editor.Digits->setValue(1);
        EXPECT_EQ(Cell(*editor.Grid, 1, 1), "1230");
    }, false);
}

TEST_F(ChartEditor, TrackBarSetsGammaAndPreviewRunsFromMinToMaxColour) {
    editor.resize(400, 600);
    RunOpen(editor, chart, [&] {
        editor.MinColor->SetSelected(0xFF0000);  // blue
        editor.MaxColor->SetSelected(0x00FF00);  // lime
        editor.TrackBar1->setValue(50);
        // 3.162 is the square root of ten, the gamma expected with the slider at 50.
        EXPECT_NEAR(chart.ColorTable->Gamma(), 3.162, 0.001);
        const QImage preview = editor.PaintBox1->grab().toImage();
        // The outermost pixels are probed because a gamma curve moves the colours between the ends
        // but not the ends themselves.
        EXPECT_EQ(QColor(preview.pixel(0, preview.height() / 2)), QColor(Qt::blue));
        EXPECT_EQ(QColor(preview.pixel(preview.width() - 1, preview.height() / 2)), QColor(Qt::green));
        editor.ResetBtn->click();
        EXPECT_FLOAT_EQ(chart.ColorTable->Gamma(), 1.0f);
        // This form has alpha on top and red next, so the value is opaque red.
        EXPECT_EQ(chart.ColorTable->MaxColor(), 0xFFFF0000u);
    }, false);
}

TEST_F(ChartEditor, CancelKeepsChangesButDropsTheLegendSwitch) {
    chart.SetShowLegend(false);
    EXPECT_EQ(RunOpen(editor, chart, [&] {
        editor.DotSize->setValue(7);
        editor.ShowLegend->setChecked(true);
    }, false), int(QDialog::Rejected));
    // The dot size went to the chart as soon as it was changed, so Cancel does not take it back.
    // The legend switch is applied only on Ok, as the second run shows.
    EXPECT_EQ(chart.DotSize(), 7);
    EXPECT_FALSE(chart.ShowLegend());
    // Closing clears the editor's chart pointer; the same editor can then be opened again.
    EXPECT_EQ(editor.Chart, nullptr);
    RunOpen(editor, chart, [&] { editor.ShowLegend->setChecked(true); }, true);
    EXPECT_TRUE(chart.ShowLegend());
}

TEST_F(ChartEditor, SettingTheBoxesOnOpeningChangesNothing) {
    chart.SetXSuperMax(true);
    chart.SetShowGrid(false);
    RunOpen(editor, chart, [&] {
        EXPECT_TRUE(editor.XSuperMaxBox->isChecked());
        EXPECT_FALSE(editor.ShowGrid->isChecked());
        // The click flips the unchecked state loaded from the chart, so it turns the grid on, and
        // the chart has the change before the dialog closes.
        editor.ShowGrid->click();
        EXPECT_TRUE(chart.ShowGrid());
    }, false);
}

TEST_F(ChartEditor, AxisWithoutScaleHasItsComboDisabledWithoutSelection) {
    TScale scale;
    scale.Init(1.0f, 1000.0f, TScaleType::stLog);
    // Only Y gets a scale, so the two combos can be compared in one run.
    chart.SetYScale(scale);
    RunOpen(editor, chart, [&] {
        EXPECT_FALSE(editor.XScaleCombo->isEnabled());
        EXPECT_EQ(editor.XScaleCombo->currentIndex(), -1);
        EXPECT_EQ(editor.XScaleCombo->count(), 8);
        EXPECT_TRUE(editor.YScaleCombo->isEnabled());
        // The combo's index is the numeric value of TScaleType, so the entries have to stay in the
        // order of that enumeration.
        EXPECT_EQ(editor.YScaleCombo->currentIndex(), int(TScaleType::stLog));
        editor.YScaleCombo->setCurrentIndex(int(TScaleType::stLin));
        EXPECT_EQ(chart.YScale().scaletype, TScaleType::stLin);
    }, false);
}

TEST_F(ChartEditor, SeriesColourFollowsTheSeriesBoxAndDefaultIsSilver) {
    TLumoSeries* s = AddSeries(chart, QStringLiteral("A"), {{0, 1}});
    s->SetColor(0x00FF00);
    RunOpen(editor, chart, [&] {
        editor.SeriesBox->setCurrentIndex(0);
        EXPECT_EQ(editor.SeriesColorBox->Selected(), 0x00FF00u);
        // Acts on the series picked in the box, at once and without Ok.
        editor.DefautColorBtn->click();
        EXPECT_EQ(s->Color(), 0xC0C0C0u);
    }, false);
}

TEST(ChartEditorColours, ConversionsSwapRedAndBlue) {
    EXPECT_EQ(ColorToAlphaColor(0x0000FF), 0xFFFF0000u);
    // The low byte 56 moves up to the red place and 12 moves down to blue, under a full alpha
    // byte. The way back drops alpha, whatever its value.
    EXPECT_EQ(ColorToAlphaColor(0x123456), 0xFF563412u);
    EXPECT_EQ(AlphaColorToColor(0x80563412u), 0x123456u);
    EXPECT_EQ(ColorToAlphaColor(0xFF00000F) >> 24, 0xFFu);
}

// p0 and p1 are the chart's upper left and upper right corners, and expected is the dialog's upper
// left corner.
struct Placement {
    QPoint p0, p1, expected;
};

TEST(ChartEditorPlacement, BesideTheChartInsideTheWorkArea) {
    const QRect W(0, 0, 1000, 800);
    const QSize dialog(300, 400);
    // The dialog is 300 by 400 in an area of 1000 by 800. Right of the chart, 400 + 300 fits. From
    // 900 it does not, so it goes left to 600 - 300 = 300. With room on neither side it ends at
    // 1000 - 300 = 700. In the last case 600 + 400 passes the bottom, so the top moves up to 800 -
    // 400 = 400.
    const Placement cases[] = {
        {{100, 50}, {400, 50}, {400, 50}},    // right of the chart
        {{600, 50}, {900, 50}, {300, 50}},    // chart at the right edge: left of it
        {{100, 50}, {800, 50}, {700, 50}},    // no room either side: at the right edge
        {{-50, 600}, {900, 600}, {700, 400}}, // bottom kept inside
    };
    for (const Placement& c : cases) EXPECT_EQ(PlaceBeside(dialog, c.p0, c.p1, W), c.expected) << c.p0.x();
}

TEST(ChartEditorPlacement, OnTheScreenBesideAChartInAWindow) {
    QWidget window;
    window.setGeometry(0, 0, 200, 150);
    auto* chart = new TLumoChart(&window);
    chart->setGeometry(0, 0, 200, 150);
    window.show();
    TLumoChartEdit editor;
    // The chart is set directly so that placement can be tested without entering the modal loop.
    editor.Chart = chart;
    editor.PlaceBesideChart();
    // Expects the dialog to start at the chart's right edge, which needs a screen with enough room
    // on that side.
    EXPECT_EQ(editor.frameGeometry().left(), chart->mapToGlobal(QPoint(200, 0)).x());
}

TEST(ChartCsvText, RealsInTheRuntimeForm) {
    const std::pair<double, const char*> cases[] = {
        {1.5, " 1.50000000000000E+0000"},   {-1.5, "-1.50000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},   {1234.0, " 1.23400000000000E+0003"},
        {-2.5e-12, "-2.50000000000000E-0012"}, {1e300, " 1.00000000000000E+0300"},
    };
    for (auto [v, text] : cases) {
        EXPECT_EQ(RealText(v), QByteArray(text));
        // Sign or space, one digit, the point, 14 decimals, E, the exponent's sign and four digits
        // make 23 characters, whatever the size of the number.
        EXPECT_EQ(RealText(v).size(), 23);
    }
    EXPECT_EQ(RealText(std::nan("")).trimmed(), "Nan");
}

TEST_F(ChartEditor, FailingExportReportsAndLeavesNoFile) {
    AddSeries(chart, QStringLiteral("A"), {{0, 1}});
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString target = dir.filePath("missing/out.csv");
    RunOpen(editor, chart, [&] {
        ExportDialogs dialogs(target);
        editor.Exportascsv->click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains("out.csv"));
    }, false);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ChartEditor, ExportReplacesAnOldFileWhole) {
    const QString target = dir.filePath("old.csv");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is much longer than the new CSV, so any part left behind would show up in
    // the comparison.
    old.write(QByteArray(1000, 'x'));
    old.close();
    AddSeries(chart, QStringLiteral("A"), {{0, 1}});
    // An empty string means success; otherwise the result is the error text.
    EXPECT_EQ(WriteChartCsv(chart, target), QString());
    EXPECT_EQ(test::ReadFile(target), ChartCsvBytes(chart));
}

TEST(ChartEditorRunner, DoubleClickOpensTheEditorOnceStarted) {
    QWidget window;
    auto* chart = new TLumoChart(&window);
    chart->resize(200, 150);
    window.show();
    StartChartEditor();
    bool opened = false;
    // Queued before the double click is sent, because sendEvent does not return while the editor
    // it opens is modal.
    QTimer::singleShot(0, [&] {
        auto* editor = dynamic_cast<TLumoChartEdit*>(QApplication::activeModalWidget());
        opened = editor && editor->Chart == chart && editor->windowTitle() == "Chart Editor";
        // Closing the dialog ends its modal loop and lets sendEvent return.
        if (editor) editor->reject();
    });
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(100, 75), chart->mapToGlobal(QPointF(100, 75)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &e);
    // The editor is switched on for the whole program, so it is switched off again before other
    // tests run.
    StopChartEditor();
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace zentrel
