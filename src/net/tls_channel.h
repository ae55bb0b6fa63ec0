// TlsChannel: the client side of a TLS session over a connected, non-blocking TCP socket.
//
// Used when a mail server offers STARTTLS: after the server's go-ahead the plain socket is handed
// to a channel, the handshake runs, and every later byte of the session goes through Read/Write.
// The server's certificate is verified against the system's trust store (plus an optional extra
// CA file) and must name the host that was dialled (a DNS name, or the IP address when an address
// was given). A channel that failed verification never carries data.
//
// Read and Write behave like recv/send on a non-blocking socket: bytes, 0 for a closed session,
// or -1 with errno (EAGAIN when the session waits for the socket, ECONNRESET or EPROTO otherwise).
// TLS may hold decrypted bytes that the socket no longer signals as readable: HasPending() tells.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace corvana {

class TlsChannel {
 public:
  enum class Status { Done, WantRead, WantWrite, Failed };

  // Nullptr (and `error`) when the TLS library cannot set the session up (a missing CA file).
  static std::unique_ptr<TlsChannel> Client(int fd, const std::string& server_name, const std::string& ca_file,
                                            std::string& error);
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // One step of the handshake; on Failed, `error` says why (certificate problems included).
  Status Handshake(std::string& error);
  ssize_t Read(void* buffer, size_t size);
  ssize_t Write(const void* data, size_t size);
  bool HasPending() const;
  // "TLSv1.3, TLS_AES_256_GCM_SHA384"
  std::string Description() const;
  // Sends the closing alert (best effort; the socket stays open).
  void Shutdown();

 private:
  struct Impl;
  explicit TlsChannel(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvana
