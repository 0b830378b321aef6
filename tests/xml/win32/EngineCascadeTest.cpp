// Which engine class the settings reader takes, and how it sets the engine up, with the class
// creation replaced so that a test decides which classes exist.

#include "xml/XmlDocument.h"
#include "xml/win32/EngineFactory.h"

#include "ForwardingDocument.h"
#include "XmlDocumentSeam.h"

#include <comdef.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const IID IID_DOCUMENT2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

struct KnownClass {
  CLSID clsid;
  int version;
};

// The classes as the engine registers them, written out again here so that a wrong id in the
// reader shows as a class that never gets asked for.
const KnownClass KNOWN_CLASSES[] = {
    {{0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 60},
    {{0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 30},
    {{0x88D969E5, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 50},
    {{0x88D969C0, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}}, 40},
    {{0xF5078F1B, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}}, 26},
    {{0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}}, 0},
};
const int UNKNOWN_CLASS = -1;

// What the pretend registry holds and what the reader did with it.
struct FakeEngines {
  std::set<int> present;
  std::vector<int> asked;           // versions, in the order the reader asked for them
  std::vector<std::wstring> calls;  // set-up calls and loads on the created documents
  std::wstring failCall;            // a call the engine refuses, by the name logged for it
  HRESULT failWith = S_OK;
};
FakeEngines* engines = nullptr;

std::wstring Flag(VARIANT_BOOL flag) {
  return flag == VARIANT_TRUE ? L"true" : flag == VARIANT_FALSE ? L"false" : L"other";
}

// Logs the set-up calls and can refuse one of them; everything else goes to a real engine.
class RecordingDocument : public xmltest::ForwardingDocument {
 public:
  using ForwardingDocument::ForwardingDocument;

  HRESULT WINAPI setProperty(BSTR name, VARIANT value) override {
    std::wstring text;
    if (value.vt == VT_BSTR) {
      text = value.bstrVal ? value.bstrVal : L"";
    } else if (value.vt == VT_BOOL) {
      text = Flag(value.boolVal);
    } else {
      text = L"vt" + std::to_wstring(value.vt);
    }
    const std::wstring call = std::wstring(name) + L"=" + text;
    return Record(call, std::wstring(name)) ? inner_->setProperty(name, value) : engines->failWith;
  }
  HRESULT WINAPI put_resolveExternals(VARIANT_BOOL flag) override {
    return Record(L"resolveExternals=" + Flag(flag), L"resolveExternals")
               ? inner_->put_resolveExternals(flag)
               : engines->failWith;
  }
  HRESULT WINAPI put_preserveWhiteSpace(VARIANT_BOOL flag) override {
    return Record(L"preserveWhiteSpace=" + Flag(flag), L"preserveWhiteSpace")
               ? inner_->put_preserveWhiteSpace(flag)
               : engines->failWith;
  }
  HRESULT WINAPI put_validateOnParse(VARIANT_BOOL flag) override {
    return Record(L"validateOnParse=" + Flag(flag), L"validateOnParse")
               ? inner_->put_validateOnParse(flag)
               : engines->failWith;
  }
  HRESULT WINAPI put_async(VARIANT_BOOL flag) override {
    Record(L"async=" + Flag(flag), L"async");
    return inner_->put_async(flag);
  }
  HRESULT WINAPI load(VARIANT source, VARIANT_BOOL* loaded) override {
    Record(L"load", L"load");
    return inner_->load(source, loaded);
  }

 private:
  // False when this is the call to refuse.
  static bool Record(const std::wstring& call, const std::wstring& name) {
    engines->calls.push_back(call);
    return name != engines->failCall;
  }
};

int VersionOf(REFCLSID clsid) {
  for (const KnownClass& known : KNOWN_CLASSES) {
    if (IsEqualCLSID(clsid, known.clsid)) return known.version;
  }
  return UNKNOWN_CLASS;
}

