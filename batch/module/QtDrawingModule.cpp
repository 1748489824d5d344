// pelmark-drawing.so: the batch tool's DrawingModule on Qt Gui and Qt Svg,
// with the HTML report's page parts built in as resources.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "batch/DrawingModule.h"
#include "drawing/ChartImage.h"

namespace pelmark::batch {

namespace {

// Qt's own notes (a missing runtime folder and the like) are not the
// user's business in a batch run.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

class QtDrawingModule : public DrawingModule {
 public:
  // The chart's fonts need a QGuiApplication; the tool shows no window.
  explicit QtDrawingModule(char* programName) : argv{programName, nullptr} {
    if (QGuiApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    qInstallMessageHandler(QuietQtMessages);
    application = std::make_unique<QGuiApplication>(argc, argv);
  }

  bool RenderChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
                   int height, std::string* bytes) override {
    return pelmark::RenderChart(store, view, format, width, height, bytes);
  }

  bool MapChart(const PairStore& store, const ChartView& view, ChartFormat format, int width,
                int height, ChartMapping* mapping) override {
    return pelmark::MapChart(store, view, format, width, height, mapping);
  }

  bool ReadResource(const std::string& name, std::string* bytes) override {
    QFile file(QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    bytes->assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
  }

 private:
  // The application keeps a reference to argc and the pointer argv.
  int argc = 1;
  char* argv[2];
  std::unique_ptr<QGuiApplication> application;
};

}  // namespace

}  // namespace pelmark::batch

extern "C" __attribute__((visibility("default"))) pelmark::batch::DrawingModule*
PelmarkOpenDrawingModule(char* programName, const char* version) {
  if (std::strcmp(version, PELMARK_VERSION) != 0) return nullptr;
  return new pelmark::batch::QtDrawingModule(programName);
}
