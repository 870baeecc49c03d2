/*
 * Keeps the built-in nation list and gives Nations its table name, its seeding and its look-ups. A
 * new Nations record names the table "Nations". When that table is first created, seedRows stores
 * each built-in code and English name together with its flag from the LOGOS/Nationen/ folder.
 * getCodes reads the codes back and falls back to the built-in list, so a caller always gets some
 * codes. byName and byID hand the search to the NameIcon templates with Nations as the record
 * type.
 */
#include "db/Nations.h"

namespace {

// The built-in nations in table order; the long names are English and stay spelled as stored before.
const char *const builtInNations[][2] = {
    { "ARM", "Armenia" },
    { "AUS", "Australia" },
    { "AUT", "Austria" },
    { "BEL", "Belgium" },
    { "BRA", "Brazil" },
    { "CAN", "Canada" },
    { "CRO", "Croatia" },
    { "CZE", "Czech Republic" },
    { "DEN", "Denmark" },
    { "ESP", "Spain" },
    { "FRA", "France" },
    { "GBR", "Great Britain" },
    { "GER", "Germany" },
    { "GRE", "Greece" },
    { "HKG", "Hong Kong, China" },
    { "HUN", "Hungary" },
    { "IRL", "Ireland" },
    { "ITA", "Italy" },
    { "JPN", "Japan" },
    { "LIE", "Lichtenstein" },
    { "LUX", "Luxembourg" },
    { "MAC", "Macao, China" },
    { "MAS", "Malaysia" },
    { "NED", "Netherlands" },
    { "NOR", "Norway" },
    { "PER", "Peru" },
    { "POL", "Poland" },
    { "POR", "Portugal" },
    { "ROU", "Romania" },
    { "SIN", "Singapore" },
    { "SUI", "Switzerland" },
    { "SVK", "Slovakia" },
    { "TUR", "Turkey" },
    { "UNK", "UNKNOWN" },
    { "UKR", "Ukraine" },
    { "USA", "United States of Amerika" },
};

// The whole array's size divided by one row's size (two pointers) gives the row count, 36 here, so
// adding a row needs no other change.
const int nationCount = int(sizeof builtInNations / sizeof builtInNations[0]);

} // namespace

void defaultNationCodes(QStringList &codes)
{
    // Cleared first: calling it on a filled list replaces the list rather than appending 36 more
    // codes.
    codes.clear();
    for (int i = 0; i < nationCount; ++i)
        codes.append(QString::fromUtf8(builtInNations[i][0]));
}

Nations::Nations()
{
    tableName = QStringLiteral("Nations");
}

Nations::~Nations() = default;

bool Nations::seedRows(TuvoDB &db)
{
    seedFrom(db, builtInNations, nationCount, QStringLiteral("LOGOS/Nationen/"));
    // Reports success whatever seedFrom managed to store.
    return true;
}

bool Nations::getCodes(TuvoDB &db, QStringList &codes)
{
    // selectCodes appends, so codes left over from the caller would otherwise stay in front.
    codes.clear();
    bool seeded = false;
    // The nation chooser always needs something to offer.
    if (Nations().selectCodes(db, codes, seeded) && !codes.isEmpty())
        return seeded;
    // Reached when the table cannot be read or holds no rows; the built-in list stands in and the
    // return value is true.
    defaultNationCodes(codes);
    return true;
}

Nations Nations::byName(TuvoDB &db, const QString &code)
{
    return findByName<Nations>(db, code);
}

Nations Nations::byID(TuvoDB &db, int id)
{
    return findByID<Nations>(db, id);
}
