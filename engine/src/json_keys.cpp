/*
 * Finds the member names of one object in a JSON text by a single recursive-descent pass that
 * builds no tree. value() picks a parser by the first character, and objects and arrays call
 * value() again for what they hold, all of them moving the one cursor i_ forward. An on-path flag
 * travels down with the depth, so the object at the end of path_ can tell that its keys are
 * wanted. The pass then still runs to the end of the text, because an error further on turns the
 * whole answer into nullopt.
 */
#include "json_keys.h"

#include <cstdint>

namespace eng::json {

namespace {

// Bounds the recursion, and so the stack, that nested input can cost. The outermost value has
// depth 0, so a value at depth 200 is still read and one at 201 fails the parse.
constexpr int kMaxDepth = 200;

class Reader {
public:
    // Stores references only, so both arguments must outlive the reader.
    Reader(const std::string& text, const std::vector<std::string>& path) : s_(text), path_(path) {}

    // The text must be one value with nothing but whitespace around it: "{} x" fails because i_
    // stops at the x. True says only that the text parsed; found() tells whether the path led to
    // an object.
    bool run() {
        skip();
        if (!value(0, true)) return false;
        skip();
        return i_ == s_.size();
    }
    bool found() const { return found_; }
    std::vector<std::string> keys;

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    // compare() clips at the end of the text, so a cut-off "tru" is a mismatch and not a read past
    // the end. The cursor moves only on a match.
    bool literal(const char* word) {
        std::size_t n = std::char_traits<char>::length(word);
        if (s_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    // Appends one code point in its shortest form: U+00E9 becomes C3 A9, and U+1F600 becomes F0 9F
    // 98 80. Surrogate halves are refused in string() before they get here.
    static void utf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(std::uint32_t& v) {
        if (i_ + 4 > s_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= std::uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= std::uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= std::uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Expects the cursor on the opening quote and leaves it after the closing one. A null `out`
    // checks the string without storing it, which is how string values are skipped; only keys are
    // kept.
    bool string(std::string* out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // non-ASCII text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                if (out) *out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            char plain = 0;
            switch (e) {
                case '"':
                    plain = '"';
                    break;
                case '\\':
                    plain = '\\';
                    break;
                case '/':
                    plain = '/';
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                case 'u': {
                    std::uint32_t cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        std::uint32_t lo;
                        if (!literal("\\u") || !hex4(lo) || lo < 0xDC00 || lo >= 0xE000) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return false;
                    }
                    if (out) utf8(*out, cp);
                    continue;
                }
                default:
                    return false;
            }
            if (out) *out += plain;
        }
        return false;
    }
    // Moves past a number without computing it. A fraction or exponent needs at least one digit,
    // so "1." and "2e+" fail. What follows the number is left for the caller to judge.
    bool number() {
        std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        auto digits = [&] {
            std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (!digits()) return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits()) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        return i_ > start;
    }
    // `onPath`: this value sits at path_[0 .. depth).
    bool value(int depth, bool onPath) {
        if (depth > kMaxDepth || i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') return object(depth, onPath);
        if (c == '[') {
            ++i_;
            skip();
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
                return true;
            }
            // A comma must be followed by another value: in "[1,]" the bracket reaches number(),
            // which finds no digit and fails.
            while (true) {
                skip();
                if (!value(depth + 1, false)) return false;
                skip();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == ']') {
                    ++i_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') return string(nullptr);
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        return number();
    }
    bool object(int depth, bool onPath) {
        // With path {"a", "b"} the top object has depth 0 and the object under "b" depth 2, which
        // equals the path's size. An empty path therefore selects the top object. found_ makes the
        // first match win when duplicate keys lead to a second one.
        bool target = onPath && std::size_t(depth) == path_.size() && !found_;
        if (target) found_ = true;
        ++i_;
        skip();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return true;
        }
        while (true) {
            skip();
            std::string key;
            if (!string(&key)) return false;
            skip();
            if (i_ >= s_.size() || s_[i_] != ':') return false;
            ++i_;
            skip();
            if (target) keys.push_back(key);
            // The depth test comes first because it guards the index into path_. Array elements
            // are parsed with the flag off, so a path cannot lead through an array.
            bool childOnPath = onPath && std::size_t(depth) < path_.size() && key == path_[std::size_t(depth)];
            if (!value(depth + 1, childOnPath)) return false;
            skip();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (s_[i_] == '}') {
                ++i_;
                return true;
            }
            return false;
        }
    }

    const std::string& s_;
    const std::vector<std::string>& path_;
    std::size_t i_ = 0;
    bool found_ = false;
};

}  // namespace

std::optional<std::vector<std::string>> objectKeys(const std::string& text, const std::vector<std::string>& path) {
    Reader r(text, path);
    if (!r.run() || !r.found()) return std::nullopt;
    return std::move(r.keys);
}

}  // namespace eng::json
