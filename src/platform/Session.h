#pragma once
// What must be running before images or settings files are touched, and stopped after.

#include <cstdint>

namespace platform {

// GDI+ on Windows (started with version 1, no debug callback, background thread and external
// codecs not suppressed); nothing on Linux, where Qt needs no start-up for images. On Windows the
// first session also has every DLL loaded later come from the system folder alone: GDI+, which
// loads only once first called, would otherwise be looked for beside the program first, where
// a DLL of the same name could lie in a downloads folder.
class ImagingSession {
 public:
  ImagingSession();
  ~ImagingSession();
  ImagingSession(const ImagingSession&) = delete;
  ImagingSession& operator=(const ImagingSession&) = delete;

  // False when GDI+ did not start: then nothing may decode or draw, and the program ends.
  bool Started() const { return started_; }

 private:
  // This session's own GDI+ token on Windows, given back by this session only; unused on Linux.
  [[maybe_unused]] std::uintptr_t token_ = 0;
  bool started_ = true;
};

// COM on the calling thread on Windows (the settings reader's engine lives there); nothing on
// Linux.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // False when COM could not be initialised on the thread; it is then left as it was found.
  bool Started() const { return started_; }

 private:
  bool started_ = true;
};

}  // namespace platform
