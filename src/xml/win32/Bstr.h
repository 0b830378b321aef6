#pragma once
// An engine string (BSTR) of the settings reader, freed when it goes.

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace xml {

// Empty when the copy could not be made.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::wstring& text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  explicit operator bool() const { return value_ != nullptr; }
  BSTR Get() const { return value_; }
  // The slot an out-parameter fills with a string this then owns.
  BSTR* Out() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }

 private:
  BSTR value_ = nullptr;
};

}  // namespace xml
