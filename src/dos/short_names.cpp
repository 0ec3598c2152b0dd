#include "dos/short_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#include "dos/host_cp437.h"

namespace orbis {
namespace {

bool IsDosNameChar(uint8_t c) {
  if (c >= 0x80) return c != 0xFF;  // 0xFF looks like a blank
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool AllAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<uint8_t>(ch) >= 0x80) return false;
  return true;
}

// The host name in code page 437, or nothing when a character has no place in it.
std::optional<std::string> ExactCp437(std::string_view hostName) {
  if (AllAscii(hostName)) return std::string(hostName);  // the usual case: the same bytes
  std::string out;
  if (!host::Utf8ToCp437(hostName, out)) return std::nullopt;
  return out;
}

// The host name in code page 437 with _ for what the code page lacks.
std::string LossyCp437(std::string_view hostName) {
  if (AllAscii(hostName)) return std::string(hostName);
  std::string out;
  for (char32_t c : host::DecodeUtf8(hostName)) {
    int b = host::UnicodeToCp437(c);
    out += b < 0 || c == U'\uFFFD' ? '_' : static_cast<char>(b);
  }
  return out;
}

// What each code page 437 byte becomes in an alias: its capital, or _ when DOS forbids it; 0 for
// a blank or a dot, which go.
class AliasBytes {
 public:
  AliasBytes() {
    for (int b = 0; b < 256; ++b) {
      const uint8_t c = host::Cp437Upper(static_cast<uint8_t>(b));
      of_[b] = c == ' ' || c == '.' ? 0 : IsDosNameChar(c) ? static_cast<char>(c) : '_';
    }
  }
  char operator[](char b) const { return of_[static_cast<uint8_t>(b)]; }

 private:
  char of_[256];
};

// Filters one part of a name for an alias, up to `room` characters.
uint8_t AliasPart(const AliasBytes& aliasBytes, std::string_view part, char* out, uint8_t room) {
  uint8_t n = 0;
  for (size_t i = 0; i < part.size() && n < room; ++i)
    if (const char c = aliasBytes[part[i]]) out[n++] = c;
  return n;
}

// The stem of a name's aliases, what each of them is made of: the first six characters of its
// base (all that any alias keeps), then a dot and the extension's first three if it has one
// (MYLONG.BAS for My Long Name.basic).
ShortName StemOf(std::string_view hostName) {
  static const AliasBytes aliasBytes;
  std::string lossy;
  std::string_view name = hostName;
  if (!AllAscii(hostName)) name = lossy = LossyCp437(hostName);
  size_t start = name.find_first_not_of('.');
  std::string_view rest = start == std::string_view::npos ? std::string_view() : name.substr(start);
  size_t dot = rest.rfind('.');
  ShortName stem;
  stem.length = AliasPart(aliasBytes, rest.substr(0, dot), stem.text, 6);
  if (stem.length == 0) stem.text[stem.length++] = '_';
  if (dot != std::string_view::npos) {
    const uint8_t ext = AliasPart(aliasBytes, rest.substr(dot + 1), stem.text + stem.length + 1, 3);
    if (ext > 0) {
      stem.text[stem.length] = '.';
      stem.length += 1 + ext;
    }
  }
  return stem;
}

void Append(ShortName& n, std::string_view part) {
  for (char ch : part) {
    if (n.length == sizeof n.text) return;
    n.text[n.length++] = ch;
  }
}

uint32_t HashOf(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325u;  // FNV-1a, then mixed so that the low bits depend on all
  for (char ch : s) h = (h ^ static_cast<uint8_t>(ch)) * 0x100000001b3u;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

size_t PowerOfTwoAtLeast(size_t n) {
  size_t p = 16;
  while (p < n) p *= 2;
  return p;
}

// An open-addressing table of indices into an array of names, each slot with the name's hash
// beside its index, so that a probe rarely has to look at a name that is not the one sought.
class NameTable {
 public:
  explicit NameTable(size_t most) : slots_(PowerOfTwoAtLeast(most + most / 2 + 1)) {}
  // Adds `index` unless a name equal to its name is there already: then the slot of that one
  // (whose index the caller may replace), else nullptr.
  template <typename NameAt>
  uint32_t* Add(uint32_t index, uint32_t hash, const NameAt& nameAt) {
    std::string_view name = nameAt(index);
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      Slot& s = slots_[at];
      if (s.index == kFree) {
        s = {hash, index};
        return nullptr;
      }
      if (s.hash == hash && nameAt(s.index) == name) return &s.index;
    }
  }
  // Room for `most` names without growing (the caller grows it by making a new one).
  size_t Room() const { return slots_.size() * 2 / 3; }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = kFree;
  };
  size_t Mask() const { return slots_.size() - 1; }
  std::vector<Slot> slots_;
};

