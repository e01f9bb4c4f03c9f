// A drag source outside the product, as a file manager is: a small window at
// the given place that starts dragging the given files when pressed, so that
// real X input can drop them on the desktop. It tells what the drop was and
// stays until its input ends: the target asks it for the files' names after
// the drop.
//
//   zo-dragsource <x> <y> <file>...
#include <QApplication>
#include <QSocketNotifier>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("Drag source"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 0, 255));
    setPalette(p);
  }

 protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton) return;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("dropped %d\n", int(done));
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: zo-dragsource <x> <y> <file>...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  Source source(urls);
  source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 80, 60);
  source.show();
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
    char buffer[64];
    if (read(0, buffer, sizeof buffer) <= 0) QApplication::quit();
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
