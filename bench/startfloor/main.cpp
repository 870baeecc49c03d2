// The floor of the start benchmark: a bare Qt program that opens the data file
// with SQLite, reads its Descriptor and shows an empty window, quitting as soon
// as the window is first exposed.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>
#include <sqlite3.h>

namespace {

class QuitWhenExposed : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            QCoreApplication::quit();
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATAFILE\n", argv[0]);
        return 2;
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *query = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    const bool ok = sqlite3_open_v2(argv[1], &db, flags, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT * FROM Descriptor;", -1, &query, nullptr) == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) > 0;
    sqlite3_finalize(query);
    if (!ok) {
        std::fprintf(stderr, "the Descriptor of %s cannot be read\n", argv[1]);
        sqlite3_close(db);
        return 1;
    }
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QuitWhenExposed watch;
    window.windowHandle()->installEventFilter(&watch);
    const int result = QApplication::exec();
    sqlite3_close(db);
    return result;
}
