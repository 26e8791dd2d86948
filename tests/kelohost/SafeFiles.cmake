# kelo-host writes only its own files, under everything a user's system does: two rips at once,
# FIFOs at a target, signals and size limits, planted links, names Windows keeps for devices.
# (Included by CMakeLists.txt, whose kelohost_test and option sets these use.)
set(track4 "D:\\AudioCD:04.cda")
set(devices --drives ${kelohost_data}/device_names.drives --profile profile --offline)

# Titles that name devices on Windows get a "_" after the device's name; a title repeated under
# --name '%t' gets " (2)", " (3)": "intro" is another name natively, the same one on Windows.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(third_intro "intro (3)")
  set(third_intro_regex "intro \\(3\\)")
else()
  set(third_intro "intro")
  set(third_intro_regex "intro")
endif()
kelohost_test(rip_device_names ARGS ${devices} rip D disc --name "%t"
  OUT "7 tracks of drive D: in disc\n$"
  WAVS "disc/NUL_.wav=176400" "disc/con_.live.wav=176400" "disc/Com1_.wav=176400" "disc/lpt9_.wav=176400"
       "disc/Intro.wav=176400" "disc/Intro (2).wav=176400" "disc/${third_intro}.wav=176400")
# A second run finds the same names, so it keeps every file.
kelohost_test(rip_device_names_again BEFORE ${devices} rip D disc --name "%t" ARGS ${devices} rip D disc --name "%t"
  OUT "disc[/\\\\]${third_intro_regex}.wav: kept[^\n]*\n7 tracks of drive D: in disc \\(7 kept as they were\\)\n$")
# Folders from --name are cleaned as file names are: a device's name changed, a repeated title
# told apart within its folder only.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(third_intro_in_folder "Intro/intro (3)")
else()
  set(third_intro_in_folder "intro/intro")
endif()
kelohost_test(rip_device_names_in_folders ARGS ${devices} rip D disc --name "%t/%t"
  OUT "7 tracks of drive D: in disc\n$"
  WAVS "disc/NUL_/NUL_.wav=176400" "disc/con_.live/con_.live.wav=176400" "disc/Com1_/Com1_.wav=176400"
       "disc/lpt9_/lpt9_.wav=176400" "disc/Intro/Intro.wav=176400" "disc/Intro/Intro (2).wav=176400"
       "disc/${third_intro_in_folder}.wav=176400")
# A disc rip over a folder holding some of its files keeps them and rips the rest; its log says
# which were kept, and its cue sheet names them all.
kelohost_test(rip_disc_partly_kept FOLDERS disc BEFORE ${offline} rip "D:\\AudioCD:01.cda" "disc/01 - Opening Tone.wav"
  ARGS ${offline} rip D disc
  OUT "^disc[/\\\\]01 - Opening Tone.wav: kept[^\n]*\n.*\n4 tracks of drive D: in disc \\(1 kept as they were\\)\n$"
  WAVS "disc/02 - Second Wave.wav=352800"
  AFTER sh -c "sed -n '/^Track 01/,/^$/p' disc/rip.log | grep -q '^  Kept  *the file was there already' && grep -q '^Result  *3 of 4 audio tracks ripped, 1 kept as they were, 0 sectors unreadable$' disc/rip.log && grep -q '^FILE \"01 - Opening Tone.wav\" WAVE$' disc/disc.cue")
if(CMAKE_CROSSCOMPILING AND WIN32)
  # A drives file or a target named after a device is no file at all there.
  kelohost_test(drives_file_named_nul ARGS --drives nul.drives --profile profile --offline drives EXIT 1
    ERR "^kelo-host: cannot mount drives nul.drives: Windows takes that name for a device, not a file\n$")
  kelohost_test(rip_into_device_name ARGS ${offline} rip ${track4} aux.wav EXIT 1
    ERR "^kelo-host: cannot write aux.wav: Windows takes that name for a device, not a file\n$")
endif()

if(NOT CMAKE_CROSSCOMPILING)
  # Two rips of two discs with the same track names into one folder at once, many times.
  kelohost_script(rip_race_for_names RaceForNames.sh 100 TIMEOUT 300)
  # A FIFO (or a device) at the target is never opened, so nothing blocks: refused, or replaced
  # with --force; a FIFO at the .part is no leftover to remove.
  kelohost_test(rip_fifo_refused PREPARE mkfifo out.wav ARGS ${offline} rip ${track4} out.wav WITHIN 20 EXIT 1
    ERR "^kelo-host: cannot write out.wav: a FIFO of that name is there \\(--force replaces it\\)\n$" ABSENT out.wav.part)
  kelohost_test(rip_fifo_replaced PREPARE mkfifo out.wav ARGS ${offline} --force rip ${track4} out.wav WITHIN 20
    WAVS out.wav=705600)
  kelohost_test(rip_disc_fifo_refused PREPARE sh -c "mkdir disc && mkfifo 'disc/02 - Second Wave.wav'"
    ARGS ${offline} rip D disc WITHIN 20 EXIT 1
    ERR "kelo-host: track 2: cannot write disc/02 - Second Wave.wav: a FIFO of that name is there [^\n]*\n.*1 track failed\n$"
    WAVS "disc/05 - Closing Tone.wav=352800")
  # rip.log and disc.cue are written as the tracks are: a FIFO there is refused, a link replaced.
  kelohost_test(rip_log_fifo_refused PREPARE sh -c "mkdir disc && mkfifo disc/rip.log" ARGS ${offline} rip D disc
    WITHIN 20 EXIT 1 ERR "kelo-host: cannot write disc/rip.log: a FIFO of that name is there [^\n]*\n$"
    WAVS "disc/05 - Closing Tone.wav=352800" ABSENT disc/rip.log.part)
  kelohost_test(rip_cue_link_replaced PLANT precious.txt=mine FOLDERS disc LINKS disc/disc.cue=../precious.txt
    ARGS ${offline} --force rip D disc KEEP precious.txt=mine
    AFTER sh -c "[ -f disc/disc.cue ] && [ ! -L disc/disc.cue ] && grep -q '^FILE ' disc/disc.cue")
  kelohost_test(rip_fifo_at_part PREPARE mkfifo out.wav.part ARGS ${offline} rip ${track4} out.wav WITHIN 20 EXIT 1
    ERR "^kelo-host: cannot write out.wav: a FIFO is in the way at out.wav.part\n$" ABSENT out.wav)
  kelohost_test(rip_device_refused ARGS ${offline} rip ${track4} /dev/zero EXIT 1
    ERR "^kelo-host: cannot write /dev/zero: a device of that name is there")
  # The terminal closed: as Ctrl-C and SIGTERM.
  kelohost_script(rip_interrupted_HUP Interrupt.sh HUP TIMEOUT 300)
  kelohost_script(rip_file_size_limit FileSizeLimit.sh TIMEOUT 300)
  if(TARGET kelo_player_curl)
    kelohost_script(pacing_file PacingFile.sh ${kelohost_served_answers} TIMEOUT 300)
  endif()
endif()
