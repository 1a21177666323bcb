#pragma once
// The first frame of the first project opened would make the fonts, faces and glyph pictures of every
// card and cable text on its way; a sample device and cable drawn once before, while the window waits
// for input, make them then.
#include "view/paint_context.h"

namespace kolvera {

// Draws a sample of every card and cable text at the view of `st` into a small picture thrown away;
// `caches` keeps the fonts and glyphs it made (and a few sample texts).
void warm_up_texts(const EditorState& st, ViewCaches& caches);

}  // namespace kolvera
