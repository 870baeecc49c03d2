#ifndef HELPER_NETMESSAGES_H
#define HELPER_NETMESSAGES_H

#include "db/MessageSeam.h"
#include "net/NetMessageSeam.h"

/**
 * Hands the network classes' message boxes on to the program's message seam,
 * as the program does at start-up, so that a RecordingResponder answers them
 * and a box that nobody answers fails the test.
 */
inline void routeNetMessagesToMessageSeam()
{
    NetMessageSeam::setResponder([](const NetMessage &message) {
        MessageRequest request;
        request.icon = static_cast<MessageBox::Icon>(message.icon);
        request.title = message.title;
        request.text = message.text;
        request.details = message.details;
        request.buttons = MessageBox::StandardButtons(int(message.buttons));
        request.defaultButton = static_cast<MessageBox::StandardButton>(message.defaultButton);
        request.format = message.format;
        return static_cast<QMessageBox::StandardButton>(MessageSeam::show(request));
    });
}

#endif
