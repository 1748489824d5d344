// OutlineBand: the chart's drag rectangle, drawn as a plain one-pixel
// outline in the text colour over the chart, without the tinted fill of
// the platform's rubber band, so the squares under it keep their colours.
#ifndef PELMARK_UI_OUTLINEBAND_H_
#define PELMARK_UI_OUTLINEBAND_H_

#include <QRubberBand>

class OutlineBand : public QRubberBand {
  Q_OBJECT

 public:
  explicit OutlineBand(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

#endif  // PELMARK_UI_OUTLINEBAND_H_
