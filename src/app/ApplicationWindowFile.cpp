// The data-file entries of the main-window base: backup copy and the Windows file-access fix.

#include "app/AppLog.h"
#include "app/ApplicationWindow.h"
#include "db/MessageSeam.h"
#include "db/TuvoUtil.h"
#include "widgets/ChooserSeam.h"

#include <QAction>
#include <QSettings>
#include <QSignalBlocker>

bool ApplicationWindow::saveAs()
{
    if (m_DBName.isEmpty())
        return false;
    FileChooserRequest chooser;
    chooser.acceptMode = QFileDialog::AcceptSave;
    chooser.fileMode = QFileDialog::AnyFile;
    chooser.caption = windowTitle();
    chooser.nameFilters = QStringList { QStringLiteral("Zelmo-Qt Datenbank (*.ldb)") };
    const FileChooserAnswer answer = ChooserSeam::chooseFile(chooser, this);
    if (!answer.accepted())
        return true;
    QString target = answer.files.first();
    ensureSuffix(target, QStringLiteral("ldb"));
    qCDebug(zelmoApp) << "copy file to " << target << " ...";
    QString reason;
    const bool copied = copyFile(m_DBName, target, &reason);
    if (!copied) {
        MessageRequest request;
        request.icon = MessageBox::Critical;
        request.title = windowTitle();
        request.text = tr("Die Sicherung ist fehlgeschlagen!<br><br><b>") + reason.toHtmlEscaped();
        request.format = Qt::RichText;
        MessageSeam::show(request, this);
    }
    return copied;
}

void ApplicationWindow::toggleVirtualStore()
{
    if (!m_VirtualStoreAction)
        return;
    QSettings settings;
    const bool on = settings.value(QStringLiteral("EMULATE_VIRTUAL_STORE"), false).toBool();
    MessageRequest request;
    request.icon = MessageBox::Information;
    request.title = windowTitle();
    request.text = (on ? tr("Zur Zeit ist die Windows <b>Problemlösung</b> aktive.<br>Wollen Sie diese nun wieder "
                            "<b>deaktivieren</b>?")
                       : tr("Unter Windows gibt es gelegentlich Probleme mit dem Dateizugriff.<br>Wollen Sie die "
                            "Windows <b>Problemlösung aktivieren</b>?"))
        + tr("<br><br>Sie müssen das <b>Programm neu starten</b>, damit die Änderung aktiv wird.");
    request.buttons = MessageBox::Yes | MessageBox::No;
    request.defaultButton = MessageBox::Yes;
    if (MessageSeam::show(request, this) == MessageBox::Yes)
        settings.setValue(QStringLiteral("EMULATE_VIRTUAL_STORE"), !on);
    const QSignalBlocker blocker(m_VirtualStoreAction);
    m_VirtualStoreAction->setChecked(settings.value(QStringLiteral("EMULATE_VIRTUAL_STORE"), false).toBool());
}
