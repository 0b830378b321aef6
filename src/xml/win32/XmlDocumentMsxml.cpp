// The settings reader over the MSXML DOM engine, reached through COM.

#include "xml/XmlDocument.h"

#include "platform/Files.h"
#include "xml/DecimalText.h"
#include "xml/FileSizeCap.h"
#include "xml/win32/EngineFactory.h"

#include <windows.h>
#include <comdef.h>
#include <msxml2.h>
#include <ole2.h>

#include <cwchar>

struct XmlNode::Engine {
  explicit Engine(IXMLDOMNode* held) : node(held) {}
  ~Engine() { node->Release(); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  IXMLDOMNode* node;  // never null: an empty handle has no Engine
};

struct XmlDocument::Engine {
  explicit Engine(IXMLDOMDocument2* held) : document(held) {}
  ~Engine() { document->Release(); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  IXMLDOMDocument2* document;
};

namespace {

struct EngineClass {
  CLSID clsid;
  std::int32_t version;
};

// Tried in this order; 3.0 before 5.0 and 4.0 on purpose.
const EngineClass ENGINE_CLASSES[] = {
    {{0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 60},
    {{0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 30},
    {{0x88D969E5, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 50},
    {{0x88D969C0, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 40},
    {{0xF5078F1B, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 26},
    {{0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}}, 0},
};

// mingw's uuid library lacks this one.
const IID DOM_DOCUMENT2_IID = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Raises hr, with the engine's own description when the object offers one for iid.
[[noreturn]] void RaiseError(HRESULT hr, IUnknown* object = nullptr, REFIID iid = IID_NULL) {
  IErrorInfo* info = nullptr;
  ISupportErrorInfo* support = nullptr;
  if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo,
                                                 reinterpret_cast<void**>(&support)))) {
    if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) != S_OK) {
      info = nullptr;
    }
    support->Release();
  }
  throw _com_error(hr, info);  // takes over the reference
}

class Bstr {
 public:
  explicit Bstr(const std::wstring& text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!value_) RaiseError(E_OUTOFMEMORY);
  }
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR Get() const { return value_; }

 private:
  BSTR value_;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT& Get() { return value_; }

  static void Text(Variant& out, const std::wstring& text) {
    out.value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!out.value_.bstrVal) RaiseError(E_OUTOFMEMORY);
    out.value_.vt = VT_BSTR;
  }
  static void Bool(Variant& out, VARIANT_BOOL flag) {
    out.value_.vt = VT_BOOL;
    out.value_.boolVal = flag;
  }

 private:
  VARIANT value_;
};

void Check(HRESULT hr, IUnknown* object, REFIID iid) {
  if (FAILED(hr)) RaiseError(hr, object, iid);
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, Variant& value) {
  const Bstr property(name);
  Check(document->setProperty(property.Get(), value.Get()), document, DOM_DOCUMENT2_IID);
}

}  // namespace

XmlNode::XmlNode() = default;
XmlNode::~XmlNode() = default;
XmlNode::XmlNode(XmlNode&& other) noexcept = default;
XmlNode& XmlNode::operator=(XmlNode&& other) noexcept = default;

bool XmlNode::IsEmpty() const { return !engine_; }

void XmlNode::Reset() { engine_.reset(); }

void XmlNode::Assign(const XmlNode& result) {
  engine_.reset();
  if (!result.engine_) return;
  engine_.reset(new Engine(result.engine_->node));
  engine_->node->AddRef();
}

bool XmlNode::QueryText(std::wstring& out) const {
  try {
    if (!engine_) RaiseError(E_POINTER);
    BSTR text = nullptr;
    const HRESULT hr = engine_->node->get_text(&text);
    out = text ? std::wstring(text, wcsnlen(text, SysStringLen(text))) : std::wstring();
    SysFreeString(text);
    return SUCCEEDED(hr);
  } catch (const _com_error&) {
    return false;
  }
}

bool XmlNode::SetText(const std::wstring& text) {
  try {
    if (!engine_) RaiseError(E_POINTER);
    const Bstr value(text);
    return SUCCEEDED(engine_->node->put_text(value.Get()));
  } catch (const _com_error&) {
    return false;
  }
}

std::wstring XmlNode::GetText() const {
  std::wstring text;
  QueryText(text);
  return text;
}

