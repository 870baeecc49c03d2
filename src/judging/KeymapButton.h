#ifndef KEYMAPBUTTON_H
#define KEYMAPBUTTON_H

#include <QPushButton>

/** A square key of the on-screen key pad, as wide as a push button is high. */
class KeymapButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KeymapButton(QWidget *parent = nullptr);
    explicit KeymapButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

#endif
