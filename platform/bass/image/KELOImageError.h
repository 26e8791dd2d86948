// The one error the image readers raise inside; OpenKELOImage turns it into its message.
#pragma once

#include <stdexcept>
#include <string>

class EKELOImageError : public std::runtime_error {
 public:
  explicit EKELOImageError(const std::string& Message) : std::runtime_error(Message) {}
};

// "sheet.cue:12: what", the form every refusal of a line takes.
inline EKELOImageError KELOImageLineError(const std::string& Sheet, int32_t Line, const std::string& What) {
  return EKELOImageError(Sheet + ":" + std::to_string(Line) + ": " + What);
}
