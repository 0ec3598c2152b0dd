// The image writer, byte for byte: header, boot sectors, chains and links, system area, free
// sectors, VTOC and directory in the three densities, and the selections it refuses.
#include "image/image_writer.h"

#include <gtest/gtest.h>

#include "dos/short_names.h"
#include "image_test_support.h"

namespace orbis {
namespace {

using namespace imagetest;

// Writes a host file and describes it as the PC list would.
ImageSource Source(const std::string& dosName, const std::vector<uint8_t>& bytes, const std::string& host = "") {
  // The bytes go to the host under the unpadded name, so a ScratchDir must already exist in the
  // test. The record then gets the padded form: "GAME.COM" becomes "GAME    .COM", the spelling
  // the progress text shows.
  WriteHostFile(host.empty() ? dosName : host, bytes);
  ImageSource s;
  s.name = dosName;
  PadBaseName(s.name);
  // This is the recorded size. It matches the host file here, and a test may overwrite it
  // afterwards to imitate a file that changed after it was listed.
  s.size = static_cast<int32_t>(bytes.size());
  return s;
}

// Turns each report into its text and keeps them in order, so a test can compare the whole
// sequence or check that nothing was reported.
class RecordingProgress : public ImageProgress {
 public:
  void Report(ImageStep step, std::string_view name, int number) override {
    // The text is built inside the call because name is only a view, which need not outlive it.
    texts.push_back(ProgressText(step, name, number));
  }
  std::vector<std::string> texts;
};

// The result of one write together with the bytes found under the image name afterwards. After a
// refusal or failure those bytes are whatever already stood there, which lets a test compare them
// with the old image.
struct Written {
  WriteResult result;
  std::vector<uint8_t> image;
};

// Runs one write with progress discarded, then reads the image back. The padded name goes to the
// writer, while the host file is looked up without blanks, so "IMAGE   .ATR" is read as IMAGE.ATR.
Written Write(Density d, const std::vector<ImageSource>& files, const std::string& name = "IMAGE   .ATR") {
  Dos dos;
  NoProgress quiet;
  Written w;
  w.result = WriteImage(dos, d, name, files, quiet);
  w.image = ReadHostFile(UpperDosName(StripFillBlanks(name)));
  return w;
}

// Checks the chain of a file written in order: sectors, links, counts and data.
void ExpectChain(const std::vector<uint8_t>& image, Density d, uint16_t start, int fileNumber,
                 const std::vector<uint8_t>& data) {
  // The function returns void because ASSERT macros need that. A failed ASSERT leaves only this
  // helper, and the calling test carries on.
  const DensityLayout& l = LayoutOf(d);
  uint16_t s = start;
  size_t at = 0;
  // The body runs before the test on s because an empty file still owns one sector, with count 0
  // and next 0.
  do {
    std::vector<uint8_t> sec = SectorBytes(image, l, s);
    SectorLink link = ReadLink(sec.data(), l.sectorSize, 0x42);
    // A full sector until the remainder is smaller: 300 bytes in double density give 253, then 47.
    size_t count = std::min<size_t>(data.size() - at, static_cast<size_t>(l.dataBytes));
    ASSERT_EQ(link.count, count) << "sector " << s;
    ASSERT_EQ(link.fileNumber, fileNumber) << "sector " << s;
    ASSERT_TRUE(std::equal(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + count), sec.begin()))
        << "sector " << s;
    // Data bytes behind the count must be zero, so nothing from an earlier sector may linger in a
    // short last one.
    for (int i = static_cast<int>(count); i < l.dataBytes; ++i) ASSERT_EQ(sec[static_cast<size_t>(i)], 0) << s;
    at += count;
    // The chain ends as soon as all bytes are placed. A length that is an exact multiple of
    // dataBytes therefore gets no extra empty sector: 250 bytes at 125 each end in the second
    // sector.
    uint16_t expectNext = at == data.size() ? 0 : NextDataSector(l, s);
    ASSERT_EQ(link.next, expectNext) << "sector " << s;
    s = link.next;
  } while (s != 0);
  EXPECT_EQ(at, data.size());
}

// Checks the half-open range from..to and is true when it is empty. There is no bounds check, so
// to must not exceed the image size.
bool AllBytes(const std::vector<uint8_t>& image, size_t from, size_t to, uint8_t value) {
  for (size_t i = from; i < to; ++i)
    if (image[i] != value) return false;
  return true;
}

TEST(ImageWriter, SingleDensity250ByteFile) {
  ScratchDir dir;
  std::vector<uint8_t> data = PatternBytes(250);
  RecordingProgress progress;
  Dos dos;
  WriteResult r = WriteImage(dos, kSingleDensity, "IMAGE   .ATR", {Source("GAME.COM", data)}, progress);
  ASSERT_EQ(r.status, WriteStatus::kWritten) << r.message;
  std::vector<uint8_t> img = ReadHostFile("IMAGE.ATR");
  // 16 header bytes plus 720 sectors of 128 bytes: 16 + 92,160.
  ASSERT_EQ(img.size(), 92176u);
  // Bytes 2 and 3 give the size without header in units of 16 bytes, low byte first: 0x1680 is
  // 5,760, times 16 is 92,160. Bytes 4 and 5 are the sector size, 128. The elements not listed are
  // zero and are compared too.
  const uint8_t header[16] = {0x96, 0x02, 0x80, 0x16, 0x80, 0x00};
  EXPECT_TRUE(std::equal(header, header + 16, img.begin()));
  EXPECT_TRUE(AllBytes(img, 16, 400, 0x5A));
  // Sector 4: bytes 0..124, link to 5, count 125; sector 5: bytes 125..249, link 0, count 125.
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 125, img.begin() + 400));
  // This byte holds the file number times 4 plus the top two bits of the next sector; file 0 and
  // sector 5 give 0. The low eight bits follow in byte 126.
  EXPECT_EQ(img[400 + 125], 0);
  EXPECT_EQ(img[400 + 126], 5);
  EXPECT_EQ(img[400 + 127], 125);
  EXPECT_TRUE(std::equal(data.begin() + 125, data.end(), img.begin() + 528));
  EXPECT_EQ(img[528 + 125], 0);
  EXPECT_EQ(img[528 + 126], 0);
  EXPECT_EQ(img[528 + 127], 125);
  // Free sectors and the system area are zero, apart from the VTOC and the directory.
  EXPECT_TRUE(AllBytes(img, 656, 45968, 0));
  // Only the first 16 bytes of the directory are skipped, so its unused entries are checked for
  // zero as well.
  EXPECT_TRUE(AllBytes(img, 46096 + 16, 92176, 0));
  // VTOC: code 2, total 708, free 706, bits 6..359 and 369..720.
  EXPECT_EQ(img[45968], 2);
  EXPECT_EQ(Word(img, 45969), 708u);
  EXPECT_EQ(Word(img, 45971), 706u);
  // The bitmap starts at VTOC byte 10, eight sectors to a byte, so the 128-byte limit stops the
  // loop after sector 943. Sectors 721 and up must read as not free.
  for (uint32_t s = 0; s < 1024 && BitmapByte(s) < 128; ++s) {
    bool set = (img[45968 + static_cast<size_t>(BitmapByte(s))] & BitmapMask(s)) != 0;
    ASSERT_EQ(set, (s >= 6 && s <= 359) || (s >= 369 && s <= 720)) << "sector " << s;
  }
  // Directory entry 0 at sector 361.
  const uint8_t entry[16] = {0x42, 2, 0, 4, 0, 'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'C', 'O', 'M'};
  // An entry is the flag 0x42, the sector count and the first sector, both low byte first, then
  // the name as 8 + 3 characters without the dot.
  EXPECT_TRUE(std::equal(entry, entry + 16, img.begin() + 46096));
  std::vector<std::string> expected = {"WRITING IMAGE HEADER", "WRITING BOOT SECTORS", "ADDING FILE: GAME    .COM (1)",
                                       "WRITING FREE SECTORS", "WRITING VTOC",         "WRITING DIRECTORY"};
  // Comparing the whole list fixes the order and the number of reports. The VTOC and directory are
  // reported last although their sectors lie in the middle of the image.
  EXPECT_EQ(progress.texts, expected);
}

