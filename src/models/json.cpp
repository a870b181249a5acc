/*
 * Parses, writes and decodes JSON. parse_json gives a plain value, while JsonDocument also keeps
 * the text and the offset where each value ended, by JSON pointer. ObjectReader checks the fields
 * of a record and answers a DecodeError with the pointer of the offending place;
 * JsonDocument::describe looks that pointer up to give a line and column. For this to work, reader
 * and document must build their pointers in the same way.
 */
#include "models/json.h"

#include "utils/text.h"

#include <algorithm>
#include <iterator>

namespace quillora {

Result<Json> parse_json(std::string_view text)
{
    bool too_deep = false;
    // The parser keeps its own stack, so it gets through any depth; the callback drops what lies
    // too deep and remembers that it did.
    auto limit_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        // Depth is 0 for the outermost container, so with a limit of 2, "[[1]]" passes and
        // "[[[1]]]" does not.
        bool const opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_json_depth)
            too_deep = true;
        return !too_deep;
    };
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    Json value = Json::parse(text, limit_depth, false);
    // Asked first, because dropping the deep parts can leave the value discarded as well, and it
    // would then be reported as "not JSON".
    if (too_deep)
        return make_error("nested too deeply");
    if (value.is_discarded())
        return make_error("not JSON");
    return value;
}

