#pragma once
// File › Export as PNG: the canvas is dimmed, the user drags an area with the left button (right button
// or Escape cancels), names the file, and the area of the canvas is saved as a PNG file without the
// selection highlight and the dimming.
//
// While the area is chosen an overlay over the canvas takes the left and right button, so the canvas's
// own press handling (selection, panning) never sees those presses; the wheel and the middle button
// still reach the canvas.
#include <functional>
#include <string>

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "common/result.h"
#include "model/ui_ports.h"
#include "pdf/snapshot_area.h"

class QTimer;

namespace kolvera::pdf {

class SnapshotOverlay;

struct SnapshotHooks {
  std::function<bool()> has_content;      // any device, note or zone
  std::function<void()> clear_selection;  // device, cable, note and zone selection
  std::function<void()> redraw;           // repaints the canvas from the model
  std::function<Result<std::string>()> project_dir;
  std::function<std::string()> suggested_name;  // "<customer>.png"
  // The canvas as an image at device pixels; none when no picture can be taken. Default: the widget.
  std::function<QImage()> grab;
};

struct SnapshotPorts {
  FileChooser& files;
  MessageBoxes& boxes;
  StatusLine& status;
};

class PngSnapshot : public QObject {
 public:
  // Milliseconds between the repaint without highlights and the capture.
  static constexpr int CAPTURE_DELAY_MS = 80;

  PngSnapshot(QWidget* canvas, SnapshotHooks hooks, SnapshotPorts ports, QObject* parent = nullptr);
  ~PngSnapshot() override;

  // The command.
  void start();
  bool selecting() const { return selecting_; }
  // The overlay while an area is chosen or its file asked for; null otherwise.
  QWidget* overlay() const;
  // Whether a capture is waiting for its timer.
  bool capture_pending() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class SnapshotOverlay;
  void press(QPoint p);
  void drag(QPoint p);
  void release(QPoint p);
  void cancel();
  void end_selection();
  void remove_overlay();
  void save(const SnapshotArea& area);
  void capture(const SnapshotArea& area, const std::string& path);

  QWidget* canvas_;
  SnapshotHooks hooks_;
  SnapshotPorts ports_;
  QPointer<SnapshotOverlay> overlay_;
  QTimer* timer_ = nullptr;
  bool selecting_ = false;
  bool has_start_ = false;
  QPoint start_, current_;
};

}  // namespace kolvera::pdf
