#ifndef KEYMAPTABLE_H
#define KEYMAPTABLE_H

#include <QString>

/** Which built-in key table the judge uses; the value kept in the property WertungKeyMap. */
enum KeymapType : int { KeymapZelmo = 0, KeymapGorlax = 1, KeymapSymbol = 2 };

/**
 * One built-in key table: for each judging function the label shown on the
 * key pad and the Qt key that triggers it. Entry 0 holds the keyboard
 * modifier that, held down, takes a mark back.
 */
struct KeymapTable
{
    /** Positions of the functions in every table. */
    enum Entry {
        Modifier = 0,
        StepX = 1,
        StepWelle = 2,
        StepStrich = 3,
        StepKreis = 4,
        StepProzent = 5,
        StepTaktisch = 6,
        Mark = 7,
        Abschliessen = 8,
        Clock = 9,
        ClockReset = 10,
        Wechseln = 11,
        Ende = 12,
        Freigeben = 13,
        AmpelRot = 14,
        AmpelGruen = 15,
        EntryCount = 16
    };

    struct Key
    {
        const char *label;
        /** A Qt::Key, or in entry 0 a Qt::KeyboardModifier. */
        int key;
    };

    const char *name;
    Key entries[EntryCount];

    /** The table of a type; any value other than Gorlax or symbols gives the Zelmo table. */
    static const KeymapTable &forType(int type);
    QString label(int entry) const { return QString::fromUtf8(entries[entry].label); }
    int key(int entry) const { return entries[entry].key; }
};

/** "Zelmo" for 0, "Gorlax" for 1, "???" for every other value. */
QString keymapTypeName(int type);

#endif
