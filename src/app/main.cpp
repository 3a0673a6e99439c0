#include "gui/frame/app.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    auto window = kelvaro::makeAppWindow();
    window->show();
    // Lets CI start the program and see it quit cleanly.
    if (qEnvironmentVariableIsSet("KELVARO_QUIT_AFTER_START")) QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
