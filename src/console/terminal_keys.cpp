#include "console/terminal_keys.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "dos/cp437.h"

namespace orbis {
namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kLongestPending = 4096;  // an endless control sequence is garbage: dropped

enum Scan : uint8_t {
  kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
  kPageDown = 81, kInsert = 82, kDelete = 83, kF1 = 59, kF11 = 133, kF12 = 134, kBackTab = 15,
};

void EmitByte(uint8_t c, std::vector<InputEvent>& out) {
  switch (c) {
    case 0: return;  // Ctrl+Space would read as the start of an extended key
    case '\n': case '\r': out.push_back(InputEvent::Char(13)); return;
    case 0x7F: case 0x08: out.push_back(InputEvent::Char(8)); return;
    default: out.push_back(InputEvent::Char(c));
  }
}

// Scan code of a final letter shared by CSI and SS3 forms (arrows, Home, End, F1-F4), or 0.
uint8_t LetterKey(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return 0;
  }
}

// Scan code the keyboard BIOS gives Alt with this key, or 0: the letters (either case) by their
// place on the keyboard, the digit row from 0x78 on with - and =, the punctuation keys, Enter,
// Backspace and Tab as the enhanced keyboard gives them.
uint8_t AltKey(char c) {
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  switch (c) {
    case '0': return 0x81;
    case '-': return 0x82;
    case '=': return 0x83;
    case '[': return 0x1A;
    case ']': return 0x1B;
    case ';': return 0x27;
    case '\'': return 0x28;
    case '`': return 0x29;
    case '\\': return 0x2B;
    case ',': return 0x33;
    case '.': return 0x34;
    case '/': return 0x35;
    case '\r': case '\n': return 0x1C;
    case 0x7F: case 0x08: return 0x0E;
    case '\t': return 0xA5;
    default: return 0;
  }
}

// Whether Escape followed by this ASCII byte is Alt with a key: every printable character (those
// Alt gives no code come to nothing), Enter, Backspace and Tab.
bool AltWith(uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == 0x7F || c == 0x08 || c == '\t';
}

// Scan code of the VT220 form ESC [ n ~, or 0.
uint8_t TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 23: return kF11;
    case 24: return kF12;
    default: break;
  }
  if (n >= 11 && n <= 15) return static_cast<uint8_t>(kF1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<uint8_t>(kF1 + 5 + n - 17);
  return 0;
}

// Reads a decimal number at `i`, advancing it; -1 when there is none.
int ReadNumber(std::string_view s, size_t& i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (n < 100000) n = n * 10 + (s[i] - '0');
    ++i;
  }
  return n;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool SingleByteCharactersOfLocale(HighByteTable& table) {
  const char* codeset = nl_langinfo(CODESET);
  if (MB_CUR_MAX != 1 || codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0) return false;
  bool anyCharacter = false;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    std::mbstate_t state{};
    wchar_t wide = 0;
    const size_t n = std::mbrtowc(&wide, &byte, 1, &state);
    anyCharacter = anyCharacter || n == 1;
    table[b - 0x80] = static_cast<int16_t>(n == 1 ? UnicodeToCp437(static_cast<char32_t>(wide)) : -1);
  }
  return anyCharacter;  // ASCII alone (the C locale): the bytes are better taken as UTF-8
}

void TerminalKeyDecoder::AddKeySequence(std::string_view bytes, const InputEvent& key) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return;  // single bytes keep their fixed meaning
  for (KeySequence& s : sequences_) {
    if (s.bytes == bytes) { s.key = key; return; }
  }
  sequences_.push_back({std::string(bytes), key});
}

void TerminalKeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  Run(false, out);
}

void TerminalKeyDecoder::Flush(std::vector<InputEvent>& out) { Run(true, out); }

