# Titles beyond Windows-1252: natively (where the ANSI code page is UTF-8) every letter is kept;
# under Wine, on a Windows-1252 system, what that code page lacks shows as "?".
set(titles --drives ${kelohost_data}/titles.drives --profile profile --offline)
if(NOT CMAKE_CROSSCOMPILING)
  kelohost_test(titles_tracks ARGS ${titles} tracks D
    OUT "^D:  Сторона А  by Кино\n    CDDB [^\n]*\n  #   time  title +artist\n  1   0:01  Группа крови\n  2   0:01  こんにちは Café\n$")
  kelohost_test(titles_info ARGS ${titles} info "D:\\AudioCD:02.cda" OUT "\"Сторона А\"\n(.*\n)*.*\"こんにちは Café\"")
  kelohost_test(titles_rip ARGS ${titles} rip D disc
    WAVS "disc/01 - Группа крови.wav=176400" "disc/02 - こんにちは Café.wav=176400")
  # The image reader's sheets through kelo-host: the track list, the properties, the file names and
  # the WAV and FLAC tags.
  kelohost_script(titles_image Titles.sh $<TARGET_FILE:flac_readback>)
else()
  kelohost_test(titles_tracks ARGS ${titles} tracks D
    OUT "^D:  \\?\\?\\?\\?\\?\\?\\? \\?  by \\?\\?\\?\\?\n    CDDB [^\n]*\n  #   time  title +artist\n  1   0:01  \\?\\?\\?\\?\\?\\? \\?\\?\\?\\?\\?\n  2   0:01  \\?\\?\\?\\?\\? Café\n$")
  kelohost_test(titles_info ARGS ${titles} info "D:\\AudioCD:02.cda" OUT "\"\\?\\?\\?\\?\\? Café\"")
endif()
