/*
 * Turns a failed load into a line, a column and a one-line reason, by two routes.
 * DocumentParseError asks the DOM document for the parse error it holds, without reading the file.
 * ReaderParseError parses the file again with a SAX reader, while ErrorCatcher keeps the first
 * fatal error. Both clean the message with PlainReason. XmlDocument::LoadError takes the first
 * route and turns to the second when the line is not above 0.
 */
#include "xml/win32/ParseError.h"

#include "platform/win32/Guards.h"
#include "xml/win32/Bstr.h"
#include "xml/win32/EngineFactory.h"

#include <ole2.h>

namespace xml {

namespace {

using platform::ComPtr;

// mingw's uuid library lacks these.
const IID SAX_READER_IID = {
    0xa4f96ed0, 0xf829, 0x476e, {0x81, 0xc0, 0xcd, 0xc7, 0xbd, 0x2a, 0x08, 0x02}};
const IID SAX_CONTENT_IID = {
    0x1545cdfa, 0x9e4e, 0x4497, {0xa8, 0xa4, 0x2b, 0xf7, 0xd0, 0x11, 0x2c, 0x44}};
const IID SAX_ERROR_IID = {
    0xa60511c4, 0xccf5, 0x479e, {0x98, 0xa3, 0xdc, 0x8d, 0xc5, 0x45, 0xb7, 0xd0}};
// The SAX readers of the 6.0 and 3.0 engines, in the order the document classes are tried.
const CLSID SAX_READERS[] = {
    {0x88D96A0C, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}},
    {0x3124C396, 0xFB13, 0x4836, {0xA6, 0xAD, 0x13, 0x17, 0xF1, 0x71, 0x36, 0x88}},
};

// The engine's words on one line, without the line ends and full stop it adds.
std::wstring PlainReason(const wchar_t* text) {
  std::wstring reason = text != nullptr ? text : L"";
  // Each run of line ends becomes one separator, so "a\r\nb" turns into "a; b". The search resumes
  // at the semicolon just written, which can't match again.
  for (std::size_t at = 0; (at = reason.find_first_of(L"\r\n", at)) != std::wstring::npos;) {
    const std::size_t end = reason.find_first_not_of(L"\r\n", at);
    reason.replace(at, (end == std::wstring::npos ? reason.size() : end) - at, L"; ");
  }
  // A closing line end has become "; " by now, so "Bad tag.\r\n" is "Bad tag.; " here and leaves
  // as "Bad tag".
  while (!reason.empty() &&
         (reason.back() == L' ' || reason.back() == L';' || reason.back() == L'.')) {
    reason.pop_back();
  }
  return reason;
}

// Takes the reader's events and keeps its first fatal error. The reader's locator stands where
// its last event left it; without events to follow, wine's never moves from the start.
class ErrorCatcher : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  const XmlLoadError& Error() const { return error_; }

  // Each base has its own vtable, so the cast must fit the interface asked for. IUnknown goes
  // through the content handler to give one identity. No reference is counted, as the counts below
  // are fixed.
  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == SAX_CONTENT_IID) {
      *out = static_cast<ISAXContentHandler*>(this);
    } else if (iid == SAX_ERROR_IID) {
      *out = static_cast<ISAXErrorHandler*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Lives on its caller's stack, beyond the reader's use of it.
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }

  // S_OK from the events lets the parse run on to the fatal error; a failure code would stop it
  // early.
  HRESULT WINAPI putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT WINAPI startDocument() override { return S_OK; }
  HRESULT WINAPI endDocument() override { return S_OK; }
  HRESULT WINAPI startPrefixMapping(const wchar_t*, int, const wchar_t*, int) override {
    return S_OK;
  }
  HRESULT WINAPI endPrefixMapping(const wchar_t*, int) override { return S_OK; }
  HRESULT WINAPI startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int,
                              ISAXAttributes*) override {
    return S_OK;
  }
  HRESULT WINAPI endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*,
                            int) override {
    return S_OK;
  }
  HRESULT WINAPI characters(const wchar_t*, int) override { return S_OK; }
  HRESULT WINAPI ignorableWhitespace(const wchar_t*, int) override { return S_OK; }
  HRESULT WINAPI processingInstruction(const wchar_t*, int, const wchar_t*, int) override {
    return S_OK;
  }
  HRESULT WINAPI skippedEntity(const wchar_t*, int) override { return S_OK; }

  HRESULT WINAPI error(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }
  HRESULT WINAPI fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT hr) override {
    // A stored reason marks the slot as taken, so later fatal errors leave it alone.
    if (error_.reason.empty()) {
      int line = 0;
      int column = 0;
      // Without a locator both numbers stay 0, which means no place is known.
      if (locator != nullptr) {
        locator->getLineNumber(&line);
        locator->getColumnNumber(&column);
      }
      error_.line = line;
      error_.column = column;
      error_.reason = PlainReason(message);
    }
    return hr;
  }
  HRESULT WINAPI ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

 private:
  XmlLoadError error_;
};

void TurnOff(ISAXXMLReader* reader, const wchar_t* feature) {
  const Bstr name(feature);
  // An engine without the feature fetches nothing anyway.
  if (name) reader->putFeature(name.Get(), VARIANT_FALSE);
}

}  // namespace

XmlLoadError DocumentParseError(IXMLDOMDocument2* document) {
  XmlLoadError error;
  ComPtr<IXMLDOMParseError> parseError;
  if (document == nullptr || FAILED(document->get_parseError(parseError.Out())) || !parseError) {
    return error;
  }
  long line = 0;
  long column = 0;
  Bstr reason;
  parseError->get_line(&line);
  parseError->get_linepos(&column);
  parseError->get_reason(reason.Out());
  error.line = static_cast<std::int32_t>(line);
  error.column = static_cast<std::int32_t>(column);
  error.reason = PlainReason(reason.Get());
  return error;
}

XmlLoadError ReaderParseError(CreateInstanceFunction create, const std::wstring& path) {
  ComPtr<ISAXXMLReader> reader;
  // The first class that yields a reader wins; if none does, the result is empty.
  for (const CLSID& readerClass : SAX_READERS) {
    if (SUCCEEDED(create(readerClass, nullptr, CLSCTX_ALL, SAX_READER_IID, reader.OutVoid())) &&
        reader) {
      break;
    }
  }
  const Bstr url(path);
  if (!reader || !url) return {};
  // As the document is loaded: nothing from outside the file.
  TurnOff(reader.Get(), L"http://xml.org/sax/features/external-general-entities");
  TurnOff(reader.Get(), L"http://xml.org/sax/features/external-parameter-entities");
  ErrorCatcher catcher;
  reader->putContentHandler(&catcher);
  reader->putErrorHandler(&catcher);
  // The return value isn't needed, because the catcher already holds what went wrong.
  reader->parseURL(url.Get());
  // The catcher is destroyed before the reader, being declared after it, so the reader must let go
  // of it here.
  reader->putContentHandler(nullptr);
  reader->putErrorHandler(nullptr);
  return catcher.Error();
}

}  // namespace xml
