// bytes.h: little-endian byte writing for the generator's file formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    void put8(std::uint32_t value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void put16(std::uint32_t value)
    {
        put8(value);
        put8(value >> 8);
    }
    void put32(std::uint32_t value)
    {
        put16(value);
        put16(value >> 16);
    }
    void putSigned16(std::int32_t value) { put16(static_cast<std::uint32_t>(value) & 0xFFFFu); }
    // A four-character code or any other text written without a terminator.
    void putText(std::string_view text)
    {
        for (char c : text)
            put8(static_cast<std::uint8_t>(c));
    }
    void putBytes(const Bytes& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void putZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    std::size_t size() const { return m_bytes.size(); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Every writer states the size its format must come to, so that a slip in a header or a
// padding rule stops the generator instead of reaching the committed files.
inline void expectSize(const Bytes& bytes, std::size_t expected, const std::string& what)
{
    if (bytes.size() != expected)
        throw std::runtime_error(what + ": " + std::to_string(bytes.size()) + " bytes written, "
                                 + std::to_string(expected) + " expected");
}

} // namespace assetgen
