#pragma once
// Reading members of stored records by one rule for all of them: a text member takes a text; null becomes
// the empty text and a number or truth value its text; an array or object is an error naming the member.
// Numbers keep their kind. Messages are complete for the load's error box.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/numbers.h"
#include "common/result.h"
#include "model/stored_kinds.h"

namespace kolvera::fields {

// The largest id or counter any stored whole number may hold: beyond 2^53 counting up could overflow.
inline constexpr std::int64_t INTEGER_LIMIT = std::int64_t{1} << 53;
// The largest id and counter a loaded project may end with. The room above it is for the records made
// after the load, so that every file the program writes opens again.
inline constexpr std::int64_t LOADED_ID_LIMIT = INTEGER_LIMIT - (std::int64_t{1} << 24);

Status text(JsonElement v, std::string_view name, std::string& out);
// The same, remembering in `kinds` a stored value that was not a text, so it is written back as it was.
Status text(JsonElement v, std::string_view name, std::string& out, StoredKinds& kinds);
Status number(JsonElement v, std::string_view name, Num& out);
Status integer(JsonElement v, std::string_view name, std::int64_t& out);
// Null gives none; a text is taken; anything else follows the text rule.
Status optional_text(JsonElement v, std::string_view name, std::optional<std::string>& out,
                     StoredKinds* kinds = nullptr);
// An optional colour of a note or zone: null and the empty text both mean none.
Status optional_colour(JsonElement v, std::string_view name, std::optional<std::string>& out,
                       StoredKinds* kinds = nullptr);
Status missing(std::string_view name);

}  // namespace kolvera::fields
