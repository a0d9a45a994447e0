/*
 * Hashes a string with OpenSSL's one-shot SHA-256 call and writes two hex digits per byte, 64 in
 * all; a failed call becomes StoreUnavailable, which the service's Handle answers with 503.
 */
#include <openssl/evp.h>

#include "game/services/protocol/LeaderboardStore.h"

namespace vexo::backend {

std::string Digest(const std::string& secret) {
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(secret.data(), secret.size(), hash, &length, EVP_sha256(), nullptr) != 1) {
    throw StoreUnavailable("SHA-256 is not available");
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(digits[hash[i] >> 4]);
    out.push_back(digits[hash[i] & 0xF]);
  }
  return out;
}

}  // namespace vexo::backend
