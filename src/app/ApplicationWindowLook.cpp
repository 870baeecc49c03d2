// The look and settings of the main window: style, font, name format, decimal
// separator, tool tips, colours and the window size at start.
#include "app/ApplicationWindow.h"

#include "app/AppLog.h"
#include "app/ClickRead.h"
#include "app/TooltipEater.h"
#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "widgets/ChooserSeam.h"
#include "widgets/LateIconStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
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

/** The data file that keeps the settings; null without one. */
TuvoDB *settingsFile()
{
    return TuvoProps::instance()->db();
}

int separatorEntry(char separator)
{
    return separator == '.' ? 147 : 146;
}

} // namespace

void ApplicationWindow::applyStyle(const QString &name)
{
    if (name.isEmpty() || QApplication::style()->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return;
    std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    if (style)
        QApplication::setStyle(new LateIconStyle(style.release()));
}

void ApplicationWindow::showTooltipInForce()
{
    const bool on = TuvoProps::instance()->getInt(TuvoProps::Tooltip) != 0;
    const QSignalBlocker quiet(m_TooltipAction);
    m_TooltipAction->setChecked(on);
    m_TooltipEater->follow(on);
}

void ApplicationWindow::tooltipSwitched(bool on)
{
    const bool stored = m_TooltipEater->setTooltip(on);
    if (stored)
        return;
    showTooltipInForce();
    tellSettingRefused(this);
}

void ApplicationWindow::storeTooltipDefault(bool on)
{
    // Another program's lock refuses the write now and then; the default is in
    // force all the same, the next start stores it, and one line of the log says so.
    TuvoDB *file = settingsFile();
    const TuvoDB::QuietLocks quiet(file);
    if (!m_TooltipEater->setTooltip(on) && file && file->failedOnLock())
        qCDebug(zelmoApp).noquote() << "tool-tip default not stored, write refused:" << file->errorText();
}

void ApplicationWindow::followStoredSettings()
{
    showTooltipInForce();
    if (m_NameFormatGroup) {
        const QAction *shown = m_NameFormatGroup->checkedAction();
        const bool surnameFirst = getNameFormat();
        check(m_NameFormatGroup, surnameFirst ? 142 : 141);
        if (!shown || (shown->data().toInt() == 142) != surnameFirst)
            emit nameFormatChanged();
    }
    if (m_DezimalGroup) {
        const QAction *shown = m_DezimalGroup->checkedAction();
        const int inForce = separatorEntry(getDezimalTrenner());
        check(m_DezimalGroup, inForce);
        if (!shown || shown->data().toInt() != inForce)
            emit dezimalTrennerChanged();
    }
    applyStyle(TuvoProps::instance()->getString(TuvoProps::Style));
}

void ApplicationWindow::styleSelected(QAction *action)
{
    std::unique_ptr<QStyle> style(QStyleFactory::create(action->text()));
    if (!style)
        return;
    const bool stored = TuvoProps::instance()->setString(TuvoProps::Style, action->text());
    // Without a data file the style holds for the session; one the file refused is not in force.
    if (!stored && settingsFile()) {
        tellSettingRefused(this);
        return;
    }
    QApplication::setStyle(new LateIconStyle(style.release()));
}

void ApplicationWindow::nameFormatSelected(QAction *action)
{
    const int id = action->data().toInt();
    qCDebug(zelmoApp, "nameFormatSelected: %d", id);
    const bool before = isSurnameFirst();
    const bool stored = setNameFormat(id == 142 ? 1 : 0);
    // The tick shows the format in force, which a refused choice is not.
    const bool now = isSurnameFirst();
    if (m_NameFormatGroup)
        check(m_NameFormatGroup, now ? 142 : 141);
    if (!stored)
        tellSettingRefused(this);
    else if (now != before)
        emit nameFormatChanged();
}

void ApplicationWindow::dezimalTrennerSelected(QAction *action)
{
    const char before = getDezimalTrenner();
    const bool stored = setDezimalTrenner(action->data().toInt() == 147 ? '.' : ',');
    // A choice the file did not take (another program holds it) is not in
    // force: the tick shows the separator that is, and nothing is redrawn.
    const char now = getDezimalTrenner();
    if (m_DezimalGroup)
        check(m_DezimalGroup, separatorEntry(now));
    if (!stored && settingsFile())
        tellSettingRefused(this);
    else if (now != before)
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

    bool tooltipFound = false;
    const bool tooltips = TuvoProps::instance()->getInt(TuvoProps::Tooltip, &tooltipFound) != 0;
    showTooltipInForce();
    // A file without the choice keeps the default from now on; settings not
    // read yet (another program holds the file) are not written over.
    if (!tooltipFound && !TuvoProps::instance()->readPending())
        storeTooltipDefault(tooltips);

    if (m_NameFormatGroup) {
        const int format = TuvoProps::instance()->getInt(TuvoProps::NameFormat);
        qCDebug(zelmoApp, "NameFormat=%d", format);
        check(m_NameFormatGroup, getNameFormat() ? 142 : 141);
    }
    if (m_DezimalGroup)
        check(m_DezimalGroup, separatorEntry(getDezimalTrenner()));

    applyStyle(TuvoProps::instance()->getString(TuvoProps::Style));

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
