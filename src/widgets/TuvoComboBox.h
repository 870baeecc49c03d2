#ifndef TUVOCOMBOBOX_H
#define TUVOCOMBOBOX_H

#include <QComboBox>
#include <QStringList>

/**
 * The combo box of the record selectors: it asks the input method for no
 * predictive text (for the on-screen keyboard of touch screens) and widens
 * itself so its longest item fits. It never narrows itself.
 */
class TuvoComboBox : public QComboBox
{
    Q_OBJECT

public:
    /** The object name is read as UTF-8; a null name gives an empty one. */
    TuvoComboBox(QWidget *parent, const char *name);
    TuvoComboBox(bool editable, QWidget *parent, const char *name);

    /** Makes the box at least wide enough for n characters. */
    void setMinimumChars(int n);
    /** Appends the items behind the existing ones and widens the box for the longest. */
    void addItems(const QStringList &items);

    void showPopup() override;

signals:
    /**
     * The user is about to reach the rows: the list opens, or a key or the
     * wheel moves through them. Sent before the box acts, so a receiver may
     * still change the rows.
     */
    void rowsWanted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

#endif
