#pragma once
// Internal to engine/crypto: the text of OpenSSL's error queue, which it empties.
#include <string>

namespace engine::crypto_detail {

// "error:1C800064:Provider routines::bad decrypt; ..." or "no OpenSSL error detail" when the queue is empty.
std::string TakeOpenSslErrors();

}  // namespace engine::crypto_detail
