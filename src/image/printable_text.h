// How names and other untrusted text reach a terminal. Every name orbisdisk-image prints, from an
// image (code page 437) or from the host (UTF-8: file names, arguments), goes through one of these
// two conversions to UTF-8, in which control characters (below U+0020), DEL, the C1 controls
// (U+0080 to U+009F) and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) are shown as ?, so that nothing printed can act on the terminal or reorder
// what it shows. Host bytes that are not well-formed UTF-8 are shown as ? too. The result never
// holds a byte below 0x20. (list --json alone keeps those characters, as JSON escapes.)
//
// The output character set is UTF-8 unless SetOutputCharset says ASCII (the program does so when
// its locale's character set is not UTF-8): every character outside ASCII is then shown as ? as
// well, so that no byte from 0x80 on reaches a terminal that would read it as a control.
#pragma once

#include <string>
#include <string_view>

namespace orbis {

enum class OutputCharset { kUtf8, kAscii };

// The character set of the conversions below, for the whole process (UTF-8 until set).
void SetOutputCharset(OutputCharset charset);
OutputCharset CurrentOutputCharset();
// The character set the process's locale asks for, as nl_langinfo(CODESET) gives it after
// setlocale(LC_CTYPE, ""): kUtf8 only when it is UTF-8. The locale named in LC_ALL, LC_CTYPE or
// LANG decides; a name that says UTF-8 ("en_US.UTF-8") counts without the system being asked, and
// so does one the system lacks. The locale is "C" again afterwards.
OutputCharset LocaleOutputCharset();

// Whether a character is one the conversions below show as ?: a control character (below U+0020,
// DEL, U+0080 to U+009F) or a bidirectional control.
bool IsControlCharacter(char32_t c);

// A name from an image: its code page 437 characters (0x20 to 0xFF but 0x7F) in UTF-8.
std::string PrintableCp437(std::string_view cp437);
std::string PrintableCp437(std::string_view cp437, OutputCharset charset);
// A host name or argument: its UTF-8 characters, controls and broken bytes as ?.
std::string PrintableHost(std::string_view utf8);
std::string PrintableHost(std::string_view utf8, OutputCharset charset);
// The system's words for errno `err` as a message goes on with them after a colon: printable,
// the first letter in lower case ("no space left on device").
std::string PrintableSystemError(int err);

}  // namespace orbis
