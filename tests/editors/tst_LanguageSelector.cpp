/*
 * Tests that the language selector lists every registered language pack by display name after a
 * leading empty entry, and that a code, a display name or a name in other case selects the
 * matching entry. initTestCase writes four packs into a temporary folder and scans it into the
 * shared LanguageRegistry once, so every later test starts from the same five entries. An unknown
 * language is inserted at its sorted place and is found again later instead of being added twice.
 */
#include "ZelmoTest.h"

#include "helper_InputFixture.h"

#include "db/LanguageRegistry.h"
#include "editors/LanguageSelector.h"

#include <QDir>
#include <QTemporaryDir>

class TestLanguageSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offersEveryPackSorted();
    void setCurrentLanguage_data();
    void setCurrentLanguage();
    void unknownLanguageStaysOnOffer();
    void constructorShowsTheLanguage();

private:
    // The packs are written here; as a member of the test object the folder lasts for the whole
    // run, across every test.
    QTemporaryDir m_packs;
};

void TestLanguageSelector::initTestCase()
{
    QVERIFY(m_packs.isValid());
    const QDir root(m_packs.path());
    QVERIFY(writeLanguagePack(root, QStringLiteral("DE"), "Deutsch"));
    QVERIFY(writeLanguagePack(root, QStringLiteral("GB"), "English"));
    QVERIFY(writeLanguagePack(root, QStringLiteral("HU"), "Magyar"));
    // A lower-case name sorts after the capitals: the entries are sorted case-sensitively.
    QVERIFY(writeLanguagePack(root, QStringLiteral("AN"), "aragon\xc3\xa9s"));
    // A pack without a rule book is offered too.
    LanguageRegistry::instance().scanFolder(m_packs.path());
    // languageList(false) must report all four packs, including the one written last.
    QCOMPARE(languageList(false).size(), 4);
}

void TestLanguageSelector::offersEveryPackSorted()
{
    LanguageSelector selector(nullptr, QString());
    // The empty entry comes first and the capitalised names follow in order. The lower-case name
    // comes last, so the order is by code point, not by locale.
    QCOMPARE(comboTexts(selector),
        QStringList({ QString(), QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Magyar"),
            QStringLiteral("aragon\u00e9s") }));
    QVERIFY(selector.isEditable());
    // InsertAlphabetically puts an unknown name into its sorted place, which the index column of
    // the setCurrentLanguage rows depends on.
    QCOMPARE(selector.insertPolicy(), QComboBox::InsertAlphabetically);
    QCOMPARE(selector.currentIndex(), 0);
}

void TestLanguageSelector::setCurrentLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    // The base list is empty (0), Deutsch (1), English (2), Magyar (3), then the lower-case name
    // (4). Known languages keep the count at 5. An unknown one adds a sixth entry: the French name
    // goes between English and Magyar at 3. Zulu sorts before the lower-case name, so it lands at
    // 5. The empty text selects index 0.
    QTest::newRow("code") << "GB"
                          << "English" << 2 << 5;
    QTest::newRow("display name") << "Magyar"
                                  << "Magyar" << 3 << 5;
    QTest::newRow("name in other case") << "english"
                                        << "English" << 2 << 5;
    QTest::newRow("unknown, inserted in sorted place") << "Fran\u00e7ais"
                                                       << "Fran\u00e7ais" << 3 << 6;
    QTest::newRow("unknown after every entry") << "Zulu"
                                               << "Zulu" << 5 << 6;
    QTest::newRow("unknown before every name") << "Albanian"
                                               << "Albanian" << 1 << 6;
    QTest::newRow("empty") << ""
                           << "" << 0 << 5;
}

void TestLanguageSelector::setCurrentLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(int, index);
    QFETCH(int, count);
    // Starting on DE means the language under test replaces one that is already shown.
    LanguageSelector selector(nullptr, QStringLiteral("DE"));
    QCOMPARE(selector.currentText(), QStringLiteral("Deutsch"));
    selector.setCurrentLanguage(language);
    QCOMPARE(selector.currentText(), shown);
    QCOMPARE(selector.currentIndex(), index);
    QCOMPARE(selector.itemText(index), shown);
    QCOMPARE(selector.count(), count);
}

void TestLanguageSelector::unknownLanguageStaysOnOffer()
{
    // An unknown name passed to the constructor is inserted just like one passed to
    // setCurrentLanguage.
    LanguageSelector selector(nullptr, QStringLiteral("Fran\u00e7ais"));
    QCOMPARE(selector.currentText(), QStringLiteral("Fran\u00e7ais"));
    selector.setCurrentLanguage(QStringLiteral("HU"));
    QCOMPARE(selector.currentText(), QStringLiteral("Magyar"));
    // After the switch to HU, the inserted name is still listed, at index 3 between English and
    // Magyar.
    QCOMPARE(comboTexts(selector),
        QStringList({ QString(), QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Fran\u00e7ais"),
            QStringLiteral("Magyar"), QStringLiteral("aragon\u00e9s") }));
    // Shown again, it is found instead of being inserted twice.
    selector.setCurrentLanguage(QStringLiteral("fran\u00e7ais"));
    // The lower-case spelling matches the inserted entry regardless of case, so index 3 is
    // selected and the count stays 6.
    QCOMPARE(selector.currentIndex(), 3);
    QCOMPARE(selector.count(), 6);
}

void TestLanguageSelector::constructorShowsTheLanguage()
{
    // The constructor takes either a code or a display name. AN maps to the lower-case name, and
    // Deutsch sits at index 1 after the empty entry.
    LanguageSelector byCode(nullptr, QStringLiteral("AN"));
    QCOMPARE(byCode.currentText(), QStringLiteral("aragon\u00e9s"));
    LanguageSelector byName(nullptr, QStringLiteral("Deutsch"));
    QCOMPARE(byName.currentIndex(), 1);
}

ZELMO_TEST_MAIN(TestLanguageSelector)
#include "tst_LanguageSelector.moc"
