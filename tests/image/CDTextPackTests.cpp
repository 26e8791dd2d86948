// CD-Text packs as images carry them, in a file a sheet names or in a Nero image's CDTX chunk:
// the same packs give the same text either way, and a genre given only as a code is named only
// when the code names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/image/ImageTestSupport.h"
#include "tests/image/NrgImages.h"
#include "tests/support/KeloTestFiles.h"

namespace {

using enum TKELOImageTextKind;

// The CRC a pack ends with: CRC-16 (polynomial 0x1021) over its first 16 bytes, inverted.
std::vector<uint8_t> Packs(const std::vector<std::array<uint8_t, 16>>& Contents) {
  std::vector<uint8_t> Bytes;
  for (const auto& Content : Contents) {
    uint16_t CRC = 0;
    for (const uint8_t Byte : Content) {
      CRC ^= static_cast<uint16_t>(Byte << 8);
      for (int Bit = 0; Bit < 8; ++Bit) CRC = static_cast<uint16_t>(CRC & 0x8000 ? CRC << 1 ^ 0x1021 : CRC << 1);
    }
    CRC = static_cast<uint16_t>(~CRC);
    Bytes.insert(Bytes.end(), Content.begin(), Content.end());
    Bytes.push_back(static_cast<uint8_t>(CRC >> 8));
    Bytes.push_back(static_cast<uint8_t>(CRC & 0xFF));
  }
  return Bytes;
}

// A disc title, a genre pack holding Code and no name, and the block's size information (its
// character code, tracks, the count of each pack type, the last sequence number and language).
std::vector<uint8_t> TitleAndGenreCode(uint16_t Code) {
  std::array<uint8_t, 36> Size{0x00, 1, 1, 0};
  Size[4 + 0x00] = 1;  // one title pack
  Size[4 + 0x07] = 1;  // one genre pack
  Size[4 + 0x0F] = 3;  // three size packs
  Size[20] = 4;        // block 0 ends with sequence number 4
  Size[28] = 0x09;     // English
  std::vector<std::array<uint8_t, 16>> Contents{
      {0x80, 0, 0, 0, 'D', 'i', 's', 'c', 0, 'O', 'n', 'e', 0, 0, 0, 0},
      {0x87, 0, 1, 0, static_cast<uint8_t>(Code >> 8), static_cast<uint8_t>(Code & 0xFF), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  for (uint8_t Part = 0; Part < 3; ++Part) {
    std::array<uint8_t, 16> Pack{0x8F, Part, static_cast<uint8_t>(2 + Part), 0};
    std::copy_n(Size.begin() + Part * 12, 12, Pack.begin() + 4);
    Contents.push_back(Pack);
  }
  return Packs(Contents);
}

std::string SheetWithPacks(const TTempFolder& Folder, const std::vector<uint8_t>& Packs) {
  WriteBytes(Folder / "disc.cdt", Packs);
  WriteBytes(Folder / "disc.bin", std::vector<uint8_t>(100 * Sector, 0));
  WriteText(Folder / "disc.cue", "CDTEXTFILE \"disc.cdt\"\nFILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  return Folder / "disc.cue";
}

std::string NrgWithPacks(const TTempFolder& Folder, const std::vector<uint8_t>& Packs) {
  TNrgWriter Image(true);
  Image.AddSectors(std::vector<uint8_t>(100 * Sector, 0));
  Image.AddDiscAtOnce("", 1, {{0x07, 2352, 0, 0, 100 * Sector}});
  Image.AddChunk("CDTX", Packs);
  WriteBytes(Folder / "disc.nrg", Image.Finish());
  return Folder / "disc.nrg";
}

const TKELOImageText* Find(const std::vector<TKELOImageText>& Text, TKELOImageTextKind Kind, int32_t Track) {
  for (const TKELOImageText& Item : Text)
    if (Item.Kind == Kind && Item.Track == Track) return &Item;
  return nullptr;
}

TEST(CDTextPacks, ANeroImagesCDTXChunkGivesWhatTheSameFileBesideASheetGives) {
  const std::string Fixture = ReadFileBytes(std::string(KELO_FIXTURES_DIR) + "/cdtext/raw/libcdio_cdtext_2011.cdt");
  ASSERT_FALSE(Fixture.empty());
  const std::vector<uint8_t> Bytes(Fixture.begin(), Fixture.end());
  TTempFolder Folder;
  const auto FromSheet = Mount(SheetWithPacks(Folder, Bytes));
  const auto FromNrg = Mount(NrgWithPacks(Folder, Bytes));
  ASSERT_TRUE(FromSheet && FromNrg);
  EXPECT_EQ(FromNrg->Text(), FromSheet->Text());
  ASSERT_TRUE(Find(FromNrg->Text(), Title, 0));
  EXPECT_EQ(Find(FromNrg->Text(), Title, 0)->Text, u"The Voice of the Gnu");
}

TEST(CDTextPacks, AGenreCodeIsNamedOnlyWhenItNamesAGenre) {
  struct TCase {
    uint16_t Code;
    const char16_t* Name;  // null: none
  };
  for (const TCase Case : {TCase{2, u"Adult Contemporary"}, TCase{20, u"Pop Music"}, TCase{26, u"Soundtrack"},
                           TCase{28, u"World Music"}, TCase{1, nullptr}, TCase{29, nullptr}, TCase{0x7FFF, nullptr},
                           TCase{0xFFFF, nullptr}}) {
    SCOPED_TRACE(Case.Code);
    TTempFolder Folder;
    const auto Image = Mount(SheetWithPacks(Folder, TitleAndGenreCode(Case.Code)));
    ASSERT_TRUE(Image);
    ASSERT_TRUE(Find(Image->Text(), Title, 0)) << "the packs were not read at all";
    const TKELOImageText* Genre = Find(Image->Text(), TKELOImageTextKind::Genre, 0);
    EXPECT_EQ(Genre != nullptr, Case.Name != nullptr);
    if (Genre && Case.Name) {
      EXPECT_EQ(Genre->Text, Case.Name);
    }
  }
}

TEST(CDTextPacks, AnEmptyOrShortFileIsRefusedAsHoldingNoCDText) {
  for (const size_t Size : {size_t{0}, size_t{4}, size_t{17}}) {
    SCOPED_TRACE(Size);
    TTempFolder Folder;
    const std::string Sheet = SheetWithPacks(Folder, std::vector<uint8_t>(Size, 0x80));
    const TKELOImageOpened Opened = OpenKELOImage(Sheet);
    EXPECT_FALSE(Opened.Image);
    EXPECT_EQ(Opened.Message.rfind(Sheet + ":1: ", 0), 0u) << Opened.Message;
    EXPECT_NE(Opened.Message.find("disc.cdt\" holds no CD-Text"), std::string::npos) << Opened.Message;
  }
}

}  // namespace
