/*
 * Holds the creation function pointer that starts out as CoCreateInstance.
 */
#include "xml/win32/EngineFactory.h"

#include <objbase.h>

namespace xml {

CreateInstanceFunction CreateEngineInstance = CoCreateInstance;

}  // namespace xml
