// Many threads at once, as the player calls: error codes stay per thread, streams stay exact and
// handed-out texts stay readable while other threads change the drives.
#include <atomic>
#include <random>
#include <thread>

#include "tests/bass_standin/BassStandInTest.h"

namespace {

using Threads = BassStandIn;

// Waits without a time limit, so a flag that is never set hangs the test. What the other thread
// wrote before setting the flag is visible once this returns.
void WaitFor(const std::atomic<bool>& Flag) {
  while (!Flag.load()) std::this_thread::yield();
}

// The two flags force one order: the other thread fails, this one succeeds, then the other asks
// for its code. With a code shared by all threads it would read the 0 left by this thread's
// success.
TEST_F(Threads, TheLastErrorBelongsToTheCallingThread) {
  std::atomic<bool> Failed{false}, Succeeded{false};
  // A plain integer is enough because it is written by the other thread and read here only after
  // join.
  int32_t OtherThreadsCode = -1;
  std::thread Other([&] {
    BASS_CD_GetTracks(9);  // no such drive
    Failed = true;
    WaitFor(Succeeded);
    OtherThreadsCode = BASS_ErrorGetCode();
  });
  WaitFor(Failed);
  KELOSim_AddDrive(LetterD, "ACME", "DVD-RW X1", "1.02");
  BASS_CD_INFO Info{};
  // A drive without a disc still has its information, so this succeeds and sets this thread's code
  // to 0.
  EXPECT_NE(BASS_CD_GetInfo(0, &Info), 0);
  Succeeded = true;
  Other.join();
  EXPECT_EQ(OtherThreadsCode, BASS_ERROR_DEVICE);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
}

// Eight threads race to start the same device. One must win and seven must be told it is already
// started, so a second success or another error code breaks the sums.
TEST_F(Threads, ConcurrentStartsInitialiseOnce) {
  std::atomic<bool> Go{false};
  std::atomic<int> Successes{0}, Already{0};
  std::vector<std::thread> Starters;
  for (int Index = 0; Index < 8; ++Index)
    Starters.emplace_back([&] {
      // Holds the threads back until all are made, so that their calls overlap as much as
      // possible.
      WaitFor(Go);
      if (BASS_Init(0, 44100, 0, nullptr, nullptr))
        ++Successes;
      else if (BASS_ErrorGetCode() == BASS_ERROR_ALREADY)
        ++Already;
    });
  Go = true;
  for (auto& Starter : Starters) Starter.join();
  EXPECT_EQ(Successes.load(), 1);
  EXPECT_EQ(Already.load(), 7);
}

// Discs the changer thread inserts; the pattern depends on the track index only, so a reader can
// check its bytes whichever of them it opened.
const std::vector<int32_t> DiscShapes[] = {
    {40000, -1, 70001},
    {2352, 90000},
    {65536, 65536, 65536, 3},
};

// What one reader saw. Each reader writes to its own tally, and the test looks at it after the
// join, so no lock is needed.
struct ReaderTally {
  int Created = 0;
  int Freed = 0;
  int FreedByANewer = 0;  // another thread's stream on the drive took its place
  int BytesChecked = 0;
  // Stays empty while all goes well; a later problem overwrites an earlier one.
  std::string Problem;
};

// Opens, seeks, reads and frees streams at random, accepting just those errors that a changed disc
// or a newer stream can cause. The seed fixes the random sequence of a reader, but not how the
// threads interleave.
void ReadStreams(int Seed, const std::atomic<bool>& Stop, ReaderTally& Tally) {
  std::mt19937 Random(Seed);
  std::vector<uint8_t> Buffer(8192), Expected(8192);
  for (int Round = 0; Round < 400 && !Stop.load(); ++Round) {
    // Not every choice exists on every disc: track index 3 is found on the last shape alone, and
    // index 1 of the first shape is data. Those creations fail with one of the codes allowed
    // below.
    const DWORD Drive = Random() % 3, Track = Random() % 4;
    const DWORD Handle = BASS_CD_StreamCreate(Drive, Track, BASS_STREAM_DECODE);
    if (Handle == 0) {
      const int32_t Code = BASS_ErrorGetCode();
      if (Code != BASS_ERROR_NOCD && Code != BASS_ERROR_CDTRACK && Code != BASS_ERROR_NOTAUDIO &&
          Code != BASS_ERROR_DEVICE)
        Tally.Problem = "creation failed with " + std::to_string(Code);
      continue;
    }
    ++Tally.Created;
    const QWORD Length = BASS_ChannelGetLength(Handle, BASS_POS_BYTE);
    for (int Read = 0; Read < 12; ++Read) {
      // If the stream was already replaced when its length was asked, Length is AllBits64. The
      // seek then goes to some large number and fails with the accepted BASS_ERROR_HANDLE.
      if (Random() % 4 == 0 && Length > 0) {
        if (!BASS_ChannelSetPosition(Handle, Random() % Length, BASS_POS_SCAN) &&
            BASS_ErrorGetCode() != BASS_ERROR_NOCD && BASS_ErrorGetCode() != BASS_ERROR_HANDLE)
          Tally.Problem = "seek failed with " + std::to_string(BASS_ErrorGetCode());
      }
      // Asked before the read, which moves it. Asking also avoids assuming where a seek landed.
      const QWORD Position = BASS_ChannelGetPosition(Handle, BASS_POS_BYTE);
      // Between 1 and 8192: never zero and never more than the buffer holds.
      const auto Want = static_cast<DWORD>(1 + Random() % Buffer.size());
      const DWORD Got = BASS_ChannelGetData(Handle, Buffer.data(), Want);
      if (Got == AllBits) {
        const int32_t Code = BASS_ErrorGetCode();
        if (Code != BASS_ERROR_NOCD && Code != BASS_ERROR_ENDED && Code != BASS_ERROR_HANDLE)
          Tally.Problem = "read failed with " + std::to_string(Code);
        // The round goes on after an accepted failure, since a later seek can bring a stream back
        // from its end.
        continue;
      }
      KELOSim_FillPattern(static_cast<int32_t>(Track), Position, Expected.data(), Got);
      if (Got > Want || std::memcmp(Buffer.data(), Expected.data(), Got) != 0)
        Tally.Problem = "wrong bytes at " + std::to_string(Position);
      Tally.BytesChecked += static_cast<int>(Got);
    }
    // Another reader may have taken the drive meanwhile. The handle is then unknown, and the
    // stream counts as freed by the newer one, so each created stream lands in one of the two
    // counts.
    if (BASS_StreamFree(Handle))
      ++Tally.Freed;
    else if (BASS_ErrorGetCode() == BASS_ERROR_HANDLE)
      ++Tally.FreedByANewer;
    else
      Tally.Problem = "free failed with " + std::to_string(BASS_ErrorGetCode());
  }
}

// Changes the three drives at random until told to stop. The running number goes into names,
// identifiers and labels, so successive texts differ and a mixture of two can be noticed.
void ChangeDrives(const std::atomic<bool>& Stop) {
  std::mt19937 Random(7);
  for (int Change = 0; !Stop.load(); ++Change) {
    const int32_t Letter = LetterD + static_cast<int32_t>(Random() % 3);
    const auto& Shape = DiscShapes[Random() % 3];
    // One case in four ejects, one replaces the whole drive and then falls through to give it a
    // disc, and the remaining two just insert another disc.
    switch (Random() % 4) {
      case 0:
        KELOSim_EjectDisc(Letter);
        break;
      case 1:
        KELOSim_RemoveDrive(Letter);
        KELOSim_AddDrive(Letter, "ACME", ("Drive " + std::to_string(Change)).c_str(), "1");
        [[fallthrough]];
      default:
        KELOSim_InsertDisc(Letter, static_cast<int32_t>(Shape.size()), Shape.data());
        KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, ("cddb-" + std::to_string(Change)).c_str());
        KELOSim_SetVolumeLabel(Letter, ("label-" + std::to_string(Change)).c_str());
    }
    std::this_thread::yield();
  }
}

