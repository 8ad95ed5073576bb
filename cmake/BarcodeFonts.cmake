# The seven postal barcode fonts, drawn by scripts/make_barcode_fonts.py at build time into the
# program's "fonts" folder beside the executable (MORVELANT_FONTS_DIR).
#
# python3-fontforge imports only under Debian's own interpreter, which need not be the one CMake found:
# take the first that imports it.
if(NOT MORVELANT_FONTFORGE_PYTHON)
  foreach(py /usr/bin/python3 ${Python3_EXECUTABLE})
    execute_process(COMMAND ${py} -c "import fontforge" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(MORVELANT_FONTFORGE_PYTHON ${py} CACHE FILEPATH "A Python interpreter that imports fontforge")
      break()
    endif()
  endforeach()
  if(NOT MORVELANT_FONTFORGE_PYTHON)
    message(FATAL_ERROR "No Python interpreter imports fontforge: install the Debian package python3-fontforge")
  endif()
endif()

set(MORVELANT_FONTS_DIR ${PROJECT_BINARY_DIR}/apps/fonts)
set(barcode_fonts)
foreach(face StrovixUSPSsm StrovixUSPSmed StrovixUSPSlg StrovixPlanetsm StrovixPlanetmed StrovixPlanetlg USPSIMBStandard)
  list(APPEND barcode_fonts ${MORVELANT_FONTS_DIR}/${face}.TTF)
endforeach()
add_custom_command(OUTPUT ${barcode_fonts}
  COMMAND ${MORVELANT_FONTFORGE_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/make_barcode_fonts.py ${MORVELANT_FONTS_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make_barcode_fonts.py
  COMMENT "Making the barcode fonts")
add_custom_target(morvelant_barcode_fonts ALL DEPENDS ${barcode_fonts})