std::string dump_compact(Json const& value)
{
    // An indent of -1 puts everything on one line. The replace handler puts U+FFFD for invalid
    // UTF-8, where the default would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends the text as a quoted JSON string, with the same bytes as dump_compact would give but
// without building a Json value. Stretches that need no escape are copied in one go: for a"b, "a"
// is appended at the quote, then the escape, and "b" after the loop.
void append_json_string(std::string& out, std::string_view text)
{
    // Text that is not UTF-8 takes the library's replacement path, so the bytes stay the same.
    if (!is_valid_utf8(text)) {
        out += dump_compact(Json(std::string(text)));
        return;
    }
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, a UTF-8 byte above 0x7F would be negative where char is signed, and
        // would be taken for a control character.
        unsigned char const byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            char const escaped[] = { '\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF] };
            out.append(escaped, sizeof escaped);
        }
        }
    }
    // The rest after the last escape, or the whole text if there was none.
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string dump_pretty(Json const& value)
{
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

namespace {

// An input iterator over the text that publishes how far the parser has read, so that each
// parse event can be given its byte offset.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = char const*;
    using reference = char const&;

    // `progress` is shared by all copies of the iterator, so it must outlive them, and the parser
    // may copy them freely.
    CountingIterator(char const* position, char const** progress) : m_position(position), m_progress(progress) { }

    reference operator*() const { return *m_position; }
    CountingIterator& operator++()
    {
        ++m_position;
        *m_progress = m_position;
        return *this;
    }
    CountingIterator operator++(int)
    {
        auto before = *this;
        ++*this;
        return before;
    }
    // Only positions are compared, so the end iterator serves as a plain marker.
    bool operator==(CountingIterator const& other) const { return m_position == other.m_position; }
    bool operator!=(CountingIterator const& other) const { return m_position != other.m_position; }

private:
    char const* m_position;
    char const** m_progress;
};

// Escapes a key for use in a JSON pointer: "a/b~c" becomes "a~1b~0c". Without it, the key "a/b"
// would share its pointer with a "b" inside "a". Going character by character keeps the new "~"
// from being escaped again.
std::string escape_pointer_token(std::string const& key)
{
    std::string token;
    for (char c : key) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return { line, column };
}

// Builds the DOM like nlohmann's own SAX DOM parser, and also records each value's end offset
// under its JSON pointer and refuses repeated keys when asked to.
class PositionedDomBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The root, the offsets and the progress pointer are only referred to, so they must live for
    // the whole parse.
    PositionedDomBuilder(Json& root, std::unordered_map<std::string, std::size_t>& ends, char const* begin,
        char const* const* progress, DuplicateKeys duplicates)
        : m_root(root), m_ends(ends), m_begin(begin), m_progress(progress), m_duplicates(duplicates)
    {
    }

    // Scalars all go through value(), containers through open() and close(). Answering false stops
    // the parser, and whoever does so sets m_error first.
    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(number_integer_t v) { return value(v); }
    bool number_unsigned(number_unsigned_t v) { return value(v); }
    bool number_float(number_float_t v, string_t const&) { return value(v); }
    bool string(string_t& v) { return value(v); }
    bool binary(binary_t& v) { return value(Json::binary(v)); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& key)
    {
        Json& object = *m_stack.back().container;
        // The error is placed just past the repeated key, as its value has not been read yet.
        if (object.contains(key) && m_duplicates == DuplicateKeys::Reject) {
            m_error = "duplicate field `" + key + "`";
            m_error_offset = offset();
            return false;
        }
        // Makes the slot, as null, that the next value fills. When repeated keys are allowed the
        // slot is the existing one, so the last value wins.
        m_member = &object[key];
        m_member_pointer = m_stack.back().pointer + "/" + escape_pointer_token(key);
        return true;
    }

    bool parse_error(std::size_t position, std::string const&, nlohmann::detail::exception const& exception)
    {
        std::string message = exception.what();
        // Drop the library's "[json.exception.parse_error.101] " tag; keep the line and column.
        if (auto close = message.find("] "); message.starts_with("[json.exception") && close != std::string::npos)
            message.erase(0, close + 2);
        m_error = std::move(message);
        // Syntax errors name their line and column; a number out of range ("1e400") does not,
        // so it is placed like a record error.
        m_error_has_position = dynamic_cast<nlohmann::detail::parse_error const*>(&exception) != nullptr;
        m_error_offset = position;
        return false;
    }

    // An empty m_error means that nothing failed. Other errors get the position appended here, in
    // the same "line, column" terms that describe() uses.
    std::optional<std::string> error(std::string_view text) const
    {
        if (m_error.empty())
            return std::nullopt;
        if (m_error_has_position)
            return m_error;
        auto [line, column] = line_and_column(text, m_error_offset);
        return m_error + " at line " + std::to_string(line) + " column " + std::to_string(column);
    }

private:
    struct Frame {
        // Stays valid while the frame is open: the parent array could only move its elements by
        // growing, and it gets no new element before this container is closed.
        Json* container;
        std::string pointer;
        std::size_t next_index { 0 };
    };

    // How far the parser has read when the current event arrives, counted from the start of the
    // text.
    std::size_t offset() const { return static_cast<std::size_t>(*m_progress - m_begin); }

    // Places a new value and answers where it lives and its pointer.
    std::pair<Json*, std::string> place(Json&& v)
    {
        // With no container open, the value is the document itself, and its pointer is empty.
        if (m_stack.empty()) {
            m_root = std::move(v);
            return { &m_root, "" };
        }
        Frame& parent = m_stack.back();
        if (parent.container->is_array()) {
            parent.container->push_back(std::move(v));
            // The third element of "/items" gets "/items/2"; the index then moves on for the next
            // one.
            return { &parent.container->back(), parent.pointer + "/" + std::to_string(parent.next_index++) };
        }
        *m_member = std::move(v);
        // Relies on key() having run just before. The pointer is moved out, since each key is used
        // for one value.
        return { m_member, std::move(m_member_pointer) };
    }

    bool value(Json&& v)
    {
        auto [slot, pointer] = place(std::move(v));
        (void)slot;
        m_ends[pointer] = offset();
        return true;
    }

    bool open(Json&& v)
    {
        // Checked before the value is placed, so at most max_json_depth containers are ever open.
        if (m_stack.size() >= max_json_depth) {
            m_error = "recursion limit exceeded";
            m_error_offset = offset();
            return false;
        }
        auto [slot, pointer] = place(std::move(v));
        // No offset is recorded yet; close() does that, once the closing bracket has been read.
        m_stack.push_back(Frame { slot, std::move(pointer) });
        return true;
    }

    bool close()
    {
        m_ends[m_stack.back().pointer] = offset();
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    std::unordered_map<std::string, std::size_t>& m_ends;
    char const* m_begin;
    char const* const* m_progress;
    DuplicateKeys m_duplicates;
    std::vector<Frame> m_stack;
    Json* m_member { nullptr };
    std::string m_member_pointer;
    std::string m_error;
    std::size_t m_error_offset { 0 };
    bool m_error_has_position { false };
};

}

