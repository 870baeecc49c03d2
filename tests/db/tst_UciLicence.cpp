/*
 * Repeats the isUciId, nationFromLicence, assignLicence and checkUciLicence checks without the
 * validator, taking the message box enums from MessageBox. It adds a data-driven check that any
 * name from hostileNames() shows up in the licence warning as plain text. The warning is captured
 * by a RecordingResponder and read back through RichTextShown, which gives its visible text,
 * styled runs, links and picture count.
 */
#include "RichTextShown.h"
#include "ZelmoTest.h"

#include "db/Athlete.h"
#include "db/TuvoProps.h"
#include "db/UciLicence.h"

class TestUciLicence : public QObject
{
    Q_OBJECT

private slots:
    void isUciId_data();
    void isUciId();
    void nationFromLicence_data();
    void nationFromLicence();
    void assignLicenceRemovesBlanks();
    void checkUciLicenceWarnsUnlessQuiet();
    void licenceWarningShowsTheNameAsText_data();
    void licenceWarningShowsTheNameAsText();
};

void TestUciLicence::isUciId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("eleven digits") << "10012345678" << true;
    QTest::newRow("ten digits") << "1001234567" << false;
    QTest::newRow("twelve digits") << "100123456789" << false;
    QTest::newRow("trailing blank") << "10012345678 " << false;
    QTest::newRow("inner blank") << "100 12345678" << false;
    QTest::newRow("old licence") << "GER12345678" << false;
    // Digits from another script fail, because only ASCII digits count.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥٦٧٨٩٠١") << false;
    QTest::newRow("empty") << "" << false;
}

void TestUciLicence::isUciId()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(::isUciId(text), result);
}

void TestUciLicence::nationFromLicence_data()
{
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("nation");
    QTest::newRow("old licence") << "GER12345678"
                                 << "GER";
    QTest::newRow("lower case") << "ger12345678"
                                << "";
    QTest::newRow("seven digits") << "GER1234567"
                                  << "";
    QTest::newRow("nine digits") << "GER123456789"
                                 << "";
    QTest::newRow("UCI-ID") << "10012345678"
                            << "";
}

void TestUciLicence::nationFromLicence()
{
    QFETCH(QString, licence);
    QFETCH(QString, nation);
    QCOMPARE(::nationFromLicence(licence), nation);
}

void TestUciLicence::assignLicenceRemovesBlanks()
{
    QString target = QStringLiteral("old");
    assignLicence(target, QStringLiteral("  ABC 1234\t5678 "));
    QCOMPARE(target, QStringLiteral("ABC12345678"));
    assignLicence(target, QString());
    QCOMPARE(target, QString());
}

void TestUciLicence::checkUciLicenceWarnsUnlessQuiet()
{
    // Fixing the name format keeps the expected "Anna <surname>" text independent of any earlier
    // setting.
    setNameFormat(0);
    RecordingResponder responder;
    Athlete a;
    a.setVorname(QStringLiteral("Anna"));
    a.setNachname(QStringLiteral("<Meier>"));
    a.Lizense = QStringLiteral("GER12345678");
    // Quiet mode gives the same verdict but records no request.
    QVERIFY(!checkUciLicence(a, true));
    QCOMPARE(responder.count(), 0);
    QVERIFY(!checkUciLicence(a, false));
    QCOMPARE(responder.count(), 1);
    const MessageRequest &box = responder.last();
    QCOMPARE(box.title, QStringLiteral("UCI-Licence"));
    QCOMPARE(box.icon, MessageBox::Warning);
    QCOMPARE(box.buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(box.text,
        QStringLiteral("Für den Sportler <b>Anna &lt;Meier&gt;</b> ist nicht die <b>11-stellige "
                       "UCI-ID</b> als Lizenz hinterlegt!<br><br>Bitte korrigieren Sie dies!"));
    a.Lizense = QStringLiteral("10012345678");
    QVERIFY(checkUciLicence(a, false));
    QCOMPARE(responder.count(), 1);
}

void TestUciLicence::licenceWarningShowsTheNameAsText_data()
{
    QTest::addColumn<QString>("name");
    // Each pair supplies the row tag and the surname to try.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestUciLicence::licenceWarningShowsTheNameAsText()
{
    QFETCH(QString, name);
    setNameFormat(0);
    RecordingResponder responder;
    Athlete a;
    a.setVorname(QStringLiteral("Anna"));
    a.setNachname(name);
    a.Lizense = QStringLiteral("GER12345678");
    // The name as the person record keeps it.
    const QString shownName = Person::displayName(a);

    QVERIFY(!checkUciLicence(a, false));
    QCOMPARE(responder.count(), 1);
    // The warning is sent as rich text, so escaping the name is what keeps any markup in it from
    // taking effect.
    QCOMPARE(responder.last().format, Qt::RichText);
    const RichTextShown shown(responder.last().text);
    // In the rendered text, each <br> becomes a newline. The name must appear exactly as
    // displayName gives it, whatever markup it contains.
    QCOMPARE(shown.text,
        QStringLiteral("Für den Sportler %1 ist nicht die 11-stellige UCI-ID als Lizenz hinterlegt!\n\nBitte "
                       "korrigieren Sie dies!")
            .arg(shownName));
    // Only the name and the phrase are styled, in that order. A name cannot add bold runs, links
    // or pictures of its own.
    QCOMPARE(shown.styled, QStringList({ shownName, QStringLiteral("11-stellige UCI-ID") }));
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
}

ZELMO_TEST_MAIN(TestUciLicence)
#include "tst_UciLicence.moc"
