#pragma once
// This program's manual: its name, title and site folder, the topics of its
// forms and controls, and the F1 hook. Run at the start of the first
// instrument window's set-up; later calls return at once. Main thread only.

namespace zentrel {

void RegisterZentrelHelp();

}  // namespace zentrel
