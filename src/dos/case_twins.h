// Case twins: host names that DOS takes for the same 8.3 name (they differ only in case, as code
// page 437 capitals fold them: cafe, CAFE, Cafè). Of twins that are valid 8.3 names, the first in
// byte order keeps the name and the others get aliases (short_names.h). These answer whether a
// name keeps its form, by looking up the spellings that could come before it or from the names of
// its directory, for the directory title and the command-line tool's name look-up alike.
//
// Every spelling of a form has as many characters as the form, one code page 437 character each,
// and the capitals come first in byte order: a name in capitals is the first of its spellings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dos/short_names.h"

namespace orbis::host {

// True when `name` is its own form's spelling (a valid 8.3 name in capitals): no twin can come
// before it, so it keeps the form whatever else its directory holds.
bool IsItsOwnForm(std::string_view name, const ShortName& form);

// How many spellings of `form` come before `name` (a valid 8.3 name of that form) in byte order:
// the look-ups FindEarlierTwin makes when none is there.
size_t EarlierSpellings(std::string_view name, const ShortName& form);

enum class Twin { kNone, kListed, kUnknown };
// Whether `directory` lists a twin of `name` (a valid 8.3 name whose form is `form`) that comes
// before it in byte order, each spelling that could be one looked up by name, links followed as a
// listing follows them. A spelling that finds the very file `name` names is `name` itself where
// the file has no other name (a file system that ignores case finds it so); a file of several
// names (a hard link) or a directory (which may be mounted under another name) leaves it open. kUnknown when there are more than `mostLookUps` spellings
// to look up, a look-up fails other than for a missing name, or it is left open: read the names
// then. A directory that cannot be read lists nothing: kNone. (By default at most 64 look-ups:
// one costs about as much as reading one or two entries, and most directories are small.)
Twin FindEarlierTwin(const std::string& directory, const std::string& name, const ShortName& form,
                     size_t mostLookUps = 64);

// The first of `names` in byte order whose valid 8.3 form is `form` (the one a listing of them lets
// keep it); empty when none has that form.
std::string_view FirstWithForm(std::span<const std::string_view> names, const ShortName& form);
// Whether one of `names` is a twin of `name` (of form `form`) before it in byte order.
bool HasEarlierTwin(std::span<const std::string_view> names, std::string_view name, const ShortName& form);

}  // namespace orbis::host
