#ifndef PRIVATEFOLDER_H
#define PRIVATEFOLDER_H

#include <QString>

/**
 * The folder of this user's run-time files (the debug log and the socket of
 * the single-instance guard): the session's runtime folder (XDG_RUNTIME_DIR)
 * when it is the user's own and closed to everybody else, otherwise ".ViLo_Zelmo-run" in the
 * home folder, which is made for it with mode 0700. Never a shared folder
 * such as the temporary one: there another user could take the names first.
 * Empty when neither can be had.
 */
QString privateRuntimeFolder();

/** Whether path is a folder (no link to one) owned by this user that nobody else may enter. */
bool isPrivateFolder(const QString &path);

#endif
