# kelo-host as scripts use it: exit statuses, which stream says what, -q, and messages that tell
# the truth. (Included by CMakeLists.txt, whose kelohost_test and option sets these use.)
set(track4 "D:\\AudioCD:04.cda")
set(devices --drives ${kelohost_data}/device_names.drives --profile profile --offline)

# No command: a short usage on standard error, exit 2; the help only when asked for.
kelohost_test(no_command ARGS --demo EXIT 2 OUT "^$"
  ERR "^usage: kelo-host \\[options\\] COMMAND \\[ARGS...\\]\n\\(kelo-host --help lists the commands and the options\\)\n$")
string(REPEAT "[^\n]" 81 past_80_columns)
kelohost_test(help_fits_80_columns ARGS help OUT "\n  help COMMAND +[^\n]+\n" NOT_OUT "${past_80_columns}")
kelohost_test(help_of_a_command ARGS help cache OUT "^usage: kelo-host \\[options\\] cache list")

# -q leaves standard error empty: no lookups, answers from files, progress or summary of rip URI -.
kelohost_test(quiet_rip_to_pipe PIPE STDOUT_FILE piped.wav ARGS ${web} -q rip "E:\\AudioCD:01.cda" -
  ERR "^$" WAVS piped.wav=352800)
kelohost_test(rip_disc_to_stdout ARGS ${offline} rip D - EXIT 2
  ERR "^kelo-host: rip D -: a disc goes into a folder, one file a track, not to standard output")

# A file named on the command line that is not there: exit 1 whichever option names it.
foreach(case
    "drives|--drives nowhere.drives --profile profile --offline drives|cannot mount drives nowhere.drives: no such file"
    "answers|--demo --profile profile --web-answers nowhere.txt drives|cannot read the web answers nowhere.txt: no such file"
    "image|--profile profile --offline --image nowhere.cue drives|cannot mount the image nowhere.cue: ")
  kelohost_case("${case}" name arguments message)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  kelohost_test(missing_file_${name} ARGS ${arguments} EXIT 1 ERR "^kelo-host: ${message}")
endforeach()

# Option faults named as they are; a unique prefix stands for its option.
foreach(case
    "value_to_a_flag|--force=x|option '--force' takes no value"
    "ambiguous_prefix|--f|ambiguous option: --force --format"
    "unknown_with_value|--bogus=1|unknown option --bogus ")
  kelohost_case("${case}" name option message)
  kelohost_test(option_${name} ARGS --demo ${option} drives EXIT 2 ERR "^kelo-host: ${message}")
endforeach()
kelohost_test(option_unique_prefix ARGS --demo --off --prof profile drives OUT "^0  D:  ")

# A track or disc path that is not there: the reason, as rip gives it.
set(plain "--demo --offline --profile profile")
set(odd "--drives ${kelohost_data}/odd.drives --profile profile --offline")
foreach(case
    "info_no_such_track|${plain} info D:\\\\AudioCD:09.cda|no track D:\\\\AudioCD:09.cda: it is no audio track of the disc in drive D: \\(kelo-host tracks D lists them\\)"
    "info_no_drive|${plain} info Q:\\\\AudioCD:01.cda|no track Q:\\\\AudioCD:01.cda: there is no drive Q: "
    "info_no_disc|${odd} info F:\\\\AudioCD:01.cda|no track F:\\\\AudioCD:01.cda: no disc in drive F: "
    "expand_drive_letter|${plain} expand D:|cannot expand D:: it is no disc path \\(a disc path looks like D:\\\\AudioCD\\)"
    "expand_no_drive|${plain} expand Q:\\\\AudioCD|cannot expand Q:\\\\AudioCD: there is no drive Q: "
    "expand_data_disc|${odd} expand G:\\\\AudioCD|cannot expand G:\\\\AudioCD: the disc in drive G: holds no audio track")
  kelohost_case("${case}" name arguments message)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  kelohost_test(${name} ARGS ${arguments} EXIT 1 ERR "^kelo-host: ${message}" NOT_OUT "0x8")
endforeach()

# What stands at CDDB.db when it is no file is named, and nothing is opened through it.
kelohost_test(cache_list_folder FOLDERS profile/CDDB.db ARGS ${offline} cache list EXIT 1
  ERR "^kelo-host: cannot open the cache profile[/\\\\]CDDB.db: a folder is there, not a cache file\n$")
if(NOT CMAKE_CROSSCOMPILING)
  # (Wine shows a link of the host as the file it points to.)
  kelohost_test(cache_list_link FOLDERS profile PLANT elsewhere.db=x LINKS profile/CDDB.db=../elsewhere.db
    ARGS ${offline} cache list EXIT 1
    ERR "^kelo-host: cannot open the cache profile[/\\\\]CDDB.db: a symbolic link \\(to ../elsewhere.db\\) is there, not a cache file\n$"
    KEEP elsewhere.db=x)
  kelohost_test(cache_list_fifo PREPARE sh -c "mkdir profile && mkfifo profile/CDDB.db" ARGS ${offline} cache list
    WITHIN 20 EXIT 1 ERR "^kelo-host: cannot open the cache profile/CDDB.db: a FIFO is there, not a cache file\n$")
endif()

# Counts in words: one track.
kelohost_test(rip_single_track ARGS ${devices} rip E disc OUT "\n1 track of drive E: in disc\n$")
# The menu plays to nowhere and says what it played.
kelohost_test(menu_choose_plays ARGS ${offline} menu choose 1
  OUT "playing 4/4 D:\\\\AudioCD:05.cda\nplayed D:\\\\AudioCD:05.cda: 352800 bytes of audio[^\n]*\n$"
  ERR "^played D:\\\\AudioCD:01.cda \\(0:03 of audio[^\n]*\n" NOT_OUT "null")

if(NOT CMAKE_CROSSCOMPILING)
  # Closed pipes and a full device on standard output.
  kelohost_script(closed_output ClosedOutput.sh)
endif()
