// Helpers shared by the metadata suites: files written by a test and the reference files made
// by other projects (read in place, never copied).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/KeloTestFiles.h"

// A path under the reference fixtures folder.
std::filesystem::path FixturePath(const std::string& Relative);
// Every regular file under a fixtures subfolder (recursively) with that extension, sorted.
std::vector<std::filesystem::path> FixtureFiles(const std::string& Folder, const std::string& Extension);
