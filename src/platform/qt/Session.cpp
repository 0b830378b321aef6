/*
 * Defaults both types' constructors and destructors, which make no platform calls themselves.
 */
#include "platform/Session.h"

namespace platform {

ImagingSession::ImagingSession() = default;
ImagingSession::~ImagingSession() = default;
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

}  // namespace platform
