// The cluster dialog and the external clustering dialog, offscreen: the
// project asks them through its hooks, timers answer them.
#include "analysis/windows/ClusterDialogs.h"

#include "../project/ProjectTestSupport.h"
#include "analysis/windows/ClusterForm.h"
#include "analysis/windows/ExternalClustering.h"
#include "analysis/windows/qview.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Runs answer on the next modal dialog once it is shown.
template <typename Form>
void WhenShown(std::function<void(Form*)> answer) {
    // The zero timer fires once an event loop runs, here the one of the modal dialog, so WhenShown
    // must be called before the call that opens the dialog and blocks.
    QTimer::singleShot(0, [answer] {
        auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        answer(form);
    });
}

// Replaces the file and message dialogs by hooks that work on the fixture's own lists: a test
// fills files before it opens a dialog and reads messages afterwards.
class ClusterDialogs : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList files;  // answers of the file dialogs, in order
    QStringList messages;
    TDialogHook previous;

    void SetUp() override {
        StartQuickview();
        StartClusterDialogs();
        // Starting from the default hook keeps its other members, since just the two below are
        // replaced.
        TDialogHook hook = DefaultDialogHook();
        // An empty list gives a null string, which stands for a cancelled file dialog.
        hook.FileDialog = [this](const TFileDialogRequest&) { return files.isEmpty() ? QString() : files.takeFirst(); };
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            messages << r.Text;
            return mrOk;
        };
        previous = SetDialogHook(hook);
    }
    void TearDown() override {
        // The hooks capture this, so the earlier ones go back before the fixture and its lists are
        // destroyed.
        SetDialogHook(previous);
        StopClusterDialogs();
        StopQuickview();
    }

    // Six points in three pairs along a line.
    static TDoubleMatrix Pairs() { return {{0, 0}, {0.1, 0}, {5, 0}, {5.1, 0}, {20, 0}, {20.2, 0}}; }

    void WriteFile(const QString& name, const QByteArray& text) {
        // The file is closed, and its text flushed, when f goes out of scope, so a dialog can read
        // it right after the call.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(ClusterDialogs, ChosenCutReachesCutAtStepAndCancelKeepsTheDefault) {
    THgCluster hg;
    hg.Mean_Distance = true;
    // HGCluster returns the step of its default cut. CutAtStep turns such a step into a cluster
    // count in kn, here one cluster for each of the three pairs.
    const int32_t def = hg.HGCluster(Pairs());
    int32_t kn = 0;
    hg.CutAtStep(def, kn);
    ASSERT_EQ(kn, 3);

    // The form gets raw pointers, one sample for each of the six points; owned keeps them alive
    // through both dialogs.
    std::vector<std::unique_ptr<TSample>> owned;
    std::vector<TSample*> samples;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(test::ImageSample(uint8_t(60 + 30 * i), 0, float(i)));
        samples.push_back(owned.back().get());
    }
    TPlateList list;

    WhenShown<TClusterForm>([](TClusterForm* form) {
        EXPECT_EQ(form->windowTitle(), "ClusterForm");
        // Six points take five merges, so steps run up to 4 and step s leaves 5 - s clusters: step
        // 4 gives one row, step 3 gives two.
        EXPECT_EQ(form->SpinEdit->maximum(), 4);
        EXPECT_EQ(form->grid->rowCount(), 3) << "a row per cluster of the default cut";
        form->SpinEdit->setValue(4);
        EXPECT_EQ(form->grid->rowCount(), 1);
        form->SpinEdit->setValue(3);
        form->ShowD->setChecked(true);
        // Checked after ShowD is switched on, so the two rows come from step 3 and the distance
        // changes only the row headers.
        EXPECT_EQ(form->grid->rowCount(), 2);
        EXPECT_TRUE(form->grid->verticalHeaderItem(0)->text().contains("d=")) << "ShowD adds the distance";
        EXPECT_FALSE(form->grab().isNull());
        form->Okbtn->click();
    });
    // Blocks until the timer above has clicked Okbtn; the result tells OK from Cancel.
    ASSERT_TRUE(ClusterFormExecute(ClusterForm(), hg, &list, samples));
    // The form outlives its dialog run, so the chosen step can still be read from it.
    EXPECT_EQ(ClusterForm()->SpinEdit->value(), 3);

    WhenShown<TClusterForm>([](TClusterForm* form) {
        // A step is changed before the cancel, so the false result below shows that the change
        // does not count as a choice.
        form->SpinEdit->setValue(1);
        form->CancelBtn->click();
    });
    EXPECT_FALSE(ClusterFormExecute(ClusterForm(), hg, &list, samples));
}

