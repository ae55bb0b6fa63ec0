// Small pieces of IPv4 socket handling shared by the socket control, mail, file transfer and ping.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvana {

// Whether the text can be a host name at all (letters, digits, '-', '_' and dots, at most 253
// characters, no empty label). Names that cannot are refused before the resolver is asked, so a
// typo never turns into a query on the network.
bool IsPlausibleHostName(std::string_view name);

// The first IPv4 address of a host: a dotted address is taken as it is, anything else is looked up.
// Returns 0, or the socket error number (11001 "Host not found" for names that cannot exist).
int32_t ResolveIPv4(std::string_view host, in_addr& address);

std::string AddressText(in_addr address);
bool IsLoopback(in_addr address);
// The host name of an address by reverse lookup; the dotted address when it has no name.
std::string HostNameOf(in_addr address);

// O_NONBLOCK on or off; false when the descriptor refuses.
bool SetNonBlocking(int fd, bool on);

// Milliseconds of a monotonic clock independent of any Application's (virtual) clock: the network
// runs in real time.
int64_t SteadyMs();
int64_t SteadyUs();

}  // namespace corvana
