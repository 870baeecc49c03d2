#include "judging/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

/** The room a label asks for at most, in average characters of its font. */
const int kWidestHintCharacters = 40;
/** The room it needs at least: a few characters and the ellipsis. */
const int kNarrowestCharacters = 4;

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // A cut name shares in room to spare in its row, up to its maximum: the whole name.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setName(const QString &name)
{
    setText(name);
    fitMaximumWidth();
    updateToolTip();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textRect().width()));
}

QSize ElidedLabel::sizeHint() const
{
    const QSize whole = QLabel::sizeHint();
    const int widest = fontMetrics().averageCharWidth() * kWidestHintCharacters;
    return QSize(std::min(whole.width(), widest), whole.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QFontMetrics metrics = fontMetrics();
    const int narrowest = metrics.averageCharWidth() * kNarrowestCharacters + metrics.horizontalAdvance(QChar(0x2026))
        + 2 * margin() + frameWidth() * 2;
    return QSize(std::min(whole.width(), narrowest), whole.height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    // QLabel would draw the whole text and clip it; the frame is the base class's to draw.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
        isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitMaximumWidth();
        updateToolTip();
    }
}

void ElidedLabel::fitMaximumWidth()
{
    setMaximumWidth(QLabel::sizeHint().width());
}

QRect ElidedLabel::textRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void ElidedLabel::updateToolTip()
{
    // A tooltip that looks like markup is shown as markup: the name goes in escaped, as rich text.
    setToolTip(isElided() ? QStringLiteral("<p>%1</p>").arg(text().toHtmlEscaped()) : QString());
}
