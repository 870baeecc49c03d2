#ifndef LABELBUTTON_H
#define LABELBUTTON_H

#include <QPushButton>

/**
 * The push button that shows the routine clock's time in large bold digits.
 * A right click counts as a double click, so a touch screen's long press opens
 * what a mouse's double click does.
 */
class LabelButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LabelButton(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};

#endif
