#pragma once
// The colour chooser the editors open for a custom colour; tests pass scripted answers.
#include <optional>
#include <string>

namespace kolvera {

class ColorChooser {
 public:
  virtual ~ColorChooser() = default;
  // The chosen colour as "#rrggbb", or nothing when the chooser was cancelled. `initial` is a colour text.
  virtual std::optional<std::string> choose(const std::string& initial, const std::string& title) = 0;
};

}  // namespace kolvera
