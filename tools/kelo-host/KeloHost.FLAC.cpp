// FLAC through libFLAC, with the names as Vorbis comments. The encoder's own verification
// decodes every frame back and compares it with the samples given, so a file that would not
// decode to exactly the track's samples fails the rip. The metadata is laid out as the flac
// command writes it by default: a seek table with a point every ten seconds (filled in by the
// encoder at the end), the comments, and 8 KiB of padding, so that a library can change the tags
// in place and seek at once.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <optional>
#include <vector>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiDecoders.h"
#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"

namespace {

constexpr unsigned CompressionLevel = 5;
constexpr unsigned SeekPointSeconds = 10;
constexpr unsigned PaddingBytes = 8192;

// libFLAC allocates these objects itself, so they have to go back through its own delete
// functions; a plain delete would bypass its cleanup.
struct TEncoderDeleter {
  void operator()(FLAC__StreamEncoder* Encoder) const noexcept { FLAC__stream_encoder_delete(Encoder); }
};
struct TMetadataDeleter {
  void operator()(FLAC__StreamMetadata* Block) const noexcept { FLAC__metadata_object_delete(Block); }
};

// The constructor settles format and metadata and starts the stream; Write may then be called
// repeatedly and Finish once at the end. Encoded bytes come back through the static callbacks into
// FOutput, beginning with the headers while the constructor still runs. Finish does not commit the
// output, so that remains a separate step for the owner of FOutput.
class TFLACWriter : public TKeloHostAudioWriter {
 public:
  TFLACWriter(TKeloHostOutput& AOutput, const TKeloHostAudioFormat& AFormat, const TKeloHostTags& ATags,
              int64_t AExpectedBytes)
      : FOutput(AOutput), FChannels(AFormat.Channels), FBytesPerSample(AFormat.SampleFormat == KELO_SAMPLE_FORMAT_INT8 ? 1 : 2) {
    // The width above counts every format but INT8 as two bytes, so float has to be turned away
    // before that width is used.
    if (AFormat.SampleFormat == KELO_SAMPLE_FORMAT_FLOAT32) throw EKeloHostFailure{"FLAC takes no float samples"};
    if (FChannels < 1 || FChannels > 8) throw EKeloHostFailure{"FLAC takes 1 to 8 channels"};
    FEncoder.reset(FLAC__stream_encoder_new());
    FComments.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
    if (!FEncoder || !FComments) throw EKeloHostFailure{"out of memory for the FLAC encoder"};
    AddComments(ATags);
    const unsigned FrameBytes = static_cast<unsigned>(FChannels * FBytesPerSample);
    // For 16-bit stereo a frame is 4 bytes, so 1,764,000 expected bytes make 441,000 frames. Zero
    // or a negative size means the length is unknown: the result is 0, and both the seek table and
    // the length estimate are left out.
    const FLAC__uint64 TotalFrames = AExpectedBytes > 0 ? static_cast<FLAC__uint64>(AExpectedBytes) / FrameBytes : 0;
    std::vector<FLAC__StreamMetadata*> Blocks = MetadataBlocks(AFormat, TotalFrames);
    FLAC__StreamEncoder* Encoder = FEncoder.get();
    // libFLAC accepts these settings only before the stream is initialised. The chain stops at the
    // first one refused.
    bool Set = FLAC__stream_encoder_set_verify(Encoder, true) &&
               FLAC__stream_encoder_set_channels(Encoder, static_cast<unsigned>(FChannels)) &&
               FLAC__stream_encoder_set_bits_per_sample(Encoder, 8 * FBytesPerSample) &&
               FLAC__stream_encoder_set_sample_rate(Encoder, static_cast<unsigned>(AFormat.SampleRate)) &&
               FLAC__stream_encoder_set_compression_level(Encoder, CompressionLevel) &&
               FLAC__stream_encoder_set_metadata(Encoder, Blocks.data(), static_cast<unsigned>(Blocks.size()));
    // The estimate goes into the stream information block at the start. On an output that cannot
    // seek it is never corrected, so it is the only length a reader gets there.
    if (TotalFrames > 0) Set = Set && FLAC__stream_encoder_set_total_samples_estimate(Encoder, TotalFrames);
    if (!Set) throw EKeloHostFailure{"the FLAC encoder refused the stream's format"};
    // Passing this as client data ties the encoder to this object's address, which must stay the
    // same until the stream ends. The null argument is the metadata callback, not needed when the
    // encoder can seek back itself.
    const FLAC__StreamEncoderInitStatus Status =
        FLAC__stream_encoder_init_stream(Encoder, WriteCallback, SeekCallback, TellCallback, nullptr, this);
    if (Status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
      throw EKeloHostFailure{std::string("the FLAC encoder did not start: ") + FLAC__StreamEncoderInitStatusString[Status]};
  }

  // Data may end anywhere, even inside a sample. With 4-byte frames, 10 bytes give two frames and
  // leave 2 bytes in FPending; 6 more bytes then complete another two frames.
  void Write(const uint8_t* Data, size_t Size) override {
    const size_t FrameBytes = static_cast<size_t>(FChannels * FBytesPerSample);
    FPending.insert(FPending.end(), Data, Data + Size);
    const size_t Frames = FPending.size() / FrameBytes;
    FSamples.resize(Frames * static_cast<size_t>(FChannels));
    // The encoder wants signed values in 32-bit slots, channels still interleaved. An 8-bit 128
    // becomes 0; the 16-bit bytes 00 80 combine to 32768, which the cast turns into -32768.
    for (size_t Index = 0; Index < FSamples.size(); ++Index) {
      const uint8_t* Sample = FPending.data() + Index * FBytesPerSample;
      // 8-bit WAV-style samples are unsigned; 16-bit ones signed little-endian.
      FSamples[Index] = FBytesPerSample == 1 ? static_cast<int32_t>(Sample[0]) - 128
                                             : static_cast<int16_t>(Sample[0] | (Sample[1] << 8));
    }
    // The count is in frames, not single samples: 4 stereo samples are passed as 2.
    if (Frames > 0 && !FLAC__stream_encoder_process_interleaved(FEncoder.get(), FSamples.data(), static_cast<unsigned>(Frames)))
      Failed();
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(Frames * FrameBytes));
  }

