// The built plugin, started on a stand-in player with simulated drives, as the host sees it:
// drive service, expander and menu are reached through the registrations and their slots.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiPlugin.h"
#include "tests/support/KeloPluginTest.h"
#include "tests/support/KeloTestSupport.h"

// Letters as BASSCD numbers them.
constexpr int32_t LetterA = 0;
constexpr int32_t LetterD = 3;
constexpr int32_t LetterF = 5;
constexpr int32_t LetterG = 6;
// Track lengths for KELOSim_InsertDisc: a short audio track and a data track.
constexpr int32_t AudioTrack = 2352 * 75;
constexpr int32_t DataTrack = -1;

// The URIs of track numbers First to Last.
std::vector<std::u16string> TrackURIs(char16_t Letter, int32_t First, int32_t Last);

// The plugin's drive service and expander, on drives a test adds to the stand-in.
class THostIntTest : public TKeloPluginTest {
 protected:
  // The objects the plugin registered; empty when it did not.
  TKELOPtr<IKELOServiceCompactDiskAudio> Service() const;
  TKELOPtr<IKELOExtensionFileExpander> Expander() const;

  static void AddDrive(int32_t Letter, const char* Vendor = "ACME", const char* Product = "DVD-RW X1");
  static void InsertDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths);
  static void AddDriveWithDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths);
};

// Stands in a list location before a call, so a test sees whether the call emptied it.
inline IKELOObjectList* ListSentinel() { return reinterpret_cast<IKELOObjectList*>(uintptr_t{0x10}); }

// The entries of a host list read through its slots: count (7), then each entry (8) asked for
// IKELOString.
std::vector<std::u16string> ListTexts(IKELOObjectList* List);
// Entry Index of a host list asked for I (slot 8); empty when it lacks it.
template <class I>
TKELOPtr<I> ListEntry(IKELOObjectList* List, int32_t Index) {
  TKELOPtr<I> Entry;
  CallSlot<HRESULT>(List, 8, Index, &I::IID, Entry.PutVoid());
  return Entry;
}

// The text of property PropertyID of a property-list table, read through slot 9 as a host string.
std::u16string PropertyText(IUnknown* PropertyList, int32_t PropertyID, HRESULT* Result = nullptr);
