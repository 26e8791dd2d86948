/*
 * Gathers libcdio's messages from info level up in a string of the calling thread, which the next
 * take on that thread empties.
 */
#include "platform/bass/image/KELOImageLibcdioLog.h"

#include <cdio/logging.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

thread_local std::string LibcdioMessages;

void KeepMessage(cdio_log_level_t Level, const char Message[]) {
  constexpr size_t MaxMessages = 400;
  // The limit is tested before appending, so the last message kept may carry the text past 400
  // characters.
  if (Level < CDIO_LOG_INFO || !Message || LibcdioMessages.size() >= MaxMessages) return;
  std::string Text = Message;
  std::replace(Text.begin(), Text.end(), '\n', ' ');
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  LibcdioMessages += (LibcdioMessages.empty() ? "" : "; ") + Text;
}

}  // namespace

void KELOQuietLibcdio() {
  static std::once_flag Once;
  std::call_once(Once, [] { cdio_log_set_handler(KeepMessage); });
}

std::string KELOTakeLibcdioMessages() { return std::exchange(LibcdioMessages, std::string()); }
