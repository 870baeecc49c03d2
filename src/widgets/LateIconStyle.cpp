#include "widgets/LateIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace {

int loaded = 0;

/**
 * The base style's standard icon, asked for when the icon is first drawn or
 * measured; everything is answered by that icon.
 */
class LoadOnUseEngine : public QIconEngine
{
public:
    LoadOnUseEngine(QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        // Only asked, never changed: QPointer watches no constant object.
        : m_style(style), m_which(which), m_widget(const_cast<QWidget *>(widget))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine *clone() const override
    {
        auto *copy = new LoadOnUseEngine(m_style, m_which, m_widget);
        copy->m_icon = m_icon;
        copy->m_loaded = m_loaded;
        return copy;
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case AvailableSizesHook: {
            auto &argument = *static_cast<AvailableSizesArgument *>(data);
            argument.sizes = icon().availableSizes(argument.mode, argument.state);
            return;
        }
        case IsNullHook:
            *static_cast<bool *>(data) = icon().isNull();
            return;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    QIcon &icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            ++loaded;
            // The style that gave the icon out may be gone (the user chose another one): the one in force answers.
            QStyle *style = m_style ? m_style.data() : QApplication::style();
            if (auto *proxy = qobject_cast<QProxyStyle *>(style))
                style = proxy->baseStyle();
            m_icon = style->standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    QIcon m_icon;
    bool m_loaded = false;
};

} // namespace

LateIconStyle::LateIconStyle(QStyle *base) : QProxyStyle(base)
{
    setObjectName(baseStyle()->objectName());
}

QIcon LateIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // Only the extension buttons' icons, which are asked for without an option: nothing else to keep for later.
    const bool extension
        = standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton;
    if (!extension || option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new LoadOnUseEngine(baseStyle(), standardIcon, widget));
}

int LateIconStyle::loadedIcons()
{
    return loaded;
}
