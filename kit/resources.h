// Compiled-in resource texts (kit/README.md gives the format).
#pragma once
#include <string_view>

namespace kit {

// Registers a resource text for a program ("common" texts count for every program). Called by
// the code that resources/embed.cmake generates; tests may call it with their own text.
bool registerResources(std::string_view program, std::string_view text, std::string_view origin);
// Adds a resource text to the running program's resources at once (tests); later entries with the
// same kind and number replace earlier ones. Returns false with a message on standard error when
// the text has a syntax error.
bool addResources(std::string_view text, std::string_view origin = "text");

}  // namespace kit
