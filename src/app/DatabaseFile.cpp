#include "app/DatabaseFile.h"

#include "app/AppLog.h"
#include "app/BuildSettings.h"
#include "app/PlatformFolders.h"
#include "db/DurableFile.h"
#include "db/FileSeam.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cerrno>
#include <memory>
#include <optional>

namespace {

// Every box here comes at the start, before a language (and Qt's translation of its
// buttons) is installed: the boxes bring German buttons (MessageSeam::informInGerman).
QString tr(const char *text)
{
    return QCoreApplication::translate("ApplicationWindow", text);
}

/** Copies below this size hold no data file of ours. */
const qint64 smallestDatabase = 2048;

QString windowTitleOf(QWidget *window)
{
    return window ? window->windowTitle() : QCoreApplication::applicationName();
}

void tellMigrationFailed(const QString &source)
{
    const QString mail = QStringLiteral("mailto:%1?subject=Windows Migration&body=alte Installation:%2")
                             .arg(QStringLiteral(ZELMO_SUPPORT_MAIL), source);
    const QString text
        = tr("Bei der <b> Übernahme </b>der Daten Ihrer bisherigen Installation ist ein <b>Problem</b> "
             "aufgetreten!<br>Die Daten konnten nicht von: <b>'%1'</b> übernommen werden.<p>Bitte setzen Sie "
             "sich mit dem Hersteller in Verbindung ")
              .arg(source.toHtmlEscaped())
        + QStringLiteral("<a href=\"%1\">%2</a>")
              .arg(QString::fromUtf8(QUrl(mail).toEncoded()).toHtmlEscaped(),
                  QStringLiteral(ZELMO_SUPPORT_MAIL).toHtmlEscaped());
    MessageSeam::informInGerman(nullptr, MessageBox::Warning, QStringLiteral("Windows Migration"), text, Qt::RichText);
}

/** The first line of the old-path file (Latin-1, up to a line end or NUL); the file is renamed so this runs once. */
QString takeOldFolder(const QString &oldPathFile)
{
    QFile file(oldPathFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = file.readLine(4096);
    file.close();
    const QString done = oldPathFile + QStringLiteral(".txt");
    QFile::remove(done);
    QFile::rename(oldPathFile, done);

    const int zero = line.indexOf('\0');
    if (zero >= 0)
        line.truncate(zero);
    QString folder = QString::fromLatin1(line);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder.remove(QLatin1Char('\n'));
    // Written on Windows, the line may end in a carriage return too.
    folder.remove(QLatin1Char('\r'));
    return folder;
}

void migrate(const QString &target, const QString &fileName, const QString &oldPathName)
{
    const QString oldPathFile = QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_") + oldPathName;
    if (!QFileInfo::exists(oldPathFile))
        return;
    const QString folder = takeOldFolder(oldPathFile);
    if (folder.isEmpty())
        return;
    const int version = PlatformFolders::windowsVersion();
    qCDebug(zelmoApp) << "Windows version:" << version;

    QString source = folder + QLatin1Char('/') + fileName;
    // From Vista on, Windows kept what an old installation wrote into its
    // program folder in the user's virtual store.
    if (folder.contains(QLatin1String("C:/program"), Qt::CaseInsensitive) && version > 127) {
        const int slash = folder.indexOf(QLatin1Char('/'));
        const QString candidate = PlatformFolders::localAppData() + QStringLiteral("/VirtualStore") + folder.mid(slash)
            + QLatin1Char('/') + fileName;
        const QFileInfo info(candidate);
        if (info.exists() && info.size() > smallestDatabase)
            source = candidate;
    }
    const QFileInfo info(source);
    if (info.exists() && info.isFile() && info.size() >= smallestDatabase && copyFile(source, target))
        return;
    tellMigrationFailed(source);
}

} // namespace

QString getFullDBName(const char *fileName, const QString &oldPathName)
{
    const QString alternative = QSettings().value(QStringLiteral("ALTERNATIVE_DB")).toString();
    if (!alternative.isEmpty()) {
        MessageSeam::informInGerman(nullptr, MessageBox::Information, QCoreApplication::applicationName(),
            tr("Hinweis:<p>Sie verwenden die <b>alternative Datenbank</b><br>'%1'").arg(alternative.toHtmlEscaped()),
            Qt::RichText);
        return alternative;
    }

    qCDebug(zelmoApp) << "getFullDBName for package" << QCoreApplication::applicationName();
    const QString folder = PlatformFolders::localAppData() + QStringLiteral("/ViLo_Zelmo/databases/");
    // Made for the data file, each folder's name on disk before the file is: a power cut after the first evening
    // must not take the folder with every judgement in it. A folder not made fails the open, which says so.
    QString reason;
    if (!DurableFile::makeFolders(folder, &reason))
        qCWarning(zelmoApp).noquote() << "the data file's folder was not made:" << folder << reason;
    const QString name = QString::fromUtf8(fileName);
    const QString path = folder + name;
    if (QFileInfo::exists(path))
        return path;
    migrate(path, name, oldPathName);
    return path;
}

namespace {

/**
 * The files beside a data file that SQLite reads as part of it: the journal of
 * an unfinished write (the pages as they were before it, which a rollback puts
 * back) and the write-ahead log of a file another program put into that mode
 * (commits not yet in the file). The program's own connections use the
 * journal; the log's index "-shm" is rebuilt from the log by the next
 * connection and goes with neither name.
 */
const QStringList &sideEndings()
{
    static const QStringList endings { QStringLiteral("-journal"), QStringLiteral("-wal") };
    return endings;
}

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool nameAndSidesFree(const QString &name)
{
    if (taken(name))
        return false;
    for (const QString &ending : sideEndings()) {
        if (taken(name + ending))
            return false;
    }
    return true;
}

/**
 * Gives the side file a second name beside the moved file: linked, or where the
 * file system has no links (or refuses one), copied whole (synced, under its
 * name only once complete, never over anything). Either way the side file's
 * bytes lie under both names, and its old name is still SQLite's for the file
 * it belongs to. Renaming it instead would leave the data file without it under
 * the old name until the data file follows: a start in that moment reads the
 * file half changed, as if whole.
 */
bool keepSideFile(const QString &side, const QString &kept)
{
    const int error = FileSeam::link(side, kept);
    if (error == 0)
        return true;
    qCWarning(zelmoApp).noquote() << "no link of" << side << "as" << kept << qt_error_string(error)
                                  << "- copied instead";
    QFile file(side);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString reason;
    if (file.error() != QFileDevice::NoError || !DurableFile::writeFile(kept, bytes, DurableFile::NoReplace, &reason)) {
        qCWarning(zelmoApp).noquote() << "could not copy" << side << "to" << kept << reason;
        return false;
    }
    return true;
}

} // namespace

QString asideName(const QString &fileName)
{
    const QString stamp = TimeSource::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = QStringLiteral("%1.%2.bad").arg(fileName, stamp);
    // An earlier file moved aside keeps its name and its side files: a side file of another's left at a name
    // would be read as this one's.
    for (int n = 2; !nameAndSidesFree(name); ++n)
        name = QStringLiteral("%1.%2-%3.bad").arg(fileName, stamp).arg(n);
    return name;
}

MovedAside moveAside(const QString &fileName, QString *aside)
{
    // A file moved without the journal of its unfinished write reads half changed, silently; a journal left
    // beside another file is rolled into it, or dropped by SQLite beside a new empty one. So the file and each
    // side file lie together under one pair of names at every instant a kill or a power cut may fall on:
    //  1. each side file gets its second name beside the new one (a link, else a whole copy), and the folder is
    //     synced: under the new names lies a side file without its data file, which SQLite never reads;
    //  2. the data file is renamed in one step, and the folder synced: the data file has one name at every
    //     instant, with its side file beside it under either (under two names, a start that found it usable
    //     would write into the moved copy, which its kept journal would then undo in part);
    //  3. the side files' old names go, and the folder is synced, before anything is made under the old name:
    //     left there, a side file without its data file is removed by SQLite when it makes the new file.
    // The journal itself is never written again: a second name of it is only read or removed.
    const QString target = asideName(fileName);
    const QString folder = QFileInfo(fileName).absolutePath();
    QStringList sides;
    QStringList kept;
    for (const QString &ending : sideEndings()) {
        if (!taken(fileName + ending))
            continue;
        if (!keepSideFile(fileName + ending, target + ending)) {
            for (const QString &made : qAsConst(kept))
                FileSeam::remove(made);
            return MovedAside::NotMoved;
        }
        sides << fileName + ending;
        kept << target + ending;
    }
    QString reason;
    if (!sides.isEmpty() && !DurableFile::syncFolder(folder, &reason)) {
        qCWarning(zelmoApp).noquote() << "the side files' new names are not on disk:" << folder << reason;
        for (const QString &made : qAsConst(kept))
            FileSeam::remove(made);
        return MovedAside::NotMoved;
    }
    const int renamed = FileSeam::rename(fileName, target, false);
    if (renamed != 0) {
        qCWarning(zelmoApp).noquote() << "could not move" << fileName << "to" << target << qt_error_string(renamed);
        for (const QString &made : qAsConst(kept))
            FileSeam::remove(made);
        return MovedAside::NotMoved;
    }
    *aside = target;
    if (!DurableFile::syncFolder(folder, &reason)) {
        qCWarning(zelmoApp).noquote() << "the moved file's name is not on disk:" << target << reason;
        return MovedAside::MovedOnly;
    }
    for (const QString &side : qAsConst(sides)) {
        const int removed = FileSeam::remove(side);
        if (removed != 0 && removed != ENOENT) {
            qCWarning(zelmoApp).noquote() << "could not remove" << side << qt_error_string(removed);
            return MovedAside::MovedOnly;
        }
    }
    if (!sides.isEmpty() && !DurableFile::syncFolder(folder, &reason)) {
        qCWarning(zelmoApp).noquote() << "the side files' old names are still on disk:" << folder << reason;
        return MovedAside::MovedOnly;
    }
    return MovedAside::Moved;
}

bool askToWaitForDataFile(QWidget *window, const QString &fileName)
{
    MessageRequest question;
    question.icon = MessageBox::Warning;
    question.title = windowTitleOf(window);
    question.text = tr("Die Datendatei '<b>%1</b>' wird gerade von einem anderen Programm benutzt, zum Beispiel "
                       "von einer Datensicherung, einem zweiten Programm dieser Art oder einem Datenbank-Programm."
                       "<br><br>Schließen Sie das andere Programm und wählen Sie <b>Wiederholen</b>. "
                       "<b>Beenden</b> beendet dieses Programm; die Datei bleibt unverändert.")
                        .arg(fileName.toHtmlEscaped());
    question.format = Qt::RichText;
    question.ownButtons = { { tr("Wiederholen"), MessageBox::AcceptRole, QIcon() },
        { tr("Beenden"), MessageBox::RejectRole, QIcon() } };
    question.defaultOwnButton = 0;
    return MessageSeam::choose(question, window) == 0;
}

namespace {

/**
 * Shows, while the start's open waits for a data file that another program
 * holds, that the program is waiting for it, and lets the user stop: its
 * "Beenden" (or closing it) ends the wait, and the start ends.
 */
class DataFileWait : public QDialog
{
public:
    DataFileWait(const QString &title, const QString &fileName)
    {
        setObjectName(QStringLiteral("dataFileWait"));
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        auto *text = new QLabel(tr("Die Datendatei '<b>%1</b>' wird gerade von einem anderen Programm benutzt."
                                   "<br><br>Das Programm wartet, bis sie frei ist.")
                                    .arg(fileName.toHtmlEscaped()),
            this);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(this);
        QPushButton *end = buttons->addButton(tr("Beenden"), QDialogButtonBox::RejectRole);
        end->setObjectName(QStringLiteral("end"));
        // Only a click ends: a Return meant for the question before must not end the program.
        end->setAutoDefault(false);
        end->setDefault(false);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    }

