/*
 * Checks applicationText, which turns numeric ids into menu and dialog texts. A data table fixes
 * the text for each known id and expects "unknown id" for numbers that have none, including
 * negative numbers and gaps. A second test installs stub translators to show that each text is
 * translated in its own context: a translation offered under another context is not used.
 */
#include "ZelmoTest.h"

#include "widgets/ApplicationText.h"

class TestApplicationText : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void translatedInItsContext();
};

void TestApplicationText::catalogue_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    // Each row is named after its id, so a failing row reports the number.
    const auto row = [](int id, const char *text) { QTest::addRow("%d", id) << id << QString::fromUtf8(text); };
    row(0, "Datei");
    row(1, "Neu");
    row(10, "Import...");
    row(16, "Export...");
    row(99, "Quit");
    row(100, "Einstellungen");
    row(101, "Schrift");
    row(103, "Style");
    row(110, "Sprache...");
    row(120, "Tastenbelegung");
    row(140, "Namen Format");
    // The form labels of the shared catalogue without their colons.
    row(141, "Vorname Nachname");
    row(142, "Nachname, Vorname");
    row(145, "Dezimal Trennzeichen");
    row(146, ",  (Komma)");
    row(147, ".  (Punkt)");
    row(181, "Internetzugriff");
    row(182, "Aktualisierung");
    row(200, "Werkzeuge");
    row(300, "Application");
    row(303, "Korrigieren");
    row(900, "Help");
    row(901, "Help");
    row(912, "über Zelmo");
    row(980, "Tutorials");
    row(990, "About Qt");
    row(991, "Tooltipps");
    // Numbers without a text, separators among them.
    row(-1, "unknown id");
    row(2, "unknown id");
    row(98, "unknown id");
    row(109, "unknown id");
    row(179, "unknown id");
    row(992, "unknown id");
}

void TestApplicationText::catalogue()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(applicationText(id), text);
}

/** Answers one text of one context, as a language's translation file would. */
class OneText : public QTranslator
{
public:
    // Keeps the two C strings as pointers without copying them, so they must outlive the
    // translator; the string literals passed in the test do.
    OneText(const char *context, const char *source, const QString &text)
        : m_context(context), m_source(source), m_text(text)
    { }
    // Reports itself as non-empty so that it is consulted once installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Answers only the exact pair of context and source text. For anything else it returns a
        // null string, so the other installed translators or the untranslated text decide instead.
        return qstrcmp(context, m_context) == 0 && qstrcmp(source, m_source) == 0 ? m_text : QString();
    }

private:
    const char *m_context;
    const char *m_source;
    QString m_text;
};

void TestApplicationText::translatedInItsContext()
{
    OneText menu("ApplicationWindow", "Sprache", QStringLiteral("Language"));
    OneText qt("QMessageBox", "About Qt", QStringLiteral("Über Qt"));
    OneText wrongContext("QMessageBox", "Schrift", QStringLiteral("Font"));
    for (QTranslator *translator : std::initializer_list<QTranslator *> { &menu, &qt, &wrongContext })
        QCoreApplication::installTranslator(translator);
    // "Sprache" is translated in the ApplicationWindow context, and the "..." is added after
    // translation, which gives "Language...".
    QCOMPARE(applicationText(110), QStringLiteral("Language..."));
    // Id 990 is looked up in the QMessageBox context, not in ApplicationWindow.
    QCOMPARE(applicationText(990), QString::fromUtf8("Über Qt"));
    // The "Schrift" translation exists only under QMessageBox, so id 101 keeps its German text.
    QCOMPARE(applicationText(101), QStringLiteral("Schrift"));
    // The translators live on the stack, so they are removed before they go out of scope; later
    // tests then see no translation.
    for (QTranslator *translator : std::initializer_list<QTranslator *> { &menu, &qt, &wrongContext })
        QCoreApplication::removeTranslator(translator);
}

ZELMO_TEST_MAIN(TestApplicationText)
#include "tst_ApplicationText.moc"