  // The byte count is not needed, as the encoder keeps its own. Leftover bytes are checked first,
  // because the encoder never saw them and would otherwise close a file that lacks them.
  void Finish(int64_t) override {
    if (!FPending.empty()) throw EKeloHostFailure{"the decoder delivered part of a sample frame"};
    // This encodes the last, usually shorter block and rewrites the headers where seeking works,
    // so write and verification errors can still surface here.
    if (!FLAC__stream_encoder_finish(FEncoder.get())) Failed();
  }

 private:
  // A failure kept by a callback comes first: it names the real cause, such as a full disk, where
  // the encoder's state would only report a callback error.
  [[noreturn]] void Failed() {
    if (FWriteFailure) throw EKeloHostFailure{*FWriteFailure};
    const FLAC__StreamEncoderState State = FLAC__stream_encoder_get_state(FEncoder.get());
    throw EKeloHostFailure{std::string("FLAC encoding failed: ") + FLAC__StreamEncoderStateString[State]};
  }

  void AddComments(const TKeloHostTags& Tags) {
    const std::pair<const char*, const std::u16string*> Comments[] = {
        {"TITLE", &Tags.Title},           {"ARTIST", &Tags.Artist},
        {"ALBUM", &Tags.Album},           {"ALBUMARTIST", &Tags.AlbumArtist},
        {"TRACKNUMBER", &Tags.TrackNumber}, {"TRACKTOTAL", &Tags.TrackTotal},
        {"DISCNUMBER", &Tags.DiscNumber}, {"DISCTOTAL", &Tags.DiscTotal},
        {"DATE", &Tags.Date},             {"GENRE", &Tags.Genre},
        {"ISRC", &Tags.ISRC},             {"MUSICBRAINZ_DISCID", &Tags.MusicBrainzDiscID},
        {"CDDB_DISCID", &Tags.CDDBID}};
    for (const auto& [Name, Value] : Comments) AddComment(Name, *Value);
  }

