#include "exchange/formats/AddressImport.h"

#include "competition/ACCompetitorData.h"
#include "db/UciLicence.h"

#include <iterator>

namespace {

// Case folding code point by code point, as QString::compare folds when it
// ignores case: texts that compare equal that way get the same key.
void appendFolded(QString &key, const QString &text, bool lettersAndNumbersOnly)
{
    const QVector<uint> points = text.toUcs4();
    for (const uint point : points) {
        const uint folded = QChar::toCaseFolded(point);
        if (lettersAndNumbersOnly && !QChar::isLetterOrNumber(folded))
            continue;
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(static_cast<char16_t>(folded)));
        }
    }
}

// Two clubs that Club::isSame accepts share this key: their normalised names
// are equal ignoring case, or (names that normalise to nothing) the names are.
QString clubKey(const Club &club)
{
    const QString &normalized = club.normalized();
    QString key = normalized.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    appendFolded(key, normalized.isEmpty() ? club.Name.simplified() : normalized, false);
    return key;
}

// Two persons that Athlete::isSame accepts share this key. The sameness test
// compares names without blanks, full stops and hyphens, ignoring case; the
// key keeps only their letters and digits, which those rules never change.
QString athleteKey(const Athlete &athlete)
{
    const int year = athlete.birthDate.isValid() ? athlete.birthDate.year() : 0;
    QString key = QString::number(athlete.Verein) + QLatin1Char('\1') + QString::number(year) + QLatin1Char('\1');
    appendFolded(key, athlete.Vorname, true);
    key += QLatin1Char('\1');
    appendFolded(key, athlete.Nachname, true);
    return key;
}

struct CategoryRule
{
    const char *piece;
    Qt::CaseSensitivity cs;
    int value;
};

// First match wins. "Damen" is a women's class as "Frauen" is; without its
// own line it would fall to the last rule and be read as male.
const CategoryRule genderRules[] = {
    { "innen", Qt::CaseSensitive, 2 },
    { "Frauen", Qt::CaseSensitive, 2 },
    { "Damen", Qt::CaseSensitive, 2 },
    { "eibl", Qt::CaseSensitive, 2 },
    { "female", Qt::CaseInsensitive, 2 },
    { "omen", Qt::CaseInsensitive, 2 },
    { "girl", Qt::CaseInsensitive, 2 },
};

const CategoryRule ageClassRules[] = {
    { "Frauen", Qt::CaseSensitive, 7 },
    { "ner", Qt::CaseSensitive, 7 },
    { "Elite", Qt::CaseInsensitive, 7 },
    { "Men", Qt::CaseInsensitive, 7 },
    { "Junior", Qt::CaseInsensitive, 6 },
    { "U19", Qt::CaseSensitive, 6 },
    { "U9", Qt::CaseSensitive, 1 },
    { "U11", Qt::CaseSensitive, 2 },
    { "U13", Qt::CaseSensitive, 3 },
    { "U15", Qt::CaseSensitive, 4 },
};

// Brings the index up to the list (which only grows, or was emptied), then
// answers the position of the first entry, in list order, that is the same
// record as the probe and has another ID (-1 for none). Keys never differ for
// the same record, so only the probe's bucket is tested.
template<typename T, typename Key>
int positionInIndex(
    const TuvoDBList<T> &list, QHash<QString, QVector<int>> &index, int &indexed, const T &probe, Key key)
{
    if (list.size() < indexed) {
        index.clear();
        indexed = 0;
    }
    for (; indexed < list.size(); ++indexed)
        index[key(list.at(indexed))].append(indexed);
    for (const int position : index.value(key(probe))) {
        const T &entry = list.at(position);
        if (entry.ID != probe.ID && entry.isSame(probe))
            return position;
    }
    return -1;
}

int firstMatch(const CategoryRule *rules, int count, const QString &text, int none)
{
    for (int i = 0; i < count; ++i) {
        if (text.contains(QLatin1String(rules[i].piece), rules[i].cs))
            return rules[i].value;
    }
    return none;
}

} // namespace

AddressImport::AddressImport(const QString &fileName) : fileName(fileName)
{ }

AddressImport::~AddressImport() = default;

bool AddressImport::readAll()
{
    clubs.clear();
    athletes.clear();
    m_clubIndex.clear();
    m_clubsIndexed = 0;
    m_athleteIndex.clear();
    m_athletesIndexed = 0;
    if (readClubs())
        return readAthletes();
    if (errorText.isEmpty())
        errorText = noClubFound();
    return false;
}

QString AddressImport::noClubFound()
{
    return tr("keinen Verein gefunden") + QStringLiteral("<br><br>");
}

int AddressImport::findClubId(const Club &club)
{
    const int position = positionInIndex(clubs, m_clubIndex, m_clubsIndexed, club, clubKey);
    return position < 0 ? 0 : clubs.at(position).ID;
}

bool AddressImport::addClub(const Club &club)
{
    // A federation's list names the club again at every starter: the same club is found through the index, not by
    // walking the clubs listed before it.
    const int position = positionInIndex(clubs, m_clubIndex, m_clubsIndexed, club, clubKey);
    if (position >= 0) {
        Club &entry = clubs[position];
        entry.merge(club, false, nullptr);
        entry.contact.Attributes |= ATTRIBUTE_CONTACT;
        return true;
    }
    clubs.append(club);
    Club &added = clubs.last();
    if (club.ID == 0) {
        added.contact.Attributes |= ATTRIBUTE_CONTACT;
        added.ID = -clubs.size();
    }
    return true;
}

int AddressImport::findAthleteId(const Athlete &athlete)
{
    const int position = positionInIndex(athletes, m_athleteIndex, m_athletesIndexed, athlete, athleteKey);
    return position < 0 ? 0 : athletes.at(position).ID;
}

bool AddressImport::addAthlete(const Athlete &athlete)
{
    if (findAthleteId(athlete) != 0)
        return true;
    athletes.append(athlete);
    Athlete &added = athletes.last();
    if (added.Nation.isEmpty())
        added.Nation = nationFromLicence(added.Lizense);
    if (added.ID == 0)
        added.ID = -athletes.size();
    if (added.Attributes == 0)
        added.Attributes = ATTRIBUTE_ATHLETE;
    return true;
}

void AddressImport::parseCategoryText(ACCompetitorData &competitor, const QString &text)
{
    if (text.isEmpty())
        return;
    competitor.setGender(firstMatch(genderRules, int(std::size(genderRules)), text, 1));

    AK ak = firstMatch(ageClassRules, int(std::size(ageClassRules)), text, 0);
    if (ak == 0
        && (text.contains(QLatin1String("Sch")) || text.contains(QLatin1String("pupil"), Qt::CaseInsensitive))) {
        // Pupils' classes go by their letter, D the youngest.
        if (text.contains(QLatin1Char('D')))
            ak = 1;
        else if (text.contains(QLatin1Char('C')))
            ak = 2;
        else if (text.contains(QLatin1Char('B')))
            ak = 3;
        else if (text.contains(QLatin1Char('A')))
            ak = 4;
        else
            ak = 5;
    }
    competitor.setAgeClass(ak);
}
