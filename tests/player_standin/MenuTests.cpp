// The menu manager: built-in menu 20, items joining their parents when registered, show
// handlers running before the children are listed, execute handlers on a choice.
#include <gtest/gtest.h>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/player_standin/PlayerTestObjects.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// Builds items through the host interfaces and inspects them through TPlayerMenuItem, which gives
// access to captions, children and call counts.
class Menu : public TPlayerCoreTest {
 protected:
  // Makes and registers an item as the plugin does: NewObject, caption, parent, handlers,
  // then AddExtension under the menu manager.
  TKELOPtr<IKELOMenuItem> AddItem(const std::u16string& Caption, IKELOMenuItem* Parent, IKELOActionEvent* OnExecute,
                                  IKELOActionEvent* OnShow) {
    TKELOPtr<IKELOMenuItem> Item;
    EXPECT_EQ(C->NewObject(IKELOMenuItem::IID, Item.PutVoid()), S_OK);
    auto Text = C->NewString(Caption);
    Item->BeginUpdate();
    Item->SetValueAsObject(KELOMenuItemProperty::Caption, static_cast<IKELOString*>(Text.Get()));
    // The parent has to be set before AddExtension, because registration is the moment at which
    // the item is placed in the tree. A null parent or handler is passed on as it is.
    Item->SetValueAsObject(KELOMenuItemProperty::Parent, Parent);
    Item->SetValueAsObject(KELOMenuItemProperty::ExecuteHandler, OnExecute);
    Item->SetValueAsObject(KELOMenuItemProperty::ShowHandler, OnShow);
    Item->EndUpdate();
    C->AddExtension(IKELOServiceMenuManager::IID, Item.Get());
    return Item;
  }
  // Asks for the menu by slot number, as a plugin would. A failed expectation does not stop the
  // test, so the result can be null.
  TKELOPtr<IKELOMenuItem> BuiltIn() {
    TKELOPtr<IKELOServiceMenuManager> Manager;
    EXPECT_EQ(C->QueryInterface(IKELOServiceMenuManager::IID, Manager.PutVoid()), S_OK);
    TKELOPtr<IKELOMenuItem> Item;
    EXPECT_EQ((CallSlot<HRESULT>(Manager.Get(), 3, int32_t{20}, Item.Put())), S_OK);
    return Item;
  }
  static std::vector<std::u16string> Captions(const std::vector<TKELOPtr<TPlayerMenuItem>>& Items) {
    std::vector<std::u16string> Result;
    for (const auto& Item : Items) Result.push_back(Item->Caption());
    return Result;
  }
};

TEST_F(Menu, OnlyBuiltInMenu20Exists) {
  auto Menu20 = BuiltIn();
  ASSERT_TRUE(Menu20);
  // From turns the interface pointer into the implementing object. Both ways of asking must lead
  // to the same menu, not to a copy.
  EXPECT_EQ(TPlayerMenuItem::From(Menu20.Get()), C->MenuManager().BuiltInMenu(20).Get());
  TKELOPtr<IKELOMenuItem> Other;
  EXPECT_TRUE(Failed(C->MenuManager().GetBuiltInMenu(21, Other.Put())));
  EXPECT_FALSE(Other);
  // Shows that the switch applies to a menu that exists. The output pointer stays null on this
  // failure, as it does for an unknown number.
  C->Faults().FailNth(TPlayerCallSite::MenuGetBuiltIn, 1);
  EXPECT_EQ(C->MenuManager().GetBuiltInMenu(20, Other.Put()), E_FAIL);
  EXPECT_FALSE(Other);
}

