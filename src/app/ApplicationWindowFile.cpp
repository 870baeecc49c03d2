// The data-file entries of the main-window base: backup copy and the Windows file-access fix.

#include "app/AppLog.h"
#include "app/ApplicationWindow.h"
#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"
#include "widgets/ChooserSeam.h"

#include <QAction>
#include <QSettings>
#include <QSignalBlocker>

namespace {

/**
 * Copies the data file while its connection holds it as a reader: another
 * program may then go on writing into its journal, but commits nothing into
 * the file until the copy is whole. Without an open connection the file is
 * copied as it lies.
 */
bool copyAsReader(TuvoDB *db, const QString &source, const QString &target, QString *reason)
{
    if (!db || !db->isOpen())
        return copyFile(source, target, reason);
    TuvoSavepoint reading(*db, "save_as");
    QueryResult result;
    // Any read takes the file as a reader until the savepoint ends; the schema is the smallest.
    if (!reading.isOpen() || !db->select("SELECT count(*) FROM sqlite_master;", result)) {
        *reason = db->refusalText();
        return false;
    }
    const bool copied = copyFile(source, target, reason);
    reading.commit();
    return copied;
}

} // namespace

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
    bool copied = false;
    {
        // Only the copy is the work: the chooser has had the user's time, and the box comes after.
        const TuvoWork copying(m_DataFile);
        copied = copyAsReader(m_DataFile, m_DBName, target, &reason);
    }
    if (!copied) {
        MessageSeam::inform(this, MessageBox::Critical, windowTitle(),
            tr("Die Sicherung ist fehlgeschlagen!<br><br><b>") + reason.toHtmlEscaped(), Qt::RichText);
    }
    return copied;
}

void ApplicationWindow::toggleVirtualStore()
{
    if (!m_VirtualStoreAction)
        return;
    QSettings settings;
    const bool on = settings.value(QStringLiteral("EMULATE_VIRTUAL_STORE"), false).toBool();
    const QString text = (on ? tr("Zur Zeit ist die Windows <b>Problemlösung</b> aktive.<br>Wollen Sie diese nun "
                                  "wieder <b>deaktivieren</b>?")
                             : tr("Unter Windows gibt es gelegentlich Probleme mit dem Dateizugriff.<br>Wollen Sie "
                                  "die Windows <b>Problemlösung aktivieren</b>?"))
        + tr("<br><br>Sie müssen das <b>Programm neu starten</b>, damit die Änderung aktiv wird.");
    if (MessageSeam::ask(
            this, windowTitle(), text, MessageBox::Yes | MessageBox::No, MessageBox::Yes, MessageBox::Information)
        == MessageBox::Yes)
        settings.setValue(QStringLiteral("EMULATE_VIRTUAL_STORE"), !on);
    const QSignalBlocker blocker(m_VirtualStoreAction);
    m_VirtualStoreAction->setChecked(settings.value(QStringLiteral("EMULATE_VIRTUAL_STORE"), false).toBool());
}
