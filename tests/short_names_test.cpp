// Short names: which host names keep their form, how aliases are made and numbered.
#include "dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <random>
#include <set>

namespace orbis {
namespace {

// One host name and the short name it must get when no other name is there to collide with, so any
// alias made here carries the number 1.
struct Single {
  const char* host;
  const char* shortName;
};

// A change of case alone leaves a name its form, but any other change forces a number even where
// the cleaned stem would fit: "x+y" gives X_Y~1 and "a b.txt" gives AB~1.TXT. Blanks and inner
// dots drop out, while characters DOS refuses turn into underscores: "[x];=,y" becomes _X____Y, is
// cut to six characters and takes ~1. A stem with nothing left, as in "...", becomes a single
// underscore.
TEST(ShortNames, OneNameAlone) {
  const Single cases[] = {
      {"readme.txt", "README.TXT"},        {"UPPER.TXT", "UPPER.TXT"},
      {"a", "A"},                          {"x~1", "X~1"},
      {"My Long Name.bas", "MYLONG~1.BAS"}, {"toolongname.txt", "TOOLON~1.TXT"},
      {"page.html", "PAGE~1.HTM"},         {"a.b.c.txt", "ABC~1.TXT"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},   {".bashrc", "BASHRC~1"},
      {"x+y", "X_Y~1"},                    {"a b.txt", "AB~1.TXT"},
      {"foo.", "FOO~1"},                   {"[x];=,y.t*t", "_X____~1.T_T"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},   // Japanese: no place in code page 437
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},              // e acute has a capital in code page 437
      {"\xC3\xA9t\xC3\xA9 long.doc", "\x90T\x90LON~1.DOC"},
      {"\xFF\xFE.txt", "__~1.TXT"},                     // not UTF-8
      {"...", "_~1"},
  };
  for (const Single& c : cases) {
    std::vector<std::string> names = AssignShortNames({c.host});
    // Stops the test before names[0] could be read from an empty vector.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], c.shortName) << "host name " << c.host;
  }
}

TEST(ShortNames, CaseTwinsAndTakenAliases) {
  // The all-capital spelling sorts first and keeps the name; the others count on in name order.
  std::vector<std::string> twins = AssignShortNames({"readme.txt", "README.TXT", "ReadMe.Txt"});
  // Results stand at the index of their host name, not in sorted order. In bytes 'E' comes before
  // 'e', so the order is README.TXT, ReadMe.Txt, readme.txt, and the last of these gets ~2
  // although it was given first.
  EXPECT_EQ(twins, (std::vector<std::string>{"README~2.TXT", "README.TXT", "README~1.TXT"}));
  // A real name that looks like an alias keeps it; the alias moves on.
  std::vector<std::string> taken = AssignShortNames({"My Long Name.bas", "mylong~1.bas"});
  // "My Long Name.bas" sorts first, since 'M' comes before 'm', yet it still loses number 1: valid
  // names are claimed before any alias is made.
  EXPECT_EQ(taken, (std::vector<std::string>{"MYLONG~2.BAS", "MYLONG~1.BAS"}));
}

TEST(ShortNames, NumbersPastNineShortenTheBase) {
  std::vector<std::string> hosts;
  // Starting at 101 keeps every number three digits wide, so byte order is the same as the order
  // of creation and names[i] should carry number i + 1.
  for (int i = 1; i <= 12; ++i) hosts.push_back("longfilename" + std::to_string(100 + i) + ".txt");
  std::vector<std::string> names = AssignShortNames(hosts);
  EXPECT_EQ(names[0], "LONGFI~1.TXT");
  EXPECT_EQ(names[8], "LONGFI~9.TXT");
  // The suffix ~10 takes three of the eight characters, which leaves five for the stem.
  EXPECT_EQ(names[9], "LONGF~10.TXT");
  EXPECT_EQ(names[11], "LONGF~12.TXT");
}

TEST(ShortNames, SameDirectorySameAliasesWhateverTheOrder) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 300; ++i) {
    // The last three digits of 7919 are 919, which shares no factor with 1000, so the 300 values
    // are all different (0, 919, 838, ...) but do not come in rising order. Each r/R pair below is
    // a case twin: one keeps the plain name, the other needs an alias.
    hosts.push_back("Report " + std::to_string(i * 7919 % 1000) + ".text");
    hosts.push_back("r" + std::to_string(i) + ".TXT");
    hosts.push_back("R" + std::to_string(i) + ".txt");
  }
  std::vector<std::string> first = AssignShortNames(hosts);
  std::vector<std::string> shuffled = hosts;
  std::reverse(shuffled.begin(), shuffled.end());
  // Rotating after the reversal gives an order that is neither the first one nor its mirror image.
  std::rotate(shuffled.begin(), shuffled.begin() + 123, shuffled.end());
  std::vector<std::string> second = AssignShortNames(shuffled);
  std::set<std::string> unique;
  for (size_t i = 0; i < hosts.size(); ++i) {
    // Finding the name by value is enough because all 900 host names are distinct; j is where the
    // same host stands in the second call.
    size_t j = static_cast<size_t>(std::find(shuffled.begin(), shuffled.end(), hosts[i]) - shuffled.begin());
    EXPECT_EQ(first[i], second[j]) << hosts[i];
    EXPECT_TRUE(IsValidDosName(first[i])) << first[i];
    unique.insert(first[i]);
  }
  // A set drops repeats, so equal sizes mean that no two hosts got the same short name.
  EXPECT_EQ(unique.size(), hosts.size());
}