TEST_F(Menu, ShowRunsTheShowHandlerBeforeListingAndRebuildsReplaceChildren) {
  auto Menu20 = BuiltIn();
  // Each execute handler below is given the address of this counter and raises it when it is
  // destroyed, which makes the release of deleted items visible.
  std::atomic<int> HandlersGone{0};
  // Captured by reference and still null when the handler is made. It is filled by AddItem, before
  // the first Show runs the handler.
  TKELOPtr<IKELOMenuItem> Entry;
  int Rebuilds = 0;
  // Like the plugin's controller: every show deletes the children and adds one item per drive.
  auto OnShow = Make<TTestAction>([&](IUnknown* Data) {
    EXPECT_EQ(Data, static_cast<IUnknown*>(Entry.Get())) << "the shown item is the data";
    // Deleting before adding keeps the entries of earlier shows from piling up. The first show
    // adds two items and each later one a single item.
    Entry->DeleteChildren();
    ++Rebuilds;
    for (int Drive = 0; Drive < (Rebuilds == 1 ? 2 : 1); ++Drive) {
      // No callback, only the counter. The local pointer ends with each pass, so the item holds
      // the last reference and deleting it destroys the handler.
      auto OnExecute = Make<TTestAction>(nullptr, &HandlersGone);
      AddItem(Rebuilds == 1 ? (Drive == 0 ? u"Disc D" : u"Disc F") : u"Disc G", Entry.Get(), OnExecute.Get(), nullptr);
    }
    Entry->SetValueAsInt32(KELOMenuItemProperty::Availability, Rebuilds == 1 ? 2 : 1);
  });
  Entry = AddItem(u"CD/DVD", Menu20.Get(), nullptr, OnShow.Get());

  auto& Manager = C->MenuManager();
  auto* Root = TPlayerMenuItem::From(Menu20.Get());
  EXPECT_EQ(Captions(Root->Children()), (std::vector<std::u16string>{u"CD/DVD"}));
  auto* EntryItem = TPlayerMenuItem::From(Entry.Get());
  EXPECT_EQ(EntryItem->Parent().Get(), Root);
  // The newest registration is the entry's, and the flag tells that it was placed under a menu.
  EXPECT_TRUE(C->Registrations().back().InMenuTree);

  bool Ran = false;
  // The returned children already include the two items the handler has just added, so the handler
  // ran before the list was taken.
  EXPECT_EQ(Captions(Manager.Show(*EntryItem, &Ran)), (std::vector<std::u16string>{u"Disc D", u"Disc F"}));
  EXPECT_TRUE(Ran);
  EXPECT_EQ(EntryItem->Availability(), 2);
  EXPECT_EQ(Captions(Manager.Show(*EntryItem)), (std::vector<std::u16string>{u"Disc G"}));
  // The second show deleted Disc D and Disc F and with them their two handlers. The handler of
  // Disc G is still alive.
  EXPECT_EQ(HandlersGone.load(), 2) << "deleted items are released with their handlers";
  EXPECT_EQ(EntryItem->DeleteChildrenCalls(), 2);
  // The single pair comes from AddItem. Later property changes and shows do not add to it.
  EXPECT_EQ(EntryItem->Properties().BeginUpdates(), 1);
  EXPECT_EQ(EntryItem->Properties().EndUpdates(), 1);
  // Ran is still true from the first show, so this also checks that Show writes false and does not
  // leave the flag alone.
  Manager.Show(*Root, &Ran);
  EXPECT_FALSE(Ran) << "the built-in menu has no show handler";
  // The last handler goes with its item, while the counter it reports to still exists.
  Entry->DeleteChildren();
  EXPECT_EQ(HandlersGone.load(), 3);
}

TEST_F(Menu, ChooseRunsTheExecuteHandlerWithTheItem) {
  auto Menu20 = BuiltIn();
  // A raw pointer, used only to compare identity, so no reference is held.
  IUnknown* Seen = nullptr;
  auto Recording = Make<TTestAction>([&](IUnknown* Data) { Seen = Data; });
  auto Item = AddItem(u"Drive", Menu20.Get(), Recording.Get(), nullptr);
  auto* Impl = TPlayerMenuItem::From(Item.Get());
  // Choose answers whether a handler ran: true for this item and false for the built-in menu,
  // which has none.
  EXPECT_TRUE(C->MenuManager().Choose(*Impl));
  EXPECT_EQ(Recording->Calls.load(), 1);
  EXPECT_EQ(Seen, static_cast<IUnknown*>(Item.Get()));
  EXPECT_FALSE(C->MenuManager().Choose(*TPlayerMenuItem::From(Menu20.Get())));
}

TEST_F(Menu, ItemsWithoutAStandInParentStandAtTheTop) {
  auto Orphan = AddItem(u"Loose", nullptr, nullptr, nullptr);
  ASSERT_EQ(C->MenuManager().TopLevelItems().size(), 1u);
  EXPECT_EQ(C->MenuManager().TopLevelItems()[0]->Caption(), u"Loose");
}

TEST_F(Menu, WithoutTheMenuManagerAnItemIsAPlainRegistration) {
  // Withdrawing the service affects what QueryInterface offers. The test can still reach the
  // manager directly to get a parent for the item.
  C->SetServiceOffered(IKELOServiceMenuManager::IID, false);
  TKELOPtr<IUnknown> Manager;
  EXPECT_EQ(C->QueryInterface(IKELOServiceMenuManager::IID, Manager.PutVoid()), E_NOINTERFACE);
  auto Menu20 = C->MenuManager().BuiltInMenu(20);
  // The item names menu 20 as its parent, yet registering it does not add it to the children. The
  // registration itself is kept and still refers to the item.
  auto Item = AddItem(u"CD/DVD", Menu20.Get(), nullptr, nullptr);
  EXPECT_TRUE(Menu20->Children().empty());
  EXPECT_FALSE(C->Registrations().back().InMenuTree);
  EXPECT_EQ(C->Registrations().back().Object.Get(), static_cast<IUnknown*>(Item.Get()));
}

}  // namespace
