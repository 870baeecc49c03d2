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
};

void TestUCIValidator::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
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
    UCIValidator *validator = new UCIValidator(&edit);
    int pos = 3;
    QString input = text;
    QCOMPARE(int(validator->validate(input, pos)), state);
    QCOMPARE(pos, 3);
    QCOMPARE(input, text);
    const QPalette palette = edit.palette();
    const QColor red(Qt::red);
    const bool isRed = palette.color(QPalette::Active, edit.foregroundRole()) == red
        && palette.color(QPalette::Inactive, edit.foregroundRole()) == red
        && palette.color(QPalette::Disabled, edit.foregroundRole()) == red;
    QCOMPARE(isRed, state != QValidator::Acceptable);
}

void TestUCIValidator::leavesOtherParentsAlone()
{
    QObject owner;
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

ZELMO_TEST_MAIN(TestUCIValidator)
#include "tst_UCIValidator.moc"
