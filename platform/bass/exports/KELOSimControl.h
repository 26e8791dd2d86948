// Control API of the BASS/BASSCD stand-in, exported by kelo_cdda_basscd.
//
// Tests and the command-line player use it to build simulated drives and discs, to make any BASS or
// BASSCD call fail, and to read what the plugin asked for. The plugin itself never links it: the
// vendor's libraries have none of this, so only tests and tools may depend on it.
//
// Conventions:
// - Plain C, default calling convention (cdecl on Win32), names undecorated in both builds.
// - Drive letters are numbers as BASSCD reports them: 0 for A, 3 for D, up to 25 for Z.
// - Track indexes are 0-based, as BASSCD counts them.
// - Texts are zero-terminated 8-bit strings; ids and CD-Text are handed to BASSCD's callers as given
//   (ANSI), volume labels are UTF-8.
// - Every function takes the engine's one lock; all may be called from any thread.
// - Functions answering int32_t answer 1 for success and 0 for failure unless they say otherwise.
#ifndef KELO_PLATFORM_BASS_KELOSIMCONTROL_H
#define KELO_PLATFORM_BASS_KELOSIMCONTROL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define KELOSIM_API
#else
#define KELOSIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Function numbers, for the failure switches and the call counters ----------------------------
// Every exported BASS/BASSCD function has one. The failure value each answers when switched to fail
// is the vendor's: 0 for handles and Booleans, -1 (all bits) for counts, lengths and positions,
// null for BASS_CD_GetID. BASS_ErrorGetCode cannot fail; it is counted only.
#include "platform/bass/exports/KELOSimFunctions.h"

#define KELOSIM_FUNCTION_NUMBER(Library, Result, Name, Stack, Failure, Parameters, Arguments) KELOSimFn_##Name,
enum KELOSimFunction { KELOSIM_VENDOR_FUNCTIONS(KELOSIM_FUNCTION_NUMBER) KELOSimFn_Count };
#undef KELOSIM_FUNCTION_NUMBER

// ---- Whole engine --------------------------------------------------------------------------------

// Back to the state at load: no drive, BASS not initialised, every stream gone (their handles stay
// invalid: numbering is not restarted), failure switches and holds off, counters, logs and settings
// cleared. Texts handed out earlier stay readable until the library is unloaded.
KELOSIM_API void KELOSim_Reset(void);

// Clears counters and logs only (drives, discs, streams and switches stay).
KELOSIM_API void KELOSim_ClearLog(void);

// Whether BASS_Init has succeeded since load or the last reset (1 or 0).
KELOSIM_API int32_t KELOSim_IsInitialized(void);

// The devices BASS_Init has started since load or the last reset, bit N for device N: 0 is "no
// sound", 1 the one output the stand-in has, which BASS_Init(-1, ...) (the default) starts.
KELOSIM_API uint32_t KELOSim_GetStartedDevices(void);

// ---- Drives --------------------------------------------------------------------------------------
// BASSCD numbers the drives from 0 in the order of their letters, so adding a drive with a lower
// letter moves the index of the others.

// Adds an empty drive. Null texts count as "". Letter -1 gives a drive whose letter BASSCD reports
// as unknown (-1), listed after the lettered drives; the functions below reach the first such drive
// by -1. Answers the drive's index, or -1 when the letter is outside -1..25 or taken.
KELOSIM_API int32_t KELOSim_AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision);

// Removes a drive with its disc. Streams on it fail from then on (error 12).
KELOSIM_API int32_t KELOSim_RemoveDrive(int32_t Letter);

// Number of drives.
KELOSIM_API int32_t KELOSim_GetDriveCount(void);

// ---- Disc images and the machine's drives ---------------------------------------------------------
// In the native build only (in the Win32 build both fail). They answer as the vendor's drives do:
// tracks and lengths from the table of contents (data tracks -1; the last audio track before a
// trailing data session ends where the session gap begins), the identifiers computed from it
// (kind 2 in the CDDB query form "ID TRACKS OFFSET... SECONDS", kind 6 the MusicBrainz disc id),
// CD-Text (kind 4) as the tag list in the ANSI code page (UTF-8 natively) with every tag the disc holds, numbered by the
// disc's own track numbers, no volume label. Reads retry a bad sector BASS_CONFIG_CD_RETRY times
// (2 until set) and, with BASS_CONFIG_CD_SKIPERROR set, deliver silence for it; else the read
// fails with 12. The control functions for discs below refuse them.

// Mounts a disc image as a drive: a cue sheet, a cdrdao .toc file or a Nero .nrg image, through
// the stand-in's own image reader (the files they name relative to their folder; BINARY, MOTOROLA,
// WAVE, FLAC and AIFF audio, 44100 Hz 16-bit stereo; silence for PREGAP, POSTGAP, SILENCE and ZERO;
// CD-Text of the first language block). Notes the reader makes go to the note handler (below).
// Only regular files are opened: the
// reason names the file and the line at fault ("disc.cue:3: ..."). A file that shrinks after the
// image was mounted reads as unreadable sectors. Letter -1 takes the first free letter from D on.
// Answers the drive's index, or -1 with the reason in ErrorBuffer (cut to ErrorSize,
// NUL-terminated) when the letter is taken or the image cannot be read.
KELOSIM_API int32_t KELOSim_AddImageDrive(int32_t Letter, const char* Path, char* ErrorBuffer, int32_t ErrorSize);

