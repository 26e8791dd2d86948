/*
 * Puts simulated drives and discs in place for the tests and reads the plugin's answers back
 * through numbered table slots, as UTF-16 strings a test can compare directly.
 */
#include "tests/drives_and_menu/HostIntTestSupport.h"

// Both ends are included: 2 to 4 gives three URIs, and First above Last gives none.
std::vector<std::u16string> TrackURIs(char16_t Letter, int32_t First, int32_t Last) {
  std::vector<std::u16string> URIs;
  for (int32_t Number = First; Number <= Last; ++Number) URIs.push_back(TrackURI(Letter, Number));
  return URIs;
}

TKELOPtr<IKELOServiceCompactDiskAudio> THostIntTest::Service() const {
  return RegisteredService<IKELOServiceCompactDiskAudio>();
}

TKELOPtr<IKELOExtensionFileExpander> THostIntTest::Expander() const {
  return Registered<IKELOExtensionFileExpander>(IKELOServiceFileManager::IID);
}

void THostIntTest::AddDrive(int32_t Letter, const char* Vendor, const char* Product) {
  ASSERT_GE(KELOSim_AddDrive(Letter, Vendor, Product, "1.00"), 0);
}

void THostIntTest::InsertDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths) {
  ASSERT_EQ(KELOSim_InsertDisc(Letter, static_cast<int32_t>(TrackLengths.size()), TrackLengths.data()), 1);
}

// A fatal assertion leaves only the helper it stands in, so InsertDisc still runs after AddDrive
// has failed.
void THostIntTest::AddDriveWithDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths) {
  AddDrive(Letter);
  InsertDisc(Letter, TrackLengths);
}

std::vector<std::u16string> ListTexts(IKELOObjectList* List) {
  std::vector<std::u16string> Texts;
  // A null list gives the same result as an empty one.
  if (!List) return Texts;
  const int32_t Count = CallSlot<int32_t>(List, 7);
  for (int32_t Index = 0; Index < Count; ++Index) {
    const auto Entry = ListEntry<IKELOString>(List, Index);
    Texts.push_back(PlayerTextOf(Entry.Get()));
  }
  return Texts;
}

std::u16string PropertyText(IUnknown* PropertyList, int32_t PropertyID, HRESULT* Result) {
  TKELOPtr<IKELOString> Value;
  const HRESULT Answer = CallSlot<HRESULT>(PropertyList, 9, PropertyID, &IKELOString::IID, Value.PutVoid());
  // Result is optional and hands over the slot's HRESULT, which the returned text does not carry.
  if (Result) *Result = Answer;
  return PlayerTextOf(Value.Get());
}
