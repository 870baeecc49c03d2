// The main of a fuzz target in the normal build: runs the target once on
// every file named on the command line or found in a folder named there, so
// the tests replay the seeds and every kept finding with the normal sanitizers.

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool replayFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replaying %s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(argument);
        if (info.isDir()) {
            // Hidden files keep empty folders in the repository; they are no inputs.
            const QFileInfoList files = QDir(argument).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &file : files) {
                if (!replayFile(file.filePath()))
                    return 1;
                ++replayed;
            }
        } else if (info.exists()) {
            if (!replayFile(argument))
                return 1;
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    // A replay that found nothing to run proves nothing: a seed folder is missing.
    return replayed > 0 ? 0 : 1;
}
