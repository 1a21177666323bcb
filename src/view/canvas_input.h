#pragma once
// What the canvas widget hands to the editing layer: mouse and wheel events in canvas pixels, size
// changes, and the overview map's press, drag and show/hide button. The receiver catches its own
// errors (each command at its boundary); the widget only adds a last net.
#include <Qt>

namespace kolvera {

struct CanvasMouse {
  double x = 0, y = 0;                      // canvas pixels
  Qt::MouseButton button = Qt::NoButton;    // the button that changed (press, release, double click)
  Qt::MouseButtons buttons = Qt::NoButton;  // the buttons held
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class CanvasInput {
 public:
  virtual ~CanvasInput() = default;
  // A press of any button; the second press of a double click comes as on_double_click instead.
  virtual void on_press(const CanvasMouse&) {}
  // Motion while a button is held (motion without a button is not reported).
  virtual void on_motion(const CanvasMouse&) {}
  virtual void on_release(const CanvasMouse&) {}
  virtual void on_double_click(const CanvasMouse&) {}
  // `delta`: 120 per wheel notch, positive away from the user.
  virtual void on_wheel(double /*x*/, double /*y*/, int /*delta*/, Qt::KeyboardModifiers) {}
  // The canvas changed its size; the visible area changed, so the caller redraws.
  virtual void on_resize(int /*w*/, int /*h*/) {}
  // A left press or a drag with the left button on the overview map, in map pixels.
  virtual void on_minimap_press(double /*px*/, double /*py*/) {}
  // The overview map's show/hide button was pressed.
  virtual void on_minimap_toggle() {}
};

}  // namespace kolvera
