// The image-name editor: keystroke sequences and the name they leave, the name test with the
// file system checked before and after, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pane_fixture.h"
#include "shell/name_editor.h"
#include "unprivileged.h"

namespace orbis {
namespace {

using testing::PaneFixture;

// Every entry of the directory with its size, permission bits and modification time.
std::map<std::string, std::string> DirectoryState() {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    state[e.path().filename().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_mode) + " " +
                                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return state;
}

struct NameEditor : PaneFixture {
  std::vector<std::string> messages;
  void SetUp() override {
    PaneFixture::SetUp();
    h.backend.onTimedWait = [this] {
      std::string text = Text(49, 9, 72);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      if (messages.empty() || messages.back() != text) messages.push_back(text);
    };
  }
  // Types the keys (an extended key as 0 then its scan code, written "\0K") and runs the editor.
  void Edit(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '\0' && i + 1 < keys.size()) {
        h.backend.ExtendedKey(static_cast<uint8_t>(keys[++i]));
      } else {
        h.backend.Key(static_cast<uint8_t>(keys[i]));
      }
    }
    EditImageName(p);
  }
  std::string Name() const { return p.buttons.ImageFileName; }
};

TEST_F(NameEditor, KeystrokesAndTheNameTheyLeave) {
  struct Case {
    const char* name;
    std::string keys;
    std::string result;
  };
  const std::string bs(1, '\b');
  const Case cases[] = {
      {"a b c dot x", "abc.x\r", "ABC     .X  "},
      {"the eighth character jumps over the dot", "abcdefghij\r", "ABCDEFGH.IJ "},
      {"a full extension ignores more", "abcdefghijklm\r", "ABCDEFGH.IJK"},
      {"backspace from the extension's start goes back over the blanks", "abc." + bs + "d.e\r", "ABD     .E  "},
      {"backspace at the start does nothing", bs + bs + "x\r", "X       .   "},
      {"backspace in the extension", "ab.cd" + bs + "e\r", "AB      .CE "},
      {"a dot at the start is not stored", ".ab\r", "AB      .   "},
      {"a second dot does nothing", "ab.c.d\r", "AB      .CD "},
      {"blank and control characters are ignored", "a b\x01\x09" "c\r", "ABC     .   "},
      {"an extended key types nothing: Left, Right, Up, Delete", std::string("a\0Kb\0Mc\0H\0S", 11) + "\r",
       "ABC     .   "},
      {"a character from 128 up is stored as typed", "a\x84" "b\r", "A\x84" "B     .   "},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const auto before = DirectoryState();
    Edit(tc.keys);
    EXPECT_EQ(Name(), tc.result);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(DirectoryState(), before);  // nothing left behind
    EXPECT_EQ(p.buttons.ButtonStates[kFilenameButton], kButtonReady);
    EXPECT_FALSE(h.Con().HardwareCursorVisible());
  }
  EXPECT_EQ(Text(32, 37, 48), "A\x84" "B     .   ");  // the accepted name is shown in the button
  EXPECT_EQ(At(37, 32).attr, 0x5B);
}

// Every extended key, the cursor block, the function keys and Alt with any key among them, types
// nothing, wherever the edit position stands; a name of their scan codes is never made.
TEST_F(NameEditor, NoExtendedKeyTypesAnything) {
  for (int scan = 1; scan <= 255; ++scan) {
    SCOPED_TRACE(scan);
    Edit(std::string("a") + '\0' + static_cast<char>(scan) + "bcdefgh" + '\0' + static_cast<char>(scan) + "x" +
         '\0' + static_cast<char>(scan) + "\r");
    EXPECT_EQ(Name(), "ABCDEFGH.X  ");
  }
  EXPECT_TRUE(messages.empty());
}

// Escape ends the editor with the name it had before: nothing is tested or written, also after a
// rejected name, and the keys after it are the command loop's.
TEST_F(NameEditor, EscapeKeepsTheEarlierName) {
  p.buttons.ImageFileName = "GAMES   .ATR";
  const auto before = DirectoryState();
  Edit("new\x1b");
  EXPECT_EQ(Name(), "GAMES   .ATR");
  EXPECT_EQ(Text(32, 37, 48), "GAMES   .ATR");
  EXPECT_EQ(p.buttons.ButtonStates[kFilenameButton], kButtonReady);
  EXPECT_FALSE(h.Con().HardwareCursorVisible());
  Edit("\rab\x1b" "cd");  // a blank name is refused first
  EXPECT_EQ(messages, std::vector<std::string>{"INVALID FILE NAME"});
  EXPECT_EQ(Name(), "GAMES   .ATR");
  EXPECT_EQ(DirectoryState(), before);
  EXPECT_TRUE(h.Con().KeyWaiting());
  EXPECT_EQ(h.Con().ReadKeyChar(), 'c');
}

TEST_F(NameEditor, TheFieldShowsTheEntryAndTheCursorFollowsTheEditPosition) {
  std::vector<std::pair<std::string, int>> seen;  // the field and the cursor column at each key
  h.backend.onIdle = [&] {
    seen.emplace_back(Text(32, 37, 48), h.Con().CursorColumn());
    static const char* keys = "abcdefgh\r";
    const size_t i = seen.size() - 1;
    if (i < 9) h.backend.Key(static_cast<uint8_t>(keys[i]));
  };
  EditImageName(p);
  ASSERT_GE(seen.size(), 9u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("        .   "), 37));
  EXPECT_EQ(seen[1], std::make_pair(std::string("A       .   "), 38));
  EXPECT_EQ(seen[7], std::make_pair(std::string("ABCDEFG .   "), 44));
  EXPECT_EQ(seen[8], std::make_pair(std::string("ABCDEFGH.   "), 46));  // position 10, past the dot
  EXPECT_EQ(Name(), "ABCDEFGH.   ");
}

