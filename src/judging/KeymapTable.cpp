#include "judging/KeymapTable.h"

namespace {

// Keys may stand in two entries of different groups (W for Welle and for
// changing the starter); the groups switched on decide which one acts.
const KeymapTable kZelmo { "Zelmo",
    { { "Shift", Qt::ShiftModifier }, { "Q", Qt::Key_Q }, { "W", Qt::Key_W }, { "E", Qt::Key_E }, { "R", Qt::Key_R },
        { "L", Qt::Key_L }, { "K", Qt::Key_K }, { "M", Qt::Key_M }, { "->", Qt::Key_Right }, { "S", Qt::Key_S },
        { "0", Qt::Key_0 }, { "W", Qt::Key_W }, { "A", Qt::Key_A }, { "F", Qt::Key_F }, { "R", Qt::Key_R },
        { "G", Qt::Key_G } } };

const KeymapTable kGorlax { "Gorlax",
    { { "Strg", Qt::ControlModifier }, { "F6", Qt::Key_F6 }, { "F8", Qt::Key_F8 }, { "F10", Qt::Key_F10 },
        { "F12", Qt::Key_F12 }, { "F4", Qt::Key_F4 }, { "F2", Qt::Key_F2 }, { "M", Qt::Key_M }, { "F1", Qt::Key_F1 },
        { "T", Qt::Key_T }, { "R", Qt::Key_R }, { "W", Qt::Key_W }, { "A", Qt::Key_A }, { "F", Qt::Key_F },
        { "R", Qt::Key_R }, { "G", Qt::Key_G } } };

// The Zelmo keys with the fault symbols as labels.
const KeymapTable kSymbol { "Zelmo",
    { { "+", Qt::ShiftModifier }, { "X", Qt::Key_Q }, { "W", Qt::Key_W }, { "|", Qt::Key_E }, { "o", Qt::Key_R },
        { "%", Qt::Key_L }, { "T", Qt::Key_K }, { "M", Qt::Key_M }, { "->", Qt::Key_Right }, { "S", Qt::Key_S },
        { "0", Qt::Key_0 }, { "W", Qt::Key_W }, { "A", Qt::Key_A }, { "F", Qt::Key_F }, { "R", Qt::Key_R },
        { "G", Qt::Key_G } } };

} // namespace

const KeymapTable &KeymapTable::forType(int type)
{
    switch (type) {
    case KeymapGorlax:
        return kGorlax;
    case KeymapSymbol:
        return kSymbol;
    default:
        return kZelmo;
    }
}

QString keymapTypeName(int type)
{
    switch (type) {
    case KeymapZelmo:
        return QStringLiteral("Zelmo");
    case KeymapGorlax:
        return QStringLiteral("Gorlax");
    default:
        return QStringLiteral("???");
    }
}
