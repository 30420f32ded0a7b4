/*
 * Encrypts and decrypts through one routine, with the two public functions choosing only the
 * direction. Run checks the lengths, sets up an EVP context, feeds the input in pieces and
 * finalises; a failure at any step returns a message and drops the partial output.
 */
#include "engine/crypto/Aes.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/crypto/OpenSslError.h"

namespace engine {
namespace {

using Result = CryptoResult<ByteBuffer>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// EVP takes int lengths: longer inputs go through in pieces of this size (a multiple of the block size).
constexpr std::size_t MaxPiece = std::size_t{1} << 30;

Result Run(bool encrypt, ByteView key, ByteView iv, ByteView input) {
    const char* what = encrypt ? "AES-128-CBC encryption failed: " : "AES-128-CBC decryption failed: ";
    if (key.size() != Aes128KeySize)
        return Result::Failure(what + std::string("the key is ") + std::to_string(key.size()) +
                               " bytes long; it must be 16");
    if (iv.size() != AesBlockSize)
        return Result::Failure(what + std::string("the initialisation vector is ") + std::to_string(iv.size()) +
                               " bytes long; it must be 16");
    if (!encrypt) {
        if (input.empty()) return Result::Failure(what + std::string("the ciphertext is empty"));
        if (input.size() % AesBlockSize != 0)
            return Result::Failure(what + std::string("the ciphertext is ") + std::to_string(input.size()) +
                                   " bytes long, not a whole number of 16-byte blocks");
    }

    // Errors left in this thread's queue by earlier calls would otherwise appear in the messages
    // built below.
    ERR_clear_error();
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return Result::Failure(what + crypto_detail::TakeOpenSslErrors());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return Result::Failure(what + crypto_detail::TakeOpenSslErrors());

    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes encrypt to 16, and 16
    // bytes to 32.
    ByteBuffer out(input.size() + AesBlockSize);
    std::size_t written = 0;
    for (std::size_t done = 0; done < input.size();) {
        std::size_t piece = std::min(MaxPiece, input.size() - done);
        int produced = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &produced, input.data() + done,
                             static_cast<int>(piece)) != 1)
            return Result::Failure(what + crypto_detail::TakeOpenSslErrors());
        // EVP may hold bytes back until a later call, so the output position advances by what was
        // produced, not by the piece size.
        written += static_cast<std::size_t>(produced);
        done += piece;
    }
    int produced = 0;
    // Encryption writes the padded last block here; decryption checks the padding and strips it,
    // so a wrong key usually shows up only at this step.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &produced) != 1) {
        std::string detail = crypto_detail::TakeOpenSslErrors();
        if (!encrypt)
            return Result::Failure(what + std::string("the padding of the last block is invalid "
                                                      "(wrong key or damaged ciphertext) [") +
                                   detail + "]");
        return Result::Failure(what + detail);
    }
    written += static_cast<std::size_t>(produced);
    // Cuts the spare room, so the size is the exact length of the result.
    out.resize(written);
    return Result::Success(std::move(out));
}

}  // namespace

CryptoResult<ByteBuffer> Aes128CbcEncrypt(ByteView key, ByteView iv, ByteView plain) {
    return Run(true, key, iv, plain);
}

CryptoResult<ByteBuffer> Aes128CbcDecrypt(ByteView key, ByteView iv, ByteView cipherText) {
    return Run(false, key, iv, cipherText);
}

}  // namespace engine
