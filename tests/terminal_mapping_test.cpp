// The terminal back end's pure mappings: input bytes to keys and mouse reports, PC attributes to
// terminal colours, code page 437 to glyphs, and the mouse pointer overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal_backend.h"
#include "console/terminal_colours.h"
#include "console/terminal_keys.h"
#include "dos/cp437.h"

namespace orbis {
namespace {

using Kind = InputEvent::Kind;

// Keys as the console's keyboard buffer would hold them: ext(n) is 0 then scan code n.
std::vector<int> Ext(int scan) { return {0, scan}; }

std::vector<int> KeyBytes(const std::vector<InputEvent>& events) {
  std::vector<int> bytes;
  for (const InputEvent& e : events) {
    EXPECT_EQ(e.kind, Kind::Key);
    bytes.push_back(e.key[0]);
    if (e.key[0] == 0) bytes.push_back(e.key[1]);
  }
  return bytes;
}

std::vector<int> Decode(const std::string& bytes) {
  TerminalKeyDecoder decoder;
  std::vector<InputEvent> out;
  decoder.Feed(bytes, out);
  decoder.Flush(out);
  return KeyBytes(out);
}

TEST(TerminalKeys, SequencesOfTheCommonTerminalsBecomeScanCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\x1b[A", Ext(72)},   {"\x1b[B", Ext(80)},    {"\x1b[D", Ext(75)},   {"\x1b[C", Ext(77)},
      {"\x1bOA", Ext(72)},   {"\x1bOD", Ext(75)},    {"\x1b[1;5C", Ext(77)}, {"\x1b[H", Ext(71)},
      {"\x1b[F", Ext(79)},   {"\x1bOH", Ext(71)},    {"\x1bOF", Ext(79)},   {"\x1b[1~", Ext(71)},
      {"\x1b[4~", Ext(79)},  {"\x1b[7~", Ext(71)},   {"\x1b[8~", Ext(79)},  {"\x1b[5~", Ext(73)},
      {"\x1b[6~", Ext(81)},  {"\x1b[2~", Ext(82)},   {"\x1b[3~", Ext(83)},  {"\x1bOP", Ext(59)},
      {"\x1bOS", Ext(62)},   {"\x1b[[A", Ext(59)},   {"\x1b[[E", Ext(63)},  {"\x1b[15~", Ext(63)},
      {"\x1b[17~", Ext(64)}, {"\x1b[21~", Ext(68)},  {"\x1b[23~", Ext(133)}, {"\x1b[24~", Ext(134)},
      {"\x1b[1;2P", Ext(59)}, {"\x1bOM", {13}},      {"\r", {13}},          {"\n", {13}},
      {"\x7f", {8}},         {"\x08", {8}},          {"\t", {9}},           {"\x03", {3}},
      {"\x01\x1a", {1, 26}}, {"aZ ~", {'a', 'Z', ' ', '~'}},                {"\x1bOp\x1bOy", {'0', '9'}},
      // The older SS3 forms with a modifier (Ctrl+Up, Shift+F1): the key, never its last letter.
      {"\x1bO5A", Ext(72)},  {"\x1bO2P", Ext(59)},   {"\x1bO1;5D", Ext(75)}, {"\x1bO5M", {13}},
      {"\x1bO2S\x1bO5H", {0, 62, 0, 71}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << "bytes: " << c.bytes + 1;
}

TEST(TerminalKeys, UnknownAndBrokenSequencesAreDroppedWhole) {
  EXPECT_EQ(Decode("\x1b[99~x"), std::vector<int>{'x'});
  EXPECT_EQ(Decode("\x1b[200~ab\x1b[201~"), (std::vector<int>{'a', 'b'}));  // bracketed paste
  EXPECT_EQ(Decode("\x1b[?1;2cq"), std::vector<int>{'q'});                    // a device report
  EXPECT_EQ(Decode("\x1b[I\x1b[O"), std::vector<int>{});                       // focus reports
  EXPECT_EQ(Decode(std::string("\x1b[12") + "\x1b[A"), Ext(72));  // broken off by a new sequence
  EXPECT_EQ(Decode(std::string("\x1b[") + std::string(60, '1') + "~z"), std::vector<int>{'z'});
  EXPECT_EQ(Decode(std::string("a\0b", 3)), (std::vector<int>{'a', 'b'}));  // NUL would fake an extended key
}

TEST(TerminalKeys, LoneEscapeWaitsForTheDelayThenCounts) {
  TerminalKeyDecoder decoder;
  std::vector<InputEvent> out;
  decoder.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Flush(out);
  EXPECT_EQ(KeyBytes(out), std::vector<int>{27});
  EXPECT_FALSE(decoder.Pending());
  // Escape together with a key is Alt with that key, as the keyboard BIOS gives it (so Alt+Q is no
  // Q, and Alt+. no dot), or nothing where the BIOS has no code for it; Escape and [ alone, or a
  // control byte, is Escape and then the byte.
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"\x1bq", {0, 0x10}},  {"\x1bQ", {0, 0x10}},  {"\x1bs", {0, 0x1F}}, {"\x1bm", {0, 0x32}},
      {"\x1bz", {0, 0x2C}},  {"\x1b" "1", {0, 0x78}}, {"\x1b" "0", {0, 0x81}}, {"\x1b=", {0, 0x83}},
      {"\x1bO", {0, 0x18}},  {"\x1b.", {0, 0x34}},  {"\x1b/", {0, 0x35}}, {"\x1b;", {0, 0x27}},
      {"\x1b\r", {0, 0x1C}}, {"\x1b\x7f", {0, 0x0E}}, {"\x1b\t", {0, 0xA5}}, {"\x1b!", {}},
      {"\x1b ", {}},         {"\x1b\xc3\xa9x", {'x'}}, {"\x1b[", {27, '['}}, {"\x1b\x01", {27, 1}},
      {"\x1b\x1b[A", {27, 0, 72}},                  {"\x1bxy", {0, 0x2D, 'y'}},
  };
  for (const auto& [bytes, keys] : cases) EXPECT_EQ(Decode(bytes), keys) << bytes + 1;
  // Whatever printable key comes with Escape, the key itself never arrives.
  for (int c = 0x20; c <= 0x7E; ++c) {
    if (c == '[' || c == 'O') continue;
    const std::vector<int> keys = Decode(std::string("\x1b") + static_cast<char>(c));
    EXPECT_TRUE(keys.empty() || (keys.size() == 2 && keys[0] == 0)) << static_cast<char>(c);
  }
}

TEST(TerminalKeys, SequencesSplitAcrossReadsStillDecode) {
  const std::string whole = "\x1b[5~\x1b[<0;10;5M\xc3\xa9" "\x1bOQ\x1bO5A";
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    TerminalKeyDecoder decoder;
    std::vector<InputEvent> out;
    decoder.Feed(whole.substr(0, cut), out);
    decoder.Feed(whole.substr(cut), out);
    ASSERT_EQ(out.size(), 5u) << "cut at " << cut;
    EXPECT_EQ(out[0].key[1], 73);
    EXPECT_EQ(out[1].kind, Kind::MousePress);
    EXPECT_EQ(out[2].key[0], 0x82);  // é
    EXPECT_EQ(out[3].key[1], 60);
    EXPECT_EQ(out[4].key[1], 72);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(TerminalKeys, TerminalDescriptionStringsWinOverTheBuiltInMeaning) {
  TerminalKeyDecoder decoder;
  decoder.AddKeySequence("\x1b[11^", InputEvent::Extended(59));
  decoder.AddKeySequence("\x1b[A", InputEvent::Extended(80));
  std::vector<InputEvent> out;
  decoder.Feed("\x1b[11^\x1b[A", out);
  EXPECT_EQ(KeyBytes(out), (std::vector<int>{0, 59, 0, 80}));
}

TEST(TerminalKeys, Utf8CharactersBecomeCodePage437OrAreIgnored) {
  EXPECT_EQ(Decode("\xc3\xa9"), std::vector<int>{0x82});          // é
  EXPECT_EQ(Decode("\xc3\x9c\xc2\xa3"), (std::vector<int>{0x9A, 0x9C}));  // Ü £
  EXPECT_EQ(Decode("\xe2\x96\x93"), std::vector<int>{0xB2});      // ▓
  EXPECT_EQ(Decode("\xcf\x80"), std::vector<int>{0xE3});          // π
  EXPECT_EQ(Decode("\xe2\x82\xac" "a"), std::vector<int>{'a'});   // € has no byte
  EXPECT_EQ(Decode("\xf0\x9f\x98\x80" "b"), std::vector<int>{'b'});  // an emoji neither
  EXPECT_EQ(Decode("\xc3" "c"), std::vector<int>{'c'});           // a broken character
  EXPECT_EQ(Decode("\xff\xfe" "d"), std::vector<int>{'d'});
}

TEST(TerminalKeys, SingleByteLocaleCharactersAreTheirCodePage437Byte) {
  // A Latin-1 terminal sends é as the one byte E9, which UTF-8 would take for the start of a
  // longer character and drop.
  HighByteTable latin1;
  latin1.fill(-1);
  latin1[0xE9 - 0x80] = 0x82;  // é
  latin1[0xA3 - 0x80] = 0x9C;  // £
  TerminalKeyDecoder decoder;
  decoder.UseSingleByteCharacters(latin1);
  std::vector<InputEvent> out;
  decoder.Feed("\xe9" "A\xa4\xa3\x1b[A", out);  // ¤ has no byte in code page 437
  EXPECT_EQ(KeyBytes(out), (std::vector<int>{0x82, 'A', 0x9C, 0, 72}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeys, TheTableOfASingleByteLocaleComesFromTheLocale) {
  HighByteTable table;
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  EXPECT_FALSE(std::setlocale(LC_CTYPE, "C.UTF-8") && SingleByteCharactersOfLocale(table)) << "UTF-8 has no table";
  EXPECT_FALSE(std::setlocale(LC_CTYPE, "C") && SingleByteCharactersOfLocale(table)) << "nor ASCII alone";
  const char* latin1 = nullptr;
  for (const char* name : {"en_US.ISO-8859-1", "en_US.iso88591", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1"})
    if (std::setlocale(LC_CTYPE, name)) { latin1 = name; break; }
  const char* path = std::getenv("LOCPATH");
  const std::string savedPath = path ? path : "";
  if (!latin1) {  // the one the build compiled, where the system has none
    ::setenv("LOCPATH", ORBIS_TEST_LOCALES, 1);
    if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1")) latin1 = "en_US.ISO-8859-1";
  }
  if (latin1) {
    ASSERT_TRUE(SingleByteCharactersOfLocale(table));
    EXPECT_EQ(table[0xE9 - 0x80], 0x82);  // é
    EXPECT_EQ(table[0xC4 - 0x80], 0x8E);  // Ä
    EXPECT_EQ(table[0xA4 - 0x80], -1);    // ¤
    EXPECT_EQ(table[0x85 - 0x80], -1);    // a C1 control
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  if (path) ::setenv("LOCPATH", savedPath.c_str(), 1);
  else ::unsetenv("LOCPATH");
  if (!latin1) GTEST_SKIP() << "no ISO-8859-1 locale, installed or compiled by the build (localedef and "
                               "Debian's locales package): only the UTF-8 case was checked";
}

struct MouseCase {
  const char* bytes;
  Kind kind;
  int column, row;
  uint8_t button;
  int8_t wheel;
};

TEST(TerminalKeys, SgrMouseReportsBecomeDriverEvents) {
  const MouseCase cases[] = {
      {"\x1b[<0;1;1M", Kind::MousePress, 1, 1, kLeftButton, 0},
      {"\x1b[<0;12;7m", Kind::MouseRelease, 12, 7, kLeftButton, 0},
      {"\x1b[<2;80;43M", Kind::MousePress, 80, 43, kRightButton, 0},
      {"\x1b[<2;3;4m", Kind::MouseRelease, 3, 4, kRightButton, 0},
      {"\x1b[<1;5;6M", Kind::MousePress, 5, 6, kMiddleButton, 0},
      {"\x1b[<1;5;6m", Kind::MouseRelease, 5, 6, kMiddleButton, 0},
      {"\x1b[<35;40;20M", Kind::MouseMove, 40, 20, 0, 0},    // motion, no button
      {"\x1b[<32;41;20M", Kind::MouseMove, 41, 20, 0, 0},    // drag with the left button
      {"\x1b[<64;2;3M", Kind::MouseWheel, 2, 3, 0, -1},
      {"\x1b[<65;2;3M", Kind::MouseWheel, 2, 3, 0, +1},
      {"\x1b[<16;9;9M", Kind::MousePress, 9, 9, kLeftButton, 0},  // with Ctrl
      // Outside the program's screen a press is no click: the pointer only moves to the edge;
      // a release there still lets the button go.
      {"\x1b[<0;200;99M", Kind::MouseMove, 80, 43, 0, 0},
      {"\x1b[<0;81;10M", Kind::MouseMove, 80, 10, 0, 0},
      {"\x1b[<2;10;44M", Kind::MouseMove, 10, 43, 0, 0},
      {"\x1b[<0;0;0M", Kind::MouseMove, 1, 1, 0, 0},
      {"\x1b[<0;90;20m", Kind::MouseRelease, 80, 20, kLeftButton, 0},
      {"\x1b[M !!", Kind::MousePress, 1, 1, kLeftButton, 0},  // the old X10 form
      {"\x1b[M#%&", Kind::MouseRelease, 5, 6, 7, 0},
  };
  for (const MouseCase& c : cases) {
    TerminalKeyDecoder decoder;
    decoder.SetArea(80, 43);
    std::vector<InputEvent> out;
    decoder.Feed(c.bytes, out);
    ASSERT_EQ(out.size(), 1u) << c.bytes + 1;
    EXPECT_EQ(out[0].kind, c.kind) << c.bytes + 1;
    EXPECT_EQ(out[0].column, c.column) << c.bytes + 1;
    EXPECT_EQ(out[0].row, c.row) << c.bytes + 1;
    EXPECT_EQ(out[0].button, c.button) << c.bytes + 1;
    EXPECT_EQ(out[0].wheel, c.wheel) << c.bytes + 1;
    EXPECT_EQ(out[0].outside, std::string_view(c.bytes) == "\x1b[<0;90;20m") << c.bytes + 1;
  }
}

TEST(TerminalKeys, WheelReleaseHorizontalWheelOutsideWheelAndMalformedReportsGiveNothing) {
  for (const char* bytes : {"\x1b[<64;2;3m", "\x1b[<66;2;3M", "\x1b[<67;2;3M", "\x1b[<65;81;3M", "\x1b[<64;5;44M",
                            "\x1b[<0;5M", "\x1b[<0;5;6;7M", "\x1b[<;5;6M", "\x1b[<0;5;6x"}) {
    TerminalKeyDecoder decoder;
    decoder.SetArea(80, 43);
    std::vector<InputEvent> out;
    decoder.Feed(bytes, out);
    decoder.Flush(out);
    EXPECT_TRUE(out.empty()) << bytes + 1;
  }
}

TEST(TerminalColours, PcColoursMapToAnsiOrder) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsiColour(pc), expected[pc]) << pc;
}

TEST(TerminalColours, AttributesOnSixteenEightAndNoColours) {
  struct Case {
    uint8_t attr;
    int colours;
    int fg, bg;
    bool bold, blink, reverse;
  } cases[] = {
      {0x4E, 16, 11, 1, false, false, false},  // yellow on red
      {0xCE, 16, 11, 1, false, true, false},   // blinking yellow on red
      {0x1F, 16, 15, 4, false, false, false},  // white on blue
      {0x70, 256, 0, 7, false, false, false},  // black on light grey
      {0x4E, 8, 3, 1, true, false, false},     // bright yellow is bold brown
      {0x13, 8, 6, 4, false, false, false},
      {0x9F, 8, 7, 4, true, true, false},
      {0x70, 0, -1, -1, false, false, true},
      {0x0F, 0, -1, -1, true, false, false},
  };
  for (const Case& c : cases) {
    TerminalStyle s = StyleOfAttribute(c.attr, c.colours);
    EXPECT_EQ(s.foreground, c.fg) << std::hex << int(c.attr) << " on " << std::dec << c.colours;
    EXPECT_EQ(s.background, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(s.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attr);
    EXPECT_EQ(s.reverse, c.reverse) << std::hex << int(c.attr);
  }
}

TEST(TerminalColours, EveryColourCombinationHasItsOwnPair) {
  for (int colours : {16, 8}) {
    std::vector<int> seen;
    for (int attr = 0; attr < 0x80; ++attr) {
      TerminalStyle s = StyleOfAttribute(static_cast<uint8_t>(attr), colours);
      int pair = ColourPairOf(s, colours);
      // 16 colours: pairs 1 to 128; 8 colours: the 64 pairs 0 to 63 that such terminals have.
      EXPECT_GE(pair, colours == 16 ? 1 : 0);
      EXPECT_LE(pair, colours == 16 ? 128 : 63);
      int fg = -1, bg = -1;
      ColoursOfPair(pair, colours, fg, bg);
      EXPECT_EQ(fg, s.foreground) << std::hex << attr;
      EXPECT_EQ(bg, s.background) << std::hex << attr;
      if (colours == 16 || (attr & 0x08) == 0) seen.push_back(pair);  // 8 colours: bright is bold
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  }
  // On 8 colours white on black is the default pair 0, and grey or white on grey has a pair of
  // its own below 64 (the Linux console's pairs#64).
  EXPECT_EQ(ColourPairOf(StyleOfAttribute(0x07, 8), 8), 0);
  EXPECT_LT(ColourPairOf(StyleOfAttribute(0x7F, 8), 8), 64);
  EXPECT_EQ(ColourPairOf(StyleOfAttribute(0x4E, 0), 0), 0);
}

TEST(Cp437Glyphs, UnicodeGlyphsOfTheProgramsCharacters) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x1E, U'▲'}, {0x1F, U'▼'}, {0xB2, U'▓'}, {0xFE, U'■'}, {0xAE, U'«'},
      {0xAF, U'»'}, {0xC4, U'─'}, {0xB3, U'│'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'},
      {0xD9, U'┘'}, {0xC3, U'├'}, {0xB4, U'┤'}, {0xC2, U'┬'}, {0xC1, U'┴'}, {0xC5, U'┼'},
      {0xCD, U'═'}, {0xBA, U'║'}, {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'},
      {0xCC, U'╠'}, {0xB9, U'╣'}, {0xCB, U'╦'}, {0xCA, U'╩'}, {0xCE, U'╬'}, {0xD1, U'╤'},
      {0x41, U'A'}, {0x7F, U'⌂'}, {0x82, U'é'}, {0xE1, U'ß'}, {0x01, U'☺'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
}

TEST(Cp437Glyphs, FallbackUsesLineDrawingForBoxesAndLookAlikesOtherwise) {
  struct Case {
    uint8_t byte;
    char ascii, lineDrawing;
  } cases[] = {
      {0x00, ' ', 0}, {0x1E, '^', 0},   {0x1F, 'v', 0},   {0xB2, '#', 0},   {0xFE, '*', 0},
      {0xAE, '<', 0}, {0xAF, '>', 0},   {0x10, '>', 0},   {0x11, '<', 0},   {'x', 'x', 0},
      {0xC4, '-', 'q'}, {0xCD, '=', 'q'}, {0xB3, '|', 'x'}, {0xBA, '|', 'x'}, {0xDA, '+', 'l'},
      {0xC9, '+', 'l'}, {0xBF, '+', 'k'}, {0xBB, '+', 'k'}, {0xC0, '+', 'm'}, {0xC8, '+', 'm'},
      {0xD9, '+', 'j'}, {0xBC, '+', 'j'}, {0xC3, '+', 't'}, {0xCC, '+', 't'}, {0xB4, '+', 'u'},
      {0xB9, '+', 'u'}, {0xC2, '+', 'w'}, {0xCB, '+', 'w'}, {0xC1, '+', 'v'}, {0xCA, '+', 'v'},
      {0xC5, '+', 'n'}, {0xCE, '+', 'n'}, {0xDB, '#', 0},   {0x82, 'e', 0},
  };
  for (const Case& c : cases) {
    Cp437Fallback f = Cp437ToFallback(c.byte);
    EXPECT_EQ(f.ascii, c.ascii) << std::hex << int(c.byte);
    EXPECT_EQ(f.lineDrawing, c.lineDrawing) << std::hex << int(c.byte);
  }
  // Every byte has a printable look-alike.
  for (int b = 0; b < 256; ++b) {
    char a = Cp437ToFallback(static_cast<uint8_t>(b)).ascii;
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
  }
}

TEST(Cp437Glyphs, TypedCharactersRoundTripThroughUnicode) {
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\t'), -1);
  EXPECT_EQ(UnicodeToCp437(0x80), -1);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'☺'), -1);  // the pictures of control bytes are not typed characters
}

TEST(PointerOverlay, CellAndScreenMaskXorCursorMask) {
  struct Case {
    Cell cell;
    uint16_t screenMask, cursorMask;
    Cell shown;
  } cases[] = {
      {{'A', 0x1F}, 0xFFFF, 0x3F00, {'A', 0x20}},  // the program's pointer: attribute XOR 0x3F
      {{'A', 0x4E}, 0xFFFF, 0x3F00, {'A', 0x71}},
      {{0xC4, 0x8E}, 0xFFFF, 0x3F00, {0xC4, 0xB1}},  // blink bit kept
      {{'A', 0x07}, 0xFFFF, 0x7700, {'A', 0x70}},  // the driver's default after reset
      {{'A', 0x07}, 0x00FF, 0x1E00, {'A', 0x1E}},  // attribute replaced
      {{'A', 0x07}, 0xFF00, 0x0018, {0x18, 0x07}}, // character replaced
  };
  for (const Case& c : cases) {
    Cell got = PointerOverlay(c.cell, c.screenMask, c.cursorMask);
    EXPECT_EQ(got.ch, c.shown.ch);
    EXPECT_EQ(got.attr, c.shown.attr) << std::hex << int(c.cell.attr) << " " << c.cursorMask;
  }
}

}  // namespace
}  // namespace orbis
