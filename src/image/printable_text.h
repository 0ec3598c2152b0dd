// How names and other untrusted text reach a terminal. Every name orbisdisk-image prints, from an
// image (code page 437) or from the host (UTF-8: file names, arguments), goes through one of these
// two conversions to UTF-8, in which control characters (below U+0020), DEL and the C1 controls
// (U+0080 to U+009F) are shown as ?, so that nothing printed can act on the terminal. Host bytes
// that are not well-formed UTF-8 are shown as ? too. The result never holds a byte below 0x20.
#pragma once

#include <string>
#include <string_view>

namespace orbis {

// A name from an image: its code page 437 characters (0x20 to 0xFF but 0x7F) in UTF-8.
std::string PrintableCp437(std::string_view cp437);
// A host name or argument: its UTF-8 characters, controls and broken bytes as ?.
std::string PrintableHost(std::string_view utf8);
// Converts a UTF-8 argument to code page 437; false when a character has no place in it (or the
// text is not well-formed UTF-8).
bool HostTextToCp437(std::string_view utf8, std::string& cp437);

}  // namespace orbis
