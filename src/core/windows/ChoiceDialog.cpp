/*
 * Arranges widgets made by the caller and connects the two buttons to the dialog's result.
 */
#include "core/windows/ChoiceDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrel {

void LayOutChoiceDialog(QDialog& dialog, QLabel* label, QComboBox* list, QPushButton* ok, QPushButton* cancel) {
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Installed on the dialog, the layout makes it the parent of the label, list and buttons.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addSpacing(8);
    // Takes up spare height, so the buttons stay at the bottom when the dialog grows.
    layout->addStretch();
    layout->addLayout(buttons);
}

}  // namespace zentrel
