// The disc model: owned tracks, identifiers copied by value.
#include <gtest/gtest.h>

#include "cdda/KELO.CDDA.Classes.h"
#include "runtime/KELO.Runtime.Error.h"

namespace {

// The disc is const, so Tracks.Count() has to be callable on a disc that may not be changed.
TEST(TDiscModel, NewDiscIsEmpty) {
  const TKELOCompactDisk Disc;
  EXPECT_EQ(Disc.Tracks.Count(), 0);
  EXPECT_TRUE(Disc.Album.empty());
  EXPECT_TRUE(Disc.Artist.empty());
  EXPECT_TRUE(Disc.Genre.empty());
  EXPECT_TRUE(Disc.Year.empty());
  EXPECT_TRUE(Disc.ID.CDDB.empty());
  EXPECT_TRUE(Disc.ID.MusicBrainz.empty());
}

TEST(TDiscModel, TracksKeepDiscOrderAndPositionsAreChecked) {
  TKELOCompactDisk Disc;
  TKELOCompactDiskTracks& Tracks = Disc.Tracks;
  // First is held across two more Add calls and then compared by address, so growing the list must
  // not move the tracks already in it.
  TKELOCompactDiskTrack& First = Tracks.Add(u"Artist 1", u"Title 1");
  Tracks.Add(u"", u"");  // a placeholder
  Tracks.Add(u"Artist 3", u"Title 3");
  ASSERT_EQ(Tracks.Count(), 3);
  EXPECT_EQ(&Tracks.First(), &First);
  EXPECT_EQ(Tracks.Items(0).Title, u"Title 1");
  EXPECT_TRUE(Tracks.Items(1).Artist.empty());
  EXPECT_EQ(Tracks.Items(2).Artist, u"Artist 3");
  // The returned track is the one in the list.
  First.Title = u"Renamed";
  EXPECT_EQ(Tracks.Items(0).Title, u"Renamed");

  // With three tracks the valid positions are 0 to 2, so 3 and -1 are the nearest misses on either
  // side.
  EXPECT_THROW(Tracks.Items(3), EKELOError);
  EXPECT_THROW(Tracks.Items(-1), EKELOError);
  // The placeholder moves up to position 0. First referred to the deleted track and must not be
  // used from here on.
  Tracks.Delete(0);
  EXPECT_EQ(Tracks.First().Artist, u"");
  Tracks.Clear();
  EXPECT_EQ(Tracks.Count(), 0);
  EXPECT_THROW(Tracks.First(), EKELOError);
  EXPECT_THROW(Tracks.Delete(0), EKELOError);
}

TEST(TDiscModel, IdentifierRecordIsCopiedByValue) {
  TKELOCompactDisk Disc;
  Disc.ID = {u"860b1e0a", u"xAq9xZ_Yq4z8bVb1j.7JQ7ePfM0-"};
  TKELOCompactDiskID Copy = Disc.ID;
  // One field is assigned and the other cleared, so both strings have to be independent of
  // Disc.ID.
  Copy.CDDB = u"changed";
  Copy.MusicBrainz.clear();
  EXPECT_EQ(Disc.ID.CDDB, u"860b1e0a");
  EXPECT_EQ(Disc.ID.MusicBrainz, u"xAq9xZ_Yq4z8bVb1j.7JQ7ePfM0-");
}

}  // namespace
