#ifndef TUVOLINEEDIT_H
#define TUVOLINEEDIT_H

#include <QLineEdit>

/**
 * The line edit of the club forms: black text while its input is acceptable
 * (or it has no check), red otherwise; a text set shows its beginning. A
 * locked edit is a read-only display that reports a click as focused().
 */
class TuvoLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TuvoLineEdit(QWidget *parent = nullptr);
    TuvoLineEdit(const QString &text, QWidget *parent = nullptr);

    /** Locked: read-only, no frame, and focused() forwarded to the parent's emitFocused(). */
    virtual void setLocked(bool locked);

signals:
    void focused();

public slots:
    /** Sets the text with the cursor at its start, so a long text shows its beginning. */
    virtual void setText(const QString &text);
    void adjustTextColor();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUp();
};

#endif
