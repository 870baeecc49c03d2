/*
 * Checks ZoomFactorValidator over the range 1 to 1000 with one decimal place. Its validate()
 * accepts a number in range with or without a trailing percent sign. It calls out-of-range or
 * empty text Intermediate so typing can go on, and it refuses text of the wrong shape; the input
 * is never changed. Its fixup() clamps an out-of-range number to the nearer bound and keeps the
 * percent sign, and every non-empty result must then validate as Acceptable.
 */
#include "ZelmoTest.h"

#include "widgets/ZoomFactorValidator.h"

class TestZoomFactorValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void fixup_data();
    void fixup();
};

void TestZoomFactorValidator::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("percent") << "250%" << int(QValidator::Acceptable);
    QTest::newRow("number") << "250" << int(QValidator::Acceptable);
    QTest::newRow("top") << "1000" << int(QValidator::Acceptable);
    QTest::newRow("one decimal") << "12.5%" << int(QValidator::Acceptable);
    // A number of valid shape that lies out of range is Intermediate, so fixup can still clamp it
    // instead of the keystroke being refused.
    QTest::newRow("above the top") << "5000" << int(QValidator::Intermediate);
    QTest::newRow("below the bottom") << "0" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    // Four digits reach past the top but stay Intermediate; a fifth digit is refused outright.
    QTest::newRow("four digits") << "1234" << int(QValidator::Intermediate);
    QTest::newRow("fifth digit") << "12345" << int(QValidator::Invalid);
    // The "%" counts as a character of the text.
    QTest::newRow("four digits and percent") << "1234%" << int(QValidator::Invalid);
    // A decimal point after four digits stays Intermediate, unlike a percent sign after four
    // digits.
    QTest::newRow("decimal point after four digits") << "1234.5" << int(QValidator::Intermediate);
    // Two decimals exceed the one decimal place the validator was built with.
    QTest::newRow("two decimals") << "12.55" << int(QValidator::Invalid);
    QTest::newRow("letters") << "abc" << int(QValidator::Invalid);
}

void TestZoomFactorValidator::validate()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    // The rows rely on a range of 1 to 1000 with one decimal place; a bare validate needs no
    // parent.
    ZoomFactorValidator validator(1, 1000, 1, nullptr);
    // The cursor sits at the end, as it would after typing the text.
    int position = text.size();
    QString input = text;
    QCOMPARE(int(validator.validate(input, position)), state);
    QCOMPARE(input, text);
}

void TestZoomFactorValidator::fixup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("above the top") << "5000"
                                   << "1000";
    QTest::newRow("below the bottom") << "0"
                                      << "1";
    // 0.5 lies below the bottom of 1, so it is raised to "1" and the trailing "%" is kept.
    QTest::newRow("keeps the percent") << "0.5%"
                                       << "1%";
    // With no number there is nothing to clamp and the text stays empty, which is why the
    // Acceptable check below skips this row.
    QTest::newRow("no number") << ""
                               << "";
}

void TestZoomFactorValidator::fixup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ZoomFactorValidator validator(1, 1000, 1, nullptr);
    QString input = text;
    validator.fixup(input);
    QCOMPARE(input, expected);
    // Every non-empty fixed text must be Acceptable, which shows that fixup lands inside the
    // range.
    if (!expected.isEmpty()) {
        int position = input.size();
        QCOMPARE(validator.validate(input, position), QValidator::Acceptable);
    }
}

ZELMO_TEST_MAIN(TestZoomFactorValidator)
#include "tst_ZoomFactorValidator.moc"
