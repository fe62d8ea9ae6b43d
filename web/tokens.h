// tokens.h: the server's secret tokens (the entry form's drafts, which become
// the private links of the brackets sent): 64 random hexadecimal digits, kept by
// the server only as their SHA-256, so that a copy of its memory or of a
// store gives no token away.
#pragma once

#include <array>
#include <string>

namespace web {

using Digest = std::array<unsigned char, 32>;

// The SHA-256 of `text`.
Digest Sha256(const std::string& text);
// Equal digests, compared in constant time.
bool SameDigest(const Digest& a, const Digest& b);

// `digest` as 64 lower-case hex digits (the shape of a token).
std::string DigestHex(const Digest& digest);

// 32 bytes of the kernel's random source as 64 lower-case hex digits.
// Throws std::runtime_error when the source fails.
std::string NewToken();
// `text` has the shape of a token (64 lower-case hex digits).
bool IsToken(const std::string& text);

}  // namespace web
