# MuPDF as Debian ships it: static libraries whose own dependencies are
# named here, in the order that links (scripts/packages/print.txt installs them).
if(NOT TARGET k460::mupdf)
  find_library(MUPDF_LIBRARY mupdf REQUIRED)
  find_library(MUPDF_THIRD_LIBRARY mupdf-third REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET freetype2 harfbuzz libopenjp2 libjpeg zlib)
  add_library(k460::mupdf INTERFACE IMPORTED GLOBAL)
  target_link_libraries(k460::mupdf INTERFACE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} mujs gumbo openjp2 jbig2dec
                        PkgConfig::MUPDF_DEPS m)
endif()
