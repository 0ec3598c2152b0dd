/*
 * Drains the collected text to its descriptor; once a write has failed, later flushes only discard
 * text.
 */
#include "tool/tool_text.h"

#include <unistd.h>

#include <cerrno>

namespace orbis {

void ToolText::Flush() {
  if (fd_ < 0) return;
  size_t done = 0;
  while (done < text_.size() && writeError_ == 0) {
    ssize_t n = ::write(fd_, text_.data() + done, text_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? errno : ENOSPC;  // the rest has nowhere to go
      break;
    }
    // After a short write, the loop resumes at the first unsent byte.
    done += static_cast<size_t>(n);
  }
  text_.clear();
}

}  // namespace orbis
