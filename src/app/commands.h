#pragma once
// The one table from operation names to what they run. Menus, key bindings, toolbar buttons and the side
// panel all go through it, so a command is wired in one place.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kolvera {

class CommandTable {
 public:
  using Fn = std::function<void()>;
  void add(std::string op, Fn fn) { fns_[std::move(op)] = std::move(fn); }
  bool has(std::string_view op) const { return fns_.find(op) != fns_.end(); }
  // Runs the operation; an unknown one does nothing.
  void run(std::string_view op) const;

 private:
  std::map<std::string, Fn, std::less<>> fns_;
};

}  // namespace kolvera