// Where the notes that mounting an image makes (a FILE found by its last name beside the sheet)
// go: to Handler with User, one note a call, on the mounting thread; with no handler (null, as at
// the start) to standard error.
typedef void (*KELOSimNoteHandler)(const char* Note, void* User);
KELOSIM_API void KELOSim_SetNoteHandler(KELOSimNoteHandler Handler, void* User);

// Adds the machine's optical drives that libcdio lists (/dev/sr0, ...), in the order of their device
// paths, each at the first free letter from D on; drives added before are skipped. The disc in such
// a drive is read when it is first asked for and again after the drive reports a change. Answers
// the number of drives added.
KELOSIM_API int32_t KELOSim_AddSystemDrives(void);

// Sectors of image and machine drives that could not be read and were delivered as silence
// (BASS_CONFIG_CD_SKIPERROR) since the process started or the last KELOSim_Reset: how a tool sees
// what a player hears as a gap.
KELOSIM_API int64_t KELOSim_GetSkippedSectors(void);

// ---- Discs ---------------------------------------------------------------------------------------

// Puts a new disc into the drive (replacing one that is there). TrackLengths holds TrackCount byte
// lengths; a negative value marks a data track (BASSCD answers -1 for it, streams refuse it with 17).
// The disc starts without ids, CD-Text or label. TrackCount 0 gives a disc BASSCD cannot read
// (BASS_CD_GetTracks answers -1 with error 12). Fails for an unknown drive or TrackCount < 0.
KELOSIM_API int32_t KELOSim_InsertDisc(int32_t Letter, int32_t TrackCount, const int32_t* TrackLengths);

// Takes the disc out. Streams on it fail from then on (error 12). Fails when there is no disc.
KELOSIM_API int32_t KELOSim_EjectDisc(int32_t Letter);

// Sets the identifier text of the disc for a BASS_CD_GetID kind (2 CDDB, 6 MusicBrainz, or any
// other kind except 4); null removes it (BASS_CD_GetID then answers null, error 37).
// A pointer handed out earlier for that kind stays readable.
KELOSIM_API int32_t KELOSim_SetDiscID(int32_t Letter, uint32_t Kind, const char* Text);

// Sets the raw CD-Text (kind 4). The stand-in stores Size bytes and appends two NUL bytes, as the
// vendor delivers the tag list: pass the entries separated by single NULs ("TITLE0=A\0TITLE1=B").
// Bytes null removes the CD-Text.
KELOSIM_API int32_t KELOSim_SetCDText(int32_t Letter, const void* Bytes, int32_t Size);

// The sectors of a track's pregap (INDEX 00 up to INDEX 01; for the first track, those before it on
// the disc) as the disc's subchannel gives them, which BASSCD's stream does not show; 0 when the
// disc does not say, -1 for no such drive, disc or track.
KELOSIM_API int32_t KELOSim_GetTrackPregap(int32_t Letter, int32_t Track);

// Sets the volume label (UTF-8); null removes it.
KELOSIM_API int32_t KELOSim_SetVolumeLabel(int32_t Letter, const char* Label);

// The volume label of the disc in the drive: writes it as UTF-8 with a NUL into Buffer (cut at a
// character boundary to fit BufferSize) and answers its full length in bytes without the NUL, or -1
// when there is no such drive, no disc or no label. For tests and tools: BASSCD knows no labels.
KELOSIM_API int32_t KELOSim_GetVolumeLabel(int32_t Letter, char* Buffer, int32_t BufferSize);

// ---- Audio pattern -------------------------------------------------------------------------------
// Every audio track delivers bytes that depend only on the track index and the byte offset, so a
// reader can check every byte after any seek.

KELOSIM_API uint8_t KELOSim_PatternByte(int32_t Track, uint64_t Offset);

// Fills Buffer with Length pattern bytes of Track from Offset on.
KELOSIM_API void KELOSim_FillPattern(int32_t Track, uint64_t Offset, void* Buffer, uint32_t Length);

// ---- Failure switches ----------------------------------------------------------------------------

// Makes a function answer its failure value with ErrorCode: the next Skip calls behave normally, the
// Count calls after them fail (Count -1: every call from then on). So "fail the Nth call" is
// Skip = N - 1, Count = 1. Setting a switch replaces the function's earlier one; Count 0 clears it.
// A failing call still counts and is logged; it changes no state (a failing BASS_Init does not
// initialise, a failing BASS_StreamFree frees nothing, a failing BASS_ChannelGetData does not move).
KELOSIM_API int32_t KELOSim_FailCall(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode);

// Turns every switch off, the holds, the read failure and the length override included.
KELOSIM_API void KELOSim_ClearFailures(void);

