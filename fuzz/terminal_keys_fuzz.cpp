// Fuzzes the decoder of terminal input: whatever bytes arrive, in whatever pieces, it never
// crashes, every mouse report stays on the screen, every key is one character or 0 and a scan
// code, and feeding the bytes whole or in pieces gives the same events. Byte 0 chooses how the
// rest is cut into pieces.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/terminal_keys.h"

namespace {

using orbis::InputEvent;
using orbis::TerminalKeyDecoder;

std::vector<InputEvent> Decode(std::string_view bytes, size_t piece) {
  TerminalKeyDecoder decoder;
  decoder.SetArea(80, 43);
  decoder.AddKeySequence("\x1bOP", InputEvent::Extended(59));
  std::vector<InputEvent> out;
  for (size_t at = 0; at < bytes.size(); at += piece) decoder.Feed(bytes.substr(at, piece), out);
  decoder.Flush(out);
  return out;
}

bool Same(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.column == b.column &&
         a.row == b.row && a.button == b.button;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t piece = 1 + data[0] % 8;
  std::vector<InputEvent> whole = Decode(bytes, bytes.size() + 1);
  std::vector<InputEvent> pieces = Decode(bytes, piece);
  for (const InputEvent& e : whole) {
    if (e.kind != InputEvent::Kind::Key && (e.column < 1 || e.column > 80 || e.row < 1 || e.row > 43)) std::abort();
    if (e.kind == InputEvent::Kind::Key && e.key[0] == 0 && e.key[1] == 0) std::abort();
  }
  // An escape sequence cut before its end may wait for the escape delay in a real terminal, but
  // here no time passes between pieces: the same bytes must give the same events.
  if (whole.size() != pieces.size()) std::abort();
  for (size_t i = 0; i < whole.size(); ++i)
    if (!Same(whole[i], pieces[i])) std::abort();
  return 0;
}
