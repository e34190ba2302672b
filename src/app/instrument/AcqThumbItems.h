#pragma once
// The thumbnail list's items: each carries its sample; the list is the
// window's own, or the front panel's while that drives the window.

class QListWidget;
class QListWidgetItem;

namespace zentrel {

class TAcqForm;
class TSample;

QListWidget* ThumbList(const TAcqForm& Form);
// The item's sample; null for no item.
TSample* SampleOf(const QListWidgetItem* Item);

}  // namespace zentrel
