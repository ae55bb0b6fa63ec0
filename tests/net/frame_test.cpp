/*
 * Tests a frame codec: a five-byte header made of a four-byte little-endian length field plus a
 * type byte, and a FrameReader that turns fed byte chunks into Plain, Message, Progress, BadLength
 * or BadType items until it reports NeedMore. Drain feeds one chunk and collects items into
 * comparable Seen records. The cases cover header encoding, the rule that separates plain text
 * from frames, reassembly across any split point, progress per chunk, writing payload bytes
 * straight into the reader, and limits on bad or oversized headers.
 */
#include <corvana/net/frame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_fixture.h"

namespace corvana {
namespace {

using nettest::Frame;
using Kind = FrameReader::Kind;

// Flattened reader item so whole sequences compare with ==; type is -1 for anything but a Message,
// and a Progress item keeps "received/total" in data.
struct Seen {
  Kind kind;
  int type;
  std::string data;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Prints the data size rather than the data, so a failure on a 20000-byte payload or on binary
// bytes stays readable.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << int(s.kind) << ", " << s.type << ", " << s.data.size() << " bytes}";
}

// Feeds the chunk once, then calls Next until NeedMore, so one call returns everything that chunk
// completed, in order.
std::vector<Seen> Drain(FrameReader& reader, std::string_view chunk) {
  reader.Feed(chunk);
  std::vector<Seen> out;
  for (;;) {
    FrameReader::Item item = reader.Next();
    if (item.kind == Kind::NeedMore) break;
    out.push_back(Seen{item.kind, item.kind == Kind::Message ? item.type : -1,
                       item.kind == Kind::Progress ? std::to_string(item.received) + "/" + std::to_string(item.total)
                                                   : item.data});
  }
  return out;
}

// INT32_MIN sets only the top bit, so its encoding ends in 0x80; -1 sets every byte.
TEST(FrameFormat, LengthFieldIsLittleEndianTwosComplement) {
  const std::pair<int32_t, std::array<uint8_t, 4>> rows[] = {
      {0, {0, 0, 0, 0}},
      {1, {1, 0, 0, 0}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0, 0, 0, 0x80}},
  };
  for (const auto& [value, bytes] : rows) {
    EXPECT_EQ(LongToFourBytes(value), bytes) << value;
    EXPECT_EQ(FourBytesToLong(bytes.data()), value);
  }
}

// The length field holds the payload size minus one: 300 bytes gives 299 = 0x012B, 1 byte gives 0,
// and 2^31 bytes gives 0x7FFFFFFF; the type is the fifth byte.
TEST(FrameFormat, HeaderCarriesThePayloadsUpperIndexAndTheType) {
  EXPECT_EQ(MakeFrameHeader(1, 300), (std::array<uint8_t, 5>{0x2B, 0x01, 0, 0, 1}));
  EXPECT_EQ(MakeFrameHeader(2, 1), (std::array<uint8_t, 5>{0, 0, 0, 0, 2}));
  EXPECT_EQ(MakeFrameHeader(0, size_t(1) << 31), (std::array<uint8_t, 5>{0xFF, 0xFF, 0xFF, 0x7F, 0}));
}

// A chunk is read as a frame only when it is longer than five bytes and its fifth byte is a
// command type 0, 1 or 2; anything else comes back whole as one Plain item.
TEST(FrameReaderRule, ShortChunksAndChunksWithoutACommandTypeArePlainMessages) {
  const struct {
    std::string chunk;
    Seen expected;
  } rows[] = {
      {"hello", {Kind::Plain, -1, "hello"}},
      {std::string(5, '\0'), {Kind::Plain, -1, std::string(5, '\0')}},  // fifth byte 0, but only 5 bytes
      {"abcd\x05xyz", {Kind::Plain, -1, "abcd\x05xyz"}},
      {"220 mail.example ESMTP\r\n", {Kind::Plain, -1, "220 mail.example ESMTP\r\n"}},
      {Frame(0, "x"), {Kind::Message, 0, "x"}},
      {Frame(1, "ask"), {Kind::Message, 1, "ask"}},
      {Frame(2, "tell"), {Kind::Message, 2, "tell"}},
  };
  for (const auto& row : rows) {
    FrameReader reader;
    EXPECT_EQ(Drain(reader, row.chunk), std::vector<Seen>{row.expected}) << row.chunk.size();
    // After a plain chunk or a complete frame the reader holds no partial frame.
    EXPECT_FALSE(reader.InFrame());
  }
}

TEST(FrameReaderStream, SeveralFramesInOneChunkComeOutInOrder) {
  FrameReader reader;
  const std::string chunk = Frame(0, "a") + Frame(1, "bb") + Frame(2, "ccc");
  EXPECT_EQ(Drain(reader, chunk), (std::vector<Seen>{{Kind::Message, 0, "a"},
                                                     {Kind::Message, 1, "bb"},
                                                     {Kind::Message, 2, "ccc"}}));
}

TEST(FrameReaderStream, AFrameSplitAnywhereAfterItsStartIsReassembled) {
  const std::string first = Frame(1, std::string(20, 'p'));
  const std::string second = Frame(2, "second");
  const std::string stream = first + second;
  // The first chunk must hold at least 6 bytes, or it is a plain message by rule.
  for (size_t split = 6; split < stream.size(); ++split) {
    FrameReader reader;
    std::vector<Seen> seen = Drain(reader, std::string_view(stream).substr(0, split));
    for (const Seen& s : Drain(reader, std::string_view(stream).substr(split))) seen.push_back(s);
    // Progress items depend on where the split falls, so only the messages are compared.
    std::vector<Seen> messages;
    for (const Seen& s : seen)
      if (s.kind != Kind::Progress) messages.push_back(s);
    EXPECT_EQ(messages, (std::vector<Seen>{{Kind::Message, 1, std::string(20, 'p')}, {Kind::Message, 2, "second"}}))
        << "split at " << split;
  }
}

// Chunks of 8192 bytes: the first carries the 5-byte header, so 8187 payload bytes; the second
// brings 16379; the third completes the frame and yields only the Message.
TEST(FrameReaderStream, ALargeFrameReportsProgressOncePerChunk) {
  FrameReader reader;
  const std::string stream = Frame(0, std::string(20000, 'z'));
  std::vector<Seen> seen;
  for (size_t at = 0; at < stream.size(); at += 8192)
    for (const Seen& s : Drain(reader, std::string_view(stream).substr(at, 8192))) seen.push_back(s);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (Seen{Kind::Progress, -1, "8187/20000"}));
  EXPECT_EQ(seen[1], (Seen{Kind::Progress, -1, "16379/20000"}));
  EXPECT_EQ(seen[2].kind, Kind::Message);
  EXPECT_EQ(seen[2].data, std::string(20000, 'z'));
}