TEST_F(ClusterDialogs, ProjectHookGivesTheChosenCutOrNone) {
    THgCluster hg;
    hg.Mean_Distance = true;
    hg.HGCluster(Pairs());
    // Setting hooks returns the ones in force, so an empty set is swapped in to get hold of them,
    // and the next line puts them back.
    TClusterDialogs dialogs = SetClusterDialogs({});
    SetClusterDialogs(dialogs);
    // No cut has the step -1, so any write by the hook shows.
    int32_t step = -1;
    TPlateList list;
    WhenShown<TClusterForm>([](TClusterForm* form) {
        form->SpinEdit->setValue(3);
        form->Okbtn->click();
    });
    ASSERT_TRUE(dialogs.ClusterForm(hg, list, {}, step));
    EXPECT_EQ(step, 3);
    WhenShown<TClusterForm>([](TClusterForm* form) { form->CancelBtn->click(); });
    // Back to the marker, or the 3 of the accepted run would hide whether Cancel writes a step.
    step = -1;
    EXPECT_FALSE(dialogs.ClusterForm(hg, list, {}, step));
    EXPECT_EQ(step, -1) << "Cancel: the caller keeps its default";
}

TEST_F(ClusterDialogs, ExternalClusteringShortAndLongLabelFiles) {
    const TDoubleMatrix X{{1, 2}, {3, 4}, {5, 6}};
    // Two labels for three rows, then five labels for the same three rows.
    WriteFile("short.txt", "2\n1\n");
    WriteFile("long.txt", "0\n1\n1\n3\n4\n");
    TIntVector labels;
    int32_t kn = 0;

    // The order matters: the first answer is where the rows are saved, the second, asked for after
    // Button1, is the label file.
    files = {dir.filePath("rows.csv"), dir.filePath("short.txt")};
    WhenShown<TExternalCluster>([](TExternalCluster* form) {
        EXPECT_EQ(form->windowTitle(), "External Cluster");
        EXPECT_FALSE(form->grab().isNull());
        form->Button1->click();
    });
    ASSERT_TRUE(ExternalClusterExecute(ExternalCluster(), X, labels, kn));
    // The row without a label gets 0, which makes 2, 1, 0 and so three clusters.
    EXPECT_EQ(labels, (TIntVector{2, 1, 0}));
    EXPECT_EQ(kn, 3);
    QFile csv(dir.filePath("rows.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Read without text mode, so the CRLF line ends are compared as they stand in the file.
    EXPECT_EQ(csv.readAll(), QByteArray("1,2\r\n3,4\r\n5,6\r\n"));

    files = {dir.filePath("rows.csv"), dir.filePath("long.txt")};
    WhenShown<TExternalCluster>([](TExternalCluster* form) { form->Button1->click(); });
    ASSERT_TRUE(ExternalClusterExecute(ExternalCluster(), X, labels, kn));
    // Labels past the third row are dropped before clusters are counted: 3 and 4 do not raise kn
    // above 2.
    EXPECT_EQ(labels, (TIntVector{0, 1, 1}));
    EXPECT_EQ(kn, 2);
}

// A label line that is not an integer used to raise out of the dialog.
TEST_F(ClusterDialogs, BadLabelLineIsShownWithItsNumber) {
    WriteFile("bad.txt", "0\nzwei\n");
    TIntVector labels;
    // A count other than 0 shows that the failed run resets it.
    int32_t kn = 5;
    files = {dir.filePath("rows.csv"), dir.filePath("bad.txt")};
    WhenShown<TExternalCluster>([](TExternalCluster* form) { form->Button1->click(); });
    EXPECT_FALSE(ExternalClusterExecute(ExternalCluster(), {{1}, {2}}, labels, kn));
    EXPECT_EQ(labels, (TIntVector{0, 0}));
    EXPECT_EQ(kn, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Line 2 of ")) << messages[0].toStdString();
}

TEST_F(ClusterDialogs, CancelledDialogsGiveNoLabels) {
    // Wrong in both size and value, so the two zeros expected below can only come from the call.
    TIntVector labels{7};
    int32_t kn = 5;
    files = {};  // the save dialog is cancelled
    // No answer is queued with WhenShown, because the call returns before its form opens.
    EXPECT_FALSE(ExternalClusterExecute(ExternalCluster(), {{1}, {2}}, labels, kn));
    EXPECT_EQ(labels, (TIntVector{0, 0}));
    EXPECT_EQ(kn, 0);
    // One answer is enough: Button2 closes the form without asking for a label file.
    files = {dir.filePath("rows.csv")};
    WhenShown<TExternalCluster>([](TExternalCluster* form) { form->Button2->click(); });
    EXPECT_FALSE(ExternalClusterExecute(ExternalCluster(), {{1}, {2}}, labels, kn));
}

}  // namespace
}  // namespace zentrel
