// typed_text.h: what a player line (or a name in it) may hold, as the
// console's line editor lets it be typed at option C and the web form
// checks it: something besides blanks, UTF-8 text, no control byte (the
// editor takes none; a line end would split the entry), and no more bytes
// than the limit. Nothing is printed. Cost: linear in the text.
#pragma once

#include <cstddef>
#include <string_view>

enum class TypedTextFault { kNone, kBlank, kNotUtf8, kControl, kTooLong };

// The first fault of `text` in the order above, for a limit of `max_bytes`.
TypedTextFault CheckTypedText(std::string_view text, size_t max_bytes);
