#pragma once
// Lets the classification project ask the cluster dialog and the external
// clustering dialog (both made on first use). StopClusterDialogs takes the
// hooks back; the dialogs go with the Quick View owner.

namespace zentrel {

void StartClusterDialogs();
void StopClusterDialogs();

}  // namespace zentrel
