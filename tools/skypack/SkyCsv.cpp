/*
 * Reads a CSV table into memory and serves its fields by row index and column name. Load cuts the
 * file into lines and passes each one to SplitCsvLine. The first non-blank line becomes the
 * header, and every later line must have as many fields as the header. The accessors find the
 * column in that header, and failed conversions become ECorvelaError messages that name the file,
 * row and column.
 */
#include "SkyCsv.h"

#include "RecordIO.h"
#include "RunTime.h"

namespace skypack {

namespace {
// Far above any of the catalogue's source tables.
constexpr size_t kTableLimit = size_t{64} << 20;
} // namespace

// A quote turns quoting on or off anywhere in a field, and a doubled quote inside quotes gives one
// literal quote, so a,"b,""c""" yields a and b,"c". A line always yields at least one field: an
// empty line gives one empty field, and a trailing comma gives an empty last field. Fields cannot
// span lines.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return !quoted;
}

CsvTable CsvTable::Load(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes = rtl::ReadWholeFile(file, kTableLimit);
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CsvTable t;
    t.name_ = file.filename().string();
    size_t lineNo = 0;
    std::vector<std::string> fields;
    // Line numbers count every physical line, blank ones included, so messages point at the real
    // line of the file.
    while (!all.empty()) {
        size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        ++lineNo;
        // Only one trailing carriage return is removed, so CRLF and LF files split the same way.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!SplitCsvLine(line, fields))
            throw ECorvelaError(t.name_ + ":" + std::to_string(lineNo) + ": open quote");
        // The first non-blank line becomes the header, and it can never be empty because
        // SplitCsvLine always returns at least one field.
        if (t.header_.empty()) {
            t.header_ = fields;
        } else if (fields.size() != t.header_.size()) {
            throw ECorvelaError(t.name_ + ":" + std::to_string(lineNo) + ": " +
                                std::to_string(fields.size()) + " fields, expected " +
                                std::to_string(t.header_.size()));
        } else {
            t.rows_.push_back(fields);
        }
    }
    // Reached only when the file is empty or holds nothing but blank lines.
    if (t.header_.empty()) throw ECorvelaError(t.name_ + ": no header line");
    return t;
}

size_t CsvTable::column(std::string_view name) const {
    // A linear search in which the first match wins if two columns share a name.
    for (size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return i;
    throw ECorvelaError(name_ + ": no column \"" + std::string(name) + "\"");
}

// Rows are 0-based here but reported 1-based with the header excluded, so r = 0 gives "row 1".
std::string CsvTable::where(size_t r) const {
    return name_ + " row " + std::to_string(r + 1);
}

const std::string& CsvTable::text(size_t r, std::string_view name) const {
    if (r >= rows_.size()) throw ECorvelaError(where(r) + ": no such row");
    return rows_[r][column(name)];
}

double CsvTable::number(size_t r, std::string_view name) const {
    // Only conversion errors are rewrapped; a missing row or column already throws from text with
    // its own message.
    try {
        return rtl::StrToFloat(text(r, name));
    } catch (const EConvertError& e) {
        throw ECorvelaError(where(r) + ", " + std::string(name) + ": " + e.what());
    }
}

int32_t CsvTable::integer(size_t r, std::string_view name) const {
    try {
        return rtl::StrToInt(text(r, name));
    } catch (const EConvertError& e) {
        throw ECorvelaError(where(r) + ", " + std::string(name) + ": " + e.what());
    }
}

} // namespace skypack
