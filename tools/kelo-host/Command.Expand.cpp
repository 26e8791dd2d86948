// kelo-host expand PATH: the virtual track files the plugin's file expander makes of a disc path.
#include <cstdio>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiFileManager.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Passes one path to the plugin's file expander and prints the files it returns. RunExpand gets
// the expander from the session, wraps the path in a host string and walks the resulting list,
// while PropertyText reads the URI and format of each file. A property that cannot be had as a
// string becomes "(none)", so the rest of the line is still printed.
std::u16string PropertyText(IKELOPropertyList* File, int32_t PropertyID) {
  TKELOPtr<IKELOString> Value;
  if (Failed(File->GetValueAsObject(PropertyID, IKELOString::IID, Value.PutVoid()))) return u"(none)";
  return PlayerTextOf(Value.Get());
}

int RunExpand(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 1) return Fail("expand needs a path such as D:\\AudioCD", KeloHostExitUsage);
  const auto Expander = Session.Extension<IKELOExtensionFileExpander>(IKELOServiceFileManager::IID);
  if (!Expander) return Fail("the plugin registered no file expander");
  const auto Path = Session.Core().NewString(UTF8ToText(Args[0]));
  TKELOPtr<IKELOObjectList> Files;
  const HRESULT Result = Expander->Expand(Path.Get(), Files.Put(), nullptr);
  // Files is checked as well as the result, because the loop below calls through it and a success
  // code alone does not prove that a list was set.
  if (Failed(Result) || !Files) return Fail("cannot expand " + Args[0] + ": " + WhyNoDiscPath(Session, UTF8ToText(Args[0])));
  for (int32_t Index = 0; Index < Files->GetCount(); ++Index) {
    TKELOPtr<IKELOVirtualFile> File;
    if (Failed(Files->GetObject(Index, IKELOVirtualFile::IID, File.PutVoid())) || !File) {
      // An entry without the virtual file interface keeps its place in the numbering: if the one
      // at Index 1 fails, it prints as 2 and the next file is still 3.
      std::printf("%d. (not a virtual file)\n", Index + 1);
      continue;
    }
    std::printf("%d. %s  format %s%s\n", Index + 1,
                HostText(PropertyText(File.Get(), KELOVirtualFileProperty::FileURI)).c_str(),
                HostText(PropertyText(File.Get(), KELOVirtualFileProperty::FormatName)).c_str(),
                File->IsExists() ? "" : "  (missing)");
  }
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("expand", "PATH", "the virtual track files of a path (D:\\AudioCD)", RunExpand);
