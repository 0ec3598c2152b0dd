// The terminal's input bytes as the keyboard BIOS and the mouse driver would report them.
// Keys become one character or 0 + a PC scan code: the cursor block (Up 72, Down 80, Left 75,
// Right 77, Home 71, End 79, Page Up 73, Page Down 81, Insert 82, Delete 83) and F1-F12 (59-68,
// 133, 134), in the xterm, VT220, linux-console and keypad-application forms (modifier parameters,
// also in the older SS3 form ESC O 5 A, do not change the key) and in the forms the terminal
// description names. Enter (CR, LF, keypad Enter) is 13, Backspace (DEL, ^H) 8, Tab 9,
// Ctrl+letter 1-26; Alt with a key (ESC and the key together) is never the key itself: 0 + the
// scan code the keyboard BIOS gives it (Alt+Q 16, Alt+A 30, Alt+1 120, Alt+. 52, Alt+Enter 28),
// or nothing where it gives none (a shifted symbol, a blank, a character outside ASCII). UTF-8
// characters become their code page 437 byte or are dropped. SGR mouse reports (ESC [ < b ; x ; y M/m) become press,
// release, move and wheel events on the cell, clamped to the program's screen. Unknown sequences
// are dropped whole.
//
// Where the locale has one byte a character (ISO-8859-1 and the like) the bytes 0x80-0xFF are
// characters of that set, taken through a table, not UTF-8.
//
// Bytes may arrive in any pieces: an incomplete sequence waits for more. When nothing more comes
// within the escape delay the caller flushes: a lone Escape is the key 27, ESC O is Alt+O, ESC [
// is Escape and then [, and ESC followed by a control byte that is no Alt key (or by another ESC)
// is Escape and then that byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_event.h"

namespace orbis {

constexpr int kEscapeDelayMs = 25;

// The code page 437 byte each byte 0x80-0xFF of a single-byte character set stands for, or -1.
using HighByteTable = std::array<int16_t, 128>;
// The table of the current locale (LC_CTYPE); false where it is UTF-8, has characters of more
// than one byte, or none above ASCII (the C locale).
bool SingleByteCharactersOfLocale(HighByteTable& table);

class TerminalKeyDecoder {
 public:
  // The screen mouse reports are clamped to (1-based, inclusive).
  void SetArea(int columns, int rows) { columns_ = columns; rows_ = rows; }
  // A key string of the terminal description and the key it stands for; it wins over the built-in
  // meaning of the same sequence.
  void AddKeySequence(std::string_view bytes, const InputEvent& key);
  // Reads the bytes 0x80-0xFF through `table` instead of as UTF-8.
  void UseSingleByteCharacters(const HighByteTable& table) { highBytes_ = table; singleByte_ = true; }

  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // No more bytes came within the escape delay: resolves whatever is pending.
  void Flush(std::vector<InputEvent>& out);
  bool Pending() const { return !pending_.empty(); }

 private:
  // Decodes the item at the start of `b`; returns the bytes used, or 0 when it is incomplete
  // (only when not `final`).
  size_t DecodeOne(std::string_view b, bool final, std::vector<InputEvent>& out) const;
  size_t DecodeEscape(std::string_view b, bool final, std::vector<InputEvent>& out) const;
  size_t DecodeUtf8(std::string_view b, bool final, std::vector<InputEvent>& out) const;
  void DecodeControlSequence(std::string_view seq, std::vector<InputEvent>& out) const;
  void DecodeMouse(std::string_view params, bool release, std::vector<InputEvent>& out) const;
  bool FindKeySequence(std::string_view seq, std::vector<InputEvent>& out) const;
  void Run(bool final, std::vector<InputEvent>& out);

  struct KeySequence {
    std::string bytes;
    InputEvent key;
  };
  std::vector<KeySequence> sequences_;
  std::string pending_;
  HighByteTable highBytes_{};
  bool singleByte_ = false;
  int columns_ = 80, rows_ = 50;
};

}  // namespace orbis
