/*
 * A combo box that turns off predictive text, widens itself for its items and emits rowsWanted
 * before the base class opens the list or handles a key or wheel event.
 */
#include "widgets/TuvoComboBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>

TuvoComboBox::TuvoComboBox(QWidget *parent, const char *name) : QComboBox(parent)
{
    setObjectName(QString::fromUtf8(name));
    setInputMethodHints(Qt::ImhNoPredictiveText);
}

TuvoComboBox::TuvoComboBox(bool editable, QWidget *parent, const char *name) : QComboBox(parent)
{
    setObjectName(QString::fromUtf8(name));
    setEditable(editable);
    setInputMethodHints(Qt::ImhNoPredictiveText);
    // The input method asks the edit field, which has the focus in an editable box.
    if (lineEdit())
        lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
}

// Example: n = 10 with an 'x' 7 pixels wide gives 10 * 7 + 18 = 88 pixels; a result that is not
// wider leaves the width as it is.
void TuvoComboBox::setMinimumChars(int n)
{
    // 18 pixels leave room for the drop-down arrow.
    const int width = n * QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) + 18;
    if (width > minimumWidth())
        setMinimumWidth(width);
}

// QComboBox::addItems is not virtual, so items added through a QComboBox pointer skip this
// widening. Length is counted in UTF-16 units.
void TuvoComboBox::addItems(const QStringList &items)
{
    int longest = 0;
    for (const QString &item : items)
        longest = std::max(longest, int(item.size()));
    insertItems(count(), items);
    setMinimumChars(longest);
}

void TuvoComboBox::showPopup()
{
    emit rowsWanted();
    QComboBox::showPopup();
}

void TuvoComboBox::keyPressEvent(QKeyEvent *event)
{
    emit rowsWanted();
    QComboBox::keyPressEvent(event);
}

void TuvoComboBox::wheelEvent(QWheelEvent *event)
{
    emit rowsWanted();
    QComboBox::wheelEvent(event);
}