// Host names from a printf pattern with one number, first to last.
std::vector<std::string> Numbered(const char* pattern, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    char name[64];
    // The pattern must hold exactly one int conversion. A width such as %03d makes byte order
    // agree with number order, which the expected lists rely on.
    std::snprintf(name, sizeof name, pattern, i);
    out.push_back(name);
  }
  return out;
}

// Keeps the parts in the order given, so a list of hosts and a list of aliases built from matching
// parts line up index by index.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const std::vector<std::string>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Works on its own copy, so a list can be used both as it is and reversed.
std::vector<std::string> Reversed(std::vector<std::string> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

struct Colliding {
  const char* what;
  std::vector<std::string> hosts;
  std::vector<std::string> shortNames;  // of hosts[i]
};

TEST(ShortNames, CollidingStemsTakeTheFirstFreeNumberInNameOrder) {
  // The x names take ABCDEX~1 to ~9, then ABCDE~10 and ~11. The y names have ABCDEY~1 to ~9 to
  // themselves, but their five-letter stem is again ABCDE, where 10 and 11 are gone, so they end
  // at 12 and 13.
  const std::vector<std::string> twoStems = Joined({Numbered("abcdex%03d.txt", 1, 11), Numbered("abcdey%03d.txt", 1, 11)});
  const std::vector<std::string> twoStemsAliases =
      Joined({Numbered("ABCDEX~%d.TXT", 1, 9), Numbered("ABCDE~%d.TXT", 10, 11), Numbered("ABCDEY~%d.TXT", 1, 9),
              Numbered("ABCDE~%d.TXT", 12, 13)});
  // Aliases are listed in the order of the hosts, while numbers follow byte order, so they may
  // look scrambled. In the row of AB spellings a blank sorts before a dot and a dot before a
  // letter: " ab.txt" is first with ~1, ".a b.txt" second, then the five-blank spelling with ~3,
  // down to "ab .txt" with ~11. A short stem loses no letters at two digits, as AB~10 fits.
  const Colliding cases[] = {
      {"two stems that share five letters go on counting past nine", twoStems, twoStemsAliases},
      {"the same names given in another order", Reversed(twoStems), Reversed(twoStemsAliases)},
      {"real names in the way of aliases",
       {"long name 1.txt", "LONGNA~1.TXT", "longna~2.txt", "long name 2.txt", "long name 3.txt"},
       {"LONGNA~3.TXT", "LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~4.TXT", "LONGNA~5.TXT"}},
      {"a real name past nine",
       Joined({Numbered("report%03d.doc", 1, 11), {"REPOR~10.DOC"}}),
       Joined({Numbered("REPORT~%d.DOC", 1, 9), Numbered("REPOR~%d.DOC", 11, 12), {"REPOR~10.DOC"}})},
      {"one short stem from many spellings, numbered in name order",
       {"a b.txt", "a  b.txt", "a.b.txt", " ab.txt", "ab .txt", "a..b.txt", "a b .txt", ".a b.txt", "a   b.txt",
        "a    b.txt", "a     b.txt"},
       {"AB~8.TXT", "AB~6.TXT", "AB~10.TXT", "AB~1.TXT", "AB~11.TXT", "AB~9.TXT", "AB~7.TXT", "AB~2.TXT", "AB~5.TXT",
        "AB~4.TXT", "AB~3.TXT"}},
      {"extensions count apart; a cut extension collides with nothing kept",
       {"page.htm", "page.html", "page.htmx", "page.text", "page.txt", "page.tex"},
       {"PAGE.HTM", "PAGE~1.HTM", "PAGE~2.HTM", "PAGE~1.TEX", "PAGE.TXT", "PAGE.TEX"}},
      {"case twins beside a real alias",
       {"data.bin", "Data.bin", "DATA~1.BIN", "DATA.BIN"},
       {"DATA~3.BIN", "DATA~2.BIN", "DATA~1.BIN", "DATA.BIN"}},
      {"letters outside ASCII",
       {"\xC3\xA9t\xC3\xA9 long.doc", "\xC3\xA9t\xC3\xA9 longer.doc", "\xE6\x97\xA5\xE6\x9C\xAC.doc",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.doc", "\xE6\x97\xA5.doc"},
       {"\x90T\x90LON~1.DOC", "\x90T\x90LON~2.DOC", "__~1.DOC", "___~1.DOC", "_~1.DOC"}},
      {"past 99 the stem gives up a fourth letter",
       Numbered("longfile%03d.dat", 1, 105),
       Joined({Numbered("LONGFI~%d.DAT", 1, 9), Numbered("LONGF~%d.DAT", 10, 99), Numbered("LONG~%d.DAT", 100, 105)})},
      {"real names hold every one-digit number of a stem",
       Joined({Numbered("XLONG~%d", 1, 9), {"x long"}}),
       Joined({Numbered("XLONG~%d", 1, 9), {"XLONG~10"}})},
      {"a stem with a tilde of its own",
       {"x~y long.txt", "x~ylon~1.txt", "x~y long2.txt"},
       {"X~YLON~2.TXT", "X~YLON~1.TXT", "X~YLON~3.TXT"}},
      {"leading dots go",
       {".config", "..config", "config", ".config.d"},
       {"CONFIG~2", "CONFIG~1", "CONFIG", "CONFIG~1.D"}},
  };
  for (const Colliding& c : cases) {
    // Checks the table row itself: both lists must be equally long before they are compared.
    ASSERT_EQ(c.hosts.size(), c.shortNames.size()) << c.what;
    EXPECT_EQ(AssignShortNames(c.hosts), c.shortNames) << c.what;
  }
}

// The rule itself, for plain ASCII names: the valid 8.3 names (the first of each case-folded
// spelling in byte order) keep their form, then each other name in byte order takes the first
// number whose alias is free, with as much of its base as fits in eight characters.
std::vector<std::string> FirstFreeNumberModel(const std::vector<std::string>& hosts) {
  // Indexes are sorted instead of the names, so each result can be written back at its host's own
  // position.
  std::vector<size_t> order(hosts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });
  std::vector<std::string> result(hosts.size());
  std::set<std::string> taken;
  // This pass must finish before the next one starts, or an alias could take a name that a later
  // host holds by right.
  for (size_t i : order) {
    std::string upper = UpperDosName(hosts[i]);
    // A case twin fails the insert and its result stays empty. Since the empty string is not a
    // valid name, empty safely marks the hosts that still need an alias.
    if (IsValidDosName(upper) && taken.insert(upper).second) result[i] = upper;
  }
  for (size_t i : order) {
    if (!result[i].empty()) continue;
    std::string upper = UpperDosName(hosts[i]);
    size_t dot = upper.rfind('.');
    // Without a dot the whole name is the base. Blanks, inner dots and refused characters are not
    // handled here, so callers must pass names free of them.
    std::string base = upper.substr(0, dot), ext = dot == std::string::npos ? "" : upper.substr(dot + 1, 3);
    for (int n = 1;; ++n) {
      std::string suffix = "~" + std::to_string(n);
      // The min keeps the unsigned subtraction from wrapping when a suffix is longer than eight
      // characters. With n = 100 the suffix takes four and the base keeps four.
      std::string alias = base.substr(0, 8 - std::min<size_t>(8, suffix.size())) + suffix + (ext.empty() ? "" : "." + ext);
      // The insert both tests the alias and claims it.
      if (taken.insert(alias).second) {
        result[i] = alias;
        break;
      }
    }
  }
  return result;
}

TEST(ShortNames, ThousandsOfCollidingStemsFollowTheRule) {
  // 1,200 names of one six-letter stem reach four-digit numbers; a second stem that shares four
  // letters finds the three-digit numbers taken; real names and case twins sit in the way.
  std::vector<std::string> hosts = Joined({Numbered("abcdef%04d.bin", 1, 1200), Numbered("abcdzz%04d.bin", 1, 300),
                                           Numbered("ABCD~%d.BIN", 500, 520), Numbered("abc~%d.bin", 1190, 1210),
                                           Numbered("Abcdef%04d.bin", 7, 40), Numbered("q%d.bin", 1, 60),
                                           Numbered("Q%d.BIN", 30, 90), Numbered("abc%06d", 1, 150)});
  std::reverse(hosts.begin(), hosts.end());
  std::rotate(hosts.begin(), hosts.begin() + 777, hosts.end());
  std::vector<std::string> expected = FirstFreeNumberModel(hosts);
  std::vector<std::string> names = AssignShortNames(hosts);
  ASSERT_EQ(names.size(), hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(names[i], expected[i]) << hosts[i];
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(ShortNames, RandomNamesThatShareLongBeginningsFollowTheRule) {
  // Thousands of names that agree in up to twenty bytes (some of them the start of others), a
  // few real names shaped like aliases among them: the numbers follow byte order however far
  // into the names it is settled.
  std::mt19937 random(437);
  const std::string beginnings[] = {"", "q", "report", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmno",
                                    "abcdefghijklmnop", "abcdefghijklmnopqrst"};
  // Both cases of a letter produce twins; the tilde and the digits produce valid names that look
  // like aliases.
  const std::string letters = "aAbB19_~";
  const std::string extensions[] = {"", ".txt", ".TXT", ".t", ".text", ".b~1"};
  std::set<std::string> unique;
  // Counts distinct names, so a repeated draw just leads to another try.
  while (unique.size() < 3000) {
    std::string name = beginnings[random() % std::size(beginnings)];
    for (size_t n = random() % 10; n > 0; --n) name += letters[random() % letters.size()];
    name += extensions[random() % std::size(extensions)];
    // A bare extension would start with a dot, which the model does not strip.
    if (!name.empty() && name[0] != '.') unique.insert(name);
  }
  std::vector<std::string> hosts(unique.begin(), unique.end());
  // The set hands its names over sorted, so they are mixed before the call.
  std::shuffle(hosts.begin(), hosts.end(), random);
  std::vector<std::string> expected = FirstFreeNumberModel(hosts);
  std::vector<std::string> names = AssignShortNames(hosts);
  ASSERT_EQ(names.size(), hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(names[i], expected[i]) << hosts[i];
}

TEST(ShortNames, ValidNamesAndFillBlanks) {
  for (const char* ok : {"A", "ABCDEFGH.XYZ", "A.B", "X~1.$$$", "{}!#%&'(.)-@", "^_`~", "\x90T\x90.TXT"})
    EXPECT_TRUE(IsValidDosName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "ABCDEFGHI", "A.BCDE", "A.", ".A", "A.B.C", "A B", "A*", "A?", "A/B", "A\\B",
                          "C:X", "A\"", "A<", "A>", "A|", "A+", "A,", "A;", "A=", "A[", "A]", "A\x01", "A\x7F"})
    EXPECT_FALSE(IsValidDosName(bad)) << bad;
  // Blanks that pad the base to eight and the extension to three are removed; an extension of
  // blanks alone takes its dot with it, while "." and ".." stay whole.
  EXPECT_EQ(StripFillBlanks("AB      .COM"), "AB.COM");
  EXPECT_EQ(StripFillBlanks("IMAGE   .ATR"), "IMAGE.ATR");
  EXPECT_EQ(StripFillBlanks("README  .   "), "README");
  EXPECT_EQ(StripFillBlanks(".."), "..");
  EXPECT_EQ(StripFillBlanks("."), ".");
  // Takes code page 437 bytes, not UTF-8: 0x82 is small e acute and 0x90 its capital.
  EXPECT_EQ(UpperDosName("abc\x82.txt"), "ABC\x90.TXT");
}

}  // namespace
}  // namespace orbis
