/*
 * Converts header length fields and assembles frames from received chunks. FrameReader keeps a
 * partial header and payload across Feed calls. Next consumes the fed chunk and returns one Item
 * per call, so callers loop on Next until NeedMore before feeding again. PayloadSpace and
 * CommitPayload form a second path that receives payload bytes straight into the buffer while a
 * frame is incomplete.
 */
#include <corvana/net/frame.h>

#include <algorithm>
#include <cstring>

namespace corvana {

std::array<uint8_t, 4> LongToFourBytes(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Little-endian: 0x01020304 gives bytes 04 03 02 01, and -1 gives FF FF FF FF.
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

int32_t FourBytesToLong(const uint8_t* bytes) {
  const uint32_t v = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24;
  return static_cast<int32_t>(v);
}

std::array<uint8_t, kFrameHeaderSize> MakeFrameHeader(uint8_t type, size_t payload_size) {
  // The field holds the size minus one. A 1-byte payload gives 00 00 00 00, and a 2^31-byte
  // payload gives 0x7FFFFFFF through the uint32 conversion.
  const auto length = LongToFourBytes(static_cast<int32_t>(static_cast<uint32_t>(payload_size - 1)));
  return {length[0], length[1], length[2], length[3], type};
}

void FrameReader::Feed(std::string_view chunk) {
  // Only points at the chunk. chunk_start_ makes the next call to Next apply the plain-message
  // test.
  input_ = chunk;
  chunk_start_ = true;
  touched_ = false;
}

void FrameReader::Reset() {
  input_ = {};
  header_size_ = 0;
  total_ = 0;
  touched_ = false;
  std::string().swap(payload_);
}

int64_t FrameReader::PayloadMissing() const {
  if (header_size_ < kFrameHeaderSize) return 0;
  return total_ - static_cast<int64_t>(payload_.size());
}

void FrameReader::Reserve(size_t needed) {
  if (payload_.capacity() >= needed) return;
  constexpr size_t kFloor = size_t(1) << 20;
  // For example, with 2 MiB held and 100 more bytes needed, the reserve jumps to 32 MiB, capped at
  // the announced total. A 10-byte frame reserves 10 bytes, never the 1 MiB floor.
  const size_t grown = std::max({needed, payload_.size() * 16, kFloor});
  payload_.reserve(std::min(grown, static_cast<size_t>(total_)));
}

char* FrameReader::PayloadSpace(size_t n) {
  space_at_ = payload_.size();
  Reserve(space_at_ + n);
  payload_.resize(space_at_ + n);
  return payload_.data() + space_at_;
}

void FrameReader::CommitPayload(size_t n) {
  // Trims the space to the bytes that arrived. Clearing input_ and chunk_start_ makes the commit
  // count as a chunk of its own inside the frame.
  payload_.resize(space_at_ + n);
  input_ = {};
  chunk_start_ = false;
  touched_ = n > 0;
}

FrameReader::Item FrameReader::TakePlain(std::string_view bytes) {
  Item item;
  item.kind = Kind::Plain;
  item.data.assign(bytes);
  input_ = {};
  return item;
}

FrameReader::Item FrameReader::Next() {
  for (;;) {
    if (header_size_ == 0) {
      if (input_.empty()) return {};
      // At a chunk start, a chunk under 6 bytes or one with a type byte of 3 or more is returned
      // whole as plain. Later in a chunk only the type test applies, so a short tail waits as a
      // partial header.
      const bool typed = input_.size() >= kFrameHeaderSize;
      const bool plain_type = typed && static_cast<uint8_t>(input_[4]) >= kFrameTypeLimit;
      if (chunk_start_ && (input_.size() < kFrameHeaderSize + 1 || plain_type)) return TakePlain(input_);
      if (plain_type) return TakePlain(input_);
      chunk_start_ = false;
    }
    chunk_start_ = false;
    if (header_size_ < kFrameHeaderSize) {
      const size_t take = std::min(kFrameHeaderSize - header_size_, input_.size());
      std::memcpy(header_ + header_size_, input_.data(), take);
      header_size_ += take;
      input_.remove_prefix(take);
      if (header_size_ < kFrameHeaderSize) return {};
      const int32_t field = FourBytesToLong(header_);
      // A header completed from a later chunk is checked only here. A bad one resets the reader,
      // which also drops the rest of the chunk.
      if (field < 0 || header_[4] >= kFrameTypeLimit) {
        Item bad;
        bad.kind = field < 0 ? Kind::BadLength : Kind::BadType;
        Reset();
        return bad;
      }
      total_ = int64_t(field) + 1;
      payload_.clear();
      touched_ = true;
    }
    const size_t missing = static_cast<size_t>(total_ - static_cast<int64_t>(payload_.size()));
    const size_t take = std::min(missing, input_.size());
    if (take > 0) {
      Reserve(payload_.size() + take);
      payload_.append(input_.data(), take);
      input_.remove_prefix(take);
      touched_ = true;
    }
    if (static_cast<int64_t>(payload_.size()) == total_) {
      Item item;
      item.kind = Kind::Message;
      item.type = header_[4];
      item.received = total_;
      item.total = total_;
      item.data = std::move(payload_);
      // Assigning a new string leaves payload_ surely empty after the move.
      payload_ = std::string();
      header_size_ = 0;
      total_ = 0;
      touched_ = false;
      return item;
    }
    // The chunk ended inside the frame.
    if (!touched_) return {};
    touched_ = false;
    Item item;
    item.kind = Kind::Progress;
    item.type = header_[4];
    item.received = static_cast<int64_t>(payload_.size());
    item.total = total_;
    return item;
  }
}

}  // namespace corvana
