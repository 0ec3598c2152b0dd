#include "shell/name_editor.h"

#include <string>

#include "dos/short_names.h"
#include "screen/button_panel.h"
#include "screen/colours.h"
#include "screen/status_line.h"
#include "screen/text_cursor.h"

namespace orbis {
namespace {

constexpr const char* kBlankName = "        .   ";
constexpr int kDotPosition = 9;
constexpr int kFullPosition = 13;  // the extension is full
constexpr uint8_t kEnter = 13, kBackspace = 8, kEscape = 27;
constexpr int kNameTestRecordSize = 128;

// The editor's state: the name (positions 1 to 12) and the edit position (1 to 13, never 9).
struct Entry {
  std::string& name;
  int position = 1;
  char& At(int p) { return name[static_cast<size_t>(p - 1)]; }
};

void Backspace(Entry& e) {
  if (e.position <= 1) return;
  --e.position;
  if (e.position == kDotPosition) {
    e.position = kDotPosition - 1;
    const size_t blank = e.name.find(' ');
    if (blank != std::string::npos && blank < kDotPosition - 1) e.position = static_cast<int>(blank);  // 1-based: blank + 1 - 1
    if (e.position < 1) e.position = 1;
  }
  e.At(e.position) = ' ';
}

void Type(Entry& e, uint8_t key) {
  if (key == kBackspace) {
    Backspace(e);
  } else if (key == '.') {
    if (e.position >= 2 && e.position <= kDotPosition - 1) e.position = kDotPosition + 1;
  } else if (key >= 33 && e.position < kFullPosition) {
    e.At(e.position) = static_cast<char>(key);
    if (++e.position == kDotPosition) ++e.position;
  }
}

enum class Ending { kEntered, kEscaped, kInputEnded };

// Reads keys into a fresh template until Enter or Escape. The name stands in the FILENAME button
// as it is typed (a screen drawn anew shows it).
Ending ReadName(Program& p) {
  Console& con = p.console;
  const ButtonDef& field = ButtonTable[kFilenameButton];
  con.TextAttribute = colours::kImageName;
  std::string name = kBlankName;
  SetImageFileName(p, name);
  Entry e{name};
  for (;;) {
    con.PlaceCursor(field.left + 1, field.top + 2);
    con.WriteText(name);
    con.PlaceCursor(field.left + e.position, field.top + 2);
    while (!con.KeyWaiting())
      if (!con.WaitForKey()) return Ending::kInputEnded;  // only keys count; the mouse is not read here
    const uint8_t key = Console::UpperCase(con.ReadKeyChar());
    if (key == 0) {
      con.ReadKeyChar();  // an extended key (Alt with a key among them) types nothing
      continue;
    }
    if (key == kEnter) return Ending::kEntered;
    if (key == kEscape) return Ending::kEscaped;
    Type(e, key);
    SetImageFileName(p, name);
  }
}

}  // namespace

bool ImageNameUsable(Dos& dos, std::string_view name) {
  if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (!IsValidDosName(UpperDosName(StripFillBlanks(name)))) return false;  // refused without a look at the disk
  DiskFile test;
  dos.FileAssign(test, name);
  dos.FileOpen(test, kNameTestRecordSize);
  const int code = dos.FileIoError();
  if (code == 0) {
    dos.FileClose(test);  // nothing was written: the file keeps its bytes and its times
    dos.FileIoError();
    return true;
  }
  if (code != kDosFileNotFound) return false;  // it exists but cannot be written, or is in the way
  // A new file: creating it is tried, and it is never made (the temporary file goes again).
  dos.FileCreate(test, kNameTestRecordSize);
  const bool created = dos.FileIoError() == 0;
  dos.FileAbandon(test);
  dos.FileIoError();
  return created;
}

void EditImageName(Program& p) {
  SetButtonState(p, kFilenameButton, kButtonBusy);
  DrawButtons(p);
  ShowTextCursor(p);
  const std::string before = p.buttons.ImageFileName;
  for (;;) {
    const Ending ending = ReadName(p);
    if (ending != Ending::kEntered) {
      SetImageFileName(p, before);  // Escape, or the input ended before a name was accepted
      break;
    }
    if (ImageNameUsable(p.dos, p.buttons.ImageFileName)) break;
    HideTextCursor(p);
    ShowMessage(p, "INVALID FILE NAME", colours::kResultMessage, true);
    ShowTextCursor(p);
  }
  HideTextCursor(p);
  SetButtonState(p, kFilenameButton, kButtonReady);
  DrawButtons(p);
}

}  // namespace orbis
