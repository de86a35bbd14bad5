#pragma once

#include <QByteArray>

#include <cstdint>

namespace velto {

// Fixed-width integers in the byte orders file formats store them in. Readers take a
// pointer the caller has checked to hold the bytes; writers append.
inline uint16_t Le16(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t Le32(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint16_t Be16(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return uint16_t((p[0] << 8) | p[1]);
}

inline uint32_t Be32(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void PutLe16(QByteArray& out, uint32_t value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void PutLe32(QByteArray& out, uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

inline void PutBe16(QByteArray& out, uint32_t value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

inline void PutBe32(QByteArray& out, uint32_t value)
{
    PutBe16(out, value >> 16);
    PutBe16(out, value & 0xFFFF);
}

// In place, into bytes the caller has checked to be there.
inline void SetLe16(void* at, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void SetLe32(void* at, uint32_t value)
{
    SetLe16(at, value & 0xFFFF);
    SetLe16(static_cast<uint8_t*>(at) + 2, value >> 16);
}

inline void SetBe32(void* at, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

} // namespace velto