    bool ended() const { return m_ended; }

    void done(int result) override
    {
        // Any way out of the window (the button, its close box, Escape, the end of the session) stops the wait.
        m_ended = true;
        TuvoWait::endWork();
        QDialog::done(result);
    }

private:
    bool m_ended = false;
};

/**
 * The start's open of the data file: work the user waits for, under a busy
 * cursor and the usual wait. A wait longer than a click shows that the
 * program waits (where there is a screen); ended tells whether the user
 * stopped it there, or the program is being ended from outside.
 */
bool openAsWork(QWidget *window, TuvoDB *database, const QString &fileName, bool *ended = nullptr)
{
    TuvoWork opening(database);
    std::unique_ptr<DataFileWait> shown;
    // The window says that the program waits: the busy cursor would keep the user from its button.
    std::optional<CursorLift> lifted;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        opening.whileWaiting([&](qint64 waitedMs) {
            if (waitedMs < TuvoDB::clickWaitMs)
                return;
            if (!shown) {
                qCInfo(zelmoApp).noquote() << "waiting for the data file:" << fileName;
                shown = std::make_unique<DataFileWait>(windowTitleOf(window), fileName);
                lifted.emplace();
                shown->show();
            }
            // The window is drawn and its button heard while the open waits.
            QCoreApplication::processEvents();
        });
    }
    const bool opened = database->open(fileName, false);
    if (ended)
        *ended = (shown && shown->ended()) || opening.endedFromOutside();
    return opened;
}

} // namespace

