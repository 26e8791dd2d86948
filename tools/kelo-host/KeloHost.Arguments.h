// The program's arguments as UTF-8 text on every platform. Apart from the rest of kelo-host
// because it needs the Windows headers, which clash with the player interface's declarations.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int ArgCount, char** ArgValues);
