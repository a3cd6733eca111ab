// Operating-system services.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Command-line arguments as given to start(): 0 the program, 1.. the arguments.
int argumentCount();  // without the program
std::string argument(int index);  // "" beyond the last
std::string environment(std::string_view name);  // "" when unset

struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
DateTime now();

// Files and folders; each returns true on success.
bool copyFile(std::string_view from, std::string_view to);  // replaces an existing target
bool deleteFile(std::string_view path);
bool changeFolder(std::string_view path);
std::string currentFolder();

long long fileSize(std::string_view path);  // -1 when missing

// Starts a program with an argument list, detached, without a shell; does not wait.
// Log: start PROGRAM ARG... Returns false when the program cannot be started.
bool startProgram(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace kit
