#ifndef ELIDEDLABEL_H
#define ELIDEDLABEL_H

#include <QLabel>
#include <QString>

/**
 * A one-line label for a name read from a file: the text is plain, never
 * markup, and a name wider than the label is cut with an ellipsis at its end,
 * the whole name in the tooltip. The label asks for no more room than a
 * modest number of characters, so that a long name cannot make its window
 * wider than the screen, but takes more where its row has room to spare, up
 * to the whole name; a shorter name is shown whole.
 */
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    /** Shows the name (text() keeps it whole). */
    void setName(const QString &name);
    /** What the label shows at its present width: the name, or its start with an ellipsis. */
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /** Where the text goes: the contents without the margin. */
    QRect textRect() const;
    /** The label grows no wider than the whole name needs. */
    void fitMaximumWidth();
    /** The whole name as the tooltip while the label cuts it, escaped so that it shows as text. */
    void updateToolTip();
};

#endif
