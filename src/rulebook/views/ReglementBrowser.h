#ifndef REGLEMENTBROWSER_H
#define REGLEMENTBROWSER_H

#include <QUrl>
#include <QWidget>

class QEvent;
class QLabel;
class QLineEdit;
class QMovie;
class QResizeEvent;
class QSlider;
class QTextBrowser;

/**
 * Shows the rule text ("Reglement.html" of the current language folder) and
 * follows its links itself: linked pages in the text view, linked pictures as
 * animations with a speed slider, other documents and web addresses through
 * the desktop. A link to a local file that is missing goes to the same path
 * under the on-line rule-book address. The PDF button opens the official rule
 * book that "Reglement.url" or "Einrad.url" of the language folder names.
 *
 * The links are data from outside the program: only web addresses and local
 * documents, pictures and videos are ever handed to the desktop.
 */
class ReglementBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit ReglementBrowser(QWidget *parent);
    ~ReglementBrowser() override;

    /** Returns to the text, reloads the rule text once after construction or showSource, scrolls to the exercise. */
    void showUebung(QString uebung);
    /** Returns to the text and scrolls to the exercise's anchor. */
    void scrollToUebung(QString uebung);
    /** Shows the address in the text view; the next showUebung loads the rule text again. */
    void showSource(QUrl source);
    /** Fits the picture label to the browser while a picture shows. */
    void scaleMovie();
    /** Hands an allowed address to the desktop; shows the start or failure message for 5 seconds. */
    void openExternal(QUrl url);

    /**
     * Whether an address may go to the desktop: a web address (http, https)
     * or a local file with the suffix of a document, picture or video.
     */
    static bool isAllowedExternal(const QUrl &url);
    /** The web folder of the rule-book files, ending with "/"; a user setting. */
    static QString onlineAddress();
    static void setOnlineAddress(const QString &address);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

public slots:
    /** Loads the rule text of the current language folder. */
    void languageChanged();
    /** Opens the official rule book as PDF for the discipline the user picks. */
    void pdf();
    /** Follows a link of the text. */
    void sourceChanged(QUrl src);
    void back();
    void forward();
    /** Playing speed in percent; 0 or less plays at 1. */
    void setSpeed(int speed);
    /** Returns to the text view; true when a picture or message was shown. */
    bool hideMovie();
    /** Finds the search text from the cursor on, wrapping once to the start. */
    void searchForward();

private:
    /** Opens the address of one line of a PDF list; lines that are no web address are skipped. */
    void openPdfLine(const QString &line, const QString &folder);

    QTextBrowser *m_text = nullptr;
    QLabel *m_picture = nullptr;
    QMovie *m_player = nullptr;
    QSlider *m_speed = nullptr;
    int m_savedScroll = -1;
    QUrl m_current;
    bool m_notText = false;
    QWidget *m_searchBar = nullptr;
    QLineEdit *m_searchField = nullptr;
    bool m_reload = true;
};

#endif