// The short names given so far, held where they are made: in the results, name i for host name
// i, whether it keeps its form or gets an alias.
class TakenNames {
  struct NameAt {
    std::span<const ShortName> names;
    std::string_view operator()(uint32_t i) const { return names[i].View(); }
  };

 public:
  TakenNames(std::span<const std::string_view> hosts, std::span<ShortName> names)
      : hosts_(hosts), names_(names), table_(names.size()) {}
  // Takes names[i], an alias just made for host name i, unless it is taken: false then.
  bool TakeAlias(uint32_t i) { return table_.Add(i, HashOf(names_[i].View()), NameAt{names_}) == nullptr; }
  // Takes names[i], the name host name i keeps, unless a host name before it in byte order keeps
  // the same; one after it loses the name (it gets an alias later).
  void Keep(uint32_t i) {
    uint32_t* holder = table_.Add(i, HashOf(names_[i].View()), NameAt{names_});
    if (holder == nullptr) return;
    if (hosts_[i] < hosts_[*holder]) {
      names_[*holder].length = 0;
      *holder = i;
    } else {
      names_[i].length = 0;
    }
  }

 private:
  std::span<const std::string_view> hosts_;
  std::span<ShortName> names_;
  NameTable table_;
};

void AppendAlias(ShortName& alias, std::string_view base, uint64_t number, std::string_view ext) {
  char digits[24];
  digits[0] = '~';
  char* stop = std::to_chars(digits + 1, digits + sizeof digits, number).ptr;
  alias = ShortName();
  Append(alias, base);
  Append(alias, std::string_view(digits, static_cast<size_t>(stop - digits)));
  if (!ext.empty()) {
    Append(alias, ".");
    Append(alias, ext);
  }
}

