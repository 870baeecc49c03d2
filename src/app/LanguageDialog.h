#ifndef LANGUAGEDIALOG_H
#define LANGUAGEDIALOG_H

#include <QDialog>

class QAbstractButton;

/**
 * Lets the user choose the program's language among the installed language
 * packs: one button with flag and name per pack (with onlyRuleBook, only the
 * packs that bring a rule book). For a pack without a translation of the
 * program the user also picks German or English for the untranslated texts.
 * Without any pack it shows a notice in German and English. The buttons are
 * made once; the dialog is kept and shown modally again and again.
 */
class LanguageDialog : public QDialog
{
    Q_OBJECT

public:
    LanguageDialog(QWidget *parent, bool onlyRuleBook);

public slots:
    /**
     * Makes the button's pack the current language and closes the dialog. A
     * choice the data file refuses is told and not taken; the dialog stays.
     */
    void languageSelected(QAbstractButton *button);

protected:
    /** Over a main window not shown yet (the first start) the dialog stands in the middle of the screen. */
    void showEvent(QShowEvent *event) override;
};

#endif
