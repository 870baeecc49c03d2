#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <functional>

class QObject;
class QWidget;

/**
 * Calls call once the window has first been exposed on the screen: under a
 * window manager only then does it stand where the manager placed it, and a
 * box or dialog centred over it stands over it instead of over the place the
 * window had asked for. A window exposed already calls back at the next turn
 * of the event loop. Always from the event loop, never inside the exposure,
 * at most once, and not at all once context or the window is gone.
 */
void whenWindowPlaced(QWidget *window, QObject *context, std::function<void()> call);

#endif
