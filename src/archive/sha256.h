// SHA-256 (FIPS 180-4) of archive content and its text in the setup script: 64 hex digits.
//
// CRC-32 finds accidents; a SHA-256 that the signed setup program records finds intent: no one
// can make other bytes with the same digest. On x86 processors with the SHA extensions the
// blocks go through them (archive/sha256_x86.cpp), elsewhere through the portable rounds.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSha256Size = 32;
// Characters of a digest's text, without the terminating zero.
constexpr size_t kSha256TextLength = 2 * kSha256Size;

struct Sha256Digest {
    unsigned char bytes[kSha256Size] = {};
    bool operator==(const Sha256Digest& other) const;
    bool operator!=(const Sha256Digest& other) const { return !(*this == other); }
};

class Sha256 {
public:
    Sha256() { Reset(); }
    void Reset();
    void Update(const void* pData, size_t nSize);
    // The digest of everything given since the last Reset; the object must be Reset to be used again.
    Sha256Digest Finish();

private:
    uint32_t m_state[8];
    uint64_t m_nTotal;
    unsigned char m_block[64];
    size_t m_nBuffered;
};

// Writes the digest as 64 lower-case hex digits and a terminating zero into text.
void FormatSha256(const Sha256Digest& digest, char (&text)[kSha256TextLength + 1]);

// Reads exactly 64 hex digits (either case, nothing else) into *pDigest; false, *pDigest
// unchanged, for anything else.
bool ParseSha256(const char* pszText, Sha256Digest* pDigest);

// The compression function over nBlocks 64-byte blocks: the portable rounds, and the SHA
// extensions' (only when HasShaExtensions()). Exposed so that tests can compare the two.
void Sha256BlocksPortable(uint32_t (&state)[8], const unsigned char* p, size_t nBlocks);
bool HasShaExtensions();
void Sha256BlocksSha(uint32_t (&state)[8], const unsigned char* p, size_t nBlocks);
// The 64 round constants, shared by both.
const uint32_t* Sha256RoundConstants();
