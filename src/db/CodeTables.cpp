// Which class owns which code table, for row records that carry only the table's name.

#include "db/Federations.h"
#include "db/NameIcon.h"
#include "db/Nations.h"

std::unique_ptr<NameIcon> codeTableRecord(const QString &tableName)
{
    if (tableName == Nations().tableName)
        return std::make_unique<Nations>();
    if (tableName == Federations().tableName)
        return std::make_unique<Federations>();
    return nullptr;
}