// True for the prefix followed by one or more digits and nothing else: "cddb-12" passes, "cddb-"
// and "cddb-1x" do not. Overwritten or mixed text is unlikely to keep this form.
bool IsChangerText(const std::string& Text, const char* Prefix) {
  const std::string Start = Prefix;
  return Text.size() > Start.size() && Text.compare(0, Start.size(), Start) == 0 &&
         Text.find_first_not_of("0123456789", Start.size()) == std::string::npos;
}

TEST_F(Threads, StreamsStayExactWhileDrivesComeAndGo) {
  StartBass();
  // Readers share three drives, each serving one stream: a newer one frees the older.
  BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1);
  for (int32_t Letter : {LetterD, LetterE, LetterF}) {
    AddDiscDrive(Letter, DiscShapes[0]);
    // Already in the changer's form, so that the watcher can't collect a text that fails the final
    // check.
    KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, "cddb-0");
  }
  std::atomic<bool> ReadersDone{false};
  std::thread Changer(ChangeDrives, std::cref(ReadersDone));

  // Identifier pointers gathered while the disc under them changes, read only at the end.
  std::vector<const char*> Handed;
  std::string LabelProblem;
  std::thread Watcher([&] {
    char Label[32];
    while (!ReadersDone.load()) {
      // Moves to the next drive after each identifier found. A drive without one is asked again
      // until it has one.
      const DWORD Drive = static_cast<DWORD>(Handed.size() % 3);
      if (const char* Text = BASS_CD_GetID(Drive, BASS_CDID_CDDB)) Handed.push_back(Text);
      const int32_t Length = KELOSim_GetVolumeLabel(LetterD, Label, sizeof Label);
      // A negative length is passed over. Otherwise the length and the text must belong together,
      // which fails if a label changes while it is being copied.
      if (Length >= 0 && (Length != static_cast<int32_t>(std::strlen(Label)) || !IsChangerText(Label, "label-")))
        LabelProblem = Label;
      std::this_thread::yield();
    }
  });

  constexpr int ReaderCount = 6;
  // Sized before the threads start, because they keep references to the elements and a growing
  // vector would move them.
  std::vector<ReaderTally> Tallies(ReaderCount);
  std::vector<std::thread> Readers;
  for (int Index = 0; Index < ReaderCount; ++Index)
    Readers.emplace_back(ReadStreams, Index + 1, std::cref(ReadersDone), std::ref(Tallies[Index]));
  for (auto& Reader : Readers) Reader.join();
  // Set after the readers are joined, so drives keep changing for as long as anyone reads. The
  // changer and the watcher loop until this is set, so it must precede their joins.
  ReadersDone = true;
  Changer.join();
  Watcher.join();

  int Created = 0, Freed = 0, FreedByANewer = 0, Bytes = 0;
  for (const auto& Tally : Tallies) {
    EXPECT_EQ(Tally.Problem, "");
    Created += Tally.Created;
    Freed += Tally.Freed;
    FreedByANewer += Tally.FreedByANewer;
    Bytes += Tally.BytesChecked;
  }
  EXPECT_GT(Created, 0);
  EXPECT_GT(Bytes, 0);
  EXPECT_EQ(Created, Freed + FreedByANewer);
  EXPECT_EQ(KELOSim_GetStreamsCreated(), Created);
  // A stream replaced by a newer one counts as freed too, so the simulation's total equals all
  // that were created and none is left alive.
  EXPECT_EQ(KELOSim_GetStreamsFreed(), Created);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  EXPECT_EQ(LabelProblem, "");
  // Without this the loop below would pass with nothing to check.
  EXPECT_FALSE(Handed.empty());
  for (const char* Text : Handed) ASSERT_TRUE(IsChangerText(Text, "cddb-")) << Text;
}

}  // namespace
