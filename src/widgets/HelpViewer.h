#ifndef HELPVIEWER_H
#define HELPVIEWER_H

#include <QFrame>

class QLineEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

/**
 * The program's one help window: an HTML browser for the edition's help file
 * with back, forward and home buttons and a text search. The file is looked
 * up in the folder of the current language pack, then in the program folder,
 * in the folder of the pack's fallback language and in "DE", so every pack
 * can bring its own help. It is made on first use and lives until the
 * program ends; closing it only hides it. Links to outside addresses go to
 * the desktop only when they pass the external-link check.
 */
class HelpViewer : public QFrame
{
    Q_OBJECT

public:
    /**
     * Sets the help file (a name found through the language's folders); the
     * window is not shown. Before the window's first use the page is only
     * noted: it is read and laid out when the window is made.
     */
    static void setSource(const QString &file);
    /** Shows the window, scrolled to anchor unless it is empty; a minimised window is restored. */
    static void showHelp(const QString &anchor);
    /** The same with an anchor in UTF-8 (or Latin-1). */
    static void showHelp(const char *anchor);
    /** The viewer, null before its first use. */
    static HelpViewer *existing();

    /** The folders a help file is looked up in, in order, for the current language. */
    static QStringList searchPaths();

public slots:
    void setBackwardAvailable(bool available);
    void setForwardAvailable(bool available);
    /** Finds the search text from the cursor on; wraps to the start once. */
    void search();
    /** Follows a clicked link: pages in the browser, outside addresses to the desktop when allowed. */
    void checkAnchorClicked(const QUrl &anchor);

protected:
    void changeEvent(QEvent *event) override;

private:
    HelpViewer();
    static HelpViewer *instance();
    void reloadPage(const QString &file);

    QPushButton *m_back;
    QPushButton *m_forward;
    QLineEdit *m_search;
    QTextBrowser *m_browser;
};

#endif
