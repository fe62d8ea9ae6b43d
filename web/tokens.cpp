/*
 * Hashes text, compares digests and makes random tokens, on OpenSSL and the kernel's random
 * source. Digests and tokens share one written form, so IsToken tests the shape alone and accepts
 * a digest in hex as well.
 */
#include "web/tokens.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace web {

// SHA256 writes this many bytes into the array, whatever its size.
static_assert(std::tuple_size<Digest>::value == SHA256_DIGEST_LENGTH);

Digest Sha256(const std::string& text) {
  Digest d;
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d.data());
  return d;
}

bool SameDigest(const Digest& a, const Digest& b) {
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string DigestHex(const Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : digest) {
    // High half first: the byte 0xaf gives "af".
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string NewToken() {
  Digest bytes;
  size_t got = 0;
  // getrandom may be interrupted or give fewer bytes than asked, so each turn asks for the rest.
  while (got < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("getrandom failed");
    got += static_cast<size_t>(n);
  }
  return DigestHex(bytes);
}

bool IsToken(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace web
