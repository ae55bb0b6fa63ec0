/*
 * Wraps an OpenSSL client session over an already connected socket. Client configures the context
 * and session, Handshake is called repeatedly until it reports Done or Failed, and Read and Write
 * translate OpenSSL results into recv/send-style returns with errno. Every call clears OpenSSL's
 * per-thread error queue first, so SSL_get_error and the error text describe that call only. Impl
 * owns both the SSL_CTX and the SSL object and frees them together.
 */
#include <corvana/net/tls_channel.h>

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>

namespace corvana {

namespace {

// Takes the oldest queued error and discards the rest, so a later call does not inherit them.
std::string LastTlsError(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

struct TlsChannel::Impl {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  ~Impl() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

TlsChannel::TlsChannel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TlsChannel::~TlsChannel() = default;

std::unique_ptr<TlsChannel> TlsChannel::Client(int fd, const std::string& server_name, const std::string& ca_file,
                                               std::string& error) {
  ERR_clear_error();
  auto impl = std::make_unique<Impl>();
  impl->ctx = SSL_CTX_new(TLS_client_method());
  if (!impl->ctx) {
    error = LastTlsError("the TLS library could not start");
    return nullptr;
  }
  // TLS 1.2 is the lowest version allowed. SSL_VERIFY_PEER makes the handshake fail when the chain
  // does not verify.
  SSL_CTX_set_min_proto_version(impl->ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(impl->ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(impl->ctx);
  // The extra CA file adds to the system store; an empty name means the system store only. On each
  // early return, Impl's destructor frees what was made.
  if (!ca_file.empty() && SSL_CTX_load_verify_locations(impl->ctx, ca_file.c_str(), nullptr) != 1) {
    error = "cannot read the CA file " + ca_file;
    ERR_clear_error();
    return nullptr;
  }
  impl->ssl = SSL_new(impl->ctx);
  if (!impl->ssl || SSL_set_fd(impl->ssl, fd) != 1) {
    error = LastTlsError("the TLS session could not be made");
    return nullptr;
  }
  // Lets SSL_write_ex report a partial write, and lets a retry after WANT_WRITE pass a different
  // pointer to the same pending bytes.
  SSL_set_mode(impl->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  in_addr literal{};
  X509_VERIFY_PARAM* param = SSL_get0_param(impl->ssl);
  // An IP literal is checked against the certificate's IP entries and sends no SNI. A DNS name
  // sets SNI and a host check that refuses partial wildcards such as "w*.example.com".
  if (inet_pton(AF_INET, server_name.c_str(), &literal) == 1) {
    X509_VERIFY_PARAM_set1_ip_asc(param, server_name.c_str());
  } else {
    SSL_set_tlsext_host_name(impl->ssl, server_name.c_str());
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(param, server_name.c_str(), 0);
  }
  // Makes SSL_do_handshake act as the client side.
  SSL_set_connect_state(impl->ssl);
  return std::unique_ptr<TlsChannel>(new TlsChannel(std::move(impl)));
}

TlsChannel::Status TlsChannel::Handshake(std::string& error) {
  ERR_clear_error();
  const int rc = SSL_do_handshake(impl_->ssl);
  if (rc == 1) return Status::Done;
  // WantRead and WantWrite tell the caller which readiness to wait for before calling again.
  switch (SSL_get_error(impl_->ssl, rc)) {
    case SSL_ERROR_WANT_READ: return Status::WantRead;
    case SSL_ERROR_WANT_WRITE: return Status::WantWrite;
    default: break;
  }
  // A rejected certificate gets its own message, so it is not reported as a generic handshake
  // failure.
  const long verify = SSL_get_verify_result(impl_->ssl);
  if (verify != X509_V_OK) {
    error = std::string("the server's certificate was not accepted: ") + X509_verify_cert_error_string(verify);
    ERR_clear_error();
  } else {
    error = LastTlsError("the TLS handshake failed");
  }
  return Status::Failed;
}

ssize_t TlsChannel::Read(void* buffer, size_t size) {
  ERR_clear_error();
  size_t got = 0;
  if (SSL_read_ex(impl_->ssl, buffer, size, &got) == 1) return static_cast<ssize_t>(got);
  switch (SSL_get_error(impl_->ssl, 0)) {
    case SSL_ERROR_WANT_READ:
    // WANT_WRITE can occur during a read, for example after a key update; both cases map to EAGAIN
    // so callers simply retry.
    case SSL_ERROR_WANT_WRITE: errno = EAGAIN; return -1;
    // The peer's closing alert reads as end of stream, like recv returning 0.
    case SSL_ERROR_ZERO_RETURN: return 0;
    case SSL_ERROR_SYSCALL:
      ERR_clear_error();
      if (errno == 0) return 0;  // the peer closed without the closing alert
      return -1;
    default:
      ERR_clear_error();
      // Any other TLS failure is reported as a protocol error.
      errno = EPROTO;
      return -1;
  }
}

ssize_t TlsChannel::Write(const void* data, size_t size) {
  ERR_clear_error();
  size_t written = 0;
  if (SSL_write_ex(impl_->ssl, data, size, &written) == 1) return static_cast<ssize_t>(written);
  switch (SSL_get_error(impl_->ssl, 0)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE: errno = EAGAIN; return -1;
    case SSL_ERROR_SYSCALL:
      ERR_clear_error();
      // A system-call failure without errno is given ECONNRESET, so the caller never sees -1 with
      // errno 0.
      if (errno == 0) errno = ECONNRESET;
      return -1;
    default:
      ERR_clear_error();
      errno = EPROTO;
      return -1;
  }
}

// Bytes already decrypted inside OpenSSL that poll on the socket would not report.
bool TlsChannel::HasPending() const { return SSL_pending(impl_->ssl) > 0; }

std::string TlsChannel::Description() const {
  const char* cipher = SSL_get_cipher_name(impl_->ssl);
  // A missing cipher name leaves only the version followed by ", ".
  return std::string(SSL_get_version(impl_->ssl)) + ", " + (cipher ? cipher : "");
}

void TlsChannel::Shutdown() {
  ERR_clear_error();
  // One call sends the closing alert without waiting for the peer's reply; any errors are then
  // cleared.
  SSL_shutdown(impl_->ssl);
  ERR_clear_error();
}

}  // namespace corvana