TEST(ImageWriter, DoubleDensityShortAndTwoSectorFiles) {
  ScratchDir dir;
  std::vector<uint8_t> a = PatternBytes(126), b = PatternBytes(300);
  // List order decides file numbers and sectors: A.BIN is file 0 in sector 4, README is file 1
  // from sector 5.
  Written w = Write(kDoubleDensity, {Source("A.BIN", a), Source("README", b)});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  ASSERT_EQ(w.image.size(), 184336u);
  EXPECT_TRUE(AllBytes(w.image, 16, 784, 0x5A));
  // 126 bytes: sector 4 at byte 784, count 126, next 0.
  EXPECT_TRUE(std::equal(a.begin(), a.end(), w.image.begin() + 784));
  EXPECT_EQ(w.image[784 + 253], 0);
  EXPECT_EQ(w.image[784 + 254], 0);
  EXPECT_EQ(w.image[784 + 255], 126);
  // 300 bytes: sector 5 holds 253 bytes and names sector 6; sector 6 the other 47.
  size_t s5 = 784 + 256, s6 = s5 + 256;
  EXPECT_TRUE(std::equal(b.begin(), b.begin() + 253, w.image.begin() + static_cast<long>(s5)));
  // File number 1 shifted up by two bits, plus 0 for the high bits of sector 6.
  EXPECT_EQ(w.image[s5 + 253], 1 * 4 + 0);
  EXPECT_EQ(w.image[s5 + 254], 6);
  EXPECT_EQ(w.image[s5 + 255], 253);
  EXPECT_TRUE(std::equal(b.begin() + 253, b.end(), w.image.begin() + static_cast<long>(s6)));
  EXPECT_EQ(w.image[s6 + 253], 4);
  EXPECT_EQ(w.image[s6 + 254], 0);
  EXPECT_EQ(w.image[s6 + 255], 47);
  // VTOC at 91,536; directory block 0 at 91,792 after 128 zeros; README has blank extension.
  EXPECT_EQ(w.image[91536], 2);
  // Data sectors 4..357 and 369..720 make 354 + 352 = 706. The two files use three of them,
  // leaving 703.
  EXPECT_EQ(Word(w.image, 91537), 706u);
  EXPECT_EQ(Word(w.image, 91539), 703u);
  // Sector 358 starts at 91,408 and the VTOC fills only its second 128 bytes. The next check
  // covers the first half of sector 359 in the same way.
  EXPECT_TRUE(AllBytes(w.image, 91408, 91536, 0));
  EXPECT_TRUE(AllBytes(w.image, 91664, 91792, 0));
  const uint8_t e1[16] = {0x42, 2, 0, 5, 0, 'R', 'E', 'A', 'D', 'M', 'E', ' ', ' ', ' ', ' ', ' '};
  EXPECT_TRUE(std::equal(e1, e1 + 16, w.image.begin() + 91792 + 16));
  EXPECT_TRUE(AllBytes(w.image, 91792 + 32, 94224, 0));
}

