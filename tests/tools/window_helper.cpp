// Test helper: shows one top-level window with the title and application name given on the command
// line, and ends when that window is closed (as a close request from another program closes it).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    QApplication::setApplicationName(QString::fromUtf8(argv[2]));
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.resize(200, 100);
    window.show();
    return app.exec();
}