DataFileOpened openDataFile(QWidget *window, TuvoDB *database, const QString &fileName)
{
    // Nothing of the file is open while the user is asked.
    bool ended = false;
    while (!openAsWork(window, database, fileName, &ended)) {
        if (ended) {
            qCWarning(zelmoApp).noquote() << "the wait for the data file was ended:" << fileName;
            return DataFileOpened::Ended;
        }
        if (database->failedOnLock()) {
            qCWarning(zelmoApp).noquote() << "data file in use:" << fileName << database->errorText();
            if (!askToWaitForDataFile(window, fileName))
                return DataFileOpened::Ended;
            continue;
        }
        // Whatever the answer, the start goes on: the access check decides about the file.
        MessageSeam::askInGerman(window, windowTitleOf(window), database->errorText(), MessageBox::Abort,
            MessageBox::Abort, MessageBox::Critical, Qt::PlainText);
        break;
    }
    return checkDatabaseAccess(window, database) ? DataFileOpened::Usable : DataFileOpened::NotUsable;
}

bool checkDatabaseAccess(QWidget *window, TuvoDB *database)
{
    const QString fileName = database->fileName();
    const QString title = windowTitleOf(window);
    // A file that another program held was never read: it is no proof of a
    // broken file and stays where it is.
    if (!database->isOpen() && database->failedOnLock()) {
        qCWarning(zelmoApp) << "data file in use, left as it is:" << fileName;
        return false;
    }
    if (database->isOpen()) {
        if (!database->isReadProtected() && !database->isWriteProtected())
            return true;
        QString text;
        if (database->hasReadPassword() || database->hasWritePassword()) {
            text = tr("Die Datenbank ist <b>Passwort geschützt und kann nicht bearbeitet werden!</b> Sie "
                      "können lediglich die vorliegenden Daten ausdrucken!<br><br>");
        } else {
            text = tr("Die Datenbank ist <b>schreibgeschützt und kann nicht bearbeitet werden!</b> Sie "
                      "können lediglich die vorliegenden Daten ausdrucken!<br><br>Um arbeiten zu können, "
                      "müssen Sie der Datei '<b>%1</b>' Schreibrechte geben, oder das Programm mit dem "
                      "richtigen Benutzer starten.")
                       .arg(fileName.toHtmlEscaped());
        }
        MessageSeam::informInGerman(window, MessageBox::Warning, title, text, Qt::RichText);
        return false;
    }

    qCDebug(zelmoApp) << "invalid Database: " << fileName;
    database->close();
    // Made only where nothing of the moved file is left under the old name.
    bool mayMake = true;
    if (taken(fileName)) {
        // The file may hold the only copy of a club's data: keep it beside the
        // new one, with the journal of a write it was in the middle of, and say where it went.
        QString aside;
        const MovedAside moved = moveAside(fileName, &aside);
        if (moved == MovedAside::NotMoved) {
            qCWarning(zelmoApp) << "could not move" << fileName << "aside";
        } else if (moved == MovedAside::Moved) {
            MessageSeam::informInGerman(window, MessageBox::Warning, title,
                tr("Die Datei '<b>%1</b>' ist keine gültige Datenbank.<br><br>Sie wurde unverändert "
                   "nach '<b>%2</b>' verschoben; eine neue, leere Datenbank wird angelegt.")
                    .arg(fileName.toHtmlEscaped(), aside.toHtmlEscaped()),
                Qt::RichText);
        } else {
            MessageSeam::informInGerman(window, MessageBox::Warning, title,
                tr("Die Datei '<b>%1</b>' ist keine gültige Datenbank.<br><br>Sie wurde unverändert "
                   "nach '<b>%2</b>' verschoben.")
                    .arg(fileName.toHtmlEscaped(), aside.toHtmlEscaped()),
                Qt::RichText);
        }
        mayMake = moved != MovedAside::MovedOnly;
    }
    if (mayMake && openAsWork(window, database, fileName))
        return true;
    MessageSeam::informInGerman(window, MessageBox::Critical, title,
        tr("Die Datenbank '<b>%1</b>' kann nicht angelegt werden!<br><br>Folgende Ursachen sind möglich: "
           "<ul><li> es existiert eine <b>fehlerhafte Datei</b> </li><li> der Name enthält <b>Umlaute oder "
           "Sonderzeichen</b> (z.B. Benutzername)</li><li> das <b>Verzeichnis</b> ist "
           "<b>schreibgeschützt</b>.</li></ul>Korrigieren sie die Berechtigungen im Dateisystem, oder "
           "starten das Programm mit dem richtigen Benutzer.")
            .arg(fileName.toHtmlEscaped()),
        Qt::RichText);
    return false;
}
