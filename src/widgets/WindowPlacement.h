#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <functional>

class QObject;
class QWidget;

/**
 * How long a shown window may stay unexposed before it counts as placed all
 * the same, in milliseconds of the program's clock (TimeSource): one shown on
 * another desktop, or hidden under another window by a manager that tells no
 * exposure, is never exposed until the user goes there.
 */
constexpr int placementBoundMs = 2000;

/**
 * Calls call once the window has first been exposed on the screen: under a
 * window manager only then does it stand where the manager placed it, and a
 * box or dialog centred over it stands over it instead of over the place the
 * window had asked for. A window shown minimised counts as placed once shown
 * (it is not exposed before the user brings it back, and the box then comes
 * up with it), and one shown but not exposed within placementBoundMs counts
 * as placed then. A window exposed already calls back at the next turn of
 * the event loop. Always from the event loop, never inside the exposure or
 * the show, at most once, and not at all once context or the window is gone.
 */
void whenWindowPlaced(QWidget *window, QObject *context, std::function<void()> call);

#endif
