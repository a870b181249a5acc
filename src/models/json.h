#pragma once

#include "utils/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillora {

// Insertion-ordered, because the order of keys in every answer and file is part of the contract.
using Json = nlohmann::ordered_json;

// How deeply arrays and objects may nest in a JSON text the host reads. Code that walks a
// value (writing, copying, comparing it) recurses once per level, so a deeper text is refused
// when it is read rather than left to overflow the stack later.
inline constexpr std::size_t max_json_depth = 128;

// The value of a JSON text; fails with "not JSON" or "nested too deeply".
Result<Json> parse_json(std::string_view text);

std::string dump_compact(Json const& value);
// Appends `text` as a JSON string, escaped exactly as dump_compact escapes it; for writers
// that produce large answers without building a document first.
void append_json_string(std::string& out, std::string_view text);
// Two-space indentation, ": " after keys, "[]" and "{}" for empty containers, UTF-8 kept,
// no final newline.
std::string dump_pretty(Json const& value);

// A record that could not be decoded: the reason, and the JSON pointer of the offending value
// (or of the object that lacks a key).
struct DecodeError {
    std::string reason;
    std::string pointer;
};

template<typename T>
using Decoded = Result<T, DecodeError>;

enum class DuplicateKeys { Allow, Reject };

// A parsed JSON text that remembers where each value ends, so that a record error can name
// its line and column the way a parse error does.
class JsonDocument {
public:
    static Result<JsonDocument> parse(std::string_view text, DuplicateKeys duplicates);

    Json const& root() const { return m_root; }

    // "<reason> at line L column C"
    std::string describe(DecodeError const& error) const;

private:
    JsonDocument() = default;

    Json m_root;
    std::string m_text;
    std::unordered_map<std::string, std::size_t> m_end_offsets;
};

// Reads the fields of one JSON object in the record conventions: required keys must be
// there, optional ones may be missing or null, unknown keys are ignored.
class ObjectReader {
public:
    static Decoded<ObjectReader> open(Json const& value, std::string pointer);

    Decoded<std::string> required_string(char const* key) const;
    Decoded<std::optional<std::string>> optional_string(char const* key) const;
    Decoded<std::optional<bool>> optional_bool(char const* key) const;
    Decoded<std::int32_t> required_i32(char const* key) const;
    Decoded<std::optional<std::uint64_t>> optional_u64(char const* key) const;
    Decoded<std::optional<std::vector<std::string>>> optional_strings(char const* key) const;
    // Any JSON value kept as it came; JSON null counts as absent.
    std::optional<Json> optional_any(char const* key) const;
    // "file" or "directory", exactly.
    Decoded<std::string> required_kind(char const* key) const;

    // The array under a required or optional key, with the pointer of each element.
    Decoded<Json const*> required_array(char const* key) const;
    Decoded<Json const*> optional_array(char const* key) const;
    std::string pointer_of(char const* key) const;

private:
    ObjectReader(Json const& object, std::string pointer) : m_object(&object), m_pointer(std::move(pointer)) { }
    Json const* find(char const* key) const;

    Json const* m_object;
    std::string m_pointer;
};

// The serde-like phrase for a value's type in error reasons, e.g. `string "x"` or `integer `-1``.
std::string describe_json_value(Json const& value);

}
