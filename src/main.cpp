#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("DRAVIK Photo");
    QApplication::setApplicationName("DRAVIK Photo");
    QMainWindow window;
    window.setWindowTitle("DRAVIK Photo");
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
