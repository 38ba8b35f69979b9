#pragma once
// Text from scene files (object names, ids, field values) printed on the terminal: control
// characters are written as escapes ("\n", "\u001b"), as the JSON trace writes them, so a name
// holding a newline cannot forge a line of the runner's own output.

#include <string>
#include <string_view>

namespace Runner {

/// `text` with every control character (below 0x20, and 0x7f) escaped; the rest unchanged.
std::string Printable(std::string_view text);

}  // namespace Runner
