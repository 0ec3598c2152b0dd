// Code page 437 and the host's UTF-8 file names. The program's names are code page 437 bytes; the
// host names are UTF-8. These conversions are what the file services use to show host names in
// 8.3 form and to create a host file under a name the program gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbis::host {

// The Unicode character of a code page 437 byte from 0x20 on (ASCII stays as it is).
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte of a Unicode character, or -1 when the code page has none.
int UnicodeToCp437(char32_t c);
// Appends one Unicode character in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// A code page 437 string in UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 text in code page 437, character for character; false when a character has no place in
// it or the text is not well-formed UTF-8.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437);
// Decodes UTF-8; each byte that does not start a well-formed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// DOS upper case of one code page 437 byte (the US country table: accented letters without a
// capital in the code page lose their accent).
uint8_t Cp437Upper(uint8_t byte);

}  // namespace orbis::host
