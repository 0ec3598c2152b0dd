#include "platform/short_names.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/host_cp437.h"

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
  for (char32_t c : host::DecodeUtf8(hostName)) {
    int b = host::UnicodeToCp437(c);
    if (b < 0 || c == U'\uFFFD') return std::nullopt;
    out += static_cast<char>(b);
  }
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

// What an alias is made of: the first six characters of the base (all that any alias keeps),
// and the extension's first three.
struct AliasStem {
  char base[6] = {};
  uint8_t baseLength = 0;
  char ext[3] = {};
  uint8_t extLength = 0;
};

// Filters one part of a name for an alias, up to `room` characters: blanks and dots go,
// forbidden characters become _.
uint8_t AliasPart(std::string_view part, char* out, uint8_t room) {
  uint8_t n = 0;
  for (size_t i = 0; i < part.size() && n < room; ++i) {
    uint8_t c = host::Cp437Upper(static_cast<uint8_t>(part[i]));
    if (c == ' ' || c == '.') continue;
    out[n++] = IsDosNameChar(c) ? static_cast<char>(c) : '_';
  }
  return n;
}

AliasStem MakeStem(std::string_view hostName) {
  std::string lossy;
  std::string_view name = hostName;
  if (!AllAscii(hostName)) name = lossy = LossyCp437(hostName);
  size_t start = name.find_first_not_of('.');
  std::string_view rest = start == std::string_view::npos ? std::string_view() : name.substr(start);
  size_t dot = rest.rfind('.');
  AliasStem stem;
  stem.baseLength = AliasPart(rest.substr(0, dot), stem.base, sizeof stem.base);
  if (dot != std::string_view::npos) stem.extLength = AliasPart(rest.substr(dot + 1), stem.ext, sizeof stem.ext);
  if (stem.baseLength == 0) stem.base[stem.baseLength++] = '_';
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

// The short names given so far. They are held where they are made: names that host names keep
// in the results (index i for result i), aliases in the order they are given (index n + k for
// the k-th alias, n being the number of results), so that making them writes memory in order.
class TakenNames {
  struct NameAt {
    std::span<const ShortName> kept, aliases;
    std::string_view operator()(uint32_t i) const {
      return (i < kept.size() ? kept[i] : aliases[i - kept.size()]).View();
    }
  };

 public:
  // `aliases` may grow while the table lives.
  TakenNames(std::span<const std::string_view> hosts, std::span<ShortName> kept, const std::vector<ShortName>& aliases)
      : hosts_(hosts), kept_(kept), aliases_(aliases), table_(kept.size()) {}
  // Takes aliases[k] unless it is taken: false then.
  bool TakeAlias(size_t k) {
    const uint32_t index = static_cast<uint32_t>(kept_.size() + k);
    return table_.Add(index, HashOf(aliases_[k].View()), NameAt{kept_, aliases_}) == nullptr;
  }
  // Takes kept[i], the name host name i keeps, unless a host name before it in byte order keeps
  // the same; one after it loses the name (it gets an alias later).
  void Keep(uint32_t i) {
    uint32_t* holder = table_.Add(i, HashOf(kept_[i].View()), NameAt{kept_, aliases_});
    if (holder == nullptr) return;
    if (hosts_[i] < hosts_[*holder]) {
      kept_[*holder].length = 0;
      *holder = i;
    } else {
      kept_[i].length = 0;
    }
  }

 private:
  std::span<const std::string_view> hosts_;
  std::span<ShortName> kept_;
  const std::vector<ShortName>& aliases_;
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
  explicit AliasNumbers(TakenNames& taken) : taken_(taken) {}

  // Makes aliases[k], for a name of the stem, and takes it.
  void Give(const AliasStem& stem, size_t k, std::span<ShortName> aliases) {
    const std::string_view ext(stem.ext, stem.extLength);
    const bool sameStem = SameStem(stem, last_);
    int digits = sameStem ? lastDigits_ : 1;
    int64_t run = sameStem ? lastRun_ : -1;
    last_ = stem;
    for (;; ++digits, run = -1) {
      const uint64_t first = PowerOfTen(digits - 1), end = PowerOfTen(digits);
      const std::string_view base(stem.base, std::min<size_t>(stem.baseLength, digits < 7 ? 7 - digits : 0));
      lastDigits_ = digits;
      if (run < 0) {
        AppendAlias(aliases[k], base, first, ext);
        if (taken_.TakeAlias(k)) return void(lastRun_ = -1);
        run = RunOf(base, digits, ext, first + 1);
      }
      lastRun_ = run;
      for (uint64_t& n = runs_[static_cast<size_t>(run)].next; n < end;) {
        AppendAlias(aliases[k], base, n++, ext);
        if (taken_.TakeAlias(k)) return;
      }
    }
  }

 private:
  struct Run {
    ShortName key;  // base, the number of digits (below any name character), extension
    uint64_t next;
  };
  static bool SameStem(const AliasStem& a, const AliasStem& b) {
    return std::string_view(a.base, a.baseLength) == std::string_view(b.base, b.baseLength) &&
           std::string_view(a.ext, a.extLength) == std::string_view(b.ext, b.extLength);
  }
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
  std::vector<Run> runs_;
  NameTable table_{16};
  AliasStem last_;  // the stem of the name before, and where its numbers went on
  int lastDigits_ = 1;
  int64_t lastRun_ = -1;
};

// A name that needs an alias, with its stem and its first 16 bytes (big-endian, zero-filled),
// by which the names are put in byte order without looking at most of them again.
struct Pending {
  uint64_t head[2];
  uint32_t index;
  AliasStem stem;
};

Pending MakePending(std::string_view name, uint32_t index) {
  Pending p{{0, 0}, index, MakeStem(name)};
  for (size_t k = 0; k < 16; ++k)
    p.head[k / 8] = p.head[k / 8] << 8 | (k < name.size() ? static_cast<uint8_t>(name[k]) : 0u);
  return p;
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
  std::vector<ShortName> aliases;
  TakenNames taken(hostNames, shortNames, aliases);
  // Names that are valid 8.3 names keep them, the first of each case-folded spelling in byte
  // order only. (Taken in the order given, which is the order of the names in memory.)
  size_t needAlias = 0;
  for (uint32_t i = 0; i < hostNames.size(); ++i)
    if (ValidDosForm(hostNames[i], shortNames[i]))
      taken.Keep(i);
    else
      shortNames[i].length = 0;
  for (const ShortName& n : shortNames) needAlias += n.length == 0;
  // The others, in byte order, get the first free ~N of their stem.
  std::vector<Pending> pending;
  pending.reserve(needAlias);
  for (uint32_t i = 0; i < hostNames.size(); ++i)
    if (shortNames[i].length == 0) pending.push_back(MakePending(hostNames[i], i));
  std::sort(pending.begin(), pending.end(), [&](const Pending& a, const Pending& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return hostNames[a.index] < hostNames[b.index];
  });
  aliases.resize(pending.size());
  AliasNumbers numbers(taken);
  for (size_t k = 0; k < pending.size(); ++k) numbers.Give(pending[k].stem, k, aliases);
  for (size_t k = 0; k < pending.size(); ++k) shortNames[pending[k].index] = aliases[k];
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
