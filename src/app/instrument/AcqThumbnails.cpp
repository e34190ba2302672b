// The thumbnail list of the scanned samples: one item per sample (and one
// more, captioned " HDR", for a sample with a high-dynamic-range image),
// each with its check mark; a click selects the sample's spot and shows the
// sample, the check box selects the sample for keeping.

#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqThumbItems.h"
#include "cameras/application/LaserCamera.h"
#include "devices/instrument/Device.h"
#include "imaging/images/ULumoBitmap.h"

namespace zentrel {

namespace {

// Fills the thumbnail list and turns clicks and check marks in it into changes of the plate. An
// item holds a bare pointer to its sample under SampleRole, and SampleOf reads it back, so
// handlers get from an item to its sample without counting rows. FillThumbView rebuilds the list
// in sample-number order, while ScrollInThumbnail appends one sample at the end. Changes made by
// code run with the list's signals blocked, so they don't look like the user's.
constexpr int SampleRole = Qt::UserRole;

QString Caption(const TSample& sample) { return QFileInfo(sample.sName).completeBaseName(); }

// The list passed as parent appends the item and owns it. The item is already in the list when its
// data, flags and check state are set, so each setter can emit itemChanged; the caller must block
// the list's signals first.
QListWidgetItem* NewItem(QListWidget* list, TSample* sample, const QImage& thumb, const QString& caption,
                         bool checked) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), caption, list);
    item->setData(SampleRole, QVariant::fromValue(static_cast<void*>(sample)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// The sample's item, and its HDR item when it has a high-dynamic-range image.
void AddItems(QListWidget* list, TSample* sample) {
    const QSignalBlocker quiet(list);
    NewItem(list, sample, sample->Thumb().Bitmap(), Caption(*sample), sample->Checked);
    if (!sample->HDRLog) return;
    const std::unique_ptr<TThumbBitmap> thumb = CreateThumbBitmap(sample->HDRLog->Bitmap(), TSample::ThumbSide);
    // Without a thumbnail the item is still added, with an empty icon.
    NewItem(list, sample, thumb ? thumb->Bitmap() : QImage(), Caption(*sample) + " HDR", sample->CheckedHDR);
}

void CheckAll(QListWidget* list, bool checked) {
    const QSignalBlocker quiet(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // Written here directly, since the blocked signals start no handler that would do it.
        if (TSample* sample = SampleOf(item)) sample->Checked = checked;
    }
}

}  // namespace

QListWidget* ThumbList(const TAcqForm& Form) {
    return Form.RemoteControls.IsOn && Form.RemoteControls.ThumbView ? Form.RemoteControls.ThumbView
                                                                      : Form.ThumbView;
}

TSample* SampleOf(const QListWidgetItem* Item) {
    return Item ? static_cast<TSample*>(Item->data(SampleRole).value<void*>()) : nullptr;
}

void TAcqForm::FillThumbView() {
    QListWidget* list = ThumbList(*this);
    // Taken before clear() deletes the items. Afterwards the pointer is only compared, never
    // followed, so a sample that has left the plate simply matches nothing.
    TSample* selected = SampleOf(list->currentItem());
    {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    list->setIconSize(QSize(TSample::ThumbSide, TSample::ThumbSide));
    const std::unique_ptr<TSortSampleList> sorted = Plate().CreateSortedList(TSortOrder::soNumber, false);
    for (int i = 0; i < sorted->Count(); ++i) AddItems(list, (*sorted)[i]);
    SelectThumbnail(selected);
}

void TAcqForm::ScrollInThumbnail(TSample* Sample) {
    if (!Sample) return;
    QListWidget* list = ThumbList(*this);
    AddItems(list, Sample);
    list->scrollToBottom();
}

// Stops at the first match. With a sample's plain item in row 3 and its HDR item in row 4, row 3
// becomes current, even if the HDR item was current before a refill.
void TAcqForm::SelectThumbnail(TSample* Sample) {
    if (!Sample) return;
    QListWidget* list = ThumbList(*this);
    for (int i = 0; i < list->count(); ++i) {
        if (SampleOf(list->item(i)) != Sample) continue;
        const QSignalBlocker quiet(list);
        list->setCurrentRow(i);
        list->scrollToItem(list->item(i));
        return;
    }
}

void TAcqForm::ThumbViewMouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    QListWidget* list = ThumbList(*this);
    if (Button == Qt::RightButton) {
        ThumbViewPopupMenu->popup(list->viewport()->mapToGlobal(Pos));
        return;
    }
    // A click beside the items gives null, which SampleOf passes on, so the selection stays as it
    // is.
    QListWidgetItem* item = list->count() > 0 ? list->itemAt(Pos) : nullptr;
    TSample* sample = SampleOf(item);
    if (!sample) return;
    {
        const QSignalBlocker quiet(list);
        list->setCurrentItem(item);
    }
    TPlate& plate = Plate();
    // The index counts in the plate's own order, not in list rows: with an HDR item for the first
    // sample, the second sample sits in row 2 but may have index 1.
    int index = -1;
    for (int i = 0; i < plate.Count() && index < 0; ++i)
        if (plate.GetSample(i) == sample) index = i;
    plate.SpotList->ItemIndex = plate.SpotList->FindSpotBySampleIndex(index);
    ShowSelectedSample();
    // The hardware follows the click only while no scan runs and CrossBtn is down. The stage moves
    // only for a sample marked Staged, and MoveWait returns before the plate is redrawn.
    if (!ScanRunning() && CrossBtn->isChecked()) {
        if (TLaserCamera* laser = Instrument->LaserCamera()) laser->SetExposure(float(sample->Exposure));
        if (TGizmo* stage = Instrument->Gear(); stage && sample->Staged)
            stage->MoveWait(float(sample->StageX), float(sample->StageY));
    }
    DrawPlate();
}

void TAcqForm::ThumbViewItemChecked(QListWidgetItem* Item) {
    TSample* sample = SampleOf(Item);
    if (!sample) return;
    const bool checked = Item->checkState() == Qt::Checked;
    sample->Checked = checked;
    TPlate& plate = Plate();
    for (int i = 0; i < plate.Count(); ++i) {
        if (plate.GetSample(i) != sample) continue;
        const int spot = plate.SpotList->FindSpotBySampleIndex(i);
        // A sample without a spot changes only its own flag.
        if (spot >= 0) (*plate.SpotList)[spot].Ok = checked;
    }
    DrawPlate();
}

void TAcqForm::SelectAllClick() { CheckAll(ThumbList(*this), true); }

void TAcqForm::DeselectAllClick() { CheckAll(ThumbList(*this), false); }

}  // namespace zentrel