TEST(ImageWriter, NineFilesInDoubleDensity) {
  ScratchDir dir;
  std::vector<ImageSource> files;
  for (int i = 0; i < 9; ++i) files.push_back(Source("F" + std::to_string(i) + ".DAT", PatternBytes(10 + i)));
  Written w = Write(kDoubleDensity, files);
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  // A directory block holds eight 16-byte entries. The ninth therefore does not follow at 91,920
  // but 128 zero bytes later, at 92,048.
  for (int i = 0; i < 8; ++i) {
    size_t at = 91792 + 16 * static_cast<size_t>(i);
    EXPECT_EQ(w.image[at], 0x42);
    EXPECT_EQ(Word(w.image, at + 3), 4u + static_cast<unsigned>(i));
    EXPECT_EQ(w.image[at + 6], '0' + i);
  }
  EXPECT_TRUE(AllBytes(w.image, 91920, 92048, 0));
  EXPECT_EQ(w.image[92048], 0x42);
  EXPECT_EQ(Word(w.image, 92048 + 3), 12u);
  EXPECT_EQ(w.image[92048 + 6], '8');
  EXPECT_TRUE(AllBytes(w.image, 92048 + 16, 94224, 0));
  ExpectChain(w.image, kDoubleDensity, 12, 8, PatternBytes(18));
}

