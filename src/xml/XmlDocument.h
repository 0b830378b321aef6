#pragma once
// A small reader of one XML settings file at a time: load, find nodes by XPath 1.0, read text and
// integers. One header for both engines (MSXML through COM on Windows, pugixml elsewhere); the
// engine stays behind the opaque Engine structs.

#include <cstdint>
#include <memory>
#include <string>

class XmlDocument;

// Why a Load returned false. The clock needs only the result; a skin author's tool says why.
enum class XmlLoadFault {
  NONE,                // the last Load succeeded, or there was none
  FILE_NOT_READ,       // missing, not a regular file, or larger than SETTINGS_FILE_SIZE_CAP
  ENGINE_UNAVAILABLE,  // no engine could be made or set up (Windows)
  NOT_WELL_FORMED,
  DOCUMENT_TYPE,  // well formed, but with a document type declaration
};

// Where and why a file is not well formed, as its engine tells it.
struct XmlLoadError {
  // From 1; 0 when the engine gave no place.
  std::int32_t line = 0;
  std::int32_t column = 0;
  // The engine's reason in words; empty when it gave none.
  std::wstring reason;
};

// Empty, or holding one reference to an engine node. A held node stays readable even after its
// document is closed or reloaded.
class XmlNode {
 public:
  XmlNode() = default;
  ~XmlNode() = default;
  XmlNode(XmlNode&& other) noexcept = default;
  XmlNode& operator=(XmlNode&& other) noexcept = default;
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  bool IsEmpty() const;
  // This handle takes its own reference to result's node, or becomes empty when result is.
  void Assign(const XmlNode& result);

  // True when the engine gave the node's text; out is left alone on an empty handle.
  bool QueryText(std::wstring& out) const;
  // The node's text; "" on any failure.
  std::wstring GetText() const;
  // The element's or attribute's name as the file writes it, prefix included; "" on an empty
  // handle and for nodes without a name.
  std::wstring Name() const;
  // The text read as _wtoi does (clamped to 32 bits). A read that writes: an empty text is first
  // replaced by "0" in the document, so every later read of that element sees "0". GetText and
  // xml::ParseDecimal read the same number without writing.
  std::int32_t ReadInt();

  struct Engine;
  // Each engine gives back its own node reference.
  struct EngineDeleter {
    void operator()(Engine* engine) const noexcept;
  };

 private:
  friend class XmlDocument;
  // Tests write through XmlNodeSeam (tests/support).
  friend struct XmlNodeSeam;
  // True when the engine accepted the text; the change lives only in the loaded document.
  bool SetText(const std::wstring& text);

  std::unique_ptr<Engine, EngineDeleter> engine_;
};

class XmlDocument {
 public:
  XmlDocument();
  // Performs Close.
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // True when the file exists, is at most SETTINGS_FILE_SIZE_CAP bytes, passes the look both
  // platforms take at its text (xml/SettingsText.h), is well formed and has no document type
  // declaration: whatever an engine makes of a declaration is never used, so every engine reads a
  // skin alike. A missing or larger file changes nothing but LoadFault; any
  // other attempt discards the document held before. On Windows a failing engine set-up call
  // raises _com_error out of here.
  bool Load(const std::wstring& path);
  // Why the last Load returned false; NONE after one that returned true.
  XmlLoadFault LoadFault() const;
  // For a skin author's tool: where and why the file of the last Load is not well formed, when
  // LoadFault is NOT_WELL_FORMED; empty otherwise. The Windows engine is asked afresh here, so a
  // Load, all the clock needs, does no more work for it.
  XmlLoadError LoadError() const;
  // The node the expression finds from the root element; empty on no match or any failure,
  // including a syntax error.
  XmlNode SelectNode(const std::wstring& expression);
  // The root element, or empty.
  XmlNode GetDocumentElement();

  struct Engine;

 private:
  void Close();
  bool InitEngine();

  // Windows: what makes the engine's objects when a test has handed the document its own
  // (xml/win32/EngineFactory.h); null for the system's CoCreateInstance. Unused on Linux.
  friend struct EngineFactoryAccess;
  void (*engineFactory_)() = nullptr;

  // Read by tests through XmlDocumentSeam (tests/support).
  friend struct XmlDocumentSeam;
  std::unique_ptr<Engine> document_;
  // The path most recently handed to the engine; empty when closed.
  std::wstring path_;
  // Number of the engine class in use (60, 30, 50, 40, 26), or 0; always 0 on Linux.
  std::int32_t engineVersion_ = 0;
  XmlLoadFault fault_ = XmlLoadFault::NONE;
  // Where and why the last file was not well formed, when the reader found out before its engine.
  XmlLoadError error_;
};
