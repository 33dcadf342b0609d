# Run by "cmake --install": writes the launcher with Path= naming the data
# folder under the prefix in force now (a "--prefix" given to the install
# wins over the configured one). Set before this runs: DRAVIK_LAUNCHER_IN,
# DRAVIK_DATADIR (absolute, or relative to the prefix).
set(datadir "${DRAVIK_DATADIR}")
if(NOT IS_ABSOLUTE "${datadir}")
  set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()
get_filename_component(datadir "${datadir}" ABSOLUTE)
if(datadir MATCHES "[\r\n]")
  message(FATAL_ERROR "The install prefix holds a line break: a launcher cannot name it.")
endif()
# A backslash starts an escape in a launcher's values.
string(REPLACE "\\" "\\\\" DRAVIK_LAUNCHER_PATH "${datadir}/dravik-photo")

set(launcher "$ENV{DESTDIR}${datadir}/applications/dravik-photo.desktop")
message(STATUS "Installing: ${launcher}")
configure_file("${DRAVIK_LAUNCHER_IN}" "${launcher}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
