#pragma once
// The model catalogue: the trained models lying in five fixed folders below
// the user's application-data folder (UserHomePath), taken stock of once at
// start-up and only read afterwards.
//
// ReadModelCatalogue runs on the main thread during module start-up, after
// the settings module (for UserHomePath) and the inference binding and before
// the feature registries are filled, whose learned extractors offer the
// names as parameter values. FreeModelCatalogue frees it at the end. Before
// the catalogue is read and after it is freed every list is empty and
// ModelInfos is null.
//
// Names are listed sorted (by their UTF-16 code units), not in the order of
// the directory: the learned extractors fall back to the middle name of a
// list, which must be the same model on every machine.

#include "analysis/models/ModelInfo.h"

#include <QString>
#include <QStringList>

namespace zentrel {

// The model folders, each ending with "/".
QString TensorFlowFolder();     // UserHomePath/Ferrux/tensorflow/: one model per sub-folder
QString TFVAEFolder();          // UserHomePath/Ferrux/TFVAE/: one model per sub-folder
QString KerasFolder();          // UserHomePath/Ferrux/Keras/: one "*.json" file per model
QString KerasDecodersFolder();  // UserHomePath/Ferrux/Keras/Decoders/: one "*.json" file per model
QString ClassifiersFolder();    // UserHomePath/Deep/Classifiers/: one sub-folder per classifier

// The bare names found in each folder.
QStringList TensorFlowModelNames();
QStringList TFVAEModelNames();
QStringList KerasModelNames();
QStringList KerasDecoderNames();
QStringList ClassifierFolderNames();
// One item per entry of ClassifierFolderNames, in the same order.
TModelInfoList* ModelInfos();

// Replaces list by the names of the folder's direct entries: its
// sub-folders when pattern is empty, else its other entries whose name
// matches the wildcard pattern without regard to letter case. A missing
// folder gives an empty list; a folder that cannot be listed is reported
// through ShowError and gives the names listed before the failure.
void ListFolderNames(const QString& folder, const QString& pattern, QStringList& list);

// Fills the five name lists and ModelInfos; a second call reads them anew.
void ReadModelCatalogue();
void FreeModelCatalogue();

}  // namespace zentrel