// A first file that reaches the last data sector before the system area (and one sector more)
// continues at 369; the system area stays zero; a second file starts right behind it.
TEST(ImageWriter, ChainsCrossTheSystemArea) {
  struct Case { Density d; uint16_t lastBefore; };
  for (Case c : {Case{kSingleDensity, 359}, Case{kEnhancedDensity, 358}, Case{kDoubleDensity, 357}}) {
    SCOPED_TRACE(static_cast<int>(c.d));
    ScratchDir dir;
    const DensityLayout& l = LayoutOf(c.d);
    // Sectors from 4 up to and including lastBefore: 359 - 3 = 356 in single density.
    uint32_t toLast = c.lastBefore - 3u;
    // One sector more than fits before the system area, with the last one 7 bytes short. In single
    // density that is 125 * 357 - 7 = 44,618 bytes, so sector 369 holds 118.
    std::vector<uint8_t> first = PatternBytes(static_cast<size_t>(l.dataBytes) * (toLast + 1) - 7);
    std::vector<uint8_t> second = PatternBytes(40, 3);
    Written w = Write(c.d, {Source("BIG.DAT", first), Source("SMALL.DAT", second)});
    ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
    std::vector<uint8_t> last = SectorBytes(w.image, l, c.lastBefore);
    EXPECT_EQ(ReadLink(last.data(), l.sectorSize, 0x42).next, 369);
    ExpectChain(w.image, c.d, 4, 0, first);
    ExpectChain(w.image, c.d, 370, 1, second);
    // In double density the range runs from 91,408 to 91,536. In single density the VTOC starts
    // right at sector 360, so the range is empty.
    size_t sysFrom = static_cast<size_t>(ByteOfSector(l, c.lastBefore + 1u));
    // The layout gives VTOC and directory positions in 16-byte records, hence the factor.
    size_t vtocAt = l.vtocRecord * 16u;
    EXPECT_TRUE(AllBytes(w.image, sysFrom, vtocAt, 0));
    size_t e1 = DirectoryEntryRecord(l, 1) * 16u;
    EXPECT_EQ(Word(w.image, e1 + 3), 370u);
    EXPECT_EQ(Word(w.image, e1 + 1), 1u);
    EXPECT_EQ(Word(w.image, DirectoryEntryRecord(l, 0) * 16u + 1), toLast + 1);
    Vtoc v;
    // A 256-byte VTOC lies in the image with its second half first, so the first 128 bytes read go
    // to offset 128 and the next 128 to offset 0. A short VTOC is copied straight to offset 0.
    std::copy(w.image.begin() + static_cast<long>(vtocAt), w.image.begin() + static_cast<long>(vtocAt) + 128,
              v.bytes + (l.vtocLength == 256 ? 128 : 0));
    if (l.vtocLength == 256) std::copy(w.image.begin() + static_cast<long>(vtocAt) + 128, w.image.begin() + static_cast<long>(vtocAt) + 256, v.bytes);
    // The first file takes toLast + 1 sectors and the second takes one. In single density: 708 -
    // 356 - 2 = 350.
    EXPECT_EQ(VtocFree(v.bytes), l.capacity - static_cast<int>(toLast) - 2);
    EXPECT_FALSE(VtocSectorFree(v.bytes, 370));
    EXPECT_TRUE(VtocSectorFree(v.bytes, 371));
    for (uint32_t s = l.systemFirst; s <= 368; ++s) EXPECT_FALSE(VtocSectorFree(v.bytes, s)) << s;
  }
}

