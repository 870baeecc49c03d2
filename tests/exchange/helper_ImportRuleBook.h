#ifndef HELPER_IMPORTRULEBOOK_H
#define HELPER_IMPORTRULEBOOK_H

#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDate>
#include <QTemporaryDir>

/** The generated rule book of 2022 that an import test checks its sheets against, in a folder of its own. */
struct ImportRuleBook
{
    bool open()
    {
        const QString file = dir.filePath(QStringLiteral("book.ldb"));
        return dir.isValid() && writeRuleBook(file, QDate(2022, 1, 1)) && book.open(file, true);
    }

    QTemporaryDir dir;
    ReglementDB book;
};

#endif
