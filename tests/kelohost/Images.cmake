# Nero images through kelo-host: one ripped byte for byte, lying ones refused at once naming the
# chunk; and libcdio's warnings kept off standard output.
if(TARGET generated_image)
  kelohost_generated_rip(image_nrg_rip
    "Nero image, version 2: CUEX, DAOX with stored pregaps, SINF, catalog and ISRC" disc.nrg 1117200)
  foreach(case
      "nrg_lying_cuex|the CUEX chunk at byte 199920 says it holds 4294967280 bytes"
      "nrg_lying_daoi|the DAOI chunk at byte 199920 says it holds 2147483647 bytes")
    kelohost_case("${case}" name message)
    kelohost_test(image_refused_${name} PREPARE $<TARGET_FILE:generated_image> refused ${name} .
      ARGS --offline --profile profile --image disc.nrg tracks D
      EXIT 1 WITHIN 1 OUT "^$" ERR "^kelo-host: cannot mount the image disc.nrg: [^\n]*disc.nrg: ${message}")
  endforeach()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # CD-Text packs libcdio warns about ("++ WARN ..."): nothing of it on standard output.
  string(REPEAT "abcd" 588 one_sector)
  kelohost_test(image_libcdio_quiet
    PLANT "disc.cue=CDTEXTFILE \"${KELO_FIXTURES_DIR}/cdtext/raw/libcdio_cdtext-krosis.cdt\"\nFILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
          "disc.bin=${one_sector}"
    ARGS --offline --profile profile --image disc.cue tracks D
    EXIT 1 OUT "^$" ERR "^kelo-host: cannot mount the image disc.cue: [^\n]*krosis.cdt\" holds no CD-Text\n$")
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # A sheet written on Windows names its file by a path of that system: found beside the sheet,
  # with a note saying so.
  kelohost_test(image_windows_path
    PLANT "disc.cue=FILE \"D:\\MP3\\Range.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n" "Range.bin=${one_sector}"
    ARGS --offline --profile profile --image disc.cue tracks D
    OUT "^D:  .*\n  1   0:00 "
    ERR "^kelo-host: [^\n]*disc.cue:1: \"D:.MP3.Range.bin\" does not exist; read \"([^\"]*/)?Range.bin\" beside the image instead\n$")
  # -q silences that note as every other.
  kelohost_test(image_windows_path_quiet
    PLANT "disc.cue=FILE \"D:\\MP3\\Range.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n" "Range.bin=${one_sector}"
    ARGS -q --offline --profile profile --image disc.cue tracks D
    OUT "^D:  .*\n  1   0:00 " ERR "^$")
endif()
