// The least a Qt Widgets program does at start: an application, a main
// window with a menu bar and a status bar, shown, then closed once the
// event loop runs. bench_program measures its peak memory beside the
// program's.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu("&File");
  window.statusBar()->showMessage("Ready");
  window.resize(800, 600);
  window.show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
