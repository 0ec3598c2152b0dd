// The image-name editor: the name of the image the CREATE commands write is typed in place, in
// the FILENAME button, into the blank 8.3 template ("        .   "): eight name characters, the
// dot, three extension characters. "." jumps to the extension, Backspace goes back (over the
// blanks of the name part), Enter tests the name, Escape leaves the editor with the name it had
// before (nothing tested, nothing written); an extended key, Alt with a key among them, types
// nothing. A name is accepted when the file layer takes it and it is either an existing file
// that opens for reading and writing, or a name that can be created; the test never leaves a file
// behind nor changes an existing one. A rejected name shows "INVALID FILE NAME" and the entry
// starts afresh. Modal: it reads keys only, and clicks made before the key that ends it are not
// carried out afterwards (those that came after it are, in their turn); if the input ends, the
// name it had before stays.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace orbis {

void EditImageName(Program& program);
// The name test on a 12-character blank-filled name, in the current directory.
bool ImageNameUsable(Dos& dos, std::string_view name);

}  // namespace orbis
