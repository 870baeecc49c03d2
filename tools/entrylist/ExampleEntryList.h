#ifndef EXAMPLEENTRYLIST_H
#define EXAMPLEENTRYLIST_H

#include <QDate>
#include <QString>

/** The file name of the example entry list beside the program. */
constexpr const char *ExampleEntryListName = "Beispielmeldung.xml";

/**
 * Writes the example entry list that a new user imports first, in the
 * family's own entry-list format: one club with its contact, three athletes
 * with non-ASCII names and three sheets (two singles, one pairs programme)
 * that pass every check of the demo rule book of the given edition.
 *
 * The list names the edition as its rule book, so that importing it into a
 * program with the demo pack of the same build asks nothing about the rule
 * book. Birth years are counted back from the edition's year, so the age
 * classes stay the same whichever year the build runs in.
 *
 * Returns false with the reason in error when the file cannot be written.
 */
bool writeExampleEntryList(const QString &fileName, const QDate &edition, QString *error = nullptr);

#endif
