// Odds and ends of the instrument window: the plate view redrawn on resize,
// the thumbnail panel folded away, plate drops, the switch indicators and
// the program log's lines and progress.

#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "app/instrument/PlateDrag.h"

namespace zentrel {

namespace {

constexpr int FoldedWidth = 20;
constexpr int MaxLogLines = 1000;
constexpr int DroppedLogLines = 501;

// Shows a switch's state without emitting the button's signals, so a report from the instrument is
// not taken for a new user command. A null button is skipped.
void ShowState(QToolButton* button, bool on) {
    if (!button) return;
    const QSignalBlocker quiet(button);
    button->setChecked(on);
}

}  // namespace

void TAcqForm::PlateImagePanelResize() { DrawPlate(); }

void TAcqForm::HideThumbViewClick() {
    // The current width is the only record of the fold state. Any width other than LeftPanelWidth
    // counts as folded, and the click restores the full width.
    const bool normal = LeftPanel->width() == LeftPanelWidth;
    LeftPanel->setFixedWidth(normal ? FoldedWidth : LeftPanelWidth);
    HideThumbView->setText(normal ? QStringLiteral(">>") : QStringLiteral("<<<"));
}

bool TAcqForm::CentralPanelDragOver(const QMimeData* Data) const {
    return Data && Data->hasFormat(QLatin1String(PlateDragMimeType));
}

void TAcqForm::CentralPanelDragDrop(const QMimeData* Source) {
    // OnDrop is optional, and without it an accepted drop has no effect.
    if (OnDrop) OnDrop(this, Source);
}

void TAcqForm::LaserSwitched(bool State) {
    ShowState(LaserBtn, State);
    // The second laser button is touched only while RemoteControls.Exists is set.
    if (RemoteControls.Exists) ShowState(RemoteControls.LaserBtn, State);
}

void TAcqForm::PlateLightSwitched(bool State) { ShowState(PlateLightBtn, State); }

void TAcqForm::HeaterFanSwitched(bool State) { ShowState(HeaterFanBtn, State); }

void TAcqForm::HeaterCoilSwitched(bool State) { ShowState(HeaterCoilBtn, State); }

void TAcqForm::LogMessage(const QString& Line) {
    QTextDocument* log = LogMemo->document();
    // Trimming in one large step avoids cutting a line at each message. With 1001 blocks the first
    // 501 are removed, 500 remain, and the append below makes 501.
    if (log->blockCount() > MaxLogLines) {
        QTextCursor cut(log);
        cut.movePosition(QTextCursor::Start);
        // Moving 501 blocks on with the anchor kept at the start selects whole lines including
        // their breaks, so no empty line is left at the top.
        cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, DroppedLogLines);
        cut.removeSelectedText();
    }
    LogMemo->appendPlainText(Line);
}

void TAcqForm::LogProgress(int Percent) { Progress->setValue(Percent); }

}  // namespace zentrel
