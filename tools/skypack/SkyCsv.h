// The bundled CSV sources: UTF-8, a header line naming the columns, fields
// separated by commas and quoted with '"' where they hold one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace skypack {

class CsvTable {
public:
    // Reads the whole file; raises ECorvelaError naming the file and line on
    // a malformed line (wrong number of fields, unterminated quote).
    static CsvTable Load(const std::filesystem::path& file);

    size_t rows() const { return rows_.size(); }
    // Field of row r (0-based, header excluded) in the named column; raises
    // when the column does not exist.
    const std::string& text(size_t r, std::string_view column) const;
    double number(size_t r, std::string_view column) const;
    int32_t integer(size_t r, std::string_view column) const;
    const std::string& name() const { return name_; }

private:
    size_t column(std::string_view name) const;
    std::string where(size_t r) const;

    std::string name_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// Splits one CSV line into its fields; false when a quote is left open.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);

} // namespace skypack
