// SHA-256 blocks through the x86 SHA extensions: four rounds per pair of SHA256RNDS2, the
// message schedule by SHA256MSG1/MSG2, the state kept as the register pairs ABEF and CDGH
// those instructions work on.
#include "sha256.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

bool HasShaExtensions()
{
    // The lambda runs once, on the first call, and later calls return its cached result.
    static const bool bHas = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // SSE4.1 and SSSE3 are required too, because Sha256BlocksSha also uses the blend,
        // byte-shuffle and align instructions they provide.
        if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0)
            return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA) != 0;
    }();
    return bHas;
}

// The target attribute lets these intrinsics compile without enabling them for the whole program.
// The function may run only where HasShaExtensions() is true, which Blocks checks before calling
// it.
__attribute__((target("sha,sse4.1,ssse3"))) void Sha256BlocksSha(uint32_t (&state)[8], const unsigned char* p,
                                                                   size_t nBlocks)
{
    const uint32_t* pK = Sha256RoundConstants();
    // Each loaded block is shuffled with this mask so that its words are read big-endian, as
    // ReadBE32 reads them in the portable rounds.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The state's a..h order is rearranged into the ABEF and CDGH pairs the round instruction
    // works on; the shuffles after the loop undo this.
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; nBlocks > 0; --nBlocks, p += 64) {
        // Saved so the block's result can be added back, as the portable rounds add to the state.
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        // w[i % 4] holds the schedule's words 4i .. 4i+3.
        __m128i w[4];
        // Sixteen steps of four rounds make the 64 rounds. The first four steps load the message,
        // and each later step derives four new schedule words from the previous sixteen.
        for (int i = 0; i < 16; ++i) {
            __m128i& now = w[i & 3];
            if (i < 4) {
                now = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), byteSwap);
            } else {
                const __m128i last = w[(i + 3) & 3];
                const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(now, w[(i + 1) & 3]),
                                                  _mm_alignr_epi8(last, w[(i + 2) & 3], 4));
                now = _mm_sha256msg2_epu32(sum, last);
            }
            __m128i message = _mm_add_epi32(now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pK + 4 * i)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // SHA256RNDS2 uses only the low two words of its message operand, so the upper two are
            // moved down for the second pair of rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool HasShaExtensions()
{
    return false;
}

// Blocks never chooses this, since HasShaExtensions() is false here; it falls back so that direct
// callers still get the portable result.
void Sha256BlocksSha(uint32_t (&state)[8], const unsigned char* p, size_t nBlocks)
{
    Sha256BlocksPortable(state, p, nBlocks);
}

#endif
