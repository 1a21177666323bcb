#pragma once
// The drawing canvas: replays the latest frame's display list, reports mouse and wheel events in canvas
// pixels to its CanvasInput, and keeps the overview map and its show/hide button over its lower-right
// corner. It computes nothing about the diagram.
//
// Use: the main window creates it, sets its input handler, and after every change builds a frame
// (build_frame with the canvas's size()) and hands it over with set_frame.
#include <cstddef>
#include <memory>
#include <vector>

#include <QImage>
#include <QWidget>

#include "view/canvas_input.h"
#include "view/frame.h"
#include "view/replay_tiles.h"

class QTimer;
class QToolButton;

namespace kolvera {

class MinimapWidget;

// How long the canvas stays without a new frame before the heap's free memory goes back to the system,
// after a frame of at least so many cables and devices was drawn in shares.
inline constexpr int HEAP_RETURN_AFTER_MS = 1000;
inline constexpr std::size_t HEAP_RETURN_FROM_RECORDS = 20000;
// How long the canvas stays without a new frame before storage for the next frame's list is readied.
inline constexpr int SPARE_READY_AFTER_MS = 100;

class CanvasWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CanvasWidget(QWidget* parent = nullptr);

  void set_input(CanvasInput* input);
  // Shows the frame: the canvas and the overview map repaint from it.
  void set_frame(std::shared_ptr<Frame> frame);
  const Frame* frame() const { return frame_.get(); }
  // The frame shown, for the next one to move its unchanged items from (build_frame's `reuse`); it must
  // be replaced with set_frame right after.
  Frame* frame_to_reuse() { return frame_.get(); }
  // Replaces the overview map alone, when it catches up with the model after a gesture.
  void set_minimap_frame(std::shared_ptr<const MinimapFrame> map);

  // The storage of a replaced frame's list, for the next frame's.
  std::vector<DrawItem> take_spare_storage();

  // The frame's picture as the canvas shows it, brought up to date.
  const QImage& picture();

  // The canvas size a frame is built for.
  CanvasSize canvas_size() const { return {width(), height()}; }

  // Shows or hides the overview map; the button's text follows ("⊟" shown, "⊞" hidden).
  void set_minimap_visible(bool visible);
  MinimapWidget* minimap() const { return minimap_; }
  QToolButton* minimap_toggle() const { return toggle_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void childEvent(QChildEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void place_minimap();
  bool paint_in_place(QPainter& p, const QRegion& region);
  template <class F>
  void dispatch(const char* what, F&& f);

  std::shared_ptr<Frame> frame_;
  std::vector<std::shared_ptr<Frame>> retired_;  // replaced, freed once the new frame is painted
  std::vector<DrawItem> spare_;
  void release_retired();
  void ready_spare();
  std::shared_ptr<const MinimapFrame> minimap_frame_;
  // The frame painted once into an image of its own where it cannot be painted in place (a part of
  // the canvas exposed, a scaled display) or the picture is asked for; such exposes only copy it.
  QImage buffer_;
  bool buffer_stale_ = true;
  // The window's pixels the last frame was replayed into, and that frame's tiles: the next frame
  // painted into the same pixels, through the same region, is replayed only where it differs.
  struct InPlace {
    qint64 image = 0;  // which image: a new one holds nothing of ours
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    QSize size;
    QRegion region;
    bool operator==(const InPlace&) const = default;
  };
  InPlace in_place_;
  ReplayTiles tiles_;
  // What the next paint in place paints whatever the tiles say, in canvas pixels. Qt's region is
  // trusted only where it is the frame the canvas asked to show itself (`asked_`); anything more it
  // marks (an expose, a widget gone from over the canvas) is painted. `covered_` is where other widgets
  // painted over the canvas's pixels since: those over it at its last paint, and those shown, moved or
  // resized since.
  QRegion asked_;
  QRegion covered_;
  // The visible widgets over the canvas: its children, and those stacked above it in its window.
  QRegion covering() const;
  CanvasInput* input_ = nullptr;
  MinimapWidget* minimap_ = nullptr;
  QToolButton* toggle_ = nullptr;
  bool minimap_visible_ = true;
  QTimer* heap_return_ = nullptr;  // started by a large frame, and again by every frame after it
  QTimer* spare_ready_ = nullptr;  // started by every frame
};

}  // namespace kolvera

namespace kolvera {

// The full redraw onto a canvas widget: builds the frame for the widget's current size and shows it.
// Returns the hit label's text for the search entry; what the frame left behind is in canvas.frame().
std::string redraw_canvas(const Document& doc, const Geometry& geo, const EditorState& st, ViewCaches& caches,
                          CanvasWidget& canvas, FrameOptions options = {});

}  // namespace kolvera
