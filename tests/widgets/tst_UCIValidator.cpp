/*
 * Tests UCIValidator both as a bare QValidator and as the validator of a QLineEdit. Its validate()
 * must report a state for each text without moving the cursor or changing the text. When its
 * parent is a line edit, it paints the field's text red in every colour group for any state short
 * of Acceptable, and it brings back the default palette once the text is acceptable. The last test
 * drives a real field by keys, so the validator's states decide what QLineEdit lets through.
 */
#include "ZelmoTest.h"

#include "widgets/UCIValidator.h"

#include <QLineEdit>

class TestUCIValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void leavesOtherParentsAlone();
    void fieldCanBeEmptiedAndRetyped_data();
    void fieldCanBeEmptiedAndRetyped();
};

void TestUCIValidator::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // In these rows only eleven digits are Acceptable. A shorter run of digits, or digits followed
    // by a letter, is Intermediate so typing can go on, while a leading letter is refused
    // outright.
    QTest::newRow("eleven digits") << "10012345678" << int(QValidator::Acceptable);
    QTest::newRow("four digits") << "1001" << int(QValidator::Intermediate);
    QTest::newRow("four digits and a letter") << "1001A" << int(QValidator::Intermediate);
    QTest::newRow("letter and four digits") << "A1001" << int(QValidator::Invalid);
    QTest::newRow("empty, so the field can be emptied") << "" << int(QValidator::Intermediate);
    QTest::newRow("twelve digits") << "100123456789" << int(QValidator::Intermediate);
    QTest::newRow("old licence") << "GER12345678" << int(QValidator::Invalid);
}

void TestUCIValidator::validate()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QLineEdit edit;
    UCIValidator *validator = new UCIValidator(&edit);
    // The cursor starts at 3, a position inside the text, so the test can see that validate()
    // neither moves it nor rewrites the text.
    int pos = 3;
    QString input = text;
    QCOMPARE(int(validator->validate(input, pos)), state);
    QCOMPARE(pos, 3);
    QCOMPARE(input, text);
    const QPalette palette = edit.palette();
    const QColor red(Qt::red);
    // Red must be set in all three colour groups, so the field stays red whether the window is
    // active or inactive, or the edit is disabled.
    const bool isRed = palette.color(QPalette::Active, edit.foregroundRole()) == red
        && palette.color(QPalette::Inactive, edit.foregroundRole()) == red
        && palette.color(QPalette::Disabled, edit.foregroundRole()) == red;
    // The field is red exactly when the text is not Acceptable, so Intermediate rows such as
    // "1001" are red as well as Invalid ones.
    QCOMPARE(isRed, state != QValidator::Acceptable);
}

void TestUCIValidator::leavesOtherParentsAlone()
{
    QObject owner;
    // With a plain QObject as parent there is no field to colour, yet validate() must still return
    // the state.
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
    QCOMPARE(edit.palette().color(edit.foregroundRole()), QPalette().color(edit.foregroundRole()));
}

void TestUCIValidator::fieldCanBeEmptiedAndRetyped_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("UCI-ID") << "10012345678";
    QTest::newRow("old licence") << "GER19900101";
    QTest::newRow("partial number") << "1001";
}

void TestUCIValidator::fieldCanBeEmptiedAndRetyped()
{
    QFETCH(QString, shown);
    QLineEdit edit;
    // The length limit matches the eleven digits of an acceptable ID, so typing stops at a full
    // ID.
    edit.setMaxLength(11);
    edit.setValidator(new UCIValidator(&edit));
    edit.setText(shown);
    edit.end(false);
    // Each row, even the old licence that validate() calls Invalid, must lose one character per
    // Backspace, so a field shown with any content can still be cleared.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), shown.chopped(1));
    for (int i = 1; i < shown.size(); ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QString());
    // Empty text is Intermediate, so the emptied field is red.
    QCOMPARE(edit.palette().color(edit.foregroundRole()), QColor(Qt::red));

    // Letters stay refused; digits fill the field up to a licence.
    QTest::keyClicks(&edit, QStringLiteral("G"));
    // "G" would start an Invalid text, so QLineEdit drops the keystroke and the field stays empty.
    QCOMPARE(edit.text(), QString());
    QTest::keyClicks(&edit, QStringLiteral("10012345679"));
    QCOMPARE(edit.text(), QStringLiteral("10012345679"));
    // hasAcceptableInput() asks the validator, so the eleven typed digits must reach Acceptable,
    // which also clears the red.
    QVERIFY(edit.hasAcceptableInput());
    QCOMPARE(edit.palette().color(edit.foregroundRole()), QPalette().color(edit.foregroundRole()));
}

ZELMO_TEST_MAIN(TestUCIValidator)
#include "tst_UCIValidator.moc"
