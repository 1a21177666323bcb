#pragma once
// Errors that are thrown rather than returned, for the few places where a failure has to reach a caller
// several levels up. Each remembers where it was thrown, so a report can name the place.
#include <source_location>
#include <stdexcept>
#include <string>

namespace kolvera {

class LocatedError : public std::runtime_error {
 public:
  explicit LocatedError(const std::string& message,
                        std::source_location where = std::source_location::current())
      : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const noexcept { return where_; }

 private:
  std::source_location where_;
};

// A folder could not be created or is blocked by a file of the same name.
class FolderError : public LocatedError {
 public:
  explicit FolderError(const std::string& message,
                       std::source_location where = std::source_location::current())
      : LocatedError(message, where) {}
};

}  // namespace kolvera
