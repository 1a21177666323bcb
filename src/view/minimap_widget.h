#pragma once
// The overview map widget: 180 × 110 pixels with a ring of 1 pixel, laid over the canvas's lower-right
// corner by the canvas widget. It replays the overview of the latest frame; the model layer is painted
// into a pixmap once per change of the model and reused while only the view frame moves.
#include <memory>

#include <QImage>
#include <QWidget>

#include "view/minimap.h"
#include "view/replay.h"
#include "view/replay_tiles.h"

namespace kolvera {

class CanvasInput;

// Paints an overview frame onto a painter, keeping the model layer as an image between frames.
class MinimapPainter {
 public:
  void paint(QPainter& p, const MinimapFrame& frame, qreal device_pixel_ratio = 1.0);

 private:
  QImage content_;
  std::uint64_t generation_ = 0;
  qreal dpr_ = 0;
  std::weak_ptr<const DisplayList> painted_;  // the content list content_ shows
  KeptReach kept_;                            // of its items, as painted
};

class MinimapWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MinimapWidget(QWidget* parent = nullptr);
  void set_frame(std::shared_ptr<const MinimapFrame> frame);
  void set_input(CanvasInput* input) { input_ = input; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void press(QMouseEvent* e);

  std::shared_ptr<const MinimapFrame> frame_;
  MinimapPainter painter_;
  CanvasInput* input_ = nullptr;
};

}  // namespace kolvera
