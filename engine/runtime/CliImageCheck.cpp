/*
 * Walks the image from the DOS header to the table row counts, each step finding the position of
 * the next, and returns a message at the first thing that does not fit. Reader does the raw reads,
 * which are unchecked, so a range test has to come before them. Addresses in the CLI part are
 * relative to the loaded image and go through the section table to become file offsets. Table rows
 * are only counted, not decoded.
 */
#include "engine/runtime/CliImageCheck.h"

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace engine {
namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    // Compares by subtraction so that a huge offset or length cannot wrap around. With 100 bytes,
    // offset 90 and length 20 fail because only 10 remain.
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    // Little-endian: the bytes 34 12 read as 0x1234. The caller must have checked the range.
    std::uint64_t U(std::uint64_t offset, int width) const {
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[offset + static_cast<std::uint64_t>(i)];
        return value;
    }
    std::span<const std::uint8_t> bytes;
};

struct Section {
    std::uint64_t virtualAddress, virtualSize, rawOffset, rawSize;
};

}  // namespace

std::string CheckCliImage(std::span<const std::uint8_t> image) {
    Reader r(image);
    if (image.size() > MaxCliImageBytes)
        return "the image has " + std::to_string(image.size()) + " bytes, more than the " +
               std::to_string(MaxCliImageBytes) + " allowed";
    if (!r.Has(0, 64) || image[0] != 'M' || image[1] != 'Z') return "no DOS header";
    const std::uint64_t pe = r.U(0x3c, 4);
    // The 24 bytes are the signature and the COFF header after it.
    if (!r.Has(pe, 24) || std::memcmp(image.data() + pe, "PE\0\0", 4) != 0) return "no PE signature";
    const std::uint64_t sectionCount = r.U(pe + 6, 2);
    const std::uint64_t optionalSize = r.U(pe + 20, 2);
    const std::uint64_t optional = pe + 24;
    if (!r.Has(optional, optionalSize) || optionalSize < 2) return "the optional header lies outside the image";
    const std::uint64_t magic = r.U(optional, 2);
    if (magic != 0x10b && magic != 0x20b) return "the optional header is neither PE32 nor PE32+";
    // PE32+ has wider fields before the directory count, which moves it from 92 to 108.
    const std::uint64_t directoryCountAt = magic == 0x10b ? 92 : 108;
    const std::uint64_t directories = directoryCountAt + 4;
    // The CLI header is directory 14, so 15 entries of 8 bytes must exist; for PE32 that means at
    // least 96 + 120 = 216 bytes.
    if (optionalSize < directories + 15 * 8 || r.U(optional + directoryCountAt, 4) < 15)
        return "the optional header has no CLI header directory";
    if (sectionCount == 0 || sectionCount > 96) return "the image has " + std::to_string(sectionCount) + " sections";
    const std::uint64_t table = optional + optionalSize;
    if (!r.Has(table, sectionCount * 40)) return "the section table lies outside the image";
    std::vector<Section> sections;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = table + i * 40;
        Section s{r.U(at + 12, 4), r.U(at + 8, 4), r.U(at + 20, 4), r.U(at + 16, 4)};
        // A section without file data may carry any offset, and map finds no non-empty range in
        // it.
        if (s.rawSize && !r.Has(s.rawOffset, s.rawSize)) return "section " + std::to_string(i) + " lies outside the image";
        sections.push_back(s);
    }
    // The file offset of `length` bytes at `rva`, when a section holds them whole.
    auto map = [&](std::uint64_t rva, std::uint64_t length) -> std::optional<std::uint64_t> {
        // Measured against the raw size, since only bytes present in the file can be read. A
        // section at address 0x2000 with file offset 0x200 and enough data maps 0x2008 to 0x208.
        for (const Section& s : sections)
            if (rva >= s.virtualAddress && rva - s.virtualAddress <= s.rawSize &&
                length <= s.rawSize - (rva - s.virtualAddress))
                return s.rawOffset + (rva - s.virtualAddress);
        return std::nullopt;
    };

    const std::uint64_t cliDirectory = optional + directories + 14 * 8;
    auto cli = map(r.U(cliDirectory, 4), 72);
    if (!cli || r.U(cliDirectory + 4, 4) < 72) return "the CLI header lies outside the image";
    const std::uint64_t metadataSize = r.U(*cli + 12, 4);
    auto metadata = map(r.U(*cli + 8, 4), metadataSize);
    if (!metadata || metadataSize < 32) return "the metadata lies outside the image";
    const std::uint64_t m = *metadata;
    if (r.U(m, 4) != 0x424a5342) return "the metadata root has no signature";
    const std::uint64_t versionLength = r.U(m + 12, 4);
    // 16 bytes come before the version text and 4 after it, the last two being the stream count.
    // The bound on the length keeps the sum small.
    if (versionLength > 255 || versionLength % 4 != 0 || 16 + versionLength + 4 > metadataSize)
        return "the metadata version text is malformed";
    const std::uint64_t streamCount = r.U(m + 16 + versionLength + 2, 2);
    std::uint64_t at = 16 + versionLength + 4;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> tables;
    bool strings = false;
    for (std::uint64_t i = 0; i < streamCount; ++i) {
        if (at + 8 > metadataSize) return "the stream headers lie outside the metadata";
        // Stream offsets count from the metadata root, not from the start of the file.
        const std::uint64_t offset = r.U(m + at, 4), size = r.U(m + at + 4, 4);
        std::string name;
        std::uint64_t n = at + 8;
        while (n < metadataSize && image[m + n] != 0 && name.size() < 32) name += static_cast<char>(image[m + n++]);
        if (n >= metadataSize || image[m + n] != 0) return "a stream name is not terminated";
        // Skips the terminator and rounds up to a multiple of four: a name ending with its zero at
        // 42 puts the next header at 44.
        at = (n + 1 + 3) & ~std::uint64_t{3};
        if (offset > metadataSize || size > metadataSize - offset)
            return "the stream " + name + " lies outside the metadata";
        if (name == "#~" || name == "#-") tables = {{m + offset, size}};
        if (name == "#Strings") strings = true;
    }
    if (!tables || !strings) return "the metadata has no table or string stream";
    const auto [t, tableSize] = *tables;
    if (tableSize < 24) return "the table stream is too short";
    const std::uint64_t valid = r.U(t + 8, 8);
    // The mask has one bit per table, and only numbers 0 to 0x2c are accepted.
    if (valid >> 0x2d) return "the table stream lists unknown tables";
    const std::uint64_t present = static_cast<std::uint64_t>(std::popcount(valid));
    if (24 + present * 4 > tableSize) return "the table row counts lie outside the table stream";
    // Cannot overflow: at most 45 tables add less than 2^24 rows each. Three tables with 10 rows
    // together need 24 + 12 + 20 = 56 bytes.
    std::uint64_t rows = 0;
    for (std::uint64_t i = 0; i < present; ++i) {
        const std::uint64_t count = r.U(t + 24 + i * 4, 4);
        // A metadata token keeps the row number in its low 24 bits.
        if (count >= (1u << 24)) return "a table has more rows than an index can name";
        rows += count;
    }
    // Every row of every table takes at least two bytes.
    if (24 + present * 4 + rows * 2 > tableSize) return "the tables are larger than the table stream";
    return {};
}

}  // namespace engine
