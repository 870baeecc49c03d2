/*
 * Seeds and reads the Federations code table. A fixed list of code and name pairs fills a new
 * table, together with the logo folder prefix. The lookups by code and by id go through NameIcon's
 * templated finders. getCodes answers true only when reading the codes also created and seeded the
 * table in this same call.
 */
#include "db/Federations.h"

namespace {

// The texts are UTF-8: "THÜ" ends in U+00DC.
const char *const builtInFederations[][2] = {
    { "BAD", "Baden" },
    { "BAY", "Bayern" },
    { "BER", "Berlin" },
    { "BRA", "Brandenburg" },
    { "BRE", "Bremen" },
    { "HAM", "Hamburg" },
    { "HES", "Hessen" },
    { "MEV", "Mecklenburg-Vorpommern" },
    { "NDS", "Niedersachsen" },
    { "NRW", "Nordrhein-Westfalen" },
    { "RLP", "Rheinland-Pfalz" },
    { "SAR", "Saarland" },
    { "SAC", "Sachsen" },
    { "SAH", "Sachsen-Anhalt" },
    { "SLH", "Schleswig-Holstein" },
    { "TH\xC3\x9C", "Th\xC3\xBCringen" },
    { "WTB", "W\xC3\xBCrttemberg" },
};

// The count comes from the array, so adding a pair needs no other change.
const int federationCount = int(sizeof builtInFederations / sizeof builtInFederations[0]);

} // namespace

Federations::Federations()
{
    tableName = QStringLiteral("Federations");
}

Federations::~Federations() = default;

bool Federations::seedRows(TuvoDB &db)
{
    seedFrom(db, builtInFederations, federationCount, QStringLiteral("LOGOS/Verband/"));
    return true;
}

bool Federations::getCodes(TuvoDB &db, QStringList &codes)
{
    codes.clear();
    bool seeded = false;
    // A default Federations supplies the table name; selectCodes sets seeded.
    return Federations().selectCodes(db, codes, seeded) && seeded;
}

Federations Federations::byName(TuvoDB &db, const QString &code)
{
    return findByName<Federations>(db, code);
}

Federations Federations::byID(TuvoDB &db, int id)
{
    return findByID<Federations>(db, id);
}
