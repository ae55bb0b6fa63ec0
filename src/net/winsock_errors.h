// Socket error numbers and their fixed texts.
//
// The socket control reports every failing system call as an error number and a description. The
// numbers are those of the historical socket library the control's users know (10000-11004); the
// system's own errno values and resolver codes are mapped onto them here, so a connection refused
// is 10061 whatever the platform says. An errno with no counterpart keeps its own number and the
// system's description of it.
#pragma once

#include <cstdint>
#include <string>

namespace corvana {

// Numbers the control raises for conditions of its own.
inline constexpr int32_t kSckErrGeneral = 10000;
inline constexpr int32_t kSckErrInvalidArgument = 10022;
inline constexpr int32_t kSckErrWouldBlock = 10035;
inline constexpr int32_t kSckErrAlreadyInProgress = 10037;
inline constexpr int32_t kSckErrNotSocket = 10038;
inline constexpr int32_t kSckErrMessageTooLong = 10040;
inline constexpr int32_t kSckErrAddressNotAvailable = 10049;
inline constexpr int32_t kSckErrConnectionAborted = 10053;
inline constexpr int32_t kSckErrConnectionReset = 10054;
inline constexpr int32_t kSckErrNotConnected = 10057;
inline constexpr int32_t kSckErrTimedOut = 10060;
inline constexpr int32_t kSckErrConnectionRefused = 10061;
inline constexpr int32_t kSckErrHostNotFound = 11001;

// The fixed description of a socket error number; numbers outside the table give "".
std::string SocketErrorText(int32_t number);
// errno to the socket error number (or errno itself when it has no counterpart).
int32_t SocketErrorFromErrno(int err);
// The description for a number produced by SocketErrorFromErrno: the table's text, or the
// system's description of an unmapped errno.
std::string SocketErrorDescription(int32_t number);
// getaddrinfo's EAI_* codes to 11001-11004 (anything else is 11003, a non-recoverable failure;
// EAI_SYSTEM goes through errno).
int32_t SocketErrorFromResolver(int eai_code, int err);

}  // namespace corvana