// Holds the callers of a function at its entry, before it does anything, for a test that acts
// while a call is under way: with Held 1 each call of Function waits there until Held 0 (or
// KELOSim_ClearFailures, KELOSim_Reset) lets it go on; the other functions are answered meanwhile.
// Answers 0 for an unknown function.
KELOSIM_API int32_t KELOSim_HoldCalls(int32_t Function, int32_t Held);

// Answers 1 once a caller waits in Function's hold, 0 when none arrived within TimeoutMs.
KELOSIM_API int32_t KELOSim_AwaitHeldCall(int32_t Function, int32_t TimeoutMs);

// Makes BASS_ChannelGetLength succeed with Length on every stream (a stream of length 0, a wrong
// length). Enabled 0 goes back to the real length. Data still ends at the track's real end.
KELOSIM_API void KELOSim_OverrideLength(int32_t Enabled, uint64_t Length);

// A read on any stream stops at the byte Offset: a BASS_ChannelGetData that starts before it delivers
// the bytes up to it, one that starts at it answers -1 with ErrorCode and does not move, until a
// seek moves past it. Offset -1 (all bits) turns it off.
KELOSIM_API void KELOSim_FailReadAt(uint64_t Offset, int32_t ErrorCode);

// Leniency, for a test that needs it: with Enabled 1 a drive serves any number of streams at once.
// Off by default, as the vendor's drives are: a drive serves one stream; creating another frees
// the old one when BASS_CONFIG_CD_FREEOLD (0x10200) holds a non-zero value (the old handle then
// fails with 5 everywhere), else fails with 14 (already).
KELOSIM_API void KELOSim_AllowManyStreamsPerDrive(int32_t Enabled);

// ---- Counters and logs ---------------------------------------------------------------------------

// Calls of a function since load, reset or ClearLog, failed ones included.
KELOSIM_API int32_t KELOSim_GetCallCount(int32_t Function);

// BASS_CD_GetID calls for one kind (the first 64 kinds asked for are counted).
KELOSIM_API int32_t KELOSim_GetIDCallCount(uint32_t Kind);

// Streams created (successful BASS_CD_StreamCreate), freed (successful BASS_StreamFree) and alive.
KELOSIM_API int32_t KELOSim_GetStreamsCreated(void);
KELOSIM_API int32_t KELOSim_GetStreamsFreed(void);
KELOSIM_API int32_t KELOSim_GetLiveStreams(void);

// The handle of the last stream created, 0 when none.
KELOSIM_API uint32_t KELOSim_GetLastStreamHandle(void);

// BASS_SetConfig calls in order (failed ones included, marked by Succeeded 0), the first 4096.
KELOSIM_API int32_t KELOSim_GetConfigLogCount(void);
KELOSIM_API int32_t KELOSim_GetConfigLogEntry(int32_t Index, uint32_t* Option, uint32_t* Value, int32_t* Succeeded);

// The value a BASS_SetConfig option holds; 0 when never set successfully.
KELOSIM_API int32_t KELOSim_GetConfigValue(uint32_t Option, uint32_t* Value);

// BASS_ChannelSetAttribute calls in order (failed ones included), the first 4096.
KELOSIM_API int32_t KELOSim_GetAttributeLogCount(void);
KELOSIM_API int32_t KELOSim_GetAttributeLogEntry(int32_t Index, uint32_t* Handle, uint32_t* Attribute, float* Value,
                                                 int32_t* Succeeded);

// Every BASS/BASSCD call in order, up to 65536 entries (later ones are counted, not kept);
// KELOSim_GetCallLogCount answers the number of entries kept.
// Arguments that are no numbers (buffers, records) are logged as 0; Argument2 of
// BASS_ChannelSetAttribute holds the float's bits; Result is the answer widened to 64 bits (a
// pointer answer as 1 or 0).
typedef struct KELOSimCall {
  int32_t Function;
  int32_t ErrorCode;  // what BASS_ErrorGetCode answers after the call
  uint64_t Argument0;
  uint64_t Argument1;
  uint64_t Argument2;
  uint64_t Result;
} KELOSimCall;

KELOSIM_API int32_t KELOSim_GetCallLogCount(void);
KELOSIM_API int32_t KELOSim_GetCallLogEntry(int32_t Index, KELOSimCall* Entry);

// ---- Description files ---------------------------------------------------------------------------
// A plain text description of drives and discs (format: the comment at the top of the parser,
// KELOSimDescription.cpp, and platform/bass/demo/demo.drives). Loading adds the described drives to
// the engine; it is all or nothing: on an error nothing changes, 0 is answered and the message
// ("FILE:LINE: what is wrong") is written into ErrorBuffer (cut to ErrorSize, NUL-terminated).

KELOSIM_API int32_t KELOSim_LoadDescriptionFile(const char* Path, char* ErrorBuffer, int32_t ErrorSize);

// The same for a text in memory; Name stands for the file name in messages.
KELOSIM_API int32_t KELOSim_LoadDescriptionText(const char* Text, const char* Name, char* ErrorBuffer,
                                                int32_t ErrorSize);

#ifdef __cplusplus
}
#endif

#endif