// Creates a real engine for a class the test says exists. Wine may lack some classes (4.0, 5.0);
// the 6.0 class stands in for them, which is all the reader can tell apart.
HRESULT WINAPI CreatePretendEngine(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                   LPVOID* out) {
  *out = nullptr;
  const int version = VersionOf(clsid);
  engines->asked.push_back(version);
  if (!engines->present.count(version)) return REGDB_E_CLASSNOTREG;
  IXMLDOMDocument2* real = nullptr;
  if (FAILED(CoCreateInstance(clsid, outer, context, IID_DOCUMENT2,
                              reinterpret_cast<void**>(&real)))) {
    const HRESULT hr = CoCreateInstance(KNOWN_CLASSES[0].clsid, outer, context, IID_DOCUMENT2,
                                        reinterpret_cast<void**>(&real));
    if (FAILED(hr)) return hr;
  }
  auto* recording = new RecordingDocument(real);
  const HRESULT hr = recording->QueryInterface(iid, out);
  recording->Release();
  return hr;
}

// Each test runs in its own process, side by side with the others: the file name carries the
// process id so that none of them writes over another's file.
std::wstring WriteSettings(const char* name, const char* text) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (std::to_string(GetCurrentProcessId()) + "-" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path.wstring();
}

class EngineCascadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engines = &fake_;
    good_ = WriteSettings("skinclock-engine-good.xml",
                          "<skin><dial><filename>dial.png</filename></dial></skin>");
    withDtd_ = WriteSettings("skinclock-engine-dtd.xml",
                             "<!DOCTYPE skin [<!ENTITY c \"100\">]>"
                             "<skin><dial><filename>dial.png</filename><centerX>&c;</centerX>"
                             "</dial></skin>");
  }
  void TearDown() override { engines = nullptr; }

  FakeEngines fake_;
  std::wstring good_;
  std::wstring withDtd_;
};

struct ChoiceCase {
  const char* label;
  std::set<int> present;
  int engineVersion;
  std::vector<int> asked;
  bool newParser;
};

class EngineCascade : public EngineCascadeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(EngineCascade, TakesTheFirstClassInOrderAndSetsItUp) {
  const ChoiceCase& c = GetParam();
  fake_.present = c.present;
  XmlDocument document;
  EngineFactoryAccess::Use(document, CreatePretendEngine);
  EXPECT_TRUE(document.Load(good_));
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), c.engineVersion);
  EXPECT_EQ(fake_.asked, c.asked);
  std::vector<std::wstring> expected = {L"SelectionLanguage=XPath"};
  if (c.newParser) expected.push_back(L"NewParser=true");
  for (const wchar_t* call :
       {L"AllowXsltScript=false", L"AllowDocumentFunction=false", L"resolveExternals=false",
        L"preserveWhiteSpace=false", L"validateOnParse=false", L"async=false", L"ProhibitDTD=true",
        L"load"}) {
    expected.push_back(call);
  }
  EXPECT_EQ(fake_.calls, expected);
  EXPECT_EQ(document.SelectNode(L"/skin/dial/filename").GetText(), L"dial.png");
  // Whichever class it is, a document type declaration refuses the document.
  EXPECT_FALSE(document.Load(withDtd_));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::DOCUMENT_TYPE);
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/centerX").IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Registries, EngineCascade,
    ::testing::Values(ChoiceCase{"AllClasses", {60, 30, 50, 40, 26, 0}, 60, {60}, false},
                      ChoiceCase{"Only30And40", {30, 40}, 30, {60, 30}, false},
                      ChoiceCase{"Only50And40", {50, 40}, 50, {60, 30, 50}, false},
                      ChoiceCase{"Only40", {40}, 40, {60, 30, 50, 40}, true},
                      ChoiceCase{"Only26", {26}, 26, {60, 30, 50, 40, 26}, false},
                      ChoiceCase{"OnlyVersionIndependent", {0}, 0, {60, 30, 50, 40, 26, 0}, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& test) { return std::string(test.param.label); });

