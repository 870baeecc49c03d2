#ifndef VEREINVIEW_H
#define VEREINVIEW_H

#include <QGroupBox>
#include <QString>

class AddressDB;
class Club;
class LogoInput;
class NationSelector;
class QCheckBox;
class QLineEdit;
class TuvoLineEdit;
class VereinSelector;

/**
 * The club part of a form, bound to a club record. In editing mode it edits
 * name, nation, federation, number and logo; in selector mode it chooses a
 * stored club (shown with federation and number) and offers "only this club".
 */
class VereinView : public QGroupBox
{
    Q_OBJECT

public:
    enum Mode { Editing, Selecting };

    VereinView(QWidget *parent, AddressDB *database, Club *club, Mode mode);
    ~VereinView() override;

signals:
    void vereinSelected();
    void focused();
    void singleVerein(int ID);

public slots:
    /** Writes the bound club into the inputs. */
    void updateAll();
    void emitFocused();
    void slotNationInput(QString input);
    void slotVereinInput(QString input);
    void slotVerbandInput(QString input);
    void slotNummerInput(QString input);
    /** Selector mode: loads the chosen club with its logo into the bound record. */
    void vereinSelected(int ID);
    void slotSingleVerein();
    void slotLogoInput();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AddressDB *m_db;
    Club *m_club;
    QLineEdit *m_name = nullptr;
    TuvoLineEdit *m_verband = nullptr;
    TuvoLineEdit *m_nummer = nullptr;
    NationSelector *m_nation = nullptr;
    VereinSelector *m_selector = nullptr;
    QCheckBox *m_single = nullptr;
    int m_lastSingle = 0;
    LogoInput *m_logo = nullptr;
};

#endif
