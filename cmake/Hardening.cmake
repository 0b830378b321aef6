# The hardening a distribution asks of its programs. On Linux, Debian's set: stack protector,
# fortified libc calls where the optimiser can see buffer sizes, position-independent
# executables and a read-only, fully bound relocation table. On Windows, the same stack
# protector (its runtime linked in, as the rest is) and ASLR with a 64-bit address space and a
# non-executable stack and heap, spelled out so an older linker keeps them.
option(SKINCLOCK_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT SKINCLOCK_HARDENING OR MSVC)
  return()
endif()

add_compile_options(-fstack-protector-strong)
if(WIN32)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
  return()
endif()

# Fortification needs optimisation; a compiler that already defines the macro would warn on a
# second definition, so it is set afresh.
add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(-Wl,-z,relro,-z,now)
