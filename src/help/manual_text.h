#pragma once
// The user manual as data: 28 sections in German and English, each a heading and its lines. The window
// writes them; tests check the key rows against the program's key bindings.
#include <span>
#include <string_view>

namespace kolvera {

// The two folders the manual links to, inside the user's data folder.
enum class ManualFolder { projects, images };

struct ManualLine {
  enum class Kind { note, key, link };
  Kind kind;
  std::string_view text;         // note text, key text or link label
  std::string_view description;  // key rows only
  // Key rows that name keyboard shortcuts: the command the program binds them to, one per shortcut of
  // the key text separated by " / " ("" for mouse gestures and buttons).
  std::string_view ops = {};
  ManualFolder folder = ManualFolder::projects;  // links only
};

struct ManualSection {
  std::string_view heading;
  std::span<const ManualLine> lines;
};

// The sections in the language `lang` names: English for exactly "en", German otherwise.
std::span<const ManualSection> manual_sections(std::string_view lang);

// The folder a link opens: home/Documents/Kolvera/Projekte or …/Bilder (always the English "Documents").
std::string_view manual_folder_name(ManualFolder f);

}  // namespace kolvera
