#pragma once

class QWidget;

// Locks of a control to the edges of its parent, as window designs give them:
// when the parent is resized, a control locked left and right stretches, one
// locked only right keeps its distance to the right edge, and likewise for
// top and bottom. Application's thread.
namespace ControlAnchors {

enum Edge : int { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// Sets the locks (a combination of Edge) and takes the control's present
// distances to the parent's edges as the ones to keep.
void Lock(QWidget* control, int edges);
// The locks of a control (Left | Top when none were set, the design default).
int Locks(const QWidget* control);
// Takes the control's present distances again (after code moved it).
void Refresh(QWidget* control);

}  // namespace ControlAnchors