void TerminalKeyDecoder::Run(bool final, std::vector<InputEvent>& out) {
  size_t at = 0;
  while (at < pending_.size()) {
    size_t used = DecodeOne(std::string_view(pending_).substr(at), final, out);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

size_t TerminalKeyDecoder::DecodeOne(std::string_view b, bool final, std::vector<InputEvent>& out) const {
  auto c = static_cast<uint8_t>(b[0]);
  if (c == 0x1B) return DecodeEscape(b, final, out);
  if (c < 0x80) {
    EmitByte(c, out);
    return 1;
  }
  if (singleByte_) {
    if (const int byte = highBytes_[c - 0x80]; byte >= 0) out.push_back(InputEvent::Char(static_cast<uint8_t>(byte)));
    return 1;
  }
  return DecodeUtf8(b, final, out);
}

bool TerminalKeyDecoder::FindKeySequence(std::string_view seq, std::vector<InputEvent>& out) const {
  for (const KeySequence& s : sequences_) {
    if (s.bytes == seq) {
      out.push_back(s.key);
      return true;
    }
  }
  return false;
}

size_t TerminalKeyDecoder::DecodeEscape(std::string_view b, bool final, std::vector<InputEvent>& out) const {
  if (b.size() == 1) {
    if (!final) return 0;
    out.push_back(InputEvent::Char(27));
    return 1;
  }
  char kind = b[1];
  size_t length = 0;  // of the whole sequence, once known
  if (kind == 'O') {
    // ESC O and a final byte, or the older modified forms with parameters first (ESC O 5 A)
    for (size_t i = 2; i < b.size() && length == 0 && kind != 0; ++i) {
      const bool parameter = b[i] >= '0' && b[i] <= ';';
      if (!parameter && b[i] >= 0x20 && b[i] <= 0x7E) length = i + 1;
      else if (!parameter && i == 2) kind = 0;  // not a sequence: Escape, then the rest
      else if (!parameter) return i;            // broken off: drop what came so far
    }
    if (length == 0 && b.size() > kLongestPending) return b.size();
  } else if (kind == '[') {
    if (b.size() >= 3 && b[2] == 'M') {
      if (b.size() >= 6) length = 6;  // the old X10 mouse report: three coded bytes follow
    } else if (b.size() >= 3 && b[2] == '[') {
      if (b.size() >= 4) length = 4;  // linux console F1-F5: ESC [ [ A..E
    } else {
      for (size_t i = 2; i < b.size() && length == 0; ++i) {
        auto c = static_cast<uint8_t>(b[i]);
        if (c >= 0x40 && c <= 0x7E) {
          length = i + 1;
        } else if (c < 0x20 || c > 0x3F) {
          return i;  // broken off: drop what came so far
        }
      }
      if (length == 0 && b.size() > kLongestPending) return b.size();
    }
  } else {
    kind = 0;
  }
  if (kind == 0) {  // Escape followed by an ordinary key: Alt with that key, never the key itself
    const auto second = static_cast<uint8_t>(b[1]);
    if (second >= 0x80) {  // Alt with a character outside ASCII: nothing
      if (singleByte_) return 2;
      if (second >= 0xC2) {
        std::vector<InputEvent> character;
        const size_t used = DecodeUtf8(b.substr(1), final, character);
        return used == 0 ? 0 : used + 1;
      }
    } else if (AltWith(second)) {
      if (uint8_t scan = AltKey(b[1])) out.push_back(InputEvent::Extended(scan));
      return 2;
    }
    out.push_back(InputEvent::Char(27));
    return 1;
  }
  if (length == 0) {
    if (!final) return 0;
    if (b.size() == 2) {  // Escape and then [ or O, with nothing after: Alt+O, or Escape and [
      if (kind == 'O') {
        out.push_back(InputEvent::Extended(AltKey('O')));
        return 2;
      }
      out.push_back(InputEvent::Char(27));
      return 1;
    }
    return b.size();  // a report cut short: dropped
  }
  std::string_view seq = b.substr(0, length);
  if (FindKeySequence(seq, out)) return length;
  if (kind == 'O') {
    char f = seq.back();  // the modifier parameters, if any, do not change the key
    if (uint8_t scan = LetterKey(f)) out.push_back(InputEvent::Extended(scan));
    else if (f == 'M') out.push_back(InputEvent::Char(13));
    else if (f >= 'j' && f <= 'y') out.push_back(InputEvent::Char(static_cast<uint8_t>("*+,-./0123456789"[f - 'j'])));
    return length;
  }
  DecodeControlSequence(seq, out);
  return length;
}

void TerminalKeyDecoder::DecodeControlSequence(std::string_view seq, std::vector<InputEvent>& out) const {
  if (seq[2] == 'M' && seq.size() == 6) {
    // X10 report: button, column and row, each + 32; a release does not say which button.
    int b = static_cast<uint8_t>(seq[3]) - 32;
    int x = static_cast<uint8_t>(seq[4]) - 32;
    int y = static_cast<uint8_t>(seq[5]) - 32;
    if ((b & 0x63) == 3) {
      out.push_back(InputEvent::Mouse(InputEvent::Kind::MouseRelease, Clamp(x, 1, columns_), Clamp(y, 1, rows_), 7));
      return;
    }
    DecodeMouse(std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y), false, out);
    return;
  }
  if (seq[2] == '[') {
    if (seq[3] >= 'A' && seq[3] <= 'E') out.push_back(InputEvent::Extended(static_cast<uint8_t>(kF1 + seq[3] - 'A')));
    return;
  }
  char f = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  if (!params.empty() && params[0] == '<') {
    if (f == 'M' || f == 'm') DecodeMouse(params.substr(1), f == 'm', out);
    return;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;  // private reports
  if (f == '~') {
    size_t i = 0;
    if (uint8_t scan = TildeKey(ReadNumber(params, i))) out.push_back(InputEvent::Extended(scan));
    return;
  }
  if (f == 'Z') {
    out.push_back(InputEvent::Extended(kBackTab));
    return;
  }
  if (uint8_t scan = LetterKey(f)) out.push_back(InputEvent::Extended(scan));
}

void TerminalKeyDecoder::DecodeMouse(std::string_view params, bool release, std::vector<InputEvent>& out) const {
  size_t i = 0;
  int b = ReadNumber(params, i);
  if (i >= params.size() || params[i++] != ';') return;
  int x = ReadNumber(params, i);
  if (i >= params.size() || params[i++] != ';') return;
  int y = ReadNumber(params, i);
  if (b < 0 || x < 0 || y < 0 || i != params.size()) return;
  // Outside the program's screen a press or a wheel step is no click at all; moves and releases
  // are kept on the edge, so that the pointer follows and no button stays down, and a release
  // there says so (a click that ends outside is none).
  const bool outside = x < 1 || x > columns_ || y < 1 || y > rows_;
  int column = Clamp(x, 1, columns_);
  int row = Clamp(y, 1, rows_);
  using Kind = InputEvent::Kind;
  if (b & 64) {  // wheel: no button changes; 64 up, 65 down, 66 and 67 the horizontal wheel
    if (!release && !outside && (b & 2) == 0)
      out.push_back(InputEvent::Wheel(column, row, (b & 1) ? +1 : -1));
    return;
  }
  static constexpr uint8_t kButtonOf[4] = {kLeftButton, kMiddleButton, kRightButton, 0};
  uint8_t button = kButtonOf[b & 3];
  if ((b & 32) || (b & 128) || button == 0 || (outside && !release)) {  // motion, extra buttons, "no button"
    out.push_back(InputEvent::Mouse(Kind::MouseMove, column, row));
    return;
  }
  InputEvent e = InputEvent::Mouse(release ? Kind::MouseRelease : Kind::MousePress, column, row, button);
  e.outside = outside;
  out.push_back(e);
}

size_t TerminalKeyDecoder::DecodeUtf8(std::string_view b, bool final, std::vector<InputEvent>& out) const {
  auto lead = static_cast<uint8_t>(b[0]);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
  if (length == 0) return 1;  // not a lead byte: dropped
  char32_t cp = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return final ? b.size() : 0;
    auto c = static_cast<uint8_t>(b[i]);
    if ((c & 0xC0) != 0x80) return i;  // broken character: dropped, the new byte starts afresh
    cp = (cp << 6) | (c & 0x3F);
  }
  int byte = UnicodeToCp437(cp);
  if (byte >= 0) out.push_back(InputEvent::Char(static_cast<uint8_t>(byte)));
  return length;
}

}  // namespace orbis