// Files ending exactly in the last data sector before the system area: the free sectors begin
// at 369 and no sector of the system area is marked free.
TEST(ImageWriter, SelectionEndingBeforeTheSystemArea) {
  ScratchDir dir;
  std::vector<uint8_t> data = PatternBytes(125u * 356u);
  Written w = Write(kSingleDensity, {Source("EXACT.BIN", data)});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  // Low link byte of sector 359: the file ends here and must not name 369, though that is the next
  // data sector.
  EXPECT_EQ(w.image[ByteOfSector(LayoutOf(kSingleDensity), 359) + 126], 0);
  // The 352 left are exactly sectors 369..720.
  EXPECT_EQ(Word(w.image, 45971), 708u - 356u);
  for (uint32_t s = 0; s <= 720; ++s) {
    bool set = (w.image[45968 + static_cast<size_t>(BitmapByte(s))] & BitmapMask(s)) != 0;
    ASSERT_EQ(set, s >= 369) << s;
  }
}

TEST(ImageWriter, FullSingleDensityHasNoFreeSector) {
  ScratchDir dir;
  // 356 sectors before the system area and 352 behind it, all filled to the last byte.
  std::vector<uint8_t> data = PatternBytes(125u * 708u);
  Written w = Write(kSingleDensity, {Source("FULL.BIN", data)});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  ASSERT_EQ(w.image.size(), 92176u);
  EXPECT_EQ(Word(w.image, 45969), 708u);
  EXPECT_EQ(Word(w.image, 45971), 0u);
  // Starts behind the code and the two counts, so the whole bitmap must be clear.
  EXPECT_TRUE(AllBytes(w.image, 45968 + 5, 45968 + 128, 0));
  ExpectChain(w.image, kSingleDensity, 4, 0, data);
}

TEST(ImageWriter, EnhancedImageHeaderAndVtocHalves) {
  ScratchDir dir;
  Written w = Write(kEnhancedDensity, {Source("ONE.BIN", PatternBytes(1))});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  ASSERT_EQ(w.image.size(), 143376u);
  EXPECT_EQ(w.image[2], 0x00);
  EXPECT_EQ(w.image[3], 0x23);
  // Sector 360 (byte 45,968) holds VTOC bytes 0..127; sector 359 (45,840) bytes 128..255.
  EXPECT_EQ(w.image[45968], 3);
  EXPECT_EQ(Word(w.image, 45969), 1011u);
  EXPECT_EQ(Word(w.image, 45971), 1010u);
  // Sector 1,024 is VTOC byte 138, in sector 359 at byte 10.
  EXPECT_EQ(w.image[45840 + 10], 0x80);
  EXPECT_EQ(w.image[45840 + 11], 0);  // 1,025 and up are never marked
  // Sectors 358 and 359 share one bitmap byte: 358 is the last data sector before the system area
  // and still free, 359 already belongs to the VTOC.
  EXPECT_EQ(w.image[45968 + 10 + 358 / 8] & BitmapMask(358), BitmapMask(358));
  EXPECT_EQ(w.image[45968 + 10 + 359 / 8] & BitmapMask(359), 0);
}

// ---- mended faults ----

