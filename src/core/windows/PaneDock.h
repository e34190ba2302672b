#pragma once
// Docking of a pane (the protocol pane) on Qt widgets. A pane is one widget
// that lies either in one dock site or floats as a top-level window of its
// own. A dock site is a widget whose box layout holds the docked pane as
// its only client, filling it (the ProjectPanel of the instrument window and
// of the front panel). Docking moves the pane into the site, out of wherever
// it lay before; floating makes it a window with its own task-bar entry.
//
// A site learns of a pane's arrival and departure through the child events
// of Qt (QEvent::ChildAdded and QEvent::ChildRemoved with a widget child),
// which DockPane and FloatPane cause at once: the site's owner watches them
// with an event filter when it has to lay itself out. docs/front-panel.md
// gives the whole rule. Main thread only.

class QWidget;

namespace zentrel {

// Moves Pane into Site (a box layout is made for a site without a layout)
// and shows it; nothing when either is null or the pane is already there.
void DockPane(QWidget* Pane, QWidget* Site);
// Makes Pane a top-level window of its own at its present size and shows it.
void FloatPane(QWidget* Pane);
// Pane lies in a dock site (it is not floating).
bool PaneDocked(const QWidget* Pane);
// The pane docked in Site, or null.
QWidget* DockClient(const QWidget* Site);

}  // namespace zentrel