uint64_t PowerOfTen(int n) {
  uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Gives each name the first free ~N alias of its stem: the stem's base cut to 8 characters less
// the ~N, then the extension. (Numbers of ten digits, never reached, would cut the extension.)
//
// For each run of aliases that read the same but for their number (the base as cut, the number
// of digits, the extension) it keeps the lowest number not yet known to be taken. Names are only
// ever added, so that number only moves on and each taken alias is passed over at most once: the
// time stays linear however the stems collide. A run is recorded only once its first number is
// found taken, and a name with the stem of the one before starts where that one ended.
class AliasNumbers {
 public:
  AliasNumbers(TakenNames& taken, std::span<ShortName> names) : taken_(taken), names_(names) {}

  // Makes names[i], the alias of host name i, and takes it; names[i] holds its stem until then.
  void Give(uint32_t i) {
    const ShortName stem = names_[i];
    const size_t dot = stem.View().find('.');
    const std::string_view stemBase = stem.View().substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : stem.View().substr(dot + 1);
    const bool sameStem = stem == last_.View();
    int digits = sameStem ? lastDigits_ : 1;
    int64_t run = sameStem ? lastRun_ : -1;
    last_ = stem;
    for (;; ++digits, run = -1) {
      const uint64_t first = PowerOfTen(digits - 1), end = PowerOfTen(digits);
      const std::string_view base = stemBase.substr(0, digits < 7 ? 7 - digits : 0);
      lastDigits_ = digits;
      if (run < 0) {
        AppendAlias(names_[i], base, first, ext);
        if (taken_.TakeAlias(i)) return void(lastRun_ = -1);
        run = RunOf(base, digits, ext, first + 1);
      }
      lastRun_ = run;
      for (uint64_t& n = runs_[static_cast<size_t>(run)].next; n < end;) {
        AppendAlias(names_[i], base, n++, ext);
        if (taken_.TakeAlias(i)) return;
      }
    }
  }

 private:
  struct Run {
    ShortName key;  // base, the number of digits (below any name character), extension
    uint64_t next;
  };
  // The index of the run, recorded with `next` when it is new.
  int64_t RunOf(std::string_view base, int digits, std::string_view ext, uint64_t next) {
    Run r{{}, next};
    const char count = static_cast<char>(digits);
    Append(r.key, base);
    Append(r.key, std::string_view(&count, 1));
    Append(r.key, ext);
    runs_.push_back(r);
    auto keyAt = [this](uint32_t i) { return runs_[i].key.View(); };
    const uint32_t* found = table_.Add(static_cast<uint32_t>(runs_.size() - 1), HashOf(r.key.View()), keyAt);
    if (found != nullptr) {
      runs_.pop_back();
      return *found;
    }
    if (runs_.size() > table_.Room()) {
      table_ = NameTable(2 * runs_.size());
      for (uint32_t i = 0; i < runs_.size(); ++i) table_.Add(i, HashOf(runs_[i].key.View()), keyAt);
    }
    return static_cast<int64_t>(runs_.size() - 1);
  }

  TakenNames& taken_;
  std::span<ShortName> names_;
  std::vector<Run> runs_;
  NameTable table_{16};
  ShortName last_;  // the stem of the name before, and where its numbers went on
  int lastDigits_ = 1;
  int64_t lastRun_ = -1;
};

// A name that needs an alias, by its index, with 8 of its bytes by which the names are put in
// byte order (which 8 depends on the names it is sorted among).
struct Pending {
  uint64_t word;
  uint32_t index;
};

// The 8 bytes of `s` from `at` as a big-endian word, zero-filled past its end.
uint64_t WordAt(std::string_view s, size_t at) {
  unsigned char bytes[8] = {};
  if (at < s.size()) std::memcpy(bytes, s.data() + at, std::min<size_t>(8, s.size() - at));
  uint64_t word = 0;
  for (unsigned char b : bytes) word = word << 8 | b;
  return word;
}

// How many bytes all the names share at their start, given that they share the first `from`.
size_t SharedBytes(std::span<const Pending> pending, std::span<const std::string_view> hostNames, size_t from) {
  const std::string_view first = hostNames[pending[0].index];
  size_t shared = std::max(first.size(), from);
  for (const Pending& p : pending.subspan(1)) {
    const std::string_view name = hostNames[p.index];
    size_t at = from;
    while (at < shared && at < first.size() && at < name.size() && name[at] == first[at]) ++at;
    shared = at;
    if (shared == from) break;
  }
  return shared;
}

// Puts the names in the order of their words: a radix sort, last byte first, that passes over a
// byte all of them share. `scratch` is as long.
void SortByWord(std::span<Pending> pending, std::span<Pending> scratch) {
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const Pending& p : pending)
    for (int k = 0; k < 8; ++k) ++counts[k][p.word >> 8 * k & 0xFF];
  std::span<Pending> in = pending, out = scratch;
  for (int k = 0; k < 8; ++k) {
    std::array<uint32_t, 256>& at = counts[k];
    if (at[in[0].word >> 8 * k & 0xFF] == in.size()) continue;
    uint32_t sum = 0;
    for (uint32_t& c : at) sum += std::exchange(c, sum);
    for (const Pending& p : in) out[at[p.word >> 8 * k & 0xFF]++] = p;
    std::swap(in, out);
  }
  if (in.data() != pending.data()) std::copy(in.begin(), in.end(), pending.begin());
}

