#include "judging/KeymapButton.h"

#include <cstdlib>

KeymapButton::KeymapButton(QWidget *parent) : QPushButton(parent)
{ }

KeymapButton::KeymapButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{ }

QSize KeymapButton::sizeHint() const
{
    // Keeps the size the layout gave it when that is close, so the pad does not jump.
    const int h = QPushButton::sizeHint().height();
    const int side = std::abs(height() - h) <= 5 ? height() : h;
    return QSize(side, side);
}

QSize KeymapButton::minimumSizeHint() const
{
    const int m = QPushButton::minimumSizeHint().height();
    return QSize(m, m);
}
