#pragma once
// The one JSON layout of the files under content/ (docs/content-format.md): keys stay in the
// order they were written, short values sit on one line, an object's plain fields flow after
// its opening brace up to 100 columns, and its lists of components and children open a block.
// The layout depends only on the values, never on how the text was laid out before, so laying
// out a laid-out file changes nothing and what loads is the same before and after.
#include <string>
#include <string_view>

namespace engine {

// `text` in the content layout, ending with a newline. Throws ContentError naming `label` when
// the text is not JSON or one object has the same key twice (the loader would keep only one).
std::string LayOutContent(std::string_view text, const std::string& label);

}  // namespace engine
