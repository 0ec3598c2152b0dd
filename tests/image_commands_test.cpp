// CREATE and EXTRACT from the shell: the preconditions, the busy button, every status text in
// order, the image written from the marks in their order, the files extracted byte for byte, and
// the selections and failures the engine refuses, with nothing lost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "pane_fixture.h"
#include "screen/colours.h"
#include "screen/status_line.h"
#include "shell/image_commands.h"

namespace orbis {
namespace {

using namespace imagetest;
using testing::PaneFixture;

struct ImageCommands : PaneFixture {
  std::vector<std::string> shown;  // every text the status line showed, in order
  std::vector<uint8_t> createFrames;  // the CREATE DOUBLE button's frame colour on each screen
  void SetUp() override {
    PaneFixture::SetUp();
    // Every change reaches the display: the clock moves on with each screen presented.
    h.backend.onPresent = [this](const TextScreen& screen) {
      Note(screen);
      createFrames.push_back(screen.At(35, 25).attr);
      h.backend.AdvanceClock(50);
    };
    h.backend.onTimedWait = [this] { Note(h.Con().Screen()); };
  }
  void Note(const TextScreen& screen) {
    std::string text;
    for (int c = 9; c <= 72; ++c) text += static_cast<char>(screen.At(c - 1, 48).ch);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
  }
  // A scan, and its message gone as the found count's wait would leave it.
  void Scan() {
    PaneFixture::Scan();
    ClearStatusLine(p);
  }
  void Mark(std::string_view name) {
    CursorTo(name);
    ToggleSelection(p);
  }
  // The files of an image: its catalogue, and each entry's bytes as extraction gives them.
  struct ImageFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<ImageFile> Contents(const std::string& image) {
    Heap heap(1 << 20);
    Dos dos;
    const int32_t size = static_cast<int32_t>(std::filesystem::file_size(image));
    CatalogueRead read = ReadCatalogue(dos, heap, image, size);
    EXPECT_EQ(read.status, CatalogueStatus::kMade);
    std::vector<ImageFile> out;
    if (!read.catalogue) return out;
    std::filesystem::create_directory("OUT");
    std::filesystem::current_path("OUT");
    std::vector<const AtariEntry*> all;
    for (const AtariEntry* e = read.catalogue->first; e; e = e->next) all.push_back(e);
    DiskFile f;
    dos.FileAssignHostPath(f, "../" + image);
    NoProgress quiet;
    ExtractResult r = ExtractEntries(dos, f, static_cast<Density>(read.catalogue->density), all, quiet);
    EXPECT_FALSE(r.fatal);
    for (const ExtractedFile& x : r.files) out.push_back({x.dosName, ReadHostFile(x.dosName)});
    std::filesystem::current_path("..");
    std::filesystem::remove_all("OUT");
    return out;
  }
};

TEST_F(ImageCommands, EachDensityWritesTheMarkedFilesInTheOrderOfTheirMarks) {
  const std::vector<std::pair<std::string, size_t>> files = {
      {"GAME.COM", 5000}, {"EMPTY.DAT", 0}, {"README", 300}, {"DATA.BIN", 20000}, {"NOTES.TXT", 126}};
  const char* order[] = {"DATA    .BIN", "README", "EMPTY   .DAT", "GAME    .COM"};
  for (Density d : {kSingleDensity, kEnhancedDensity, kDoubleDensity}) {
    SCOPED_TRACE(static_cast<int>(d));
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    for (const auto& [name, size] : files) File(name, size);
    Scan();
    for (const char* name : order) Mark(name);
    shown.clear();
    createFrames.clear();
    const uint64_t before = h.backend.NowMs();
    EXPECT_TRUE(CreateImage(p, d));
    EXPECT_GE(h.backend.NowMs() - before, 100u);  // the result waited
    const std::vector<std::string> expected = {
        "WRITING IMAGE HEADER", "WRITING BOOT SECTORS", "ADDING FILE: DATA    .BIN (1)", "ADDING FILE: README (2)",
        "ADDING FILE: EMPTY   .DAT (3)", "ADDING FILE: GAME    .COM (4)", "WRITING FREE SECTORS", "WRITING VTOC",
        "WRITING DIRECTORY", "IMAGE CREATED"};
    EXPECT_EQ(shown, expected);
    const std::vector<ImageFile> inside = Contents("IMAGE.ATR");
    ASSERT_EQ(inside.size(), 4u);
    const char* dosNames[] = {"DATA.BIN", "README", "EMPTY.DAT", "GAME.COM"};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(inside[i].name, dosNames[i]);
      EXPECT_EQ(inside[i].bytes, ReadHostFile(dosNames[i])) << dosNames[i];
    }
    EXPECT_EQ(std::filesystem::file_size("IMAGE.ATR"), static_cast<uintmax_t>(LayoutOf(d).fileSize));
    // Marks and lists as they were; the new image is listed after the next scan only.
    EXPECT_EQ(p.pc.PcSelectedCount, 4);
    EXPECT_EQ(Entry("DATA    .BIN")->selection, 1);
    EXPECT_EQ(Entry("IMAGE   .ATR"), nullptr);
    const ButtonIndex button = d == kSingleDensity ? kCreateSingleButton
                               : d == kEnhancedDensity ? kCreateEnhancedButton
                                                       : kCreateDoubleButton;
    EXPECT_EQ(p.buttons.ButtonStates[button], kButtonReady);
  }
  // The CREATE DOUBLE button was seen busy (red frame) while it wrote, and ready afterwards.
  ASSERT_FALSE(createFrames.empty());
  EXPECT_EQ(createFrames.front(), 0x74);
  EXPECT_EQ(createFrames.back(), 0x7F);
}

TEST_F(ImageCommands, TheImageIsWrittenUnderTheImageFileName) {
  File("A.TXT", 10);
  Scan();
  Mark("A       .TXT");
  p.buttons.ImageFileName = "GAMES   .ATR";
  EXPECT_TRUE(CreateImage(p, kSingleDensity));
  EXPECT_TRUE(std::filesystem::exists("GAMES.ATR"));
  EXPECT_FALSE(std::filesystem::exists("IMAGE.ATR"));
}

TEST_F(ImageCommands, NothingMarkedOrAButtonNotReadyRefusesAndSaysWhy) {
  Image("IA.ATR", kSingleDensity, {10, 20});
  File("BIG", 800 * 125);
  File("BIG2", 320 * 125);
  Scan();
  struct Case {
    const char* name;
    bool (*run)(Program&);
  };
  const Case cases[] = {
      {"S", [](Program& q) { return CreateImage(q, kSingleDensity); }},
      {"E", [](Program& q) { return CreateImage(q, kEnhancedDensity); }},
      {"D", [](Program& q) { return CreateImage(q, kDoubleDensity); }},
      {"X", [](Program& q) { return ExtractFiles(q); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    shown.clear();
    EXPECT_FALSE(tc.run(p));
    EXPECT_EQ(shown, std::vector<std::string>{"NO FILES SELECTED"});
  }
  // Marked, but more than single density holds: CREATE SINGLE is grey, and says why, blinking
  // and with the wait of a result; then more than enhanced density holds too.
  int waitSteps = 0;
  h.backend.onTimedWait = [&] {
    Note(h.Con().Screen());
    waitSteps += At(30, 49).attr == colours::kResultMessage;
  };
  Mark("BIG");
  ASSERT_EQ(p.buttons.ButtonStates[kCreateSingleButton], kButtonDisabled);
  ASSERT_EQ(p.buttons.ButtonStates[kCreateEnhancedButton], kButtonReady);
  shown.clear();
  EXPECT_FALSE(CreateImage(p, kSingleDensity));
  EXPECT_EQ(shown, std::vector<std::string>{"TOO BIG FOR SINGLE DENSITY"});
  EXPECT_EQ(waitSteps, 30);
  Mark("BIG2");
  ASSERT_EQ(p.buttons.ButtonStates[kCreateEnhancedButton], kButtonDisabled);
  shown.clear();
  EXPECT_FALSE(CreateImage(p, kEnhancedDensity));
  EXPECT_EQ(shown, std::vector<std::string>{"TOO BIG FOR ENHANCED DENSITY"});
  EXPECT_FALSE(std::filesystem::exists("IMAGE.ATR"));
  h.backend.onTimedWait = [this] { Note(h.Con().Screen()); };
  // With marks on the image side but EXTRACT not ready (the PC side has the focus).
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  ToggleSelection(p);
  ASSERT_TRUE(ActivatePcSide(p));
  shown.clear();
  EXPECT_FALSE(ExtractFiles(p));
  EXPECT_EQ(shown, std::vector<std::string>{"NO FILES SELECTED"});
}

TEST_F(ImageCommands, ExtractWritesTheMarkedFilesInTheOrderOfTheirMarks) {
  Image("IA.ATR", kDoubleDensity, {300, 0, 5000, 253});  // files A0 to A3
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  MoveToLast(p);
  ToggleSelection(p);  // A3
  MoveToFirst(p);
  ToggleSelection(p);  // A0
  MoveCursor(p, +1);
  ToggleSelection(p);  // A1
  shown.clear();
  EXPECT_TRUE(ExtractFiles(p));
  EXPECT_EQ(shown, (std::vector<std::string>{"EXTRACTING: A3      .    (1)", "EXTRACTING: A0      .    (2)",
                                             "EXTRACTING: A1      .    (3)", "SELECTED FILES EXTRACTED"}));
  EXPECT_EQ(ReadHostFile("A0"), PatternBytes(300));
  EXPECT_EQ(ReadHostFile("A1"), PatternBytes(0));
  EXPECT_TRUE(std::filesystem::exists("A1"));
  EXPECT_EQ(ReadHostFile("A3"), PatternBytes(253));
  EXPECT_FALSE(std::filesystem::exists("A2"));
  EXPECT_EQ(p.image.ImageSelectedCount, 3);
  EXPECT_EQ(p.buttons.ButtonStates[kExtractButton], kButtonReady);
  EXPECT_EQ(Entry("A0"), nullptr);  // listed after the next scan
}

// A file that grew since the scan, and a marked file that is the image being written: the
// program says which and why, writes nothing, and an older image of that name stays.
TEST_F(ImageCommands, SelectionsTheEngineRefusesAreReportedAndNothingIsWritten) {
  File("GROWS", 100);
  File("OTHER", 50);
  Image("IMAGE.ATR", kSingleDensity, {10});
  const std::vector<uint8_t> older = ReadHostFile("IMAGE.ATR");
  Scan();
  Mark("GROWS");
  // Grown, with the time it was listed with: the size alone tells the change, whenever the
  // clock turns over.
  const auto listedTime = std::filesystem::last_write_time("GROWS");
  File("GROWS", 200);
  std::filesystem::last_write_time("GROWS", listedTime);
  shown.clear();
  EXPECT_TRUE(CreateImage(p, kSingleDensity));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "GROWS: SIZE CHANGED SINCE IT WAS LISTED");
  EXPECT_EQ(ReadHostFile("IMAGE.ATR"), older);

  Mark("IMAGE   .ATR");
  shown.clear();
  EXPECT_TRUE(CreateImage(p, kDoubleDensity));
  EXPECT_EQ(shown, std::vector<std::string>{"IMAGE.ATR IS THE IMAGE BEING WRITTEN"});
  EXPECT_EQ(ReadHostFile("IMAGE.ATR"), older);
  EXPECT_EQ(p.buttons.ButtonStates[kCreateDoubleButton], kButtonReady);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file was left: " << e.path();
}

// A file that arrives after the scan and sorts before a marked long name takes that name's alias
// (MYLONG~1.BAS): the marked name now stands for a file the user never saw, of the same size.
// The image is not written from it.
TEST_F(ImageCommands, AMarkedNameThatNowStandsForAnotherFileIsNotPacked) {
  File("My Long Name.bas", 400);
  std::filesystem::last_write_time("My Long Name.bas",
                                   std::filesystem::last_write_time("My Long Name.bas") - std::chrono::hours(1));
  Image("IMAGE.ATR", kSingleDensity, {10});
  const std::vector<uint8_t> older = ReadHostFile("IMAGE.ATR");
  Scan();
  Mark("MYLONG~1.BAS");
  WriteHostFile("My Long Aaa.bas", std::vector<uint8_t>(400, 0xEE));
  shown.clear();
  EXPECT_TRUE(CreateImage(p, kSingleDensity));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "MYLONG~1.BAS: CHANGED SINCE IT WAS LISTED");
  EXPECT_EQ(ReadHostFile("IMAGE.ATR"), older);
  EXPECT_EQ(p.buttons.ButtonStates[kCreateSingleButton], kButtonReady);
}

// Failures the program ends on: the terminal is given back, the report names the operation, and
// an older image of the name stays as it was.
TEST_F(ImageCommands, AnImageThatCannotBeWrittenEndsTheProgramAndTheOlderImageStays) {
  File("A.TXT", 60000);
  Image("IMAGE.ATR", kSingleDensity, {10});
  const std::vector<uint8_t> older = ReadHostFile("IMAGE.ATR");
  Scan();
  Mark("A       .TXT");
  // A full disk: no file may grow beyond 20,000 bytes.
  auto onAFullDisk = [this] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {20000, 20000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CreateImage(p, kSingleDensity);
  };
  EXPECT_EXIT(onAFullDisk(), ::testing::ExitedWithCode(101), "Runtime error 101 at CreateImage\\.");
  EXPECT_EQ(ReadHostFile("IMAGE.ATR"), older);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file was left: " << e.path();
  // A directory in the way of the name.
  std::filesystem::create_directory("DIRIMG.ATR");
  p.buttons.ImageFileName = "DIRIMG  .ATR";
  EXPECT_EXIT(CreateImage(p, kSingleDensity), ::testing::ExitedWithCode(5), "Runtime error 005 at CreateImage\\.");
  EXPECT_TRUE(std::filesystem::is_directory("DIRIMG.ATR"));
}

// A marked file removed after the scan: the report names the host file as the disk spelled it.
TEST_F(ImageCommands, AMarkedFileThatVanishedIsNamedInTheReportAsItWasSpelled) {
  File("a.txt", 100);
  File("b.txt", 100);
  Scan();
  Mark("A       .TXT");
  Mark("B       .TXT");
  std::filesystem::remove("b.txt");
  EXPECT_EXIT(CreateImage(p, kSingleDensity), ::testing::ExitedWithCode(2),
              "Runtime error 002 at CreateImage\\.\n.*/b\\.txt: no such file\n");
}

// As root in another user's directory, over their set-user-ID program of an extracted name: the
// file is theirs with their mode, never root's with the image's bytes.
TEST_F(ImageCommands, ExtractOverAnotherUsersSetUserIdProgramAsRootLeavesItTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, who may give a file to another user";
  ASSERT_EQ(::chown(".", 65534, 65534), 0);
  Image("IA.ATR", kSingleDensity, {300});
  File("A0", 10);
  ASSERT_EQ(::chown("A0", 65534, 65534), 0);
  ASSERT_EQ(::chmod("A0", 04755), 0);
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  SelectAll(p);
  EXPECT_TRUE(ExtractFiles(p));
  EXPECT_EQ(ReadHostFile("A0"), PatternBytes(300));
  struct stat st {};
  ASSERT_EQ(::stat("A0", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 04755u);
}

// An image with damaged entries: each one skipped is reported by name, the rest extracted.
TEST_F(ImageCommands, EntriesTheEngineSkipsAreReportedOneByOneAndTheRestExtracted) {
  Image("IA.ATR", kSingleDensity, {300, 400, 500, 600, 700, 800});
  std::vector<uint8_t> bytes = ReadHostFile("IA.ATR");
  const DensityLayout& l = LayoutOf(kSingleDensity);
  auto entry = [&](int i) { return bytes.begin() + DirectoryEntryRecord(l, i) * kRecordSize; };
  // A1: its chain points back at its own first sector.
  const size_t a1 = ByteOfSector(l, 7);  // A0 takes 4 to 6, A1 starts at 7
  bytes[a1 + 125] = 0;
  bytes[a1 + 126] = 7;
  // A2: a name DOS cannot take.
  std::memcpy(&*entry(2) + 5, "A*2     ", 8);
  // A3: the name of the image itself.
  std::memcpy(&*entry(3) + 5, "IA      ATR", 11);
  // A4 (sectors 20 to 25): its first sector links to sector 1,023, past the image.
  const size_t a4 = ByteOfSector(l, 20);
  bytes[a4 + 125] = static_cast<uint8_t>(4 << 2 | 3);
  bytes[a4 + 126] = 0xFF;
  // A5 (sectors 26 to 32): its first sector counts more bytes than a sector holds.
  bytes[ByteOfSector(l, 26) + 127] = 126;
  WriteHostFile("IA.ATR", bytes);
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  SelectAll(p);
  shown.clear();
  EXPECT_TRUE(ExtractFiles(p));
  const std::vector<std::string> messages(shown.begin() + 6, shown.end());  // after EXTRACTING of each
  EXPECT_EQ(messages, (std::vector<std::string>{"A1 NOT EXTRACTED: CHAIN LOOPS", "A*2 NOT EXTRACTED: INVALID NAME",
                                                "IA.ATR NOT EXTRACTED: IS THE IMAGE",
                                                "A4 NOT EXTRACTED: BAD SECTOR NUMBER",
                                                "A5 NOT EXTRACTED: BAD BYTE COUNT", "1 OF 6 FILES EXTRACTED"}));
  EXPECT_EQ(ReadHostFile("A0"), PatternBytes(300));
  EXPECT_FALSE(std::filesystem::exists("A1"));
  EXPECT_EQ(ReadHostFile("IA.ATR"), bytes);
}

// The catalogue shown was read at the scan; an image changed since is not extracted from.
TEST_F(ImageCommands, AnImageThatChangedSinceTheScanIsNotExtractedFrom) {
  Image("IA.ATR", kSingleDensity, {300, 400});
  Scan();
  ASSERT_TRUE(IntoImage("IA      .ATR"));
  SelectAll(p);
  Image("IA.ATR", kSingleDensity, {4000, 300});  // another program wrote over it
  shown.clear();
  EXPECT_TRUE(ExtractFiles(p));
  EXPECT_EQ(shown, std::vector<std::string>{"IMAGE HAS CHANGED: PRESS R"});
  EXPECT_FALSE(std::filesystem::exists("A0"));
  EXPECT_FALSE(std::filesystem::exists("A1"));
  std::filesystem::remove("IA.ATR");  // gone altogether
  shown.clear();
  EXPECT_TRUE(ExtractFiles(p));
  EXPECT_EQ(shown, std::vector<std::string>{"IMAGE HAS CHANGED: PRESS R"});
  EXPECT_EQ(p.buttons.ButtonStates[kExtractButton], kButtonReady);
}

}  // namespace
}  // namespace orbis