TEST(ImageWriter, EmptyFileIsOneSectorOfCountZero) {
  ScratchDir dir;
  std::vector<uint8_t> after = PatternBytes(130);
  Written w = Write(kSingleDensity, {Source("EMPTY.TXT", {}), Source("NEXT.BIN", after)});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  EXPECT_EQ(w.image[400 + 125], 0);
  EXPECT_EQ(w.image[400 + 126], 0);
  EXPECT_EQ(w.image[400 + 127], 0);
  EXPECT_EQ(Word(w.image, 46096 + 1), 1u);  // the empty file counts its sector
  EXPECT_EQ(Word(w.image, 46096 + 3), 4u);
  EXPECT_EQ(Word(w.image, 46112 + 1), 2u);
  EXPECT_EQ(Word(w.image, 46112 + 3), 5u);
  EXPECT_EQ(Word(w.image, 45971), 708u - 3u);
  // This byte covers sectors 0..7. The empty file uses 4 and the 130 bytes use 5 and 6, so 7 is
  // the first free one.
  EXPECT_EQ(w.image[45968 + 10] & BitmapMask(4), 0);
  EXPECT_EQ(w.image[45968 + 10] & BitmapMask(6), 0);
  EXPECT_NE(w.image[45968 + 10] & BitmapMask(7), 0);
  ExpectChain(w.image, kSingleDensity, 5, 1, after);
}

