// The message frame two socket controls exchange, and the reader that takes frames out of a TCP
// byte stream.
//
// Wire format (both ends of this library agree on it; a peer written to it interoperates):
//
//   offset 0  4 bytes  length field: signed 32-bit little-endian, the payload's upper index, that
//                      is, the payload length minus one (a frame always carries at least one byte)
//   offset 4  1 byte   command type: 0 data, 1 request, 2 information
//   offset 5  ...      payload, length field + 1 bytes
//
// So the largest payload is 2^31 bytes; a negative length field is a protocol error.
//
// Plain messages. Raw bytes (another program, a line protocol) share the socket with frames. The
// rule that tells them apart looks at a chunk as the socket delivered it (one receive call) when no
// frame is being assembled: a chunk of fewer than 6 bytes, or one whose fifth byte is 3 or more, is
// a plain message as a whole. Everything else starts a frame. Once a frame has started, the bytes
// that follow it in the same chunk are read as the next frame (a partial header waits for the next
// chunk), except that a complete header whose type byte is 3 or more turns the rest of the chunk
// into a plain message again. A partial header completed by a later chunk with a type of 3 or more
// is garbage: the reader reports it as invalid and the socket is closed.
//
// Memory. The reader never reserves what a header merely announces: the payload buffer grows with
// the bytes that actually arrived (to at most 16 times what it holds, or 1 MiB), capped at the
// announced length. Few regrowths keep a large frame from being copied again and again; untouched
// reserve costs address space only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvana {

inline constexpr size_t kFrameHeaderSize = 5;
// Command types carried in a frame (the socket control's SckDataArrival..SckInfoArrival).
inline constexpr uint8_t kFrameTypeLimit = 3;

// The four header bytes of a length field (little-endian two's complement).
std::array<uint8_t, 4> LongToFourBytes(int32_t value);
int32_t FourBytesToLong(const uint8_t* bytes);

// The five header bytes of a frame carrying `payload_size` bytes (1 to 2^31) of the given type.
std::array<uint8_t, kFrameHeaderSize> MakeFrameHeader(uint8_t type, size_t payload_size);

class FrameReader {
 public:
  enum class Kind {
    NeedMore,  // the chunk is used up
    Plain,     // `data` is a plain message
    Progress,  // a frame is still incomplete at the end of the chunk: `received` of `total`
    Message,   // a complete frame: `type` and `data` (the payload)
    BadLength,  // a header announces more than 2^31 bytes (a negative field); the reader was reset
    BadType,    // a header split over two chunks turned out to carry no command type; reset too
  };
  struct Item {
    Kind kind = Kind::NeedMore;
    uint8_t type = 0;
    std::string data;
    int64_t received = 0;
    int64_t total = 0;
  };

  // Hands the reader the bytes of one receive call; they must stay valid until Next() says
  // NeedMore. The plain-message rule applies if no frame is being assembled.
  void Feed(std::string_view chunk);
  Item Next();

  // True while a frame has begun (part of its header or payload arrived) and is not complete.
  bool InFrame() const { return header_size_ > 0; }
  // Payload bytes the current frame still misses (0 when no payload is being read).
  int64_t PayloadMissing() const;
  int64_t PayloadReceived() const { return static_cast<int64_t>(payload_.size()); }
  // Receiving straight into the payload: room for `n` more bytes (n <= PayloadMissing()), then
  // Commit with the count received. The committed bytes form a chunk of their own.
  char* PayloadSpace(size_t n);
  void CommitPayload(size_t n);
  // Bytes reserved for the current payload (what the announced length could not inflate).
  size_t PayloadCapacity() const { return payload_.capacity(); }

  void Reset();

 private:
  void Reserve(size_t needed);
  Item TakePlain(std::string_view bytes);

  std::string_view input_;
  bool chunk_start_ = false;
  bool touched_ = false;  // the current frame received bytes from the current chunk
  uint8_t header_[kFrameHeaderSize] = {};
  size_t header_size_ = 0;
  int64_t total_ = 0;
  std::string payload_;
  size_t space_at_ = 0;
};

}  // namespace corvana
