#include "editors/TuvoLineEdit.h"

#include <QValidator>

TuvoLineEdit::TuvoLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setUp();
}

TuvoLineEdit::TuvoLineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    setUp();
}

void TuvoLineEdit::setUp()
{
    setInputMethodHints(inputMethodHints() | Qt::ImhNoPredictiveText);
    connect(this, &QLineEdit::textChanged, this, &TuvoLineEdit::adjustTextColor);
}

void TuvoLineEdit::setLocked(bool locked)
{
    setReadOnly(locked);
    setFrame(!locked);
    if (locked) {
        setBackgroundRole(QPalette::Base);
        if (parentWidget() && parentWidget()->metaObject()->indexOfSlot("emitFocused()") >= 0)
            connect(this, SIGNAL(focused()), parentWidget(), SLOT(emitFocused()), Qt::UniqueConnection);
    } else {
        setBackgroundRole(QPalette::Text);
    }
}

void TuvoLineEdit::setText(const QString &text)
{
    QLineEdit::setText(text);
    setCursorPosition(0);
}

void TuvoLineEdit::adjustTextColor()
{
    bool acceptable = true;
    if (const QValidator *check = validator()) {
        QString input = text();
        int pos = cursorPosition();
        acceptable = check->validate(input, pos) == QValidator::Acceptable;
    }
    setStyleSheet(
        acceptable ? QStringLiteral("QLineEdit { color: black;}") : QStringLiteral("QLineEdit { color: red;}"));
}

void TuvoLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (isReadOnly()) {
        emit focused();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
