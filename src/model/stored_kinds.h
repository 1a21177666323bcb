#pragma once
// Text members that a file held as a number, a truth value or null. The record shows them as text; the
// stored value is written back instead while the text still reads as it was shown, so an untouched
// project keeps its bytes. Once the text is edited, the text is written.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "model/seldom.h"

namespace kolvera {

class StoredKinds {
 public:
  void keep(std::string_view name, Json stored);
  void forget(std::string_view name);
  // The stored value to write for member `name` holding `text`, or nullptr when the text is written.
  const Json* value_for(std::string_view name, std::string_view text) const;
  bool empty() const { return !kept_ || kept_->empty(); }
  bool operator==(const StoredKinds& o) const {
    return empty() || o.empty() ? empty() == o.empty() : *kept_ == *o.kept_;
  }

 private:
  // Few members per record ever differ in kind: a short list beats a map. Most records have none, and
  // a project holds many records (and the undo steps copies of them): no list at all until one is kept.
  using Kept = std::vector<std::pair<std::string, Json>>;
  Seldom<Kept> kept_;
};

// The text a stored scalar is shown as: numbers in their kind, "true"/"false", null as the empty text.
std::string shown_text(const Json& scalar);

// Writes a text member: its stored value while the text is unchanged, else the text.
void write_text_member(JsonWriter& w, std::string_view name, const std::string& text,
                       const StoredKinds& kinds);

}  // namespace kolvera
