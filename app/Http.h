#pragma once
// The HTTP library as Debian builds it: with TLS and compression support, which change the
// layout of its request type, so every user of the header must see the same switches.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
