/*
 * Sets up every fuzz target once: an application object, a handler that drops every log message,
 * message boxes answered with their default button, and one temporary folder per process that is
 * deleted at exit. scratchFile writes each input into that folder and truncates any earlier file
 * of the same name.
 */
#include "FuzzSupport.h"

#include "db/MessageSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
    // Readers log every step; at thousands of inputs a second that is noise and time.
}

QTemporaryDir *scratchDir()
{
    static QTemporaryDir *dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelmo-fuzz-XXXXXX"));
    return dir;
}

void removeScratch()
{
    delete scratchDir();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Created on first call and never deleted, so it outlives every input.
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app)
    qInstallMessageHandler(dropMessage);
    MessageSeam::setResponder([](const MessageRequest &request) { return request.defaultButton; });
    if (!scratchDir()->isValid())
        std::abort();
    std::atexit(removeScratch);
    return 0;
}

QString fuzz::scratchFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchDir()->filePath(name);
    QFile file(path);
    // A short or failed write aborts, so a reader never gets a truncated input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}
