#pragma once
// The outcome of a cipher or digest operation: a value, or a message saying what went wrong.
// Nothing in engine/crypto throws; callers test Ok() and read Error() on failure.
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using ByteView = std::span<const std::uint8_t>;
using ByteBuffer = std::vector<std::uint8_t>;

template <class T>
class CryptoResult {
public:
    static CryptoResult Success(T value) {
        CryptoResult r;
        r.value = std::move(value);
        r.ok = true;
        return r;
    }
    // `error` must say what went wrong; it is never empty.
    static CryptoResult Failure(std::string error) {
        assert(!error.empty());
        CryptoResult r;
        r.error = std::move(error);
        return r;
    }

    bool Ok() const { return ok; }
    explicit operator bool() const { return ok; }
    const T& Value() const {
        assert(ok);
        return value;
    }
    T& Value() {
        assert(ok);
        return value;
    }
    const std::string& Error() const { return error; }

private:
    CryptoResult() = default;
    T value{};
    std::string error;
    bool ok = false;
};

// Views the bytes of a text (the catalogue's raw bytes and file contents are often held as std::string).
inline ByteView BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace engine