// Parses the text into a document that can later place decode errors. The text is copied first,
// because the iterators run over that copy and describe() needs it after the caller's view may be
// gone.
Result<JsonDocument> JsonDocument::parse(std::string_view text, DuplicateKeys duplicates)
{
    JsonDocument document;
    document.m_text = std::string(text);
    char const* begin = document.m_text.data();
    char const* end = begin + document.m_text.size();
    char const* progress = begin;

    PositionedDomBuilder builder(document.m_root, document.m_end_offsets, begin, &progress, duplicates);
    // The result is not looked at: the builder's error says whether the parse failed, and why.
    Json::sax_parse(CountingIterator(begin, &progress), CountingIterator(end, &progress), &builder);
    if (auto error = builder.error(document.m_text))
        return make_error(*error);
    return document;
}

std::string JsonDocument::describe(DecodeError const& error) const
{
    std::size_t offset = m_text.size();
    if (auto found = m_end_offsets.find(error.pointer); found != m_end_offsets.end())
        offset = found->second;
    auto [line, column] = line_and_column(m_text, offset);
    return error.reason + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Names a value for an error message. Scalars are shown with their content, arrays and objects by
// kind only.
std::string describe_json_value(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
        return "string " + dump_compact(value);
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

namespace {

// `pointer` must be that of the wrong value itself, not of the record around it.
DecodeError invalid_type(Json const& value, std::string pointer, char const* expected)
{
    return DecodeError { "invalid type: " + describe_json_value(value) + ", expected " + expected, std::move(pointer) };
}

}

Decoded<ObjectReader> ObjectReader::open(Json const& value, std::string pointer)
{
    if (!value.is_object())
        return invalid_type(value, std::move(pointer), "a record");
    return ObjectReader(value, std::move(pointer));
}

// Escapes the key just as the document builder does; otherwise describe() would not find the
// offset.
std::string ObjectReader::pointer_of(char const* key) const { return m_pointer + "/" + escape_pointer_token(key); }

Json const* ObjectReader::find(char const* key) const
{
    auto found = m_object->find(key);
    return found == m_object->end() ? nullptr : &*found;
}

// A missing field has no place of its own, so the error points to the record and is located at its
// end. A field that is there but null counts as the wrong type.
Decoded<std::string> ObjectReader::required_string(char const* key) const
{
    Json const* value = find(key);
    if (!value)
        return DecodeError { std::string("missing field `") + key + "`", m_pointer };
    if (!value->is_string())
        return invalid_type(*value, pointer_of(key), "a string");
    return value->get<std::string>();
}

// Missing and null both give an empty value, but a value of another type is an error and not
// treated as absent.
Decoded<std::optional<std::string>> ObjectReader::optional_string(char const* key) const
{
    Json const* value = find(key);
    if (!value || value->is_null())
        return std::optional<std::string> {};
    if (!value->is_string())
        return invalid_type(*value, pointer_of(key), "a string");
    return std::optional<std::string> { value->get<std::string>() };
}

Decoded<std::optional<bool>> ObjectReader::optional_bool(char const* key) const
{
    Json const* value = find(key);
    if (!value || value->is_null())
        return std::optional<bool> {};
    if (!value->is_boolean())
        return invalid_type(*value, pointer_of(key), "a boolean");
    return std::optional<bool> { value->get<bool>() };
}

Decoded<std::int32_t> ObjectReader::required_i32(char const* key) const
{
    Json const* value = find(key);
    if (!value)
        return DecodeError { std::string("missing field `") + key + "`", m_pointer };
    if (value->is_number_integer()) {
        // Unsigned numbers are compared as unsigned: 18446744073709551615 read as signed would
        // turn into -1 and seem to fit. Thus 2147483647 is accepted, and 2147483648 is an "invalid
        // value".
        bool const fits = value->is_number_unsigned()
            ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
            : value->get<std::int64_t>() >= INT32_MIN && value->get<std::int64_t>() <= INT32_MAX;
        if (fits)
            return static_cast<std::int32_t>(value->get<std::int64_t>());
        return DecodeError { "invalid value: " + describe_json_value(*value) + ", expected i32", pointer_of(key) };
    }
    // Reached by numbers with a fraction or exponent too: 3.0 is stored as floating point and is
    // not rounded to an integer.
    return invalid_type(*value, pointer_of(key), "i32");
}

Decoded<std::optional<std::uint64_t>> ObjectReader::optional_u64(char const* key) const
{
    Json const* value = find(key);
    if (!value || value->is_null())
        return std::optional<std::uint64_t> {};
    // Must come before the integer test, which is true for unsigned numbers as well. What is left
    // for that test is stored as signed, as the parser does with -1.
    if (value->is_number_unsigned())
        return std::optional<std::uint64_t> { value->get<std::uint64_t>() };
    if (value->is_number_integer())
        return DecodeError { "invalid value: " + describe_json_value(*value) + ", expected u64", pointer_of(key) };
    return invalid_type(*value, pointer_of(key), "u64");
}

Decoded<std::optional<std::vector<std::string>>> ObjectReader::optional_strings(char const* key) const
{
    Json const* value = find(key);
    if (!value || value->is_null())
        return std::optional<std::vector<std::string>> {};
    if (!value->is_array())
        return invalid_type(*value, pointer_of(key), "a sequence of strings");
    std::vector<std::string> texts;
    texts.reserve(value->size());
    std::size_t index = 0;
    for (auto const& element : *value) {
        // The error points to the element: a number in second place under "paths" is reported at
        // "/paths/1". A null element is refused too.
        if (!element.is_string())
            return invalid_type(element, pointer_of(key) + "/" + std::to_string(index), "a string");
        texts.push_back(element.get<std::string>());
        ++index;
    }
    return std::optional<std::vector<std::string>> { std::move(texts) };
}

// Takes a value of any type, so it cannot fail. The result is a copy, independent of the parsed
// document.
std::optional<Json> ObjectReader::optional_any(char const* key) const
{
    Json const* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    return *value;
}

// The kind is compared exactly, so "File" is refused. Callers can count on one of the two texts.
Decoded<std::string> ObjectReader::required_kind(char const* key) const
{
    std::string kind = TRY(required_string(key));
    if (kind != "file" && kind != "directory")
        return DecodeError { "unknown variant `" + kind + "`, expected `file` or `directory`", pointer_of(key) };
    return kind;
}

Decoded<Json const*> ObjectReader::required_array(char const* key) const
{
    Json const* value = find(key);
    if (!value)
        return DecodeError { std::string("missing field `") + key + "`", m_pointer };
    if (!value->is_array())
        return invalid_type(*value, pointer_of(key), "a sequence");
    // Leads into the record's own JSON and is not a copy, so it must not be used after that JSON
    // is gone.
    return value;
}

Decoded<Json const*> ObjectReader::optional_array(char const* key) const
{
    Json const* value = find(key);
    // A null pointer is a success that means "no array", so callers have to test it before use. An
    // empty array gives a pointer that is not null.
    if (!value || value->is_null())
        return static_cast<Json const*>(nullptr);
    if (!value->is_array())
        return invalid_type(*value, pointer_of(key), "a sequence");
    return value;
}

}
