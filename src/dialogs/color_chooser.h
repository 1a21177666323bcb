#pragma once
// The colour chooser behind a small interface, so every dialog path that asks for a colour runs in tests.
#include <optional>
#include <string>

class QWidget;

namespace kolvera {

class ColorChooser {
 public:
  virtual ~ColorChooser() = default;
  // The chosen colour as "#rrggbb", or nothing when the chooser was cancelled. `initial` is a colour text;
  // one that does not read starts the chooser at white.
  virtual std::optional<std::string> choose(const std::string& initial, const std::string& title) = 0;
};

// The toolkit's colour dialog over `parent`.
class QtColorChooser : public ColorChooser {
 public:
  explicit QtColorChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> choose(const std::string& initial, const std::string& title) override;
  void set_parent(QWidget* parent) { parent_ = parent; }

 private:
  QWidget* parent_;
};

}  // namespace kolvera
