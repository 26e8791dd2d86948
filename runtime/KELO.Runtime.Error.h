// The one error type raised inside the plugin. Interface slots catch it (and anything else)
// at the boundary; nothing raised here ever leaves a slot, an export or a callback.
#pragma once

#include <stdexcept>
#include <string>

class EKELOError : public std::runtime_error {
 public:
  explicit EKELOError(const std::string& Message) : std::runtime_error(Message) {}
};