  // The seek table (where the encoder can seek back to fill it in), the comments and the padding.
  std::vector<FLAC__StreamMetadata*> MetadataBlocks(const TKeloHostAudioFormat& Format, FLAC__uint64 TotalFrames) {
    std::vector<FLAC__StreamMetadata*> Blocks;
    if (FOutput.Seekable() && TotalFrames > 0) {
      FSeekTable.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE));
      // Spacing is counted in samples per channel: 441,000 at 44,100 Hz. A three-minute track of
      // 7,938,000 frames gets 18 points, the first at 0.
      const unsigned Spacing = SeekPointSeconds * static_cast<unsigned>(Format.SampleRate);
      if (!FSeekTable ||
          !FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(FSeekTable.get(), Spacing, TotalFrames) ||
          !FLAC__metadata_object_seektable_template_sort(FSeekTable.get(), true))
        throw EKeloHostFailure{"out of memory for the FLAC seek table"};
      Blocks.push_back(FSeekTable.get());
    }
    Blocks.push_back(FComments.get());
    FPadding.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING));
    if (!FPadding) throw EKeloHostFailure{"out of memory for the FLAC encoder"};
    // The length leaves out the block's own 4-byte header.
    FPadding->length = PaddingBytes;
    Blocks.push_back(FPadding.get());
    return Blocks;
  }

  void AddComment(const char* Name, const std::u16string& Value) {
    // An unknown tag is left out rather than written as an empty field.
    if (Value.empty()) return;
    FLAC__StreamMetadata_VorbisComment_Entry Entry;
    const std::string Text = TextToUTF8(Value);
    // The final false hands the entry's memory to FComments instead of copying it, so it must not
    // be freed here.
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&Entry, Name, Text.c_str()) ||
        !FLAC__metadata_object_vorbiscomment_append_comment(FComments.get(), Entry, false))
      throw EKeloHostFailure{std::string("cannot tag the FLAC file with ") + Name};
  }

  // An exception must not unwind through libFLAC's C code. The callbacks therefore keep the
  // message and return an error status, and Failed raises it again once the encoder call has
  // returned.
  static FLAC__StreamEncoderWriteStatus WriteCallback(const FLAC__StreamEncoder*, const FLAC__byte Buffer[], size_t Bytes,
                                                      unsigned, unsigned, void* Data) {
    auto* Self = static_cast<TFLACWriter*>(Data);
    try {
      Self->FOutput.Write(Buffer, Bytes);
      return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    } catch (const EKeloHostFailure& Failure) {
      Self->FWriteFailure = Failure.Message;
      return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
  }
  // Seeking lets the encoder complete the stream information block; a pipe goes without.
  static FLAC__StreamEncoderSeekStatus SeekCallback(const FLAC__StreamEncoder*, FLAC__uint64 Offset, void* Data) {
    auto* Self = static_cast<TFLACWriter*>(Data);
    // Unsupported is not an error to libFLAC; it carries on without going back to the headers.
    if (!Self->FOutput.Seekable()) return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    try {
      Self->FOutput.Seek(static_cast<int64_t>(Offset));
      return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    } catch (const EKeloHostFailure& Failure) {
      Self->FWriteFailure = Failure.Message;
      return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }
  }
  static FLAC__StreamEncoderTellStatus TellCallback(const FLAC__StreamEncoder*, FLAC__uint64* Offset, void* Data) {
    auto* Self = static_cast<TFLACWriter*>(Data);
    if (!Self->FOutput.Seekable()) return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    try {
      *Offset = static_cast<FLAC__uint64>(Self->FOutput.Tell());
      // Tell flushes the buffer first, so the offset includes everything the encoder has handed
      // over.
      return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    } catch (const EKeloHostFailure& Failure) {
      Self->FWriteFailure = Failure.Message;
      return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    }
  }

  // Held by reference, so the output must outlive this writer.
  TKeloHostOutput& FOutput;
  int32_t FChannels;
  unsigned FBytesPerSample;
  std::unique_ptr<FLAC__StreamEncoder, TEncoderDeleter> FEncoder;
  // The encoder keeps pointers to these blocks, not copies, and updates the seek table in place,
  // so they have to live until Finish is done.
  std::unique_ptr<FLAC__StreamMetadata, TMetadataDeleter> FComments, FSeekTable, FPadding;
  std::vector<uint8_t> FPending;  // the bytes of a frame a read cut in two
  // Kept between calls so that its memory is reused.
  std::vector<FLAC__int32> FSamples;
  std::optional<std::string> FWriteFailure;
};

}  // namespace

std::unique_ptr<TKeloHostAudioWriter> MakeFLACWriter(TKeloHostOutput& Output, const TKeloHostAudioFormat& Format,
                                                     const TKeloHostTags& Tags, int64_t ExpectedBytes) {
  return std::make_unique<TFLACWriter>(Output, Format, Tags, ExpectedBytes);
}

bool HasFLAC() { return true; }
