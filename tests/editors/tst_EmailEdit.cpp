/*
 * Tests the e-mail line edit and the validator from its header: the validator's state for each
 * text, the red or black style sheet set after each change, and that blanks are refused as they
 * are typed. inkOf renders the widget onto a white image and counts red and near-black pixels, so
 * the colour tests check what is actually drawn and not only the style sheet. Each test builds its
 * own parentless edit and shows it only where key clicks or rendering need an exposed window.
 */
#include "ZelmoTest.h"

#include "editors/EmailEdit.h"

#include <QImage>
#include <QValidator>

namespace {

// Counts the pixels of the field's picture that are clearly red or clearly black text.
struct InkCount
{
    int red = 0;
    int black = 0;
};

InkCount inkOf(QWidget &widget)
{
    // The white fill keeps every pixel the widget leaves unpainted out of both counts.
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    InkCount count;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // For example, (200,40,40) counts as red, (30,30,30) as black, and a mid grey such as
            // (128,128,128) as neither.
            if (pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90)
                ++count.red;
            else if (pixel.red() < 60 && pixel.green() < 60 && pixel.blue() < 60)
                ++count.black;
        }
    }
    return count;
}

} // namespace

class TestEmailEdit : public QObject
{
    Q_OBJECT

private slots:
    void validator_data();
    void validator();
    void colourFollowsTheText_data();
    void colourFollowsTheText();
    void defaultColourUntilTheFirstChange();
    void leadingBlankIsRefused();
};

void TestEmailEdit::validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("complete") << "a@b.de" << int(QValidator::Acceptable);
    QTest::newRow("four-letter ending") << "max.muster@verein-x.info" << int(QValidator::Acceptable);
    QTest::newRow("capitals") << "MAX@VEREIN.DE" << int(QValidator::Acceptable);
    // Taken together, these rows make a two- to four-letter ending complete, while one or five
    // letters stay Intermediate.
    QTest::newRow("five-letter ending can go on") << "a@b.abcde" << int(QValidator::Intermediate);
    QTest::newRow("no ending yet") << "a@b" << int(QValidator::Intermediate);
    QTest::newRow("no at sign yet") << "max" << int(QValidator::Intermediate);
    QTest::newRow("one-letter ending") << "a@b.d" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("leading blank") << " a@b.de" << int(QValidator::Invalid);
    QTest::newRow("blank inside") << "a b@c.de" << int(QValidator::Invalid);
    QTest::newRow("blank after the address") << "a@b.de " << int(QValidator::Invalid);
    // Any non-blank text can still grow into an address.
    QTest::newRow("digit after the point") << "a@b.d3" << int(QValidator::Intermediate);
}

void TestEmailEdit::validator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QObject owner;
    // The validator is parented to owner, so it is deleted when owner leaves scope at the end of
    // each row.
    QValidator *check = emailValidator(&owner);
    QCOMPARE(check->parent(), &owner);
    // The cursor stands at the end, as after typing; the comparison below requires that validate
    // leaves the text unchanged.
    int pos = text.size();
    QString input = text;
    QCOMPARE(int(check->validate(input, pos)), state);
    QCOMPARE(input, text);
}

void TestEmailEdit::colourFollowsTheText_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete address") << "trainer@verein.de" << true;
    QTest::newRow("five-letter ending") << "trainer@verein.abcde" << false;
    QTest::newRow("without ending") << "trainer@verein" << false;
}

void TestEmailEdit::colourFollowsTheText()
{
    QFETCH(QString, keys);
    QFETCH(bool, complete);
    EmailEdit edit(nullptr);
    edit.resize(300, 30);
    edit.show();
    // Key clicks and rendering need the window to be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), keys);
    QCOMPARE(edit.hasAcceptableInput(), complete);
    QCOMPARE(edit.styleSheet(),
        complete ? QStringLiteral("QLineEdit { color: black;}") : QStringLiteral("QLineEdit { color: red;}"));
    // The text is drawn in that colour.
    const InkCount ink = inkOf(edit);
    // In the incomplete case only red ink is required, and black pixels are not counted against
    // it.
    if (complete) {
        QCOMPARE(ink.red, 0);
        QVERIFY(ink.black > 20);
    } else {
        QVERIFY(ink.red > 20);
    }
}

void TestEmailEdit::defaultColourUntilTheFirstChange()
{
    EmailEdit edit(nullptr);
    // A fresh edit has no style sheet, and a setText without any key is enough to set the colour.
    QVERIFY(edit.styleSheet().isEmpty());
    edit.setText(QStringLiteral("a@b"));
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { color: red;}"));
    edit.setText(QStringLiteral("a@b.de"));
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
}

void TestEmailEdit::leadingBlankIsRefused()
{
    EmailEdit edit(nullptr);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The leading blank is Invalid, so the edit drops that keystroke and keeps the rest of the
    // address.
    QTest::keyClicks(&edit, QStringLiteral(" a@b.de"));
    QCOMPARE(edit.text(), QStringLiteral("a@b.de"));
    // A trailing blank is Invalid too, so this keystroke leaves the text unchanged.
    QTest::keyClick(&edit, Qt::Key_Space);
    QCOMPARE(edit.text(), QStringLiteral("a@b.de"));
}

ZELMO_TEST_MAIN(TestEmailEdit)
#include "tst_EmailEdit.moc"
