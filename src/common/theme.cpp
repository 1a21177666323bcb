/*
 * Turns a colour set into (key, colour) pairs; the colours are copied, so the list may outlive the
 * set, and a new member needs its own line here.
 */
#include "common/theme.h"

namespace kolvera {

std::vector<std::pair<std::string_view, std::string>> theme_entries(const ThemeColors& t) {
  return {
      {"BG", t.BG},
      {"GRID", t.GRID},
      {"NODE_FILL", t.NODE_FILL},
      {"NODE_BORD", t.NODE_BORD},
      {"TEXT", t.TEXT},
      {"MUTED", t.MUTED},
      {"SEL", t.SEL},
      {"SEP", t.SEP},
      {"NODE_SEP", t.NODE_SEP},
      {"NOTE", t.NOTE},
      {"IP", t.IP},
      {"PATCH_TXT", t.PATCH_TXT},
      {"BADGE_TXT", t.BADGE_TXT},
  };
}

}  // namespace kolvera
