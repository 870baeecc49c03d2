#ifndef HELPER_LOOKUPS_H
#define HELPER_LOOKUPS_H

#include "RecordingResponder.h"

#include <QStringList>

/** The position of a found record in the list, -1 for none, -2 for one not in it. */
template<typename List, typename Record> int positionIn(const List &list, const Record *found)
{
    if (!found)
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        if (&list.at(i) == found)
            return i;
    }
    return -2;
}

/** The texts of the boxes the responder answered, in order. */
inline QStringList textsOf(const RecordingResponder &responder)
{
    QStringList texts;
    for (const MessageRequest &request : responder.requests)
        texts << request.text;
    return texts;
}

#endif
