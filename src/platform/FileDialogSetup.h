#pragma once
// How the default hook sets up a Qt file dialog for a request: the folder it
// starts in and the file name offered, the filter, and for a save dialog the
// default suffix and the overwrite question. The chosen folder is kept for
// the next dialog whose request names none.

#include "platform/Dialogs.h"

class QFileDialog;

namespace zentrel {

// The request's folder; else the folder of the last file chosen through a
// dialog of this process; else the user's documents folder. Never the root
// of the file system for want of a folder.
QString FileDialogFolder(const TFileDialogRequest& request);
void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request);
// Keeps the folder of a chosen path for FileDialogFolder.
void RememberDialogFolder(const QString& chosenPath);

}  // namespace zentrel