// Puts the names in byte order, given that they share their first `from` bytes: by the 8 bytes
// after those all of them share, then each group alike in those by the bytes after them. A few
// names, and names alike to their ends, are compared whole.
void SortByName(std::span<Pending> pending, std::span<Pending> scratch, std::span<const std::string_view> hostNames,
                size_t from = 0) {
  constexpr size_t kFewNames = 64;
  auto byName = [&](const Pending& a, const Pending& b) { return hostNames[a.index] < hostNames[b.index]; };
  if (pending.size() <= kFewNames) return std::sort(pending.begin(), pending.end(), byName);
  from = SharedBytes(pending, hostNames, from);
  size_t longest = 0;
  for (Pending& p : pending) {
    p.word = WordAt(hostNames[p.index], from);
    longest = std::max(longest, hostNames[p.index].size());
  }
  SortByWord(pending, scratch.first(pending.size()));
  for (auto run = pending.begin(); run != pending.end();) {
    auto end = std::find_if(run + 1, pending.end(), [&](const Pending& p) { return p.word != run->word; });
    const std::span<Pending> alike(run, end);
    if (alike.size() > 1 && from + 8 < longest)
      SortByName(alike, scratch, hostNames, from + 8);
    else if (alike.size() > 1)
      std::sort(alike.begin(), alike.end(), byName);
    run = end;
  }
}

}  // namespace

std::string UpperDosName(std::string_view name) {
  std::string out(name);
  for (char& ch : out) ch = static_cast<char>(host::Cp437Upper(static_cast<uint8_t>(ch)));
  return out;
}

std::string StripFillBlanks(std::string_view name) {
  std::string out;
  for (char ch : name)
    if (ch != ' ') out += ch;
  // A padded name without an extension ("README  .   ") is the bare name, as DOS takes it.
  if (out.size() > 1 && out.back() == '.' && out != "..") out.pop_back();
  return out;
}

bool IsValidDosName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char ch : base)
    if (!IsDosNameChar(static_cast<uint8_t>(ch))) return false;
  for (char ch : ext)
    if (!IsDosNameChar(static_cast<uint8_t>(ch))) return false;
  return true;
}

bool ValidDosForm(std::string_view hostName, ShortName& form) {
  // 12 characters at most, each at most three bytes in UTF-8.
  if (hostName.size() > 3 * sizeof form.text || (hostName.size() > sizeof form.text && AllAscii(hostName)))
    return false;
  std::optional<std::string> exact = ExactCp437(hostName);
  if (!exact || exact->size() > sizeof form.text) return false;
  std::string upper = UpperDosName(*exact);
  if (!IsValidDosName(upper)) return false;
  form = ShortName::Of(upper);
  return true;
}

void AssignShortNames(std::span<const std::string_view> hostNames, std::span<ShortName> shortNames) {
  TakenNames taken(hostNames, shortNames);
  // Names that are valid 8.3 names keep them, the first of each case-folded spelling in byte
  // order only. (Taken in the order given, which is the order of the names in memory.)
  size_t needAlias = 0;
  for (uint32_t i = 0; i < hostNames.size(); ++i)
    if (ValidDosForm(hostNames[i], shortNames[i]))
      taken.Keep(i);
    else
      shortNames[i].length = 0;
  for (const ShortName& n : shortNames) needAlias += n.length == 0;
  // The others, in byte order, get the first free ~N of their stem, which each holds in its place
  // until then.
  std::vector<Pending> pending;
  pending.reserve(needAlias);
  for (uint32_t i = 0; i < hostNames.size(); ++i)
    if (shortNames[i].length == 0) {
      pending.push_back({0, i});
      shortNames[i] = StemOf(hostNames[i]);
    }
  std::vector<Pending> scratch(pending.size());
  SortByName(pending, scratch, hostNames);
  AliasNumbers numbers(taken, shortNames);
  for (const Pending& p : pending) numbers.Give(p.index);
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& hostNames) {
  std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
  std::vector<ShortName> names(hostNames.size());
  AssignShortNames(views, names);
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const ShortName& n : names) result.emplace_back(n.View());
  return result;
}

void PadBaseName(std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0) return;
  while (dot < 8 && name.size() < 12) name.insert(dot++, 1, ' ');
}

}  // namespace orbis
