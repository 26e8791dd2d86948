/*
 * Derives a drive's letter and display name from BASSCD's record.
 */
#include "bass/KELO.CDDA.BassCD.h"

#include "runtime/KELO.Runtime.Text.h"

char16_t DriveLetterOf(const TBASSCDInfo& Info) noexcept {
  const uint32_t LowByte = static_cast<uint32_t>(Info.Letter) & 0xFFu;
  // Letter 3 gives 0x41 + 3 = 0x44, "D"; 0xFF gives 0x140, cut to 0x40.
  return static_cast<char16_t>((u'A' + LowByte) & 0xFFu);
}

std::u16string DriveDisplayName(const TBASSCDInfo& Info) {
  std::u16string Name = u"[";
  Name += DriveLetterOf(Info);
  Name += u":] ";
  Name += AnsiToText(Info.Vendor ? Info.Vendor : "");
  Name += u": ";
  Name += AnsiToText(Info.Product ? Info.Product : "");
  return Name;
}
