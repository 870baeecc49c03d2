/*
 * A group box showing a club's contact person, whose edits write every change straight into the
 * Club it is given; updateAll shows the stored values again and focused() reports that the user
 * turned to the box.
 */
#ifndef ANSPRECHPARTNERVIEW_H
#define ANSPRECHPARTNERVIEW_H

#include <QGroupBox>
#include <QString>

class Club;
class TuvoLineEdit;

/** The contact person of a club ("Fachwart") with postal address, phone, fax and e-mail. */
class AnsprechpartnerView : public QGroupBox
{
    Q_OBJECT

public:
    AnsprechpartnerView(QWidget *parent, Club *club, bool locked);
    ~AnsprechpartnerView() override;

signals:
    /* Emitted on a click inside the box and when the postcode or town edit gets focus. */
    void focused();

public slots:
    /* Sets every edit from the club's contact again, for example after the club was read anew. */
    void updateAll();
    void emitFocused();
    /** "Last, First" or "First Last ...". */
    void slotFachwartInput(QString input);
    void slotPLZInput(QString input);
    void slotOrtInput(QString input);
    void slotStrInput(QString input);
    void slotTelInput(QString input);
    void slotEmailInput(QString input);
    void slotFaxInput(QString input);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    /* Not deleted by the view; edited in place by every input slot. */
    Club *m_club;
    TuvoLineEdit *m_fachwart;
    TuvoLineEdit *m_str;
    TuvoLineEdit *m_plz;
    TuvoLineEdit *m_ort;
    TuvoLineEdit *m_tel;
    TuvoLineEdit *m_fax;
    TuvoLineEdit *m_email;
};

#endif
