#pragma once
// The one conversion of node text to an integer, shared by both engines.

#include <cstdint>
#include <string>

namespace xml {

// As _wtoi: leading white space skipped, one optional sign, decimal digits up to the first other
// character; no digits gives 0; values beyond 32 bits clamp to INT32_MAX / INT32_MIN.
std::int32_t ParseDecimal(const std::wstring& text);

}  // namespace xml
