/*
 * Looks an operation up by name and runs its function.
 */
#include "app/commands.h"

namespace kolvera {

void CommandTable::run(std::string_view op) const {
  auto it = fns_.find(op);
  if (it != fns_.end()) it->second();
}

}  // namespace kolvera