std::int32_t XmlNode::ReadInt() {
  std::wstring text;
  QueryText(text);
  if (text.empty()) {
    wchar_t zero[16];
    swprintf(zero, 16, L"%d", 0);
    text = zero;
    SetText(text);
  }
  return xml::ParseDecimal(text);
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() { Close(); }

void XmlDocument::Close() {
  path_.clear();
  engineVersion_ = 0;
  document_.reset();
}

namespace {

HRESULT CreateEngine(REFCLSID clsid, std::unique_ptr<XmlDocument::Engine>& document) {
  document.reset();
  IUnknown* object = nullptr;
  HRESULT hr = xml::CreateEngineInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                         reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  hr = OleRun(object);
  IXMLDOMDocument2* engine = nullptr;
  if (SUCCEEDED(hr)) {
    hr = object->QueryInterface(DOM_DOCUMENT2_IID, reinterpret_cast<void**>(&engine));
  }
  object->Release();
  if (SUCCEEDED(hr) && engine) {
    document.reset(new XmlDocument::Engine(engine));
  } else if (engine) {
    engine->Release();
  }
  return hr;
}

}  // namespace

bool XmlDocument::InitEngine() {
  Close();
  HRESULT hr = E_FAIL;
  for (const EngineClass& engineClass : ENGINE_CLASSES) {
    hr = CreateEngine(engineClass.clsid, document_);
    if (hr == S_OK) {
      engineVersion_ = engineClass.version;
      break;
    }
  }
  if (hr != S_OK) {
    document_.reset();
    return false;
  }

  IXMLDOMDocument2* document = document_->document;
  {
    Variant value;
    Variant::Text(value, L"XPath");
    SetProperty(document, L"SelectionLanguage", value);
  }
  if (engineVersion_ == 40) {
    Variant value;
    Variant::Bool(value, VARIANT_TRUE);
    SetProperty(document, L"NewParser", value);
  }
  // Off: no document is ever transformed, and an engine must never be left with script or
  // document() enabled.
  {
    Variant value;
    Variant::Bool(value, VARIANT_FALSE);
    SetProperty(document, L"AllowXsltScript", value);
  }
  {
    Variant value;
    Variant::Bool(value, VARIANT_FALSE);
    SetProperty(document, L"AllowDocumentFunction", value);
  }
  Check(document->put_resolveExternals(VARIANT_FALSE), document, DOM_DOCUMENT2_IID);
  Check(document->put_preserveWhiteSpace(VARIANT_FALSE), document, DOM_DOCUMENT2_IID);
  Check(document->put_validateOnParse(VARIANT_FALSE), document, DOM_DOCUMENT2_IID);
  // The engine loads asynchronously by default, and Load's callers read the document at once.
  Check(document->put_async(VARIANT_FALSE), document, DOM_DOCUMENT2_IID);
  return true;
}

namespace {

// The settings file is a regular file no larger than the cap.
bool FileWithinSizeCap(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size <= xml::SETTINGS_FILE_SIZE_CAP;
}

}  // namespace

bool XmlDocument::Load(const std::wstring& path) {
  if (!platform::FileExists(path)) return false;
  if (!FileWithinSizeCap(path)) return false;
  if (!InitEngine()) return false;
  path_ = path;
  try {
    Variant source;
    Variant::Text(source, path);
    if (!document_) RaiseError(E_POINTER);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Check(document_->document->load(source.Get(), &loaded), document_->document,
          DOM_DOCUMENT2_IID);
    return loaded == VARIANT_TRUE;
  } catch (...) {
    return false;
  }
}

XmlNode XmlDocument::GetDocumentElement() {
  XmlNode result;
  try {
    if (!document_) RaiseError(E_POINTER);
    IXMLDOMElement* element = nullptr;
    document_->document->get_documentElement(&element);
    if (element) {
      IXMLDOMNode* node = nullptr;
      const HRESULT hr = element->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node));
      if (SUCCEEDED(hr) && node) result.engine_.reset(new XmlNode::Engine(node));
      if (FAILED(hr) && hr != E_NOINTERFACE) {
        // The engine's description is read while the element is still held.
        try {
          RaiseError(hr, element, IID_IXMLDOMNode);
        } catch (...) {
          element->Release();
          throw;
        }
      }
      element->Release();
    }
  } catch (const _com_error&) {
    // The result stays as far as it got.
  }
  return result;
}

XmlNode XmlDocument::SelectNode(const std::wstring& expression) {
  XmlNode result;
  if (GetDocumentElement().IsEmpty()) return result;
  XmlNode root = GetDocumentElement();
  XmlNode found;
  try {
    const Bstr query(expression);
    if (root.IsEmpty()) RaiseError(E_POINTER);
    IXMLDOMNode* node = nullptr;
    Check(root.engine_->node->selectSingleNode(query.Get(), &node), root.engine_->node,
          IID_IXMLDOMNode);
    if (node) found.engine_.reset(new XmlNode::Engine(node));
  } catch (const _com_error&) {
    // A rejected expression finds nothing.
  }
  result.Assign(found);
  return result;
}

std::int32_t XmlDocument::EngineVersion() const { return engineVersion_; }

const std::wstring& XmlDocument::Path() const { return path_; }
