// The settings reader over the MSXML DOM engine, reached through COM.

#include "xml/XmlDocument.h"

#include "platform/Files.h"
#include "platform/win32/Guards.h"
#include "xml/SettingsText.h"
#include "xml/win32/Bstr.h"
#include "xml/win32/EngineFactory.h"
#include "xml/win32/ParseError.h"

#include <windows.h>
#include <comdef.h>
#include <msxml2.h>
#include <ole2.h>

#include <cstring>
#include <cwchar>
#include <vector>

// An empty handle has no Engine, so `node` is never empty.
struct XmlNode::Engine {
  platform::ComPtr<IXMLDOMNode> node;
};

struct XmlDocument::Engine {
  platform::ComPtr<IXMLDOMDocument2> document;
};

namespace {

using platform::ComPtr;
using xml::Bstr;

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
const IID DOM_DOCUMENT2_IID = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT& Get() { return value_; }

  // False when the copy of the text could not be made.
  bool SetText(const std::wstring& text) {
    VariantClear(&value_);
    value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!value_.bstrVal) return false;
    value_.vt = VT_BSTR;
    return true;
  }
  // Holds its own reference to the object.
  void SetUnknown(IUnknown* object) {
    VariantClear(&value_);
    object->AddRef();
    value_.vt = VT_UNKNOWN;
    value_.punkVal = object;
  }
  void SetBool(VARIANT_BOOL flag) {
    VariantClear(&value_);
    value_.vt = VT_BOOL;
    value_.boolVal = flag;
  }

 private:
  VARIANT value_;
};

// The engine's own description of its last failure, when the object offers one for iid; the
// caller owns the reference.
IErrorInfo* EngineDescription(IUnknown* object, REFIID iid) {
  ComPtr<ISupportErrorInfo> support;
  if (object == nullptr || FAILED(object->QueryInterface(IID_ISupportErrorInfo, support.OutVoid())))
    return nullptr;
  IErrorInfo* info = nullptr;
  if (support->InterfaceSupportsErrorInfo(iid) != S_OK || GetErrorInfo(0, &info) != S_OK) {
    return nullptr;
  }
  return info;
}

// Only the engine's set-up raises: its _com_error is the one that leaves Load. Everything else
// turns a failure into a result where it happens.
void CheckSetUp(HRESULT hr, IXMLDOMDocument2* document) {
  if (FAILED(hr)) throw _com_error(hr, EngineDescription(document, DOM_DOCUMENT2_IID));
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, Variant& value) {
  const Bstr property(name);
  if (!property) throw _com_error(E_OUTOFMEMORY);
  CheckSetUp(document->setProperty(property.Get(), value.Get()), document);
}

XmlNode::Engine* NewNode(ComPtr<IXMLDOMNode> node) { return new XmlNode::Engine{std::move(node)}; }

}  // namespace

void XmlNode::EngineDeleter::operator()(Engine* engine) const noexcept { delete engine; }

void XmlNode::Assign(const XmlNode& result) {
  engine_.reset();
  if (result.engine_) engine_.reset(NewNode(result.engine_->node.Share()));
}

bool XmlNode::QueryText(std::wstring& out) const {
  if (!engine_) return false;
  Bstr text;
  const HRESULT hr = engine_->node->get_text(text.Out());
  const BSTR chars = text.Get();
  out = chars ? std::wstring(chars, wcsnlen(chars, SysStringLen(chars))) : std::wstring();
  return SUCCEEDED(hr);
}

bool XmlNode::SetText(const std::wstring& text) {
  if (!engine_) return false;
  const Bstr value(text);
  return value && SUCCEEDED(engine_->node->put_text(value.Get()));
}