// After the first chunk 8187 bytes have arrived, so 21813 are missing; the rest is copied into
// PayloadSpace and made visible with CommitPayload, never more than what is missing.
TEST(FrameReaderStream, PayloadsCanBeReceivedStraightIntoTheFrame) {
  FrameReader reader;
  const std::string payload(30000, 'd');
  const std::string stream = Frame(0, payload);
  EXPECT_EQ(Drain(reader, std::string_view(stream).substr(0, 8192)).size(), 1u);
  ASSERT_EQ(reader.PayloadMissing(), 30000 - 8187);
  std::string_view rest = std::string_view(stream).substr(8192);
  std::vector<Seen> seen;
  while (!rest.empty()) {
    const size_t n = std::min<size_t>(8192, rest.size());
    char* space = reader.PayloadSpace(8192 > reader.PayloadMissing() ? size_t(reader.PayloadMissing()) : 8192);
    std::memcpy(space, rest.data(), n);
    reader.CommitPayload(n);
    rest.remove_prefix(n);
    for (FrameReader::Item item = reader.Next(); item.kind != Kind::NeedMore; item = reader.Next())
      seen.push_back(Seen{item.kind, item.type, item.kind == Kind::Message ? item.data : ""});
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (Seen{Kind::Message, 0, payload}));
}

// A length field of 0x80000000 reads as negative, so the header is rejected at once, the rest of
// the chunk is dropped and no frame stays open.
TEST(FrameReaderGuard, HeadersAnnouncingMoreThanTwoGigabytesAreRejected) {
  FrameReader reader;
  const std::string header("\x00\x00\x00\x80\x00", 5);
  EXPECT_EQ(Drain(reader, header + "more bytes"), (std::vector<Seen>{{Kind::BadLength, -1, ""}}));
  EXPECT_FALSE(reader.InFrame());
}

// Three length bytes stay buffered as a partial header; the next chunk's first two bytes complete
// it with type 7, which is not a command type.
TEST(FrameReaderGuard, AHeaderCompletedWithoutACommandTypeIsRejected) {
  FrameReader reader;
  // A frame, then three bytes of a second header; the next chunk completes it with type 7.
  const std::string chunk1 = Frame(0, "ok") + std::string("\x01\x00\x00", 3);
  EXPECT_EQ(Drain(reader, chunk1), (std::vector<Seen>{{Kind::Message, 0, "ok"}}));
  EXPECT_TRUE(reader.InFrame());
  EXPECT_EQ(Drain(reader, std::string("\x00\x07garbage", 9)), (std::vector<Seen>{{Kind::BadType, -1, ""}}));
}

// Once a frame ends, the following bytes face the same plain-or-frame rule; in "QUIT\r\n" the
// fifth byte is 'T'.
TEST(FrameReaderGuard, BytesWithoutATypeAfterAFrameArePlain) {
  FrameReader reader;
  EXPECT_EQ(Drain(reader, Frame(2, "x") + "QUIT\r\n"),
            (std::vector<Seen>{{Kind::Message, 2, "x"}, {Kind::Plain, -1, "QUIT\r\n"}}));
}

// The buffer grows with the bytes that arrived, not the announced 2^31: at most 1 MiB after 100
// bytes, and at most 16 times the received amount after 200 further chunks.
TEST(FrameReaderGuard, AnAnnouncedLengthReservesOnlyWhatArrived) {
  FrameReader reader;
  // Announces 2^31 bytes, delivers 100.
  const std::string chunk = std::string("\xFF\xFF\xFF\x7F\x00", 5) + std::string(100, 'x');
  EXPECT_EQ(Drain(reader, chunk), (std::vector<Seen>{{Kind::Progress, -1, "100/2147483648"}}));
  EXPECT_LE(reader.PayloadCapacity(), size_t(1) << 20);
  for (int i = 0; i < 200; ++i) Drain(reader, std::string(8192, 'y'));
  EXPECT_LE(reader.PayloadCapacity(), size_t(16) * (100 + 200 * 8192));
}

}  // namespace
}  // namespace corvana
