/*
 * Checks text against the strict UTF-8 rules. find_invalid_utf8 skips runs of ASCII eight bytes at
 * a time and hands every other position to utf8_sequence_length. That function gives the length of
 * the well-formed sequence starting there, or 0, and the offset where it gives 0 is the result.
 */
#include <cstdint>

#include "conversion/utf8_text.hpp"

namespace toolbridge {

std::optional<std::size_t> find_invalid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        // Plain ASCII is by far the common case: skip it eight bytes at a time.
        while (at + 8 <= size) {
            // The eight bytes are gathered into one word so that every high bit is tested at once;
            // any byte at 0x80 or above breaks out, and that byte is then judged alone below.
            std::uint64_t block = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                block |= static_cast<std::uint64_t>(bytes[at + k]) << (8 * k);
            }
            if (block & 0x8080808080808080ULL) {
                break;
            }
            at += 8;
        }
        // With fewer than eight bytes left, the remaining ASCII bytes go through
        // utf8_sequence_length one at a time, each giving 1.
        if (at >= size) {
            break;
        }
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return std::nullopt;
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        return 1;
    }
    // The ranges of the second byte exclude overlong forms, surrogates
    // (U+D800..DFFF) and code points above U+10FFFF.
    std::size_t length = 0;
    // The second byte's range starts at 80..BF and narrows by lead: A0..BF after E0, 80..9F after
    // ED, 90..BF after F0, and 80..8F after F4. Leads C0, C1, F5..FF and stray continuation bytes
    // fall to the final else.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            second_low = 0xA0;
        } else if (lead == 0xED) {
            second_high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            second_low = 0x90;
        } else if (lead == 0xF4) {
            second_high = 0x8F;
        }
    } else {
        return 0;
    }
    // Running off the end counts as invalid: E2 as the last byte gives 0, so the offset reported
    // is the lead's.
    if (at + 1 >= size || bytes[at + 1] < second_low || bytes[at + 1] > second_high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (at + k >= size || bytes[at + k] < 0x80 || bytes[at + k] > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace toolbridge
