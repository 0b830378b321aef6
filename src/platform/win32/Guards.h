#pragma once
// Scoped owners of Windows resources: each gives back what it holds when it goes out of scope,
// exactly once and on every path. Copying is deleted; moving hands the resource on.

#include "platform/win32/LiveObjects.h"

#include <windows.h>
#include <unknwn.h>
#include <gdiplus.h>

#include <memory>
#include <utility>

namespace platform {

// What a handle's traits do when a guard takes a handle, for those not counted in live::.
struct Uncounted {
  static void Taken() {}
};

// A handle and the one call that gives it back. Traits names the handle type, its empty value,
// the call, and Taken, called once for each handle the guard takes.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {
    if (handle_ != Traits::Empty()) Traits::Taken();
  }
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Detach()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  explicit operator bool() const { return handle_ != Traits::Empty(); }
  Handle Get() const { return handle_; }
  // Gives the handle up without releasing it.
  Handle Detach() { return std::exchange(handle_, Traits::Empty()); }
  void Reset(Handle handle = Traits::Empty()) {
    const Handle old = std::exchange(handle_, handle);
    if (old != Traits::Empty()) Traits::Close(old);
    if (handle != Traits::Empty()) Traits::Taken();
  }

 private:
  Handle handle_ = Traits::Empty();
};

struct FileTraits : Uncounted {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
struct KernelTraits : Uncounted {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
struct SearchTraits : Uncounted {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindClose(handle); }
};
struct GlobalTraits : Uncounted {
  using Handle = HGLOBAL;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { GlobalFree(handle); }
};
struct LocalTraits : Uncounted {
  using Handle = HLOCAL;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { LocalFree(handle); }
};
struct MenuTraits : Uncounted {
  using Handle = HMENU;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { DestroyMenu(handle); }
};

// The GDI objects of a face are counted in live:: as a guard takes them and gives them back.
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Empty() { return nullptr; }
  static void Taken() { ++live::memoryDcs; }
  static void Close(Handle handle) {
    if (DeleteDC(handle)) --live::memoryDcs;
  }
};
struct BitmapTraits {
  using Handle = HBITMAP;
  static Handle Empty() { return nullptr; }
  static void Taken() { ++live::bitmaps; }
  static void Close(Handle handle) {
    if (DeleteObject(handle)) --live::bitmaps;
  }
};

// CreateFileW's result; a kernel object made with null for failure (a waitable timer, say);
// FindFirstFileW's search; a GlobalAlloc block; a LocalAlloc block (as
// FormatMessageW allocates); a menu; CreateCompatibleDC's context; a bitmap.
using FileHandle = UniqueHandle<FileTraits>;
using KernelHandle = UniqueHandle<KernelTraits>;
using SearchHandle = UniqueHandle<SearchTraits>;
using GlobalBlock = UniqueHandle<GlobalTraits>;
using LocalBlock = UniqueHandle<LocalTraits>;
using MenuHandle = UniqueHandle<MenuTraits>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using Bitmap = UniqueHandle<BitmapTraits>;

// An object selected into a device context, the one it replaced selected back at the end.
class Selection {
 public:
  Selection() = default;
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), kept_(SelectObject(dc, object)) {}
  ~Selection() {
    if (dc_ != nullptr) SelectObject(dc_, kept_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_ = nullptr;
  HGDIOBJ kept_ = nullptr;
};

// A GDI+ drawing surface, counted in live::graphics from MakeGraphics to its release.
struct GraphicsDeleter {
  void operator()(Gdiplus::Graphics* graphics) const {
    --live::graphics;
    delete graphics;
  }
};
using Graphics = std::unique_ptr<Gdiplus::Graphics, GraphicsDeleter>;
// Null when GDI+ could not allocate it.
inline Graphics MakeGraphics(HDC dc) {
  Graphics graphics(new Gdiplus::Graphics(dc));
  if (graphics) ++live::graphics;
  return graphics;
}

// A global block locked for the scope's length.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL block) : block_(block), bytes_(GlobalLock(block)) {}
  ~GlobalLockScope() {
    if (bytes_ != nullptr) GlobalUnlock(block_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;

  // Null when the block could not be locked.
  void* Bytes() const { return bytes_; }

 private:
  HGLOBAL block_;
  void* bytes_;
};

// One counted reference to a COM object, released when the pointer goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(Interface* held) : pointer_(held) {}
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : pointer_(other.Detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.Detach();
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  explicit operator bool() const { return pointer_ != nullptr; }
  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  // The slot an out-parameter fills; whatever was held is released first.
  Interface** Out() {
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  // Gives the reference up without releasing it.
  Interface* Detach() { return std::exchange(pointer_, nullptr); }
  void Reset() {
    if (Interface* old = Detach()) old->Release();
  }
  // A reference of its own to the same object.
  ComPtr Share() const {
    if (pointer_ != nullptr) pointer_->AddRef();
    return ComPtr(pointer_);
  }

 private:
  Interface* pointer_ = nullptr;
};

// A window class, registered for the scope's length.
class RegisteredClass {
 public:
  explicit RegisteredClass(const WNDCLASSEXW& windowClass)
      : name_(windowClass.lpszClassName), instance_(windowClass.hInstance) {
    RegisterClassExW(&windowClass);
  }
  ~RegisteredClass() { UnregisterClassW(name_, instance_); }
  RegisteredClass(const RegisteredClass&) = delete;
  RegisteredClass& operator=(const RegisteredClass&) = delete;

 private:
  const wchar_t* name_;
  HINSTANCE instance_;
};

// A window's timer, killed when the scope ends; SetTimer may arm and re-arm it meanwhile.
class TimerScope {
 public:
  TimerScope(HWND window, UINT_PTR identifier) : window_(window), identifier_(identifier) {}
  ~TimerScope() { KillTimer(window_, identifier_); }
  TimerScope(const TimerScope&) = delete;
  TimerScope& operator=(const TimerScope&) = delete;

 private:
  HWND window_;
  UINT_PTR identifier_;
};

}  // namespace platform
