/*
 * Maps failures from the system's socket and resolver calls onto the historical socket error
 * numbers (10000-11004) and gives each number a fixed description. SocketErrorFromErrno turns an
 * errno into such a number, or leaves it unchanged when it has no counterpart.
 * SocketErrorFromResolver does the same for getaddrinfo's EAI_* codes, sending EAI_SYSTEM on
 * through the errno mapping. SocketErrorDescription then reads SocketErrorText's table and falls
 * back to the system's errno text, so a number from either mapping gets a description.
 */
#include <corvana/net/winsock_errors.h>

#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace corvana {

// Returns an empty string for any number outside the table, and callers test that. Some numbers
// inside the range deliberately map to the literal text "Unknown", which is not empty. So the
// table distinguishes a number it knows but has no wording for from a number it does not know at
// all.
std::string SocketErrorText(int32_t number) {
  switch (number) {
    case 10000: return "General WinSock subsystem failure";
    case 10004: return "Interrupted function call";
    case 10009: return "Unknown";
    case 10013: return "Permission Denied";
    case 10014: return "Bad address";
    case 10022: return "Invalid argument";
    case 10024: return "Too many open files";
    case 10035: return "Resource temporarily unavailable";
    case 10036: return "Operation now in progress";
    case 10037: return "Operation already in progress";
    case 10038: return "Socket operation on non-socket";
    case 10039: return "Destination address required";
    case 10040: return "Message too long";
    case 10041: return "Protocol wrong type for socket";
    case 10042: return "Bad protocol option";
    case 10043: return "Protocol not supported";
    case 10044: return "Socket type not supported";
    case 10045: return "Operation not supported";
    case 10046: return "Protocol family not supported";
    case 10047: return "Address family not supported by protocol family";
    case 10048: return "Address already in use";
    case 10049: return "Cannot assign requested address";
    case 10050: return "Network is down";
    case 10051: return "Network is unreachable";
    case 10052: return "Network dropped connection on reset";
    case 10053: return "Software caused connection abort";
    case 10054: return "Connection reset by peer";
    case 10055: return "No buffer space available";
    case 10056: return "Socket is already connected";
    case 10057: return "Socket is not connected";
    case 10058: return "Cannot send after socket WSCloseAll";
    case 10059: return "Too many references: can't splice";
    case 10060: return "Connection timed out";
    case 10061: return "Connection refused";
    case 10062: return "Too many levels of symbolic links";
    case 10063: return "File name too long";
    case 10064: return "Host is down";
    case 10065: return "No route to host";
    case 10066: return "Directory not empty";
    case 10067: return "Too many processes";
    case 10068: return "Too many users";
    case 10069: return "Disk quota exceeded";
    case 10070: return "Stale NFS file handle";
    case 10071: return "Too many levels of remote in path";
    case 10091: return "Network subsystem is unavailable";
    case 10092: return "WinSock.DLL version out of range";
    case 10093: return "Successful WSAStartup not yet performed";
    case 10094:
    case 10101: return "Graceful WSCloseAll in progress";
    // These reserved numbers return "Unknown" rather than falling to the default, so
    // SocketErrorDescription returns their table text instead of trying strerror.
    case 10102: case 10103: case 10104: case 10105: case 10106: case 10108: case 10110: case 10111:
    case 10112: return "Unknown";
    case 10107: return "System call failure";
    case 10109: return "Class type not found";
    case 11001: return "Host not found";
    case 11002: return "Non-authoritative host not found";
    case 11003: return "This is a non-recoverable error";
    case 11004: return "Valid name, no data record of requested type";
    default: return {};
  }
}

// Several errno values can share one socket number, for example both EACCES and EPERM give 10013.
// Any errno not listed is returned as it is, so a caller cannot tell a mapped number from a raw
// errno by its type, only by its range.
int32_t SocketErrorFromErrno(int err) {
  switch (err) {
    case EINTR: return 10004;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: case EBADF: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: case EPIPE: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    // Unmapped values such as ENOENT pass through unchanged and stay below 10000, which
    // SocketErrorDescription relies on to reach strerror.
    case EREMOTE: return 10071;
    default: return err;
  }
}

std::string SocketErrorDescription(int32_t number) {
  std::string text = SocketErrorText(number);
  if (!text.empty()) return text;
  // Only numbers 1-9999 with no table entry are treated as raw errno values. For example
  // ECONNREFUSED becomes 10061 and reads "Connection refused", while an unmapped ENOENT stays
  // below 10000 and gets the system's text. Zero, negative numbers, and unknown numbers of 10000
  // or more all fall through to "Unknown".
  if (number > 0 && number < 10000) return std::strerror(number);
  return "Unknown";
}

// The err argument is read only for EAI_SYSTEM, where the failure is described by errno rather
// than by the EAI code.
int32_t SocketErrorFromResolver(int eai_code, int err) {
  switch (eai_code) {
    case EAI_NONAME: return 11001;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_AGAIN: return 11002;
    case EAI_MEMORY: return 10055;
    case EAI_SYSTEM: return SocketErrorFromErrno(err);
    // Any EAI code not listed here, including EAI_FAIL and EAI_FAMILY, becomes the non-recoverable
    // 11003.
    default: return 11003;
  }
}

}  // namespace corvana
