/*
 * Loads the plugin module from the program folder, looks up its exported header function, and
 * converts UTF-16 text to UTF-8.
 */
#include "tests/support/KeloTestSupport.h"

#include "runtime/KELO.Runtime.Text.h"

TLoadedPlugin::TLoadedPlugin() : FModule(TKeloModule::ProgramFolder() + TKeloModule::PluginFileName()) {
  FGetHeader = reinterpret_cast<TKELOPluginGetHeader>(FModule.Symbol("KELOPluginGetHeader"));
}

std::string Narrow(std::u16string_view Text) { return TextToUTF8(Text); }