TEST(ImageWriter, RefusalsWriteNothingAndKeepTheOldImage) {
  ScratchDir dir;
  std::vector<uint8_t> old = PatternBytes(1000, 9);
  WriteHostFile("IMAGE.ATR", old);
  struct Case { const char* what; Density d; std::vector<ImageSource> files; WriteRefusal why; };
  std::vector<ImageSource> sixtyFive;
  // One more than the 64 entries that eight directory blocks of eight can hold.
  for (int i = 0; i < 65; ++i) sixtyFive.push_back(Source("N" + std::to_string(i), {1}));
  // All host files are written while this list is built, so a later FULL.BIN or HUGE.BIN replaces
  // an earlier one of the same name. The single density case thus has a recorded size that differs
  // from the file on disk, and its refusal has to come from the recorded size.
  std::vector<Case> cases = {
      {"no files", kSingleDensity, {}, WriteRefusal::kNoFiles},
      {"65 files", kDoubleDensity, sixtyFive, WriteRefusal::kTooManyFiles},
      {"708 + empty in single", kSingleDensity, {Source("FULL.BIN", PatternBytes(125u * 708u)), Source("E", {})},
       WriteRefusal::kTooBig},
      {"706 + empty in double", kDoubleDensity, {Source("FULL.BIN", PatternBytes(253u * 706u)), Source("E", {})},
       WriteRefusal::kTooBig},
      {"1,011 sectors in enhanced", kEnhancedDensity, {Source("HUGE.BIN", PatternBytes(125u * 1011u))},
       WriteRefusal::kTooBig},
      {"1,010 + empty in enhanced", kEnhancedDensity, {Source("HUGE.BIN", PatternBytes(125u * 1010u)), Source("E", {})},
       WriteRefusal::kTooBig},
      {"the image itself", kSingleDensity, {Source("A.BIN", {1, 2}), ImageSource{"IMAGE   .ATR", 1000}},
       WriteRefusal::kFileIsImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingProgress progress;
    Dos dos;
    WriteResult r = WriteImage(dos, c.d, "IMAGE   .ATR", c.files, progress);
    EXPECT_EQ(r.status, WriteStatus::kRefused);
    EXPECT_EQ(r.refusal, c.why);
    EXPECT_FALSE(r.message.empty());
    // No report at all means the refusal comes before the first writing step.
    EXPECT_TRUE(progress.texts.empty());
    EXPECT_EQ(ReadHostFile("IMAGE.ATR"), old);
  }
  // Nothing but the files the test made: the image, N0..N64, FULL.BIN, E, HUGE.BIN, A.BIN.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 70);
}

// The two link bytes have ten bits for the next sector, so 1,023 is the highest that can be named.
// 1,010 sectors fill 4..358 and 369..1,023. Sector 1,024 counts as free but cannot be used, which
// is why 1,011 sectors are refused.
TEST(ImageWriter, EnhancedTakesTenTenSectorsAndLinksThemAll) {
  ScratchDir dir;
  std::vector<uint8_t> data = PatternBytes(125u * 1010u);
  Written w = Write(kEnhancedDensity, {Source("HUGE.BIN", data)});
  ASSERT_EQ(w.result.status, WriteStatus::kWritten) << w.result.message;
  ExpectChain(w.image, kEnhancedDensity, 4, 0, data);
  EXPECT_EQ(Word(w.image, 45969), 1011u);
  EXPECT_EQ(Word(w.image, 45971), 1u);
  EXPECT_EQ(w.image[45840 + 10], 0x80);  // sector 1,024 free, nothing else
  EXPECT_TRUE(AllBytes(w.image, 45968 + 10, 45968 + 128, 0));
  EXPECT_TRUE(AllBytes(w.image, 45840 + 11, 45840 + 128, 0));
  EXPECT_TRUE(AllBytes(w.image, static_cast<size_t>(ByteOfSector(LayoutOf(kEnhancedDensity), 1024)), 143376, 0));
}

TEST(ImageWriter, FileOfChangedSizeStopsWritingAndKeepsTheOldImage) {
  struct Case { const char* what; size_t recorded, actual; };
  // 500 bytes fill four sectors exactly, so the 501st byte lies beyond the last expected sector
  // and shows up only if the writer looks past the recorded end. The same holds for a recorded
  // size of 0.
  for (Case c : {Case{"shorter", 500, 300}, Case{"longer", 500, 501}, Case{"longer empty", 0, 10},
                 Case{"shorter to empty", 126, 0}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<uint8_t> old = PatternBytes(77);
    WriteHostFile("IMAGE.ATR", old);
    ImageSource changed = Source("CHANGED.BIN", PatternBytes(c.actual));
    // The recorded size is set apart from the file's real length, as if the file had changed after
    // it was listed.
    changed.size = static_cast<int32_t>(c.recorded);
    Written w = Write(kSingleDensity, {Source("OK.BIN", PatternBytes(10)), changed});
    EXPECT_EQ(w.result.status, WriteStatus::kFailed);
    EXPECT_EQ(w.result.dosError, kDosSizeChanged);
    // The index counts from 0 in list order; OK.BIN before it is file 0.
    EXPECT_EQ(w.result.file, 1);
    EXPECT_NE(w.result.message.find("CHANGED.BIN"), std::string::npos) << w.result.message;
    EXPECT_EQ(w.image, old);
    // The old image, OK.BIN and CHANGED.BIN: the stopped write leaves no partial file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
  }
}

TEST(ImageWriter, MissingFileAndBadImageNameFailWithTheDosCode) {
  ScratchDir dir;
  // Built by hand instead of through Source, so no host file exists for it.
  ImageSource missing{"GONE    .BIN", 10};
  Written w = Write(kSingleDensity, {Source("A.BIN", {1}), missing});
  EXPECT_EQ(w.result.status, WriteStatus::kFailed);
  EXPECT_EQ(w.result.dosError, kDosFileNotFound);
  EXPECT_EQ(w.result.file, 1);
  // With no earlier image present, a failed write must not leave one.
  EXPECT_FALSE(HostFileExists("IMAGE.ATR"));
  Written bad = Write(kSingleDensity, {Source("A.BIN", {1})}, "A/B.ATR");
  EXPECT_EQ(bad.result.status, WriteStatus::kFailed);
  EXPECT_EQ(bad.result.dosError, kDosPathNotFound);
  // -1 says that no file of the selection is to blame; the image name itself failed.
  EXPECT_EQ(bad.result.file, -1);
}

TEST(ImageWriter, DirectoryNames) {
  struct Case { const char* pc; const char* stored; };
  for (Case c : {Case{"GAME    .COM", "GAME    COM"}, Case{"README", "README     "}, Case{"AB.C", "AB      C  "},
                 Case{"ABCDEFGH.XYZ", "ABCDEFGHXYZ"}}) {
    // Exactly 11 characters with no terminating zero, so the comparison has to pass the length.
    char out[11];
    DirectoryNameOf(c.pc, out);
    EXPECT_EQ(std::string(out, 11), c.stored) << c.pc;
  }
}

}  // namespace
}  // namespace orbis
