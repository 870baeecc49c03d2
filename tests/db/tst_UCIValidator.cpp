/*
 * Checks the UCI-ID rules from two sides: what UCIValidator returns for partial input and the red
 * text it gives its QLineEdit, and the free functions isUciId, nationFromLicence, assignLicence
 * and checkUciLicence. Each data-driven slot is paired with a _data slot, and QTest runs it once
 * per row. checkUciLicence runs against a RecordingResponder, so its warning is recorded rather
 * than shown.
 */
#include "ZelmoTest.h"

#include "db/Athlete.h"
#include "db/TuvoProps.h"
#include "db/UCIValidator.h"
#include "db/UciLicence.h"

#include <QLineEdit>

class TestUCIValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void leavesOtherParentsAlone();
    void isUciId_data();
    void isUciId();
    void nationFromLicence_data();
    void nationFromLicence();
    void assignLicenceRemovesBlanks();
    void checkUciLicenceWarnsUnlessQuiet();
};

void TestUCIValidator::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // Exactly eleven digits are Acceptable. Input that starts with digits, even with a trailing
    // letter or one digit too many, is Intermediate. Input that starts with a letter, including
    // the old licence, is Invalid, and so is empty input.
    QTest::newRow("eleven digits") << "10012345678" << int(QValidator::Acceptable);
    QTest::newRow("four digits") << "1001" << int(QValidator::Intermediate);
    QTest::newRow("four digits and a letter") << "1001A" << int(QValidator::Intermediate);
    QTest::newRow("letter and four digits") << "A1001" << int(QValidator::Invalid);
    QTest::newRow("empty") << "" << int(QValidator::Invalid);
    QTest::newRow("twelve digits") << "100123456789" << int(QValidator::Intermediate);
    QTest::newRow("old licence") << "GER12345678" << int(QValidator::Invalid);
}

void TestUCIValidator::validate()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QLineEdit edit;
    // With the line edit as its parent, the validator is deleted with it, and each validate() call
    // recolours that edit.
    UCIValidator *validator = new UCIValidator(&edit);
    // This is an arbitrary cursor position. validate() must leave both pos and input unchanged.
    int pos = 3;
    QString input = text;
    QCOMPARE(int(validator->validate(input, pos)), state);
    QCOMPARE(pos, 3);
    QCOMPARE(input, text);
    const QPalette palette = edit.palette();
    const QColor red(Qt::red);
    // Red must be set in all three colour groups, so the field stays red when the window loses
    // focus or the edit is disabled.
    const bool isRed = palette.color(QPalette::Active, edit.foregroundRole()) == red
        && palette.color(QPalette::Inactive, edit.foregroundRole()) == red
        && palette.color(QPalette::Disabled, edit.foregroundRole()) == red;
    QCOMPARE(isRed, state != QValidator::Acceptable);
}

void TestUCIValidator::leavesOtherParentsAlone()
{
    QObject owner;
    // A plain QObject parent has no field to colour, but validate() must still return its verdict.
    UCIValidator validator(&owner);
    QString text = QStringLiteral("abc");
    int pos = 0;
    QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
    // A red field turns back to the default palette once the input is a UCI-ID.
    QLineEdit edit;
    UCIValidator *fieldValidator = new UCIValidator(&edit);
    fieldValidator->validate(text, pos);
    QCOMPARE(edit.palette().color(edit.foregroundRole()), QColor(Qt::red));
    text = QStringLiteral("10012345678");
    fieldValidator->validate(text, pos);
    // The colour is compared with a default-constructed QPalette, not just checked to be something
    // other than red.
    QCOMPARE(edit.palette().color(edit.foregroundRole()), QPalette().color(edit.foregroundRole()));
}

void TestUCIValidator::isUciId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    // isUciId is stricter than the validator: it allows no blanks, needs exactly eleven
    // characters, and accepts only ASCII digits.
    QTest::newRow("eleven digits") << "10012345678" << true;
    QTest::newRow("ten digits") << "1001234567" << false;
    QTest::newRow("twelve digits") << "100123456789" << false;
    QTest::newRow("trailing blank") << "10012345678 " << false;
    QTest::newRow("inner blank") << "100 12345678" << false;
    QTest::newRow("old licence") << "GER12345678" << false;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥٦٧٨٩٠١") << false;
    QTest::newRow("empty") << "" << false;
}

void TestUCIValidator::isUciId()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(::isUciId(text), result);
}

void TestUCIValidator::nationFromLicence_data()
{
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("nation");
    // A nation comes only from three upper-case letters followed by exactly eight digits, so
    // "GER12345678" gives "GER". Anything else gives an empty string.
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

void TestUCIValidator::nationFromLicence()
{
    QFETCH(QString, licence);
    QFETCH(QString, nation);
    QCOMPARE(::nationFromLicence(licence), nation);
}

void TestUCIValidator::assignLicenceRemovesBlanks()
{
    QString target = QStringLiteral("old");
    // Every whitespace character is dropped, inner tabs included, and the result overwrites the
    // old value.
    assignLicence(target, QStringLiteral("  ABC 1234\t5678 "));
    QCOMPARE(target, QStringLiteral("ABC12345678"));
    // A null source clears the target instead of leaving "old" behind.
    assignLicence(target, QString());
    QCOMPARE(target, QString());
}

void TestUCIValidator::checkUciLicenceWarnsUnlessQuiet()
{
    setNameFormat(0);
    RecordingResponder responder;
    Athlete a;
    a.setVorname(QStringLiteral("Anna"));
    // The angle brackets test that the name is HTML-escaped in the warning, where it appears as
    // "&lt;Meier&gt;".
    a.setNachname(QStringLiteral("<Meier>"));
    a.Lizense = QStringLiteral("GER12345678");
    // A true second argument silences the warning, but the licence is still reported as not a
    // UCI-ID.
    QVERIFY(!checkUciLicence(a, true));
    QCOMPARE(responder.count(), 0);
    QVERIFY(!checkUciLicence(a, false));
    QCOMPARE(responder.count(), 1);
    const MessageRequest &box = responder.last();
    QCOMPARE(box.title, QStringLiteral("UCI-Licence"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text,
        QStringLiteral("Für den Sportler <b>Anna &lt;Meier&gt;</b> ist nicht die <b>11-stellige "
                       "UCI-ID</b> als Lizenz hinterlegt!<br><br>Bitte korrigieren Sie dies!"));
    a.Lizense = QStringLiteral("10012345678");
    // A valid UCI-ID passes without a new request, so the count stays at one.
    QVERIFY(checkUciLicence(a, false));
    QCOMPARE(responder.count(), 1);
}

ZELMO_TEST_MAIN(TestUCIValidator)
#include "tst_UCIValidator.moc"