TEST_F(NameEditor, ABlankNameIsInvalidAndTheKeyThatEndsTheMessageStartsTheNewEntry) {
  int steps = 0;  // 100 ms steps of the message's waits
  h.backend.onTimedWait = [&] { steps += Text(49, 9, 72).find("INVALID FILE NAME") != std::string::npos; };
  h.backend.Key('\r');
  h.backend.Key('\r', 500);   // ends the first wait, then submits the blank name again
  h.backend.Keys("ok\r", 3500);
  EditImageName(p);
  EXPECT_EQ(steps, 5 + 30);  // the first wait ended by the key, the second one whole
  EXPECT_EQ(Name(), "OK      .   ");
}

TEST_F(NameEditor, NamesTheFileLayerRefusesAreRejectedWithoutALookAtTheDisk) {
  for (const char* name : {"A:B     .   ", "A\\B     .   ", "A*      .   ", "A?      .   ", "A<      .   ", "A>      .   ",
                           "A|      .   ", "A\"      .   ", "A+      .   ", "        .   ", "A       .B=C"}) {
    SCOPED_TRACE(name);
    const uint64_t calls = Dos::HostCallCount();
    EXPECT_FALSE(ImageNameUsable(p.dos, name));
    EXPECT_EQ(Dos::HostCallCount(), calls);
  }
}

TEST_F(NameEditor, AnExistingFileIsAcceptedAndLeftAsItWas) {
  File("GAMES.ATR", 1000);
  ::chmod("GAMES.ATR", 0640);
  const auto before = DirectoryState();
  EXPECT_TRUE(ImageNameUsable(p.dos, "GAMES   .ATR"));
  EXPECT_EQ(DirectoryState(), before);
  EXPECT_EQ(imagetest::ReadHostFile("GAMES.ATR"), imagetest::PatternBytes(1000));
}

TEST_F(NameEditor, ANewNameIsAcceptedAndNoFileIsLeftBehind) {
  const auto before = DirectoryState();
  EXPECT_TRUE(ImageNameUsable(p.dos, "NEW     .ATR"));
  EXPECT_EQ(DirectoryState(), before);
}

TEST_F(NameEditor, AReadOnlyExistingFileIsRejectedAndStays) {
  File("LOCKED.ATR", 100);
  ::chmod("LOCKED.ATR", 0444);
  const auto before = DirectoryState();
  testing::ExpectAsUnprivilegedUser([this] { return !ImageNameUsable(p.dos, "LOCKED  .ATR"); });
  EXPECT_EQ(DirectoryState(), before);
  h.backend.Keys("locked.atr\r");
  h.backend.Keys("fine\r", 4000);
  testing::ExpectAsUnprivilegedUser([this] {
    EditImageName(p);
    return messages == std::vector<std::string>{"INVALID FILE NAME"} && Name() == "FINE    .   ";
  });
  EXPECT_EQ(DirectoryState(), before);
}

// A file the user may write but not read: opening it for reading and writing fails, and it must
// not be taken for a new name (created over and erased).
TEST_F(NameEditor, AFileThatCannotBeOpenedIsRejectedAndKeepsItsBytesModeAndTime) {
  ::chmod(".", 0777);
  testing::ExpectAsUnprivilegedUser([this] {
    File("WONLY.ATR", 100);
    ::chmod("WONLY.ATR", 0200);
    const auto before = DirectoryState();
    const bool rejected = !ImageNameUsable(p.dos, "WONLY   .ATR");
    const bool unchanged = DirectoryState() == before;
    ::chmod("WONLY.ATR", 0600);
    return rejected && unchanged && imagetest::ReadHostFile("WONLY.ATR") == imagetest::PatternBytes(100);
  });
}

TEST_F(NameEditor, TheButtonIsBusyAndTheTextCursorShownWhileEditing) {
  DrawButtons(p);
  uint8_t frame = 0;
  bool cursorShown = false;
  h.backend.onIdle = [&] {
    frame = At(36, 30).attr;
    cursorShown = h.Con().HardwareCursorVisible();
    h.backend.Keys("x\r");
    h.backend.onIdle = nullptr;
  };
  EditImageName(p);
  EXPECT_EQ(frame, 0x74);
  EXPECT_TRUE(cursorShown);
  EXPECT_EQ(At(36, 30).attr, 0x7F);
}

// Clicks and wheel steps made while the name is typed are not carried out afterwards.
TEST(NameEditorInTheLoop, ClicksMadeWhileEditingAreNotReplayed) {
  testing::ProgramHarness h(50);
  int waits = 0;
  h.AtIdle([&] {
    h.backend.Keys("fab");
    h.backend.Click(42, 39, kLeftButton, 10);  // QUIT, while the name is typed
    h.backend.MouseWheel(10, 12, +1, 10);
    h.backend.Key('\r', 10);
  });
  h.AtIdle([&] { ++waits; });  // reached only if the program is still running
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(h.program.buttons.ImageFileName, "AB      .   ");
  EXPECT_EQ(h.program.pc.list.cursorRow, 1u);
}

TEST_F(NameEditor, WhenTheInputEndsTheNameBeforeStays) {
  h.backend.Keys("abc");
  EditImageName(p);
  EXPECT_EQ(Name(), "IMAGE   .ATR");
  EXPECT_EQ(p.buttons.ButtonStates[kFilenameButton], kButtonReady);
}

}  // namespace
}  // namespace orbis
