// SHA-256: buffering, padding, the portable rounds and the text form.
#include "sha256.h"

#include <cstring>

namespace {

// Sha256RoundConstants hands this same table to Sha256BlocksSha, so both block functions use one
// set of constants, indexed by round 0 to 63.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline uint32_t Rotr(uint32_t x, int n)
{
    // Every caller passes a constant count between 2 and 25, so neither shift is ever by 0 or 32.
    return x >> n | x << (32 - n);
}

inline uint32_t ReadBE32(const unsigned char* p)
{
    // Message words are big-endian whatever the host's byte order: the bytes 01 02 03 04 give
    // 0x01020304.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void Blocks(uint32_t (&state)[8], const unsigned char* p, size_t nBlocks)
{
    // HasShaExtensions caches its processor check, so this choice costs one test per call rather
    // than one per block.
    if (HasShaExtensions())
        Sha256BlocksSha(state, p, nBlocks);
    else
        Sha256BlocksPortable(state, p, nBlocks);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Anything else, the terminating zero included, gives -1. ParseSha256 therefore stops at the
    // first wrong character and never reads past the end of a short string.
    return -1;
}

}  // namespace

const uint32_t* Sha256RoundConstants()
{
    return kRoundConstants;
}

bool Sha256Digest::operator==(const Sha256Digest& other) const
{
    // Byte-wise over all kSha256Size bytes, so two digests are equal exactly when their text forms
    // are.
    return std::memcmp(bytes, other.bytes, kSha256Size) == 0;
}

void Sha256BlocksPortable(uint32_t (&state)[8], const unsigned char* p, size_t nBlocks)
{
    // Each pass consumes one 64-byte block and leaves state ready for the next, so several blocks
    // in one call equal one call per block.
    for (; nBlocks > 0; --nBlocks, p += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = ReadBE32(p + 4 * t);
        // Expands the 16 message words to the 64 the rounds need; each new word is built from
        // words t-2, t-7, t-15 and t-16.
        for (int t = 16; t < 64; ++t) {
            uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[t] + w[t];
            uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The working values are added to the state rather than replacing it; this is what carries
        // one block's result into the next.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

void Sha256::Reset()
{
    static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // m_block is left as it is: with m_nBuffered at 0, none of it counts.
    std::memcpy(m_state, kInitial, sizeof m_state);
    m_nTotal = 0;
    m_nBuffered = 0;
}

void Sha256::Update(const void* pData, size_t nSize)
{
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    m_nTotal += nSize;
    // Completes a partly filled block first. Example: with 50 bytes buffered and 100 given, 14
    // complete the block and it is hashed. One whole block is then hashed straight from the
    // caller's data, and the last 22 bytes are buffered.
    if (m_nBuffered > 0) {
        size_t n = sizeof m_block - m_nBuffered;
        if (n > nSize)
            n = nSize;
        std::memcpy(m_block + m_nBuffered, p, n);
        m_nBuffered += n;
        p += n;
        nSize -= n;
        // Too little to complete the block: everything given is now buffered and nothing is
        // hashed.
        if (m_nBuffered < sizeof m_block)
            return;
        Blocks(m_state, m_block, 1);
        m_nBuffered = 0;
    }
    if (nSize >= 64) {
        Blocks(m_state, p, nSize / 64);
        // nSize & ~63 is the bytes in whole blocks and nSize & 63 is the rest. The rest is below
        // 64, so m_nBuffered stays under 64 after every call.
        p += nSize & ~size_t(63);
        nSize &= 63;
    }
    std::memcpy(m_block, p, nSize);
    m_nBuffered = nSize;
}

Sha256Digest Sha256::Finish()
{
    // The bit length after a one bit and zeros, ending a block.
    const uint64_t nBits = m_nTotal * 8;
    // nBits is taken before Update, because Update adds the padding's own length to m_nTotal. tail
    // starts with the 0x80 marker and is zero elsewhere.
    unsigned char tail[72] = {0x80};
    // The padding runs to where 8 length bytes end exactly on a block boundary. Example: 10 bytes
    // buffered give nPad 46, and 10 + 46 + 8 = 64. 60 buffered give nPad 60, for a total of 128.
    // The largest case, 56 buffered, writes up to tail[71].
    size_t nPad = (m_nBuffered < 56 ? 56 : 120) - m_nBuffered;
    // The bit length is stored big-endian, most significant byte first.
    for (int i = 0; i < 8; ++i)
        tail[nPad + i] = static_cast<unsigned char>(nBits >> (56 - 8 * i));
    Update(tail, nPad + 8);
    Sha256Digest digest;
    // Each state word is written out big-endian, state[0] first.
    for (int i = 0; i < 8; ++i) {
        digest.bytes[4 * i] = static_cast<unsigned char>(m_state[i] >> 24);
        digest.bytes[4 * i + 1] = static_cast<unsigned char>(m_state[i] >> 16);
        digest.bytes[4 * i + 2] = static_cast<unsigned char>(m_state[i] >> 8);
        digest.bytes[4 * i + 3] = static_cast<unsigned char>(m_state[i]);
    }
    return digest;
}

void FormatSha256(const Sha256Digest& digest, char (&text)[kSha256TextLength + 1])
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < kSha256Size; ++i) {
        // High nibble first, so the byte 0xa5 becomes "a5".
        text[2 * i] = kDigits[digest.bytes[i] >> 4];
        text[2 * i + 1] = kDigits[digest.bytes[i] & 15];
    }
    text[kSha256TextLength] = '\0';
}

bool ParseSha256(const char* pszText, Sha256Digest* pDigest)
{
    Sha256Digest digest;
    for (size_t i = 0; i < kSha256TextLength; ++i) {
        int v = HexValue(pszText[i]);
        if (v < 0)
            return false;
        // Digit i goes to byte i / 2, and the first digit of each pair ends up as the high nibble.
        digest.bytes[i / 2] = static_cast<unsigned char>(digest.bytes[i / 2] << 4 | v);
    }
    // A 65th character rejects the text, so only exactly 64 digits are accepted.
    if (pszText[kSha256TextLength] != '\0')
        return false;
    *pDigest = digest;
    return true;
}
