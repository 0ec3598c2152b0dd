// Case twins: host names that DOS takes for the same 8.3 name (they differ only in case, as code
// page 437 capitals fold them: cafe, CAFE, Cafè). Of twins that are valid 8.3 names, the first in
// byte order keeps the name and the others get aliases (short_names.h). These tell whether a name
// keeps its form without a listing of its directory where they can.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/short_names.h"

namespace orbis::host {

// True when `name` is its own form's spelling (a valid 8.3 name in capitals): no twin can come
// before it, so it keeps the form whatever else its directory holds.
bool IsItsOwnForm(std::string_view name, const ShortName& form);

enum class Twin { kNone, kListed, kUnknown };
// Whether `directory` lists a twin of `name` (a valid 8.3 name whose form is `form`) that comes
// before it in byte order. Each spelling that could be one is looked up by name (a file system that
// ignores case finds `name` itself for them, which is no twin). kUnknown when there are more than
// 256 such spellings, or a look-up fails other than for a missing name: read the names then.
Twin FindEarlierTwin(const std::string& directory, const std::string& name, const ShortName& form);
// The same from a directory's names.
bool HasEarlierTwin(std::span<const std::string_view> names, std::string_view name, const ShortName& form);

}  // namespace orbis::host
