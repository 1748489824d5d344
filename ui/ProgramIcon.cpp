#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QSvgRenderer>

// The resource is compiled into the static library, whose linker would
// otherwise leave it out; registers it once. (Outside any namespace, as
// Q_INIT_RESOURCE requires.)
static void LoadIconResource() {
  static const bool loaded = [] {
    Q_INIT_RESOURCE(pelmark);
    return true;
  }();
  (void)loaded;
}

QPixmap ProgramIconPixmap(int size) {
  LoadIconResource();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/icons/pelmark.svg"));
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(ProgramIconPixmap(size));
  return icon;
}