TEST_F(EngineCascadeTest, NoClassAtAllFailsAndClosesTheDocumentLoadedBefore) {
  fake_.present = {60};
  XmlDocument document;
  EngineFactoryAccess::Use(document, CreatePretendEngine);
  ASSERT_TRUE(document.Load(good_));
  fake_.present.clear();
  fake_.asked.clear();
  EXPECT_FALSE(document.Load(good_));
  EXPECT_EQ(fake_.asked, (std::vector<int>{60, 30, 50, 40, 26, 0}));
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 0);
  EXPECT_TRUE(XmlDocumentSeam::Path(document).empty());
  EXPECT_TRUE(document.GetDocumentElement().IsEmpty());
}

TEST_F(EngineCascadeTest, MissingFileAsksForNoEngine) {
  fake_.present = {60};
  XmlDocument document;
  EngineFactoryAccess::Use(document, CreatePretendEngine);
  EXPECT_FALSE(document.Load(good_ + L".missing"));
  EXPECT_TRUE(fake_.asked.empty());
}

struct RefusedCase {
  const char* label;
  const wchar_t* call;
  HRESULT hr;
  std::size_t callsMade;  // the refused one included
};

class RefusedSetUp : public EngineCascadeTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSetUp, RaisesOutOfLoadAndStopsTheSetUp) {
  const RefusedCase& c = GetParam();
  fake_.present = {60};
  fake_.failCall = c.call;
  fake_.failWith = c.hr;
  XmlDocument document;
  EngineFactoryAccess::Use(document, CreatePretendEngine);
  try {
    document.Load(good_);
    ADD_FAILURE() << "Load returned instead of raising";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), c.hr);
  }
  EXPECT_TRUE(XmlDocumentSeam::Path(document).empty());
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 60);
  ASSERT_EQ(fake_.calls.size(), c.callsMade);
  EXPECT_EQ(fake_.calls.back().rfind(c.call, 0), 0u);
  // The engine document is set up as far as it got, with nothing loaded.
  EXPECT_TRUE(document.SelectNode(L"/skin/dial/filename").IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedSetUp,
    ::testing::Values(RefusedCase{"SelectionLanguage", L"SelectionLanguage", E_INVALIDARG, 1},
                      RefusedCase{"AllowXsltScript", L"AllowXsltScript", E_FAIL, 2},
                      RefusedCase{"ResolveExternals", L"resolveExternals", E_ACCESSDENIED, 4},
                      RefusedCase{"ValidateOnParse", L"validateOnParse", E_OUTOFMEMORY, 6}),
    [](const ::testing::TestParamInfo<RefusedCase>& test) {
      return std::string(test.param.label);
    });

// An engine that does not know the property still sets up, and a declaration still refuses the
// document: the load itself looks for one.
TEST_F(EngineCascadeTest, AnEngineWithoutProhibitDtdIsUsedAndStillRefusesADeclaration) {
  fake_.present = {26};
  fake_.failCall = L"ProhibitDTD";
  fake_.failWith = E_INVALIDARG;
  XmlDocument document;
  EngineFactoryAccess::Use(document, CreatePretendEngine);
  ASSERT_TRUE(document.Load(good_));
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 26);
  EXPECT_EQ(fake_.calls.back(), L"load");
  EXPECT_FALSE(document.Load(withDtd_));
  EXPECT_EQ(document.LoadFault(), XmlLoadFault::DOCUMENT_TYPE);
}

// With the real class creation: wine, like Windows, has the 6.0 class.
TEST(EngineCascadeReal, SixIsPresent) {
  const std::wstring path = WriteSettings("skinclock-engine-real.xml", "<skin/>");
  XmlDocument document;
  EXPECT_TRUE(document.Load(path));
  EXPECT_EQ(XmlDocumentSeam::EngineVersion(document), 60);
}

}  // namespace
