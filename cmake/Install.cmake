# Installation for a freedesktop.org desktop: the program, its sample frames
# and backgrounds, the launcher, the icon and the two file types.
#
# Every rule belongs to the component "dravik-photo": the install test installs
# that component alone, so its manifest (install_manifest_dravik-photo.txt)
# never replaces the user's install_manifest.txt.
include(GNUInstallDirs)

set(DRAVIK_COMPONENT dravik-photo)
set(DRAVIK_ICON_SVG ${PROJECT_SOURCE_DIR}/src/res/icons/dravik.svg)
set(DRAVIK_ICON_SIZES 48 256)

# The icon theme's PNGs, drawn from the program's own SVG at build time.
add_executable(dravik-icon-render ${PROJECT_SOURCE_DIR}/packaging/RenderIcon.cpp)
target_link_libraries(dravik-icon-render PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(dravik-icon-render PROPERTIES AUTOMOC OFF)
set(icon_pngs)
foreach(size ${DRAVIK_ICON_SIZES})
  set(dir ${PROJECT_BINARY_DIR}/packaging/icons/${size}x${size})
  set(png ${dir}/dravik-photo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND dravik-icon-render ${DRAVIK_ICON_SVG} ${size} ${png}
    DEPENDS dravik-icon-render ${DRAVIK_ICON_SVG}
    COMMENT "Rendering the ${size} pixel icon"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    COMPONENT ${DRAVIK_COMPONENT})
endforeach()
add_custom_target(dravik_icons ALL DEPENDS ${icon_pngs})

install(TARGETS dravik-photo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${DRAVIK_COMPONENT})

# Frames and backgrounds are found under the working folder: the launcher
# starts the program in this folder, and the program started elsewhere goes
# there itself (src/app/InstalledData).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/frame ${PROJECT_SOURCE_DIR}/data/background
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dravik-photo
  COMPONENT ${DRAVIK_COMPONENT})

install(FILES ${DRAVIK_ICON_SVG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME dravik-photo.svg
  COMPONENT ${DRAVIK_COMPONENT})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/dravik-photo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  COMPONENT ${DRAVIK_COMPONENT})

# The launcher's Path= names the installed data folder. It is written at
# install time from the prefix in force then, so that "cmake --install
# --prefix" gets a launcher for where the files really went; DESTDIR stages
# the same file under its root.
install(CODE "set(DRAVIK_LAUNCHER_IN \"${PROJECT_SOURCE_DIR}/packaging/dravik-photo.desktop.in\")
set(DRAVIK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT ${DRAVIK_COMPONENT})
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallLauncher.cmake COMPONENT ${DRAVIK_COMPONENT})

# The install test: stages the component under a temporary DESTDIR and checks
# the files, the launcher and the file types as the desktop sees them.
if(DRAVIK_BUILD_TESTS)
  include(GoogleTest)
  add_executable(install_MimeProbe ${PROJECT_SOURCE_DIR}/tests/install/MimeProbe.cpp)
  target_link_libraries(install_MimeProbe PRIVATE Qt6::Core)

  string(JOIN "," icon_sizes ${DRAVIK_ICON_SIZES})
  add_executable(install_InstallTest ${PROJECT_SOURCE_DIR}/tests/install/InstallTest.cpp)
  target_link_libraries(install_InstallTest PRIVATE GTest::gtest_main Qt6::Gui)
  add_dependencies(install_InstallTest dravik-photo dravik_icons)
  target_compile_definitions(install_InstallTest PRIVATE
    DRAVIK_CMAKE_COMMAND="${CMAKE_COMMAND}"
    DRAVIK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    DRAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DRAVIK_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
    DRAVIK_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
    DRAVIK_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
    DRAVIK_INSTALL_COMPONENT="${DRAVIK_COMPONENT}"
    DRAVIK_DATA_FROM_PROGRAM="${DRAVIK_DATA_FROM_PROGRAM}"
    DRAVIK_ICON_SIZES="${icon_sizes}"
    DRAVIK_MIME_PROBE="$<TARGET_FILE:install_MimeProbe>")
  set_target_properties(install_MimeProbe install_InstallTest PROPERTIES AUTOMOC OFF)
  gtest_discover_tests(install_InstallTest DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
