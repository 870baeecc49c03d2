/*
 * Tests the nation selector, an editable combo box offering 36 built-in three-letter codes from
 * ARM to USA. Both constructors and setNation select a listed code's entry. Any other text is
 * shown in capitals with no entry selected, and a null code changes nothing. Typing is limited to
 * three letters, shown in capitals, and the field is drawn red until all three are present.
 */
#include "ZelmoTest.h"

#include "helper_InputFixture.h"

#include "editors/NationSelector.h"

#include <QCompleter>
#include <QLineEdit>

namespace {

// True only when the foreground is red in the active, inactive and disabled groups alike, so a
// palette that reds just one group does not count.
bool isRed(const QWidget *widget)
{
    const QColor red(Qt::red);
    const QPalette palette = widget->palette();
    return palette.color(QPalette::Active, widget->foregroundRole()) == red
        && palette.color(QPalette::Inactive, widget->foregroundRole()) == red
        && palette.color(QPalette::Disabled, widget->foregroundRole()) == red;
}

} // namespace

class TestNationSelector : public QObject
{
    Q_OBJECT

private slots:
    void offersTheBuiltInCodes();
    void constructorsShowTheCode_data();
    void constructorsShowTheCode();
    void setNation_data();
    void setNation();
    void nullCodeChangesNothing();
    void typing_data();
    void typing();
    void incompleteCodeIsRed();
};

void TestNationSelector::offersTheBuiltInCodes()
{
    NationSelector selector(nullptr, "GER");
    const QStringList codes = comboTexts(selector);
    // The fixed positions checked here, and GBR at 11 and SUI at 30 below, pin down the order of
    // the built-in list.
    QCOMPARE(codes.size(), 36);
    QCOMPARE(codes.first(), QStringLiteral("ARM"));
    QCOMPARE(codes.at(12), QStringLiteral("GER"));
    QCOMPARE(codes.last(), QStringLiteral("USA"));
    QVERIFY(selector.isEditable());
    // At most three characters in the line edit, and the completer matches regardless of case.
    QCOMPARE(selector.lineEdit()->maxLength(), 3);
    QVERIFY(selector.completer());
    QCOMPARE(selector.completer()->caseSensitivity(), Qt::CaseInsensitive);
}

void TestNationSelector::constructorsShowTheCode_data()
{
    QTest::addColumn<bool>("asQString");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("8-bit text") << false << "SUI" << 30;
    QTest::newRow("QString") << true << "SUI" << 30;
    // An unlisted code is still shown as the text, but with index -1.
    QTest::newRow("QString, code not offered") << true << "ZZZ" << -1;
}

void TestNationSelector::constructorsShowTheCode()
{
    QFETCH(bool, asQString);
    QFETCH(QString, code);
    QFETCH(int, index);
    const QByteArray bytes = code.toUtf8();
    NationSelector selector(nullptr, bytes.constData());
    NationSelector other(nullptr, code);
    // Both selectors are built on every row and the row picks which one to check, so both
    // constructors get the same code.
    NationSelector &shown = asQString ? other : selector;
    QCOMPARE(shown.currentText(), code);
    QCOMPARE(shown.currentIndex(), index);
}

void TestNationSelector::setNation_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("offered code") << QByteArray("GER") << 12;
    QTest::newRow("first code") << QByteArray("ARM") << 0;
    QTest::newRow("unknown code") << QByteArray("XYZ") << -1;
    // Lower case matches no entry, giving -1, yet the text is shown in capitals, as the check
    // below expects.
    QTest::newRow("lower-case code is not an entry") << QByteArray("ger") << -1;
    QTest::newRow("empty code") << QByteArray("") << -1;
}

void TestNationSelector::setNation()
{
    QFETCH(QByteArray, code);
    QFETCH(int, index);
    NationSelector selector(nullptr, "AUT");
    selector.setNation(code.constData());
    QCOMPARE(selector.currentIndex(), index);
    // The editors read the code from the current text; the field shows capitals only.
    QCOMPARE(selector.currentText(), QString::fromUtf8(code).toUpper());

    // Whatever was shown, every built-in code stays on offer and selectable.
    const QStringList codes = comboTexts(selector);
    QCOMPARE(codes.size(), 36);
    QCOMPARE(codes.first(), QStringLiteral("ARM"));
    // Selecting by index and then by code shows that an unknown code neither displaced nor hid any
    // listed entry.
    selector.setCurrentIndex(0);
    QCOMPARE(selector.currentText(), QStringLiteral("ARM"));
    selector.setNation("ARM");
    QCOMPARE(selector.currentText(), QStringLiteral("ARM"));
}

void TestNationSelector::nullCodeChangesNothing()
{
    NationSelector selector(nullptr, "GBR");
    QSignalSpy edited(&selector, &QComboBox::editTextChanged);
    // A null code is ignored: the text, the index and editTextChanged all stay as they were.
    selector.setNation(nullptr);
    QCOMPARE(selector.currentText(), QStringLiteral("GBR"));
    QCOMPARE(selector.currentIndex(), 11);
    QCOMPARE(edited.count(), 0);

    // Null also leaves an unlisted code in place.
    selector.setNation("QQQ");
    selector.setNation(nullptr);
    QCOMPARE(selector.currentText(), QStringLiteral("QQQ"));
}

void TestNationSelector::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case becomes capitals") << "ger"
                                                 << "GER";
    QTest::newRow("mixed case") << "gEr"
                                << "GER";
    // Keys past the third, digits and blanks are dropped, and letters come out as capitals; digits
    // alone leave the field empty.
    QTest::newRow("fourth letter refused") << "GERM"
                                           << "GER";
    QTest::newRow("digit refused") << "G1E"
                                   << "GE";
    QTest::newRow("digits only") << "123"
                                 << "";
    QTest::newRow("blank refused") << "G R"
                                   << "GR";
}

void TestNationSelector::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    NationSelector selector(nullptr, "");
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    // Keys go to the line edit itself, so the three-letter limit and upper-casing act as they
    // would on a user's typing.
    QTest::keyClicks(selector.lineEdit(), keys);
    QCOMPARE(selector.lineEdit()->text(), shown);
    QCOMPARE(selector.currentText(), shown);
}

void TestNationSelector::incompleteCodeIsRed()
{
    NationSelector selector(nullptr, "");
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QLineEdit *edit = selector.lineEdit();
    QTest::keyClicks(edit, QStringLiteral("ge"));
    QCOMPARE(edit->text(), QStringLiteral("GE"));
    QVERIFY(isRed(edit));
    QTest::keyClicks(edit, QStringLiteral("r"));
    QCOMPARE(edit->text(), QStringLiteral("GER"));
    QVERIFY(!isRed(edit));
    // Once the code is complete, the foreground equals a default palette's, so the red is removed
    // rather than replaced by another colour.
    QCOMPARE(edit->palette().color(edit->foregroundRole()), QPalette().color(edit->foregroundRole()));
    // Backspace down to two letters makes the field red again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(isRed(edit));
}

ZELMO_TEST_MAIN(TestNationSelector)
#include "tst_NationSelector.moc"
