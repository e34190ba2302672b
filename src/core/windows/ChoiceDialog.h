#pragma once
// The layout of a dialog that offers one choice from a list: the label above
// the list, the OK and Cancel buttons right-aligned below them. OK is the
// default button and accepts the dialog, Cancel rejects it. Main thread only.

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;

namespace zentrel {

void LayOutChoiceDialog(QDialog& dialog, QLabel* label, QComboBox* list, QPushButton* ok, QPushButton* cancel);

}  // namespace zentrel
