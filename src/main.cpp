#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo"));
    QApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
    QApplication::setApplicationVersion(QStringLiteral("4.3.6"));

    // The start-up sequence and the training panel come with the application shell;
    // until then the program shows its empty main window.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZelmoTronvelt 4.3.6"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
