#ifndef TUVOTOUCHAREA_H
#define TUVOTOUCHAREA_H

#include <QScrollArea>

/**
 * The frameless scroll area that carries the content of a window: it fills
 * its parent, accepts touch input and makes the parent as large as the
 * content needs, but never larger than the screen's available area.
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
};

#endif
