/*
 * A line edit that colours its text by its validator's verdict, starts every set text at its
 * beginning, and, when locked, becomes a frameless read-only display. A locked display reports
 * clicks as focused(), which club and contact forms forward to their own emitFocused().
 */
#include "editors/TuvoLineEdit.h"

#include "editors/AnsprechpartnerView.h"
#include "editors/VereinView.h"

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
    // Adds to the hints already set rather than replacing them.
    setInputMethodHints(inputMethodHints() | Qt::ImhNoPredictiveText);
    connect(this, &QLineEdit::textChanged, this, &TuvoLineEdit::adjustTextColor);
}

void TuvoLineEdit::setLocked(bool locked)
{
    setReadOnly(locked);
    setFrame(!locked);
    if (locked) {
        setBackgroundRole(QPalette::Base);
        // The club forms that show locked edits pass a click on as their own focus.
        if (auto *club = qobject_cast<VereinView *>(parentWidget()))
            connect(this, &TuvoLineEdit::focused, club, &VereinView::emitFocused, Qt::UniqueConnection);
        else if (auto *contact = qobject_cast<AnsprechpartnerView *>(parentWidget()))
            connect(this, &TuvoLineEdit::focused, contact, &AnsprechpartnerView::emitFocused, Qt::UniqueConnection);
    } else {
        setBackgroundRole(QPalette::Text);
    }
}

void TuvoLineEdit::setText(const QString &text)
{
    QLineEdit::setText(text);
    // Puts the cursor at the start, so a long text shows its beginning.
    setCursorPosition(0);
}

void TuvoLineEdit::adjustTextColor()
{
    bool acceptable = true;
    if (const QValidator *check = validator()) {
        QString input = text();
        int pos = cursorPosition();
        // validate works on copies, so checking never changes the text or the cursor; an
        // Intermediate verdict turns the text red.
        acceptable = check->validate(input, pos) == QValidator::Acceptable;
    }
    setStyleSheet(
        acceptable ? QStringLiteral("QLineEdit { color: black;}") : QStringLiteral("QLineEdit { color: red;}"));
}

void TuvoLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A read-only edit takes no cursor placement from the click; it only reports focused().
    if (isReadOnly()) {
        emit focused();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
