# What `cmake --install` puts where: the game, its data assets, a desktop entry and
# an icon drawn at build time (no binary files in the repository).

install(TARGETS snapopen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The server's directory may be added after this file, so look for it once the whole
# project is read.
function(snapopen_install_server)
  if(TARGET snapopen-server)
    install(TARGETS snapopen-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER CALL snapopen_install_server)

# The contents of assets/ become share/snapopen/, where the game looks for them.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/snapopen)

add_executable(snapopen-make-icon tools/MakeIcon.cpp)
target_link_libraries(snapopen-make-icon PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
snapopen_warnings(snapopen-make-icon)

set(SNAPOPEN_ICON ${CMAKE_CURRENT_BINARY_DIR}/snapopen.png)
add_custom_command(
  OUTPUT ${SNAPOPEN_ICON}
  COMMAND snapopen-make-icon ${SNAPOPEN_ICON} 256
  DEPENDS snapopen-make-icon
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(snapopen_icon ALL DEPENDS ${SNAPOPEN_ICON})
install(FILES ${SNAPOPEN_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(SNAPOPEN_DESKTOP ${CMAKE_CURRENT_BINARY_DIR}/snapopen.desktop)
file(WRITE ${SNAPOPEN_DESKTOP} [=[
[Desktop Entry]
Type=Application
Name=SnapOpen 2
Comment=Tap when the needle is over the goal to pop the lock open
Exec=snapopen
Icon=snapopen
Terminal=false
Categories=Game;ArcadeGame;
]=])
install(FILES ${SNAPOPEN_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
