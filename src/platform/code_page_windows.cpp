#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/code_page.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

namespace {

// A byte below '0' (a line break, a comma, a blank, a quote) is never part of a
// multi-byte character in any Windows ANSI code page: trail bytes start at 0x40
// in the double-byte pages and at 0x30 in GB18030. Text can be cut after such a
// byte without cutting a character, so it is checked in pieces that end there.
bool ends_piece(char byte) {
    return static_cast<unsigned char>(byte) < 0x30;
}

constexpr std::size_t chunk_size = std::size_t{1} << 20;

bool decodes(UINT code_page, std::string_view bytes) {
    if (bytes.empty()) {
        return true;
    }
    if (bytes.size() > INT_MAX) {
        return false;  // too long for one call; the caller narrows it down
    }
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// The end of the piece that starts at `start`: just after the first piece-ending
// byte at or beyond `start + at_least`, or the end of the text.
std::size_t piece_end(std::string_view text, std::size_t start, std::size_t at_least) {
    std::size_t end = std::min(text.size(), start + at_least);
    while (end < text.size() && !ends_piece(text[end])) {
        ++end;
    }
    return std::min(text.size(), end + 1);
}

// Walks one failing piece character by character: at each position the shortest
// sequence that decodes is the character there (a lead byte alone never decodes);
// where none does, that is the bad byte.
std::size_t first_bad_byte_in(std::string_view piece, UINT code_page, std::size_t longest) {
    std::size_t at = 0;
    while (at < piece.size()) {
        std::size_t length = 1;
        while (length <= longest && at + length <= piece.size() &&
               !decodes(code_page, piece.substr(at, length))) {
            ++length;
        }
        if (length > longest || at + length > piece.size()) {
            return at;
        }
        at += length;
    }
    return 0;  // the piece failed as a whole; blame its start
}

std::optional<std::size_t> find_invalid_multibyte(std::string_view text, UINT code_page,
                                                  std::size_t longest) {
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, "a", 1, nullptr, 0) == 0 &&
        GetLastError() == ERROR_INVALID_FLAGS) {
        return std::nullopt;  // a code page that cannot be checked strictly
    }
    // Large chunks first: a valid table costs a handful of calls. Only a failing
    // chunk is searched, field by field and then character by character.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = piece_end(text, start, chunk_size);
        if (!decodes(code_page, text.substr(start, end - start))) {
            for (std::size_t field = start; field < end;) {
                const std::size_t field_end = piece_end(text, field, 0);
                const std::string_view piece = text.substr(field, field_end - field);
                if (!decodes(code_page, piece)) {
                    return field + first_bad_byte_in(piece, code_page, longest);
                }
                field = field_end;
            }
        }
        start = end;
    }
    return std::nullopt;
}

}  // namespace

// The system's default encoding on Windows is the ANSI code page. UTF-8 (the
// "Beta: Unicode UTF-8" setting) is checked as on Linux, by the conversion itself.
bool default_encoding_is_utf8() {
    return GetACP() == CP_UTF8;
}

// In a single-byte page every byte stands for a character, so a table passes
// through unchanged whatever it holds; a double-byte page such as Japanese 932 is
// checked by Windows itself.
std::optional<std::size_t> find_byte_outside_code_page(std::string_view text) {
    const UINT code_page = GetACP();
    CPINFO information{};
    if (!GetCPInfo(code_page, &information) || information.MaxCharSize <= 1) {
        return std::nullopt;
    }
    return find_invalid_multibyte(text, code_page, information.MaxCharSize);
}

}  // namespace toolbridge

namespace toolbridge {

std::string system_text_to_utf8(std::string_view text) {
    if (default_encoding_is_utf8() || text.empty() || text.size() > INT_MAX) {
        return std::string(text);
    }
    const int size =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide_to_utf8(wide);
}

}  // namespace toolbridge
