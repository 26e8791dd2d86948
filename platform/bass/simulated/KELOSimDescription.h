// Reading a plain text description of simulated drives and discs (format: KELOSimDescription.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/bass/emulation/KELOSimEngine.h"

// Parses Text (Name stands for it in messages). On failure Drives is unchanged and Message says
// "NAME:LINE: what is wrong".
bool ParseKELOSimDescription(std::string_view Text, const std::string& Name,
                             std::vector<TKELOSimDriveDescription>& Drives, std::string& Message);

// Reads a description file whole (bounded in size); Message says why it cannot.
bool ReadKELOSimDescriptionFile(const std::string& Path, std::string& Text, std::string& Message);
