// Names, size checks and creation of the project's block-model and data-base files, and two
// file helpers (size, delete before overwrite).
#pragma once
#include <string_view>

#include "runtime/text.h"

namespace common {

// Grid counts that fix the expected file sizes: blocks in X, Y and Z and two further counts of
// the project information (0 when the project does not set them).
struct DbGrid {
  long long NX = 0, NY = 0, NZ = 0, E3 = 0, E4 = 0;
};
inline DbGrid gDbGrid;

// Builds the eight-character name of a data file from its type code and numbers (A the model
// 1 to 10, B the label 0 to 99, C a four-digit number for types 12, 13 and 15). Some types keep
// characters of the name passed in. Returns false, leaving the name unchanged, for numbers
// outside those ranges.
bool DBNAME(int type, int a, int b, int c, rt::Text<8>& name);

// The size in bytes a file of the type must have, or -1 when the type has no expected size.
// forCreate selects the sizes NewDbFile checks (fewer types).
long long DbExpectedSize(int type, bool forCreate);

// Checks that the named file exists, is not open and has the expected size. error = 0 when it
// does; otherwise a message and error = 1 (also for a type without an expected size).
void DBCHECK(int unit, int type, int a, int b, int c, int& error);

// When the named file exists with a wrong size: copies it to name + ".BAD", deletes it and
// reports it; flag = 1. A file whose backup copy fails is kept (and reported).
void NewDbFile(int unit, int type, int a, int b, int c, int& flag);

// NewDbFile, then opens the named file on the unit for direct access with the record length
// (existing, else new). A failed open ends the program.
void OpenDbFile(int unit, int type, int a, int b, int c, int recl);

// The file's size in bytes, or -1 when it is not found.
void FileSize(std::string_view name, long long& size);
long long FileSize(std::string_view name);

// True when the file is absent or was deleted; false (reported) when it could not be deleted.
bool DeleteOldFile(std::string_view name);

}  // namespace common
