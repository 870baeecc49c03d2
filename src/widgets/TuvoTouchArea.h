#ifndef TUVOTOUCHAREA_H
#define TUVOTOUCHAREA_H

#include <QScrollArea>

/**
 * The frameless scroll area that carries the content of a window: it fills
 * its parent, accepts touch input and makes the parent as large as the
 * content needs, but never larger than the screen's available area. Control
 * and the mouse wheel zoom the content's font; arrow keys in a direction
 * without a scroll bar go on to the window (a judging key map gets them).
 */
class TuvoTouchArea : public QScrollArea
{
public:
    /** With a parent, the area is put into a margin-less vertical layout on it and fills it. */
    explicit TuvoTouchArea(QWidget *parent = nullptr);

    /** Shows the content widget in the area, enables gestures on the viewport and fits the parent. */
    void setTouchWidget(QWidget *content);
    /** Recomputes the area's size and resizes the parent to it, clipped to the available screen area. */
    void fitToContent();

    /** The content's size hint plus room for frame and scroll bars; the scroll area's own without content. */
    QSize sizeHint() const override;

    /**
     * Control and the wheel change the font by one point per notch (120
     * eighths of a degree), at most to twice the application's font size;
     * gestures are consumed. True when the event was handled here.
     */
    bool zoomAndGestures(QEvent *event);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
