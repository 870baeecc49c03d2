/*
 * Tests TuvoComboBox. Both constructors must turn off predictive text and set the object name from
 * a UTF-8 name, and the editable form passes the same hint on to its line edit. Adding items
 * widens the box to fit the longest text, counted in characters. The minimum width never shrinks,
 * whether items are shorter or setMinimumChars is given a smaller value. widthFor repeats the
 * width formula, so expected values follow the box's font.
 */
#include "ZelmoTest.h"

#include "widgets/TuvoComboBox.h"

#include <QLineEdit>

namespace {

// Width for chars characters: the advance of x times chars, plus 18. For example, with a 7-pixel
// x, 23 characters give 23 * 7 + 18 = 179.
int widthFor(const TuvoComboBox &box, int chars)
{
    return chars * QFontMetrics(box.font()).horizontalAdvance(QLatin1Char('x')) + 18;
}

QStringList items(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

} // namespace

class TestTuvoComboBox : public QObject
{
    Q_OBJECT

private slots:
    void nameAndInputHints_data();
    void nameAndInputHints();
    void editableBoxAsksNoPredictionInItsField();
    void itemsAppendedAndBoxWidened();
    void neverNarrows();
    void emptyListAddsNothing();
};

void TestTuvoComboBox::nameAndInputHints_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("objectName");
    // The name is read as UTF-8. The null row checks that a null pointer gives an empty object
    // name.
    QTest::newRow("UTF-8") << QByteArray("Übungsauswahl") << QStringLiteral("Übungsauswahl");
    QTest::newRow("null") << QByteArray() << QString();
}

void TestTuvoComboBox::nameAndInputHints()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, objectName);
    TuvoComboBox box(nullptr, name.isNull() ? nullptr : name.constData());
    QCOMPARE(box.objectName(), objectName);
    QVERIFY(box.inputMethodHints() & Qt::ImhNoPredictiveText);
    QVERIFY(!box.isEditable());
}

void TestTuvoComboBox::editableBoxAsksNoPredictionInItsField()
{
    QWidget parent;
    TuvoComboBox box(true, &parent, "Verein");
    QCOMPARE(box.parent(), &parent);
    QVERIFY(box.isEditable());
    QVERIFY(box.inputMethodHints() & Qt::ImhNoPredictiveText);
    QVERIFY(box.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);

    TuvoComboBox fixed(false, nullptr, "Disziplin");
    QVERIFY(!fixed.isEditable());
    QVERIFY(fixed.inputMethodHints() & Qt::ImhNoPredictiveText);
}

void TestTuvoComboBox::itemsAppendedAndBoxWidened()
{
    TuvoComboBox box(nullptr, "Sportler");
    box.addItem(QStringLiteral("erst"));
    box.addItems({ QStringLiteral("Anna Zeller"), QStringLiteral("Bernd Schmidt-Oberhuber"), QStringLiteral("Cem") });
    QCOMPARE(items(box), QStringList({ "erst", "Anna Zeller", "Bernd Schmidt-Oberhuber", "Cem" }));
    // The longest item, Bernd Schmidt-Oberhuber, has 23 characters, so the width follows from the
    // character count, not from the pixel width of that text.
    QCOMPARE(box.minimumWidth(), widthFor(box, 23));

    box.setMinimumChars(30);
    // A larger setMinimumChars widens the box further.
    QCOMPARE(box.minimumWidth(), widthFor(box, 30));
}

void TestTuvoComboBox::neverNarrows()
{
    TuvoComboBox box(nullptr, "Team");
    box.addItems({ QStringLiteral("Startgemeinschaft Nord") });
    const int wide = box.minimumWidth();
    // Startgemeinschaft Nord has 22 characters.
    QCOMPARE(wide, widthFor(box, 22));
    box.addItems({ QStringLiteral("A"), QStringLiteral("B") });
    // Shorter items and a smaller setMinimumChars both leave the width at its widest so far.
    QCOMPARE(box.minimumWidth(), wide);
    box.setMinimumChars(3);
    QCOMPARE(box.minimumWidth(), wide);
    QCOMPARE(box.count(), 3);
}

void TestTuvoComboBox::emptyListAddsNothing()
{
    TuvoComboBox box(nullptr, "leer");
    box.addItems(QStringList());
    QCOMPARE(box.count(), 0);
    // 18 is what widthFor gives for zero characters, so an empty list still sets the bare margin.
    QCOMPARE(box.minimumWidth(), 18);

    // A box already wider than that keeps its width.
    TuvoComboBox wider(nullptr, "breit");
    wider.setMinimumWidth(200);
    wider.addItems(QStringList());
    QCOMPARE(wider.minimumWidth(), 200);
}

ZELMO_TEST_MAIN(TestTuvoComboBox)
#include "tst_TuvoComboBox.moc"
