// Where orbisdisk-image's text goes: collected in a string (tests), or written to a file
// descriptor (the program). The program's standard output is written before anything goes to
// standard error, after each line a command reports as it goes, and at the end, so that the two
// keep their order on one terminal. A write that fails is remembered (WriteError) and the rest of
// the text dropped. No iostreams: setting them up costs a short command more than its own work.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace orbis {

class ToolText {
 public:
  // fd -1: collect only.
  explicit ToolText(int fd = -1) : fd_(fd) {}
  ToolText(const ToolText&) = delete;
  ToolText& operator=(const ToolText&) = delete;
  ~ToolText() { Flush(); }

  ToolText& operator<<(std::string_view s) {
    text_.append(s);
    return *this;
  }
  ToolText& operator<<(const std::string& s) { return *this << std::string_view(s); }
  ToolText& operator<<(const char* s) { return *this << std::string_view(s); }
  ToolText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
  ToolText& operator<<(T n) {
    return *this << std::to_string(n);
  }

  // What was collected (everything, when there is no file descriptor): a seam for tests.
  const std::string& Collected() const { return text_; }
  // Writes what was collected to the file descriptor, if there is one.
  void Flush();
  // The errno of the first write that failed; 0 when none did.
  int WriteError() const { return writeError_; }

 private:
  int fd_;
  int writeError_ = 0;
  std::string text_;
};

}  // namespace orbis
