// The kit's modules: shared objects in lib/ beside the program's folder, checked before they are
// loaded.
#pragma once
#include <string>

namespace kit::core {

// The module file `name` in lib/ beside the program's folder when it is there and whole (its
// ELF headers, loaded segments and section table inside the file, for this machine); otherwise
// "" and, in `why`, the file and what keeps it from being loaded.
std::string soundModule(const char* name, std::string& why);

}  // namespace kit::core
