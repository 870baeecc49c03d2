// The look and settings of the main window: style, font, name format, decimal
// separator, tool tips, colours and the window size at start.
#include "app/ApplicationWindow.h"

#include "app/AppLog.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "widgets/ChooserSeam.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

const char *const globalFontKey = "GlobalFont";

QAction *actionWithId(QActionGroup *group, int id)
{
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

void check(QActionGroup *group, int id)
{
    if (QAction *action = actionWithId(group, id))
        action->setChecked(true);
}

} // namespace

void ApplicationWindow::styleSelected(QAction *action)
{
    std::unique_ptr<QStyle> style(QStyleFactory::create(action->text()));
    if (!style)
        return;
    TuvoProps::instance()->setString(TuvoProps::Style, action->text());
    QApplication::setStyle(style.release());
}

void ApplicationWindow::nameFormatSelected(QAction *action)
{
    const int id = action->data().toInt();
    qCDebug(zelmoApp, "nameFormatSelected: %d", id);
    setNameFormat(id == 142 ? 1 : 0);
}

void ApplicationWindow::dezimalTrennerSelected(QAction *action)
{
    const char before = getDezimalTrenner();
    setDezimalTrenner(action->data().toInt() == 147 ? '.' : ',');
    // A choice the file did not take (another program holds it) is not in
    // force: the tick shows the separator that is, and nothing is redrawn
    // (the points shown would be read again from the held file).
    const char now = getDezimalTrenner();
    if (m_DezimalGroup)
        check(m_DezimalGroup, now == '.' ? 147 : 146);
    if (now != before)
        emit dezimalTrennerChanged();
}

void ApplicationWindow::chooseFont()
{
    FontChooserRequest request;
    request.initial = font();
    const FontChooserAnswer answer = ChooserSeam::chooseFont(request, this);
    if (!answer.accepted)
        return;
    QApplication::setFont(answer.font);

    if (MessageSeam::ask(this, windowTitle(), tr("Möchten Sie diese Einstellung in Zukunft immer verwenden?"),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes)
        == MessageBox::Yes)
        QSettings().setValue(QLatin1String(globalFontKey), answer.font);
}

void ApplicationWindow::restoreSettings()
{
    languageChanged();

    // Switching the action on stores the choice again through its toggled signal.
    if (TuvoProps::instance()->getInt(TuvoProps::Tooltip) != 0)
        m_TooltipAction->setChecked(true);

    if (m_NameFormatGroup) {
        const int format = TuvoProps::instance()->getInt(TuvoProps::NameFormat);
        qCDebug(zelmoApp, "NameFormat=%d", format);
        check(m_NameFormatGroup, getNameFormat() ? 142 : 141);
    }
    if (m_DezimalGroup)
        check(m_DezimalGroup, getDezimalTrenner() == '.' ? 147 : 146);

    QAction stored(TuvoProps::instance()->getString(TuvoProps::Style), this);
    styleSelected(&stored);

    // A value that is no font (a hand-edited settings file) leaves the font as it is.
    const QVariant value = QSettings().value(QLatin1String(globalFontKey));
    QFont font;
    if (value.type() == QVariant::Font) {
        font = value.value<QFont>();
    } else if (value.canConvert<QString>()) {
        // A font written as text: family and a point size at least.
        const QString text = value.toString();
        const QStringList fields = text.split(QLatin1Char(','));
        QFont described;
        if (fields.size() >= 2 && fields.at(1).trimmed().toDouble() > 0 && described.fromString(text))
            font = described;
    }
    if (font != QFont())
        QApplication::setFont(font);

    QRect available;
    if (const QScreen *screen = this->screen())
        available = screen->availableGeometry();
    adjustSize();
    updateGeometry();
    const QSize hint = sizeHint();
    const QSize most(available.width(), available.height() - 100);
    qCDebug(
        zelmoApp, "height: hint=%d / %d   maxScreen=%d / %d", hint.width(), hint.height(), most.width(), most.height());
    resize(hint.boundedTo(most));
}

void ApplicationWindow::setupColors()
{
    QPalette palette = this->palette();
    const auto set = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour) {
        palette.setBrush(group, role, QBrush(colour));
    };
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        set(group, QPalette::Window, Qt::lightGray);
        set(group, QPalette::Base, Qt::white);
        set(group, QPalette::WindowText, Qt::black);
        set(group, QPalette::Text, Qt::black);
        set(group, QPalette::Button, Qt::lightGray);
        set(group, QPalette::ButtonText, Qt::black);
        set(group, QPalette::AlternateBase, Qt::white);
        set(group, QPalette::BrightText, Qt::blue);
        set(group, QPalette::Light, Qt::white);
        set(group, QPalette::Midlight, Qt::white);
        set(group, QPalette::Dark, Qt::darkGray);
        set(group, QPalette::Mid, Qt::gray);
        set(group, QPalette::Shadow, Qt::black);
        set(group, QPalette::Highlight, QColor(0xff, 0x9e, 0x39));
        set(group, QPalette::HighlightedText, Qt::black);
    }
    // Disabled texts halfway between the text and the window colour.
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor mid(
        (text.red() + window.red()) / 2, (text.green() + window.green()) / 2, (text.blue() + window.blue()) / 2);
    const QPalette::ColorGroup off = QPalette::Disabled;
    set(off, QPalette::Window, Qt::lightGray);
    set(off, QPalette::Base, Qt::white);
    set(off, QPalette::WindowText, mid);
    set(off, QPalette::Text, mid);
    set(off, QPalette::Button, Qt::gray);
    set(off, QPalette::ButtonText, mid);
    set(off, QPalette::AlternateBase, Qt::red);
    set(off, QPalette::BrightText, Qt::blue);
    set(off, QPalette::Light, Qt::lightGray);
    set(off, QPalette::Midlight, Qt::lightGray);
    set(off, QPalette::Dark, Qt::darkGray);
    set(off, QPalette::Mid, Qt::gray);
    set(off, QPalette::Shadow, Qt::black);
    set(off, QPalette::Highlight, QColor(0xef, 0xa5, 0x10));
    set(off, QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(palette);
}
