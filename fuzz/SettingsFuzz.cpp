// The bytes as a skin's setting.xml: load it, then make the twelve lookups a skin load makes and
// read each result as LoadSkin does (file names as text, centres as integers).

#include "FuzzFiles.h"
#include "skin/SkinCheck.h"
#include "xml/XmlDocument.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::wstring path =
      Wide(ScratchFolder(std::filesystem::temp_directory_path().string()) + "setting.xml");
  if (!WriteBytes(std::string(path.begin(), path.end()), data, size)) std::abort();

  XmlDocument document;
  if (!document.Load(path)) return 0;
  for (const SkinPart& part : SKIN_PARTS) {
    XmlNode name = document.SelectNode(part.fileNameExpression);
    std::wstring text;
    // The two ways of reading a text must agree.
    if (name.QueryText(text) != !name.IsEmpty() || (!name.IsEmpty() && text != name.GetText()))
      std::abort();
    for (const wchar_t* expression : {part.centerXExpression, part.centerYExpression}) {
      XmlNode centre = document.SelectNode(expression);
      centre.ReadInt();
    }
  }
  // A held node outlives a reload of its document.
  XmlNode root = document.GetDocumentElement();
  document.Load(path);
  root.GetText();
  return 0;
}
