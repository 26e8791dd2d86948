// WAV: the canonical 44-byte header, then the samples, then a LIST/INFO chunk with the names.
// The names go after the samples so that readers which expect the data at byte 44 still work.
#include <vector>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiDecoders.h"
#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"

namespace {

// 12 bytes for RIFF and WAVE, 24 for the format chunk and 8 to open the data chunk. It must match
// what Header puts out.
constexpr uint32_t HeaderBytes = 44;

uint32_t BytesPerSample(int32_t SampleFormat) {
  switch (SampleFormat) {
    case KELO_SAMPLE_FORMAT_INT8: return 1;
    case KELO_SAMPLE_FORMAT_FLOAT32: return 4;
    default: return 2;
  }
}

void PutLE(std::vector<uint8_t>& Out, uint32_t Value, int Bytes) {
  // Lowest byte first, as RIFF wants: 44100 is 0xAC44 and goes out in two bytes as 44 AC.
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& Out, const char* Tag) { Out.insert(Out.end(), Tag, Tag + 4); }

std::vector<uint8_t> Header(const TKeloHostAudioFormat& Format, uint32_t DataBytes, uint32_t TrailerBytes) {
  const uint32_t Bits = 8 * BytesPerSample(Format.SampleFormat);
  const uint32_t FormatTag = Format.SampleFormat == KELO_SAMPLE_FORMAT_FLOAT32 ? 3 : 1;  // IEEE float or PCM
  // Bytes of one frame: 2 channels of 16 bits make 4, and at 44100 Hz the byte rate below is
  // 176400.
  const uint32_t BlockAlign = static_cast<uint32_t>(Format.Channels) * Bits / 8;
  std::vector<uint8_t> Out;
  PutTag(Out, "RIFF");
  // Counts everything after the first 8 bytes, including the pad byte of an odd data size: 5 data
  // bytes and no trailer give 36 + 5 + 1 = 42. The data chunk's own size leaves the pad out.
  PutLE(Out, HeaderBytes - 8 + DataBytes + (DataBytes & 1) + TrailerBytes, 4);
  PutTag(Out, "WAVE");
  PutTag(Out, "fmt ");
  PutLE(Out, 16, 4);
  PutLE(Out, FormatTag, 2);
  PutLE(Out, static_cast<uint32_t>(Format.Channels), 2);
  PutLE(Out, static_cast<uint32_t>(Format.SampleRate), 4);
  PutLE(Out, static_cast<uint32_t>(Format.SampleRate) * BlockAlign, 4);
  PutLE(Out, BlockAlign, 2);
  PutLE(Out, Bits, 2);
  PutTag(Out, "data");
  PutLE(Out, DataBytes, 4);
  return Out;
}

// LIST/INFO with one sub-chunk a name (UTF-8, NUL-terminated, padded to an even size); empty
// when there is no name at all.
std::vector<uint8_t> InfoChunk(const TKeloHostTags& Tags) {
  const std::pair<const char*, const std::u16string*> Entries[] = {
      {"INAM", &Tags.Title}, {"IART", &Tags.Artist},      {"IPRD", &Tags.Album},
      {"ITRK", &Tags.TrackNumber}, {"ICRD", &Tags.Date}, {"IGNR", &Tags.Genre}};
  std::vector<uint8_t> Body;
  for (const auto& [Tag, Value] : Entries) {
    if (Value->empty()) continue;
    std::string Text = TextToUTF8(*Value);
    Text.push_back('\0');
    PutTag(Body, Tag);
    // The size includes the NUL but not the padding: "Ab" is stored with size 3 and then one pad
    // byte, "Abc" with size 4 and none.
    PutLE(Body, static_cast<uint32_t>(Text.size()), 4);
    Body.insert(Body.end(), Text.begin(), Text.end());
    if (Text.size() & 1) Body.push_back(0);
  }
  if (Body.empty()) return Body;
  std::vector<uint8_t> Chunk;
  PutTag(Chunk, "LIST");
  // The 4 are the INFO tag. Body is even by now, so the chunk needs no padding of its own.
  PutLE(Chunk, static_cast<uint32_t>(Body.size() + 4), 4);
  PutTag(Chunk, "INFO");
  Chunk.insert(Chunk.end(), Body.begin(), Body.end());
  return Chunk;
}

// The constructor writes a header, Write appends samples, and Finish, called once at the end, adds
// the names and corrects the header where the output can seek. The names are built before the
// header because it has to announce their size.
class TWAVWriter : public TKeloHostAudioWriter {
 public:
  TWAVWriter(TKeloHostOutput& AOutput, const TKeloHostAudioFormat& AFormat, const TKeloHostTags& ATags,
             int64_t AExpectedBytes)
      : FOutput(AOutput), FFormat(AFormat), FInfo(InfoChunk(ATags)) {
    // A file gets its sizes once the samples are counted; a pipe must trust the track's length.
    const int64_t Announced = FOutput.Seekable() ? 0 : AExpectedBytes;
    // Tested before the cast below, which would cut a larger length to 32 bits without notice.
    if (Announced > MaxDataBytes()) throw EKeloHostFailure{"the track is too long for a WAV file"};
    const std::vector<uint8_t> Start = Header(FFormat, static_cast<uint32_t>(Announced), InfoSize());
    FOutput.Write(Start.data(), Start.size());
  }

  void Write(const uint8_t* Data, size_t Size) override {
    FWritten += static_cast<int64_t>(Size);
    // Tested before the samples go out, so the count that reaches the 32-bit size fields always
    // fits them.
    if (FWritten > MaxDataBytes()) throw EKeloHostFailure{"the track is too long for a WAV file"};
    FOutput.Write(Data, Size);
  }

  void Finish(int64_t Bytes) override {
    // The byte written is the empty literal's terminating NUL, which brings the data chunk to an
    // even size.
    if (Bytes & 1) FOutput.Write("", 1);
    FOutput.Write(FInfo.data(), FInfo.size());
    // A pipe cannot go back, so its header keeps the length announced at the start.
    if (!FOutput.Seekable()) return;
    const std::vector<uint8_t> Final = Header(FFormat, static_cast<uint32_t>(Bytes), InfoSize());
    // The new header is exactly as long as the first, so it replaces that one and leaves the
    // samples untouched.
    FOutput.Seek(0);
    FOutput.Write(Final.data(), Final.size());
  }

 private:
  uint32_t InfoSize() const { return static_cast<uint32_t>(FInfo.size()); }
  // Leaves room for the header, a pad byte and the names, so the whole file stays within 32 bits.
  // Without names the limit is 4294967295 - 45 = 4294967250 bytes.
  int64_t MaxDataBytes() const { return int64_t{0xFFFFFFFF} - HeaderBytes - 1 - InfoSize(); }

  // Held by reference: the output has to outlive the writer.
  TKeloHostOutput& FOutput;
  TKeloHostAudioFormat FFormat;
  std::vector<uint8_t> FInfo;
  int64_t FWritten = 0;
};

}  // namespace

std::unique_ptr<TKeloHostAudioWriter> MakeWAVWriter(TKeloHostOutput& Output, const TKeloHostAudioFormat& Format,
                                                    const TKeloHostTags& Tags, int64_t ExpectedBytes) {
  return std::make_unique<TWAVWriter>(Output, Format, Tags, ExpectedBytes);
}
