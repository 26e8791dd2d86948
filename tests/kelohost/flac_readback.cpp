// Decodes a FLAC file with libFLAC and compares its samples with the audio of a WAV file, byte
// for byte as 16-bit little-endian frames; prints the Vorbis comments, one "NAME=value" a line.
//   flac_readback FILE.flac FILE.wav
#include <FLAC/stream_decoder.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Filled by the decoder callbacks, which receive its address as their untyped data pointer, and
// read by main once decoding is over.
struct TReadBack {
  std::vector<unsigned char> Audio;  // as 16-bit little-endian interleaved samples
  std::vector<std::string> Comments;
  // Stays 0 if no STREAMINFO block arrives, which main rejects like any depth other than 16.
  unsigned BitsPerSample = 0;
};

// libFLAC hands over one array per channel, while WAV data alternates the channels, so the outer
// loop runs over samples. The block size counts samples per channel.
FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* Frame,
                                       const FLAC__int32* const Channels[], void* Data) {
  auto* ReadBack = static_cast<TReadBack*>(Data);
  for (unsigned Sample = 0; Sample < Frame->header.blocksize; ++Sample)
    for (unsigned Channel = 0; Channel < Frame->header.channels; ++Channel) {
      const FLAC__int32 Value = Channels[Channel][Sample];
      // Low byte first: -2 is 0xFFFE in 16 bits and is stored as FE FF. Higher bits are dropped,
      // so the result is meaningful only for 16-bit audio.
      ReadBack->Audio.push_back(static_cast<unsigned char>(Value & 0xFF));
      ReadBack->Audio.push_back(static_cast<unsigned char>((Value >> 8) & 0xFF));
    }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* Block, void* Data) {
  auto* ReadBack = static_cast<TReadBack*>(Data);
  if (Block->type == FLAC__METADATA_TYPE_STREAMINFO) ReadBack->BitsPerSample = Block->data.stream_info.bits_per_sample;
  if (Block->type != FLAC__METADATA_TYPE_VORBIS_COMMENT) return;
  for (FLAC__uint32 Index = 0; Index < Block->data.vorbis_comment.num_comments; ++Index) {
    const FLAC__StreamMetadata_VorbisComment_Entry& Entry = Block->data.vorbis_comment.comments[Index];
    // Built from the stored length, so the text does not depend on a terminator.
    ReadBack->Comments.emplace_back(reinterpret_cast<const char*>(Entry.entry), Entry.length);
  }
}

// Only reports; a damaged stream is rejected by main through the decoder's result or the
// comparison.
void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus Status, void*) {
  std::fprintf(stderr, "decoding error: %s\n", FLAC__StreamDecoderErrorStatusString[Status]);
}

// The data chunk of a WAV file.
std::vector<unsigned char> WAVAudio(const char* Path) {
  std::ifstream In(Path, std::ios::binary);
  const std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // Expects the plain layout with a 44-byte header and the data size at offset 40. An empty result
  // stands for failure.
  if (Bytes.size() < 44) return {};
  // Little-endian: the bytes 10 B1 02 00 give 176400. The top byte is widened first, since
  // shifting it by 24 as an int could overflow.
  const size_t Size = Bytes[40] | (Bytes[41] << 8) | (Bytes[42] << 16) | (size_t{Bytes[43]} << 24);
  if (Bytes.size() < 44 + Size) return {};
  // Anything after the data chunk is left out of the comparison.
  return std::vector<unsigned char>(Bytes.begin() + 44, Bytes.begin() + 44 + static_cast<std::ptrdiff_t>(Size));
}

}  // namespace

int main(int ArgCount, char** Args) {
  if (ArgCount != 3) {
    std::fprintf(stderr, "usage: flac_readback FILE.flac FILE.wav\n");
    return 2;
  }
  TReadBack ReadBack;
  FLAC__StreamDecoder* Decoder = FLAC__stream_decoder_new();
  // By default the decoder passes on only STREAMINFO; comments must be requested before it is
  // initialised.
  FLAC__stream_decoder_set_metadata_respond(Decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  const bool Decoded =
      FLAC__stream_decoder_init_file(Decoder, Args[1], OnWrite, OnMetadata, OnError, &ReadBack) ==
          FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_stream(Decoder);
  // Runs before the result is looked at, so that both outcomes release the decoder.
  FLAC__stream_decoder_delete(Decoder);
  if (!Decoded) {
    std::fprintf(stderr, "%s does not decode\n", Args[1]);
    return 1;
  }
  const std::vector<unsigned char> Expected = WAVAudio(Args[2]);
  // Empty expected audio counts as a difference; otherwise an unreadable WAV would match a FLAC
  // file without samples.
  if (ReadBack.BitsPerSample != 16 || Expected.empty() || ReadBack.Audio != Expected) {
    std::fprintf(stderr, "%s: %zu bytes of %u-bit audio, %s holds %zu: they differ\n", Args[1], ReadBack.Audio.size(),
                 ReadBack.BitsPerSample, Args[2], Expected.size());
    return 1;
  }
  std::printf("%zu bytes identical\n", Expected.size());
  for (const std::string& Comment : ReadBack.Comments) std::printf("%s\n", Comment.c_str());
  return 0;
}
