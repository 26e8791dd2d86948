// The custom object of property 0 set and read by several player threads at once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "sdk/apiWrappers.PropertyList.h"

namespace {

constexpr int ThreadCount = 8;
constexpr int Rounds = 2000;
constexpr int ProbeCount = 5;

// How often each probe was destroyed: kept outside the probes, so a probe destroyed too early can
// be told without touching it.
std::array<std::atomic<int>, ProbeCount> Destroyed{};

struct IProbe : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOProbe");
  virtual int32_t KELO_CALL Number() noexcept = 0;
};

class TProbe : public TKELOImplements<TInterfacedObjectEx, IProbe> {
 public:
  explicit TProbe(int32_t ANumber) : FNumber(ANumber) {}
  int32_t KELO_CALL Number() noexcept override { return FNumber; }

 protected:
  ~TProbe() override { ++Destroyed[static_cast<size_t>(FNumber)]; }

 private:
  int32_t FNumber;
};

TEST(PropertyListThreads, CustomObjectSetAndReadOnManyThreadsKeepsEveryCount) {
  for (auto& Count : Destroyed) Count = 0;
  std::vector<TKELOPtr<TProbe>> Probes;
  for (int32_t Number = 0; Number < ProbeCount; ++Number) Probes.push_back(Make<TProbe>(Number));
  TKELOPtr<TKELOPropertyList> List = Make<TKELOPropertyList>();
  ASSERT_EQ(List->SetValueAsObject(0, Probes[0]->GetUnknown()), S_OK);

  // Every thread replaces the object and reads it back; a read sees one of the probes, whole.
  std::atomic<int> BadReads{0};
  std::latch Start(ThreadCount);
  std::vector<std::thread> Threads;
  for (int Thread = 0; Thread < ThreadCount; ++Thread)
    Threads.emplace_back([&, Thread] {
      Start.arrive_and_wait();
      for (int Round = 0; Round < Rounds; ++Round) {
        if (List->SetValueAsObject(0, Probes[static_cast<size_t>((Thread + Round) % ProbeCount)]->GetUnknown()) != S_OK)
          ++BadReads;
        TKELOPtr<IProbe> Read;
        if (List->GetValueAsObject(0, IProbe::IID, Read.PutVoid()) != S_OK || !Read || Read->Number() < 0 ||
            Read->Number() >= ProbeCount)
          ++BadReads;
      }
    });
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(BadReads.load(), 0);

  // The list holds exactly one of them, once; the test holds each once.
  int32_t HeldByList = 0;
  for (int32_t Number = 0; Number < ProbeCount; ++Number) {
    ASSERT_EQ(Destroyed[static_cast<size_t>(Number)].load(), 0) << "probe " << Number << " destroyed while held";
    HeldByList += Probes[static_cast<size_t>(Number)]->RefCount() - 1;
  }
  EXPECT_EQ(HeldByList, 1);
  List.Reset();
  for (int32_t Number = 0; Number < ProbeCount; ++Number)
    EXPECT_EQ(Probes[static_cast<size_t>(Number)]->RefCount(), 1) << "probe " << Number;

  Probes.clear();
  for (int32_t Number = 0; Number < ProbeCount; ++Number)
    EXPECT_EQ(Destroyed[static_cast<size_t>(Number)].load(), 1) << "probe " << Number;
}

}  // namespace
