#ifndef LATEICONSTYLE_H
#define LATEICONSTYLE_H

#include <QProxyStyle>

/**
 * The application's style, whose icons of the extension buttons of menu and
 * tool bars are loaded when they are first drawn or measured.
 *
 * Every menu bar makes its extension button (shown only when the bar is too
 * narrow for its menus) with its icon, and the style reads that icon's
 * pictures from files: the first picture read loads Qt's picture readers, a
 * good part of the start, for a button that is hardly ever seen. Everything
 * else is the base style's, and so is the icon once it is used. The style
 * bears the base's object name, by which the program knows the style in force.
 */
class LateIconStyle : public QProxyStyle
{
public:
    /** Takes ownership of base, as QProxyStyle does. */
    explicit LateIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;

    /** How many icons given out late were loaded so far in this run. */
    static int loadedIcons();
};

#endif
