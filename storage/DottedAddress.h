// The dotted text of an IPv4 address ("10.0.0.1"), the form in which the database keeps every
// address: captured hosts, rules, a "Custom IP" filter's host and resolved names.
#pragma once

#include <cstdint>
#include <string>

// address in network byte order; the text inet_ntoa gives.
std::string DottedAddress(uint32_t address);
