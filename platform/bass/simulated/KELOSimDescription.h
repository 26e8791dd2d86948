// Reading a plain text description of simulated drives and discs (format: KELOSimDescription.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bass/simulated/KELOSimSimulatedDrive.h"

// A drive to add, as the description file gives it.
struct TKELOSimDriveDescription {
  int32_t Line = 0;  // where the description file named it, for messages
  int32_t Letter = 0;
  std::string Vendor;
  std::string Product;
  std::string Revision;
  std::optional<TKELOSimDiscContent> Disc;
  std::string ImagePath;  // not empty: a drive holding this disc image, without Disc or texts
};

// Parses Text (Name stands for it in messages). On failure Drives is unchanged and Message says
// "NAME:LINE: what is wrong".
bool ParseKELOSimDescription(std::string_view Text, const std::string& Name,
                             std::vector<TKELOSimDriveDescription>& Drives, std::string& Message);

// Reads a description file whole (bounded in size); Message says why it cannot.
bool ReadKELOSimDescriptionFile(const std::string& Path, std::string& Text, std::string& Message);
