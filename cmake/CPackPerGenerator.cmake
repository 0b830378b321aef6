# Read by cpack once per generator: what only the Debian package carries.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_SKINCLOCK_DEB_ONLY};.")
endif()
