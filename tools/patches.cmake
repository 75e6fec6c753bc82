# SPDX-License-Identifier: GPL-3.0-or-later
# The asset pack and the software MIDI driver's patch set, both made at build
# time: mkdata renders data.dat and writes the music as .mid files beside it,
# then make-patches.sh turns Debian's freepats into patches.dat holding just
# the instruments that music uses.  The game finds both beside itself.
set(QUARVELIN_MUSIC_DIR ${CMAKE_BINARY_DIR}/music)
set(QUARVELIN_MUSIC_FILES
  ${QUARVELIN_MUSIC_DIR}/game_music.mid
  ${QUARVELIN_MUSIC_DIR}/preview_music.mid)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/data.dat ${QUARVELIN_MUSIC_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARVELIN_MUSIC_DIR}
  COMMAND mkdata ${CMAKE_BINARY_DIR}/data.dat --midi-dir ${QUARVELIN_MUSIC_DIR}
  DEPENDS mkdata
  COMMENT "Rendering the asset pack data.dat"
  VERBATIM)
add_custom_target(asset_pack ALL DEPENDS ${CMAKE_BINARY_DIR}/data.dat)

# patch_set waits for asset_pack, so the rule that writes the music files
# only ever runs there.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/patches.dat
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/make-patches.sh ${CMAKE_BINARY_DIR}/patches.dat
          ${QUARVELIN_MUSIC_FILES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make-patches.sh ${QUARVELIN_MUSIC_FILES}
  COMMENT "Building the MIDI patch set patches.dat from freepats"
  VERBATIM)
add_custom_target(patch_set ALL DEPENDS ${CMAKE_BINARY_DIR}/patches.dat)
add_dependencies(patch_set asset_pack)
