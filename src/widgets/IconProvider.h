#ifndef ICONPROVIDER_H
#define ICONPROVIDER_H

#include <QFileIconProvider>

/**
 * The icons of the file browser: file-kind icons for files, and pictures of
 * their own for the computer, the program's document folder and the
 * download folder.
 */
class IconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
};

#endif