std::wstring XmlNode::Name() const {
  Bstr name;
  if (!engine_ || FAILED(engine_->node->get_nodeName(name.Out())) || !name) return {};
  return std::wstring(name.Get(), SysStringLen(name.Get()));
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() { Close(); }

void XmlDocument::Close() {
  path_.clear();
  engineVersion_ = 0;
  document_.reset();
}

namespace {

HRESULT CreateEngine(CreateInstanceFunction create, REFCLSID clsid,
                     std::unique_ptr<XmlDocument::Engine>& document) {
  document.reset();
  ComPtr<IUnknown> object;
  HRESULT hr = create(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.OutVoid());
  if (FAILED(hr)) return hr;
  hr = OleRun(object.Get());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMDocument2> engine;
  hr = object->QueryInterface(DOM_DOCUMENT2_IID, engine.OutVoid());
  if (SUCCEEDED(hr) && engine) document.reset(new XmlDocument::Engine{std::move(engine)});
  return hr;
}

}  // namespace

bool XmlDocument::InitEngine() {
  Close();
  HRESULT hr = E_FAIL;
  for (const EngineClass& engineClass : ENGINE_CLASSES) {
    hr = CreateEngine(EngineFactoryAccess::Of(*this), engineClass.clsid, document_);
    if (hr == S_OK) {
      engineVersion_ = engineClass.version;
      break;
    }
  }
  if (hr != S_OK || !document_) {
    document_.reset();
    engineVersion_ = 0;
    return false;
  }

  IXMLDOMDocument2* document = document_->document.Get();
  Variant value;
  if (!value.SetText(L"XPath")) throw _com_error(E_OUTOFMEMORY);
  SetProperty(document, L"SelectionLanguage", value);
  if (engineVersion_ == 40) {
    value.SetBool(VARIANT_TRUE);
    SetProperty(document, L"NewParser", value);
  }
  // Off: no document is ever transformed, and an engine must never be left with script or
  // document() enabled.
  value.SetBool(VARIANT_FALSE);
  SetProperty(document, L"AllowXsltScript", value);
  SetProperty(document, L"AllowDocumentFunction", value);
  CheckSetUp(document->put_resolveExternals(VARIANT_FALSE), document);
  CheckSetUp(document->put_preserveWhiteSpace(VARIANT_FALSE), document);
  CheckSetUp(document->put_validateOnParse(VARIANT_FALSE), document);
  // The engine loads asynchronously by default, and Load's callers read the document at once.
  CheckSetUp(document->put_async(VARIANT_FALSE), document);
  // As the 6.0 class has it by default: a document type declaration fails the load, so no entity
  // is expanded. Older classes take it too; one that does not know it is not refused for that,
  // since Load also refuses what such an engine loads with a declaration.
  value.SetBool(VARIANT_TRUE);
  const Bstr prohibitDtd(L"ProhibitDTD");
  if (!prohibitDtd) throw _com_error(E_OUTOFMEMORY);
  document->setProperty(prohibitDtd.Get(), value.Get());
  return true;
}

namespace {

// A stream over a copy of the bytes, which the engine reads as it would the file.
ComPtr<IStream> StreamOver(const std::vector<char>& bytes) {
  ComPtr<IStream> stream;
  // At least a byte: a block of none has no memory to lock.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (block == nullptr) return stream;
  if (void* target = GlobalLock(block)) {
    std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    // The stream frees the block when it goes.
    if (SUCCEEDED(CreateStreamOnHGlobal(block, TRUE, stream.Out()))) {
      ULARGE_INTEGER size{};
      size.QuadPart = bytes.size();
      stream->SetSize(size);
      return stream;
    }
  }
  GlobalFree(block);
  return stream;
}

// True unless the engine says the loaded document has no document type declaration.
bool HasDocumentType(IXMLDOMDocument2* document) {
  ComPtr<IXMLDOMDocumentType> doctype;
  return FAILED(document->get_doctype(doctype.Out())) || doctype;
}

}  // namespace

bool XmlDocument::Load(const std::wstring& path) {
  fault_ = XmlLoadFault::FILE_NOT_READ;
  error_ = {};
  if (!platform::FileExists(path)) return false;
  // Read once: the bytes looked at are the bytes the engine reads.
  std::vector<char> bytes;
  if (!xml::ReadSettingsFile(path, bytes)) return false;
  fault_ = XmlLoadFault::ENGINE_UNAVAILABLE;
  if (!InitEngine()) return false;
  path_ = path;
  const xml::SettingsText text = xml::CheckSettingsText(bytes);
  if (text.fault != XmlLoadFault::NONE) {
    fault_ = text.fault;
    error_ = text.error;
    return false;
  }
  fault_ = XmlLoadFault::NOT_WELL_FORMED;
  const ComPtr<IStream> stream = StreamOver(bytes);
  if (!stream || !document_) return false;
  Variant source;
  source.SetUnknown(stream.Get());
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (FAILED(document_->document->load(source.Get(), &loaded)) || loaded != VARIANT_TRUE) {
    return false;
  }
  // Whatever the engine made of ProhibitDTD, what it loaded with a declaration is not used.
  if (HasDocumentType(document_->document.Get())) {
    fault_ = XmlLoadFault::DOCUMENT_TYPE;
    document_.reset();
    return false;
  }
  fault_ = XmlLoadFault::NONE;
  return true;
}

XmlLoadFault XmlDocument::LoadFault() const { return fault_; }

XmlLoadError XmlDocument::LoadError() const {
  if (fault_ != XmlLoadFault::NOT_WELL_FORMED) return {};
  if (!error_.reason.empty()) return error_;
  if (!document_) return {};
  const XmlLoadError error = xml::DocumentParseError(document_->document.Get());
  // Wine's engine names no place: its SAX reader, reading the file again, does.
  return error.line > 0 ? error : xml::ReaderParseError(EngineFactoryAccess::Of(*this), path_);
}

XmlNode XmlDocument::GetDocumentElement() {
  XmlNode result;
  if (!document_) return result;
  ComPtr<IXMLDOMElement> element;
  document_->document->get_documentElement(element.Out());
  if (!element) return result;
  // E_NOINTERFACE and every other failure alike leave the result empty.
  ComPtr<IXMLDOMNode> node;
  if (SUCCEEDED(element->QueryInterface(IID_IXMLDOMNode, node.OutVoid())) && node) {
    result.engine_.reset(NewNode(std::move(node)));
  }
  return result;
}

XmlNode XmlDocument::SelectNode(const std::wstring& expression) {
  XmlNode result;
  if (GetDocumentElement().IsEmpty()) return result;
  const XmlNode root = GetDocumentElement();
  const Bstr query(expression);
  if (!query || root.IsEmpty()) return result;
  // A rejected expression finds nothing, as does no match.
  ComPtr<IXMLDOMNode> node;
  if (SUCCEEDED(root.engine_->node->selectSingleNode(query.Get(), node.Out())) && node) {
    result.engine_.reset(NewNode(std::move(node)));
  }
  return result;
}
